/*
 * Tests the decimal and currency conversions at the edges of their ranges and at rounding ties. A
 * DECIMAL is a sign, a 96-bit magnitude and a scale that counts decimal places; a CY is a 64-bit
 * integer in units of 1/10000. Most decimal inputs are parsed from text by dec, so those checks
 * lean on VarDecFromStr working. Malformed structures are made by changing one field of a valid
 * value.
 */
#include <limits>

#include "variant_test_util.h"

namespace {
// Uses EXPECT because ASSERT needs a function that returns void. After a failed parse the test
// goes on with whatever d holds, so later failures may only follow from this one.
DECIMAL dec(const wchar_t* text) {
    DECIMAL d{};
    EXPECT_EQ(VarDecFromStr(text, LCID_EN_GB, 0, &d), S_OK) << narrow(text, wcslen(text));
    return d;
}
}  // namespace

TEST(VarDecimal, CompareAlignsScalesAndSigns) {
    // Values with different scales have to be brought to one scale first: 123.456 against 123.4561
    // compares 1234560 with 1234561. 79228162514264337593543950335 is 2^96 - 1, the largest
    // magnitude, so it leaves no room for scaling up in 96 bits. A negative zero equals zero
    // whatever its scale.
    struct CmpCase {
        const wchar_t* a;
        const wchar_t* b;
        HRESULT order;
    } cases[] = {
        {L"1.5", L"1.50", VARCMP_EQ},
        {L"0", L"-0.000", VARCMP_EQ},
        {L"-1", L"1", VARCMP_LT},
        {L"0.0000000000000000000000000001", L"0", VARCMP_GT},
        {L"-0.0000000000000000000000000001", L"0", VARCMP_LT},
        {L"10", L"9.99999", VARCMP_GT},
        {L"-10", L"-9.99999", VARCMP_LT},
        {L"123.456", L"123.4561", VARCMP_LT},
        {L"79228162514264337593543950335", L"79228162514264337593543950334", VARCMP_GT},
        {L"7.9228162514264337593543950335", L"7.9228162514264337593543950335", VARCMP_EQ},
    };
    for (const CmpCase& c : cases) {
        DECIMAL a = dec(c.a), b = dec(c.b);
        EXPECT_EQ(VarDecCmp(&a, &b), c.order) << narrow(c.a, wcslen(c.a)) << " vs " << narrow(c.b, wcslen(c.b));
        // Swapping the operands must swap less and greater and leave equal alone, which catches a
        // comparison that treats its two sides differently.
        HRESULT reverse = c.order == VARCMP_LT ? VARCMP_GT : c.order == VARCMP_GT ? VARCMP_LT : VARCMP_EQ;
        EXPECT_EQ(VarDecCmp(&b, &a), reverse);
    }
    DECIMAL bad = dec(L"1");
    // 28 is the largest valid scale.
    bad.scale = 29;
    DECIMAL one = dec(L"1");
    EXPECT_EQ(VarDecCmp(&bad, &one), E_INVALIDARG);
    EXPECT_EQ(VarDecCmp(nullptr, &one), E_INVALIDARG);
}

TEST(VarDecimal, EntryPoints) {
    DECIMAL d{};
    // The result is the short decimal 1 with scale 1, not the long binary expansion of the double
    // nearest to 0.1.
    ASSERT_EQ(VarDecFromR8(0.1, &d), S_OK);
    EXPECT_EQ(d.scale, 1);
    EXPECT_EQ(d.Lo64, 1u);
    EXPECT_EQ(VarDecFromR8(std::numeric_limits<double>::infinity(), &d), DISP_E_OVERFLOW);
    // Written as a subtraction because 2147483648 does not fit an int before the minus is applied.
    // The sign is stored apart, so the magnitude is one more than the largest LONG.
    ASSERT_EQ(VarDecFromI4(-2147483647 - 1, &d), S_OK);
    EXPECT_EQ(d.sign, DECIMAL_NEG);
    EXPECT_EQ(d.Lo64, 2147483648u);
    ASSERT_EQ(VarDecFromI8(std::numeric_limits<int64_t>::min(), &d), S_OK);
    EXPECT_EQ(d.Lo64, 9223372036854775808u);
    ASSERT_EQ(VarDecFromUI8(std::numeric_limits<uint64_t>::max(), &d), S_OK);
    EXPECT_EQ(d.Lo64, std::numeric_limits<uint64_t>::max());
    CY cy;
    cy.int64 = -15000;
    ASSERT_EQ(VarDecFromCy(cy, &d), S_OK);
    DECIMAL want = dec(L"-1.5000");
    // The comparison ignores scale, so the scale of 4 that comes from currency units needs its own
    // check.
    EXPECT_EQ(VarDecCmp(&d, &want), VARCMP_EQ);
    EXPECT_EQ(d.scale, 4);

    DOUBLE r = 0;
    DECIMAL third = dec(L"0.3333333333333333333333333333");
    ASSERT_EQ(VarR8FromDec(&third, &r), S_OK);
    EXPECT_EQ(r, 1.0 / 3);
    LONGLONG ll = 0;
    // The range is judged after rounding: the .4 goes away and leaves exactly the smallest 64-bit
    // value.
    DECIMAL big = dec(L"-9223372036854775808.4");
    ASSERT_EQ(VarI8FromDec(&big, &ll), S_OK);
    EXPECT_EQ(ll, std::numeric_limits<int64_t>::min());
    LONG l = 0;
    DECIMAL half = dec(L"-0.5");
    ASSERT_EQ(VarI4FromDec(&half, &l), S_OK);
    EXPECT_EQ(l, 0);
    DECIMAL bad = dec(L"1");
    // A sign byte must be 0 or DECIMAL_NEG; 1 is neither and makes the value invalid.
    bad.sign = 1;
    EXPECT_EQ(VarR8FromDec(&bad, &r), E_INVALIDARG);

    BSTR b = nullptr;
    DECIMAL tiny = dec(L"-0.0000000000000000000000000001");
    ASSERT_EQ(VarBstrFromDec(&tiny, LCID_EN_GB, 0, &b), S_OK);
    EXPECT_STREQ(b, L"-0.0000000000000000000000000001");
    SysFreeString(b);
    EXPECT_EQ(VarDecFromStr(L"1.5", LCID_EN_GB, 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(VarDecFromStr(L"one", LCID_EN_GB, 0, &d), DISP_E_TYPEMISMATCH);
}

TEST(VarCurrency, EntryPoints) {
    CY cy;
    // The comma groups digits, and 1234.56789 is 12345678.9 units, which rounds up to 12345679.
    ASSERT_EQ(VarCyFromStr(L"1,234.56789", LCID_EN_GB, 0, &cy), S_OK);
    EXPECT_EQ(cy.int64, 12345679);
    ASSERT_EQ(VarCyFromR8(-0.00005, &cy), S_OK);  // a tie rounds to the even 0
    EXPECT_EQ(cy.int64, 0);
    ASSERT_EQ(VarCyFromR8(2.5, &cy), S_OK);
    EXPECT_EQ(cy.int64, 25000);
    EXPECT_EQ(VarCyFromR8(1e300, &cy), DISP_E_OVERFLOW);
    ASSERT_EQ(VarCyFromI4(-2147483647 - 1, &cy), S_OK);
    EXPECT_EQ(cy.int64, -21474836480000LL);
    ASSERT_EQ(VarCyFromI2(10, &cy), S_OK);
    EXPECT_EQ(cy.int64, 100000);
    ASSERT_EQ(VarCyFromI2(-32768, &cy), S_OK);
    EXPECT_EQ(cy.int64, -327680000);
    EXPECT_EQ(VarCyFromI2(1, nullptr), E_INVALIDARG);
    DECIMAL d{};
    // Ties go to the even unit: 0.00005 is half a unit and becomes 0, while 0.00015 is one and a
    // half and becomes 2.
    ASSERT_EQ(VarDecFromStr(L"0.00005", LCID_EN_GB, 0, &d), S_OK);
    ASSERT_EQ(VarCyFromDec(&d, &cy), S_OK);
    EXPECT_EQ(cy.int64, 0);
    ASSERT_EQ(VarDecFromStr(L"0.00015", LCID_EN_GB, 0, &d), S_OK);
    ASSERT_EQ(VarCyFromDec(&d, &cy), S_OK);
    EXPECT_EQ(cy.int64, 2);
    DOUBLE r = 0;
    cy.int64 = std::numeric_limits<int64_t>::max();
    ASSERT_EQ(VarR8FromCy(cy, &r), S_OK);
    EXPECT_EQ(r, 922337203685477.5807);
    LONGLONG ll = 0;
    cy.int64 = 25000;
    ASSERT_EQ(VarI8FromCy(cy, &ll), S_OK);
    EXPECT_EQ(ll, 2);
    BSTR b = nullptr;
    // The magnitude of the smallest value is one more than the largest positive 64-bit integer, so
    // writing its digits cannot rely on negating it in the same type.
    cy.int64 = std::numeric_limits<int64_t>::min();
    ASSERT_EQ(VarBstrFromCy(cy, LCID_EN_GB, 0, &b), S_OK);
    EXPECT_STREQ(b, L"-922337203685477.5808");
    SysFreeString(b);
    EXPECT_EQ(VarCyFromR8(1, nullptr), E_INVALIDARG);
}
