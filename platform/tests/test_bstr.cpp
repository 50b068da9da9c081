#include <gtest/gtest.h>

#include "platform/oleauto.h"

TEST(Bstr, KeepsLengthAndEmbeddedNul) {
    const OLECHAR text[] = {L'a', 0, L'b'};
    BSTR b = SysAllocStringLen(text, 3);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 3u);
    EXPECT_EQ(SysStringByteLen(b), 3u * sizeof(OLECHAR));
    EXPECT_EQ(b[1], 0);
    EXPECT_EQ(b[2], L'b');
    EXPECT_EQ(b[3], 0);
    SysFreeString(b);
}

TEST(Bstr, NullIsEmpty) {
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
}

TEST(Bstr, ByteLenAndRealloc) {
    BSTR b = SysAllocStringByteLen("abc", 3);
    EXPECT_EQ(SysStringByteLen(b), 3u);
    EXPECT_EQ(SysStringLen(b), 0u);
    EXPECT_TRUE(SysReAllocString(&b, L"hello"));
    EXPECT_EQ(SysStringLen(b), 5u);
    EXPECT_TRUE(SysReAllocStringLen(&b, b + 1, 3));  // source inside the old string
    EXPECT_STREQ(b, L"ell");
    SysFreeString(b);
}
