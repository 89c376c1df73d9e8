/*
 * Checks the starting state of n_global and of a Globals context: the declared default values,
 * that var(), func() and efunc() throw NullObjectFailure until their objects are created, and that
 * two contexts share nothing.
 */
#include <gtest/gtest.h>

#include "tollmere/base/failure.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_func.h"
#include "tollmere/frame/n_global.h"

namespace {

TEST(SettingsObject, FreshInstanceHoldsDeclaredValues) {
    const tollmere::n_global v;
    EXPECT_EQ(v.gs_datemask, "yyyy-mm-dd");
    EXPECT_EQ(v.g_branch_no, "0000");
    EXPECT_EQ(v.gs_currency_member, "N");
    EXPECT_EQ(v.gi_productid, 4);
    EXPECT_EQ(v.gi_business_mode, tollmere::Nullable<std::int16_t>(std::int16_t(1)));
    EXPECT_EQ(v.gi_business_type, tollmere::Nullable<std::int16_t>(std::int16_t(1)));
    EXPECT_EQ(v.regpath, "HKEY_LOCAL_MACHINE\\Software\\Ostrel\\Ormbel\\4.0");
    EXPECT_EQ(v.gs_version, "V4_081217");
    // appname and apptitle start equal and non-empty; their exact text is not fixed here.
    EXPECT_EQ(v.appname, v.apptitle);
    EXPECT_FALSE(v.appname.empty());
    // Each listed text starts empty.
    for (const std::string* text : {&v.gs_appname, &v.gs_apppath, &v.initfile, &v.gs_computer, &v.gs_printertype,
                                    &v.gs_printer, &v.gs_title, &v.gs_custdisp, &v.gs_cashierno, &v.gs_printflag})
        EXPECT_EQ(*text, "");
    EXPECT_EQ(v.gs_branchno, tollmere::Text(""));
    EXPECT_EQ(v.gds_printfile, nullptr);  // the settings load makes the line buffer
    EXPECT_EQ(v.gi_prt_len, 0);
    EXPECT_FALSE(v.gb_store_manage);
    EXPECT_EQ(std::string(tollmere::n_global::gs_sales_out), "S");
}

TEST(GlobalsContext, DeclaredGlobalsAndNullObjects) {
    tollmere::Globals g;
    EXPECT_EQ(g.gs_chain, tollmere::Text("0"));
    EXPECT_TRUE(tollmere::equals(g.gb_hq, tollmere::Nullable<bool>(false)));
    EXPECT_EQ(g.gs_appparm, "");
    EXPECT_FALSE(g.sqlca.connected());
    ASSERT_NE(g.message, nullptr);  // a standard global, made with the context
    EXPECT_EQ(g.message->returnvalue, 0);
    // While the objects are absent, the accessors throw rather than hand back a null reference.
    EXPECT_THROW(g.var(), tollmere::NullObjectFailure);
    EXPECT_THROW(g.func(), tollmere::NullObjectFailure);
    EXPECT_THROW(g.efunc(), tollmere::NullObjectFailure);
    g.create_gvar();
    g.create_gfunc();
    // The object made by create_gfunc refers back to the context that made it.
    EXPECT_EQ(&g.func().globals(), &g);
}

TEST(GlobalsContext, ContextsAreIndependent) {
    tollmere::Globals a;
    tollmere::Globals b;
    a.create_gvar();
    b.create_gvar();
    a.gvar->gs_printer = "LPT1";
    // Writing to a's gvar and to a's gs_chain leaves b's values untouched.
    a.gs_chain = std::string("3");
    EXPECT_EQ(b.gvar->gs_printer, "");
    EXPECT_EQ(b.gs_chain, tollmere::Text("0"));
}

}  // namespace
