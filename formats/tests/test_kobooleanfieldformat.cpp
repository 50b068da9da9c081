// The boolean field format: its default, any output format stored, and tags matched exactly.
#include "fieldformats_test_support.h"

namespace field_formats_test {
namespace {

using BooleanFormatTest = FieldFormatsTest;
using I = ITVOBooleanFieldFormat;

LONG OutputOf(I* f) {
    VoBooleanOutputFormatEnum v{};
    EXPECT_EQ(f->get_OutputFormat(&v), S_OK);
    return LONG(v);
}

TEST_F(BooleanFormatTest, DefaultIsSavedByItsTagAndEveryTagRoundTrips) {
    CComPtr<I> f = NewFormat<I>();
    EXPECT_EQ(OutputOf(f), voBooleanOutputFormatTrueOrFalse);
    EXPECT_EQ(f->get_OutputFormat(nullptr), E_POINTER);
    EXPECT_EQ(ChildText(Parse(DomText(f)), L"OutputFormat"), L"TrueOrFalse");
    const std::pair<LONG, const wchar_t*> kTags[] = {
        {0, L"TrueOrFalse"}, {1, L"TOrF"}, {2, L"YesOrNo"}, {3, L"YOrN"}, {4, L"OneOrZero"}};
    for (const auto& [value, tag] : kTags) {
        ASSERT_EQ(f->put_OutputFormat(VoBooleanOutputFormatEnum(value)), S_OK);
        EXPECT_EQ(ChildText(Parse(DomText(f)), L"OutputFormat"), tag);
        CComPtr<I> dom = NewFormat<I>(), sax = NewFormat<I>();
        ASSERT_EQ(sax->put_OutputFormat(VoBooleanOutputFormatEnum((value + 1) % 5)), S_OK);
        ASSERT_EQ(LoadFrom(dom, Element(std::wstring(L"<OutputFormat>") + tag + L"</OutputFormat>")), S_OK);
        ASSERT_EQ(SaxCopy(f, sax), S_OK);
        EXPECT_EQ(OutputOf(dom), value);
        EXPECT_EQ(OutputOf(sax), value);
    }
}

// A value without a tag is stored and read back, but saved as a NULL string (nil, or nothing when
// empty values are omitted), so a reload keeps the loading object's value; so does a tag in
// another letter case.
TEST_F(BooleanFormatTest, ValueWithoutATagAndTagsInAnotherCaseKeepTheLoadingValue) {
    CComPtr<I> f = NewFormat<I>();
    ASSERT_EQ(f->put_OutputFormat(VoBooleanOutputFormatEnum(7)), S_OK);
    EXPECT_EQ(OutputOf(f), 7);
    EXPECT_EQ(ChildText(Parse(DomText(f)), L"OutputFormat"), L"(nil)");
    EXPECT_EQ(ChildText(Parse(DomText(f, PersistFlagOmitEmpty)), L"OutputFormat"), L"(missing)");
    for (bool viaDom : {true, false}) {
        CComPtr<I> loading = NewFormat<I>();
        ASSERT_EQ(loading->put_OutputFormat(voBooleanOutputFormatYesOrNo), S_OK);
        ASSERT_EQ(viaDom ? DomRoundTrip(f, loading) : SaxCopy(f, loading), S_OK);
        EXPECT_EQ(OutputOf(loading), voBooleanOutputFormatYesOrNo) << (viaDom ? "DOM" : "SAX");
    }
    for (const wchar_t* text : {L"yesorno", L"", L"Maybe"}) {
        CComPtr<I> loading = NewFormat<I>();
        ASSERT_EQ(loading->put_OutputFormat(voBooleanOutputFormatOneOrZero), S_OK);
        ASSERT_EQ(LoadFrom(loading, Element(std::wstring(L"<OutputFormat>") + text + L"</OutputFormat>")), S_OK);
        EXPECT_EQ(OutputOf(loading), voBooleanOutputFormatOneOrZero) << Narrow(text);
        ASSERT_EQ(SaxLoad(SaxText(L"BooleanFieldFormat", std::wstring(L"<OutputFormat>") + text + L"</OutputFormat>"),
                          loading),
                  S_OK);
        EXPECT_EQ(OutputOf(loading), voBooleanOutputFormatOneOrZero) << Narrow(text);
    }
}

}  // namespace
}  // namespace field_formats_test
