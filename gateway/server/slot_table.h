// The slot table: the terminals' peer addresses in order of first connection (a slot is an
// address's 1-based position; at most eight, never freed during a run), each slot's receive
// and send threads (made at its first connection, kept for the run) and the connection that
// serves it. Owned by the main thread; a slot's threads hold their own references to the
// connections they use, so a new connection never frees anything under them.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "gateway/server/receive_thread.h"
#include "gateway/server/send_thread.h"

namespace zentor {

class SlotTable {
public:
    static constexpr int kSlots = 8;

    struct Pair {
        std::shared_ptr<ReceiveThread> rcv;
        std::shared_ptr<SendThread> snd;
        std::shared_ptr<Connection> conn;  // serves the slot
    };

    // The slot of an address, or 0.
    int SlotOf(const std::string& address) const;
    // The slot of an address, appending it while there is room; 0 when the list is full.
    int Bind(const std::string& address);

    Pair& at(int slot) { return pairs_[slot - 1]; }

private:
    std::vector<std::string> addresses_;
    std::array<Pair, kSlots> pairs_;
};

}  // namespace zentor
