// Bytes the allocator has handed out and not had back, in KiB: what a leak
// raises, whatever the allocator keeps resident besides.
#pragma once

#include <malloc.h>

namespace bench {

inline long HeapInUseKiB() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<long>((m.uordblks + m.hblkhd) / 1024);
}

}  // namespace bench
