// Fixed arrays with the index range of their declaration, range-checked.
#pragma once

#include <cstddef>

#include "rtl/SysUtils.h"

namespace rtl {

// Indices run from Low to High inclusive, and element i sits in items_[i - Low]: with Low 1 and
// High 3922, index 1 is slot 0.
template <typename T, int Low, int High>
class StaticArray {
    static_assert(Low <= High);

public:
    static constexpr int LowIndex = Low;
    static constexpr int HighIndex = High;
    static constexpr int Count = High - Low + 1;

    // An index outside Low..High raises ERangeError rather than reach past the storage; begin and
    // end skip this check.
    T& operator[](int i) {
        if (i < Low || i > High) throw ERangeError();
        return items_[i - Low];
    }
    const T& operator[](int i) const {
        if (i < Low || i > High) throw ERangeError();
        return items_[i - Low];
    }

    T* begin() noexcept { return items_; }
    T* end() noexcept { return items_ + Count; }
    const T* begin() const noexcept { return items_; }
    const T* end() const noexcept { return items_ + Count; }

private:
    // Value-initialised, so every element starts in its default state.
    T items_[Count]{};
};

}  // namespace rtl
