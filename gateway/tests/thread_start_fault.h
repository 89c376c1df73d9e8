// A seam for tests: the Nth thread started in this test process from now on fails to start, as
// when the system has no room for another thread (EAGAIN), so the code that makes threads meets
// that failure where it really happens. Every other start goes through unchanged.
#pragma once

namespace zentor::e2e {

void FailThreadStart(int nth);

}  // namespace zentor::e2e
