// The discount-column routine at the library's output rate: both forms leave the data window as
// it is and send it nothing; a null data window is the runtime's null-object error.
#include "testing/tollmere/grid/grid_fixture.h"
#include "tollmere/base/failure.h"
#include "tollmere/frame/n_func.h"

namespace grid_test {
namespace {

TEST(DiscountColumns, LeftUnchangedAtTheOutputRate) {
    for (long rows : {0L, 3L}) {
        for (long nrows : {0L, 5L}) {
            GridFixture f;
            u_dw_grid grid(f.g);
            f.fill(grid, {});
            for (long r = 0; r < rows; ++r) grid.insert_row(0);
            f.g.sqlca.SQLNRows = nrows;
            grid.set_redraw(true);
            f.probe.calls.clear();
            const Layout before = grid.layout();
            f.g.func().of_output_discount(&grid);
            EXPECT_TRUE(f.probe.calls.empty()) << rows << " rows";
            EXPECT_EQ(grid.layout().objects.size(), before.objects.size());
            EXPECT_EQ(grid.row_count(), rows);

            // The drop-down child of the name column, the same way.
            Layout names;
            names.name = "d_names";
            names.columns = {{"name", ColumnType::Text}};
            f.g.runtime().layouts().add("tollmere.pbl", names);
            grid.modify("name.dddw.name='d_names'");
            DataWindowChild* child = nullptr;
            ASSERT_EQ(grid.get_child("name", child), 1);
            for (long r = 0; r < rows; ++r) child->insert_row(0);
            ControlProbe child_probe;
            child->set_probe(&child_probe);
            f.g.func().of_output_discount(child);
            EXPECT_TRUE(child_probe.calls.empty());
            EXPECT_EQ(child->row_count(), rows);
        }
    }
}

TEST(DiscountColumns, NullDataWindowIsTheNullObjectError) {
    GridFixture f;
    EXPECT_THROW(f.g.func().of_output_discount(static_cast<DataWindowControl*>(nullptr)), NullObjectFailure);
    EXPECT_THROW(f.g.func().of_output_discount(static_cast<DataWindowChild*>(nullptr)), NullObjectFailure);
}

}  // namespace
}  // namespace grid_test
