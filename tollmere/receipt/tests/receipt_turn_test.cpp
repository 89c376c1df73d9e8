// Receipts of two front desks (two processes) on one printer captured to a file: each desk's
// receipt comes out whole, from its header to its footer, the other desk's receipt waits for it
// instead of being refused, and a desk that never prints its footer gives the printer up.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "tollmere/receipt/tests/receipt_fixture.h"

namespace tollmere {
namespace {

using receipt_test::ReceiptContext;

// One receipt of desk `desk`: its header carries "<desk>-head", its lines "<desk>-<n>-1" and
// "<desk>-<n>-2", its footer "<desk>-<n>-end". True when every call got through.
bool print_receipt(ReceiptContext& c, char desk, int n) {
    const std::string tag = std::string(1, desk) + "-" + std::to_string(n);
    c.gvar().gs_title = std::string(1, desk) + "-head";
    c.gvar().gs_footinfo = tag + "-end";
    bool ok = c.gfunc().of_print_header();
    ok = c.gfunc().of_print(std::vector<Text>{Text(tag + "-1"), Text(tag + "-2")}) && ok;
    return c.gfunc().of_print_footer(true) && ok;
}

// The marks of the receipts in the order the printer received them.
std::vector<std::string> marks(const std::string& printed) {
    static const std::regex mark("[A-Z]-(head|[0-9]+-(1|2|end))");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(printed.begin(), printed.end(), mark); it != std::sregex_iterator(); ++it)
        out.push_back(it->str());
    return out;
}

// The marks of desk `desk`'s receipts numbered `first`.. in order, each whole.
std::vector<std::string> whole_receipts(char desk, int first, int count) {
    std::vector<std::string> out;
    for (int n = first; n < first + count; ++n) {
        const std::string tag = std::string(1, desk) + "-" + std::to_string(n);
        out.insert(out.end(), {std::string(1, desk) + "-head", tag + "-1", tag + "-2", tag + "-end"});
    }
    return out;
}

// Runs `work` in a child process once `go` is written to; its exit status 0 when it returned true.
pid_t child_desk(int go[2], const std::function<bool()>& work) {
    const pid_t child = fork();
    if (child == 0) {
        char byte = 0;
        close(go[1]);
        const bool started = read(go[0], &byte, 1) == 1;
        _exit(started && work() ? 0 : 1);
    }
    close(go[0]);
    return child;
}

int exit_status(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ReceiptTurnTest : public ::testing::Test {
protected:
    ReceiptTurnTest() {
        // Lines pause: a receipt takes a while, so the desks' receipts meet on the printer.
        c.ini("print_time_row=1\n");
        c.gvar().gs_printer = "LPT1";
    }
    ReceiptContext c{ReceiptContext::ClockKind::Real};
};

TEST_F(ReceiptTurnTest, TwoDesksOnOnePrinterEachPrintWholeReceiptsAndNoneIsRefused) {
    constexpr int kEach = 10;
    std::vector<pid_t> desks;
    std::vector<int> releases;
    for (const char desk : {'A', 'B'}) {
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        desks.push_back(child_desk(go, [&, desk] {
            bool all = true;
            for (int n = 0; n < kEach; ++n) all = print_receipt(c, desk, n) && all;
            return all;
        }));
        releases.push_back(go[1]);
    }
    for (const int release : releases) {
        EXPECT_EQ(write(release, "g", 1), 1);
        close(release);
    }
    for (const pid_t desk : desks) EXPECT_EQ(exit_status(desk), 0) << "a receipt call was refused";

    // Receipt by receipt, each desk's own in its order, never one inside another.
    const std::vector<std::string> printed = marks(c.lpt1());
    ASSERT_EQ(printed.size(), std::size_t(2 * kEach * 4)) << c.lpt1();
    int next[2] = {0, 0};
    for (std::size_t at = 0; at < printed.size(); at += 4) {
        const char desk = printed[at][0];
        ASSERT_TRUE(desk == 'A' || desk == 'B') << printed[at];
        const std::vector<std::string> expected = whole_receipts(desk, next[desk - 'A']++, 1);
        ASSERT_EQ(std::vector<std::string>(printed.begin() + long(at), printed.begin() + long(at) + 4), expected)
            << "at mark " << at << " of\n" << c.lpt1();
    }
}

TEST_F(ReceiptTurnTest, AReceiptKeepsThePrinterToItsFooterAndGivesItUpWhenItsHostGoesQuiet) {
    // Desk B starts its receipt while desk A's is open: it waits for A's footer.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    const pid_t other = child_desk(go, [&] { return print_receipt(c, 'B', 0); });
    c.gvar().gs_title = "A-head";
    ASSERT_TRUE(c.gfunc().of_print_header());
    EXPECT_EQ(write(go[1], "g", 1), 1);
    close(go[1]);
    usleep(500 * 1000);  // B is at its header by now on most machines; the order holds either way
    c.gvar().gs_footinfo = "A-0-end";
    EXPECT_TRUE(c.gfunc().of_print(std::vector<Text>{Text(std::string("A-0-1")), Text(std::string("A-0-2"))}));
    EXPECT_TRUE(c.gfunc().of_print_footer(true));
    EXPECT_EQ(exit_status(other), 0);

    // Desk A opens a receipt and goes quiet without its footer: B's next receipt gets the printer
    // once A's bound is over, within B's own wait, and A's rest queues again behind it.
    ASSERT_EQ(pipe(go), 0);
    const pid_t later = child_desk(go, [&] { return print_receipt(c, 'B', 1); });
    ASSERT_TRUE(c.gfunc().of_print_header());
    EXPECT_EQ(write(go[1], "g", 1), 1);
    close(go[1]);
    EXPECT_EQ(exit_status(later), 0) << "A kept the printer past its bound";
    c.gvar().gs_footinfo = "A-1-end";
    EXPECT_TRUE(c.gfunc().of_print(std::vector<Text>{Text(std::string("A-1-1")), Text(std::string("A-1-2"))}));
    EXPECT_TRUE(c.gfunc().of_print_footer(true));

    std::vector<std::string> expected = whole_receipts('A', 0, 1);
    for (const auto& part : {whole_receipts('B', 0, 1), std::vector<std::string>{"A-head"}, whole_receipts('B', 1, 1),
                             std::vector<std::string>{"A-1-1", "A-1-2", "A-1-end"}})
        expected.insert(expected.end(), part.begin(), part.end());
    EXPECT_EQ(marks(c.lpt1()), expected) << c.lpt1();
}

}  // namespace
}  // namespace tollmere
