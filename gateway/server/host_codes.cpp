// The host's codes on the main thread: replies, table downloads, log settings, key downloads.
// Only the small notice files that name a terminal, and the key, are read here (bounded, never
// waiting): the key as the code for it arrives, so it goes with its command to the terminal it
// was written for. The tables are read by the slot's send thread, and so is a reply that finds
// the thread busy. A reply to an idle send thread runs here, on the main thread: one bounded read
// of a regular file and a write that never waits (send_thread.h). A reply, download or key
// that goes nowhere says why in one stderr line. A code 11 or 12 takes the request the host
// last wrote to CONN.txt, also when a status has replaced it since (status_report.h), and ends
// in one status through 97, unless there is no CONN.txt at all; a code 13 ends in one status
// likewise, unless there is no Key_CONN.txt.
#include <cerrno>

#include "gateway/download/download_status.h"
#include "gateway/download/key_status.h"
#include "gateway/files/exchange_files.h"
#include "gateway/files/file_bounds.h"
#include "gateway/log/drop_notice.h"
#include "gateway/log/log_settings.h"
#include "gateway/log/show_message.h"
#include "gateway/server/gateway.h"
#include "gateway/text/gbk.h"
#include "gateway/text/text_util.h"

namespace zentor {
namespace {

// The status of log settings applied whole, also shown to a person.
constexpr char kLogSettingsSaved[] = "日志设置信息保存成功！";

// The key of Key.txt: its lines joined, the first 16 bytes, every byte that is no GBK character
// (a character cut in half included) as "?". No file is an empty key; nothing for a file that
// cannot be read, with `why`.
std::optional<std::string> ReadKey(const std::filesystem::path& txt_dir, std::string& why) {
    std::vector<std::string> lines;
    int error = 0;
    if (!ReadTextLines(txt_dir / "Key.txt", lines, kMaxKeyFileBytes, &error)) {
        if (error == ENOENT) return std::string();
        why = FileErrorText(error, kMaxKeyFileBytes);
        return std::nullopt;
    }
    // Cut first, then cleaned: a character cut in half is no character either.
    return ReplaceNonGbk(JoinLines(lines).substr(0, kKeyBytes));
}

}  // namespace

void Gateway::HandleHostCode(int64_t code) {
    if (code >= 1 && code <= SlotTable::kSlots) {
        const int slot = static_cast<int>(code);
        if (auto& snd = slots_.at(slot).snd) snd->Post({CMD_REPLY, "", nullptr, {}});
        else ShowDropped(SlotName(slot), "应答", "R" + std::to_string(slot) + ".txt", "这个槽没有终端");
        return;
    }
    switch (code) {
        case HOST_DOWNLOAD: return TakeDownload();
        case HOST_LOGSET: return TakeLogSettings();
        case HOST_KEY: return TakeKey();
        default:
            return;  // 81..88, 97, the own handle and anything else
    }
}

std::optional<HostJson> Gateway::TakeConnRequest(std::string& why, bool& missing) {
    if (!ctx_.status) {
        missing = true;  // no status, so nothing to read beside it either
        return std::nullopt;
    }
    StatusReporter::Request r = ctx_.status->TakeRequest();
    missing = r.missing;
    why = r.why;
    return r.text ? HostJson::Parse(JoinLines(SplitLines(*r.text)), &why) : std::nullopt;
}

void Gateway::TakeDownload() {
    std::string why;
    bool missing = false;
    auto json = TakeConnRequest(why, missing);
    std::optional<std::string> ip = json ? json->Get("IPAddr", &why) : std::nullopt;
    if (ip) return DownLoad(Trim(*ip));
    ShowDropped("", "下载", "CONN.txt", why);
    // A host that wrote no CONN.txt named no terminal, and has no download to wait for.
    if (!missing) ReportStatus(DownloadRequestUnusable(why));
}

void Gateway::TakeKey() {
    const auto key_conn = ctx_.txt_dir / "Key_CONN.txt";
    std::vector<std::string> lines;
    int error = 0;
    std::string why;
    std::optional<HostJson> json;
    if (ReadTextLines(key_conn, lines, kMaxNoticeFileBytes, &error)) json = HostJson::Parse(JoinLines(lines), &why);
    else why = FileErrorText(error, kMaxNoticeFileBytes);
    std::optional<std::string> ip = json ? json->Get("IPAddr", &why) : std::nullopt;
    if (ip) return DownloadKey(*ip);
    ShowDropped("", "密钥", "Key_CONN.txt", why);
    // As for a download: a host that wrote no Key_CONN.txt named no terminal.
    if (error != ENOENT) ReportStatus(KeyRequestUnusable(why));
}

void Gateway::TakeLogSettings() {
    std::string why;
    bool missing = false;
    auto json = TakeConnRequest(why, missing);
    if (missing) return;  // as for a download
    if (!json) {
        const std::string line = OnOneLine("日志设置未保存（TXT/CONN.txt）：" + why);
        ShowMessage(line);
        return ReportStatus(line);
    }
    if (!ctx_.log) return;
    std::string failure;
    if (!ApplyLogSettings(*json, RegistryFile(), *ctx_.log, &failure)) return ReportStatus(failure);
    ShowMessage(kLogSettingsSaved);
    ReportStatus(kLogSettingsSaved);
}

void Gateway::ReportStatus(const std::string& status) {
    if (ctx_.status) ctx_.status->Report(OnOneLine(status));
}

std::shared_ptr<SendThread> Gateway::SenderOrStatus(const std::string& address, const Unsendable& says) {
    const int slot = slots_.SlotOf(address);
    if (!slot) {
        ShowDropped("终端“" + address + "”", says.what, says.file, "这个地址没有槽");
        ReportStatus(says.unknown_address);
        return nullptr;
    }
    std::shared_ptr<SendThread> snd = slots_.at(slot).snd;
    if (!snd) {
        // Its threads could not be made: no connection of the address is served.
        ShowDropped(SlotName(slot), says.what, says.file, "终端未连接");
        ReportStatus(says.not_connected);
    }
    return snd;
}

void Gateway::DownLoad(const std::string& address) {
    const auto snd = SenderOrStatus(address, {"下载", "CONN.txt", kDownloadUnknownAddress, kDownloadNotConnected});
    if (snd) snd->Post({CMD_DOWNLOAD, "", nullptr, switches});  // a refused one gets its status there
}

void Gateway::DownloadKey(const std::string& ip_addr) {
    // Every key that goes nowhere ends in its status, as a download does: the host waits for it.
    std::string rest = ip_addr;
    const std::string address = CutAt(rest, ':');
    const auto snd = SenderOrStatus(address, {"密钥", "Key_CONN.txt", kKeyUnknownAddress, kKeyNotConnected});
    if (!snd) return;
    std::string why;
    std::optional<std::string> key = ReadKey(ctx_.txt_dir, why);
    if (!key) {
        ShowDropped(SlotName(slots_.SlotOf(address)), "密钥", "Key.txt", why);
        return ReportStatus(KeyFileUnreadable(why));
    }
    snd->Post({CMD_KEY, std::move(*key), nullptr, {}});  // a refused one gets its status there
}

}  // namespace zentor
