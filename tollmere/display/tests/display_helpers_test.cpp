// The display helpers: padding, the BA63 program start (by its full path, never a shell or a
// PATH search), the "cdisplay" device file and the do-nothing GY1011 driver.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "testing/plain/scoped_env.h"
#include "tollmere/display/tests/display_fixture.h"

namespace tollmere {
namespace {

using display_test::DisplayContext;
using display_test::T;

// Cases for pos_f_xlen_str, read as (text, width, alignment). Alignment 3 puts the blanks on the
// left ("     abc"), 1 on the right, and 2 splits them with the odd blank on the right: 8 − 3 = 5
// gives 2 left and 3 right. A text longer than the width comes back whole, not cut. Width 0 gives
// "". A null alignment pads like 1. Blanks already in the text count as characters: " ab" to 6
// gets three more.
TEST(DisplayHelpers, PaddingMatchesTheReceiptPadding) {
    DisplayContext c;
    const struct {
        Text text;
        Nullable<std::int16_t> width, alignment;
        const char* want;
    } cases[] = {
        {T("abc"), std::int16_t(8), std::int16_t(3), "     abc"}, {T("abc"), std::int16_t(8), std::int16_t(2), "  abc   "},
        {T("abc"), std::int16_t(8), std::int16_t(1), "abc     "}, {T("0123456789"), std::int16_t(8), std::int16_t(1), "0123456789"},
        {T("   "), std::int16_t(4), std::int16_t(1), "    "},     {Text(), std::int16_t(4), std::int16_t(3), "    "},
        {T("abc"), std::int16_t(0), std::int16_t(1), ""},         {T(" ab"), std::int16_t(6), std::int16_t(1), " ab   "},
        {T("abc"), std::int16_t(8), Nullable<std::int16_t>(), "abc     "},
    };
    // The result is compared as Text, not as std::string.
    for (const auto& k : cases) EXPECT_EQ(c.gfunc().pos_f_xlen_str(k.text, k.width, k.alignment), T(k.want));
}

// The GY1011 driver must neither record an act nor put a byte on COM1.
TEST(DisplayHelpers, Gy1011DoesNothing) {
    DisplayContext c;
    c.gfunc().pos_f_custdisp_gy1011(T("0123456789"));
    EXPECT_EQ(c.log(), "");
    EXPECT_EQ(c.com1_bytes(), "");
}

// Each test stands a shell script in for BA63.PIF and reads back the argument list it was started
// with.
class Ba63Program : public ::testing::Test {
protected:
    // A script that writes its argv, one per line, into `record`.
    void script(const std::filesystem::path& at, const std::filesystem::path& record) {
        // dir.write takes a name relative to the temp folder, so `at` must lie inside c.dir.
        c.dir.write(at.lexically_relative(c.dir.path()).string(),
                    "#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record.string() + "'\n");
        // Mode 0755 lets the file be executed directly through its #!/bin/sh line.
        chmod(at.c_str(), 0755);
    }
    // Polls up to 200 times at 10 ms, about 2 s, for the script's record to appear.
    std::string wait_for(const std::filesystem::path& file) {
        for (int i = 0; i < 200 && !std::filesystem::exists(file); ++i) usleep(10000);
        // The redirect creates the file before the loop writes into it, so existing is not the
        // same as finished; the extra 20 ms lets the lines land.
        usleep(20000);
        return testing_support::TempDir::read(file);
    }
    DisplayContext c;
};

// The script records "$0" first, so the record's first line is the path the program was started by
// and the rest are its arguments.
TEST_F(Ba63Program, StartsTheProgramOfTheApplicationFolderByItsPath) {
    const auto program = c.dir / "BA63.PIF";
    script(program, c.dir / "argv.txt");
    // A decoy of the same name that a search of PATH would find first.
    std::filesystem::create_directories(c.dir / "bin");
    script(c.dir / "bin" / "BA63.pif", c.dir / "decoy.txt");
    script(c.dir / "bin" / "BA63.PIF", c.dir / "decoy.txt");
    {
        // A missing PATH counts as "" so the prepended value is still well formed.
        const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
        const testing_support::ScopedEnv path("PATH", (c.dir / "bin").string() + ":" + old_path);
        // The trailing "/" means the folder and "BA63.PIF" join with "//"; weakly_canonical below
        // absorbs it.
        c.gvar().gs_apppath = c.dir.path().string() + "/";  // a folder written with its separator
        // The call sits inside the block so PATH carries bin first at the moment the program is
        // started.
        c.gfunc().pos_f_custdisp_wincor(T("  WELCOME  "));
    }
    const std::string argv = wait_for(c.dir / "argv.txt");
    const auto first = argv.find('\n');
    ASSERT_NE(first, std::string::npos) << "the program did not run";
    const std::filesystem::path started = argv.substr(0, first);
    EXPECT_TRUE(started.is_absolute()) << started;
    EXPECT_EQ(std::filesystem::weakly_canonical(started), std::filesystem::weakly_canonical(program));
    // "  WELCOME  " arrives as the single argument "WELCOME": its outer blanks part no words.
    EXPECT_EQ(argv.substr(first + 1), "WELCOME\n");
    // Either decoy would create decoy.txt, so its absence shows neither ran.
    EXPECT_FALSE(std::filesystem::exists(c.dir / "decoy.txt"));
    EXPECT_TRUE(c.boxes.boxes().empty());
}

// The text is split at blanks into separate arguments and each is passed as it stands.
TEST_F(Ba63Program, TextIsNeverReadByAShell) {
    script(c.dir / "BA63.PIF", c.dir / "argv.txt");
    c.gfunc().pos_f_custdisp_wincor(T("12.50; touch injected $(touch injected2)"));
    const std::string argv = wait_for(c.dir / "argv.txt");
    // ";", "$(" and ")" survive literally inside arguments, which a shell would have acted on.
    EXPECT_NE(argv.find("\n12.50;\ntouch\ninjected\n$(touch\ninjected2)\n"), std::string::npos) << argv;
    // A shell would have run touch in the current directory, so that is where the files are looked
    // for.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "injected"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "injected2"));
}

// ESC, BEL and FF of a host's text reach the program as blanks, which part its words.
TEST_F(Ba63Program, ControlBytesOfTheTextReachTheProgramAsBlanks) {
    script(c.dir / "BA63.PIF", c.dir / "argv.txt");
    // "A", ESC, "B", BEL, "C", FF, "D" gives four arguments once each control byte acts as a
    // blank.
    c.gfunc().pos_f_custdisp_wincor(T("A\x1b" "B\x07" "C\x0c" "D"));
    const std::string argv = wait_for(c.dir / "argv.txt");
    const auto first = argv.find('\n');
    ASSERT_NE(first, std::string::npos) << "the program did not run";
    EXPECT_EQ(argv.substr(first + 1), "A\nB\nC\nD\n");
}

// No script is written, so the folder has no BA63.PIF: one box appears, titled with apptitle.
TEST_F(Ba63Program, MissingProgramShowsTheMessage) {
    c.gvar().apptitle = "前台";
    c.gfunc().pos_f_custdisp_wincor(T("WELCOME"));
    ASSERT_EQ(c.boxes.boxes().size(), 1u);
    EXPECT_EQ(c.boxes.boxes()[0].title, "前台");
    EXPECT_EQ(c.boxes.boxes()[0].text, "程序BA63.PIF未找到");
}

// pos_f_cust_init writes "cdisplay" relative to the current directory, so the test moves there and
// back.
TEST(DisplayHelpers, CdisplayGetsItsTwoBytesAsOneLine) {
    DisplayContext c;
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(c.dir.path());
    c.dir.write("cdisplay", "old content that is replaced");
    c.gfunc().pos_f_cust_init();
    // The earlier content is replaced, not appended to: the file holds exactly the four bytes.
    EXPECT_EQ(testing_support::TempDir::read(c.dir / "cdisplay"), "\xff\x07\x0d\x0a");
    std::filesystem::current_path(before);
    // Writing the device file is not a port act, so the record stays empty.
    EXPECT_EQ(c.log(), "") << "no port is touched";
}

}  // namespace
}  // namespace tollmere
