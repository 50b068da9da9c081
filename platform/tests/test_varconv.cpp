/*
 * Checks the conversion of VARIANT values between types. Most cases are rows of one table, which a
 * single loop sends through VariantChangeTypeEx and compares with an expected code and value. The
 * other tests cover what a row cannot show: round trips, a destination that survives a failure,
 * source and destination being the same VARIANT, references, reference counts of objects, and the
 * typed entry points. Var releases what its VARIANT holds when it goes out of scope; where a test
 * uses a bare VARIANT or BSTR, it has to free the content itself.
 */
#include <cfloat>
#include <limits>

#include "variant_test_util.h"

namespace {

constexpr LCID GB = LCID_EN_GB;
constexpr LCID US = LCID_EN_US;
constexpr LCID N = LOCALE_NEUTRAL;
// NaN has a one-way path in the table: it is written as the text "NaN", but that text is refused
// as a number. It overflows as an integer and counts as true as a boolean.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The fields stand in the order of the arguments, then the outcome. Val only describes a value;
// the loop builds a new Var from it for each row, so no row can disturb another.
struct ChangeCase {
    // A null string behaves like an empty one, and neither is a number. An empty VARIANT does
    // convert, to 0, false or an empty text, while a null one is refused for every value type that
    // the table tries.
    Val from;
    // An unsupported locale such as 0x0407 fails even where no separator is involved, as with the
    // text "12" or the integer 5. Only the language half counts: 0x10809 is 0x0809, British
    // English, with a sort order in the bits above.
    LCID lcid;
    // In these rows the flags change nothing: with VARIANT_LOCALBOOL or VARIANT_ALPHABOOL the
    // words are still True and False.
    USHORT flags;
    // The kind of failure depends on the target. VT_VARIANT, a by-reference type and the number 15
    // are no targets at all and give DISP_E_BADVARTYPE. An array or an object is a proper type
    // that these sources cannot become, so the code is DISP_E_TYPEMISMATCH.
    VARTYPE to;
    // Malformed and too large are kept apart: "1e" is a type mismatch, while "1e400" is a
    // well-formed number and gives an overflow. Too small is no error, so "1e-400" gives 0 with
    // S_OK.
    HRESULT hr;
    // Rows that expect a failure put EMPTY() here as a filler; the loop does not compare it and
    // checks that the destination is still empty instead.
    Val want;
};

// Ranges are checked after rounding half to even. "255.4" becomes 255 and fits VT_UI1, "255.5"
// becomes 256 and overflows; -128.5 becomes -128 and fits VT_I1, 127.5 becomes 128 and does not.
// Currency rounds the same way in ten-thousandths: "1.23455" is 12345.5 and goes to 12346,
// "1.23445" is 12344.5 and goes to 12344. True is -1 and wraps into unsigned types, 255 in VT_UI1,
// although the integer -1 overflows there. A double is written with an exponent from 1E+15 upwards
// and below 0.0001, a float from 1E+07.
const ChangeCase kChangeCases[] = {
    // text to double: both neutral and en-GB texts, grouping, exponents, spaces
    {S(L"1.5"), GB, 0, VT_R8, S_OK, R8(1.5)},
    {S(L"1.5"), N, 0, VT_R8, S_OK, R8(1.5)},
    {S(L" -1,234.5 "), GB, 0, VT_R8, S_OK, R8(-1234.5)},
    {S(L"1,234,567"), N, 0, VT_R8, S_OK, R8(1234567)},
    {S(L"1E+20"), N, 0, VT_R8, S_OK, R8(1e20)},
    {S(L"1e20"), GB, 0, VT_R8, S_OK, R8(1e20)},
    {S(L"2.5E-3"), GB, 0, VT_R8, S_OK, R8(0.0025)},
    {S(L"+.5"), GB, 0, VT_R8, S_OK, R8(0.5)},
    {S(L"5."), GB, 0, VT_R8, S_OK, R8(5)},
    {S(L"0.1"), GB, 0, VT_R8, S_OK, R8(0.1)},
    {S(L"0.30000000000000004"), GB, 0, VT_R8, S_OK, R8(0.1 + 0.2)},
    {S(L"4.9406564584124654E-324"), GB, 0, VT_R8, S_OK, R8(4.9406564584124654e-324)},
    {S(L"1e-400"), GB, 0, VT_R8, S_OK, R8(0)},
    // The texts written for NaN and the infinities read as no number.
    {S(L"NaN"), GB, 0, VT_R8, DISP_E_TYPEMISMATCH, EMPTY()},
    {S(L" nan "), N, 0, VT_R4, DISP_E_TYPEMISMATCH, EMPTY()},
    {S(L"-Infinity"), GB, 0, VT_R8, DISP_E_TYPEMISMATCH, EMPTY()},
    {S(L"Infinity"), N, 0, VT_R4, DISP_E_TYPEMISMATCH, EMPTY()},
    {S(L"inf"), GB, 0, VT_R8, DISP_E_TYPEMISMATCH, EMPTY()},
    {S(L"1e400"), GB, 0, VT_R8, DISP_E_OVERFLOW, EMPTY()},
    {S(L"1.5x"), GB, 0, VT_R8, DISP_E_TYPEMISMATCH, EMPTY()},
    {S(L"1 2"), GB, 0, VT_R8, DISP_E_TYPEMISMATCH, EMPTY()},
    {S(L",5"), GB, 0, VT_R8, DISP_E_TYPEMISMATCH, EMPTY()},
    {S(L"1,"), GB, 0, VT_R8, DISP_E_TYPEMISMATCH, EMPTY()},
    {S(L"1e"), GB, 0, VT_R8, DISP_E_TYPEMISMATCH, EMPTY()},
    {S(L"."), GB, 0, VT_R8, DISP_E_TYPEMISMATCH, EMPTY()},
    {S(L"1.2.3"), GB, 0, VT_R8, DISP_E_TYPEMISMATCH, EMPTY()},
    {S(L""), GB, 0, VT_R8, DISP_E_TYPEMISMATCH, EMPTY()},
    {NULLSTR(), GB, 0, VT_R8, DISP_E_TYPEMISMATCH, EMPTY()},
    {S(L"12"), 0x0407, 0, VT_R8, DISP_E_UNKNOWNLCID, EMPTY()},
    {S(L"12"), 0x10809, 0, VT_R8, S_OK, R8(12)},  // the sort-order bits do not matter
    {S(L"3.4028235E+38"), GB, 0, VT_R4, S_OK, R4(FLT_MAX)},
    {S(L"1E+39"), GB, 0, VT_R4, DISP_E_OVERFLOW, EMPTY()},

    // text to integers: rounding half to even, ranges
    {S(L"2.5"), GB, 0, VT_I4, S_OK, I4(2)},
    {S(L"3.5"), GB, 0, VT_I4, S_OK, I4(4)},
    {S(L"-2.5"), GB, 0, VT_I4, S_OK, I4(-2)},
    {S(L"2.5000001"), GB, 0, VT_I4, S_OK, I4(3)},
    {S(L"0.5"), GB, 0, VT_I4, S_OK, I4(0)},
    {S(L"1E+2"), GB, 0, VT_I2, S_OK, I2(100)},
    {S(L"2147483647"), N, 0, VT_I4, S_OK, I4(2147483647)},
    {S(L"-2147483648"), N, 0, VT_I4, S_OK, I4(-2147483647 - 1)},
    {S(L"2147483648"), N, 0, VT_I4, DISP_E_OVERFLOW, EMPTY()},
    {S(L"9223372036854775807"), N, 0, VT_I8, S_OK, I8(std::numeric_limits<int64_t>::max())},
    {S(L"9223372036854775808"), N, 0, VT_I8, DISP_E_OVERFLOW, EMPTY()},
    {S(L"18446744073709551615"), N, 0, VT_UI8, S_OK, UI8(std::numeric_limits<uint64_t>::max())},
    {S(L"1E+30"), N, 0, VT_UI8, DISP_E_OVERFLOW, EMPTY()},
    {S(L"255.4"), N, 0, VT_UI1, S_OK, UI1(255)},
    {S(L"255.5"), N, 0, VT_UI1, DISP_E_OVERFLOW, EMPTY()},
    {S(L"-0.4"), N, 0, VT_UI1, S_OK, UI1(0)},
    {S(L"-1"), N, 0, VT_UI1, DISP_E_OVERFLOW, EMPTY()},
    {S(L"-128"), N, 0, VT_I1, S_OK, I1(-128)},
    {S(L"x"), N, 0, VT_I4, DISP_E_TYPEMISMATCH, EMPTY()},

    // text to booleans: the words in any case, then numbers
    {S(L"True"), GB, 0, VT_BOOL, S_OK, BOOL_(true)},
    {S(L" fAlSe "), N, 0, VT_BOOL, S_OK, BOOL_(false)},
    {S(L"TRUE"), GB, VARIANT_LOCALBOOL, VT_BOOL, S_OK, BOOL_(true)},
    {S(L"2.5"), GB, 0, VT_BOOL, S_OK, BOOL_(true)},
    {S(L"0.000"), GB, 0, VT_BOOL, S_OK, BOOL_(false)},
    {S(L"-1"), GB, 0, VT_BOOL, S_OK, BOOL_(true)},
    {S(L"yes"), GB, 0, VT_BOOL, DISP_E_TYPEMISMATCH, EMPTY()},
    {S(L""), GB, 0, VT_BOOL, DISP_E_TYPEMISMATCH, EMPTY()},

    // text to currency and decimal: scale kept, half-even at the last place
    {S(L"0.1"), GB, 0, VT_CY, S_OK, CYV(L"0.1")},
    {S(L"1.23455"), GB, 0, VT_CY, S_OK, CYV(L"1.2346")},
    {S(L"1.23445"), GB, 0, VT_CY, S_OK, CYV(L"1.2344")},
    {S(L"-922337203685477.5808"), GB, 0, VT_CY, S_OK, CYV(L"-922337203685477.5808")},
    {S(L"922337203685477.5808"), GB, 0, VT_CY, DISP_E_OVERFLOW, EMPTY()},
    {S(L"1.50"), GB, 0, VT_DECIMAL, S_OK, DEC(L"1.50")},
    {S(L"79228162514264337593543950335"), GB, 0, VT_DECIMAL, S_OK, DEC(L"79228162514264337593543950335")},
    {S(L"79228162514264337593543950336"), GB, 0, VT_DECIMAL, DISP_E_OVERFLOW, EMPTY()},
    {S(L"1.2345678901234567890123456789012"), GB, 0, VT_DECIMAL, S_OK, DEC(L"1.2345678901234567890123456789")},
    {S(L"1.5E+3"), GB, 0, VT_DECIMAL, S_OK, DEC(L"1500")},

    // numbers to text: shortest round-trip form, OLE exponents
    {R8(1.5), GB, 0, VT_BSTR, S_OK, S(L"1.5")},
    {R8(1e20), GB, 0, VT_BSTR, S_OK, S(L"1E+20")},
    {R8(1.5e-7), GB, 0, VT_BSTR, S_OK, S(L"1.5E-07")},
    {R8(0.1), N, 0, VT_BSTR, S_OK, S(L"0.1")},
    {R8(0.1 + 0.2), GB, 0, VT_BSTR, S_OK, S(L"0.30000000000000004")},
    {R8(123456789012345.0), GB, 0, VT_BSTR, S_OK, S(L"123456789012345")},
    {R8(1e15), GB, 0, VT_BSTR, S_OK, S(L"1E+15")},
    {R8(-0.0001), GB, 0, VT_BSTR, S_OK, S(L"-0.0001")},
    {R8(0.00001), GB, 0, VT_BSTR, S_OK, S(L"1E-05")},
    {R8(1.7976931348623157e308), GB, 0, VT_BSTR, S_OK, S(L"1.7976931348623157E+308")},
    {R8(5e-324), GB, 0, VT_BSTR, S_OK, S(L"5E-324")},
    {R8(-0.0), GB, 0, VT_BSTR, S_OK, S(L"0")},
    {R8(kNaN), GB, 0, VT_BSTR, S_OK, S(L"NaN")},
    {R4(0.1), GB, 0, VT_BSTR, S_OK, S(L"0.1")},
    {R4(1e7), GB, 0, VT_BSTR, S_OK, S(L"1E+07")},
    {R4(1234567), GB, 0, VT_BSTR, S_OK, S(L"1234567")},
    {I4(-5), GB, 0, VT_BSTR, S_OK, S(L"-5")},
    {I1(-128), GB, 0, VT_BSTR, S_OK, S(L"-128")},
    {UI8(std::numeric_limits<uint64_t>::max()), GB, 0, VT_BSTR, S_OK, S(L"18446744073709551615")},
    {I8(std::numeric_limits<int64_t>::min()), GB, 0, VT_BSTR, S_OK, S(L"-9223372036854775808")},
    {BOOL_(true), GB, 0, VT_BSTR, S_OK, S(L"True")},
    {BOOL_(false), GB, 0, VT_BSTR, S_OK, S(L"False")},
    {BOOL_(true), US, VARIANT_ALPHABOOL, VT_BSTR, S_OK, S(L"True")},
    {BOOL_(false), GB, VARIANT_LOCALBOOL, VT_BSTR, S_OK, S(L"False")},
    {CYV(L"1.5"), GB, 0, VT_BSTR, S_OK, S(L"1.5")},
    {CYV(L"-0.0001"), GB, 0, VT_BSTR, S_OK, S(L"-0.0001")},
    {CYV(L"100"), GB, 0, VT_BSTR, S_OK, S(L"100")},
    {DEC(L"1.50"), GB, 0, VT_BSTR, S_OK, S(L"1.50")},
    {DEC(L"-79228162514264337593543950335"), GB, 0, VT_BSTR, S_OK, S(L"-79228162514264337593543950335")},
    {DEC(L"0.0000000000000000000000000001"), GB, 0, VT_BSTR, S_OK, S(L"0.0000000000000000000000000001")},
    {I4(5), 0x0407, 0, VT_BSTR, DISP_E_UNKNOWNLCID, EMPTY()},

    // doubles narrowed to integers: half to even, overflow
    {R8(2.5), GB, 0, VT_I4, S_OK, I4(2)},
    {R8(3.5), GB, 0, VT_I4, S_OK, I4(4)},
    {R8(-2.5), GB, 0, VT_I4, S_OK, I4(-2)},
    {R8(-2.6), GB, 0, VT_I4, S_OK, I4(-3)},
    {R8(127.5), GB, 0, VT_I1, DISP_E_OVERFLOW, EMPTY()},
    {R8(-128.5), GB, 0, VT_I1, S_OK, I1(-128)},
    {R8(kNaN), GB, 0, VT_I4, DISP_E_OVERFLOW, EMPTY()},
    {R8(1e10), GB, 0, VT_I4, DISP_E_OVERFLOW, EMPTY()},
    {R8(4294967295.4), GB, 0, VT_UI4, S_OK, UI4(4294967295)},
    {R8(9223372036854775808.0), GB, 0, VT_I8, DISP_E_OVERFLOW, EMPTY()},
    {R8(1e300), GB, 0, VT_R4, DISP_E_OVERFLOW, EMPTY()},
    {R8(0.1), GB, 0, VT_R4, S_OK, R4(0.1)},

    // integers between widths and signs
    {I4(300), GB, 0, VT_UI1, DISP_E_OVERFLOW, EMPTY()},
    {I4(-1), GB, 0, VT_UI4, DISP_E_OVERFLOW, EMPTY()},
    {I8(-1), GB, 0, VT_UI8, DISP_E_OVERFLOW, EMPTY()},
    {UI4(4294967295), GB, 0, VT_I4, DISP_E_OVERFLOW, EMPTY()},
    {UI4(4294967295), GB, 0, VT_UINT, S_OK, UINT_(4294967295)},
    {UI8(std::numeric_limits<uint64_t>::max()), GB, 0, VT_I8, DISP_E_OVERFLOW, EMPTY()},
    {INT_(-7), GB, 0, VT_I2, S_OK, I2(-7)},
    {I4(5), GB, 0, VT_R8, S_OK, R8(5)},
    {I8(std::numeric_limits<int64_t>::max()), GB, 0, VT_R8, S_OK, R8(9223372036854775807.0)},

    // booleans and numbers
    {BOOL_(true), GB, 0, VT_I4, S_OK, I4(-1)},
    {BOOL_(true), GB, 0, VT_UI1, S_OK, UI1(255)},
    {BOOL_(true), GB, 0, VT_UI2, S_OK, UI2(65535)},
    {BOOL_(true), GB, 0, VT_R8, S_OK, R8(-1)},
    {BOOL_(true), GB, 0, VT_CY, S_OK, CYV(L"-1")},
    {BOOL_(true), GB, 0, VT_DECIMAL, S_OK, DEC(L"-1")},
    {BOOL_(false), GB, 0, VT_I2, S_OK, I2(0)},
    {I4(2), GB, 0, VT_BOOL, S_OK, BOOL_(true)},
    {R8(0.0), GB, 0, VT_BOOL, S_OK, BOOL_(false)},
    {R8(kNaN), GB, 0, VT_BOOL, S_OK, BOOL_(true)},
    {DEC(L"0.00"), GB, 0, VT_BOOL, S_OK, BOOL_(false)},
    {CYV(L"0.0001"), GB, 0, VT_BOOL, S_OK, BOOL_(true)},

    // currency, decimal and doubles
    {R8(1.00005), GB, 0, VT_CY, S_OK, CYV(L"1")},
    {R8(1.00015), GB, 0, VT_CY, S_OK, CYV(L"1.0002")},
    {R8(922337203685477.0), GB, 0, VT_CY, S_OK, CYV(L"922337203685477")},
    {R8(9.3e14), GB, 0, VT_CY, DISP_E_OVERFLOW, EMPTY()},
    {I8(922337203685478), GB, 0, VT_CY, DISP_E_OVERFLOW, EMPTY()},
    {CYV(L"2.5"), GB, 0, VT_I4, S_OK, I4(2)},
    {CYV(L"-2.5"), GB, 0, VT_I4, S_OK, I4(-2)},
    {CYV(L"3.5"), GB, 0, VT_I4, S_OK, I4(4)},
    {CYV(L"1.5"), GB, 0, VT_R8, S_OK, R8(1.5)},
    {CYV(L"1.5"), GB, 0, VT_DECIMAL, S_OK, DEC(L"1.5000")},
    {DEC(L"2.5"), GB, 0, VT_I4, S_OK, I4(2)},
    {DEC(L"1.23456"), GB, 0, VT_CY, S_OK, CYV(L"1.2346")},
    {DEC(L"79228162514264337593543950335"), GB, 0, VT_I8, DISP_E_OVERFLOW, EMPTY()},
    {DEC(L"79228162514264337593543950335"), GB, 0, VT_R8, S_OK, R8(7.9228162514264337593543950335e28)},
    {R8(0.1), GB, 0, VT_DECIMAL, S_OK, DEC(L"0.1")},
    {R8(-1234.5678), GB, 0, VT_DECIMAL, S_OK, DEC(L"-1234.5678")},
    {R8(1e29), GB, 0, VT_DECIMAL, DISP_E_OVERFLOW, EMPTY()},
    {R8(1e-30), GB, 0, VT_DECIMAL, S_OK, DEC(L"0E-28")},

    // dates and numbers share the scale of days
    {I4(5), GB, 0, VT_DATE, S_OK, DT(5)},
    {R8(-657434.5), GB, 0, VT_DATE, S_OK, DT(-657434.5)},
    {R8(3e6), GB, 0, VT_DATE, DISP_E_OVERFLOW, EMPTY()},
    {DT(2.25), GB, 0, VT_R8, S_OK, R8(2.25)},
    {DT(2.5), GB, 0, VT_I4, S_OK, I4(2)},
    {DT(0.5), GB, 0, VT_BOOL, S_OK, BOOL_(true)},

    // empty and null
    {EMPTY(), GB, 0, VT_I4, S_OK, I4(0)},
    {EMPTY(), GB, 0, VT_R8, S_OK, R8(0)},
    {EMPTY(), GB, 0, VT_BOOL, S_OK, BOOL_(false)},
    {EMPTY(), GB, 0, VT_DATE, S_OK, DT(0)},
    {EMPTY(), GB, 0, VT_CY, S_OK, CYV(L"0")},
    {EMPTY(), GB, 0, VT_DECIMAL, S_OK, DEC(L"0")},
    {EMPTY(), GB, 0, VT_BSTR, S_OK, S(L"")},
    {EMPTY(), GB, 0, VT_NULL, S_OK, NUL()},
    {NUL(), GB, 0, VT_I4, DISP_E_TYPEMISMATCH, EMPTY()},
    {NUL(), GB, 0, VT_BSTR, DISP_E_TYPEMISMATCH, EMPTY()},
    {NUL(), GB, 0, VT_EMPTY, S_OK, EMPTY()},
    {NUL(), GB, 0, VT_NULL, S_OK, NUL()},
    {I4(1), GB, 0, VT_NULL, DISP_E_TYPEMISMATCH, EMPTY()},
    {S(L"x"), GB, 0, VT_EMPTY, S_OK, EMPTY()},

    // error codes travel only as 32-bit integers
    {ERR(0x80020004), GB, 0, VT_I4, S_OK, I4(int32_t(0x80020004))},
    {I4(5), GB, 0, VT_ERROR, S_OK, ERR(5)},
    {ERR(5), GB, 0, VT_BSTR, DISP_E_TYPEMISMATCH, EMPTY()},
    {R8(5), GB, 0, VT_ERROR, DISP_E_TYPEMISMATCH, EMPTY()},
    {EMPTY(), GB, 0, VT_ERROR, DISP_E_TYPEMISMATCH, EMPTY()},

    // targets that are no value type
    {I4(1), GB, 0, VT_VARIANT, DISP_E_BADVARTYPE, EMPTY()},
    {I4(1), GB, 0, VT_I4 | VT_BYREF, DISP_E_BADVARTYPE, EMPTY()},
    {I4(1), GB, 0, 15, DISP_E_BADVARTYPE, EMPTY()},
    {I4(1), GB, 0, VT_ARRAY | VT_I4, DISP_E_TYPEMISMATCH, EMPTY()},
    {S(L"1"), GB, 0, VT_DISPATCH, DISP_E_TYPEMISMATCH, EMPTY()},
};

}  // namespace

// The checks inside are EXPECT, so one wrong row does not hide those after it.
TEST(VariantChangeType, ConversionTable) {
    for (const ChangeCase& c : kChangeCases) {
        Var src(c.from);
        // Starts as VT_EMPTY, which is what the failure branch relies on.
        Var dst;
        HRESULT hr = VariantChangeTypeEx(&dst.v, &src.v, c.lcid, c.flags, c.to);
        // The trace names source, target and locale, since the checks share their lines between
        // all rows and a failure would not tell which one it was.
        SCOPED_TRACE("from " + describe(src.v) + " to vt " + std::to_string(c.to) + " lcid " + std::to_string(c.lcid));
        EXPECT_EQ(hr_text(hr), hr_text(c.hr));
        // Both codes must be successes before the values mean anything. If only one is, the row
        // has already failed above, and the other branch still looks at the destination.
        if (SUCCEEDED(c.hr) && SUCCEEDED(hr)) {
            Var want(c.want);
            EXPECT_TRUE(same_value(dst.v, want.v)) << "got " << describe(dst.v) << ", want " << describe(want.v);
        } else {
            EXPECT_EQ(dst.v.vt, VT_EMPTY) << "a failed conversion leaves the destination";
        }
    }
}

// Every double written under en-GB reads back to itself.
TEST(VariantChangeType, DoublesRoundTrip) {
    // The values sit at the edges: the smallest and the largest double, and 1e15 and 1e-5, where
    // the text changes to an exponent. -9007199254740993 lies one beyond 2 to the power of 53, so
    // the compiler has already rounded it to -9007199254740992 before the trip begins.
    const double values[] = {0.1, 1.0 / 3, 2.0 / 3 * 1e-300, 123456.789e10, 5e-324, 1.7976931348623157e308,
                             -9007199254740993.0, 1e15, 1e-5, 0.0001, 6.02214076e23, -2.5e-7};
    for (double d : values)
        for (LCID lcid : {GB, N}) {
            Var src(R8(d)), text, back;
            ASSERT_EQ(VariantChangeTypeEx(&text.v, &src.v, lcid, 0, VT_BSTR), S_OK);
            ASSERT_EQ(VariantChangeTypeEx(&back.v, &text.v, lcid, 0, VT_R8), S_OK) << describe(text.v);
            // The comparison is exact on purpose. The text has to carry enough digits to bring
            // back the same double, and a tolerance would hide a digit lost.
            EXPECT_EQ(back.v.dblVal, d) << describe(text.v);
        }
    // A float takes the same trip through the typed functions. 16777217 is 2 to the power of 24
    // plus 1 and is stored as 16777216; the product, about 5.5e7, is large enough to be written
    // with an exponent.
    float f = 16777217.0f * 3.3f;
    BSTR b = nullptr;
    ASSERT_EQ(VarBstrFromR4(f, GB, 0, &b), S_OK);
    FLOAT back = 0;
    EXPECT_EQ(VarR4FromStr(b, GB, 0, &back), S_OK);
    EXPECT_EQ(back, f);
    SysFreeString(b);
}

TEST(VariantChangeType, FailureLeavesDestination) {
    Var src(S(L"abc"));
    // The destination owns a text beforehand, so a conversion that cleared it before knowing its
    // own result would be noticed.
    Var dst(S(L"kept"));
    EXPECT_EQ(VariantChangeTypeEx(&dst.v, &src.v, GB, 0, VT_I4), DISP_E_TYPEMISMATCH);
    // This has to hold before bstrVal is read, because the union member is only meaningful for
    // VT_BSTR.
    ASSERT_EQ(dst.v.vt, VT_BSTR);
    EXPECT_STREQ(dst.v.bstrVal, L"kept");
}

TEST(VariantChangeType, InPlaceFreesTheOldValue) {
    Var v(S(L"  42 "));
    // Source and destination are the same VARIANT. The text has to be read completely before it is
    // freed, and the number stored after that. The spaces around 42 are skipped.
    ASSERT_EQ(VariantChangeTypeEx(&v.v, &v.v, GB, 0, VT_I4), S_OK);
    EXPECT_EQ(v.v.vt, VT_I4);
    EXPECT_EQ(v.v.lVal, 42);
    ASSERT_EQ(VariantChangeTypeEx(&v.v, &v.v, GB, 0, VT_BSTR), S_OK);
    EXPECT_STREQ(v.v.bstrVal, L"42");
    ASSERT_EQ(VariantChangeType(&v.v, &v.v, 0, VT_BSTR), S_OK);  // same type: a copy in place
    EXPECT_STREQ(v.v.bstrVal, L"42");
}

TEST(VariantChangeType, EmbeddedNulIsNotTrailingSpace) {
    const OLECHAR text[] = {L'1', L'2', 0, L'x'};
    Var v;
    v.v.vt = VT_BSTR;
    // The length is given explicitly because SysAllocString would stop at the embedded nul and
    // leave a plain "12". The converter has to go by the stored length of the string: reading up
    // to the nul would give 12 and S_OK.
    v.v.bstrVal = SysAllocStringLen(text, 4);
    Var out;
    EXPECT_EQ(VariantChangeTypeEx(&out.v, &v.v, GB, 0, VT_I4), DISP_E_TYPEMISMATCH);
}

TEST(VariantChangeType, ByReferenceSources) {
    // These variables stay the property of the test. Each row only points to one of them, and the
    // checks after the loop show that the conversions did not change or free them.
    LONG l = 7;
    BSTR text = SysAllocString(L"2.5");
    DECIMAL dec{};
    ASSERT_EQ(VarDecFromStr(L"-1.25", GB, 0, &dec), S_OK);
    Var inner(S(L"True"));

    struct RefCase {
        VARTYPE vt;
        // The pointer goes into byref as it is, so vt alone tells what it points to; a wrong
        // pairing in a row would read the memory as the wrong type.
        void* ref;
        VARTYPE to;
        Val want;
    } cases[] = {
        {VT_I4 | VT_BYREF, &l, VT_BSTR, S(L"7")},
        {VT_BSTR | VT_BYREF, &text, VT_R8, R8(2.5)},
        {VT_DECIMAL | VT_BYREF, &dec, VT_BSTR, S(L"-1.25")},
        {VT_VARIANT | VT_BYREF, &inner.v, VT_BOOL, BOOL_(true)},
        {VT_VARIANT | VT_BYREF, &inner.v, VT_BSTR, S(L"True")},
    };
    for (const RefCase& c : cases) {
        // A bare VARIANT, because it changes its role: first it only refers to a variable, and
        // after the conversion in place it owns a value, which the VariantClear at the end of the
        // round frees.
        VARIANT src;
        src.vt = c.vt;
        src.byref = c.ref;
        Var out, want(c.want);
        // An ASSERT, since the conversion in place that follows needs a source known to work.
        ASSERT_EQ(VariantChangeTypeEx(&out.v, &src, GB, 0, c.to), S_OK) << c.vt;
        EXPECT_TRUE(same_value(out.v, want.v)) << describe(out.v);
        // In place: the VARIANT becomes a value, the referenced one stays.
        ASSERT_EQ(VariantChangeTypeEx(&src, &src, GB, 0, c.to), S_OK);
        EXPECT_TRUE(same_value(src, want.v));
        VariantClear(&src);
    }
    EXPECT_EQ(l, 7);
    EXPECT_STREQ(text, L"2.5");
    // The rows with VT_VARIANT look through the reference to the text inside. Clearing src
    // afterwards must not reach this string, which inner still owns.
    EXPECT_STREQ(inner.v.bstrVal, L"True");
    SysFreeString(text);

    VARIANT nullRef;
    nullRef.vt = VT_I4 | VT_BYREF;
    nullRef.byref = nullptr;
    Var out;
    // A null reference is refused as a bad argument; it is neither followed nor read as zero.
    EXPECT_EQ(VariantChangeTypeEx(&out.v, &nullRef, GB, 0, VT_I4), E_INVALIDARG);
}

TEST(VariantChangeType, ObjectsAndTheirValueProperty) {
    // The objects live on the stack, so refs is there to be compared: it has to come back to the
    // initial 1 once every holder is gone.
    TestObject obj;
    obj.value.vt = VT_BSTR;
    obj.value.bstrVal = SysAllocString(L"12.5");
    TestObject plain(false);  // answers no IDispatch

    struct ObjCase {
        IUnknown* object;
        // Decides whether the pointer is stored as VT_DISPATCH or VT_UNKNOWN. From an IUnknown the
        // converter first has to ask for IDispatch, which plain refuses.
        VARTYPE as;
        // VARIANT_NOVALUEPROP forbids reading the object's value, so the object that gives 12.5
        // without it ends in a type mismatch.
        USHORT flags;
        VARTYPE to;
        HRESULT hr;
        Val want;
    } cases[] = {
        {&obj, VT_DISPATCH, 0, VT_R8, S_OK, R8(12.5)},
        {&obj, VT_DISPATCH, 0, VT_I4, S_OK, I4(12)},
        {&obj, VT_UNKNOWN, 0, VT_BSTR, S_OK, S(L"12.5")},
        {&obj, VT_DISPATCH, VARIANT_NOVALUEPROP, VT_R8, DISP_E_TYPEMISMATCH, EMPTY()},
        {&plain, VT_UNKNOWN, 0, VT_I4, DISP_E_TYPEMISMATCH, EMPTY()},
        {&plain, VT_UNKNOWN, 0, VT_DISPATCH, DISP_E_TYPEMISMATCH, EMPTY()},
        {nullptr, VT_DISPATCH, 0, VT_I4, DISP_E_TYPEMISMATCH, EMPTY()},
    };
    for (const ObjCase& c : cases) {
        Var src;
        src.v.vt = c.as;
        // punkVal and pdispVal share the same place in the union, so this one assignment serves
        // both object types.
        src.v.punkVal = c.object;
        // src releases its object when it is destroyed, so it needs a reference of its own. The
        // null row has nothing to count.
        if (c.object) c.object->AddRef();
        Var out, want(c.want);
        EXPECT_EQ(hr_text(VariantChangeTypeEx(&out.v, &src.v, GB, c.flags, c.to)), hr_text(c.hr));
        if (SUCCEEDED(c.hr)) {
            EXPECT_TRUE(same_value(out.v, want.v)) << describe(out.v);
        }
    }
    // A missing release, of a queried IDispatch for example, would leave the count above 1.
    EXPECT_EQ(obj.refs, 1);
    EXPECT_EQ(plain.refs, 1);

    // Between the two object types by QueryInterface.
    {
        Var src, out;
        src.v.vt = VT_DISPATCH;
        src.v.pdispVal = &obj;
        obj.AddRef();
        ASSERT_EQ(VariantChangeType(&out.v, &src.v, 0, VT_UNKNOWN), S_OK);
        EXPECT_EQ(out.v.vt, VT_UNKNOWN);
        EXPECT_EQ(out.v.punkVal, static_cast<IUnknown*>(&obj));
        // The three references are the test's own, the one in src and the one in out.
        EXPECT_EQ(obj.refs, 3);
        ASSERT_EQ(VariantChangeType(&out.v, &out.v, 0, VT_DISPATCH), S_OK);
        // In place, the new pointer adds a reference and the old one gives its up, so the sum
        // stays at 3.
        EXPECT_EQ(obj.refs, 3);
        Var empty, none;
        // An empty VARIANT becomes an object type with a null pointer, and this is a success. The
        // reverse does not hold: the table above refuses a null object as an integer.
        ASSERT_EQ(VariantChangeType(&none.v, &empty.v, 0, VT_DISPATCH), S_OK);
        EXPECT_EQ(none.v.vt, VT_DISPATCH);
        EXPECT_EQ(none.v.pdispVal, nullptr);
    }
    EXPECT_EQ(obj.refs, 1);

    // A failing value property gives its own code; one that answers itself ends.
    obj.failure = E_ACCESSDENIED;
    {
        Var src, out;
        src.v.vt = VT_DISPATCH;
        src.v.pdispVal = &obj;
        obj.AddRef();
        // The object's own code comes through unchanged and is not replaced by a type mismatch.
        EXPECT_EQ(VariantChangeType(&out.v, &src.v, 0, VT_I4), E_ACCESSDENIED);
    }
    obj.failure = S_OK;
    // Frees the text "12.5" before the union is overwritten with an object pointer.
    VariantClear(&obj.value);
    obj.value.vt = VT_DISPATCH;
    obj.value.pdispVal = &obj;
    // The object now holds itself through its value, and that pointer needs a reference like any
    // other.
    obj.AddRef();
    {
        Var src, out;
        src.v.vt = VT_DISPATCH;
        src.v.pdispVal = &obj;
        obj.AddRef();
        // Reading the value yields the same object again, so following it until a plain value
        // turns up would never end. The conversion gives up with a mismatch instead.
        EXPECT_EQ(VariantChangeType(&out.v, &src.v, 0, VT_I4), DISP_E_TYPEMISMATCH);
    }
    // Breaks the cycle. Without this the object would keep a reference to itself and the count
    // below would be 2.
    VariantClear(&obj.value);
    EXPECT_EQ(obj.refs, 1);
}

TEST(VarConversions, TextEntryPoints) {
    DOUBLE d = 0;
    EXPECT_EQ(VarR8FromStr(L"1,234.5", GB, 0, &d), S_OK);
    EXPECT_EQ(d, 1234.5);
    // The two null arguments are told apart: missing text is treated as text that is no number, a
    // missing output as a bad argument.
    EXPECT_EQ(VarR8FromStr(nullptr, GB, 0, &d), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(VarR8FromStr(L"1", GB, 0, nullptr), E_INVALIDARG);
    LONG l = 0;
    EXPECT_EQ(VarI4FromStr(L"-17", N, 0, &l), S_OK);
    EXPECT_EQ(l, -17);
    ULONG ul = 0;
    // 4294967296 is 2 to the power of 32, one more than a ULONG holds.
    EXPECT_EQ(VarUI4FromStr(L"4294967296", N, 0, &ul), DISP_E_OVERFLOW);
    LONGLONG ll = 0;
    // The magnitude 9223372036854775808 does not fit a positive LONGLONG, so the sign has to be
    // considered when the range is checked.
    EXPECT_EQ(VarI8FromStr(L"-9223372036854775808", N, 0, &ll), S_OK);
    EXPECT_EQ(ll, std::numeric_limits<int64_t>::min());
    VARIANT_BOOL b = 0;
    EXPECT_EQ(VarBoolFromStr(L"false", GB, VAR_LOCALBOOL, &b), S_OK);
    EXPECT_EQ(b, VARIANT_FALSE);
    BSTR s = nullptr;
    // Written as a subtraction because 2147483648 is too large for an int literal, and the minus
    // sign is applied only afterwards.
    EXPECT_EQ(VarBstrFromI4(-2147483647 - 1, GB, 0, &s), S_OK);
    EXPECT_STREQ(s, L"-2147483648");
    // s is used again for the next result, so each string is freed before the variable is
    // overwritten.
    SysFreeString(s);
    EXPECT_EQ(VarBstrFromR8(2.5, GB, 0, &s), S_OK);
    EXPECT_STREQ(s, L"2.5");
    SysFreeString(s);
    EXPECT_EQ(VarBstrFromBool(VARIANT_TRUE, GB, 0, &s), S_OK);
    EXPECT_STREQ(s, L"True");
    SysFreeString(s);
    EXPECT_EQ(VarBstrFromR8(1, GB, 0, nullptr), E_INVALIDARG);
}
