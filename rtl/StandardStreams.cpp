#include "rtl/StandardStreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace rtl {

void OpenClosedStandardStreams() noexcept {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // open() takes the lowest free number, `fd` itself: the lower ones
        // are open by now. Without /dev/null there is nothing better to put there.
        if (::open("/dev/null", O_RDWR) < 0) return;
    }
}

}  // namespace rtl
