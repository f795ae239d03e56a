// The standard streams of a process that was started with some of them closed.
#pragma once

namespace rtl {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that
// no file, socket or connection opened later takes its number and receives
// what is read from or written to that stream. Must run before anything in
// the process opens a descriptor.
void OpenClosedStandardStreams() noexcept;

}  // namespace rtl
