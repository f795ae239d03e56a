// Fault injection for the memory manager: the test executable is linked with
// malloc, calloc and realloc wrapped, so that a chosen call can fail.
#pragma once

#include <cstddef>

namespace bigint_test {

// Makes the n-th allocation from now on fail (n >= 1), once; 0 disarms. Also
// clears the record of requests.
void FailAllocation(int n);
// True when the armed failure has happened.
bool AllocationFailed();
// The largest size asked for since the last FailAllocation.
size_t LargestRequest();

}  // namespace bigint_test
