/*
 * Checks SAFEARRAY behaviour through the public calls: element sizes and bounds, index order in
 * two dimensions, ownership of strings and interface pointers, and by-value copies. Each test
 * builds and destroys its own arrays, so no state passes between tests. Plain values go in by
 * address, while strings and interface pointers are passed as the pointer itself.
 */
#include "variant_test_util.h"

TEST(SafeArray, ElementTypesSizesAndBounds) {
    // The pointer entries at 8 bytes and VT_VARIANT at 24 fit a 64-bit build; 32-bit layouts are
    // smaller.
    struct TypeCase {
        VARTYPE vt;
        UINT size;
    } cases[] = {{VT_I1, 1},  {VT_UI1, 1}, {VT_I2, 2},  {VT_UI2, 2},    {VT_BOOL, 2},     {VT_I4, 4},
                 {VT_UI4, 4}, {VT_INT, 4}, {VT_UINT, 4}, {VT_R4, 4},     {VT_ERROR, 4},    {VT_I8, 8},
                 {VT_UI8, 8}, {VT_R8, 8},  {VT_CY, 8},  {VT_DATE, 8},   {VT_BSTR, 8},     {VT_UNKNOWN, 8},
                 {VT_DISPATCH, 8}, {VT_DECIMAL, 16}, {VT_VARIANT, 24}};
    for (const TypeCase& c : cases) {
        // Five elements from -2 end at -2 + 5 - 1 = 2, so a count mistaken for an upper bound
        // would show.
        SAFEARRAY* psa = SafeArrayCreateVector(c.vt, -2, 5);
        ASSERT_NE(psa, nullptr) << c.vt;
        EXPECT_EQ(SafeArrayGetElemsize(psa), c.size);
        EXPECT_EQ(SafeArrayGetDim(psa), 1u);
        VARTYPE vt = 0;
        EXPECT_EQ(SafeArrayGetVartype(psa, &vt), S_OK);
        EXPECT_EQ(vt, c.vt);
        LONG lo = 0, hi = 0;
        EXPECT_EQ(SafeArrayGetLBound(psa, 1, &lo), S_OK);
        EXPECT_EQ(SafeArrayGetUBound(psa, 1, &hi), S_OK);
        EXPECT_EQ(lo, -2);
        EXPECT_EQ(hi, 2);
        EXPECT_EQ(SafeArrayGetLBound(psa, 2, &lo), DISP_E_BADINDEX);
        EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
    }
    const VARTYPE refused[] = {VT_EMPTY, VT_NULL, VT_RECORD, 15, VT_I4 | VT_BYREF};
    for (VARTYPE vt : refused) EXPECT_EQ(SafeArrayCreateVector(vt, 0, 1), nullptr) << vt;
    // 0x10000 * 0x10000 is 2^32 elements, which wraps to 0 in 32 bits, so an unchecked product
    // would look like an empty array.
    SAFEARRAYBOUND huge[2] = {{0x10000, 0}, {0x10000, 0}};
    EXPECT_EQ(SafeArrayCreate(VT_I4, 2, huge), nullptr);
    EXPECT_EQ(SafeArrayCreate(VT_I4, 0, huge), nullptr);
    // A zero-length array is valid, not a failure: it can be copied, but even index 0, its lower
    // bound, is out of range.
    SAFEARRAY* none = SafeArrayCreateVector(VT_BSTR, 0, 0);
    ASSERT_NE(none, nullptr);
    SAFEARRAY* copy = nullptr;
    EXPECT_EQ(SafeArrayCopy(none, &copy), S_OK);
    SafeArrayDestroy(copy);
    LONG i = 0;
    EXPECT_EQ(SafeArrayPutElement(none, &i, nullptr), DISP_E_BADINDEX);
    SafeArrayDestroy(none);
}

TEST(SafeArray, TwoDimensionsAddressDistinctElements) {
    SAFEARRAYBOUND b[2] = {{2, 1}, {3, 10}};  // rows 1..2, columns 10..12
    SAFEARRAY* psa = SafeArrayCreate(VT_I4, 2, b);
    ASSERT_NE(psa, nullptr);
    LONG lo, hi;
    SafeArrayGetLBound(psa, 1, &lo);
    SafeArrayGetUBound(psa, 1, &hi);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 2);
    SafeArrayGetLBound(psa, 2, &lo);
    SafeArrayGetUBound(psa, 2, &hi);
    EXPECT_EQ(lo, 10);
    EXPECT_EQ(hi, 12);
    // The right-most dimension comes first in an index vector.
    for (LONG row = 1; row <= 2; ++row)
        for (LONG col = 10; col <= 12; ++col) {
            LONG idx[2] = {col, row};
            // Row 1, column 12 gives 112 and row 2, column 10 gives 210. All six values differ, so
            // two index pairs sharing one slot can't both read back correctly.
            LONG v = row * 100 + col;
            ASSERT_EQ(SafeArrayPutElement(psa, idx, &v), S_OK);
        }
    for (LONG row = 1; row <= 2; ++row)
        for (LONG col = 10; col <= 12; ++col) {
            LONG idx[2] = {col, row}, v = 0;
            ASSERT_EQ(SafeArrayGetElement(psa, idx, &v), S_OK);
            EXPECT_EQ(v, row * 100 + col);
        }
    LONG outside[2] = {13, 1};
    LONG v;
    EXPECT_EQ(SafeArrayGetElement(psa, outside, &v), DISP_E_BADINDEX);
    LONG below[2] = {10, 0};
    EXPECT_EQ(SafeArrayPutElement(psa, below, &v), DISP_E_BADINDEX);
    SafeArrayDestroy(psa);
}

TEST(SafeArray, StringAndObjectElementsAreOwned) {
    TestObject obj;
    SAFEARRAY* texts = SafeArrayCreateVector(VT_BSTR, 0, 2);
    SAFEARRAY* objects = SafeArrayCreateVector(VT_UNKNOWN, 0, 2);
    BSTR hello = SysAllocString(L"hello");
    LONG i = 0;
    ASSERT_EQ(SafeArrayPutElement(texts, &i, hello), S_OK);
    ASSERT_EQ(SafeArrayPutElement(texts, &i, hello), S_OK);  // replaces and frees the first copy
    SysFreeString(hello);
    ASSERT_EQ(SafeArrayPutElement(objects, &i, static_cast<IUnknown*>(&obj)), S_OK);
    i = 1;
    ASSERT_EQ(SafeArrayPutElement(objects, &i, static_cast<IUnknown*>(&obj)), S_OK);
    // One reference belongs to the object itself and one to each filled slot: 1 + 2 = 3. Copying
    // the array adds two more, giving 5.
    EXPECT_EQ(obj.refs, 3);

    SAFEARRAY *textCopy = nullptr, *objectCopy = nullptr;
    ASSERT_EQ(SafeArrayCopy(texts, &textCopy), S_OK);
    ASSERT_EQ(SafeArrayCopy(objects, &objectCopy), S_OK);
    EXPECT_EQ(obj.refs, 5);
    BSTR got = nullptr;
    i = 0;
    ASSERT_EQ(SafeArrayGetElement(textCopy, &i, &got), S_OK);
    EXPECT_STREQ(got, L"hello");
    SysFreeString(got);
    i = 1;
    ASSERT_EQ(SafeArrayGetElement(textCopy, &i, &got), S_OK);
    EXPECT_EQ(got, nullptr);
    IUnknown* punk = nullptr;
    ASSERT_EQ(SafeArrayGetElement(objectCopy, &i, &punk), S_OK);
    EXPECT_EQ(punk, static_cast<IUnknown*>(&obj));
    // Reading an interface element adds a reference for the caller; without this release the final
    // count would be 2, not 1.
    punk->Release();

    void* data = nullptr;
    // Access locks the array, so destroying it is refused until the matching unaccess, and a
    // second unaccess has no lock to drop.
    ASSERT_EQ(SafeArrayAccessData(texts, &data), S_OK);
    EXPECT_EQ(SafeArrayDestroy(texts), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(SafeArrayUnaccessData(texts), S_OK);
    EXPECT_EQ(SafeArrayUnaccessData(texts), E_UNEXPECTED);
    EXPECT_EQ(SafeArrayDestroy(texts), S_OK);
    EXPECT_EQ(SafeArrayDestroy(textCopy), S_OK);
    EXPECT_EQ(SafeArrayDestroy(objects), S_OK);
    EXPECT_EQ(SafeArrayDestroy(objectCopy), S_OK);
    EXPECT_EQ(obj.refs, 1);
    EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
    SAFEARRAY* out = reinterpret_cast<SAFEARRAY*>(&obj);
    EXPECT_EQ(SafeArrayCopy(nullptr, &out), S_OK);
    EXPECT_EQ(out, nullptr);
}

TEST(SafeArray, PlainElementsCopyByValue) {
    SAFEARRAY* decs = SafeArrayCreateVector(VT_DECIMAL, 1, 1);
    DECIMAL d{};
    ASSERT_EQ(VarDecFromStr(L"12.345", 0, 0, &d), S_OK);
    LONG i = 1;
    ASSERT_EQ(SafeArrayPutElement(decs, &i, &d), S_OK);
    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(SafeArrayCopy(decs, &copy), S_OK);
    DECIMAL back{};
    ASSERT_EQ(SafeArrayGetElement(copy, &i, &back), S_OK);
    EXPECT_EQ(VarDecCmp(&back, &d), VARCMP_EQ);
    // 12.345 is kept as 12345 with scale 3. The comparison above goes by value, so 12.3450 at
    // scale 4 would pass it but not this.
    EXPECT_EQ(back.scale, 3);
    void* p = nullptr;
    EXPECT_EQ(SafeArrayPtrOfIndex(copy, &i, &p), S_OK);
    // Index 1 is the lower bound, so it maps to offset 0 and not to 16 bytes in.
    EXPECT_EQ(p, copy->pvData);
    SafeArrayDestroy(decs);
    SafeArrayDestroy(copy);
}
