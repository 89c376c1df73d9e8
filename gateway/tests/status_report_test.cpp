// The status report's turns, without a process: a status stays in CONN.txt until its 97 has
// left for the host and for the hold after that, however long the 97 waits for the host.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "gateway/host/status_report.h"
#include "testing/plain/temp_dir.h"

#include "gateway_harness.h"

namespace zentor {
namespace {

using e2e::ReadFile;
using e2e::WaitUntil;

TEST(StatusReport, ANewStatusWaitsForTheLastOnes97ToLeaveAndThenForItsHold) {
    testing_support::TempDir dir;
    std::mutex mutex;
    std::vector<std::function<void()>> gone;  // one per 97 posted, run when the test says it left
    auto posted = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return gone.size();
    };
    auto leave = [&](size_t i) {
        std::function<void()> g;
        {
            std::lock_guard<std::mutex> lock(mutex);
            g = gone.at(i);
        }
        g();
    };
    StatusReporter status(dir.path(), [&](int64_t code, std::function<void()> g) {
        EXPECT_EQ(code, 97);
        std::lock_guard<std::mutex> lock(mutex);
        gone.push_back(std::move(g));
    });
    const auto conn = [&] { return ReadFile(dir.path() / "CONN.txt"); };

    status.Report("下载完成");
    ASSERT_TRUE(WaitUntil([&] { return conn() == "下载完成\r\n"; }));
    status.Report("密钥下载完成");
    // The host is not reading: its 97 waits, and so does the next status, past any hold.
    std::this_thread::sleep_for(StatusReporter::kHold + std::chrono::milliseconds(500));
    EXPECT_EQ(conn(), "下载完成\r\n");
    EXPECT_EQ(posted(), 1u);
    // The 97 leaves: the host may read the status only now, and it is held for it.
    leave(0);
    EXPECT_EQ(conn(), "下载完成\r\n");
    ASSERT_TRUE(WaitUntil([&] { return conn() == "密钥下载完成\r\n"; }));
    EXPECT_TRUE(WaitUntil([&] { return posted() == 2; }));
    leave(1);
}

}  // namespace
}  // namespace zentor
