/*
 * Counts and optionally fails heap requests. Linking with wrapping sends malloc, calloc and
 * realloc to the __wrap_ functions, which consult ShouldFail before calling the __real_ ones.
 * FailAllocation sets the countdown and clears the record. The request that takes it from 1 to 0
 * gets null and sets the flag.
 */
#include "FailingMemory.h"

#include <atomic>

extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* block, size_t size);
}

namespace bigint_test {
namespace {

std::atomic<int> countdown{0};
std::atomic<bool> failed{false};
std::atomic<size_t> largest{0};

bool ShouldFail(size_t size) {
    size_t seen = largest.load();
    // Keeps the largest size seen, retrying when another thread raised it in between.
    while (size > seen && !largest.compare_exchange_weak(seen, size)) {
    }
    if (countdown.load() > 0 && countdown.fetch_sub(1) == 1) {
        failed.store(true);
        return true;
    }
    return false;
}

}  // namespace

void FailAllocation(int n) {
    largest.store(0);
    failed.store(false);
    countdown.store(n);
}

bool AllocationFailed() { return failed.load(); }

size_t LargestRequest() { return largest.load(); }

}  // namespace bigint_test

extern "C" {

void* __wrap_malloc(size_t size) { return bigint_test::ShouldFail(size) ? nullptr : __real_malloc(size); }

void* __wrap_calloc(size_t count, size_t size) {
    return bigint_test::ShouldFail(count * size) ? nullptr : __real_calloc(count, size);
}

void* __wrap_realloc(void* block, size_t size) {
    return bigint_test::ShouldFail(size) ? nullptr : __real_realloc(block, size);
}

}
