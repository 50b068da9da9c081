/*
 * Checks CComVariant, ATL's owning wrapper around VARIANT: how values go in, how ownership of
 * texts and objects moves, how types are converted and how two variants compare. The value and
 * conversion tests loop over a table of cases, with SCOPED_TRACE naming the row that fails.
 * Ownership shows in two ways: a BSTR copy must have another address, and an object's reference
 * count is compared with a baseline read before a variant holds it.
 */
#include <gtest/gtest.h>

#include <string>

#include "atl_test_objects.h"

namespace {

TEST(AtlVariant, ConstructionFromValues) {
    CComObject<CTestObject>* object = nullptr;
    TestObjectSwitches switches;
    ASSERT_EQ(CComObject<CTestObject>::CreateInstance(&object), S_OK);
    // CComObject::CreateInstance answers an object with a count of 0, so this pointer takes the
    // first reference, and its release at the end of the test destroys the object. The baseline is
    // read after that.
    CComPtr<IUnknown> unknown(object->GetUnknown());
    const ULONG refs = RefCount(unknown);
    CY cy;
    cy.int64 = 12345;

    struct Case {
        const char* what;
        CComVariant v;
        VARTYPE vt;
        bool (*check)(const VARIANT&);
    };
    // An explicit VARTYPE is needed where one C++ type serves several tags: an int becomes VT_I4
    // unless VT_ERROR is given, a double VT_R8 unless VT_DATE is given.
    const Case cases[] = {
        {"default", CComVariant(), VT_EMPTY, [](const VARIANT&) { return true; }},
        {"bool", CComVariant(true), VT_BOOL, [](const VARIANT& v) { return v.boolVal == VARIANT_TRUE; }},
        {"int", CComVariant(-5), VT_I4, [](const VARIANT& v) { return v.lVal == -5; }},
        {"error code", CComVariant(int(E_FAIL), VT_ERROR), VT_ERROR, [](const VARIANT& v) { return v.scode == E_FAIL; }},
        {"unsigned", CComVariant(7u), VT_UI4, [](const VARIANT& v) { return v.ulVal == 7u; }},
        {"byte", CComVariant(BYTE(200)), VT_UI1, [](const VARIANT& v) { return v.bVal == 200; }},
        {"short", CComVariant(short(-3)), VT_I2, [](const VARIANT& v) { return v.iVal == -3; }},
        {"64-bit", CComVariant(LONGLONG(1) << 40), VT_I8, [](const VARIANT& v) { return v.llVal == LONGLONG(1) << 40; }},
        {"float", CComVariant(1.5f), VT_R4, [](const VARIANT& v) { return v.fltVal == 1.5f; }},
        {"double", CComVariant(2.25), VT_R8, [](const VARIANT& v) { return v.dblVal == 2.25; }},
        {"date", CComVariant(45000.5, VT_DATE), VT_DATE, [](const VARIANT& v) { return v.date == 45000.5; }},
        {"currency", CComVariant(cy), VT_CY, [](const VARIANT& v) { return v.cyVal.int64 == 12345; }},
        {"text", CComVariant(L"abc"), VT_BSTR,
         [](const VARIANT& v) { return std::wstring(v.bstrVal) == L"abc" && SysStringLen(v.bstrVal) == 3; }},
        {"narrow text", CComVariant("xy"), VT_BSTR, [](const VARIANT& v) { return std::wstring(v.bstrVal) == L"xy"; }},
        {"BSTR with NUL", CComVariant(CComBSTR(3, L"a\0b")), VT_BSTR,
         [](const VARIANT& v) { return SysStringLen(v.bstrVal) == 3 && v.bstrVal[2] == L'b'; }},
        {"object", CComVariant(unknown.p), VT_UNKNOWN, [](const VARIANT& v) { return v.punkVal != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.v.vt, c.vt);
        EXPECT_TRUE(c.check(c.v));
        // Lives for one pass; in the object row it adds a reference that its destructor drops
        // before the count is read below the loop.
        CComVariant copy(c.v);
        EXPECT_EQ(copy.vt, c.vt);
        EXPECT_TRUE(c.check(copy));
        EXPECT_TRUE(copy == c.v);
        if (c.vt == VT_BSTR) {
            EXPECT_NE(copy.bstrVal, c.v.bstrVal);  // a copy of its own
        }
    }
    EXPECT_EQ(RefCount(unknown), refs + 1);  // the object case holds one reference, its copies are gone
}

TEST(AtlVariant, ObjectReferences) {
    TestObjectSwitches switches;
    CComPtr<ITestValue> value;
    ASSERT_EQ(CTestObject::CreateInstance(&value), S_OK);
    const ULONG refs = RefCount(value);
    {
        // Counts through the block: refs + 1 for v, + 2 once w copies it, + 1 after w.Clear(),
        // still + 1 after the move, and back to refs when w is destroyed.
        CComVariant v(static_cast<IUnknown*>(value.p));
        EXPECT_EQ(RefCount(value), refs + 1);
        CComVariant w;
        w = v;
        EXPECT_EQ(RefCount(value), refs + 2);
        EXPECT_EQ(w.Clear(), S_OK);
        EXPECT_EQ(w.vt, VT_EMPTY);
        EXPECT_EQ(RefCount(value), refs + 1);
        w = std::move(v);  // the reference moves
        EXPECT_EQ(v.vt, VT_EMPTY);
        EXPECT_EQ(RefCount(value), refs + 1);
    }
    EXPECT_EQ(RefCount(value), refs);
}

TEST(AtlVariant, AttachDetachCopy) {
    VARIANT raw;
    VariantInit(&raw);
    raw.vt = VT_BSTR;
    raw.bstrVal = SysAllocString(L"owned");
    CComVariant v(5);
    // Attach drops the 5, takes the BSTR over and empties raw, so raw needs no VariantClear.
    EXPECT_EQ(v.Attach(&raw), S_OK);
    EXPECT_EQ(raw.vt, VT_EMPTY);
    EXPECT_EQ(v.vt, VT_BSTR);
    EXPECT_STREQ(v.bstrVal, L"owned");

    VARIANT out;
    VariantInit(&out);
    out.vt = VT_BSTR;
    out.bstrVal = SysAllocString(L"old");  // cleared by Detach
    EXPECT_EQ(v.Detach(&out), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);
    EXPECT_STREQ(out.bstrVal, L"owned");

    EXPECT_EQ(v.Copy(&out), S_OK);
    EXPECT_STREQ(v.bstrVal, L"owned");
    EXPECT_NE(v.bstrVal, out.bstrVal);
    BSTR text = nullptr;
    EXPECT_EQ(v.CopyTo(&text), S_OK);
    EXPECT_STREQ(text, L"owned");
    SysFreeString(text);
    // text still holds the freed address here, so the NULL check below proves that a failed CopyTo
    // writes its output.
    EXPECT_EQ(CComVariant(1).CopyTo(&text), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(text, nullptr);
    VariantClear(&out);

    EXPECT_EQ(v.Attach(nullptr), E_INVALIDARG);
    EXPECT_EQ(v.Detach(nullptr), E_POINTER);
    EXPECT_EQ(v.Copy(nullptr), E_POINTER);
}

TEST(AtlVariant, ChangeType) {
    struct Case {
        const char* what;
        CComVariant from;
        VARTYPE to;
        HRESULT hr;
        CComVariant expected;  // also what is left after a failure
    };
    // true converts to -1 because VARIANT_TRUE is -1, and 100000 overflows VT_I2, whose largest
    // value is 32767. The failing rows expect the source value, since a failed conversion in place
    // must leave the variant as it was.
    const Case cases[] = {
        {"text to int", CComVariant(L"42"), VT_I4, S_OK, CComVariant(42)},
        {"int to text", CComVariant(42), VT_BSTR, S_OK, CComVariant(L"42")},
        {"bool to int", CComVariant(true), VT_I4, S_OK, CComVariant(-1)},
        {"same type", CComVariant(3), VT_I4, S_OK, CComVariant(3)},
        {"not a number", CComVariant(L"abc"), VT_I4, DISP_E_TYPEMISMATCH, CComVariant(L"abc")},
        {"overflow", CComVariant(100000), VT_I2, DISP_E_OVERFLOW, CComVariant(100000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CComVariant v(c.from);
        EXPECT_EQ(v.ChangeType(c.to), c.hr);
        EXPECT_TRUE(v == c.expected);
        CComVariant w;  // from another source
        EXPECT_EQ(w.ChangeType(c.to, &c.from), c.hr);
        if (SUCCEEDED(c.hr)) {
            EXPECT_TRUE(w == c.expected);
        } else {
            // w was empty before the call and must not take over the source's value on failure.
            EXPECT_EQ(w.vt, VT_EMPTY);
        }
    }
}

TEST(AtlVariant, Equality) {
    EXPECT_TRUE(CComVariant(L"a") == CComVariant(L"a"));
    EXPECT_FALSE(CComVariant(L"a") == CComVariant(L"b"));
    EXPECT_FALSE(CComVariant(1) == CComVariant(short(1)));  // another type
    EXPECT_TRUE(CComVariant() == CComVariant());
    // The stored length counts: 3 units against 1, though both read as "a" up to the first NUL.
    EXPECT_FALSE(CComVariant(CComBSTR(3, L"a\0b")) == CComVariant(L"a"));
}

}  // namespace
