/*
 * Checks that OpenClosedStandardStreams puts /dev/null on each of descriptors 0, 1 and 2 that is
 * closed and leaves open ones where they point. Each case runs in a forked child, so the test
 * runner's own streams are never closed; the child points all three at a pipe, closes the chosen
 * ones, calls the routine and writes a three-letter report back through the same pipe. The parent
 * reads it and also requires a clean exit.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "rtl/StandardStreams.h"

namespace {

// A descriptor counts as /dev/null when it is a character device with the same device number.
bool IsDevNull(int fd) {
    struct stat st = {}, null = {};
    return ::fstat(fd, &st) == 0 && ::stat("/dev/null", &null) == 0 && S_ISCHR(st.st_mode) &&
           st.st_rdev == null.st_rdev;
}

// In a child process with the streams `closed` closed and the others on a
// pipe: which of 0, 1 and 2 are /dev/null afterwards ('n'), still the pipe
// ('p') or anything else ('?').
std::string StreamsAfterMending(const std::vector<int>& closed) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        // A second write end is opened before 0 to 2 are rewired; it takes a number outside 0 to 2
        // while those are open, so the closes below cannot cut the report.
        const int report = ::dup(pipeFds[1]);
        // All three point at the pipe's read end, so a descriptor still open afterwards matches
        // that end's inode.
        for (int fd = 0; fd <= 2; ++fd) ::dup2(pipeFds[0], fd);
        for (const int fd : closed) ::close(fd);
        rtl::OpenClosedStandardStreams();
        struct stat pipeSt = {};
        ::fstat(pipeFds[0], &pipeSt);
        char seen[3];
        for (int fd = 0; fd <= 2; ++fd) {
            struct stat st = {};
            // Compared by inode and device, since both ends are the same pipe.
            const bool onPipe = ::fstat(fd, &st) == 0 && st.st_ino == pipeSt.st_ino && st.st_dev == pipeSt.st_dev;
            seen[fd] = IsDevNull(fd) ? 'n' : onPipe ? 'p' : '?';
        }
        ::_exit(::write(report, seen, sizeof seen) == sizeof seen ? 0 : 1);
    }
    ::close(pipeFds[1]);
    // One byte more than the report, so it stays a null-terminated string.
    char seen[4] = "";
    const bool read = ::read(pipeFds[0], seen, 3) == 3;
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Any failure yields a text that no expected value matches.
    return read && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? std::string(seen) : "child failed";
}

TEST(StandardStreams, ClosedOnesAreOpenedOnDevNullAndOpenOnesLeftAlone) {
    const struct {
        std::vector<int> closed;
        const char* expected;
    } cases[] = {
        {{}, "ppp"}, {{0}, "npp"}, {{1}, "pnp"}, {{2}, "ppn"}, {{0, 2}, "npn"}, {{1, 2}, "pnn"}, {{0, 1, 2}, "nnn"},
    };
    for (const auto& c : cases) {
        std::string closed;
        for (const int fd : c.closed) closed += std::to_string(fd);
        EXPECT_EQ(StreamsAfterMending(c.closed), c.expected) << "closed: " << closed;
    }
}

}  // namespace
