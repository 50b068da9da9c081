/*
 * Checks the one-character case mapping first and then what is built on it: case changes in a
 * buffer, comparisons that ignore case, and the ordering of BSTRs. The tables hold one row for
 * each rule or exception, and the loops try a row in both directions where the rule is symmetric.
 * The last test covers the COM task allocator, where a reallocation can allocate, move or free
 * depending on its arguments.
 */
#include <string>

#include "variant_test_util.h"

TEST(CaseFold, PairsOfEveryScript) {
    struct Pair {
        wchar_t upper, lower;
    } pairs[] = {
        {L'A', L'a'},     {L'Z', L'z'},     {0xC0, 0xE0},     {0xDE, 0xFE},     {0x178, 0xFF},
        {0x100, 0x101},   {0x12E, 0x12F},   {0x132, 0x133},   {0x139, 0x13A},   {0x147, 0x148},
        {0x14A, 0x14B},   {0x176, 0x177},   {0x179, 0x17A},   {0x17D, 0x17E},   {0x391, 0x3B1},
        {0x3A9, 0x3C9},   {0x386, 0x3AC},   {0x388, 0x3AD},   {0x38C, 0x3CC},   {0x38F, 0x3CE},
        {0x410, 0x430},   {0x42F, 0x44F},   {0x400, 0x450},   {0x40F, 0x45F},   {0x460, 0x461},
        {0x48A, 0x48B},   {0x4C1, 0x4C2},   {0x4C0, 0x4CF},   {0x4D0, 0x4D1},   {0xFF21, 0xFF41},
    };
    // Each pair must map both ways, and a character already in the wanted case must map to itself,
    // so converting twice changes nothing.
    for (const Pair& p : pairs) {
        EXPECT_EQ(PlatformToUpperW(p.lower), p.upper) << std::hex << int(p.lower);
        EXPECT_EQ(PlatformToLowerW(p.upper), p.lower) << std::hex << int(p.upper);
        EXPECT_EQ(PlatformToUpperW(p.upper), p.upper);
        EXPECT_EQ(PlatformToLowerW(p.lower), p.lower);
    }
    // Characters without a one-character partner stay as they are.
    const wchar_t alone[] = {L'1', L'_', 0xD7, 0xF7, 0xDF, 0xB5, 0x130, 0x131, 0x138, 0x149, 0x17F, 0x3A2, 0x4E00};
    for (wchar_t c : alone) {
        EXPECT_EQ(PlatformToUpperW(c), c) << std::hex << int(c);
        EXPECT_EQ(PlatformToLowerW(c), c) << std::hex << int(c);
    }
    // Two small sigmas share one capital, so a round trip cannot hold for both; this one is
    // checked upwards only.
    EXPECT_EQ(PlatformToUpperW(0x3C2), 0x3A3);  // final sigma
}

TEST(CaseFold, BuffersAndComparisons) {
    wchar_t text[] = L"Gr\u00fc\u00dfe \u0394\u03b9\u03ac \u041c\u0438\u0440";
    EXPECT_EQ(CharUpperBuffW(text, 5), 5u);
    EXPECT_STREQ(text, L"GR\u00dc\u00dfE \u0394\u03b9\u03ac \u041c\u0438\u0440");  // only the first five
    CharLowerBuffW(text, DWORD(wcslen(text)));
    EXPECT_STREQ(text, L"gr\u00fc\u00dfe \u03b4\u03b9\u03ac \u043c\u0438\u0440");
    EXPECT_EQ(CharUpperBuffW(nullptr, 3), 0u);

    struct CmpCase {
        const wchar_t* a;
        const wchar_t* b;
        int sign;
    } cases[] = {
        {L"Hello", L"hELLO", 0},
        {L"\u00c9t\u00e9", L"\u00e9T\u00c9", 0},
        {L"\u03a3\u03bf\u03c6\u03af\u03b1", L"\u03c3\u039f\u03a6\u038a\u0391", 0},
        {L"\u03a3\u03bf\u03c6\u03af\u03b1", L"\u03c3\u039f\u03a6\u0399\u0391", -1},  // accents differ
        {L"\u039f\u03a3", L"\u03bf\u03c2", 0},  // both sigmas meet
        {L"\u0416\u0423\u041a", L"\u0436\u0443\u043a", 0},
        {L"abc", L"abd", -1},
        {L"ab", L"abc", -1},
        {L"", L"", 0},
        {nullptr, L"", 0},
        {nullptr, L"a", -1},
    };
    for (const CmpCase& c : cases) {
        int r = _wcsicmp(c.a, c.b);
        // The comparison promises a sign and no particular number, so the result is reduced to -1,
        // 0 or 1: a result of 32 becomes 1 - 0 = 1.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << (c.a ? narrow(c.a, wcslen(c.a)) : "NULL");
        int back = _wcsicmp(c.b, c.a);
        // Swapped arguments must give the opposite sign, which also puts the NULL rows on the
        // right-hand side.
        EXPECT_EQ((back > 0) - (back < 0), -c.sign);
    }
    // Three characters end before the x and y that differ; the fourth brings them in.
    EXPECT_EQ(_wcsnicmp(L"ABCx", L"abcy", 3), 0);
    EXPECT_NE(_wcsnicmp(L"ABCx", L"abcy", 4), 0);
}

TEST(VarBstrCmp, NullEmptyCaseAndLength) {
    struct BstrCase {
        const wchar_t* a;
        const wchar_t* b;
        ULONG flags;
        HRESULT order;
    } cases[] = {
        {nullptr, nullptr, 0, VARCMP_EQ},
        {nullptr, L"", 0, VARCMP_EQ},
        {L"", nullptr, NORM_IGNORECASE, VARCMP_EQ},
        {nullptr, L"a", 0, VARCMP_LT},
        {L"a", nullptr, 0, VARCMP_GT},
        {L"Driver", L"DRIVER", NORM_IGNORECASE, VARCMP_EQ},
        {L"Driver", L"DRIVER", 0, VARCMP_LT},  // lower case before upper case
        {L"a", L"B", 0, VARCMP_LT},            // letters before case
        {L"B", L"a", NORM_IGNORECASE, VARCMP_GT},
        {L"abc", L"abcd", 0, VARCMP_LT},
        {L"\u00e9", L"\u00c9", NORM_IGNORECASE, VARCMP_EQ},
    };
    for (const BstrCase& c : cases) {
        // A null text gives a null BSTR, so the null rows reach the comparison as null and not as
        // an empty string.
        BSTR a = SysAllocString(c.a), b = SysAllocString(c.b);
        EXPECT_EQ(VarBstrCmp(a, b, LOCALE_USER_DEFAULT, c.flags), c.order)
            << (c.a ? narrow(c.a, wcslen(c.a)) : "NULL") << " / " << (c.b ? narrow(c.b, wcslen(c.b)) : "NULL");
        SysFreeString(a);
        SysFreeString(b);
    }
    // Embedded NULs count.
    const OLECHAR x[] = {L'a', 0, L'b'}, y[] = {L'a', 0, L'c'};
    // Both strings read "a" up to the first NUL, so a comparison that stopped there would call
    // them equal.
    BSTR a = SysAllocStringLen(x, 3), b = SysAllocStringLen(y, 3);
    EXPECT_EQ(VarBstrCmp(a, b, 0, 0), VARCMP_LT);
    SysFreeString(a);
    SysFreeString(b);
}

TEST(CoTaskMem, AllocReallocFree) {
    // A request for zero bytes still gives a block, one that can be grown and must be freed.
    void* p = CoTaskMemAlloc(0);
    EXPECT_NE(p, nullptr);
    p = CoTaskMemRealloc(p, 64);
    ASSERT_NE(p, nullptr);
    std::memset(p, 0xAB, 64);
    p = CoTaskMemRealloc(p, 128);
    ASSERT_NE(p, nullptr);
    // Byte 63 is the last one written before the block grew, so it shows that the whole old
    // content was carried over.
    EXPECT_EQ(static_cast<unsigned char*>(p)[63], 0xAB);
    EXPECT_EQ(CoTaskMemRealloc(p, 0), nullptr);  // frees
    void* q = CoTaskMemRealloc(nullptr, 8);
    EXPECT_NE(q, nullptr);
    CoTaskMemFree(q);
    CoTaskMemFree(nullptr);
}
