#include "gateway/log/show_message.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <exception>
#include <mutex>

#include "gateway/text/gbk.h"

namespace zentor {
namespace {

// How stderr is written without waiting depends on what it is: a pipe or terminal gets a
// description of its own opened non-blocking (the flags of the shared one stay as the parent
// left them), a socket gets MSG_DONTWAIT, and a regular file never keeps a writer waiting.
class Stderr {
public:
    Stderr() {
        struct stat st {};
        if (fstat(2, &st) != 0) return;
        fd_ = 2;
        if (S_ISSOCK(st.st_mode)) {
            socket_ = true;
        } else if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
            const int own = open("/proc/self/fd/2", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (own >= 0) fd_ = own;
            else poll_first_ = true;
        }
    }

    bool Write(const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        // A line that went out only in part ends where it was cut, so the next one starts a
        // line of its own; it counts as not written.
        std::string out = cut_ ? "\n" : "";
        if (dropped_) out += Line("另有" + std::to_string(dropped_) + "条消息未能写出");
        out += line;
        if (TryWrite(out)) {
            dropped_ = 0;
            cut_ = false;
            return true;
        }
        ++dropped_;
        return false;
    }

    // "Zentor: <text>\n" in UTF-8, cut at a character so that one write carries it whole.
    static std::string Line(const std::string& gbk_text) {
        std::string text = GbkToUtf8(gbk_text);
        constexpr size_t kMaxText = PIPE_BUF / 2 - 16;  // the count line may go with it
        if (text.size() > kMaxText) {
            size_t cut = kMaxText;
            while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
            text.resize(cut);
        }
        return "Zentor: " + text + "\n";
    }

private:
    // True only when every byte went out. Up to PIPE_BUF bytes go into a pipe whole or not at
    // all; a stream socket, a terminal or a full disk may take a part, and the rest is tried
    // at once, never waited for.
    bool TryWrite(const std::string& bytes) {
        if (fd_ < 0) return false;
        size_t done = 0;
        while (done < bytes.size()) {
            if (poll_first_) {
                pollfd p{fd_, POLLOUT, 0};
                if (poll(&p, 1, 0) != 1 || !(p.revents & POLLOUT)) break;
            }
            const char* from = bytes.data() + done;
            const size_t size = bytes.size() - done;
            const ssize_t n = socket_ ? send(fd_, from, size, MSG_DONTWAIT | MSG_NOSIGNAL) : write(fd_, from, size);
            if (n > 0) done += static_cast<size_t>(n);
            else if (n == 0 || errno != EINTR) break;
        }
        if (done > 0 && done < bytes.size()) cut_ = true;
        return done == bytes.size();
    }

    std::mutex mutex_;
    int fd_ = -1;
    bool socket_ = false;
    bool poll_first_ = false;
    uint64_t dropped_ = 0;
    bool cut_ = false;  // the last write stopped inside a line
};

Stderr& Console() {
    static Stderr s;
    return s;
}

}  // namespace

bool ShowMessage(const std::string& gbk_text) { return Console().Write(Stderr::Line(gbk_text)); }

void ShowCaught(const char* where) noexcept {
    try {
        std::string what = "未知异常";
        try {
            throw;
        } catch (const std::exception& e) {
            what = Utf8ToGbk(e.what());
        } catch (...) {
        }
        ShowMessage(std::string(where) + ": " + what);
    } catch (...) {
        // Not even the line could be made: there is nothing left to tell anyone with.
    }
}

}  // namespace zentor
