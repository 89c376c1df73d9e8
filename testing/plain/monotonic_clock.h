// Milliseconds on the monotonic clock, for "at least this long" checks and deadlines in tests
// and benches; never the time of day.
#pragma once

namespace testing_support {

long long monotonic_ms();

}  // namespace testing_support
