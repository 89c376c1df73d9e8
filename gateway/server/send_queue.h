// The commands waiting for one slot's send thread, in the order they run, each carrying its own
// data. It keeps the bounds: the gateway's own answers (time, link, echo) at most
// kAnswerCapacity of them and kMaxAnswerBytes of their data, the host's commands at most
// kMaxHostCommands. It only counts and holds; the send thread's mutex guards every call, and the
// thread decides what a full queue means (an answer's poster waits, a host command is dropped).
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>

#include "gateway/download/table_packager.h"
#include "gateway/server/connection.h"

namespace zentor {

// The commands of the table, by their numbers, and one of the thread's own.
enum CommandNumber {
    CMD_NONE = 0,  // runs nothing
    CMD_REPLY = 1,
    CMD_DOWNLOAD = 2,
    CMD_SMS = 4,
    CMD_ECHO = 5,
    CMD_SMS_DONE = 6,
    CMD_TIME = 7,
    CMD_KEY = 9,
    CMD_LINK = 13,
    // Posted by nobody: the rest of a frame that a write on a poster's thread could not finish,
    // queued for the thread ahead of everything else.
    CMD_FRAME_REST = -1,
    // The same for a reply: one that cannot be finished is told as a reply not sent.
    CMD_REPLY_REST = -2,
};

struct SendCommand {
    CommandNumber number = CMD_NONE;
    std::string data;  // time bytes, echo text or the key read when the host asked for it
    // An answer's own connection (it answers what came in there); none: the connection that
    // serves the slot when the command runs.
    std::shared_ptr<Connection> conn;
    DownloadSwitches tables;  // which tables a download packs
};

class SendQueue {
public:
    static constexpr size_t kAnswerCapacity = 64;        // the gateway's own answers waiting
    static constexpr size_t kMaxAnswerBytes = 1 << 20;   // their data (echoes)
    // The host's commands waiting: far more than any host has reason to post while a download
    // runs, and little memory, as they carry little data (a key of 16 bytes at most; a reply
    // and the tables are read when one runs), so the count bounds their bytes too.
    static constexpr size_t kMaxHostCommands = 4096;

    // The gateway's own short answers to what a terminal sent (and the rest of one).
    static bool IsAnswer(CommandNumber number);

    bool empty() const { return queue_.empty(); }
    // Whether `cmd` fits now. An answer always fits an empty answer queue, however long.
    bool HasRoom(const SendCommand& cmd) const;
    void Push(SendCommand cmd, bool front = false);
    // The first command. When it was the last host command waiting and a flood was refused
    // meanwhile, `refused_later` gets the refusals after the first, for one line.
    SendCommand Pop(size_t& refused_later);

    // A host command refused for want of room: true for the first since the host commands last
    // drained (told at once); the rest are only counted.
    bool CountRefused() { return refused_++ == 0; }

    // What still waits, kind by kind, and the refusals not yet told.
    struct Waiting {
        size_t replies = 0, keys = 0, downloads = 0, answers = 0, refused_later = 0;
    };
    Waiting Count() const;

private:
    std::deque<SendCommand> queue_;
    size_t answers_ = 0;
    size_t answer_bytes_ = 0;
    size_t host_ = 0;
    size_t refused_ = 0;  // host commands refused since the last of them left
};

}  // namespace zentor
