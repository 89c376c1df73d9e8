/*
 * Checks that an Outcome built from a value reads through * and ->, while one built from a Failure
 * reports it through failure() and throws std::logic_error on either access, also through a const
 * reference.
 */
#include "tollmere/bill/outcome.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace tollmere {
namespace {

TEST(Outcome, AFailedOutcomeHasNoValueToRead) {
    const Outcome<std::string> read = std::string("B001");
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(*read, "B001");
    EXPECT_EQ(read->size(), 4u);

    Outcome<std::string> failed = Failure{"读取账单失败!"};
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.failure(), "读取账单失败!");
    EXPECT_THROW((void)*failed, std::logic_error);
    EXPECT_THROW((void)failed->size(), std::logic_error);
    const Outcome<std::string>& seen = failed;
    EXPECT_THROW((void)*seen, std::logic_error);
}

}  // namespace
}  // namespace tollmere
