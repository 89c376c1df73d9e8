// A slot's receive thread: the main thread hands it the bytes of each read of the terminal's
// socket; it decodes frames and dispatches the messages (answers through the slot's own send
// thread, requests to the host). Its memory is bounded: two byte buffers, each reserved once
// (on first use) at kMaxPendingBytes + kReadSize, swapped between the main thread and this
// one; while one is full the main thread simply stops reading that terminal, and never waits.
#pragma once

#include <condition_variable>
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
    static constexpr size_t kReadSize = 102401;  // one read never exceeds the receive buffer
    static constexpr size_t kMaxPendingBytes = 512 << 10;  // no read is taken past this

    ReceiveThread(std::shared_ptr<Connection> conn, int slot, std::shared_ptr<SendThread> sender,
                  const GatewayContext& ctx);
    ~ReceiveThread() override;
    ReceiveThread(const ReceiveThread&) = delete;
    ReceiveThread& operator=(const ReceiveThread&) = delete;

    const std::shared_ptr<Connection>& connection() const { return conn_; }
    bool HasRoom();
    // Main thread: appends the bytes of one read (at most kReadSize). False when there is no
    // room; a read without bytes stores nothing.
    bool Enqueue(const char* bytes, size_t size);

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
    std::string pending_;  // filled by the main thread
    std::string work_;     // being decoded by this thread
    std::atomic<size_t> pending_size_{0};
    bool stop_ = false;
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

}  // namespace zentor
