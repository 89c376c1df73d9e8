/*
 * Reads CLOCK_MONOTONIC and joins seconds and nanoseconds into whole milliseconds, truncating.
 */
#include "testing/plain/monotonic_clock.h"

#include <time.h>

namespace testing_support {

long long monotonic_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

}  // namespace testing_support
