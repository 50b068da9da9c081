#include <gtest/gtest.h>

#include <cstring>

#include "int_cast.h"

TEST(IntCast, NarrowsWithinRange) {
    EXPECT_EQ(int_cast<int32_t>(size_t(2147483647)), 2147483647);
    EXPECT_EQ(int_cast<int32_t>(int64_t(-5)), -5);
}

TEST(IntCast, ThrowsAboveRange) {
    try {
        (void)int_cast<int32_t>(size_t(2147483648u));
        FAIL() << "no exception";
    } catch (const PositiveOverflowException& e) {
        EXPECT_STREQ(e.what(), "int cast error");
        EXPECT_STREQ(e.text(), "int_cast error: positive overflow");
    }
    EXPECT_THROW((void)int_cast<int32_t>(int64_t(-3000000000LL)), NegativeOverflowException);
}
