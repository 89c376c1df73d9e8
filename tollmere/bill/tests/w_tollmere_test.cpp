/*
 * Tests how a printer list is split into names, the drop-down over a private scheduler's list, and
 * how w_tollmere opens when no print scheduler answers. WindowOpen points CUPS_SERVER at a socket
 * path inside a fresh temp directory, so every window in those tests gets an empty printer list.
 * The mode is chosen from gs_appparm alone. With no view set, open() closes the window before it
 * returns.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "testing/cups_scheduler.h"
#include "testing/plain/scoped_env.h"
#include "testing/plain/temp_dir.h"
#include "tollmere/base/failure.h"
#include "tollmere/bill/w_tollmere.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/frame/n_powerprinter.h"
#include "tollmere/runtime/runtime.h"

namespace {

TEST(PrinterDropDown, EachTextBeforeASemicolonIsOnePrinter) {
    struct Case {
        tollmere::Text list;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {tollmere::Text("A;B;"), {"A", "B"}},
        {tollmere::Text("A;B"), {"A"}},  // text after the last ";" is not taken
        {tollmere::Text(""), {}},
        {tollmere::Text(";"), {""}},
        {tollmere::Text("厨房打印机;Bar 2;"), {"厨房打印机", "Bar 2"}},
        {tollmere::Text("A;"), {"A"}},
        {tollmere::Text(), {}},
    };
    // Each ";" ends one name, so ";" alone gives one empty name, while a null Text gives no names
    // at all.
    for (const Case& c : cases) EXPECT_EQ(tollmere::printer_names(c.list), c.names);
}

// The settings window's drop-down over the printer list a private scheduler gives.
class SchedulerPrinters : public testing_support::FrontDeskSchedulerTest {
protected:
    tollmere::Runtime runtime;
};

TEST_F(SchedulerPrinters, TheDropDownOffersEachPrinterOfTheList) {
    tollmere::n_powerprinter printers(runtime);
    EXPECT_EQ(tollmere::printer_names(printers.of_getprinterlist()), (std::vector<std::string>{"前台", "sink"}));
}

// The window on a print scheduler that is not there: the printer list is empty.
class WindowOpen : public ::testing::Test {
protected:
    void SetUp() override {
        // This is set before any window is built, so each open() asks the scheduler at a path
        // where none runs.
        no_scheduler.set((dir / "no-scheduler.sock").string());
        g.create_gvar();
    }
    testing_support::TempDir dir;
    testing_support::ScopedEnv no_scheduler{"CUPS_SERVER"};
    tollmere::Globals g;
};

TEST_F(WindowOpen, CommaInTheStartParameterAsksForThePreBill) {
    using Mode = tollmere::w_tollmere::Mode;
    struct Case {
        const char* parameter;
        Mode mode;
    };
    // Only the presence of a comma counts: "," with no table, operator or terminal still picks the
    // pre-bill.
    const Case cases[] = {{"", Mode::SettingsEditor}, {"12", Mode::SettingsEditor}, {"12,001,3", Mode::PreBill},
                          {",", Mode::PreBill}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameter);
        g.gs_appparm = c.parameter;
        tollmere::w_tollmere window(g);
        window.open();
        EXPECT_EQ(window.mode(), c.mode);
        EXPECT_NE(window.nvo_powerprn, nullptr);  // kept by the window
        EXPECT_TRUE(window.printers().empty());
        EXPECT_FALSE(window.is_open());  // headless: closes once it has shown itself
    }
}

TEST_F(WindowOpen, PrinterLibraryThatCannotBeLoadedEndsTheOpenBeforeTheList) {
    tollmere::w_tollmere window(g, nullptr);
    // With no library, building the n_powerprinter throws inside open(), so nvo_powerprn is never
    // assigned and fill_printers is never reached.
    EXPECT_THROW(window.open(), tollmere::RoutineFailure);
    EXPECT_EQ(window.nvo_powerprn, nullptr);
    EXPECT_TRUE(window.printers().empty());
}

}  // namespace
