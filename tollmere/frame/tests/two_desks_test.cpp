// Two front desks on one database file: one holds a read while the other saves. Neither waits
// for the other, and a save that cannot be committed says so and leaves nothing pending.
#include <gtest/gtest.h>

#include "testing/database_reader.h"
#include "testing/tollmere/database/sql_result_codes.h"
#include "testing/tollmere/frame/frame_fixture.h"
#include "tollmere/datawindow/datastore.h"
#include "tollmere/frame/n_func.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

TEST(TwoDesks, AReadOnOneDeskDoesNotStopTheOthersSaves) {
    frame_test::FrameContext ctx(true);
    ctx.connect();
    ctx.g.create_gfunc();
    EXPECT_EQ(ctx.peek.rows("PRAGMA journal_mode"), (Rows{{"wal"}}));  // kept in the file

    testing_support::DatabaseReader other_desk(ctx.db_file, "select sys_var_value from t_sys_system");
    EXPECT_EQ(other_desk.value(), "0");

    EXPECT_TRUE(ctx.g.gfunc->of_set_sysvar("Is_Distributed", "1"));
    EXPECT_EQ(ctx.peek.rows("select sys_var_value from t_sys_system"), (Rows{{"1"}}));

    tollmere::Layout parameters;
    parameters.name = "d_parameters";
    parameters.columns = {{"vch_parameter", tollmere::ColumnType::Text, 40, true},
                          {"vch_value", tollmere::ColumnType::Text, 255}};
    parameters.select = "select vch_parameter, vch_value from mesk_sys_parameter where vch_parameter = ?";
    parameters.update_table = "mesk_sys_parameter";
    tollmere::DataStore ds(parameters);
    ds.set_transaction(ctx.g.sqlca);
    ASSERT_EQ(ds.retrieve({"sys_business_mode"}), 1);
    ds.set_item(1, "vch_value", "2");
    ASSERT_EQ(ds.update(), 1) << ctx.g.sqlca.SQLErrText;
    ASSERT_EQ(ctx.g.sqlca.commit(), 0) << ctx.g.sqlca.SQLErrText;
    EXPECT_EQ(ctx.peek.rows("select vch_value from mesk_sys_parameter where vch_parameter = 'sys_business_mode'"),
              (Rows{{"2"}}));
}

TEST(TwoDesks, ACommitThatCannotFinishFailsAndKeepsNothing) {
    // A file in the old journal mode, opened by another program before this desk connects:
    // its read blocks the commit, the way every read did before the log was written ahead.
    frame_test::FrameContext ctx(true);
    ctx.peek.exec("PRAGMA journal_mode=DELETE");
    {
        testing_support::DatabaseReader other_desk(ctx.db_file, "select sys_var_value from t_sys_system");
        ctx.connect();
        ctx.g.create_gfunc();
        EXPECT_FALSE(ctx.g.gfunc->of_set_sysvar("Is_Distributed", "1"));
        EXPECT_EQ(ctx.g.sqlca.SQLErrText, "database is locked");
    }
    // Nothing was left pending for a later commit to store by chance.
    EXPECT_EQ(ctx.g.sqlca.commit(), 0);
    EXPECT_EQ(ctx.peek.rows("select sys_var_value from t_sys_system"), (Rows{{"0"}}));
}

}  // namespace
