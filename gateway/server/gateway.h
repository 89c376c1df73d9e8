// The gateway's main thread: one poll() loop over the terminal server, the connections, the
// host-link window and a wake-up descriptor. It owns the slot table and
// never waits on a slot thread, never reads a file a host may have put in place of its own,
// and never makes or ends a thread on a reconnect: a terminal whose queue is full is simply not
// read until there is room, and commands go to the slots' long-lived send threads.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gateway/download/table_packager.h"
#include "gateway/files/host_json.h"
#include "gateway/host/host_link.h"
#include "gateway/server/connection.h"
#include "gateway/server/gateway_context.h"
#include "gateway/server/slot_table.h"

namespace zentor {

class Gateway {
public:
    // Connections from addresses without a slot that are kept open at most.
    static constexpr size_t kMaxUnslotted = 8;

    Gateway(const GatewayContext& ctx, HostLinkWindow& window);
    ~Gateway();

    // Opens the terminal server on the configured port (all interfaces); false on failure,
    // with errno of the failing call in `error` when given.
    bool Listen(int* error = nullptr);
    // Runs until the close message arrives or `wake_fd` becomes readable. Throws when poll()
    // itself fails.
    void Run(int wake_fd);

    // Host codes (WM_HOSTLINK LParam), on the main thread.
    void HandleHostCode(int64_t code);
    // The table download to `address`, which ends in one status (download_status.h).
    void DownLoad(const std::string& address);
    // `ip_addr`: the "IPAddr" of Key_CONN.txt, an address with an optional ":port". Ends in one
    // status, here or on the slot's send thread.
    void DownloadKey(const std::string& ip_addr);

    DownloadSwitches switches;  // the four download check boxes, all on

private:
    struct Open {
        std::shared_ptr<Connection> conn;
        bool unserved = false;  // no slot, or its notice could not be written: kept, never read
    };
    using Clock = std::chrono::steady_clock;
    static constexpr int kAcceptsPerTurn = 8;
    static constexpr int kHostMessagesPerTurn = 256;
    // How long accepting rests when the process is out of descriptors.
    static constexpr std::chrono::milliseconds kAcceptRest{100};

    void Guarded(const char* what, const std::function<void()>& work);
    void Accept();
    // The connect event of the newest connection, step by step: its slot's threads, the
    // notice to the host, an earlier connection of the same address and port closed, and the
    // slot handed over (or the connection kept unserved).
    void OnConnect();
    void MakeThreads(int slot, const std::string& address);  // throws when one cannot start
    bool Announce(int slot, const Connection& conn);          // false: the notice is not written
    void CloseEarlierSameEnd(const Connection& conn);
    void HandOver(int slot, const std::shared_ptr<Connection>& conn);
    void KeepUnserved();
    // Host messages waiting on the window, a bounded number; false when `wake_fd` tells to stop.
    bool TakeHostMessages(int wake_fd);
    void CloseConnection(size_t index);
    void ReadFrom(size_t index);
    bool Served(const Connection& conn, std::shared_ptr<ReceiveThread>* rcv);
    std::shared_ptr<SendThread> SenderOf(const std::string& address);
    // Codes 11 and 12 (host_codes.cpp): the request the host last wrote to CONN.txt, or nothing
    // with `why`; `missing` when there is no CONN.txt at all. Every code 11 or 12 that finds a
    // CONN.txt ends in one status, through 97.
    std::optional<HostJson> TakeConnRequest(std::string& why, bool& missing);
    void TakeDownload();
    void TakeLogSettings();
    // Code 13: the key download to the terminal Key_CONN.txt names, which ends in one status
    // (key_status.h), unless there is no Key_CONN.txt at all.
    void TakeKey();
    void ReportStatus(const std::string& status);
    // What a download or a key says when its address has no slot or its slot no connection.
    struct Unsendable {
        const char* what;  // 下载 or 密钥
        const char* file;  // the host file that named the address
        const char* unknown_address;
        const char* not_connected;
    };
    // The send thread serving `address`; else null, after the drop line and its status.
    std::shared_ptr<SendThread> SenderOrStatus(const std::string& address, const Unsendable& says);

    const GatewayContext& ctx_;
    HostLinkWindow& window_;
    int listen_fd_ = -1;
    SlotTable slots_;
    std::vector<Open> open_;  // in order of acceptance, newest last
    Clock::time_point accept_rest_until_{};
    bool out_of_descriptors_ = false;
    std::unique_ptr<char[]> read_buf_;  // every read of every terminal lands here first
    bool closing_ = false;
};

}  // namespace zentor
