/*
 * Checks how FormatMessageW words system codes, first into a buffer the call allocates and then
 * into one the caller supplies. A table drives the first test, with the last error set to 0 before
 * each call so that a stale value cannot pass for the expected one. The second test takes the
 * length of an allocated text and uses it to probe the exact size a caller's buffer needs.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/message.h"
#include "platform/oleauto.h"

namespace {
constexpr DWORD kAllocSystem = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM;
}

TEST(FormatMessage, WordsKnownCodes) {
    struct Case {
        DWORD flags;
        DWORD code;
        DWORD lang;
        bool found;
        DWORD error;  // last error when not found
    };
    const Case cases[] = {
        {kAllocSystem, DWORD(REGDB_E_CLASSNOTREG), 0, true, 0},
        {kAllocSystem | FORMAT_MESSAGE_IGNORE_INSERTS, DWORD(REGDB_E_CLASSNOTREG), 0x400, true, 0},
        {kAllocSystem, DWORD(E_POINTER), 0x400, true, 0},
        {kAllocSystem, DWORD(E_OUTOFMEMORY), 0, true, 0},        // facility Win32 reads as its code
        {kAllocSystem, DWORD(ERROR_FILE_NOT_FOUND), 0x0809, true, 0},
        {kAllocSystem, DWORD(DISP_E_BADINDEX), 0x0409, true, 0},
        {kAllocSystem, 0, 0, true, 0},
        {kAllocSystem, 0x80040200, 0, false, ERROR_MR_MID_NOT_FOUND},
        {kAllocSystem, 0x80040201, 0, false, ERROR_MR_MID_NOT_FOUND},
        {kAllocSystem, 0x8007FFFF, 0, false, ERROR_MR_MID_NOT_FOUND},
        {kAllocSystem, 12345, 0x400, false, ERROR_MR_MID_NOT_FOUND},
        {kAllocSystem, DWORD(E_FAIL), 0x0407, false, ERROR_RESOURCE_LANG_NOT_FOUND},
        {FORMAT_MESSAGE_ALLOCATE_BUFFER, DWORD(E_FAIL), 0, false, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code << " lang " << c.lang);
        // Starts as a pointer that is neither null nor usable, so the null check after a failed
        // system lookup shows that the call itself cleared it.
        LPWSTR text = reinterpret_cast<LPWSTR>(1);
        SetLastError(0);
        DWORD n = FormatMessageW(c.flags, nullptr, c.code, c.lang, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
        if (c.found) {
            ASSERT_NE(text, nullptr);
            // The count includes the closing CR LF but not the NUL. More than 2 means that words
            // come before the line end, and it keeps text + n - 2 inside the buffer.
            ASSERT_GT(n, 2u);
            EXPECT_EQ(n, std::wcslen(text));
            EXPECT_EQ(std::wstring(text + n - 2), L"\r\n");
            EXPECT_EQ(std::wstring(text).find(L'%'), std::wstring::npos);  // no inserts to fill
        } else {
            EXPECT_EQ(n, 0u);
            EXPECT_EQ(GetLastError(), c.error);
            if (c.flags & FORMAT_MESSAGE_FROM_SYSTEM) {
                EXPECT_EQ(text, nullptr);
            }
        }
        // LocalFree answers null on success. Rows that find nothing own no buffer and pass null.
        EXPECT_EQ(LocalFree(c.found ? text : nullptr), nullptr);
    }
}

TEST(FormatMessage, CallerBufferMustHoldTextAndNul) {
    LPWSTR text = nullptr;
    const DWORD n = FormatMessageW(kAllocSystem, nullptr, DWORD(E_FAIL), 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    ASSERT_GT(n, 0u);
    std::wstring expected(text);
    LocalFree(text);

    wchar_t buf[256];
    // Since n leaves out the NUL, n + 1 is the smallest size that fits.
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, DWORD(E_FAIL), 0, buf, n + 1, nullptr), n);
    EXPECT_EQ(std::wstring(buf), expected);
    SetLastError(0);
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, DWORD(E_FAIL), 0, buf, n, nullptr), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, DWORD(E_FAIL), 0, nullptr, 100, nullptr), 0u);
}
