// The status lines that end a key download (code 13). Every key the host asks for with a
// Key_CONN.txt in place ends in exactly one status, through code 97: "密钥下载完成" once its
// frame is written to the terminal, and otherwise a line ending in ",密钥下载停止！" that says
// why. No table download's status ends that way, so a host tells a key's 97 from a download's.
#pragma once

#include <string>

namespace zentor {

inline constexpr char kKeyDone[] = "密钥下载完成";

// The key was not sent, `why` (GBK): the same reasons a table download gives, where they apply.
inline std::string KeyStopped(const std::string& why) { return why + ",密钥下载停止！"; }

inline constexpr char kKeyUnknownAddress[] = "没有终端从这个地址连接过,密钥下载停止！";
inline constexpr char kKeyNotConnected[] = "终端未连接,密钥下载停止！";
inline constexpr char kKeyGatewayEnding[] = "网关退出,密钥下载停止！";
inline constexpr char kKeyTooManyWaiting[] = "等待的主机命令过多,密钥下载停止！";

// Key_CONN.txt names no terminal the gateway can take (not JSON, no "IPAddr", unreadable), `why`.
inline std::string KeyRequestUnusable(const std::string& why) { return KeyStopped("密钥下载请求不可用：" + why); }
// Key.txt is there but cannot be read, `why`.
inline std::string KeyFileUnreadable(const std::string& why) { return KeyStopped("密钥文件Key.txt无法读取：" + why); }

}  // namespace zentor
