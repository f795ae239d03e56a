// Preloaded into the built program by the end-to-end tests: its threads then
// fail to start (EAGAIN, as when no stack fits in the memory left), either
// from the (N+1)-th on, N given by MERIVAN_ALLOW_THREADS, or from the moment
// the file named by MERIVAN_REFUSE_THREADS exists.
#include <dlfcn.h>
#include <pthread.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {
using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
std::atomic<long> made{0};

bool Refused() {
    if (const char* allowed = std::getenv("MERIVAN_ALLOW_THREADS"); allowed && made >= std::atol(allowed)) return true;
    struct stat st;
    const char* flag = std::getenv("MERIVAN_REFUSE_THREADS");
    return flag && ::stat(flag, &st) == 0;
}
}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg) {
    static const Create real = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
    if (Refused()) return EAGAIN;
    ++made;
    return real(thread, attr, start, arg);
}
