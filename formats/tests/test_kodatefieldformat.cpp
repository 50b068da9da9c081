// The date field format: its defaults, enumerations that take any value, tags matched exactly,
// and what each load does with a missing element.
#include "fieldformats_test_support.h"

namespace field_formats_test {
namespace {

using DateFormatTest = FieldFormatsTest;
using I = ITVODateFieldFormat;

std::vector<LONG> EnumsOf(I* f) {
    VoYearFormatEnum year{};
    VoMonthFormatEnum month{};
    VoDayFormatEnum day{};
    VoDateSystemDefaultTypeEnum system{};
    VoDateOrderEnum order{};
    VoDayOfWeekTypeEnum dowType{};
    VoDayOfWeekPositionEnum dowPosition{};
    VoDateEraTypeEnum era{};
    VoDateCalendarTypeEnum calendar{};
    EXPECT_EQ(f->get_YearFormat(&year), S_OK);
    EXPECT_EQ(f->get_MonthFormat(&month), S_OK);
    EXPECT_EQ(f->get_DayFormat(&day), S_OK);
    EXPECT_EQ(f->get_SystemDefaultType(&system), S_OK);
    EXPECT_EQ(f->get_DateOrder(&order), S_OK);
    EXPECT_EQ(f->get_DayOfWeekType(&dowType), S_OK);
    EXPECT_EQ(f->get_DayOfWeekPosition(&dowPosition), S_OK);
    EXPECT_EQ(f->get_EraType(&era), S_OK);
    EXPECT_EQ(f->get_CalendarType(&calendar), S_OK);
    return {year, month, day, system, order, dowType, dowPosition, era, calendar};
}

std::wstring FirstSeparatorOf(I* f) {
    BSTR b = nullptr;
    EXPECT_EQ(f->get_DateFirstSeparator(&b), S_OK);
    return Text(TakeBstr(b));
}

TEST_F(DateFormatTest, NewFormatHasItsDefaultsAndEnumerationsTakeAnyValue) {
    CComPtr<I> f = NewFormat<I>();
    EXPECT_EQ(EnumsOf(f), (std::vector<LONG>{0, 1, 1, 1, 2, 2, 0, 2, 1}));
    EXPECT_EQ(f->get_YearFormat(nullptr), E_POINTER);
    EXPECT_EQ(f->get_CalendarType(nullptr), E_POINTER);
    const std::wstring saved = DomText(f);
    EXPECT_TRUE(InOrder(saved, {L"<SystemDefaultType>ShortDate<", L"<DateOrder>MonthDayYear<",
                                L"<DayOfWeekType>NoType<", L"<DayOfWeekPosition>LeadingPosition<",
                                L"<CalendarType>GregorianCalendar<"}))
        << Narrow(saved);

    ASSERT_EQ(f->put_DateOrder(VoDateOrderEnum(7)), S_OK);
    ASSERT_EQ(f->put_CalendarType(VoDateCalendarTypeEnum(0)), S_OK);
    const std::vector<LONG> changed = EnumsOf(f);
    EXPECT_EQ(changed[4], 7);
    EXPECT_EQ(changed[8], 0);
}

// A calendar of 0 has no tag: saved with empty values omitted there is no element, and a load of
// that text keeps what the loading object had.
TEST_F(DateFormatTest, CalendarWithoutATagDoesNotSurviveAReload) {
    CComPtr<I> f = NewFormat<I>();
    ASSERT_EQ(f->put_CalendarType(VoDateCalendarTypeEnum(0)), S_OK);
    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(SaveInto(f, root, PersistFlagOmitEmpty), S_OK);
    EXPECT_EQ(ChildText(root, L"CalendarType"), L"(missing)");
    CComPtr<I> loaded = NewFormat<I>();
    ASSERT_EQ(LoadFrom(loaded, Parse(XmlOf(root))), S_OK);
    EXPECT_EQ(EnumsOf(loaded)[8], voDateCalendarTypeGregorianCalendar);
    CComPtr<I> viaSax = NewFormat<I>();
    ASSERT_EQ(SaxCopy(f, viaSax), S_OK);
    EXPECT_EQ(EnumsOf(viaSax)[8], voDateCalendarTypeGregorianCalendar);
}

TEST_F(DateFormatTest, MissingElementsAndTagsInAnotherCase) {
    // A missing separator loads empty on the DOM (not "/"), kept on SAX.
    CComPtr<I> dom = NewFormat<I>(), sax = NewFormat<I>();
    ASSERT_EQ(LoadFrom(dom, Element(L"")), S_OK);
    ASSERT_EQ(SaxLoad(SaxText(L"DateFieldFormat", L""), sax), S_OK);
    EXPECT_EQ(FirstSeparatorOf(dom), L"");
    EXPECT_EQ(FirstSeparatorOf(sax), L"/");
    EXPECT_EQ(EnumsOf(dom), EnumsOf(NewFormat<I>()));

    // A tag that matches only when case is ignored keeps the value held; the exact one is taken.
    CComPtr<I> f = NewFormat<I>();
    ASSERT_EQ(f->put_DateOrder(voDateOrderYearMonthDay), S_OK);
    ASSERT_EQ(LoadFrom(f, Element(L"<DateOrder>daymonthyear</DateOrder><DayOfWeekType>LongType</DayOfWeekType>"
                                  L"<SystemDefaultType>LongDate</SystemDefaultType>"
                                  L"<EraType>ShortEra</EraType><CalendarType>ThaiCalendar</CalendarType>")),
              S_OK);
    const std::vector<LONG> v = EnumsOf(f);
    EXPECT_EQ(v[4], voDateOrderYearMonthDay);
    EXPECT_EQ(v[5], voDayOfWeekTypeLong);
    EXPECT_EQ(v[3], voDateSystemDefaultTypeUseLongDate);
    EXPECT_EQ(v[7], voDateEraTypeShortEra);
    EXPECT_EQ(v[8], voDateCalendarTypeThaiCalendar);
}

}  // namespace
}  // namespace field_formats_test
