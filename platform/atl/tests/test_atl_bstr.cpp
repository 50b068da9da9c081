/*
 * Puts CComBSTR through construction, copying, ownership transfer, appending and comparison, using
 * tables of cases and short call sequences. Texts are compared by their stored length rather than
 * up to the first NUL, so an array with a NUL in the middle shows whether an operation counts
 * characters or stops early. NULL and empty strings are kept apart: they are equal as text but
 * differ in their pointer.
 */
#include <gtest/gtest.h>

#include <string>

#include "atl_test_objects.h"

namespace {

// The length comes from the BSTR itself, so characters after an embedded NUL survive. A NULL
// string is swapped for L"" so that the constructor is not handed a null pointer.
std::wstring Text(const CComBSTR& s) { return std::wstring(s.m_str ? s.m_str : L"", s.Length()); }

// No terminator follows the b. Read as plain text this is "a"; an explicit count of 3 is needed to
// bring in the rest.
const OLECHAR kWithNul[] = {L'a', 0, L'b'};

TEST(AtlBstr, ConstructionAndLength) {
    struct Case {
        const char* what;
        CComBSTR value;
        std::wstring text;
        bool null;
    };
    // The narrow non-ASCII case is read as UTF-8: five bytes become three characters, so the
    // expected length is 3, not 5.
    const Case cases[] = {
        {"default", CComBSTR(), L"", true},
        {"NULL text", CComBSTR(static_cast<LPCOLESTR>(nullptr)), L"", true},
        {"wide text", CComBSTR(L"report"), L"report", false},
        {"empty text", CComBSTR(L""), L"", false},
        {"narrow text", CComBSTR("Border Class"), L"Border Class", false},
        {"narrow non-ASCII", CComBSTR("\xC3\xA9t\xC3\xA9"), L"\u00e9t\u00e9", false},
        {"counted with NUL", CComBSTR(3, kWithNul), std::wstring(kWithNul, 3), false},
        {"sized", CComBSTR(2), std::wstring(2, L'\0'), false},
        {"GUID", CComBSTR(make_guid("868999c9-d258-4a9b-8cc7-77991be68e9a")),
         L"{868999C9-D258-4A9B-8CC7-77991BE68E9A}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.value.m_str == nullptr, c.null);
        EXPECT_EQ(c.value.Length(), c.text.size());
        // Bytes exclude the terminator: L"report" has 6 characters and so 6 * sizeof(OLECHAR)
        // bytes.
        EXPECT_EQ(c.value.ByteLength(), c.text.size() * sizeof(OLECHAR));
        EXPECT_EQ(Text(c.value), c.text);
        CComBSTR copy(c.value);  // copies keep the whole length and NULL stays NULL
        EXPECT_EQ(copy.m_str == nullptr, c.null);
        EXPECT_EQ(Text(copy), c.text);
        if (!c.null) {
            // Two objects sharing one buffer would both free it.
            EXPECT_NE(copy.m_str, c.value.m_str);
        }
    }
}

TEST(AtlBstr, CopyAttachDetach) {
    CComBSTR s(3, kWithNul);
    BSTR copy = s.Copy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(SysStringLen(copy), 3u);
    EXPECT_EQ(copy[2], L'b');

    CComBSTR other;
    other.Attach(copy);  // takes it over
    EXPECT_EQ(other.m_str, copy);
    BSTR detached = other.Detach();
    EXPECT_EQ(other.m_str, nullptr);
    EXPECT_EQ(detached, copy);
    // Detach left other empty, so its destructor frees nothing and this call is the one release of
    // the buffer.
    SysFreeString(detached);

    // The non-null start value shows that CopyTo writes NULL itself for a NULL string, still with
    // S_OK.
    BSTR out = reinterpret_cast<BSTR>(0x1);
    EXPECT_EQ(CComBSTR().CopyTo(&out), S_OK);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(s.CopyTo(static_cast<BSTR*>(nullptr)), E_POINTER);

    VARIANT v;
    VariantInit(&v);
    EXPECT_EQ(s.CopyTo(&v), S_OK);
    EXPECT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(SysStringLen(v.bstrVal), 3u);
    VariantClear(&v);

    CComBSTR moved(std::move(s));
    EXPECT_EQ(s.m_str, nullptr);
    EXPECT_EQ(moved.Length(), 3u);
    moved = moved;  // self-assignment keeps the text
    EXPECT_EQ(moved.Length(), 3u);
    // Freeing the old buffer before copying would read freed memory here, because source and
    // target are the same.
    moved = static_cast<LPCOLESTR>(moved.m_str);  // the same pointer: nothing happens
    EXPECT_EQ(moved.Length(), 3u);
    moved = L"x";
    EXPECT_EQ(Text(moved), L"x");
    moved.Empty();
    EXPECT_FALSE(moved);
}

TEST(AtlBstr, Append) {
    struct Case {
        const char* what;
        HRESULT (*append)(CComBSTR&);
        std::wstring text;
        HRESULT hr;
    };
    // In the "itself" case the source is the very buffer being extended, so it must stay readable
    // until its characters are copied.
    const Case cases[] = {
        {"text", [](CComBSTR& s) { return s.Append(L"def"); }, L"abcdef", S_OK},
        {"NULL text", [](CComBSTR& s) { return s.Append(static_cast<LPCOLESTR>(nullptr)); }, L"abc", S_OK},
        {"character", [](CComBSTR& s) { return s.Append(L'!'); }, L"abc!", S_OK},
        {"narrow", [](CComBSTR& s) { return s.Append("de"); }, L"abcde", S_OK},
        {"counted, NUL kept", [](CComBSTR& s) { return s.Append(kWithNul, 3); }, std::wstring(L"abca\0b", 6), S_OK},
        {"BSTR with NUL", [](CComBSTR& s) { return s.Append(CComBSTR(3, kWithNul)); }, std::wstring(L"abca\0b", 6), S_OK},
        {"itself", [](CComBSTR& s) { return s.AppendBSTR(s.m_str); }, L"abcabc", S_OK},
        {"negative count", [](CComBSTR& s) { return s.Append(L"x", -1); }, L"abc", E_INVALIDARG},
        {"zero count", [](CComBSTR& s) { return s.Append(L"x", 0); }, L"abc", S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CComBSTR s(L"abc");
        EXPECT_EQ(c.append(s), c.hr);
        EXPECT_EQ(Text(s), c.text);
    }
    CComBSTR empty;
    EXPECT_EQ(empty.Append(L"x"), S_OK);  // onto NULL
    empty += L"y";
    empty += CComBSTR(L"z");
    EXPECT_EQ(Text(empty), L"xyz");
}

TEST(AtlBstr, Comparison) {
    const CComBSTR withNul(3, kWithNul);
    struct Case {
        const char* what;
        CComBSTR a;
        CComBSTR b;
        int order;  // sign of a compared with b
    };
    // In the last case both strings hold three characters and agree through the NUL; b sorts
    // before c, giving -1. A comparison that stopped at the NUL would call them equal.
    const Case cases[] = {
        {"equal", CComBSTR(L"abc"), CComBSTR(L"abc"), 0},
        {"NULL and empty", CComBSTR(), CComBSTR(L""), 0},
        {"case matters", CComBSTR(L"abc"), CComBSTR(L"ABC"), 1},
        {"prefix first", CComBSTR(L"ab"), CComBSTR(L"abc"), -1},
        {"past an embedded NUL", withNul, CComBSTR(L"a"), 1},
        {"embedded NUL against text", withNul, CComBSTR(3, L"a\0c"), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.a == c.b, c.order == 0);
        EXPECT_EQ(c.a != c.b, c.order != 0);
        EXPECT_EQ(c.a < c.b, c.order < 0);
        EXPECT_EQ(c.a > c.b, c.order > 0);
    }
    EXPECT_TRUE(CComBSTR(L"abc") == L"abc");
    EXPECT_FALSE(withNul == L"a");  // the text ends at its NUL, the BSTR does not
    EXPECT_TRUE(CComBSTR() == static_cast<LPCOLESTR>(nullptr));
    EXPECT_TRUE(CComBSTR() == nullptr);
    // Against nullptr the pointer decides, although the table treats NULL and empty BSTRs as
    // equal.
    EXPECT_FALSE(CComBSTR(L"") == nullptr);
}

}  // namespace
