// The status lines that end a table download, besides the packaging's own (table_packager.h).
// Every download the host asks for (code 11) ends in exactly one status, through code 97:
// "下载完成" once its last packet is written, and otherwise a line ending in ",下载停止！"
// that says why, so a host tells the one from all the others by that end.
#pragma once

#include <string>

namespace zentor {

// Every packet was written to the terminal: what the terminal does afterwards changes nothing.
inline constexpr char kDownloadDone[] = "下载完成";
// The gateway ended during the download, or before a waiting one could start.
inline constexpr char kDownloadGatewayEnding[] = "网关退出,下载停止！";
// The terminal left (closed, connected again) or stopped reading during the download.
inline constexpr char kDownloadTerminalLeft[] = "终端连接已断开或写入超时,下载停止！";
// The address has a slot, but no terminal is connected there when the download would start.
inline constexpr char kDownloadNotConnected[] = "终端未连接,下载停止！";
// No terminal has connected from the address in this run.
inline constexpr char kDownloadUnknownAddress[] = "没有终端从这个地址连接过,下载停止！";
// The slot has as many host commands waiting as it takes.
inline constexpr char kDownloadTooManyWaiting[] = "等待的主机命令过多,下载停止！";

// CONN.txt holds no request the download can take, `why` (GBK).
inline std::string DownloadRequestUnusable(const std::string& why) {
    return "下载请求不可用：" + why + ",下载停止！";
}
// TXT/join, which keeps the download's packets, cannot be written, `why` (GBK).
inline std::string DownloadJoinUnwritable(const std::string& why) {
    return "下载包文件join无法写入：" + why + ",下载停止！";
}

}  // namespace zentor
