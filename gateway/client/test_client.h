// The hidden test client: plays a terminal against the gateway (canned login, logout,
// purchase and balance requests, one frame each) and asks the host for data. No window is
// ever shown, so this is a component that tests and tools drive directly.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zentor {

// The local address: the last IPv4 address of the host name, or "" when any step fails.
std::string GetLocalIP();

// The client's check of a received buffer: head FF 15, XOR and tail F0 0F at the places LEN
// gives. Returns the payload of an accepted frame.
std::optional<std::string> AcceptClientFrame(const std::string& bytes);

class TestClient {
public:
    using PostFn = std::function<void(int64_t code)>;
    explicit TestClient(PostFn post_host) : post_host_(std::move(post_host)) {}
    ~TestClient() { Disconnect(); }
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    // "连接": connects to `address` (LocalIP when empty) on `port`.
    bool Connect(const std::string& address, uint16_t port = 2000);
    void Disconnect();  // "断开"

    bool SendLogin();     // "发送"
    bool SendLogout();    // "登出"
    bool SendPurchase();  // "消费"
    bool SendBalance();   // "余额查询"
    void AskKey();        // "下载密钥": GW_ASK_KEY to the host
    void AskData();       // "下载资料": GW_ASK_DATA to the host

    // TestSendFrame: one frame (SEQ 1, MORE 0) of `payload` on the client's connection.
    bool TestSendFrame(const std::string& payload);
    // One read of up to 1000 bytes, checked as a frame; the payload of an accepted frame.
    std::optional<std::string> Read(int timeout_ms);

    const std::string& sendEdit() const { return send_edit_; }

private:
    bool SendCanned(const std::string& payload);

    PostFn post_host_;
    int fd_ = -1;
    std::string send_edit_;
};

}  // namespace zentor
