/*
 * Tests the external-function layer against a pseudo-terminal mapped to COM1, a device path that
 * does not exist for COM2, a file for LPT1, an atom folder and a clock setter that only records.
 * Each test gets a fresh fixture, so no port stays held from one test to the next. Bytes written
 * through port handles are read back from the pty and compared exactly, and serial settings are
 * checked through the pty's speed and framing. Other tests cover last-error codes, BindFailure for
 * entries whose library cannot be bound, and the name, directory, window and time helpers.
 */
#include "testing/tollmere/frame/frame_fixture.h"
#include "tollmere/frame/nvo_external_func.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "testing/pty.h"
#include "testing/plain/temp_dir.h"
#include "tollmere/frame/globals.h"
#include "tollmere/system/machine_identity.h"

namespace tollmere {
namespace {

class NvoExternalFuncTest : public ::testing::Test {
protected:
    NvoExternalFuncTest() {
        PlatformOptions options;
        options.devices.set("COM1", pty_.path());
        options.devices.set("COM2", "/nonexistent/ttyS1");
        options.devices.set("LPT1", (dir_ / "lpt1.prn").string());
        options.atom_folder = dir_ / "atoms";
        // The setter only records each time and reports success, so of_settime's hand-over can be
        // inspected in clock_set_.
        options.clock_setter = [this](const SystemTime& t) {
            clock_set_.push_back(t);
            return true;
        };
        platform_ = std::make_shared<Platform>(std::move(options));
        gefunc_ = std::make_unique<nvo_external_func>(globals_, platform_);
    }

    std::int32_t open_port(const char* name) {
        std::string ls_port = name;
        // Every test opens with the same fixed arguments, so results differ only by port name; a
        // failed open gives -1.
        return gefunc_->createfilea(ls_port, 0x40000000, 0, 0, 3, 0x80, 0);
    }

    // Members are destroyed in reverse order, so gefunc_ and platform_ go before the pty and temp
    // directory they refer to.
    testing_support::TempDir dir_;
    testing_support::Pty pty_;
    std::vector<SystemTime> clock_set_;
    Globals globals_;
    std::shared_ptr<Platform> platform_;
    std::unique_ptr<nvo_external_func> gefunc_;
};

TEST_F(NvoExternalFuncTest, PortCycleWritesOneByteFromEachVariable) {
    const std::int32_t handle = open_port("COM1");
    ASSERT_GT(handle, 0);
    retail_s_overlapped lst_overlapped;
    std::uint32_t written = 0;
    // Numbers go out as their low byte (300 sends 44, -1 sends 255), texts as their bytes.
    for (std::int32_t number : {27, 112, 0, 300, -1}) {
        EXPECT_NE(gefunc_->writefile(handle, number, 1, written, lst_overlapped), 0u);
        EXPECT_EQ(written, 1u);
    }
    // The text's bytes are above 0x7f, and they must still arrive unchanged.
    std::string text("\x0a\xb2\xe2", 3);
    EXPECT_NE(gefunc_->writefile(handle, text, 3, written, lst_overlapped), 0u);
    // A count beyond the variable writes only what the variable holds (two bytes and none after).
    std::int16_t small = 0x4142;
    // The int16 goes out in memory order, which is 0x42 then 0x41 in the expected bytes.
    EXPECT_NE(gefunc_->writefile(handle, small, 1000, written, lst_overlapped), 0u);
    EXPECT_EQ(written, 2u);
    EXPECT_TRUE(gefunc_->closehandle(handle));
    // Ten bytes: five single bytes from the numbers, three from the text, two from the int16.
    EXPECT_EQ(pty_.read(10), std::string("\x1bp\x00\x2c\xff\x0a\xb2\xe2\x42\x41", 10));
    // A handle that has already been closed cannot be closed again.
    EXPECT_FALSE(gefunc_->closehandle(handle));
}

TEST_F(NvoExternalFuncTest, FailedOpenIsAnInvalidHandleAndLastErrorTellsWhy) {
    // COM2 maps to a missing path (error 2), and NONE has no mapping at all; COM1 fails with 5
    // only while another handle holds it.
    EXPECT_EQ(open_port("COM2"), -1);
    EXPECT_EQ(gefunc_->getlasterror(), 2);
    EXPECT_EQ(open_port("NONE"), -1);
    const std::int32_t held = open_port("COM1");
    ASSERT_GT(held, 0);
    EXPECT_EQ(open_port("COM1"), -1);
    EXPECT_EQ(gefunc_->getlasterror(), 5);
}

// The markers 77 to 83 and 'e' show which later fields the call leaves alone. Byte size 8 comes
// back packed inside the flags word instead.
TEST_F(NvoExternalFuncTest, GetCommStateWritesOnlyTheFirstSevenFields) {
    const std::int32_t handle = open_port("COM1");
    retail_s_dcb lst_dcb;
    lst_dcb.fdsrsensitivity = 77;
    lst_dcb.fabortonerror = 78;
    lst_dcb.xonlim = 79;
    lst_dcb.bytesize = 80;
    lst_dcb.parity = 81;
    lst_dcb.stopbits = 82;
    lst_dcb.evtchar = 'e';
    lst_dcb.wreserved1 = 83;
    ASSERT_TRUE(gefunc_->getcommstate(handle, lst_dcb));
    EXPECT_EQ(lst_dcb.dcblength, 28u);
    EXPECT_EQ(lst_dcb.baudrate, 38400u);
    EXPECT_EQ((lst_dcb.foutxctsflow >> 16) & 0xFF, 8u) << "ByteSize sits in the third byte";
    EXPECT_EQ(lst_dcb.fdsrsensitivity, 77u);
    EXPECT_EQ(lst_dcb.fabortonerror, 78u);
    EXPECT_EQ(lst_dcb.xonlim, 79);
    EXPECT_EQ(lst_dcb.bytesize, 80);
    EXPECT_EQ(lst_dcb.parity, 81);
    EXPECT_EQ(lst_dcb.stopbits, 82);
    EXPECT_EQ(lst_dcb.evtchar, 'e');
    EXPECT_EQ(lst_dcb.wreserved1, 83);
}

TEST_F(NvoExternalFuncTest, SpeedChangesButByteSizeParityAndStopBitsDoNot) {
    const std::int32_t handle = open_port("COM1");
    retail_s_dcb lst_dcb;
    ASSERT_TRUE(gefunc_->getcommstate(handle, lst_dcb));
    // Only the speed takes effect. The named framing fields lie past the first seven fields, so
    // the pty stays at 8N1 whatever they hold.
    lst_dcb.baudrate = 2400;
    lst_dcb.bytesize = 8;
    lst_dcb.parity = 8;  // no such parity, and beyond the block: must not matter
    lst_dcb.stopbits = 1;
    ASSERT_TRUE(gefunc_->setcommstate(handle, lst_dcb));
    EXPECT_EQ(pty_.baud(), 2400u);
    EXPECT_EQ(pty_.framing(), "8N1");
    gefunc_->closehandle(handle);
}

TEST_F(NvoExternalFuncTest, BuiltBlockAppliesWholeAndFailuresLeaveTheirCode) {
    const std::int32_t handle = open_port("COM1");
    retail_s_dcb lst_dcb;
    // The parsed odd parity is stored as 1 in the fourth byte of the flags word, and applying the
    // block sets the pty to 9600.
    std::string ls_def = "9600,o,8,1";
    ASSERT_TRUE(gefunc_->buildcommdcba(ls_def, lst_dcb));
    EXPECT_EQ(lst_dcb.baudrate, 9600u);
    EXPECT_EQ((lst_dcb.foutxctsflow >> 24) & 0xFF, 1u) << "Parity odd sits in the fourth byte";
    ASSERT_TRUE(gefunc_->setcommstate(handle, lst_dcb));
    EXPECT_EQ(pty_.baud(), 9600u);
    // A stop-bit count of 9 makes the build fail with last error 87.
    std::string ls_bad = "9600,o,8,9";
    EXPECT_FALSE(gefunc_->buildcommdcba(ls_bad, lst_dcb));
    EXPECT_EQ(gefunc_->getlasterror(), 87);
}

TEST_F(NvoExternalFuncTest, SerialHelperSendsTheBufferPaddedToItsLength) {
    ASSERT_TRUE(gefunc_->com_init(1, 2400));
    EXPECT_EQ(pty_.baud(), 2400u);
    // The count 11 is longer than the seven-byte text, so four NUL bytes follow it.
    EXPECT_TRUE(gefunc_->com_send("\x1bQA1.5\x0d", 11));
    EXPECT_EQ(pty_.read(11), std::string("\x1bQA1.5\x0d\0\0\0\0", 11));
    EXPECT_TRUE(gefunc_->com_rest());
}

TEST_F(NvoExternalFuncTest, ModeLineRunsInProcess) {
    // The mode line is parsed in process and sets COM1 to 2400. A line naming an unknown port
    // returns nonzero.
    EXPECT_EQ(gefunc_->runwait("mode.com com1 2400,n,8,1", 0), 0);
    EXPECT_EQ(pty_.baud(), 2400u);
    EXPECT_NE(gefunc_->runwait("mode.com NONE 9600,n,8,1", 0), 0);
}

TEST_F(NvoExternalFuncTest, DrawerAndDisplayEntriesReachTheirDevices) {
    gefunc_->opend(500, 500, 0x3F8);  // COM1's address
    // Each 500 arrives as 0xfa, which is 250, half the value given.
    EXPECT_EQ(pty_.read(5), std::string("\x1bp\x00\xfa\xfa", 5));
    ASSERT_TRUE(gefunc_->hsopendcomm(1, 3));
    EXPECT_TRUE(gefunc_->vg210a_display(1, "Hi", 4));
    // The text "Hi" is padded with spaces to the width 4.
    EXPECT_EQ(pty_.read(8), std::string("\x1f\x24\x01\x01Hi  ", 8));
}

TEST_F(NvoExternalFuncTest, MissingOutsideLibraryFailsOnlyItsOwnCalls) {
    // With these two libraries reset, only the entries that need them throw. Kernel entries still
    // work, and com_init on the unusable COM2 returns false without throwing.
    platform_->webprime.reset();
    platform_->getpy.reset();
    EXPECT_THROW(gefunc_->connectlcd(), BindFailure);
    std::string ls_text = "鱼";
    EXPECT_THROW(gefunc_->getpy(ls_text, 3), BindFailure);
    EXPECT_GT(open_port("COM1"), 0) << "the kernel's entries still work";
    EXPECT_TRUE(gefunc_->com_init(2, 9600) == false);
}

TEST_F(NvoExternalFuncTest, DeclaredOnlyEntriesCannotBeBound) {
    char buffer[1024] = {};
    std::uint32_t written = 0;
    // The check fails if the call returns at all. When it throws, the message must name the
    // expected library.
    const auto expect_unbound = [](auto&& call, const char* library) {
        try {
            call();
            ADD_FAILURE() << "bound " << library;
        } catch (const BindFailure& e) {
            EXPECT_NE(std::string(e.what()).find(library), std::string::npos) << e.what();
        }
    };
    expect_unbound([&] { gefunc_->com_init(); }, "portset.dll");
    expect_unbound([&] { gefunc_->releasedc(0u, 0u); }, "user32.dll");
    expect_unbound([&] { gefunc_->sleep(10); }, "kernel32.dll");
    expect_unbound([&] { gefunc_->writefile(1u, buffer, 1u, written, 0); }, "kernel32.dll");
    expect_unbound([&] { gefunc_->getfreeresources(0); }, "rsrc32.dll");
    expect_unbound([&] { gefunc_->zkquerypy(); }, "QueryPY.dll");
    expect_unbound([&] { gefunc_->netgetprinterip(); }, "BYNetPrn.dll");
    expect_unbound([&] { gefunc_->vcloseport(1); }, "Vfd.dll");
}

TEST_F(NvoExternalFuncTest, StringsByReferenceComeBackToTheirNul) {
    // The 40-space buffer comes back cut at the name's NUL, and ll_size becomes the name's length.
    std::string ls_name(40, ' ');
    std::uint32_t ll_size = 40;
    EXPECT_TRUE(gefunc_->getcomputername(ls_name, ll_size));
    EXPECT_EQ(ls_name, frame_test::kernel_computer_name());
    EXPECT_EQ(ll_size, frame_test::kernel_computer_name().size());
    std::string ls_tiny = "";
    std::uint32_t ll_claimed = 255;  // more than the buffer holds: the entry must not believe it
    // A claimed size larger than the empty buffer makes the call fail and leaves the string empty.
    EXPECT_FALSE(gefunc_->getcomputername(ls_tiny, ll_claimed));
    EXPECT_EQ(ls_tiny, "");
    std::string ls_text = "宫保鸡丁";
    gefunc_->getpy(ls_text, 3);
    // The four characters become the four initials of their pinyin.
    EXPECT_EQ(ls_text, "gbjd");
}

TEST_F(NvoExternalFuncTest, AtomsPassThrough) {
    std::string ls_marker = "*Velkaro.exe*";
    // Find gives 0 before add and after delete. Add returns a negative atom, which find then
    // returns.
    EXPECT_EQ(gefunc_->globalfindatom(ls_marker), 0);
    const std::int16_t atom = gefunc_->globaladdatom(ls_marker);
    EXPECT_LT(atom, 0);
    EXPECT_EQ(gefunc_->globalfindatom(ls_marker), atom);
    EXPECT_EQ(gefunc_->globaldeleteatom(atom), 0);
    EXPECT_EQ(gefunc_->globalfindatom(ls_marker), 0);
}

TEST_F(NvoExternalFuncTest, SetWindowRemembersWithoutOwning) {
    // The addresses are never dereferenced, so of_setwindow only stores the pointers.
    auto* w = reinterpret_cast<window*>(0x10);
    auto* v = reinterpret_cast<window*>(0x20);
    auto* m = reinterpret_cast<mdiclient*>(0x30);
    EXPECT_EQ(gefunc_->of_setwindow(w, m), 1);
    EXPECT_TRUE(gefunc_->ib_mdi);
    EXPECT_EQ(gefunc_->of_setwindow(v), 1);
    EXPECT_EQ(gefunc_->iw_window, v);
    // Calling without an MDI client clears ib_mdi but keeps the earlier i_mdi.
    EXPECT_FALSE(gefunc_->ib_mdi);
    EXPECT_EQ(gefunc_->i_mdi, m);
}

TEST_F(NvoExternalFuncTest, SetTimeHandsOverTheWholeSecond) {
    EXPECT_TRUE(gefunc_->of_settime(DateTime::from_parts(2024, 2, 29, 13, 5, 9, 450)));
    ASSERT_EQ(clock_set_.size(), 1u);
    const SystemTime& t = clock_set_[0];
    EXPECT_EQ(t.wYear, 2024);
    EXPECT_EQ(t.wMonth, 2);
    EXPECT_EQ(t.wDay, 29);
    EXPECT_EQ(t.wHour, 13);
    EXPECT_EQ(t.wMinute, 5);
    EXPECT_EQ(t.wSecond, 9);
    // The day of week is handed over as 0, and the 450 milliseconds are dropped to 0.
    EXPECT_EQ(t.wDayOfWeek, 0);
    EXPECT_EQ(t.wMilliseconds, 0);
}

TEST_F(NvoExternalFuncTest, NamesAndDirectories) {
    // The kernel's own names, read another way than the library reads them.
    EXPECT_EQ(gefunc_->of_getcomputername(), frame_test::kernel_computer_name());
    // The expected user comes from the password database for the effective uid.
    const passwd* user = getpwuid(geteuid());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(gefunc_->of_getusername(), user->pw_name);

    const std::string fresh = (dir_ / "new").string();
    EXPECT_NE(gefunc_->of_newdir(fresh), 0);
    // Nonzero means created; zero means the folder exists already or its parent is missing.
    EXPECT_EQ(gefunc_->of_newdir(fresh), 0);
    EXPECT_EQ(gefunc_->of_newdir((dir_ / "x" / "y").string()), 0);
    // A backslash separates folders, as in every other file name: "new\\sub" is inside "new".
    EXPECT_NE(gefunc_->of_newdir(fresh + "\\sub"), 0);
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "new" / "sub"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "new\\sub"));
}

}  // namespace
}  // namespace tollmere
