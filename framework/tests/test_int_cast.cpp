/*
 * Checks that int_cast passes on values that fit the target type and throws an exception for
 * values above or below its range.
 */
#include <gtest/gtest.h>

#include "int_cast.h"

TEST(IntCast, NarrowsWithinRange) {
    EXPECT_EQ(int_cast<int32_t>(uint64_t(2147483647)), 2147483647);
    EXPECT_EQ(int_cast<int32_t>(uint64_t(0)), 0);
    EXPECT_EQ(int_cast<int32_t>(int64_t(-5)), -5);
}

TEST(IntCast, RaisesAboveRange) {
    try {
        (void)int_cast<int32_t>(uint64_t(2147483648u));
        FAIL() << "no exception";
    } catch (const PositiveOverflowException& e) {
        EXPECT_STREQ(e.what(), "int_cast error: positive overflow");
        EXPECT_EQ(e.kind(), 1);
        EXPECT_EQ(e.value(), 2147483648u);
        const std::runtime_error& base = e;
        // The qualified call bypasses virtual dispatch and reads the text stored in the base,
        // which differs from the overriding one.
        EXPECT_STREQ(base.std::runtime_error::what(), "int cast error");
        IntCastException copy = e;  // raised by value, so copyable
        EXPECT_STREQ(copy.what(), "int_cast error: positive overflow");
    }
    EXPECT_THROW((void)int_cast<int32_t>(int64_t(-3000000000LL)), NegativeOverflowException);
}
