#include "rtl/Memory.h"

#include <atomic>
#include <cstdlib>

#include "rtl/SysUtils.h"

namespace rtl {

namespace {

// Only the main thread asks for memory: the counts are bumped with plain loads
// and stores (no locked instructions on this hot path); atomic types keep a
// test that reads them from another thread well defined.
std::atomic<long> liveBlocks{0};
std::atomic<long> requests{0};
std::atomic<std::size_t> largest{0};
std::atomic<long> failAt{0};  // 0: disarmed
std::atomic<bool> failOn{false};
std::atomic<bool> failed{false};

// Adds `by` to a count, with a plain load and store (see above).
void Bump(std::atomic<long>& count, long by) noexcept {
    count.store(count.load(std::memory_order_relaxed) + by, std::memory_order_relaxed);
}

// Counts the request; true when it must fail.
bool Refuse(std::size_t bytes) noexcept {
    Bump(requests, 1);
    const long n = requests.load(std::memory_order_relaxed);
    if (bytes > largest.load(std::memory_order_relaxed)) largest.store(bytes, std::memory_order_relaxed);
    const long k = failAt.load(std::memory_order_relaxed);
    if (k == 0 || n < k || (n > k && !failOn.load(std::memory_order_relaxed))) return false;
    failed.store(true, std::memory_order_relaxed);
    return true;
}

}  // namespace

void* GetMem(std::size_t bytes) {
    if (Refuse(bytes)) RaiseOutOfMemory();
    void* block = std::malloc(bytes ? bytes : 1);
    if (!block) RaiseOutOfMemory();
    Bump(liveBlocks, 1);
    return block;
}

void* ReallocMem(void* block, std::size_t bytes) {
    if (!block) return GetMem(bytes);
    if (Refuse(bytes)) RaiseOutOfMemory();
    void* moved = std::realloc(block, bytes ? bytes : 1);
    if (!moved) RaiseOutOfMemory();
    return moved;
}

void FreeMem(void* block) noexcept {
    if (!block) return;
    Bump(liveBlocks, -1);
    std::free(block);
}

namespace TestHeap {

void Fail(long k, Mode mode) {
    requests.store(0, std::memory_order_relaxed);
    largest.store(0, std::memory_order_relaxed);
    failed.store(false, std::memory_order_relaxed);
    failOn.store(mode == Mode::FromThen, std::memory_order_relaxed);
    failAt.store(k > 0 ? k : 0, std::memory_order_relaxed);
}

void Disarm() noexcept { failAt.store(0, std::memory_order_relaxed); }
bool Failed() noexcept { return failed.load(std::memory_order_relaxed); }
long Requests() noexcept { return requests.load(std::memory_order_relaxed); }
std::size_t LargestRequest() noexcept { return largest.load(std::memory_order_relaxed); }
long LiveBlocks() noexcept { return liveBlocks.load(std::memory_order_relaxed); }

}  // namespace TestHeap

}  // namespace rtl
