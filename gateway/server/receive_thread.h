// A slot's receive thread, alive for the whole run: the main thread hands it the bytes of each
// read of the connection that serves the slot; it decodes frames and dispatches the messages
// (answers through the slot's own send thread to the connection they came from, requests to
// the host). A new connection starts with a fresh decoder; what the old one left is dropped.
// Its memory is bounded: two byte buffers, each reserved once (on first use) at
// kMaxPendingBytes + kReadSize, swapped between the main thread and this one; while one is
// full the main thread simply stops reading that terminal, and never waits.
#pragma once

#include <atomic>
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
    // The receive buffer terminals have always been read into is as large as the largest
    // message, so a whole message sent at once can arrive in one read.
    static constexpr size_t kReadSize = FrameDecoder::kContentCapacity;
    static constexpr size_t kMaxPendingBytes = 512 << 10;  // no read is taken past this

    ReceiveThread(int slot, std::string address, std::shared_ptr<SendThread> sender, const GatewayContext& ctx);
    ~ReceiveThread() override;
    ReceiveThread(const ReceiveThread&) = delete;
    ReceiveThread& operator=(const ReceiveThread&) = delete;

    // Main thread: the bytes enqueued from now on come from this connection.
    void Serve(std::shared_ptr<Connection> conn);
    bool HasRoom();
    // Main thread: appends the bytes of one read (at most kReadSize). False when there is no
    // room; a read without bytes stores nothing.
    bool Enqueue(const char* bytes, size_t size);

    void Stop();
    void Join();

private:
    void Run();
    void AnswerTime() override;
    void AnswerLink() override;
    void AnswerTest(const std::string& text) override;
    void ForwardRequest(int code, const std::string& text) override;

    const int slot_;
    const std::string address_;
    std::shared_ptr<SendThread> sender_;
    const GatewayContext& ctx_;
    FrameDecoder decoder_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::string pending_;  // filled by the main thread
    std::shared_ptr<Connection> conn_;  // where pending_ came from
    bool fresh_ = false;                // conn_ is new: the decoder starts again
    std::string work_;     // being decoded by this thread
    std::shared_ptr<Connection> work_conn_;  // where work_ came from
    std::atomic<size_t> pending_size_{0};
    // Set under mutex_, read without it between messages: a stop is seen within one message.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace zentor
