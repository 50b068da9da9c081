// The time field format: its defaults, independent enumerations, the tags that begin with a digit,
// and what each load does with a missing element.
#include "fieldformats_test_support.h"

namespace field_formats_test {
namespace {

using TimeFormatTest = FieldFormatsTest;
using I = ITVOTimeFieldFormat;

std::vector<LONG> EnumsOf(I* f) {
    VoTimeBaseEnum base{};
    VoAMPMFormatEnum ampm{};
    VoHourFormatEnum hour{};
    VoMinuteFormatEnum minute{};
    VoSecondFormatEnum second{};
    EXPECT_EQ(f->get_TimeBase(&base), S_OK);
    EXPECT_EQ(f->get_AMPMFormat(&ampm), S_OK);
    EXPECT_EQ(f->get_HourFormat(&hour), S_OK);
    EXPECT_EQ(f->get_MinuteFormat(&minute), S_OK);
    EXPECT_EQ(f->get_SecondFormat(&second), S_OK);
    return {base, ampm, hour, minute, second};
}

std::wstring AMOf(I* f) {
    BSTR b = nullptr;
    EXPECT_EQ(f->get_AMString(&b), S_OK);
    return Text(TakeBstr(b));
}

TEST_F(TimeFormatTest, NewFormatHasItsDefaultsAndTheTimeBaseChangesNothingElse) {
    CComPtr<I> f = NewFormat<I>();
    EXPECT_EQ(EnumsOf(f), (std::vector<LONG>{0, 1, 0, 0, 0}));
    EXPECT_EQ(AMOf(f), L" AM");
    EXPECT_EQ(f->get_TimeBase(nullptr), E_POINTER);
    ASSERT_EQ(f->put_TimeBase(voTimeBase24Hour), S_OK);
    EXPECT_EQ(EnumsOf(f), (std::vector<LONG>{1, 1, 0, 0, 0}));
    EXPECT_EQ(AMOf(f), L" AM");
    // "24Hour" goes and comes back; in lower case it is no tag.
    EXPECT_EQ(ChildText(Parse(DomText(f)), L"TimeBase"), L"24Hour");
    CComPtr<I> loaded = NewFormat<I>();
    ASSERT_EQ(DomRoundTrip(f, loaded), S_OK);
    EXPECT_EQ(EnumsOf(loaded)[0], 1);
    ASSERT_EQ(LoadFrom(loaded, Element(L"<TimeBase>12hour</TimeBase>")), S_OK);
    EXPECT_EQ(EnumsOf(loaded)[0], 1);
    ASSERT_EQ(LoadFrom(loaded, Element(L"<TimeBase>12Hour</TimeBase>")), S_OK);
    EXPECT_EQ(EnumsOf(loaded)[0], 0);
}

TEST_F(TimeFormatTest, ValueWithoutATagAndMissingElements) {
    CComPtr<I> f = NewFormat<I>();
    ASSERT_EQ(f->put_HourFormat(VoHourFormatEnum(5)), S_OK);
    EXPECT_EQ(EnumsOf(f)[2], 5);
    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(SaveInto(f, root, PersistFlagOmitEmpty), S_OK);
    EXPECT_EQ(ChildText(root, L"HourFormat"), L"(missing)");
    CComPtr<I> loaded = NewFormat<I>();
    ASSERT_EQ(LoadFrom(loaded, Parse(XmlOf(root))), S_OK);
    EXPECT_EQ(EnumsOf(loaded)[2], 0);

    // A missing AM string loads empty on the DOM, kept on SAX.
    CComPtr<I> dom = NewFormat<I>(), sax = NewFormat<I>();
    ASSERT_EQ(LoadFrom(dom, Element(L"")), S_OK);
    ASSERT_EQ(SaxLoad(SaxText(L"TimeFieldFormat", L""), sax), S_OK);
    EXPECT_EQ(AMOf(dom), L"");
    EXPECT_EQ(AMOf(sax), L" AM");
    EXPECT_EQ(EnumsOf(dom), EnumsOf(NewFormat<I>()));

    // The leading blank is part of the text: " PM" and "PM" differ.
    CComPtr<I> blank = NewFormat<I>(), bare = NewFormat<I>();
    ASSERT_EQ(bare->put_PMString(CComBSTR(L"PM")), S_OK);
    EXPECT_FALSE(Equal<I>(blank, bare));
    EXPECT_EQ(ChildText(Parse(DomText(blank)), L"PMString"), L" PM");
}

}  // namespace
}  // namespace field_formats_test
