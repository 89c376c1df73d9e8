/*
 * Checks that TempDir writes and reads back bytes that include a zero, creates the subfolder, and
 * removes its folder when destroyed.
 */
#include "testing/plain/temp_dir.h"

#include <gtest/gtest.h>

TEST(TempDir, WritesReadsAndCleansUp) {
    std::filesystem::path kept;
    {
        testing_support::TempDir dir;
        kept = dir.path();
        auto f = dir.write("a/b.txt", std::string("x\0y", 3));
        EXPECT_EQ(testing_support::TempDir::read(f), std::string("x\0y", 3));
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}
