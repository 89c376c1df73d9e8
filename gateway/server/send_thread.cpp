#include "gateway/server/send_thread.h"

#include <cerrno>

#include "gateway/files/exchange_files.h"
#include "gateway/files/host_json.h"
#include "gateway/frame/frame_codec.h"
#include "gateway/log/show_message.h"
#include "gateway/reply/reply_payload.h"
#include "gateway/text/gbk.h"
#include "gateway/text/text_util.h"

namespace zentor {

SendThread::SendThread(std::shared_ptr<Connection> conn, int slot, const GatewayContext& ctx)
    : conn_(std::move(conn)), slot_(slot), ctx_(ctx) {
    thread_ = std::thread([this] { Run(); });
}

SendThread::~SendThread() {
    Stop();
    Join();
}

namespace {

// The rest of a frame that a direct write could not finish; only the thread queues it.
constexpr int kCmdRest = -1;

}  // namespace

bool SendThread::RunsDirectly(int number) {
    // Short answers only: a download or a message command pauses between its frames.
    switch (number) {
        case CMD_REPLY: case CMD_ECHO: case CMD_TIME: case CMD_KEY: case CMD_LINK: return true;
        default: return false;
    }
}

bool SendThread::HasRoom(const SendCommand& cmd) const {
    if (queue_.size() >= kQueueCapacity) return false;
    return queue_.empty() || queued_bytes_ + cmd.data.size() <= kMaxQueuedBytes;
}

bool SendThread::Post(SendCommand cmd, bool wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (stop_) return false;
    if (!busy_ && queue_.empty() && RunsDirectly(cmd.number)) {
        busy_ = true;
        lock.unlock();
        RunDirectly(cmd);
        return true;
    }
    if (wait) cv_.wait(lock, [&] { return stop_ || HasRoom(cmd); });
    if (stop_ || !HasRoom(cmd)) return false;
    queued_bytes_ += cmd.data.size();
    queue_.push_back(std::move(cmd));
    lock.unlock();
    cv_.notify_all();
    return true;
}

void SendThread::RunDirectly(const SendCommand& cmd) {
    direct_ = true;
    try {
        Execute(cmd);
    } catch (...) {
        // A failing command ends only itself, also on the poster's thread.
    }
    direct_ = false;
    bool work_waits;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!rest_.empty()) {
            queued_bytes_ += rest_.size();
            queue_.push_front({kCmdRest, std::move(rest_), nullptr});
            rest_.clear();
        }
        busy_ = false;
        work_waits = !queue_.empty();
    }
    // Nobody waits on an empty queue but the idle thread itself: waking it would cost a turn.
    if (work_waits) cv_.notify_all();
}

bool SendThread::Write(const std::string& bytes) {
    if (!direct_) return conn_->WriteAll(bytes);
    if (!rest_.empty()) {
        rest_ += bytes;  // behind what is already waiting
        return true;
    }
    const long n = conn_->TrySend(bytes.data(), bytes.size());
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

bool SendThread::Pause(std::chrono::milliseconds d) {
    std::unique_lock<std::mutex> lock(mutex_);
    return !cv_.wait_for(lock, d, [this] { return stop_; });
}

void SendThread::Run() {
    for (;;) {
        try {
            SendCommand cmd;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                cv_.wait(lock, [this] { return stop_ || (!busy_ && !queue_.empty()); });
                if (stop_) break;
                cmd = std::move(queue_.front());
                queue_.pop_front();
                queued_bytes_ -= cmd.data.size();
                busy_ = true;
            }
            cv_.notify_all();  // room for a waiting poster
            try {
                Execute(cmd);
            } catch (...) {
                // A failing command ends only itself.
            }
            std::lock_guard<std::mutex> lock(mutex_);
            busy_ = false;
        } catch (...) {
            // Only the lock itself could fail here; the next round tries again.
        }
    }
    finished_ = true;
}

bool SendThread::SendPacket(uint8_t seq, uint8_t more, const std::string& payload) {
    if (!conn_ || !conn_->usable()) return false;
    auto frame = EncodeFrame(seq, more, payload);
    if (!frame) return false;  // cannot be carried by one frame: not sent
    return Write(*frame);
}

void SendThread::Execute(const SendCommand& cmd) {
    switch (cmd.number) {
        case CMD_REPLY: SendReply(); break;
        case CMD_DOWNLOAD: if (cmd.download) SendDownload(*cmd.download); break;
        case CMD_SMS: SendSms(); break;
        case CMD_ECHO: SendCommandFrame("", cmd.data); break;
        case CMD_SMS_DONE: SendSmsDone(); break;
        case CMD_TIME: SendCommandFrame("SJCX", cmd.data); break;
        case CMD_REFRESH: SendCommandFrame("RFST", ""); break;
        case CMD_KEY: SendCommandFrame("KEY ", cmd.data); break;
        case CMD_LINK: SendCommandFrame("LINK", ""); break;
        case kCmdRest: if (conn_ && conn_->usable()) conn_->WriteAll(cmd.data); break;
        default: break;
    }
}

void SendThread::SendReply() {
    const auto path = ctx_.txt_dir / ("R" + std::to_string(slot_) + ".txt");
    std::vector<std::string> lines;
    int error = 0;
    if (!ReadTextLines(path, lines, &error)) {
        if (error == ENOENT) ShowMessage(Utf8ToGbk(path.string()) + "文件不存在");
        return;
    }
    auto json = HostJson::Parse(JoinLines(lines));
    if (!json) return;
    ReplyResult r = BuildReplyPayload(*json);
    if (!r.ok) return;
    if (r.payload) SendFrame(*r.payload);
    if (ctx_.log && ctx_.log->enabled()) ctx_.log->Write(lines, DailyLog::kReply, slot_);
}

void SendThread::SendDownload(const DownloadPackage& pkg) {
    if (!SendPacket(1, 1, pkg.Header())) return;
    if (!Pause(ctx_.settings.erase_delay)) return;
    for (size_t i = 0; i < pkg.packets.size(); ++i) {
        const uint8_t more = i + 1 < pkg.packets.size() ? 1 : 0;
        if (!SendPacket(static_cast<uint8_t>((i + 2) % 256), more, pkg.packets[i])) return;
        if (!Pause(ctx_.settings.packet_delay)) return;
    }
    // Only a download that reached a live terminal is reported as done.
    if (conn_ && conn_->usable() && ctx_.status) ctx_.status->Report("下载完成");
}

void SendThread::SendSms() {
    const auto path = ctx_.txt_dir / "DX.txt";
    std::vector<std::string> lines;
    if (!FileExists(path) || !ReadTextLines(path, lines)) return;
    std::string first = lines.empty() ? "" : lines[0];
    std::string text = Field(first, 0, 4) + (first.size() > 8 ? first.substr(8) : "");
    SendCommandFrame("DX  ", text);
}

void SendThread::SendSmsDone() {
    if (!Pause(std::chrono::milliseconds(230))) return;
    SendCommandFrame("DX  ", "短信发送成功!");
    if (!Pause(std::chrono::milliseconds(230))) return;
    SendCommandFrame("FHJS", "");
}

}  // namespace zentor
