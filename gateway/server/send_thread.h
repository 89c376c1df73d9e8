// A slot's send thread, alive for the whole run: it owns the writing to the connection that
// currently serves its slot. Work arrives as numbered commands in one FIFO, each carrying its
// own data; one command runs at a time. The host's commands (reply, table and key download)
// wait in order, and the key and the tables are read here, never on the main thread; past
// kMaxHostCommands waiting the newest is dropped, with a line. The gateway's own answers (time,
// link, echo) are bounded in count and bytes; their poster (the slot's receive thread) waits
// for room, which only slows its own terminal. Whatever is not delivered says so on stderr, and
// what still waits when the thread is stopped is counted in one line; a download cut short
// after its header also gets its status.
// An answer or a reply posted while nothing is queued or running is run by its poster, with
// reads that never wait (a regular file of at most one frame) and writes that never wait (what
// the socket does not take at once is left to the thread), so one connection's writes never
// interleave. The main thread never waits here.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "gateway/download/table_packager.h"
#include "gateway/server/connection.h"
#include "gateway/server/gateway_context.h"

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
    std::string data;  // time bytes or echo text
    // An answer's own connection (it answers what came in there); none: the connection that
    // serves the slot when the command runs.
    std::shared_ptr<Connection> conn;
    DownloadSwitches tables;  // which tables a download packs
};

class SendThread {
public:
    static constexpr size_t kQueueCapacity = 64;        // the gateway's own answers waiting
    static constexpr size_t kMaxQueuedBytes = 1 << 20;  // their data (echoes)
    // The host's commands waiting: far more than any host has reason to post while a download
    // runs, and little memory, as they carry no data (the reply, key and tables are read when
    // one runs), so the count bounds their bytes too.
    static constexpr size_t kMaxHostCommands = 4096;

    SendThread(int slot, const GatewayContext& ctx);
    ~SendThread();
    SendThread(const SendThread&) = delete;
    SendThread& operator=(const SendThread&) = delete;

    // Main thread: the connection that serves the slot from now on.
    void Serve(std::shared_ptr<Connection> conn);

    // A host command is queued at once, or dropped with a line when kMaxHostCommands wait; an
    // answer may run at once, else it waits for room. False when the command was dropped or
    // the thread is stopping.
    bool Post(SendCommand cmd);

    void Stop();
    void Join();

    // The frame operations, to the connection of the command running; nothing when it is gone.
    bool SendPacket(uint8_t seq, uint8_t more, const std::string& payload);
    bool SendFrame(const std::string& payload) { return SendPacket(1, 0, payload); }
    bool SendCommandFrame(const std::string& code, const std::string& data) { return SendFrame(code + data); }

private:
    static bool IsAnswer(CommandNumber number);
    static bool RunsDirectly(CommandNumber number);
    bool HasRoom(const SendCommand& cmd) const;  // mutex_ held
    void Push(SendCommand cmd, bool front);      // mutex_ held
    void RunDirectly(const SendCommand& cmd);
    bool Write(const std::string& bytes);
    void Run();
    void Execute(const SendCommand& cmd);
    void SendReply();
    void SendReplyRest(const std::string& rest);
    void SendKey();
    void SendDownload(const DownloadSwitches& tables);
    void SendSms();
    void SendSmsDone();
    // One stderr line for a `what` of this slot that is not sent; the file it concerns, and why.
    void Dropped(const char* what, const std::string& file, const std::string& why) const;
    // Why the frame operation for `payload` (with `seq`) sent nothing.
    std::string WhyNotSent(const std::string& payload, uint8_t seq = 1);
    bool Stopping();
    // Sleeps unless told to stop; false when stopping.
    bool Pause(std::chrono::milliseconds d);
    // At the end of the run: one line counting what still waits, by kind.
    void TellUnsent();

    const int slot_;
    const GatewayContext& ctx_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::shared_ptr<Connection> conn_;  // serves the slot; mutex_
    std::deque<SendCommand> queue_;
    size_t queued_answers_ = 0;
    size_t queued_bytes_ = 0;  // data of the queued answers
    size_t queued_host_ = 0;   // host commands queued
    size_t dropped_host_ = 0;  // host commands dropped since the queue was last empty
    bool busy_ = false;        // a command is running, here or on a poster's thread
    // Only whoever runs the command (busy_) touches these two.
    std::shared_ptr<Connection> current_;  // where the running command writes
    bool direct_ = false;                  // the runner is a poster: writes must not wait
    std::string rest_;                     // what a direct write left for the thread, in order
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace zentor
