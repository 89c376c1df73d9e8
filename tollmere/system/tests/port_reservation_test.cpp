// A port reserved for a whole slip: this process's own opens pass, a second reservation waits
// for the first instead of failing, waiters of several processes are served in the order they
// asked (past one that was killed or stopped while it waited), and a lock the reservation does
// not own still shuts the port.
#include "tollmere/system/port_reservation.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "testing/plain/monotonic_clock.h"
#include "testing/plain/scoped_env.h"
#include "testing/pty.h"
#include "testing/plain/temp_dir.h"
#include "tollmere/base/charset.h"
#include "tollmere/system/device_port.h"

namespace tollmere {
namespace {

class PortReservationTest : public ::testing::Test {
protected:
    PortReservationTest() {
        map.set("COM1", pty.path());
        map.set("LPT1", (dir / "lpt1.prn").string());
    }
    testing_support::TempDir dir;
    testing_support::Pty pty;
    DeviceMap map;
};

TEST_F(PortReservationTest, OwnOpensPassWhileOthersWait) {
    for (const char* port : {"COM1", "LPT1"}) {
        SCOPED_TRACE(port);
        PortReservation::Outcome outcome;
        auto held = PortReservation::take(map, port, outcome);
        ASSERT_EQ(outcome, PortReservation::Outcome::Held);
        // The slip's header, lines and footer each open the port again.
        for (int i = 0; i < 3; ++i) EXPECT_NE(DevicePort::open(map, port, false), nullptr);

        // A second slip (another thread here, another front desk in use) waits its turn.
        std::atomic<bool> second_held{false};
        std::thread second([&] {
            PortReservation::Outcome o;
            auto r = PortReservation::take(map, port, o);
            second_held = o == PortReservation::Outcome::Held;
        });
        usleep(300 * 1000);
        EXPECT_FALSE(second_held);
        held.reset();
        second.join();
        EXPECT_TRUE(second_held);
    }
}

// The tickets in the lock folder: one for each desk waiting, and one left by a desk killed
// while it waited until the next desk clears it.
int tickets(const std::filesystem::path& folder) {
    int count = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        count += entry.path().filename().string().rfind("file-", 0) == 0;
    return count;
}

bool eventually(const std::function<bool()>& condition) {
    const long long deadline = testing_support::monotonic_ms() + 60000;
    while (!condition()) {
        if (testing_support::monotonic_ms() > deadline) return false;
        usleep(10 * 1000);
    }
    return true;
}

TEST_F(PortReservationTest, WaitersAreServedInTurnPastAKilledOrAStoppedOne) {
    const testing_support::ScopedEnv locks("TOLLMERE_LOCK_DIR", (dir / "locks").string());
    const std::filesystem::path order = dir / "order";
    enum class Fate { Waits, Killed, Stopped };
    struct Case {
        const char* name;
        Fate first;
        const char* served;
    };
    const Case cases[] = {
        {"every desk waits", Fate::Waits, "1 2 3 H "},
        {"the first waiter is killed", Fate::Killed, "2 3 H "},
        // Passed over once it has not renewed its ticket for a while; served when it goes on.
        {"the first waiter is stopped", Fate::Stopped, "2 3 H 1 "},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::filesystem::remove_all(dir / "locks");
        std::ofstream(order, std::ios::trunc).close();
        // Three desks, each of which asks for the port when told, notes when it got it, and
        // gives it up at once. Started before the port is held, so none holds it by inheritance.
        std::vector<pid_t> desks;
        std::vector<int> go;
        for (const char* desk : {"1", "2", "3"}) {
            int pipe_ends[2];
            ASSERT_EQ(pipe(pipe_ends), 0);
            const pid_t child = fork();
            if (child == 0) {
                close(pipe_ends[1]);
                char byte = 0;
                if (read(pipe_ends[0], &byte, 1) != 1) _exit(2);
                PortReservation::Outcome outcome;
                auto held = PortReservation::take(map, "LPT1", outcome);
                if (!held) _exit(1);
                std::ofstream(order, std::ios::app) << desk << " ";
                _exit(0);
            }
            close(pipe_ends[0]);
            desks.push_back(child);
            go.push_back(pipe_ends[1]);
        }
        PortReservation::Outcome outcome;
        auto held = PortReservation::take(map, "LPT1", outcome);
        ASSERT_EQ(outcome, PortReservation::Outcome::Held);
        for (std::size_t n = 0; n < desks.size(); ++n) {
            ASSERT_EQ(write(go[n], "g", 1), 1);
            close(go[n]);
            ASSERT_TRUE(eventually([&] { return tickets(dir / "locks") == int(n) + 1; })) << "desk " << n + 1 << " asked";
        }
        if (k.first == Fate::Killed) {
            kill(desks[0], SIGKILL);
            waitpid(desks[0], nullptr, 0);
        }
        if (k.first == Fate::Stopped) kill(desks[0], SIGSTOP);
        // The holder gives the port up and asks again at once: it comes after the desks waiting.
        held.reset();
        held = PortReservation::take(map, "LPT1", outcome);
        ASSERT_EQ(outcome, PortReservation::Outcome::Held);
        std::ofstream(order, std::ios::app) << "H ";
        held.reset();
        if (k.first == Fate::Stopped) kill(desks[0], SIGCONT);
        for (std::size_t n = k.first == Fate::Killed ? 1 : 0; n < desks.size(); ++n) {
            int status = -1;
            waitpid(desks[n], &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "desk " << n + 1 << " was refused";
        }
        EXPECT_EQ(testing_support::TempDir::read(order), k.served);
        // A killed desk's ticket is cleared by the next desk that finds it stale.
        EXPECT_LE(tickets(dir / "locks"), k.first == Fate::Killed ? 1 : 0) << "every desk that lives gives its ticket back";
    }
}

TEST_F(PortReservationTest, WithoutAUsableLockFolderDesksStillTakeTurnsAndOneLineSaysSo) {
    dir.write("lpt1.prn", "");
    const testing_support::ScopedEnv locks("TOLLMERE_LOCK_DIR", (dir / "lpt1.prn").string());  // not a folder
    PortReservation::Outcome outcome;
    auto held = PortReservation::take(map, "LPT1", outcome);
    ASSERT_EQ(outcome, PortReservation::Outcome::Held);
    std::atomic<bool> second_held{false};
    testing::internal::CaptureStderr();
    std::thread second([&] {
        PortReservation::Outcome o;
        auto r = PortReservation::take(map, "LPT1", o);
        second_held = o == PortReservation::Outcome::Held;
    });
    usleep(300 * 1000);
    EXPECT_FALSE(second_held);
    held.reset();
    second.join();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(second_held);
    EXPECT_EQ(said, "tollmere: " + gbk_to_utf8("端口排队目录" + (dir / "lpt1.prn").string() +
                                               "无法使用(Not a directory),等待端口LPT1时不按先后") + "\n");
}

TEST_F(PortReservationTest, NoReservationForAPortThatMapsNowhere) {
    PortReservation::Outcome outcome;
    EXPECT_EQ(PortReservation::take(map, "COM2", outcome), nullptr);
    EXPECT_EQ(outcome, PortReservation::Outcome::NoDevice);
    map.set("COM3", "/dev/tollmere-no-such-port");
    EXPECT_EQ(PortReservation::take(map, "COM3", outcome), nullptr);
    EXPECT_EQ(outcome, PortReservation::Outcome::NoDevice);
}

TEST_F(PortReservationTest, ALockItDoesNotOwnStillShutsThePort) {
    const int other = ::open((dir / "lpt1.prn").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(DevicePort::open(map, "LPT1", false), nullptr);
    close(other);
    EXPECT_NE(DevicePort::open(map, "LPT1", false), nullptr);
}

}  // namespace
}  // namespace tollmere
