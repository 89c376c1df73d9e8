/*
 * Tests the utility routines that n_func offers through ctx.g.gfunc: splitting text into fields,
 * cutting text to a byte length without halving a double-byte character, delays measured on the
 * fixture's clock, server time, a single-instance guard, the computer name and spelling initials.
 * The Utilities fixture creates only gfunc in SetUp. BoundUtilities also creates gvar and a gefunc
 * bound to a platform whose instance markers sit in the test's own directory, so guard markers
 * from different tests never meet. The last test shows that without the BoundUtilities setup those
 * routines throw NullObjectFailure.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "testing/plain/monotonic_clock.h"
#include "testing/tollmere/frame/frame_fixture.h"
#include "tollmere/base/charset.h"
#include "tollmere/base/failure.h"
#include "tollmere/frame/n_func.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/frame/nvo_external_func.h"
#include "tollmere/system/machine_identity.h"

using testing_support::monotonic_ms;
using tollmere::Nullable;
using tollmere::Text;

namespace {

const Text kNull;

const Nullable<char> kNoChar;
const Nullable<std::int16_t> kNoInt;

// Wraps an int as a non-null 16-bit field number or length; the static_cast narrows, which is
// harmless for the small values these cases use.
Nullable<std::int16_t> n(int v) { return Nullable<std::int16_t>(static_cast<std::int16_t>(v)); }

class Utilities : public ::testing::Test {
protected:
    void SetUp() override { ctx.g.create_gfunc(); }
    tollmere::n_func& gfunc() { return *ctx.g.gfunc; }
    frame_test::FrameContext ctx;
};

TEST_F(Utilities, XsubsFields) {
    struct Case {
        Text s;
        Nullable<char> c;
        Nullable<std::int16_t> field;
        Text want;
    };
    const std::string east = "東";  // 96 7C: its trail byte is "|"
    // Field numbers outside 1..4 (0 or 5) give empty text, and a NULL field number acts as field
    // 1. NULL text gives NULL only for field 1 and empty text for any other field. A NULL
    // separator gives NULL. In the east cases the "|" trail byte inside the character is not split
    // on, so fields 1 and 3 come back as east whole.
    const Case cases[] = {
        {Text("a,b,,d"), ',', n(1), Text("a")},
        {Text("a,b,,d"), ',', n(2), Text("b")},
        {Text("a,b,,d"), ',', n(3), Text("")},
        {Text("a,b,,d"), ',', n(4), Text("d")},
        {Text("a,b,,d"), ',', n(0), Text("")},
        {Text("a,b,,d"), ',', n(5), Text("")},
        {Text("a,b,,d"), ',', kNoInt, Text("a")},
        {Text("桌号12"), ',', n(1), Text("桌号12")},
        {Text(""), ',', n(1), Text("")},
        {kNull, ',', n(1), kNull},
        {kNull, ',', n(2), Text("")},
        {Text("a,b"), kNoChar, n(1), kNull},
        {Text(east + "|x|" + east), '|', n(1), Text(east)},
        {Text(east + "|x|" + east), '|', n(2), Text("x")},
        {Text(east + "|x|" + east), '|', n(3), Text(east)},
        {Text(east + "|x|" + east), '|', n(4), Text("")},
    };
    // The index is traced rather than the text, since several cases share the same input.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(gfunc().pub_f_xsubs(cases[i].s, cases[i].c, cases[i].field), cases[i].want);
    }
}

TEST_F(Utilities, InterceptStringNeverHalvesACharacter) {
    const std::string ab_two_chinese = "ab中文";  // 6 bytes
    struct Case {
        Text s;
        Nullable<std::int16_t> length;
        Text want;
    };
    // Lengths count bytes. "ab中文" is 6 bytes, so 3 would end inside 中 and gives "ab"; 4 gives
    // "ab中"; 5 would end inside 文 and again gives "ab中". Zero or a negative length gives empty
    // text, and a NULL text or a NULL length gives NULL.
    const Case cases[] = {
        {Text("abc"), n(5), Text("abc")},
        {Text("abc"), n(3), Text("abc")},
        {Text("abcdef"), n(4), Text("abcd")},
        {Text(ab_two_chinese), n(3), Text("ab")},
        {Text(ab_two_chinese), n(4), Text("ab中")},
        {Text(ab_two_chinese), n(5), Text("ab中")},
        {Text(ab_two_chinese), n(0), Text("")},
        {Text("5\x80" "ab"), n(2), Text("5\x80")},  // "€" is one byte, not half a character
        {Text(ab_two_chinese), n(-2), Text("")},
        {kNull, n(3), kNull},
        {Text("abc"), kNoInt, kNull},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(gfunc().of_intercept_string(cases[i].s, cases[i].length), cases[i].want);
    }
}

TEST_F(Utilities, ChooseCodeAlwaysOne) {
    // The result is 1 whatever the seven arguments are, NULL ones included.
    EXPECT_EQ(gfunc().f_choose_code("t", "g", "s", "n", "m", "x", "f"), 1);
    EXPECT_EQ(gfunc().f_choose_code(kNull, kNull, kNull, kNull, kNull, kNull, kNull), 1);
}

TEST_F(Utilities, DelayWaitsAtLeastTheTimeAndNothingForNonPositive) {
    struct Case {
        Nullable<std::int32_t> ms;
        std::int64_t at_least;
    };
    // A zero, negative or NULL wait must not add to slept_ms at all. A positive wait must advance
    // both the elapsed and the slept time on the fixture's clock by at least its length.
    const Case cases[] = {{0, 0}, {-5, 0}, {Nullable<std::int32_t>(), 0}, {1, 1}, {2000, 2000}};
    for (const Case& c : cases) {
        const std::int64_t before = ctx.clock.elapsed_ms();
        const std::int64_t slept = ctx.clock.slept_ms();
        gfunc().of_delay(c.ms);
        if (c.at_least == 0) {
            EXPECT_EQ(ctx.clock.slept_ms(), slept);
        } else {
            EXPECT_GE(ctx.clock.elapsed_ms() - before, c.at_least);
            EXPECT_GE(ctx.clock.slept_ms() - slept, c.at_least);
        }
    }
}

TEST(UtilitiesRealClock, DelayBlocksTheCallerForAtLeastTheWait) {
    // This uses no fixture, so the wait is checked against real monotonic time instead of a test
    // clock.
    tollmere::Globals g;  // the real clock
    g.create_gfunc();
    const long long start = monotonic_ms();
    g.gfunc->of_delay(40);
    EXPECT_GE(monotonic_ms() - start, 40);
}

TEST_F(Utilities, ServerTimeFromDatabaseOrInitialValueOnFailure) {
    ctx.connect();
    // While connected, the result must match the time set on the fixture's clock, compared as
    // text. After the disconnect, the result is still non-null but holds a default DateTime.
    const auto t = tollmere::DateTime::from_parts(2026, 3, 4, 18, 30, 5);
    ctx.clock.set_now(t);
    auto now = gfunc().f_get_sysdatetime();
    ASSERT_FALSE(now.is_null());
    EXPECT_EQ(now.value().text(), t.text());

    EXPECT_TRUE(ctx.g.sqlca.disconnect().ok());
    now = gfunc().f_get_sysdatetime();
    ASSERT_FALSE(now.is_null());
    EXPECT_EQ(now.value(), tollmere::DateTime());
    EXPECT_NE(ctx.g.sqlca.SQLCode, 0);  // the failure stays in sqlca for the caller
}

// gefunc on a platform whose instance markers live in the test's own folder.
class BoundUtilities : public Utilities {
protected:
    void SetUp() override {
        Utilities::SetUp();
        // gvar has to exist here because of_getcomputername writes gs_computer into it.
        ctx.g.create_gvar();
        ctx.g.gefunc = std::make_unique<tollmere::nvo_external_func>(ctx.g, platform_in(ctx.dir.path()));
    }
    static std::shared_ptr<tollmere::Platform> platform_in(const std::filesystem::path& folder) {
        tollmere::PlatformOptions options;
        // Markers go into an "atoms" subfolder of the given folder.
        options.atom_folder = folder / "atoms";
        return std::make_shared<tollmere::Platform>(std::move(options));
    }
};

TEST_F(BoundUtilities, AppRunningAnnouncesOnceAndWithdrawsOnce) {
    // of_appruning(true) returns whether an instance is already announced: the first call finds
    // none and makes a marker, and the second finds that marker. false withdraws and returns
    // whether there was a marker to remove, so only the first withdrawal is true.
    EXPECT_FALSE(gfunc().of_appruning(true));
    EXPECT_TRUE(gfunc().of_appruning(true));
    EXPECT_TRUE(gfunc().of_appruning(false));
    EXPECT_FALSE(gfunc().of_appruning(false));
    EXPECT_FALSE(gfunc().of_appruning(Nullable<bool>()));  // NULL withdraws, and there is nothing left
}

// A runtime folder that cannot be made (XDG_RUNTIME_DIR naming one that is gone) leaves the
// guard without its marker: the run goes on, and one line says it is not guarded.
TEST_F(BoundUtilities, AppRunningThatCannotMarkItselfSaysSo) {
    // The "gone" folder is never created, so no marker can be made under it.
    const std::filesystem::path gone = ctx.dir.path() / "gone";
    ctx.g.gefunc = std::make_unique<tollmere::nvo_external_func>(ctx.g, platform_in(gone));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(gfunc().of_appruning(true));
    // The expected warning is written in GBK and converted with gbk_to_utf8 before it is compared
    // with the captured stderr.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              tollmere::gbk_to_utf8("tollmere: 警告: 无法在" + (gone / "atoms").string() +
                                    "建立单实例标记,不能防止程序重复运行") +
                  "\n");
    EXPECT_FALSE(gfunc().of_appruning(true)) << "still no marker to find";
}

TEST_F(BoundUtilities, AppRunningSeesAnotherLiveInstanceButNotACrashedOne) {
    // The two pipes order the processes. The child sends its answer, then blocks until the parent
    // has checked it. The child then _exits without withdrawing, leaving a marker whose owner is
    // dead.
    int to_child[2], to_parent[2];
    ASSERT_EQ(pipe(to_child), 0);
    ASSERT_EQ(pipe(to_parent), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Another instance on the same folder: announces itself, then dies without withdrawing.
        // It makes no folder of its own, since _exit leaves nothing to remove one.
        tollmere::Globals other;
        other.create_gfunc();
        other.gefunc = std::make_unique<tollmere::nvo_external_func>(other, platform_in(ctx.dir.path()));
        // The child's result comes back as a single byte, 'T' or 'F'.
        const char answer = other.gfunc->of_appruning(true) ? 'T' : 'F';
        (void)!write(to_parent[1], &answer, 1);
        char go;
        (void)!read(to_child[0], &go, 1);
        _exit(0);
    }
    char answer = 0;
    ASSERT_EQ(read(to_parent[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'F');                        // it was the first
    EXPECT_TRUE(gfunc().of_appruning(true));       // while it lives, it is seen
    (void)!write(to_child[1], "x", 1);
    int status = 0;
    // The parent waits until the child has fully ended before it checks again; without this, the
    // child could still be seen as live.
    waitpid(child, &status, 0);
    EXPECT_FALSE(gfunc().of_appruning(true));      // gone: its marker does not count
    for (int fd : {to_child[0], to_child[1], to_parent[0], to_parent[1]}) close(fd);
}

TEST_F(BoundUtilities, ComputerNameIntoSettings) {
    ctx.g.gvar->gs_computer = "old";
    // Setting "old" first shows that the value is overwritten and not left as it was.
    gfunc().of_getcomputername();
    EXPECT_EQ(ctx.g.gvar->gs_computer, frame_test::kernel_computer_name());
}

TEST_F(BoundUtilities, SpellIsTheLibrarysRewriteInUpperCase) {
    // Initials come out in upper case; Latin letters are upper-cased and digits are kept as they
    // are.
    EXPECT_EQ(gfunc().f_get_spell(Text("鱼香肉丝")), Text("YXRS"));
    EXPECT_EQ(gfunc().f_get_spell(Text("a1")), Text("A1"));
    // Second-level characters (煲, 馄, 饨, 粽, 鳕, 糍, 鲈) and GBK additions (饸, 饹, 燉) too.
    const struct {
        const char* dish;
        const char* initials;
    } dishes[] = {
        {"煲仔饭", "BZF"},  {"馄饨", "HT"},       {"粽子", "ZZ"},    {"红烧鳕鱼", "HSXY"},
        {"饸饹面", "HLM"},  {"清燉牛肉", "QDNR"}, {"红糖糍粑", "HTCB"}, {"清蒸鲈鱼", "QZLY"},
        {"腌笃鲜", "YDX"},  {"A套餐2份", "ATC2F"},
    };
    for (const auto& d : dishes) EXPECT_EQ(gfunc().f_get_spell(Text(d.dish)), Text(d.initials)) << d.initials;
    EXPECT_EQ(gfunc().f_get_spell(kNull), kNull);
}

TEST_F(Utilities, MissingObjectsAreNullObjectFailures) {
    // The plain Utilities fixture never creates gvar or gefunc, so both calls throw.
    EXPECT_THROW(gfunc().of_getcomputername(), tollmere::NullObjectFailure);
    EXPECT_THROW(gfunc().of_default_global_var(), tollmere::NullObjectFailure);
}

}  // namespace
