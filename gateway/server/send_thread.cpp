// The hand-over of commands to a slot's send thread and the thread's run; what each command
// sends is in send_commands.cpp.
#include "gateway/server/send_thread.h"

#include "gateway/download/download_status.h"
#include "gateway/download/key_status.h"
#include "gateway/frame/frame_codec.h"
#include "gateway/log/drop_notice.h"
#include "gateway/log/show_message.h"

namespace zentor {
namespace {

// A host command as its drop line names it: what it was and the file it concerns.
struct HostCommandName {
    const char* what;
    std::string file;
};

HostCommandName NameOf(CommandNumber number, int slot) {
    switch (number) {
        case CMD_REPLY: return {"应答", "R" + std::to_string(slot) + ".txt"};
        case CMD_DOWNLOAD: return {"下载", "CONN.txt"};
        case CMD_KEY: return {"密钥", "Key.txt"};
        default: return {"命令", ""};
    }
}

// The host commands refused after the first of a flood, counted in one line.
void TellRefused(int slot, size_t count) {
    if (count) ShowMessage(SlotName(slot) + "另有" + std::to_string(count) + "条主机命令因等待过多未送出");
}

}  // namespace

SendThread::SendThread(int slot, const GatewayContext& ctx) : slot_(slot), ctx_(ctx) {
    thread_ = std::thread([this] { Run(); });
}

SendThread::~SendThread() {
    Stop();
    Join();
}

void SendThread::Serve(std::shared_ptr<Connection> conn) {
    std::lock_guard<std::mutex> lock(mutex_);
    conn_ = std::move(conn);
}

bool SendThread::RunsDirectly(CommandNumber number) {
    // Short work only: an answer, or a reply (one bounded read of a regular file, which cannot
    // wait). Waking the idle thread for it would cost the relay more than the work itself.
    return SendQueue::IsAnswer(number) || number == CMD_REPLY;
}

bool SendThread::Post(SendCommand cmd) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (stop_) {
        lock.unlock();
        if (cmd.number == CMD_DOWNLOAD) ReportEnd(kDownloadGatewayEnding);
        if (cmd.number == CMD_KEY) ReportEnd(kKeyGatewayEnding);
        return false;
    }
    const bool answer = SendQueue::IsAnswer(cmd.number);
    if (!answer && !queue_.HasRoom(cmd)) {
        Refuse(cmd, lock);
        return false;
    }
    if (answer && !cmd.conn) cmd.conn = conn_;
    if (RunsDirectly(cmd.number) && runner_ == Runner::kNone && queue_.empty()) {
        runner_ = Runner::kPoster;
        current_ = cmd.conn ? cmd.conn : conn_;
        lock.unlock();
        RunDirectly(cmd);
        return true;
    }
    if (answer) {
        cv_.wait(lock, [&] { return stop_ || queue_.HasRoom(cmd); });
        if (stop_) return false;
    }
    queue_.Push(std::move(cmd));
    const bool idle = runner_ == Runner::kNone;
    lock.unlock();
    if (idle) cv_.notify_all();
    return true;
}

void SendThread::Refuse(const SendCommand& cmd, std::unique_lock<std::mutex>& lock) {
    // A host in a loop: the first refusal is told at once, the rest are counted and told when
    // the queue has emptied, so a flood costs two lines, not one per code.
    const bool first = queue_.CountRefused();
    lock.unlock();
    if (cmd.number == CMD_DOWNLOAD) ReportEnd(kDownloadTooManyWaiting);
    if (cmd.number == CMD_KEY) ReportEnd(kKeyTooManyWaiting);
    if (!first) return;
    const HostCommandName name = NameOf(cmd.number, slot_);
    Dropped(name.what, name.file, "已有" + std::to_string(SendQueue::kMaxHostCommands) + "条主机命令在等待");
}

void SendThread::RunDirectly(const SendCommand& cmd) {
    Execute(cmd);
    // Nobody waits on an empty queue but the idle thread itself: waking it would cost a turn.
    if (Finish(cmd.number)) cv_.notify_all();
}

bool SendThread::Finish(CommandNumber ran) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!rest_.empty()) {
        queue_.Push({ran == CMD_REPLY ? CMD_REPLY_REST : CMD_FRAME_REST, std::move(rest_), current_, {}}, true);
        rest_.clear();
    }
    current_.reset();
    runner_ = Runner::kNone;
    return !queue_.empty();
}

bool SendThread::Write(const std::string& bytes) {
    if (!current_) return false;
    if (runner_ == Runner::kThread) return current_->WriteAll(bytes);
    if (!rest_.empty()) {
        rest_ += bytes;  // behind what is already waiting
        return true;
    }
    const long n = current_->TrySend(bytes.data(), bytes.size());
    if (n < 0) return false;
    if (static_cast<size_t>(n) < bytes.size()) rest_.assign(bytes, static_cast<size_t>(n));
    return true;
}

void SendThread::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    cv_.notify_all();
}

void SendThread::Join() {
    if (thread_.joinable()) thread_.join();
}

bool SendThread::Stopping() {
    std::lock_guard<std::mutex> lock(mutex_);
    return stop_;
}

bool SendThread::Pause(std::chrono::milliseconds d) {
    std::unique_lock<std::mutex> lock(mutex_);
    return !cv_.wait_for(lock, d, [this] { return stop_; });
}

void SendThread::Run() {
    for (;;) {
        try {
            SendCommand cmd;
            if (!Take(cmd)) break;
            Execute(cmd);
            Finish(cmd.number);
        } catch (...) {
            ShowCaught("发送线程失败");  // only the lock itself could fail; the next round tries again
        }
    }
    TellUnsent();
}

bool SendThread::Take(SendCommand& cmd) {
    size_t refused_later = 0;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait(lock, [this] { return stop_ || (runner_ == Runner::kNone && !queue_.empty()); });
        if (stop_) return false;
        cmd = queue_.Pop(refused_later);
        runner_ = Runner::kThread;
        current_ = cmd.conn ? cmd.conn : conn_;
    }
    cv_.notify_all();  // room for a waiting poster
    TellRefused(slot_, refused_later);
    return true;
}

void SendThread::TellUnsent() {
    // The gateway is ending: what still waits is counted in one line, kind by kind.
    SendQueue::Waiting w;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        w = queue_.Count();
    }
    TellRefused(slot_, w.refused_later);
    const std::pair<size_t, const char*> kinds[] = {
        {w.replies, "条应答"}, {w.keys, "个密钥"}, {w.downloads, "个下载"}, {w.answers, "条本机回答"}};
    std::string counts;
    for (const auto& [n, what] : kinds)
        if (n) counts += (counts.empty() ? "" : "、") + std::to_string(n) + what;
    if (!counts.empty()) ShowMessage(SlotName(slot_) + "有" + counts + "因网关退出未送出");
    // The host waits for each of its downloads and keys, started or not.
    for (size_t i = 0; i < w.downloads; ++i) ReportEnd(kDownloadGatewayEnding);
    for (size_t i = 0; i < w.keys; ++i) ReportEnd(kKeyGatewayEnding);
}

void SendThread::ReportEnd(const std::string& status) {
    if (ctx_.status) ctx_.status->Report(status);
}

bool SendThread::SendPacket(uint8_t seq, uint8_t more, const std::string& payload) {
    if (!current_ || !current_->usable()) return false;
    auto frame = EncodeFrame(seq, more, payload);
    if (!frame) return false;  // cannot be carried by one frame: not sent
    return Write(*frame);
}

void SendThread::Execute(const SendCommand& cmd) {
    // The results of the answers and of an answer's rest are not looked at: they go to the
    // terminal that asked, and when they cannot, that terminal has gone or been cut off for not
    // reading, which its disconnect notice tells. A reply's rest is looked at: it is the host's.
    try {
        switch (cmd.number) {
            case CMD_REPLY: SendReply(); break;
            case CMD_DOWNLOAD: SendDownload(cmd.tables); break;
            case CMD_SMS: SendSms(); break;
            case CMD_ECHO: SendEcho(cmd.data); break;
            case CMD_SMS_DONE: SendSmsDone(); break;
            case CMD_TIME: SendCommandFrame("SJCX", cmd.data); break;
            case CMD_KEY: SendKey(cmd.data); break;
            case CMD_LINK: SendCommandFrame("LINK", ""); break;
            case CMD_FRAME_REST: if (current_ && current_->usable()) current_->WriteAll(cmd.data); break;
            case CMD_REPLY_REST: SendReplyRest(cmd.data); break;
            default: break;
        }
    } catch (...) {
        ShowCaught("发送命令失败");  // ends only this command, also on a poster's thread
    }
}

}  // namespace zentor
