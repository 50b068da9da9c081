/*
 * Tests who owns what when VARIANTs are cleared, copied and dereferenced. A copy must own its own
 * string, array or object reference, while a VT_BYREF value only points at storage that belongs to
 * someone else. Ownership is observed through pointer inequality and through the count in
 * TestObject, which starts at 1 and must return there. Values held in Var are released at the end
 * of their scope, so inner blocks mark the points where counts are expected to fall. Plain
 * VARIANTs that come to own something are cleared by hand.
 */
#include "variant_test_util.h"

TEST(Variant, CopyDuplicatesStringsWithEmbeddedNulsAndOddLengths) {
    // The zero in the middle ends a C string, so a copy that measured the text that way would keep
    // only the first character of three.
    const OLECHAR text[] = {L'a', 0, L'b'};
    Var src, dst;
    src.v.vt = VT_BSTR;
    src.v.bstrVal = SysAllocStringLen(text, 3);
    ASSERT_EQ(VariantCopy(&dst.v, &src.v), S_OK);
    ASSERT_EQ(dst.v.vt, VT_BSTR);
    EXPECT_NE(dst.v.bstrVal, src.v.bstrVal);
    EXPECT_TRUE(same_value(dst.v, src.v));

    Var odd, oddCopy;
    odd.v.vt = VT_BSTR;
    // Five bytes are no whole number of characters. The copy must go by the byte length, or it
    // would lose or invent a byte.
    odd.v.bstrVal = SysAllocStringByteLen("abcde", 5);
    ASSERT_EQ(VariantCopy(&oddCopy.v, &odd.v), S_OK);
    EXPECT_EQ(SysStringByteLen(oddCopy.v.bstrVal), 5u);

    Var nullText(NULLSTR()), nullCopy;
    ASSERT_EQ(VariantCopy(&nullCopy.v, &nullText.v), S_OK);
    EXPECT_EQ(nullCopy.v.vt, VT_BSTR);
    EXPECT_EQ(nullCopy.v.bstrVal, nullptr);
}

TEST(Variant, CopyOverwritesAndFreesTheDestination) {
    Var src(S(L"new")), dst(S(L"old"));
    ASSERT_EQ(VariantCopy(&dst.v, &src.v), S_OK);
    EXPECT_STREQ(dst.v.bstrVal, L"new");
    // Source and destination are the same here, so freeing the destination before reading the
    // source would destroy the text being copied.
    EXPECT_EQ(VariantCopy(&dst.v, &dst.v), S_OK);  // onto itself
    EXPECT_STREQ(dst.v.bstrVal, L"new");
    // A DECIMAL lies over the whole VARIANT and shares its first two bytes with vt, so both the
    // number and the type have to come through the copy.
    Var dec(DEC(L"-3.25")), decCopy;
    ASSERT_EQ(VariantCopy(&decCopy.v, &dec.v), S_OK);
    EXPECT_TRUE(same_value(decCopy.v, dec.v));
}

TEST(Variant, ObjectsAreCountedAndReleased) {
    TestObject obj;
    {
        Var a, b;
        a.v.vt = VT_UNKNOWN;
        a.v.punkVal = &obj;
        // Storing the pointer takes no reference by itself. This one belongs to a and makes the
        // count 2; the copy makes it 3, clearing b brings it back to 2, and the end of the block
        // to 1.
        obj.AddRef();
        ASSERT_EQ(VariantCopy(&b.v, &a.v), S_OK);
        EXPECT_EQ(obj.refs, 3);
        EXPECT_EQ(VariantClear(&b.v), S_OK);
        EXPECT_EQ(b.v.vt, VT_EMPTY);
        EXPECT_EQ(obj.refs, 2);
    }
    EXPECT_EQ(obj.refs, 1);
    Var nullObject;
    nullObject.v.vt = VT_DISPATCH;
    nullObject.v.pdispVal = nullptr;
    EXPECT_EQ(VariantClear(&nullObject.v), S_OK);
}

TEST(Variant, ClearLeavesReferencedValuesAlone) {
    BSTR text = SysAllocString(L"mine");
    TestObject obj;
    IUnknown* punk = &obj;
    // Clearing these may only reset the type. The string is still read and freed below, and an
    // extra Release would show in the count.
    VARIANT refs[] = {{}, {}};
    refs[0].vt = VT_BSTR | VT_BYREF;
    refs[0].pbstrVal = &text;
    refs[1].vt = VT_UNKNOWN | VT_BYREF;
    refs[1].ppunkVal = &punk;
    for (VARIANT& r : refs) {
        EXPECT_EQ(VariantClear(&r), S_OK);
        EXPECT_EQ(r.vt, VT_EMPTY);
    }
    EXPECT_STREQ(text, L"mine");
    EXPECT_EQ(obj.refs, 1);
    SysFreeString(text);
}

TEST(Variant, BadTypesAreRefused) {
    // These are an unassigned number, a bare VT_VARIANT, empty and null combined with modifiers
    // that need a value, a vector, a record and an unknown code. Each must be refused by clear and
    // by both copies, and the failed clear must leave vt as it was.
    const VARTYPE bad[] = {15, VT_VARIANT, VT_EMPTY | VT_BYREF, VT_NULL | VT_ARRAY, VT_I4 | VT_VECTOR, VT_RECORD, 0x7F};
    for (VARTYPE vt : bad) {
        VARIANT v;
        v.vt = vt;
        v.llVal = 0;
        EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE) << vt;
        EXPECT_EQ(v.vt, vt);
        Var dst;
        EXPECT_EQ(VariantCopy(&dst.v, &v), DISP_E_BADVARTYPE) << vt;
        EXPECT_EQ(VariantCopyInd(&dst.v, &v), DISP_E_BADVARTYPE) << vt;
    }
    EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
    Var v;
    EXPECT_EQ(VariantCopy(nullptr, &v.v), E_INVALIDARG);
    EXPECT_EQ(VariantCopy(&v.v, nullptr), E_INVALIDARG);
}

TEST(Variant, ArraysCopyDeeplyAndClearWholly) {
    TestObject obj;
    SAFEARRAY* psa = SafeArrayCreateVector(VT_VARIANT, 0, 3);
    ASSERT_NE(psa, nullptr);
    Var text(S(L"item")), object;
    object.v.vt = VT_UNKNOWN;
    object.v.punkVal = &obj;
    obj.AddRef();
    LONG i = 0;
    ASSERT_EQ(SafeArrayPutElement(psa, &i, &text.v), S_OK);
    i = 1;
    ASSERT_EQ(SafeArrayPutElement(psa, &i, &object.v), S_OK);
    // One reference each for obj itself, the variable object and the array element, since storing
    // an element copies it.
    EXPECT_EQ(obj.refs, 3);
    {
        Var a, b;
        a.v.vt = VT_ARRAY | VT_VARIANT;
        // From here a owns the array and destroys it at the end of the block, so there is no
        // separate SafeArrayDestroy for psa.
        a.v.parray = psa;
        ASSERT_EQ(VariantCopy(&b.v, &a.v), S_OK);
        EXPECT_NE(b.v.parray, psa);
        EXPECT_EQ(obj.refs, 4);
        Var item;
        i = 0;
        ASSERT_EQ(SafeArrayGetElement(b.v.parray, &i, &item.v), S_OK);
        EXPECT_TRUE(same_value(item.v, text.v));
        EXPECT_NE(item.v.bstrVal, text.v.bstrVal);

        // A locked array stays where it is.
        ASSERT_EQ(SafeArrayLock(b.v.parray), S_OK);
        EXPECT_EQ(VariantClear(&b.v), DISP_E_ARRAYISLOCKED);
        EXPECT_EQ(b.v.vt, VT_ARRAY | VT_VARIANT);
        // The unlock has to come before the block ends, otherwise b could not be cleared and its
        // element would keep a reference. With both arrays gone the count falls from 4 to 2.
        ASSERT_EQ(SafeArrayUnlock(b.v.parray), S_OK);
    }
    EXPECT_EQ(obj.refs, 2);
    VariantClear(&object.v);
    EXPECT_EQ(obj.refs, 1);
}

TEST(Variant, CopyIndResolvesEveryReference) {
    CHAR c = -5;
    SHORT s = -300;
    VARIANT_BOOL b = VARIANT_TRUE;
    LONG l = 123456;
    ULONG ul = 4000000000u;
    LONGLONG ll = -1234567890123LL;
    FLOAT f = 1.5f;
    DOUBLE d = 2.25;
    DATE dt = 45356.5;
    CY cy;
    cy.int64 = 15000;
    DECIMAL dec{};
    ASSERT_EQ(VarDecFromStr(L"-7.125", 0, 0, &dec), S_OK);
    BSTR text = SysAllocString(L"ref");
    SCODE sc = E_FAIL;
    TestObject obj;
    IUnknown* punk = &obj;
    SAFEARRAY* psa = SafeArrayCreateVector(VT_I4, 0, 2);
    Var inner(S(L"inner"));

    // Each row pairs the address of a local with the value expected once the reference is
    // resolved. For VT_VARIANT the result takes the type of the inner variant, not VT_VARIANT.
    struct RefCase {
        VARTYPE vt;
        void* ref;
        Val want;
    } cases[] = {
        {VT_I1, &c, I1(-5)},           {VT_I2, &s, I2(-300)},         {VT_BOOL, &b, BOOL_(true)},
        {VT_I4, &l, I4(123456)},       {VT_UI4, &ul, UI4(4000000000u)}, {VT_I8, &ll, I8(-1234567890123LL)},
        {VT_R4, &f, R4(1.5)},          {VT_R8, &d, R8(2.25)},         {VT_DATE, &dt, DT(45356.5)},
        {VT_CY, &cy, CYV(L"1.5")},     {VT_DECIMAL, &dec, DEC(L"-7.125")}, {VT_BSTR, &text, S(L"ref")},
        {VT_ERROR, &sc, ERR(E_FAIL)},  {VT_VARIANT, &inner.v, S(L"inner")},
    };
    for (const RefCase& rc : cases) {
        VARIANT src;
        src.vt = VARTYPE(rc.vt | VT_BYREF);
        src.byref = rc.ref;
        Var out, want(rc.want);
        ASSERT_EQ(VariantCopyInd(&out.v, &src), S_OK) << rc.vt;
        EXPECT_TRUE(same_value(out.v, want.v)) << rc.vt << ": " << describe(out.v);
        // Source and destination are one, so the pointer has to be read before it is overwritten.
        // Afterwards src holds its own value and, being a plain VARIANT, must be cleared by hand.
        ASSERT_EQ(VariantCopyInd(&src, &src), S_OK) << rc.vt;  // in place
        EXPECT_TRUE(same_value(src, want.v)) << rc.vt;
        VariantClear(&src);
    }
    EXPECT_STREQ(text, L"ref");
    {
        VARIANT src;
        src.vt = VT_UNKNOWN | VT_BYREF;
        src.ppunkVal = &punk;
        Var out;
        ASSERT_EQ(VariantCopyInd(&out.v, &src), S_OK);
        EXPECT_EQ(out.v.vt, VT_UNKNOWN);
        EXPECT_EQ(obj.refs, 2);
    }
    EXPECT_EQ(obj.refs, 1);
    {
        VARIANT src;
        src.vt = VT_ARRAY | VT_I4 | VT_BYREF;
        src.pparray = &psa;
        Var out;
        ASSERT_EQ(VariantCopyInd(&out.v, &src), S_OK);
        EXPECT_EQ(out.v.vt, VT_ARRAY | VT_I4);
        EXPECT_NE(out.v.parray, psa);
    }
    {
        // Only one level of VT_VARIANT reference is followed: a reference to a variant that is
        // itself such a reference is refused.
        VARIANT refToRef;
        refToRef.vt = VT_VARIANT | VT_BYREF;
        refToRef.pvarVal = &inner.v;
        VARIANT outer;
        outer.vt = VT_VARIANT | VT_BYREF;
        outer.pvarVal = &refToRef;
        Var out;
        EXPECT_EQ(VariantCopyInd(&out.v, &outer), E_INVALIDARG);
    }
    SafeArrayDestroy(psa);
    SysFreeString(text);
}
