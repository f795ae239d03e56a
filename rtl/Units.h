// Units with an initialisation and a finalisation step, run from one table.
#pragma once

#include <cstddef>
#include <vector>

namespace rtl {

struct UnitEntry {
    const char* Name;
    void (*Initialization)();  // may be null
    void (*Finalization)();    // may be null
};

class UnitTable {
public:
    explicit UnitTable(std::vector<UnitEntry> units) : units_(std::move(units)) {}

    // Initialises every unit in table order. When one raises, the finalisations of
    // every unit initialised so far, the failing one included, run in reverse order
    // and the exception goes on to the caller.
    void InitializeAll();
    // Finalises the initialised units in exact reverse order; runs at most once
    // per successful InitializeAll.
    void FinalizeAll() noexcept;

    size_t InitializedCount() const noexcept { return initialized_; }

private:
    std::vector<UnitEntry> units_;
    size_t initialized_ = 0;
};

}  // namespace rtl
