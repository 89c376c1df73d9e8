// What each command of a slot's send thread sends: a host's reply, a key, an echo, a table
// download, and the message commands nothing posts. Each reads what it needs once, says on
// stderr what it does not deliver, and writes through the thread's frame operations.
#include <cerrno>

#include "gateway/download/download_status.h"
#include "gateway/download/key_status.h"
#include "gateway/files/exchange_files.h"
#include "gateway/files/file_bounds.h"
#include "gateway/files/host_json.h"
#include "gateway/frame/frame_codec.h"
#include "gateway/log/drop_notice.h"
#include "gateway/log/show_message.h"
#include "gateway/reply/reply_payload.h"
#include "gateway/server/send_thread.h"
#include "gateway/text/gbk.h"
#include "gateway/text/text_util.h"

namespace zentor {
namespace {

// Why whatever is left is not sent when the gateway ends.
constexpr const char* kEnding = "网关退出";

// Terminals have always been sent the two frames of a sent message this far apart, and the
// first this long after the command; nothing posts that command now, and the pace is kept.
constexpr std::chrono::milliseconds kSmsFramePause{230};
// Of the first line of DX.txt, terminals have always been sent the first four characters and
// what follows the next four.
constexpr size_t kSmsKept = 4, kSmsLeftOut = 4;

}  // namespace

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

void SendThread::SendKey(const std::string& key) {
    // Told once its frame is written, or why it was not: a key "done" that never left would
    // have the host believe its terminal holds it. A terminal gone before the key's turn came
    // is not connected, as for a download; one that goes during the write has left.
    const std::string payload = "KEY " + key;
    const bool connected = current_ && current_->usable();
    if (connected && SendFrame(payload)) return ReportEnd(kKeyDone);
    const std::string why = connected ? WhyNotSent(payload) : Stopping() ? kEnding : "终端未连接";
    Dropped("密钥", "Key.txt", why);
    ReportEnd(KeyStopped(why));
}

void SendThread::SendEcho(const std::string& text) {
    // Back as the terminal sent it, in as many frames as keep FF 15 out of each; one longer than
    // a frame goes nowhere, as it always has.
    if (!current_ || !current_->usable()) return;
    if (auto frames = EncodeMessage(text)) Write(*frames);
    else if (text.size() <= kMaxPayload)
        ShowMessage(SlotName(slot_) + "的回显未送出：含帧头标记FF 15过多，分开后超过255帧，终端无法读取");
}

void SendThread::SendDownload(const DownloadSwitches& tables) {
    // Packaged whole before the header goes: a terminal erases its tables on the header, so it
    // must not get one unless every packet can follow.
    const DownloadPackage pkg = PackageTables(ctx_.txt_dir, tables);
    if (!pkg.ok) {
        Dropped("下载", pkg.failed_file, pkg.why);
        return ReportEnd(pkg.error.value_or(pkg.why));
    }
    int error = 0;
    if (!WriteTextFile(ctx_.txt_dir / "join", pkg.packets, nullptr, &error)) {
        Dropped("下载", "join", "无法写入：" + FileErrorText(error));
        return ReportEnd(DownloadJoinUnwritable(FileErrorText(error)));
    }
    SendPackets(pkg);
}

void SendThread::SendPackets(const DownloadPackage& pkg) {
    // Every way out reports exactly one status.
    if (Stopping()) {
        Dropped("下载", "join", kEnding);
        return ReportEnd(kDownloadGatewayEnding);
    }
    if (!current_ || !current_->usable()) {
        Dropped("下载", "join", "终端未连接");
        return ReportEnd(kDownloadNotConnected);
    }
    // From the header on the terminal erases its tables: whatever cuts the download short is
    // told, with the packet from which nothing more went (none named: the header).
    const auto cut = [&](size_t packet, const std::string& why) {
        const bool ending = Stopping();
        Dropped("下载", "join", (packet ? "第" + std::to_string(packet) + "包起" : "") + (ending ? kEnding : why));
        ReportEnd(ending ? kDownloadGatewayEnding : kDownloadTerminalLeft);
    };
    const std::string header = pkg.Header();
    if (!SendPacket(1, 1, header)) return cut(0, WhyNotSent(header));
    if (!Pause(ctx_.settings.erase_delay)) return cut(1, kEnding);
    for (size_t i = 0; i < pkg.packets.size(); ++i) {
        const bool last = i + 1 == pkg.packets.size();
        if (!SendPacket(PacketSeq(i), last ? 0 : 1, pkg.packets[i]))
            return cut(i + 1, WhyNotSent(pkg.packets[i], PacketSeq(i)));
        // The terminal's pace, after the last packet too; the gateway's end cuts short only a
        // download with packets still to go.
        if (!Pause(ctx_.settings.packet_delay) && !last) return cut(i + 2, kEnding);
    }
    // Every packet is written: the download is complete, whatever the terminal has done since
    // (closed, connected again), and whether or not the gateway is ending.
    ReportEnd(kDownloadDone);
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
