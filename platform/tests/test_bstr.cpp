/*
 * Checks the lengths, contents and replacement of BSTR strings, the conversion between wide text
 * and UTF-8, and the path of the running program. The calls that change a string take its address
 * and may put another pointer there, so the tests go on with the variable and free it once at the
 * end. Lengths are read in characters and in bytes, because a string may hold a NUL or a broken
 * last character.
 */
#include <gtest/gtest.h>

#include "platform/oleauto.h"
#include "platform/internal/bstr_resize.h"

#include <climits>
#include <cwchar>
#include <string>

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
    // Three bytes do not fill one four-byte OLECHAR, so the length in characters rounds down to 0.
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
    // One to four UTF-8 bytes for the four characters, and one for the NUL that a length of -1
    // includes: 11.
    EXPECT_EQ(n, 1 + 2 + 3 + 4 + 1);
    wchar_t back[16];
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, narrow, -1, back, 16), 5);
    EXPECT_STREQ(back, text);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xC3", 1, back, 16), 1);  // cut sequence
    EXPECT_EQ(back[0], wchar_t(0xFFFD));
    // Two bytes cannot hold those 11, so the answer is 0 and the reason is in GetLastError.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, 2, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
}

TEST(Loader, ExecutablePath) {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    ASSERT_GT(n, 0u);
    EXPECT_NE(std::wcsstr(path, L"platform_tests"), nullptr);
}

// Growing and shrinking keeps the characters both lengths share, and the string stays a BSTR
// (its length, its terminator, SysFreeString).
TEST(Bstr, ResizeKeepsWhatBothLengthsHold) {
    BSTR b = nullptr;
    ASSERT_TRUE(SysResizeStringLen(&b, 3));
    ASSERT_NE(b, nullptr);
    std::wmemcpy(b, L"abc", 3);
    EXPECT_EQ(SysStringLen(b), 3u);
    EXPECT_EQ(b[3], L'\0');
    ASSERT_TRUE(SysResizeStringLen(&b, 1 << 20));  // large enough to move or be remapped
    EXPECT_EQ(SysStringLen(b), 1u << 20);
    EXPECT_EQ(std::wstring(b, 3), L"abc");
    EXPECT_EQ(b[1 << 20], L'\0');
    ASSERT_TRUE(SysResizeStringLen(&b, 2));
    EXPECT_EQ(SysStringLen(b), 2u);
    EXPECT_STREQ(b, L"ab");
    EXPECT_FALSE(SysResizeStringLen(nullptr, 1));
    BSTR kept = b;
    // A failed resize leaves the old string with the caller, who must still free it.
    EXPECT_FALSE(SysResizeStringLen(&b, UINT_MAX));
    EXPECT_EQ(b, kept);
    SysFreeString(b);
}
