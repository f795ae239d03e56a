// The verse records, each in up to three pieces: record k is zz1[k], zz2[k]
// and zz3[k] joined. Filled by Initialization, released by Finalization.
#pragma once

#include "rtl/Arrays.h"
#include "rtl/UString.h"

namespace DataSet {

inline constexpr int VerseCount = 31102;
inline constexpr int VersePieceLength = 250;

// Characters 1 to 250 of each record.
extern rtl::StaticArray<rtl::UnicodeString, 1, VerseCount> zz1;
// Characters 251 to 500; empty for records of 250 characters or fewer.
extern rtl::StaticArray<rtl::UnicodeString, 1, VerseCount> zz2;
// Characters 501 on; empty for records of 500 characters or fewer.
extern rtl::StaticArray<rtl::UnicodeString, 1, VerseCount> zz3;

// Calls nest: only the first Initialization fills, and only the Finalization
// that balances it releases. When memory runs out the fill stops with
// rtl::EOutOfMemory and the Finalization that follows frees what was filled.
void Initialization();
void Finalization();

}  // namespace DataSet
