// A slot's receive thread: the main thread hands it each read of the terminal's socket;
// it decodes frames and dispatches the messages (answers through the slot's own send
// thread, requests to the host). Its queue is bounded: when it is full the main thread
// simply stops reading that terminal until there is room, and never waits.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "gateway/frame/frame_decoder.h"
#include "gateway/request/dispatch.h"
#include "gateway/server/connection.h"
#include "gateway/server/gateway_context.h"
#include "gateway/server/send_thread.h"

namespace zentor {

class ReceiveThread : private MessageHandler {
public:
    static constexpr size_t kQueueCapacity = 1024;
    static constexpr size_t kReadSize = 102401;  // one read never exceeds the receive buffer
    static constexpr size_t kMaxPendingBytes = 4 << 20;  // keeps a flooding terminal's memory bounded

    ReceiveThread(std::shared_ptr<Connection> conn, int slot, std::shared_ptr<SendThread> sender,
                  const GatewayContext& ctx);
    ~ReceiveThread() override;
    ReceiveThread(const ReceiveThread&) = delete;
    ReceiveThread& operator=(const ReceiveThread&) = delete;

    const std::shared_ptr<Connection>& connection() const { return conn_; }
    bool HasRoom();
    // Main thread: stores one read (at least one byte). False when the queue is full.
    bool Enqueue(std::string bytes);

    void Stop();
    bool finished() const { return finished_.load(); }
    void Join();

private:
    void Run();
    void AnswerTime() override;
    void AnswerLink() override;
    void AnswerTest(const std::string& text) override;
    void ForwardRequest(int code, const std::string& text) override;

    std::shared_ptr<Connection> conn_;
    const int slot_;
    std::shared_ptr<SendThread> sender_;
    const GatewayContext& ctx_;
    FrameDecoder decoder_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::string> queue_;
    size_t pending_bytes_ = 0;
    bool stop_ = false;
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

}  // namespace zentor
