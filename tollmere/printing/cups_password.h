// The print scheduler may ask for a password (an operation or a queue it protects). libcups
// would ask on the controlling terminal and wait for a person; the library never reads a
// terminal or stdin: its own answer declines at once, so the request fails within its bound,
// and one stderr line names the scheduler and says it asked.
#pragma once

namespace tollmere::cups {

// Puts the declining answer in place for this thread's requests (libcups keeps the answer per
// thread) and forgets an earlier question.
void decline_passwords();
// After a request: when the scheduler asked for a password since decline_passwords(), says so
// in one stderr line and gives true.
bool report_password_asked();

}  // namespace tollmere::cups
