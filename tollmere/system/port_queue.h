// The queue of front desks waiting for one port, across processes and accounts: first come,
// first served. A desk that asks takes a ticket (a file in the lock folder named by the moment it
// asked, locked while its desk lives) and may try the port only while no live ticket older than
// its own is renewed; a desk that is killed drops out at once, one that is stopped or frozen
// stops renewing and is passed over after kStaleMs. Where the lock folder cannot be used, the
// desks still keep out of one another on the port itself, but in no order.
#pragma once

#include <sys/stat.h>

#include <string>

namespace tollmere {

class PortQueue {
public:
    // A waiting desk renews its ticket at every look; one not renewed this long is not waited for.
    static constexpr int kStaleMs = 5000;

    // Takes a ticket in the queue of the device or file `st` describes.
    explicit PortQueue(const struct stat& st);
    ~PortQueue();  // the ticket is given back
    PortQueue(const PortQueue&) = delete;
    PortQueue& operator=(const PortQueue&) = delete;

    // Renews the ticket; true when no live ticket ahead of it is being renewed, so the port may
    // be tried now. Always true without a ticket.
    bool first();
    // "" with a ticket; else why the desk waits out of order (GBK), for its one line.
    const std::string& unordered() const { return unordered_; }

    // $TOLLMERE_LOCK_DIR, else /run/lock/tollmere: shared by every account that prints, so it is
    // made world-writable and sticky (each account may remove only its own tickets).
    static std::string folder();

private:
    bool ahead_and_alive(int dir, const char* name) const;

    std::string folder_;
    std::string prefix_;  // the device's part of every ticket name
    std::string name_;    // this ticket
    int dir_ = -1;
    int fd_ = -1;
    std::string unordered_;
};

}  // namespace tollmere
