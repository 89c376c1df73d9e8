#include "gateway/server/send_thread.h"

#include <cerrno>

#include "gateway/files/exchange_files.h"
#include "gateway/files/file_bounds.h"
#include "gateway/files/host_json.h"
#include "gateway/frame/frame_codec.h"
#include "gateway/log/drop_notice.h"
#include "gateway/log/show_message.h"
#include "gateway/reply/reply_payload.h"
#include "gateway/text/gbk.h"
#include "gateway/text/text_util.h"

namespace zentor {

SendThread::SendThread(int slot, const GatewayContext& ctx) : slot_(slot), ctx_(ctx) {
    thread_ = std::thread([this] { Run(); });
}

SendThread::~SendThread() {
    Stop();
    Join();
}

namespace {

// Why whatever is left is not sent when the gateway ends.
constexpr const char* kEnding = "网关退出";

// Terminals have always been sent the two frames of a sent message this far apart, and the
// first this long after the command; nothing posts that command now, and the pace is kept.
constexpr std::chrono::milliseconds kSmsFramePause{230};
// Of the first line of DX.txt, terminals have always been sent the first four characters and
// what follows the next four.
constexpr size_t kSmsKept = 4, kSmsLeftOut = 4;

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

}  // namespace

bool SendThread::IsAnswer(CommandNumber number) {
    // The gateway's own short answers to what a terminal sent (and the rest of one).
    switch (number) {
        case CMD_ECHO: case CMD_TIME: case CMD_LINK: case CMD_FRAME_REST: case CMD_REPLY_REST: return true;
        default: return false;
    }
}

bool SendThread::HasRoom(const SendCommand& cmd) const {
    if (!IsAnswer(cmd.number)) return true;
    if (queued_answers_ >= kQueueCapacity) return false;
    return queued_answers_ == 0 || queued_bytes_ + cmd.data.size() <= kMaxQueuedBytes;
}

void SendThread::Push(SendCommand cmd, bool front) {
    if (IsAnswer(cmd.number)) {
        ++queued_answers_;
        queued_bytes_ += cmd.data.size();
    } else {
        ++queued_host_;
    }
    if (front) queue_.push_front(std::move(cmd));
    else queue_.push_back(std::move(cmd));
}

void SendThread::Serve(std::shared_ptr<Connection> conn) {
    std::lock_guard<std::mutex> lock(mutex_);
    conn_ = std::move(conn);
}

bool SendThread::RunsDirectly(CommandNumber number) {
    // Short work only: an answer, or a reply (one bounded read of a regular file, which cannot
    // wait). Waking the idle thread for it would cost the relay more than the work itself.
    return IsAnswer(number) || number == CMD_REPLY;
}

bool SendThread::Post(SendCommand cmd) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (stop_) return false;
    if (!IsAnswer(cmd.number) && queued_host_ >= kMaxHostCommands) {
        // A host in a loop: the first drop is told at once, the rest are counted and told when
        // the queue has emptied, so a flood costs two lines, not one per code.
        const bool first = dropped_host_++ == 0;
        lock.unlock();
        const HostCommandName name = NameOf(cmd.number, slot_);
        if (first) Dropped(name.what, name.file, "已有" + std::to_string(kMaxHostCommands) + "条主机命令在等待");
        return false;
    }
    if (IsAnswer(cmd.number) && !cmd.conn) cmd.conn = conn_;
    if (RunsDirectly(cmd.number) && !busy_ && queue_.empty()) {
        busy_ = true;
        current_ = cmd.conn ? cmd.conn : conn_;
        lock.unlock();
        RunDirectly(cmd);
        return true;
    }
    if (IsAnswer(cmd.number)) {
        cv_.wait(lock, [&] { return stop_ || HasRoom(cmd); });
        if (stop_) return false;
    }
    Push(std::move(cmd), false);
    const bool idle = !busy_;
    lock.unlock();
    if (idle) cv_.notify_all();
    return true;
}

void SendThread::RunDirectly(const SendCommand& cmd) {
    direct_ = true;
    try {
        Execute(cmd);
    } catch (...) {
        ShowCaught("发送命令失败");  // ends only this command, also on the poster's thread
    }
    direct_ = false;
    bool work_waits;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!rest_.empty()) {
            Push({cmd.number == CMD_REPLY ? CMD_REPLY_REST : CMD_FRAME_REST, std::move(rest_), current_, {}}, true);
            rest_.clear();
        }
        current_.reset();
        busy_ = false;
        work_waits = !queue_.empty();
    }
    // Nobody waits on an empty queue but the idle thread itself: waking it would cost a turn.
    if (work_waits) cv_.notify_all();
}

bool SendThread::Write(const std::string& bytes) {
    if (!current_) return false;
    if (!direct_) return current_->WriteAll(bytes);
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
            size_t dropped_later = 0;  // host commands dropped after the first of a flood
            {
                std::unique_lock<std::mutex> lock(mutex_);
                cv_.wait(lock, [this] { return stop_ || (!busy_ && !queue_.empty()); });
                if (stop_) break;
                cmd = std::move(queue_.front());
                queue_.pop_front();
                if (IsAnswer(cmd.number)) {
                    --queued_answers_;
                    queued_bytes_ -= cmd.data.size();
                } else {
                    --queued_host_;
                    if (queued_host_ == 0 && dropped_host_ > 1) dropped_later = dropped_host_ - 1;
                    if (queued_host_ == 0) dropped_host_ = 0;
                }
                busy_ = true;
                current_ = cmd.conn ? cmd.conn : conn_;
            }
            cv_.notify_all();  // room for a waiting poster
            if (dropped_later)
                ShowMessage(SlotName(slot_) + "另有" + std::to_string(dropped_later) + "条主机命令因等待过多未送出");
            try {
                Execute(cmd);
            } catch (...) {
                ShowCaught("发送命令失败");  // ends only this command
            }
            std::lock_guard<std::mutex> lock(mutex_);
            current_.reset();
            busy_ = false;
        } catch (...) {
            ShowCaught("发送线程失败");  // only the lock itself could fail; the next round tries again
        }
    }
    TellUnsent();
}

void SendThread::TellUnsent() {
    // The gateway is ending: what still waits is counted in one line, kind by kind.
    size_t replies = 0, keys = 0, downloads = 0, answers = 0, dropped_later = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& cmd : queue_) {
            switch (cmd.number) {
                case CMD_REPLY: case CMD_REPLY_REST: ++replies; break;
                case CMD_KEY: ++keys; break;
                case CMD_DOWNLOAD: ++downloads; break;
                default: answers += IsAnswer(cmd.number); break;
            }
        }
        if (dropped_host_ > 1) dropped_later = dropped_host_ - 1;
    }
    if (dropped_later)
        ShowMessage(SlotName(slot_) + "另有" + std::to_string(dropped_later) + "条主机命令因等待过多未送出");
    const std::pair<size_t, const char*> kinds[] = {
        {replies, "条应答"}, {keys, "个密钥"}, {downloads, "个下载"}, {answers, "条本机回答"}};
    std::string counts;
    for (const auto& [n, what] : kinds)
        if (n) counts += (counts.empty() ? "" : "、") + std::to_string(n) + what;
    if (!counts.empty()) ShowMessage(SlotName(slot_) + "有" + counts + "因网关退出未送出");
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
    switch (cmd.number) {
        case CMD_REPLY: SendReply(); break;
        case CMD_DOWNLOAD: SendDownload(cmd.tables); break;
        case CMD_SMS: SendSms(); break;
        case CMD_ECHO: SendCommandFrame("", cmd.data); break;
        case CMD_SMS_DONE: SendSmsDone(); break;
        case CMD_TIME: SendCommandFrame("SJCX", cmd.data); break;
        case CMD_KEY: SendKey(); break;
        case CMD_LINK: SendCommandFrame("LINK", ""); break;
        case CMD_FRAME_REST: if (current_ && current_->usable()) current_->WriteAll(cmd.data); break;
        case CMD_REPLY_REST: SendReplyRest(cmd.data); break;
        default: break;
    }
}

void SendThread::Dropped(const char* what, const std::string& file, const std::string& why) const {
    ShowDropped(SlotName(slot_), what, file, why);
}

std::string SendThread::WhyNotSent(const std::string& payload, uint8_t seq) {
    if (payload.size() > kMaxPayload) return "超过一帧可载的" + std::to_string(kMaxPayload) + "字节";
    if (HeaderHoldsHead(seq, 0, payload.size()))
        return "有" + std::to_string(payload.size()) + "字节，其帧头会含帧头标记FF 15，终端无法读取";
    if (Stopping()) return kEnding;
    return current_ ? "终端连接已断开或写入超时" : "终端未连接";
}

void SendThread::SendReply() {
    const std::string name = "R" + std::to_string(slot_) + ".txt";
    const auto path = ctx_.txt_dir / name;
    std::vector<std::string> lines;
    int error = 0;
    if (!ReadTextLines(path, lines, kMaxReplyFileBytes, &error)) {
        if (error == ENOENT) ShowMessage(Utf8ToGbk(path.string()) + "文件不存在");
        else Dropped("应答", name, FileErrorText(error, kMaxReplyFileBytes));
        return;
    }
    std::string why;
    auto json = HostJson::Parse(JoinLines(lines), &why);
    if (!json) return Dropped("应答", name, why);
    ReplyResult r = BuildReplyPayload(*json);
    if (!r.ok) return Dropped("应答", name, r.why);
    if (!r.payload) Dropped("应答", name, r.why);
    else if (!SendFrame(*r.payload)) Dropped("应答", name, WhyNotSent(*r.payload));
    if (ctx_.log && ctx_.log->enabled()) ctx_.log->Write(lines, DailyLog::kReply, slot_);
}

void SendThread::SendReplyRest(const std::string& rest) {
    // Its first bytes went out on the poster's thread: a reply is sent only when all of it is.
    if (current_ && current_->usable() && current_->WriteAll(rest)) return;
    Dropped("应答", "R" + std::to_string(slot_) + ".txt", "只送出了一部分，" + WhyNotSent(""));
}

void SendThread::SendKey() {
    // No key file sends the bare command; a key file that cannot be read sends nothing.
    const auto path = ctx_.txt_dir / "Key.txt";
    std::string key;
    std::vector<std::string> lines;
    int error = 0;
    if (ReadTextLines(path, lines, kMaxKeyFileBytes, &error)) {
        key = JoinLines(lines);
    } else if (error != ENOENT) {
        return Dropped("密钥", "Key.txt", FileErrorText(error, kMaxKeyFileBytes));
    }
    if (ctx_.status) ctx_.status->Report("密钥下载完成");
    // Cut first, then cleaned: a character cut in half is no character either.
    const std::string payload = "KEY " + ReplaceNonGbk(key.substr(0, kKeyBytes));
    if (!SendFrame(payload)) Dropped("密钥", "Key.txt", WhyNotSent(payload));
}

void SendThread::SendDownload(const DownloadSwitches& tables) {
    // Packaged whole before the header goes: a terminal erases its tables on the header, so it
    // must not get one unless every packet can follow.
    const DownloadPackage pkg = PackageTables(ctx_.txt_dir, tables);
    if (!pkg.ok) {
        Dropped("下载", pkg.failed_file, pkg.why);
        if (pkg.error && ctx_.status) ctx_.status->Report(*pkg.error);
        return;
    }
    int error = 0;
    if (!WriteTextFile(ctx_.txt_dir / "join", pkg.packets, nullptr, &error))
        return Dropped("下载", "join", "无法写入：" + FileErrorText(error));
    const std::string header = pkg.Header();
    if (!SendPacket(1, 1, header)) return Dropped("下载", "join", WhyNotSent(header));
    // From here the terminal has erased its tables: a download the gateway's end cuts short is
    // told to the host as the other stopped downloads are.
    const auto ended = [&](size_t packet) {
        Dropped("下载", "join", "第" + std::to_string(packet) + "包起" + kEnding);
        if (ctx_.status) ctx_.status->Report("网关退出,下载停止！");
    };
    if (!Pause(ctx_.settings.erase_delay)) return ended(1);
    for (size_t i = 0; i < pkg.packets.size(); ++i) {
        const bool last = i + 1 == pkg.packets.size();
        if (!SendPacket(PacketSeq(i), last ? 0 : 1, pkg.packets[i])) {
            if (Stopping()) return ended(i + 1);
            return Dropped("下载", "join",
                           "第" + std::to_string(i + 1) + "包起" + WhyNotSent(pkg.packets[i], PacketSeq(i)));
        }
        if (!Pause(ctx_.settings.packet_delay) && !last) return ended(i + 2);
    }
    // Only a download that reached a live terminal is reported as done; at the gateway's end
    // every packet has been written by now.
    if (!Stopping() && (!current_ || !current_->usable()))
        return Dropped("下载", "join", "下载结束前" + WhyNotSent(""));
    if (ctx_.status) ctx_.status->Report("下载完成");
}

void SendThread::SendSms() {
    const auto path = ctx_.txt_dir / "DX.txt";
    std::vector<std::string> lines;
    if (!ReadTextLines(path, lines, kMaxReplyFileBytes)) return;
    std::string first = lines.empty() ? "" : lines[0];
    const size_t rest = kSmsKept + kSmsLeftOut;
    std::string text = Field(first, 0, kSmsKept) + (first.size() > rest ? first.substr(rest) : "");
    SendCommandFrame("DX  ", text);
}

void SendThread::SendSmsDone() {
    if (!Pause(kSmsFramePause)) return;
    SendCommandFrame("DX  ", "短信发送成功!");
    if (!Pause(kSmsFramePause)) return;
    SendCommandFrame("FHJS", "");
}

}  // namespace zentor
