// The verse records as compiled into the program (generated from kjv.txt).
#pragma once

#include <cstdint>

#include "data/DataSet.h"

namespace DataSet::Compiled {

// zz1, zz2 and zz3.
inline constexpr int PiecesPerRecord = 3;
inline constexpr int PieceCount = PiecesPerRecord * VerseCount;

// Every piece of every record back to back, in fill order: zz1, zz2, zz3 of
// record 1, then of record 2, and so on. 8-bit: every character is ASCII.
extern const char Text[];
// Length of each piece in the same order; 0 where the entry stays empty.
extern const std::uint16_t PieceLength[PieceCount];

}  // namespace DataSet::Compiled
