// The memory manager: every block the program's own code holds (strings, the
// big integers' words, the tables' entries) comes from here.
#pragma once

#include <cstddef>

namespace rtl {

// A block of at least `bytes` bytes, not cleared. Raises EOutOfMemory.
void* GetMem(std::size_t bytes);
// Resizes `block` (null: makes a new one), keeping its contents up to the
// smaller size; it may move. Raises EOutOfMemory and then leaves the block
// valid and unchanged.
void* ReallocMem(void* block, std::size_t bytes);
// Releases a block of GetMem or ReallocMem; null is ignored.
void FreeMem(void* block) noexcept;

// Control over the memory manager for tests: failing requests on purpose and
// counting the blocks held. Requests are GetMem and ReallocMem calls.
namespace TestHeap {

enum class Mode {
    Once,      // only the k-th request fails
    FromThen,  // the k-th request and every one after it fail
};
// The k-th request from now (1: the next one) fails, none for k = 0; clears
// the record below.
void Fail(long k, Mode mode = Mode::Once);
// No request fails any more.
void Disarm() noexcept;
// Whether a request has failed since the last Fail.
bool Failed() noexcept;
// Requests made and the largest size asked for since the last Fail.
long Requests() noexcept;
std::size_t LargestRequest() noexcept;
// Blocks handed out and not yet released.
long LiveBlocks() noexcept;

// Arms a failure for its lifetime.
class Failure {
public:
    explicit Failure(long k, Mode mode = Mode::Once) { Fail(k, mode); }
    ~Failure() { Disarm(); }
    Failure(const Failure&) = delete;
    Failure& operator=(const Failure&) = delete;
};

}  // namespace TestHeap

}  // namespace rtl
