// Loopback sockets for the programs that play ordering terminals or servers (the gateway's
// tests and its bench, the stand-ins for a print scheduler): a port the kernel has just handed
// out, a listener on one, and a TCP connection made from 127.0.0.<n> so that a gateway sees
// each terminal at an address of its own. No GoogleTest here, so a program that is not a test
// can use them.
#pragma once

#include <cstdint>

namespace testing_support {

// A loopback port free a moment ago (the kernel's choice; another program may take it since).
std::uint16_t free_loopback_port();

// A TCP socket listening on 127.0.0.1 at a port the kernel chose (stored in `port`), with
// `backlog` and close-on-exec; -1 when none could be had.
int listen_on_loopback(int backlog, std::uint16_t& port);

// A TCP socket bound to 127.0.0.<n> and connected to the loopback `port`, close-on-exec; a
// refused connection is tried again every 50 ms, `attempts` times in all. -1 when none went.
int connect_from_loopback(int n, std::uint16_t port, int attempts = 1);

}  // namespace testing_support
