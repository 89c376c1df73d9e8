// shapelib over bytes in memory: the faults shapelib itself lets pass are caught in `failed`.
#include <gtest/gtest.h>

#include "tollmere/datawindow/dbf_in_memory.h"

namespace tollmere {
namespace {

// One text field of three bytes and two records, as shapelib makes them.
std::string two_records() {
    DbfBytes file;
    {
        const DbfHandle dbf = create_dbf(file, "LDID/122");
        EXPECT_EQ(DBFAddNativeFieldType(dbf.get(), "id", 'C', 3, 0), 0);
        EXPECT_TRUE(DBFWriteAttributeDirectly(dbf.get(), 0, 0, const_cast<char*>("007")));
        EXPECT_TRUE(DBFWriteAttributeDirectly(dbf.get(), 1, 0, const_cast<char*>("008")));
    }
    EXPECT_FALSE(file.failed);
    return file.bytes;
}

TEST(DbfInMemory, FaultsShapelibLetsPassMarkTheBytesFailed) {
    const std::string whole = two_records();
    ASSERT_EQ(whole.size(), 65u + 2 * 4 + 1);  // header, two records, end-of-file byte

    DbfBytes sound{whole};
    {
        const DbfHandle dbf = open_dbf(sound);
        ASSERT_NE(dbf, nullptr);
        EXPECT_STREQ(DBFReadStringAttribute(dbf.get(), 1, 0), "008");
    }
    EXPECT_FALSE(sound.failed);

    // The header's second record is not all there: shapelib reads what it can and goes on.
    DbfBytes cut{whole.substr(0, 65 + 4 + 2)};
    {
        const DbfHandle dbf = open_dbf(cut);
        ASSERT_NE(dbf, nullptr);
        (void)DBFReadStringAttribute(dbf.get(), 1, 0);
    }
    EXPECT_TRUE(cut.failed);

    // A write refused while shapelib makes the file: closing writes the header and says nothing.
    DbfBytes refused;
    {
        const DbfHandle dbf = create_dbf(refused, "LDID/122");
        ASSERT_EQ(DBFAddNativeFieldType(dbf.get(), "id", 'C', 3, 0), 0);
        ASSERT_TRUE(DBFWriteAttributeDirectly(dbf.get(), 0, 0, const_cast<char*>("007")));
        refused.writable = false;
    }
    EXPECT_TRUE(refused.failed);
}

}  // namespace
}  // namespace tollmere
