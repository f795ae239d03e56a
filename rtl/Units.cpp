#include "rtl/Units.h"

namespace rtl {

void UnitTable::InitializeAll() {
    while (initialized_ < units_.size()) {
        const UnitEntry& unit = units_[initialized_];
        // Counted before the step runs, so that a failing unit is finalised too.
        ++initialized_;
        try {
            if (unit.Initialization) unit.Initialization();
        } catch (...) {
            FinalizeAll();
            throw;
        }
    }
}

void UnitTable::FinalizeAll() noexcept {
    while (initialized_ > 0) {
        const UnitEntry& unit = units_[--initialized_];
        if (unit.Finalization) unit.Finalization();
    }
}

}  // namespace rtl
