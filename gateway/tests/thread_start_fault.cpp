#include "thread_start_fault.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>

namespace zentor::e2e {
namespace {

std::atomic<int> g_countdown{0};  // 0: no start fails

}  // namespace

void FailThreadStart(int nth) { g_countdown = nth; }

}  // namespace zentor::e2e

// Defined in the test executable, so it comes before the C library's (and the sanitizer's)
// for every caller, std::thread included; it hands each start on to the next definition.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                              void* arg) noexcept {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Create next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    int left = zentor::e2e::g_countdown.load();
    while (left > 0 && !zentor::e2e::g_countdown.compare_exchange_weak(left, left - 1)) {
    }
    if (left == 1) return EAGAIN;
    return next(thread, attr, start, arg);
}
