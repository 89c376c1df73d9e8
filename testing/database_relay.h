// A relay in front of a private database server, for tests: a Unix socket `.s.PGSQL.5432` in a
// folder of its own (the ServerName a desk is given) that passes every connection through to
// the server's socket, byte for byte. Told to cut after a COMMIT, it forwards the next COMMIT of
// a transaction that wrote (an INSERT, UPDATE or DELETE went out on that connection since its
// last COMMIT or ROLLBACK) and closes that client's side at once: the server carries the
// COMMIT out, and its answer never reaches the desk. Told to hold after a statement, it passes
// the next client message that holds a given text to the server and from then on keeps every
// answer of the server to that client back: the desk waits there as a frozen one would, while
// the server has carried the message out. Told to keep a round trip, it keeps the next round
// trip that holds a given text (an extended query up to its Sync, or a simple query) back from
// the server, with all that client sends after it, until released: the desk waits between two
// of its statements, as over a slow link, while other desks go on.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>

#include "testing/plain/unix_socket_server.h"

namespace testing_support {

class DatabaseRelay {
public:
    // Listens in `dir` for the server whose socket folder is `server_socket_dir` (port 5432).
    // Throws when it cannot.
    DatabaseRelay(const std::string& server_socket_dir, const std::filesystem::path& dir);
    DatabaseRelay(const DatabaseRelay&) = delete;
    DatabaseRelay& operator=(const DatabaseRelay&) = delete;

    // The socket folder, for ServerName.
    const std::string& socket_dir() const { return dir_; }
    // The next COMMIT of a writing transaction is cut off from its answer; the ones after pass.
    void cut_after_next_commit() { cut_ = true; }
    // How many COMMITs were cut so far.
    int cuts() const { return cuts_; }
    // The next client message holding `text` goes to the server, and nothing the server says
    // reaches that client any more. Set before the client connects.
    void hold_answers_after(const std::string& text) {
        hold_after_ = text;
        hold_armed_ = true;  // publishes the text to the relay's thread
    }
    // Whether that message has gone to the server.
    bool holding() const { return holding_; }
    // The next round trip of a client that holds `text` is kept back from the server, with
    // everything that client sends after it, until release(). Set before the client sends it.
    void keep_round_trip(const std::string& text) {
        keep_text_ = text;
        keep_armed_ = true;  // publishes the text to the relay's thread
    }
    // Whether that round trip is being kept back.
    bool keeping() const { return keeping_; }
    // What was kept back goes to the server, in order, and everything after it passes.
    void release() { release_ = true; }

private:
    void run();

    std::string server_;
    std::string dir_;
    std::atomic<bool> cut_{false};
    std::atomic<int> cuts_{0};
    std::string hold_after_;
    std::atomic<bool> hold_armed_{false};
    std::atomic<bool> holding_{false};
    std::string keep_text_;
    std::atomic<bool> keep_armed_{false};
    std::atomic<bool> keeping_{false};
    std::atomic<bool> release_{false};
    UnixSocketServer listener_;  // last: stopped before the rest goes
};

}  // namespace testing_support
