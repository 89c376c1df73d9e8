// A slot's send thread, alive for the whole run: it owns the writing to the connection that
// currently serves its slot. Work arrives as numbered commands in one FIFO (send_queue.h), each
// carrying its own data; one command runs at a time. The host's commands (reply, table and key
// download) wait in order: the key comes with its command, read when the host asked for it,
// and a reply and the tables are read here, never on the main thread; past the host bound the
// newest is dropped, with a line. The gateway's own answers (time, link, echo) are bounded in
// count and bytes; their poster (the slot's receive thread) waits for room, which only slows its
// own terminal. Whatever is not delivered says so on stderr, and what still waits when the
// thread is stopped is counted in one line; every download and key the host asked for ends in
// one status (download_status.h, key_status.h), also one cut short or left waiting by the
// gateway's end.
//
// Who runs the command, `runner_`, is one of three states:
//   kNone    nothing runs. A Post of an answer or a reply that finds the queue empty makes its
//            poster the runner (-> kPoster); any other Post queues its command, and the thread
//            takes the queue's first (-> kThread).
//   kPoster  the command runs on its poster's thread, the main thread included, which must not
//            wait: its reads never wait (a regular file of at most one frame) and its writes
//            never wait. What the socket does not take at once becomes the rest, and later
//            writes of the command go behind it. Posts meanwhile are queued. At its end
//            (-> kNone) a rest goes to the queue's front as CMD_FRAME_REST, or CMD_REPLY_REST
//            for a reply, so the thread writes it before anything else, waiting as it does.
//   kThread  the thread runs the command, its writes waiting (within the write time-out) for
//            the socket. Posts meanwhile are queued. At its end (-> kNone) it takes the next.
// So the writes to one connection never interleave, and the main thread never waits here.
// `mutex_` covers runner_, the queue, conn_ and stop_; every change of runner_ is made under
// it. current_ and rest_ belong to the runner alone: set as it becomes one and handed back
// under mutex_ as it ends. The runner reads runner_ without the lock, as nobody else changes
// it while a command runs.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "gateway/download/table_packager.h"
#include "gateway/server/connection.h"
#include "gateway/server/gateway_context.h"
#include "gateway/server/send_queue.h"

namespace zentor {

class SendThread {
public:
    SendThread(int slot, const GatewayContext& ctx);
    ~SendThread();
    SendThread(const SendThread&) = delete;
    SendThread& operator=(const SendThread&) = delete;

    // Main thread: the connection that serves the slot from now on.
    void Serve(std::shared_ptr<Connection> conn);

    // A host command is queued at once, or dropped with a line when the host bound is reached;
    // an answer may run at once, else it waits for room. False when the command was dropped or
    // the thread is stopping.
    bool Post(SendCommand cmd);

    void Stop();
    void Join();

    // The frame operations, to the connection of the command running; nothing when it is gone.
    bool SendPacket(uint8_t seq, uint8_t more, const std::string& payload);
    bool SendFrame(const std::string& payload) { return SendPacket(1, 0, payload); }
    bool SendCommandFrame(const std::string& code, const std::string& data) { return SendFrame(code + data); }

private:
    // The hand-over and the run (send_thread.cpp).
    static bool RunsDirectly(CommandNumber number);
    void Refuse(const SendCommand& cmd, std::unique_lock<std::mutex>& lock);
    void RunDirectly(const SendCommand& cmd);
    bool Write(const std::string& bytes);
    void Run();
    // Waits for the next command and makes it the running one; false when stopping.
    bool Take(SendCommand& cmd);
    // The running command `ran` has ended, here or on a poster's thread (-> kNone); true when
    // work waits.
    bool Finish(CommandNumber ran);
    void Execute(const SendCommand& cmd);
    bool Stopping();
    // Sleeps unless told to stop; false when stopping.
    bool Pause(std::chrono::milliseconds d);
    // At the end of the run: one line counting what still waits, by kind, and the status of each
    // download and key among it.
    void TellUnsent();
    // The one status of a download or a key: how it ended, or why it did not run.
    void ReportEnd(const std::string& status);

    // What each command sends (send_commands.cpp).
    void SendReply();
    void SendReplyRest(const std::string& rest);
    void SendKey(const std::string& key);
    void SendEcho(const std::string& text);
    void SendDownload(const DownloadSwitches& tables);
    // The header and the packets of a packed download, at the terminal's pace.
    void SendPackets(const DownloadPackage& pkg);
    void SendSms();
    void SendSmsDone();
    // One stderr line for a `what` of this slot that is not sent; the file it concerns, and why.
    void Dropped(const char* what, const std::string& file, const std::string& why) const;
    // Why the frame operation for `payload` (with `seq`) sent nothing.
    std::string WhyNotSent(const std::string& payload, uint8_t seq = 1);

    enum class Runner { kNone, kPoster, kThread };

    const int slot_;
    const GatewayContext& ctx_;
    std::mutex mutex_;
    std::condition_variable cv_;
    // mutex_:
    std::shared_ptr<Connection> conn_;  // serves the slot
    SendQueue queue_;
    Runner runner_ = Runner::kNone;
    bool stop_ = false;
    // The runner's:
    std::shared_ptr<Connection> current_;  // where the running command writes
    std::string rest_;                     // what a write on a poster's thread left, in order
    std::thread thread_;
};

}  // namespace zentor
