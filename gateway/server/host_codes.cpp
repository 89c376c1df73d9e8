// The host's codes on the main thread: replies, table downloads, log settings, key downloads.
// Only the small notice files that name a terminal are read here (bounded, never waiting);
// the reply, the key and the tables are read by the slot's send thread.
#include "gateway/files/exchange_files.h"
#include "gateway/files/file_bounds.h"
#include "gateway/log/log_settings.h"
#include "gateway/log/show_message.h"
#include "gateway/server/gateway.h"
#include "gateway/text/text_util.h"

namespace zentor {

void Gateway::HandleHostCode(int64_t code) {
    if (code >= 1 && code <= SlotTable::kSlots) {
        if (auto& snd = slots_.at(static_cast<int>(code)).snd) snd->Post({CMD_REPLY, "", nullptr, {}});
        return;
    }
    const auto conn_file = ctx_.txt_dir / "CONN.txt";
    switch (code) {
        case HOST_DOWNLOAD: {
            if (!FileExists(conn_file)) return;
            auto json = HostJson::ReadFile(conn_file, kMaxNoticeFileBytes);
            if (!json) return;
            auto ip = json->Get("IPAddr");
            if (ip) DownLoad(Trim(*ip));
            return;
        }
        case HOST_LOGSET: {
            if (!FileExists(conn_file)) return;
            auto json = HostJson::ReadFile(conn_file, kMaxNoticeFileBytes);
            if (json && ctx_.log && ApplyLogSettings(*json, RegistryFile(), *ctx_.log))
                ShowMessage("日志设置信息保存成功！");
            return;
        }
        case HOST_KEY: {
            const auto key_conn = ctx_.txt_dir / "Key_CONN.txt";
            if (!FileExists(key_conn)) return;
            if (auto json = HostJson::ReadFile(key_conn, kMaxNoticeFileBytes)) DownloadKey(*json);
            return;
        }
        default:
            return;  // 81..88, 97, the own handle and anything else
    }
}

void Gateway::DownLoad(const std::string& address) {
    if (auto snd = SenderOf(address)) snd->Post({CMD_DOWNLOAD, "", nullptr, switches});
}

void Gateway::DownloadKey(const HostJson& key_conn) {
    auto ip = key_conn.Get("IPAddr");
    if (!ip) return;
    std::string rest = *ip;
    const std::string address = CutAt(rest, ':');
    if (auto snd = SenderOf(address)) snd->Post({CMD_KEY, "", nullptr, {}});
}

}  // namespace zentor
