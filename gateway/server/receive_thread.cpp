#include "gateway/server/receive_thread.h"

#include <ctime>

#include "gateway/files/exchange_files.h"
#include "gateway/request/request_file.h"

namespace zentor {

ReceiveThread::ReceiveThread(std::shared_ptr<Connection> conn, int slot, std::shared_ptr<SendThread> sender,
                             const GatewayContext& ctx)
    : conn_(std::move(conn)),
      slot_(slot),
      sender_(std::move(sender)),
      ctx_(ctx),
      decoder_([this](const std::string& m) { DispatchMessage(m, *this); }) {
    thread_ = std::thread([this] { Run(); });
}

ReceiveThread::~ReceiveThread() {
    Stop();
    Join();
}

bool ReceiveThread::HasRoom() {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size() < kQueueCapacity && pending_bytes_ < kMaxPendingBytes;
}

bool ReceiveThread::Enqueue(std::string bytes) {
    if (bytes.empty()) return true;  // a read without bytes stores nothing
    std::lock_guard<std::mutex> lock(mutex_);
    if (queue_.size() >= kQueueCapacity) return false;
    pending_bytes_ += bytes.size();
    queue_.push_back(std::move(bytes));
    cv_.notify_all();
    return true;
}

void ReceiveThread::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        cv_.notify_all();
    }
    // A receive thread waiting for room in its send queue must not outlive its slot.
    if (sender_) sender_->Stop();
}

void ReceiveThread::Join() {
    if (thread_.joinable()) thread_.join();
}

void ReceiveThread::Run() {
    for (;;) {
        std::string entry;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            cv_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (stop_) break;
            entry = std::move(queue_.front());
            queue_.pop_front();
            pending_bytes_ -= entry.size();
        }
        try {
            decoder_.Feed(entry.data(), entry.size());
        } catch (...) {
            // A failure while handling one message drops the rest of that read.
        }
    }
    finished_ = true;
}

void ReceiveThread::AnswerTime() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    auto b = TimeBytes(tm);
    if (sender_) sender_->Post({CMD_TIME, std::string(b.begin(), b.end()), nullptr}, true);
}

void ReceiveThread::AnswerLink() {
    if (sender_) sender_->Post({CMD_LINK, "", nullptr}, true);
}

void ReceiveThread::AnswerTest(const std::string& text) {
    if (sender_) sender_->Post({CMD_ECHO, text, nullptr}, true);
}

void ReceiveThread::ForwardRequest(int code, const std::string& text) {
    const auto path = ctx_.txt_dir / ("T" + std::to_string(slot_) + ".txt");
    const auto lines = BuildRequestFile(code, text, conn_ ? conn_->address() : "");
    if (!WriteTextFile(path, lines)) return;  // the host must not read a stale request
    // Logging is best effort: a lost entry never keeps the request from the host.
    if (ctx_.log && ctx_.log->enabled()) ctx_.log->Write(lines, DailyLog::kRequest, slot_);
    if (ctx_.post_host) ctx_.post_host(slot_);
}

}  // namespace zentor
