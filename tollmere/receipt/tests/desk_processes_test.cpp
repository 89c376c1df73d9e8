// Front desks as processes of their own (testing/desk_main) on one printer, in a folder whose
// name is not ASCII: a printer device that takes one opener at a time, a serial printer (a
// pseudo-terminal) shared by desks of an ordinary account, a drawer kick through a printer that
// another desk's receipt is using, and desks getting the printer in the order they asked. What
// the printer received is read back as the marks of the receipts, slips and kicks, in order.
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "testing/plain/monotonic_clock.h"
#include "testing/plain/process_runner.h"
#include "testing/plain/temp_dir.h"
#include "testing/pty.h"
#include "tollmere/base/charset.h"

namespace tollmere {
namespace {

namespace fs = std::filesystem;
using testing_support::Process;
using testing_support::ProcessResult;
using testing_support::TempDir;

const std::string kKick("\x1b\x70\x00\x80\x80", 5);  // the drawer command the desks send

// The marks of the receipts and slips and a "kick" for each drawer kick, in the order the
// printer received them.
std::vector<std::string> received(std::string bytes) {
    for (auto at = bytes.find(kKick); at != std::string::npos; at = bytes.find(kKick, at))
        bytes.replace(at, kKick.size(), " kick ");
    static const std::regex mark("kick|[A-Z]-(head|[0-9s]+-(1|2|end))");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), mark); it != std::sregex_iterator(); ++it)
        out.push_back(it->str());
    return out;
}

// The receipts and slips ("A-0", "B-s") and kicks in the order they were printed, when each one
// came out whole: its header, its two lines and its footer, nothing of any other between them.
::testing::AssertionResult printed_whole(const std::vector<std::string>& got, std::vector<std::string>& order) {
    order.clear();
    for (std::size_t at = 0; at < got.size();) {
        if (got[at] == "kick") {
            order.push_back("kick");
            ++at;
            continue;
        }
        const std::string desk = got[at].substr(0, 1);
        const std::string mark = at + 1 < got.size() ? got[at + 1].substr(0, got[at + 1].rfind('-')) : "";
        const std::vector<std::string> whole = {desk + "-head", mark + "-1", mark + "-2", mark + "-end"};
        if (mark.rfind(desk + "-", 0) != 0 || at + 4 > got.size() ||
            !std::equal(whole.begin(), whole.end(), got.begin() + long(at)))
            return ::testing::AssertionFailure() << "not a whole receipt at mark " << at;
        order.push_back(mark);
        at += 4;
    }
    return ::testing::AssertionSuccess();
}

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) out += item + " ";
    return out;
}

bool eventually(const std::function<bool()>& condition, int bound_ms = 60000) {
    const long long deadline = testing_support::monotonic_ms() + bound_ms;
    while (!condition()) {
        if (testing_support::monotonic_ms() > deadline) return false;
        usleep(10 * 1000);
    }
    return true;
}

enum class Account { Root, Ordinary };

class DeskProcesses : public ::testing::Test {
protected:
    DeskProcesses() {
        // Every account reaches the desks' folder and writes in it.
        chmod(root.path().c_str(), 0755);
        folder = root / gbk_to_utf8("前台");  // file names on Linux are UTF-8
        fs::create_directory(folder);
        chmod(folder.c_str(), 0777);
        lpt1 = folder / "lpt1.prn";
        std::ofstream(lpt1).close();
        chmod(lpt1.c_str(), 0666);
        ports({{"LPT1", lpt1.string()}});
        // A line pauses a tenth of a second, so the desks' receipts meet on the printer.
        ini("print_time_row=1\n");
    }

    void ports(std::map<std::string, std::string> mapped) {
        for (int n = 1; n <= 8; ++n) mapped.try_emplace("COM" + std::to_string(n), "");
        for (int n = 1; n <= 4; ++n) mapped.try_emplace("LPT" + std::to_string(n), "");
        std::string text = "[ports]\n";
        for (const auto& [name, path] : mapped) text += name + "=" + path + "\n";
        root.write(gbk_to_utf8("前台/devices.ini"), text);
    }
    void ini(const std::string& pos_lines) { root.write(gbk_to_utf8("前台/Ormbelv4.ini"), "[pos]\n" + pos_lines); }

    // A desk running `steps`, as root or as an ordinary account (the test drops the privileges
    // of its child when it runs as root), each desk queueing in the test's own lock folder.
    std::unique_ptr<Process> desk(const std::string& name, const std::vector<std::string>& steps,
                                  Account account = Account::Root, std::map<std::string, std::string> env = {}) {
        const std::string program = std::string(TEST_BINARY_DIR) + "/bin/front_desk";
        std::vector<std::string> args = {folder.string()};
        args.insert(args.end(), steps.begin(), steps.end());
        env["TOLLMERE_LOCK_DIR"] = (folder / "locks").string();
        if (account == Account::Ordinary && geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            if (nobody == nullptr) return nullptr;
            args.insert(args.begin(), {"--reuid=" + std::to_string(nobody->pw_uid),
                                       "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups", "--",
                                       reachable_copy(program)});
            return std::make_unique<Process>("/usr/bin/setpriv", args, root.path(), env, name);
        }
        return std::make_unique<Process>(program, args, root.path(), env, name);
    }

    // The build folder may lie where an ordinary account cannot enter (a checkout under /root):
    // such a desk runs the program from the test's own folder, linked there or else copied.
    std::string reachable_copy(const std::string& program) {
        const fs::path copy = root / "front_desk";
        if (!fs::exists(copy)) {
            std::error_code linked;
            fs::create_hard_link(program, copy, linked);
            if (linked) fs::copy_file(program, copy);
            chmod(copy.c_str(), 0755);
        }
        return copy.string();
    }

    // The desk's stdout so far.
    std::string said(const std::string& name) const { return TempDir::read(root / (name + ".out")); }

    TempDir root;
    fs::path folder;
    fs::path lpt1;
};

TEST_F(DeskProcesses, APrinterThatTakesOneOpenerAtATimePrintsReceiptsSlipsAndKicks) {
    // Linux's parallel-port and USB printer drivers refuse a second opener with EBUSY, root too.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::map<std::string, std::string> one_opener = {
        {"LD_PRELOAD", std::string(TEST_BINARY_DIR) + "/lib/libone_opener.so"},
        {"ONE_OPENER_FILE", lpt1.string()},
        {"ASAN_OPTIONS", (asan ? std::string(asan) + ":" : "") + "verify_asan_link_order=0"}};
    const std::vector<std::string> steps = {"printer:LPT1", "receipt:X:2", "slip:X", "drawer:LPT1", "kick"};
    for (const std::vector<std::string>& desks : {std::vector<std::string>{"A"}, std::vector<std::string>{"B", "C"}}) {
        SCOPED_TRACE(joined(desks));
        std::ofstream(lpt1, std::ios::trunc).close();
        std::vector<std::unique_ptr<Process>> running;
        for (const std::string& name : desks) {
            std::vector<std::string> own = steps;
            own[1] = "receipt:" + name + ":2";
            own[2] = "slip:" + name;
            running.push_back(desk(name, own, Account::Root, one_opener));
        }
        for (auto& p : running) {
            const ProcessResult r = p->wait();
            EXPECT_EQ(r.status, 0) << r.out << r.err;
            EXPECT_EQ(r.err, "");
        }
        std::vector<std::string> order;
        const std::vector<std::string> got = received(TempDir::read(lpt1));
        ASSERT_TRUE(printed_whole(got, order)) << joined(got);
        EXPECT_EQ(order.size(), desks.size() * 4) << joined(order);  // two receipts, a slip and a kick each
        EXPECT_EQ(std::count(order.begin(), order.end(), "kick"), long(desks.size())) << joined(order);
    }
}

// A pseudo-terminal stands in for the serial port; what it received is drained as it comes, so
// the desks' writes never fill it.
class SerialPrinter {
public:
    SerialPrinter() {
        chmod(pty_.path().c_str(), 0666);  // the slave is the port every desk's account opens
        drain_ = std::thread([this] {
            while (!stop_) {
                const std::string got = pty_.read(1 << 16, 100);
                std::lock_guard lock(mutex_);
                bytes_ += got;
            }
        });
    }
    ~SerialPrinter() {
        stop_ = true;
        drain_.join();
    }
    const std::string& path() const { return pty_.path(); }
    std::string bytes() {
        std::lock_guard lock(mutex_);
        return bytes_;
    }

private:
    testing_support::Pty pty_;
    std::mutex mutex_;
    std::string bytes_;
    std::atomic<bool> stop_{false};
    std::thread drain_;
};

TEST_F(DeskProcesses, DesksOfAnyAccountTakeTurnsOnASerialPrinter) {
    // A desk holds its serial port in exclusive mode, which an ordinary account's open meets as
    // EBUSY (root passes it and meets the lock): either way the port is busy and waited for.
    for (const Account account : {Account::Ordinary, Account::Root}) {
        SCOPED_TRACE(account == Account::Root ? "root" : "an ordinary account");
        SerialPrinter com1;
        ports({{"COM1", com1.path()}});
        std::vector<std::unique_ptr<Process>> running;
        for (const std::string name : {"A", "B", "C"}) {
            running.push_back(desk(name, {"printer:COM1", "receipt:" + name + ":3", "slip:" + name, "drawer:COM1", "kick"},
                                   account));
            ASSERT_NE(running.back(), nullptr) << "no account nobody";
        }
        for (auto& p : running) {
            const ProcessResult r = p->wait();
            EXPECT_EQ(r.status, 0) << r.out << r.err;
            EXPECT_EQ(r.err, "");
        }
        ASSERT_TRUE(eventually([&] { return received(com1.bytes()).size() >= 3 * (4 * 4 + 1); }, 10000));
        std::vector<std::string> order;
        const std::vector<std::string> got = received(com1.bytes());
        ASSERT_TRUE(printed_whole(got, order)) << joined(got);
        EXPECT_EQ(order.size(), std::size_t(3 * 5)) << joined(order);
    }
}

TEST_F(DeskProcesses, AKickThroughTheBusyPrinterComesAfterTheReceiptInProgress) {
    // The drawer hangs on the receipt printer's port, the common wiring.
    const fs::path go = folder / "go";
    auto holder = desk("A", {"printer:LPT1", "header:A", "wait:" + go.string(), "lines:A-0", "footer:A-0"});
    ASSERT_TRUE(eventually([&] { return TempDir::read(lpt1).find("A-head") != std::string::npos; }));
    auto kicker = desk("B", {"drawer:LPT1", "kick"});
    ASSERT_TRUE(eventually([&] { return said("B").find("kick starts") != std::string::npos; }));
    usleep(300 * 1000);  // the kick meets the receipt on most machines; the order holds either way
    std::ofstream(go).close();
    EXPECT_EQ(holder->wait().status, 0);
    const ProcessResult kicked = kicker->wait();
    EXPECT_EQ(kicked.status, 0) << kicked.out << kicked.err;
    EXPECT_EQ(kicked.err, "");
    const std::vector<std::string> expected = {"A-head", "A-0-1", "A-0-2", "A-0-end", "kick"};
    EXPECT_EQ(received(TempDir::read(lpt1)), expected);
}

TEST_F(DeskProcesses, AKickThatCannotReachTheBusyPrinterSaysSoAndIsStillCounted) {
    // The receipt's desk is stopped holding the printer: the kick waits its bound and gives up.
    const fs::path go = folder / "go";
    auto holder = desk("A", {"printer:LPT1", "header:A", "wait:" + go.string(), "footer:A-0"});
    ASSERT_TRUE(eventually([&] { return TempDir::read(lpt1).find("A-head") != std::string::npos; }));
    ASSERT_EQ(kill(holder->pid(), SIGSTOP), 0);
    const ProcessResult kicked = desk("B", {"drawer:LPT1", "kick"})->wait();
    kill(holder->pid(), SIGCONT);
    std::ofstream(go).close();
    EXPECT_EQ(holder->wait().status, 0);

    EXPECT_EQ(kicked.err, "tollmere: " + gbk_to_utf8("钱箱端口[LPT1]被其他前台占用20秒,钱箱未打开,这次开箱仍计数") + "\n");
    const std::vector<std::string> expected = {"A-head", "A-0-end"};
    EXPECT_EQ(received(TempDir::read(lpt1)), expected) << "no kick, then or later";
    EXPECT_TRUE(fs::exists(folder / "opendrawer.dbf")) << "the opening asked for is counted";
}

TEST_F(DeskProcesses, DesksGetThePrinterInTheOrderTheyAskedForIt) {
    // Desk A prints receipt after receipt; B asks while one of them prints, then C after B. B gets
    // the printer after A's receipt in progress (or the next one, should B's asking reach the
    // printer a little after its line), C after B, and A's later receipts after both.
    ini("print_time_row=2\n");
    auto a = desk("A", {"printer:LPT1", "receipt:A:20"});
    const auto finished = [&] {
        const std::string bytes = TempDir::read(lpt1);
        long count = 0;
        for (auto at = bytes.find("-end"); at != std::string::npos; at = bytes.find("-end", at + 1)) ++count;
        return count;
    };
    ASSERT_TRUE(eventually([&] { return finished() >= 2; }));
    // The receipts finished when each asked, as seen just after (so perhaps a little more).
    long asked[2] = {0, 0};
    std::vector<std::unique_ptr<Process>> late;
    for (const std::string name : {"B", "C"}) {
        late.push_back(desk(name, {"printer:LPT1", "receipt:" + name + ":1"}));
        ASSERT_TRUE(eventually([&] { return said(name).find(name + "-0 asks") != std::string::npos; }));
        asked[name == "C"] = finished();
    }
    for (auto& p : late) {
        const ProcessResult r = p->wait();
        EXPECT_EQ(r.status, 0) << r.out << r.err;
    }
    EXPECT_EQ(a->wait().status, 0) << "none of A's receipts was refused";

    std::vector<std::string> order;
    const std::vector<std::string> got = received(TempDir::read(lpt1));
    ASSERT_TRUE(printed_whole(got, order)) << joined(got);
    ASSERT_EQ(order.size(), std::size_t(22)) << joined(order);
    const long b = std::find(order.begin(), order.end(), "B-0") - order.begin();
    const long c = std::find(order.begin(), order.end(), "C-0") - order.begin();
    // Ahead of a desk: the receipt printing as it asks, and those queued before it (B, and A's
    // next one when A asked before C).
    EXPECT_LE(b, asked[0] + 1) << "B asked after " << asked[0] << " receipts: " << joined(order);
    EXPECT_GT(c, b) << joined(order);
    EXPECT_LE(c, asked[1] + 2) << "C asked after " << asked[1] << " receipts: " << joined(order);
}

}  // namespace
}  // namespace tollmere
