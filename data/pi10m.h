// The first 1,000,001 decimal digits of pi ("3" first, no point) in 3,922
// strings: elements 1 to 3921 hold 255 digits each, element 3922 the last 146.
#pragma once

#include "rtl/Arrays.h"
#include "rtl/UString.h"

namespace pi10m {

inline constexpr int PiDigitCount = 1000001;
inline constexpr int PiChunkLength = 255;

extern rtl::StaticArray<rtl::UnicodeString, 1, 3922> pi1;

// Gives every element a string of its own; stops with rtl::EOutOfMemory when
// memory runs out, leaving the elements after the failing one as they were.
void Initialization();
// Empties every element in ascending order.
void Finalization();

}  // namespace pi10m
