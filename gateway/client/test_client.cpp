/*
 * Implements the test client that plays a terminal: it connects over IPv4 TCP, sends each canned
 * request as one encoded frame, checks replies through AcceptClientFrame, and passes key and data
 * requests to the host through the posting function. Connect closes any earlier socket first, and
 * sends and reads give false or nothing while no socket is open. SendCanned keeps the last payload
 * so sendEdit can show it.
 */
#include "gateway/client/test_client.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "gateway/frame/frame_codec.h"
#include "gateway/host/host_link.h"

namespace zentor {
namespace {

const char kSampleCard[] = "12345678901234567890123456789012";
const char kSampleCardPW[] = "abcdefghij";

}  // namespace

// Each address overwrites `last`, so the last one getaddrinfo lists wins; any failing step gives
// "".
std::string GetLocalIP() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return "";
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &res) != 0) return "";
    std::string last;
    for (addrinfo* a = res; a; a = a->ai_next) {
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr, text, sizeof text);
        last = text;
    }
    freeaddrinfo(res);
    return last;
}

std::optional<std::string> AcceptClientFrame(const std::string& bytes) {
    // The client reads into a 1025-byte buffer; nothing outside it is ever looked at.
    std::string buf(1025, ' ');
    // Only the first 1000 bytes are copied; the rest of the 1025 stay spaces, so a short input is
    // judged against spaces.
    buf.replace(0, std::min<size_t>(bytes.size(), 1000), bytes.substr(0, 1000));
    auto u = [&](size_t i) { return static_cast<unsigned char>(buf[i]); };
    // LEN is big-endian in bytes 2 and 3; rejecting len+5 >= 1025 keeps the checksum and tail
    // reads inside the buffer.
    const size_t len = u(2) * 256 + u(3);
    if (len < 3 || len + 5 >= buf.size()) return std::nullopt;
    if (u(0) != 0xFF || u(1) != 0x15) return std::nullopt;
    unsigned char x = u(2);
    // Example: LEN 5 XORs bytes 2 to 7, expects the result at byte 8 and F0 0F at bytes 9 and 10,
    // and returns bytes 6 and 7 as the payload.
    for (size_t i = 3; i < len + 3; ++i) x ^= u(i);
    if (u(len + 3) != x || u(len + 4) != 0xF0 || u(len + 5) != 0x0F) return std::nullopt;
    return buf.substr(6, len - 3);
}

bool TestClient::Connect(const std::string& address, uint16_t port) {
    Disconnect();
    const std::string to = address.empty() ? GetLocalIP() : address;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    if (inet_pton(AF_INET, to.c_str(), &a.sin_addr) != 1) return false;
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    // A failed connect closes the new socket and resets fd_ to -1.
    if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        Disconnect();
        return false;
    }
    return true;
}

void TestClient::Disconnect() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

bool TestClient::TestSendFrame(const std::string& payload) {
    auto f = EncodeFrame(1, 0, payload);
    if (fd_ < 0 || !f) return false;
    // A partial send counts as failure; MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
    return send(fd_, f->data(), f->size(), MSG_NOSIGNAL) == static_cast<ssize_t>(f->size());
}

std::optional<std::string> TestClient::Read(int timeout_ms) {
    if (fd_ < 0) return std::nullopt;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return std::nullopt;
    char buf[1000];
    // One recv is taken as the whole frame, so a frame split across reads is rejected.
    ssize_t n = recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) return std::nullopt;
    return AcceptClientFrame(std::string(buf, static_cast<size_t>(n)));
}

bool TestClient::SendCanned(const std::string& payload) {
    send_edit_ = payload;
    return TestSendFrame(send_edit_);
}

bool TestClient::SendLogin() { return SendCanned(std::string("DL  ") + "1234567890" + "0002" + "12345678"); }
bool TestClient::SendLogout() { return SendCanned("DC  0002"); }
bool TestClient::SendBalance() { return SendCanned(std::string("YECX1") + kSampleCard + kSampleCardPW); }

bool TestClient::SendPurchase() {
    std::string p = std::string("XF  1") + kSampleCard + kSampleCardPW + "00:00:01";
    for (int i = 1; i <= 4; ++i) p += "00000" + std::to_string(i) + "ABCDEFGHIJKLMNOP";
    return SendCanned(p);
}

void TestClient::AskKey() {
    // Without a posting function, AskKey and AskData do nothing.
    if (post_host_) post_host_(GW_ASK_KEY);
}
void TestClient::AskData() {
    if (post_host_) post_host_(GW_ASK_DATA);
}

}  // namespace zentor
