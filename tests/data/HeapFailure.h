// Test-only control over the heap: makes one chosen allocation fail, so that
// the out-of-memory path of the fills can be driven without touching them.
#pragma once

namespace heapfailure {

// False in builds whose sanitizer owns malloc; tests then skip.
bool Available();
// The n-th call of malloc from now on (1 = the next one) returns null, once.
void FailAllocation(long n);
// Forgets an allocation that was set to fail and has not been reached.
void Disarm();

}  // namespace heapfailure
