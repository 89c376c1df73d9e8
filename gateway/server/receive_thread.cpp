#include "gateway/server/receive_thread.h"

#include <unistd.h>

#include <ctime>

#include "gateway/files/exchange_files.h"
#include "gateway/log/drop_notice.h"
#include "gateway/log/show_message.h"
#include "gateway/request/request_file.h"

namespace zentor {

ReceiveThread::ReceiveThread(int slot, std::string address, std::shared_ptr<SendThread> sender,
                             const GatewayContext& ctx)
    : slot_(slot),
      address_(std::move(address)),
      sender_(std::move(sender)),
      ctx_(ctx),
      decoder_([this](const std::string& m) {
          try {
              DispatchMessage(m, *this);
          } catch (...) {
              ShowCaught("终端消息处理失败");  // ends only that message
          }
      }) {
    thread_ = std::thread([this] { Run(); });
}

ReceiveThread::~ReceiveThread() {
    Stop();
    Join();
}

void ReceiveThread::Serve(std::shared_ptr<Connection> conn) {
    std::lock_guard<std::mutex> lock(mutex_);
    conn_ = std::move(conn);
    pending_.clear();
    pending_size_.store(0, std::memory_order_relaxed);
    fresh_ = true;
}

bool ReceiveThread::HasRoom() {
    // Asked for every connection on every turn of the main loop: no lock, so the main thread
    // never queues behind this thread.
    return pending_size_.load(std::memory_order_relaxed) < kMaxPendingBytes;
}

bool ReceiveThread::Enqueue(const char* bytes, size_t size) {
    if (size == 0) return true;
    bool was_empty;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (pending_.size() >= kMaxPendingBytes || size > kReadSize) return false;
        was_empty = pending_.empty();
        // Reserved once per buffer, on first use: the two then take turns without allocating.
        if (pending_.capacity() < kMaxPendingBytes + kReadSize) pending_.reserve(kMaxPendingBytes + kReadSize);
        pending_.append(bytes, size);
        pending_size_.store(pending_.size(), std::memory_order_relaxed);
    }
    if (was_empty) cv_.notify_one();  // the thread waits only while nothing is pending
    return true;
}

void ReceiveThread::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    cv_.notify_all();
    // A receive thread waiting for room in its send queue must not outlive its slot.
    if (sender_) sender_->Stop();
}

void ReceiveThread::Join() {
    if (thread_.joinable()) thread_.join();
}

void ReceiveThread::Run() {
    for (;;) {
        try {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                cv_.wait(lock, [this] { return stop_ || !pending_.empty(); });
                if (stop_) break;
                pending_.swap(work_);  // both keep their reserved capacity
                pending_size_.store(0, std::memory_order_relaxed);
                work_conn_ = conn_;
                if (fresh_) decoder_.Reset();
                fresh_ = false;
            }
            // A stop is looked at between messages: a taken chunk may hold thousands of
            // requests, each a file and a host code, and the gateway must end within a second.
            for (size_t at = 0; at < work_.size() && !stop_.load(std::memory_order_relaxed);)
                at += decoder_.FeedToMessage(work_.data() + at, work_.size() - at);
        } catch (...) {
            ShowCaught("接收线程失败");  // only the decoder's own buffer: the bytes taken are dropped
        }
        work_.clear();
    }
}

void ReceiveThread::AnswerTime() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    auto b = TimeBytes(tm);
    if (sender_) sender_->Post({CMD_TIME, std::string(b.begin(), b.end()), work_conn_, {}});
}

void ReceiveThread::AnswerLink() {
    if (sender_) sender_->Post({CMD_LINK, "", work_conn_, {}});
}

void ReceiveThread::AnswerTest(const std::string& text) {
    if (sender_) sender_->Post({CMD_ECHO, text, work_conn_, {}});
}

void ReceiveThread::ForwardRequest(int code, const std::string& text) {
    const std::string name = "T" + std::to_string(slot_) + ".txt";
    const auto lines = BuildRequestFile(code, text, address_);
    std::string old_request;
    int error = 0;
    if (!WriteTextFile(ctx_.txt_dir / name, lines, &old_request, &error)) {
        // The host must not read a stale request: it is not told at all.
        return ShowDropped(SlotName(slot_), "请求", name, "无法写入：" + FileErrorText(error));
    }
    // Logging is best effort: a lost entry never keeps the request from the host.
    if (ctx_.log && ctx_.log->enabled()) ctx_.log->Write(lines, DailyLog::kRequest, slot_);
    if (ctx_.post_host) ctx_.post_host(slot_);
    if (!old_request.empty()) unlink(old_request.c_str());  // after the host has been told
}

}  // namespace zentor
