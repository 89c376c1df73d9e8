/*
 * Keeps one printer port reserved across several calls and frees it either on request or through a
 * watch thread once no call has been in progress for `idle_`. begin_call reuses the kept
 * reservation when the name matches; otherwise it ends the old one, takes a new one and starts a
 * fresh watch thread. end_call lowers the in-progress count, stamps the last use and wakes the
 * watch. `mutex_` guards `held_`, `name_`, `uses_`, `last_use_` and `stopping_` between the
 * calling threads and the watch, and `changed_` tells the watch that one of them moved.
 */
#include "tollmere/system/port_turn.h"

#include <cstdio>
#include <utility>

#include "tollmere/base/charset.h"

namespace tollmere {

PortTurn::PortTurn(int idle_ms) : idle_(idle_ms) {}

PortTurn::~PortTurn() { end(); }

PortReservation::Outcome PortTurn::begin_call(const DeviceMap& map, const std::string& name, bool& kept_before) {
    kept_before = false;
    {
        std::lock_guard lock(mutex_);
        if (held_ && name_ == name) {
            kept_before = true;
            ++uses_;
            return PortReservation::Outcome::Held;
        }
    }
    // Ending first joins the previous watch thread, which must happen before `watch_` is assigned
    // again: assigning to a still-joinable std::thread terminates the program.
    end();
    PortReservation::Outcome outcome;
    std::unique_ptr<PortReservation> taken = PortReservation::take(map, name, outcome);
    if (!taken) return outcome;
    std::lock_guard lock(mutex_);
    held_ = std::move(taken);
    name_ = name;
    ++uses_;
    stopping_ = false;
    // The thread starts only after `held_`, `name_` and `uses_` are set under the lock, so its
    // first check already sees the port held and a call in progress.
    watch_ = std::thread([this] { watch(); });
    return outcome;
}

void PortTurn::end_call(bool give_up) {
    {
        std::lock_guard lock(mutex_);
        if (uses_ > 0) --uses_;
        last_use_ = std::chrono::steady_clock::now();
    }
    changed_.notify_all();
    if (give_up) end();
}

void PortTurn::end() {
    // Called without `mutex_` held, because the watch thread needs that mutex to see `stopping_`
    // and return; the join finishes before the reservation is dropped.
    stop_watch();
    std::lock_guard lock(mutex_);
    held_.reset();
    name_.clear();
}

bool PortTurn::holds(const std::string& name) const {
    std::lock_guard lock(mutex_);
    return held_ && name_ == name;
}

void PortTurn::stop_watch() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (watch_.joinable()) watch_.join();
}

void PortTurn::watch() {
    std::unique_lock lock(mutex_);
    // When the watch frees the port itself, the loop ends and the thread returns, but it stays
    // joinable until the next end() or begin_call joins it.
    while (!stopping_ && held_) {
        if (uses_ > 0) {
            changed_.wait(lock);
            continue;
        }
        const auto due = last_use_ + idle_;
        if (std::chrono::steady_clock::now() < due) {
            changed_.wait_until(lock, due);
            continue;
        }
        // The holder went quiet with the port kept: the other desks get it back.
        std::fprintf(stderr, "tollmere: %s%s%s%lld%s\n", gbk_to_utf8("收据打印机端口").c_str(), name_.c_str(),
                     gbk_to_utf8("已").c_str(), static_cast<long long>(idle_.count() / 1000),
                     gbk_to_utf8("秒无打印调用(收据未打印页脚),让给其他前台").c_str());
        std::fflush(stderr);
        held_.reset();
        name_.clear();
    }
}

}  // namespace tollmere
