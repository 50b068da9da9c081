#include <gtest/gtest.h>
#include <malloc.h>

#include "platform/oleauto.h"
#include "platform/internal/bstr_resize.h"

#include <atomic>
#include <climits>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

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
    EXPECT_FALSE(SysResizeStringLen(&b, UINT_MAX));
    EXPECT_EQ(b, kept);
    SysFreeString(b);
}

// Freed short strings are kept for the next strings of their size. Whatever block a string
// gets, a reused one included, holds its count, its characters and the terminator: a string
// made without a source is all zeros even in a block that held another text, and a string
// shortened in place, or resized, before it was freed leaves a block large enough for any
// later string of the size it is kept for.
TEST(Bstr, ReusedBlocksHoldEveryLaterString) {
    struct Case {
        const char* what;
        UINT before;  // the characters of the string freed first
        UINT within;  // shortened to this many in place before the free (before: not shortened)
        bool resized;  // grown from one character by SysResizeStringLen instead
        UINT after;  // the characters of the string made next
        bool fromNull;  // the next string made without a source
    };
    const Case cases[] = {
        {"same length", 10, 10, false, 10, false},
        {"same length, no source", 10, 10, false, 10, true},
        {"shorter next", 12, 12, false, 9, false},
        {"shortened in place, then the old length", 40, 3, false, 40, false},
        {"shortened in place, then one of its new size", 40, 3, false, 3, true},
        {"resized, then one of its size", 30, 30, true, 30, false},
        {"empty", 0, 0, false, 0, true},
        {"longer than any kept", 300, 300, false, 300, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int round = 0; round < 3; ++round) {
            BSTR first = nullptr;
            if (c.resized) {
                ASSERT_TRUE(SysResizeStringLen(&first, 1));
                ASSERT_TRUE(SysResizeStringLen(&first, c.before));
            } else {
                first = SysAllocStringLen(nullptr, c.before);
            }
            ASSERT_NE(first, nullptr);
            for (UINT i = 0; i < c.before; ++i) first[i] = L'x';
            if (c.within != c.before) SysSetStringLenWithin(first, c.within);
            SysFreeString(first);

            std::wstring text(c.after, L'y');
            BSTR next = c.fromNull ? SysAllocStringLen(nullptr, c.after) : SysAllocStringLen(text.c_str(), c.after);
            ASSERT_NE(next, nullptr);
            EXPECT_EQ(SysStringLen(next), c.after);
            EXPECT_EQ(next[c.after], L'\0');
            if (c.fromNull) {
                for (UINT i = 0; i < c.after; ++i) ASSERT_EQ(next[i], L'\0') << "character " << i;
            } else {
                EXPECT_EQ(std::wstring(next, c.after), text);
            }
            // The block holds the count, the characters and a whole terminator.
            void* block = reinterpret_cast<char*>(next) - sizeof(uint32_t);
            EXPECT_GE(malloc_usable_size(block), sizeof(uint32_t) + (c.after + 1) * sizeof(OLECHAR));
            SysFreeString(next);
        }
    }
}

// Strings made and freed on several threads at once stay whole: no block is handed to two.
TEST(Bstr, StringsOfManyThreadsStayWhole) {
    std::vector<std::thread> threads;
    std::atomic<int> broken{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            std::vector<BSTR> held;
            const std::wstring text(8 + t % 3, wchar_t(L'a' + t));
            for (int i = 0; i < 20000; ++i) {
                held.push_back(SysAllocString(text.c_str()));
                if (held.size() == 16 || i % 7 == 0) {
                    for (BSTR b : held) {
                        if (!b || text != b || SysStringLen(b) != text.size()) ++broken;
                        SysFreeString(b);
                    }
                    held.clear();
                }
            }
            for (BSTR b : held) SysFreeString(b);
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(broken.load(), 0);
}
