#include "gateway/host/status_report.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "gateway/files/exchange_files.h"
#include "gateway/files/file_bounds.h"
#include "gateway/host/host_link.h"
#include "gateway/log/drop_notice.h"
#include "gateway/log/show_message.h"

namespace zentor {

StatusReporter::StatusReporter(std::filesystem::path txt_dir, TellingPostFn post)
    : txt_dir_(std::move(txt_dir)), post_(std::move(post)) {
    thread_ = std::thread([this] { Run(); });
}

StatusReporter::StatusReporter(std::filesystem::path txt_dir, PostFn post)
    : StatusReporter(std::move(txt_dir), [post = std::move(post)](int64_t code, const std::function<void()>& gone) {
          post(code);
          gone();
      }) {}

StatusReporter::~StatusReporter() {
    {
        std::lock_guard<std::mutex> lock(turn_->mutex);
        ending_ = true;
        end_by_ = Clock::now() + kEndBound;
        // Each text's statuses together: the host still reads every one at its 97, and the
        // holds between different lines, which the end must wait out, are as few as can be.
        std::vector<std::string> texts;
        for (const auto& s : waiting_)
            if (std::find(texts.begin(), texts.end(), s) == texts.end()) texts.push_back(s);
        std::deque<std::string> grouped;
        for (const auto& t : texts)
            for (const auto& s : waiting_)
                if (s == t) grouped.push_back(s);
        waiting_ = std::move(grouped);
    }
    turn_->cv.notify_all();
    if (thread_.joinable()) thread_.join();
    if (!waiting_.empty())
        ShowMessage(std::to_string(waiting_.size()) + "条状态因网关退出未送出（TXT/CONN.txt）");
}

void StatusReporter::Report(const std::string& text) {
    {
        std::lock_guard<std::mutex> lock(turn_->mutex);
        if (waiting_.size() < kMaxWaiting) {
            waiting_.push_back(text);
            turn_->cv.notify_all();
            return;
        }
    }
    ShowDropped("", "状态“" + text + "”", "CONN.txt", "已有" + std::to_string(kMaxWaiting) + "条状态在等待");
}

bool StatusReporter::MayWrite(Clock::time_point& wait_until) const {
    wait_until = Clock::time_point::max();
    // Until the last status's 97 has gone, the host cannot have read it, however long ago it
    // was written.
    if (waiting_.empty() || !turn_->out) return false;
    // The same line again reads the same.
    if (waiting_.front() + "\r\n" == own_) return true;
    if (Clock::now() >= turn_->held_until) return true;
    wait_until = turn_->held_until;
    return false;
}

void StatusReporter::Run() {
    std::unique_lock<std::mutex> lock(turn_->mutex);
    for (;;) {
        if (ending_ && (waiting_.empty() || Clock::now() >= end_by_)) return;
        Clock::time_point until;
        if (MayWrite(until)) {
            try {
                WriteFirst(lock);
            } catch (...) {
                ShowCaught("状态写入失败");  // that status only; the next one has its turn
            }
            if (!lock.owns_lock()) lock.lock();
            continue;
        }
        if (ending_) until = std::min(until, end_by_);
        if (until == Clock::time_point::max()) turn_->cv.wait(lock);
        else turn_->cv.wait_until(lock, until);
    }
}

void StatusReporter::WriteFirst(std::unique_lock<std::mutex>& lock) {
    const std::string text = std::move(waiting_.front());
    waiting_.pop_front();
    int error = 0;
    std::string replaced;
    if (!WriteTextFile(txt_dir_ / "CONN.txt", {text}, &replaced, &error))
        return ShowDropped("", "状态“" + text + "”", "CONN.txt", "无法写入：" + FileErrorText(error));
    if (!replaced.empty()) {
        Keep(replaced);
        unlink(replaced.c_str());
    }
    own_ = text + "\r\n";
    turn_->out = false;
    const uint64_t number = ++turn_->posted;
    const std::shared_ptr<Turn> turn = turn_;
    const auto gone = [turn, number] {
        std::lock_guard<std::mutex> g(turn->mutex);
        if (turn->out || turn->posted != number) return;  // told already
        turn->out = true;
        turn->held_until = Clock::now() + kHold;
        turn->cv.notify_all();
    };
    lock.unlock();
    // The post may tell its end at once, on this thread: the lock is not held meanwhile.
    try {
        post_(GW_STATUS, gone);
    } catch (...) {
        gone();  // no code went: the status still keeps its time, as for a host that is gone
        ShowCaught("状态通知失败");
    }
    lock.lock();
}

void StatusReporter::Keep(const std::string& replaced) {
    std::string bytes;
    int error = 0;
    if (!ReadFileBytes(replaced, bytes, kMaxNoticeFileBytes, &error)) {
        // The host had put something there that holds no request (a folder, a file too large
        // for one): that is what it last wrote.
        kept_.reset();
        return;
    }
    // The gateway's own earlier line hides nothing: what was kept before it stays kept.
    if (bytes != own_) kept_ = std::move(bytes);
}

StatusReporter::Request StatusReporter::TakeRequest() {
    std::lock_guard<std::mutex> lock(turn_->mutex);
    Request r;
    std::string bytes;
    int error = 0;
    if (!ReadFileBytes(txt_dir_ / "CONN.txt", bytes, kMaxNoticeFileBytes, &error)) {
        kept_.reset();  // the host has put something else there since
        r.missing = error == ENOENT;
        r.why = FileErrorText(error, kMaxNoticeFileBytes);
        return r;
    }
    if (own_.empty() || bytes != own_) {
        kept_.reset();  // the host's newest
        r.text = std::move(bytes);
    } else if (kept_) {
        r.text = kept_;
    } else {
        r.why = "只有网关写的状态，没有主机的请求";
    }
    return r;
}

}  // namespace zentor
