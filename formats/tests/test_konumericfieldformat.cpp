// The numeric field format: its defaults, the range of the decimal places, switches held as
// bytes, enumerations without a tag, what each load does with a missing element, and decimal
// places outside the setter's range that only a load can give, which copies and clones carry.
#include "fieldformats_test_support.h"

namespace field_formats_test {
namespace {

using NumericFormatTest = FieldFormatsTest;
using I = ITVONumericFieldFormat;

struct Numbers {
    LONG places, rounding, negative, currencySymbol, currencyPosition;
    VARIANT_BOOL leadZero, suppressIfZero, thousands, onePerPage, reverse;
};

Numbers NumbersOf(I* f) {
    Numbers n{};
    VoRoundingTypeEnum rounding{};
    VoNegativeTypeEnum negative{};
    VoCurrencySymbolTypeEnum symbol{};
    VoCurrencyPositionFormatEnum position{};
    EXPECT_EQ(f->get_NDecimalPlaces(&n.places), S_OK);
    EXPECT_EQ(f->get_RoundingFormat(&rounding), S_OK);
    EXPECT_EQ(f->get_NegativeFormat(&negative), S_OK);
    EXPECT_EQ(f->get_CurrencySymbolFormat(&symbol), S_OK);
    EXPECT_EQ(f->get_CurrencyPosition(&position), S_OK);
    EXPECT_EQ(f->get_EnableUseLeadZero(&n.leadZero), S_OK);
    EXPECT_EQ(f->get_EnableSuppressIfZero(&n.suppressIfZero), S_OK);
    EXPECT_EQ(f->get_ThousandsSeparator(&n.thousands), S_OK);
    EXPECT_EQ(f->get_OneCurrencySymbolPerPage(&n.onePerPage), S_OK);
    EXPECT_EQ(f->get_DisplayReverseSign(&n.reverse), S_OK);
    n.rounding = rounding;
    n.negative = negative;
    n.currencySymbol = symbol;
    n.currencyPosition = position;
    return n;
}

LONG PlacesOf(I* f) {
    LONG v = -99;
    EXPECT_EQ(f->get_NDecimalPlaces(&v), S_OK);
    return v;
}

TEST_F(NumericFormatTest, NewFormatHasItsDefaults) {
    CComPtr<I> f = NewFormat<I>();
    const Numbers n = NumbersOf(f);
    EXPECT_EQ(n.places, 2);
    EXPECT_EQ(n.rounding, voRoundingTypeRoundToHundredth);
    EXPECT_EQ(n.negative, voNegativeTypeLeadingMinus);
    EXPECT_EQ(n.currencySymbol, 0);
    EXPECT_EQ(n.currencyPosition, 0);
    EXPECT_EQ(n.thousands, VARIANT_TRUE);
    for (VARIANT_BOOL b : {n.leadZero, n.suppressIfZero, n.onePerPage, n.reverse}) EXPECT_EQ(b, VARIANT_FALSE);
    EXPECT_EQ(f->get_NDecimalPlaces(nullptr), E_POINTER);
    EXPECT_EQ(f->get_RoundingFormat(nullptr), E_POINTER);
    EXPECT_EQ(f->get_ThousandsSeparator(nullptr), E_POINTER);
    EXPECT_EQ(f->get_CurrencyPosition(nullptr), E_POINTER);
}

// 0 to 10 only; a refused value leaves the old one, without error information. The switches
// store whether the value is non-zero.
TEST_F(NumericFormatTest, DecimalPlacesAreCheckedAndSwitchesNormalised) {
    CComPtr<I> f = NewFormat<I>();
    const struct {
        LONG value;
        HRESULT hr;
        LONG after;
    } kCases[] = {{10, S_OK, 10}, {11, E_INVALIDARG, 10}, {-1, E_INVALIDARG, 10},
                  {LONG(0x80000000), E_INVALIDARG, 10}, {0, S_OK, 0}, {2147483647, E_INVALIDARG, 0}};
    for (const auto& c : kCases) {
        SetErrorInfo(0, nullptr);
        EXPECT_EQ(f->put_NDecimalPlaces(c.value), c.hr) << c.value;
        EXPECT_FALSE(TakeErrorReport().present) << c.value;
        EXPECT_EQ(PlacesOf(f), c.after) << c.value;
    }
    ASSERT_EQ(f->put_EnableUseLeadZero(1), S_OK);
    ASSERT_EQ(f->put_ThousandsSeparator(0), S_OK);
    ASSERT_EQ(f->put_DisplayReverseSign(VARIANT_BOOL(0x1234)), S_OK);
    const Numbers n = NumbersOf(f);
    EXPECT_EQ(n.leadZero, VARIANT_TRUE);
    EXPECT_EQ(n.thousands, VARIANT_FALSE);
    EXPECT_EQ(n.reverse, VARIANT_TRUE);
    // Enumerations take any value.
    ASSERT_EQ(f->put_NegativeFormat(VoNegativeTypeEnum(42)), S_OK);
    ASSERT_EQ(f->put_CurrencySymbolFormat(VoCurrencySymbolTypeEnum(-3)), S_OK);
    EXPECT_EQ(NumbersOf(f).negative, 42);
    EXPECT_EQ(NumbersOf(f).currencySymbol, -3);
}

// A DOM load gives false for a missing switch and 0 for missing places, and keeps an
// enumeration; on the SAX path the same omissions keep every value.
TEST_F(NumericFormatTest, MissingElementsOnEachPath) {
    CComPtr<I> dom = NewFormat<I>();
    ASSERT_EQ(LoadFrom(dom, Element(L"")), S_OK);
    Numbers n = NumbersOf(dom);
    EXPECT_EQ(n.thousands, VARIANT_FALSE);
    EXPECT_EQ(n.places, 0);
    EXPECT_EQ(n.rounding, voRoundingTypeRoundToHundredth);
    EXPECT_EQ(n.negative, voNegativeTypeLeadingMinus);

    CComPtr<I> sax = NewFormat<I>();
    ASSERT_EQ(SaxLoad(SaxText(L"NumericFieldFormat", L""), sax), S_OK);
    n = NumbersOf(sax);
    EXPECT_EQ(n.thousands, VARIANT_TRUE);
    EXPECT_EQ(n.places, 2);
    EXPECT_EQ(n.rounding, voRoundingTypeRoundToHundredth);

    // Every tag of the four enumerations goes both ways; the places text must be a number.
    CComPtr<I> tags = NewFormat<I>();
    ASSERT_EQ(LoadFrom(tags, Element(L"<CurrencySymbolFormat>FixedSymbol</CurrencySymbolFormat>"
                                     L"<RoundingFormat>Million</RoundingFormat>"
                                     L"<NegativeFormat>TrailingMinus</NegativeFormat>"
                                     L"<CurrencyPosition>LeadingCurrencyOutsideNegative</CurrencyPosition>")),
              S_OK);
    n = NumbersOf(tags);
    EXPECT_EQ(n.currencySymbol, voCurrencySymbolTypeFixedSymbol);
    EXPECT_EQ(n.rounding, voRoundingTypeRoundToMillion);
    EXPECT_EQ(n.negative, voNegativeTypeTrailingMinus);
    EXPECT_EQ(n.currencyPosition, voCurrencyPositionFormatLeadingCurrencyOutsideNegative);
    EXPECT_TRUE(FAILED(LoadFrom(NewFormat<I>(), Element(L"<NDecimalPlaces>two</NDecimalPlaces>"))));
}

// A rounding of 0 has no tag: saved with empty values omitted it is not written, and a load of
// that text keeps what the loading object had.
TEST_F(NumericFormatTest, RoundingWithoutATagDoesNotSurviveAReload) {
    CComPtr<I> f = NewFormat<I>();
    ASSERT_EQ(f->put_RoundingFormat(VoRoundingTypeEnum(0)), S_OK);
    EXPECT_EQ(NumbersOf(f).rounding, 0);
    EXPECT_EQ(ChildText(Parse(DomText(f, PersistFlagOmitEmpty)), L"RoundingFormat"), L"(missing)");
    EXPECT_EQ(ChildText(Parse(DomText(f)), L"RoundingFormat"), L"(nil)");
    CComPtr<I> loading = NewFormat<I>();
    ASSERT_EQ(loading->put_RoundingFormat(voRoundingTypeRoundToTen), S_OK);
    ASSERT_EQ(DomRoundTrip(f, loading), S_OK);
    EXPECT_EQ(NumbersOf(loading).rounding, voRoundingTypeRoundToTen);
    EXPECT_FALSE(Equal<I>(loading, f));
}

// Decimal places that only a load stores (above 10 or negative) go with every copy onto another
// numeric format and with every clone, so that a loaded format always clones and equals its
// clone; callers still cannot set them.
TEST_F(NumericFormatTest, LoadedDecimalPlacesOutsideTheRangeAreCopiedAsHeld) {
    for (LONG loadedPlaces : {12, -1}) {
        const std::wstring body = L"<CurrencySymbolFormat>FixedSymbol</CurrencySymbolFormat><NDecimalPlaces>" +
                                  std::to_wstring(loadedPlaces) + L"</NDecimalPlaces><UseLeadZero>true</UseLeadZero>";
        for (bool viaDom : {true, false}) {
            SCOPED_TRACE(std::to_string(loadedPlaces) + (viaDom ? " DOM" : " SAX"));
            CComPtr<I> loaded = NewFormat<I>();
            ASSERT_EQ(viaDom ? LoadFrom(loaded, Element(body)) : SaxLoad(SaxText(L"NumericFieldFormat", body), loaded),
                      S_OK);
            EXPECT_EQ(PlacesOf(loaded), loadedPlaces);
            for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
                CComPtr<I> clone;
                ASSERT_EQ(loaded->Clone(deep, &clone), S_OK);
                EXPECT_EQ(PlacesOf(clone), loadedPlaces);
                EXPECT_TRUE(Equal<I>(clone, loaded));
                EXPECT_TRUE(Equal<I>(loaded, clone));
            }
            CComPtr<I> target = Populated<I>();
            ASSERT_EQ(loaded->CopyTo(target, VARIANT_TRUE), S_OK);
            EXPECT_EQ(PlacesOf(target), loadedPlaces);
            EXPECT_EQ(NumbersOf(target).leadZero, VARIANT_TRUE);
            EXPECT_EQ(target->put_NDecimalPlaces(loadedPlaces), E_INVALIDARG);
            EXPECT_EQ(PlacesOf(target), loadedPlaces);

            // Inside a field format too: the field format's clone carries it.
            CComPtr<ITVOFieldFormat> owner = Create<ITVOFieldFormat>(CLSID_FieldFormat);
            ASSERT_EQ(owner->put_NumericFormat(loaded), S_OK);
            CComPtr<ITVOFieldFormat> ownerClone;
            ASSERT_EQ(owner->Clone(VARIANT_TRUE, &ownerClone), S_OK);
            EXPECT_TRUE(Equal<ITVOFieldFormat>(ownerClone, owner));
            EXPECT_EQ(DomText(ownerClone), DomText(owner));
        }
    }
}

}  // namespace
}  // namespace field_formats_test
