// The host's codes on the main thread: replies, table downloads, log settings, key downloads.
#include "gateway/files/exchange_files.h"
#include "gateway/log/log_settings.h"
#include "gateway/log/show_message.h"
#include "gateway/server/gateway.h"
#include "gateway/text/text_util.h"

namespace zentor {

void Gateway::HandleHostCode(int64_t code) {
    if (code >= 1 && code <= SlotTable::kSlots) {
        if (auto& snd = slots_.at(static_cast<int>(code)).snd) snd->Post({CMD_REPLY, "", nullptr}, false);
        return;
    }
    const auto conn_file = ctx_.txt_dir / "CONN.txt";
    switch (code) {
        case HOST_DOWNLOAD: {
            if (!FileExists(conn_file)) return;
            auto json = HostJson::ReadFile(conn_file);
            if (!json) return;
            auto ip = json->Get("IPAddr");
            if (ip) DownLoad(Trim(*ip));
            return;
        }
        case HOST_LOGSET: {
            if (!FileExists(conn_file)) return;
            auto json = HostJson::ReadFile(conn_file);
            if (json && ctx_.log && ApplyLogSettings(*json, RegistryFile(), *ctx_.log))
                ShowMessage("日志设置信息保存成功！");
            return;
        }
        case HOST_KEY: {
            const auto key_conn = ctx_.txt_dir / "Key_CONN.txt";
            if (!FileExists(key_conn)) return;
            if (auto json = HostJson::ReadFile(key_conn)) DownloadKey(*json);
            return;
        }
        default:
            return;  // 81..88, 97, the own handle and anything else
    }
}

void Gateway::DownLoad(const std::string& address) {
    auto snd = SenderOf(address);
    if (!snd) return;
    auto pkg = std::make_shared<DownloadPackage>(PackageTables(ctx_.txt_dir, switches));
    if (!pkg->ok) {
        if (pkg->error && ctx_.status) ctx_.status->Report(*pkg->error);
        return;
    }
    if (!WriteTextFile(ctx_.txt_dir / "join", pkg->packets)) return;
    snd->Post({CMD_DOWNLOAD, "", pkg}, false);
}

void Gateway::DownloadKey(const HostJson& key_conn) {
    auto ip = key_conn.Get("IPAddr");
    if (!ip) return;
    std::string rest = *ip;
    const std::string address = CutAt(rest, ':');
    auto snd = SenderOf(address);
    if (!snd) return;
    std::string key;
    std::vector<std::string> lines;
    if (FileExists(ctx_.txt_dir / "Key.txt") && ReadTextLines(ctx_.txt_dir / "Key.txt", lines))
        key = JoinLines(lines);
    if (!snd->Post({CMD_KEY, key.substr(0, 16), nullptr}, false)) return;
    if (ctx_.status) ctx_.status->Report("密钥下载完成");
}

}  // namespace zentor
