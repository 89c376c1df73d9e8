// A slot's send thread: it owns the writing to its terminal's connection. Work arrives as
// numbered commands in a FIFO bounded in count and in bytes, each carrying its own data; one
// command runs at a time. A short answer posted while nothing is queued or running is run by
// the poster itself, with writes that never wait (what the socket does not take at once is
// left to the thread), so one connection's writes never interleave. The main thread never
// waits here (a full FIFO refuses); the slot's receive thread may wait for room, which only
// ever slows its own terminal.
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

enum CommandNumber {
    CMD_REPLY = 1,
    CMD_DOWNLOAD = 2,
    CMD_SMS = 4,
    CMD_ECHO = 5,
    CMD_SMS_DONE = 6,
    CMD_TIME = 7,
    CMD_REFRESH = 8,
    CMD_KEY = 9,
    CMD_LINK = 13,
};

struct SendCommand {
    int number = 0;
    std::string data;  // time bytes, echo text or key text
    std::shared_ptr<const DownloadPackage> download;
};

class SendThread {
public:
    static constexpr size_t kQueueCapacity = 64;
    static constexpr size_t kMaxQueuedBytes = 1 << 20;  // data of queued commands (echoes)

    SendThread(std::shared_ptr<Connection> conn, int slot, const GatewayContext& ctx);
    ~SendThread();
    SendThread(const SendThread&) = delete;
    SendThread& operator=(const SendThread&) = delete;

    // Runs a short command at once or queues it. With `wait` false a full queue refuses at
    // once; with `wait` true the caller waits for room (false only when the thread is stopping).
    bool Post(SendCommand cmd, bool wait);

    void Stop();
    bool finished() const { return finished_.load(); }
    void Join();
    int slot() const { return slot_; }

    // The frame operations; each writes nothing when the connection is gone.
    bool SendPacket(uint8_t seq, uint8_t more, const std::string& payload);
    bool SendFrame(const std::string& payload) { return SendPacket(1, 0, payload); }
    bool SendCommandFrame(const std::string& code, const std::string& data) { return SendFrame(code + data); }

private:
    static bool RunsDirectly(int number);
    bool HasRoom(const SendCommand& cmd) const;  // mutex_ held
    void RunDirectly(const SendCommand& cmd);
    bool Write(const std::string& bytes);
    void Run();
    void Execute(const SendCommand& cmd);
    void SendReply();
    void SendDownload(const DownloadPackage& pkg);
    void SendSms();
    void SendSmsDone();
    // Sleeps unless told to stop; false when stopping.
    bool Pause(std::chrono::milliseconds d);

    std::shared_ptr<Connection> conn_;
    const int slot_;
    const GatewayContext& ctx_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<SendCommand> queue_;
    size_t queued_bytes_ = 0;
    bool busy_ = false;    // a command is running, here or on a poster's thread
    bool direct_ = false;  // whoever runs the command is a poster: writes must not wait
    std::string rest_;     // what a direct write left for the thread, in order
    bool stop_ = false;
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

}  // namespace zentor
