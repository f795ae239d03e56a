#include "data/pi10m.h"

#include <string_view>

#include "data/PiChunks.h"

namespace pi10m {

// Every element but the last is full: 3921 * 255 = 999855 < 1000001 <= 3922 * 255 = 1000110.
static_assert((decltype(pi1)::Count - 1) * PiChunkLength < PiDigitCount &&
              PiDigitCount <= decltype(pi1)::Count * PiChunkLength);

rtl::StaticArray<rtl::UnicodeString, 1, 3922> pi1;

// Element k gets chunk k-1 of ChunkLength[k-1] characters, since the chunks are indexed from 0 and
// pi1 from 1.
void Initialization() {
    for (int k = 1; k <= pi1.Count; ++k)
        pi1[k] = rtl::UnicodeString::FromLatin1(std::string_view(Compiled::Chunk[k - 1], Compiled::ChunkLength[k - 1]));
}

void Finalization() {
    for (rtl::UnicodeString& element : pi1) element.Clear();
}

}  // namespace pi10m
