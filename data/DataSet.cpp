#include "data/DataSet.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "data/VersePieces.h"

namespace DataSet {

rtl::StaticArray<rtl::UnicodeString, 1, VerseCount> zz1;
rtl::StaticArray<rtl::UnicodeString, 1, VerseCount> zz2;
rtl::StaticArray<rtl::UnicodeString, 1, VerseCount> zz3;

namespace {

// 0 while the tables are empty, -1 while they are filled; nested calls move it further.
std::int32_t counter = 0;

// A new string is made before the entry lets go of its old value, so an
// exhausted heap leaves the entry as it was.
void SetPiece(rtl::UnicodeString& entry, const char* text, std::uint16_t length) {
    if (length == 0)
        entry.Clear();
    else
        entry = rtl::UnicodeString::FromLatin1(std::string_view(text, length));
}

}  // namespace

void Initialization() {
    if (--counter != -1) return;
    const char* text = Compiled::Text;
    const std::uint16_t* length = Compiled::PieceLength;
    for (int k = 1; k <= VerseCount; ++k) {
        SetPiece(zz1[k], text, *length);
        text += *length++;
        SetPiece(zz2[k], text, *length);
        text += *length++;
        SetPiece(zz3[k], text, *length);
        text += *length++;
    }
}

void Finalization() {
    if (++counter != 0) return;
    for (auto* table : {&zz1, &zz2, &zz3})
        for (rtl::UnicodeString& entry : *table) entry.Clear();
}

}  // namespace DataSet
