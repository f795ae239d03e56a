#include "HeapFailure.h"

#include <atomic>
#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define HEAPFAILURE_OFF 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define HEAPFAILURE_OFF 1
#endif

namespace {
std::atomic<long> countdown{0};
}

#ifndef HEAPFAILURE_OFF
// This executable's malloc takes the place of the C library's for the whole
// process (the run-time library's strings included) and hands on to it.
extern "C" void* __libc_malloc(std::size_t size);

extern "C" void* malloc(std::size_t size) noexcept {
    if (countdown.load(std::memory_order_relaxed) > 0 && countdown.fetch_sub(1) == 1) return nullptr;
    return __libc_malloc(size);
}
#endif

namespace heapfailure {

bool Available() {
#ifdef HEAPFAILURE_OFF
    return false;
#else
    return true;
#endif
}

void FailAllocation(long n) { countdown.store(n); }
void Disarm() { countdown.store(0); }

}  // namespace heapfailure
