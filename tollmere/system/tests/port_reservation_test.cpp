// A port reserved for a whole slip: this process's own opens pass, a second reservation waits
// for the first instead of failing, and a lock the reservation does not own still shuts the
// port.
#include "tollmere/system/port_reservation.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "testing/pty.h"
#include "testing/plain/temp_dir.h"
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
