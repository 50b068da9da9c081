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

#include "platform/loader.h"

TEST(CodePage, RoundTripsEveryPlane) {
    const wchar_t text[] = L"a\u00e9\u20ac\U0001F600";
    char narrow[32];
    int n = WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr);
    EXPECT_EQ(n, 1 + 2 + 3 + 4 + 1);
    wchar_t back[16];
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, narrow, -1, back, 16), 5);
    EXPECT_STREQ(back, text);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xC3", 1, back, 16), 1);  // cut sequence
    EXPECT_EQ(back[0], wchar_t(0xFFFD));
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, 2, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
}

TEST(Loader, ExecutablePath) {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    ASSERT_GT(n, 0u);
    EXPECT_NE(std::wcsstr(path, L"platform_tests"), nullptr);
}
