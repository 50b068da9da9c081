// The report-part fetch options: defaults, the search flag kept as given, copies, compares and
// both paths with the bookmark's element name.
#include "reportparts_test_support.h"

namespace {

using namespace report_parts_test;

using ReportPartFetchOptionsTest = ReportPartsTest;
using I = ITVOReportPartFetchOptions;

struct Values {
    std::wstring bookmark;
    VARIANT_BOOL forward;
    LONG page, size;
    // Compares the flag as a raw number, so 1 and VARIANT_TRUE (-1) differ here while the object's
    // own compare takes them as equal. The tests rely on this to see which of the two is stored.
    bool operator==(const Values&) const = default;
};
Values ValuesOf(I* o) {
    // 42 is no value that these tests store, so a getter that does not write the flag is noticed.
    VARIANT_BOOL forward = 42;
    EXPECT_EQ(o->get_IsSearchForward(&forward), S_OK);
    // The values fill the struct by position, so they must follow the order of its members; page
    // and size are both LONG and could be swapped without a compile error.
    return {StringOf(o, &I::get_BookmarkDataContext), forward, NumberOf(o, &I::get_PageNumber),
            NumberOf(o, &I::get_PageSize)};
}
// gtest finds this by argument lookup, which is why it stands in the same namespace as Values.
// Without it a failed compare would print the struct as raw bytes.
void PrintTo(const Values& v, std::ostream* os) {
    *os << "{" << Narrow(v.bookmark) << ", " << v.forward << ", " << v.page << ", " << v.size << "}";
}

TEST_F(ReportPartFetchOptionsTest, NewOptionsHoldTheDefaultsAndAnswerTheirInterfaces) {
    CComPtr<I> o = Create<I>(CLSID_ReportPartFetchOptions);
    ASSERT_TRUE(o);
    // A new object starts on page 0, with no range of pages set.
    EXPECT_EQ(ValuesOf(o), (Values{L"", VARIANT_FALSE, 0, 0}));
    CComBSTR bookmark;
    EXPECT_EQ(o->get_BookmarkDataContext(&bookmark), S_OK);
    EXPECT_TRUE(bookmark.m_str != nullptr) << "empty, not NULL";
    EXPECT_EQ(o->get_BookmarkDataContext(nullptr), E_POINTER);
    EXPECT_EQ(o->get_IsSearchForward(nullptr), E_POINTER);
    EXPECT_EQ(o->get_PageNumber(nullptr), E_POINTER);
    EXPECT_EQ(o->get_PageSize(nullptr), E_POINTER);
    // The four refused getters answer E_POINTER and leave no error information on the thread.
    EXPECT_FALSE(ThreadHasErrorInfo());
    com_test::ExpectClassName(o, L"VireoRuvozov.ReportPartFetchOptions");
    ExpectInterfaceMap(o,
                       {IID_IDispatch, IID_ITVOReportPartFetchOptions, IID_ISupportErrorInfo, IID_ITVOObject,
                        IID_IVOSAXEventHandler, IID_IVOXmlSerialize, IID_ISPersistXml},
                       {&IID_IMarshal});
    com_test::ExpectErrorInfoOnlyFor(o, IID_ITVOReportPartFetchOptions, {&IID_ITVOReportPartID});
    ExpectDispatchMembers(o, {{L"BookmarkDataContext", 1, L"property Bookmark"},
                              {L"IsSearchForward", 2, L"property SearchForward"},
                              {L"PageNumber", 3, L"property PageNumber"},
                              {L"PageSize", 4, L"property PageSize"},
                              {L"CopyTo", 1002, L"method CopyTo"}});
}

TEST_F(ReportPartFetchOptionsTest, ValuesAreStoredAsGiven) {
    // Nothing is checked or adjusted by the setters: the negative page and size are accepted, and
    // the flag stays 1 and does not become -1.
    CComPtr<I> o = FetchOptions(L"/Group[2]", VARIANT_BOOL(1), -3, -20);
    EXPECT_EQ(ValuesOf(o), (Values{L"/Group[2]", 1, -3, -20})) << "the flag reads back 1";
    CComBSTR withNul;
    // Three characters with a NUL in the middle. Only the "a" before it is kept, the same rule as
    // for the bookmark's URI.
    withNul.Attach(SysAllocStringLen(L"a\0b", 3));
    EXPECT_EQ(o->put_BookmarkDataContext(withNul), S_OK);
    EXPECT_EQ(StringOf(o.p, &I::get_BookmarkDataContext), L"a");
    // NULL is stored as NULL and replaces the earlier text; it does not become an empty string.
    EXPECT_EQ(o->put_BookmarkDataContext(nullptr), S_OK);
    EXPECT_EQ(StringOf(o.p, &I::get_BookmarkDataContext), L"(null)");
}

TEST_F(ReportPartFetchOptionsTest, ComparesTheFlagAsATruthValueAndTheRestExactly) {
    // Each unequal row changes one value. Letter case counts in the bookmark and the sign counts
    // in the page size (10 against -10), while the flag matters only as set or clear.
    const struct {
        const char* what;
        CComPtr<I> a, b;
        bool equal;
    } kCases[] = {
        {"two new ones", Create<I>(CLSID_ReportPartFetchOptions), Create<I>(CLSID_ReportPartFetchOptions), true},
        {"1 against VARIANT_TRUE", FetchOptions(L"b", 1, 1, 10), FetchOptions(L"b", VARIANT_TRUE, 1, 10), true},
        {"flag set against clear", FetchOptions(L"b", 1, 1, 10), FetchOptions(L"b", VARIANT_FALSE, 1, 10), false},
        {"bookmark in other case", FetchOptions(L"b", 0, 1, 10), FetchOptions(L"B", 0, 1, 10), false},
        {"other page", FetchOptions(L"b", 0, 1, 10), FetchOptions(L"b", 0, 2, 10), false},
        {"other page size", FetchOptions(L"b", 0, 1, 10), FetchOptions(L"b", 0, 1, -10), false},
    };
    for (const auto& k : kCases) {
        EXPECT_EQ(com_test::Equal(k.a.p, k.b.p), k.equal) << k.what;
        // The swapped call makes sure that the answer does not depend on which object is asked.
        EXPECT_EQ(com_test::Equal(k.b.p, k.a.p), k.equal) << k.what;
    }
    CComPtr<I> nullBookmark = Create<I>(CLSID_ReportPartFetchOptions);
    ASSERT_EQ(nullBookmark->put_BookmarkDataContext(nullptr), S_OK);
    // The getter keeps NULL and empty apart, but the compare does not.
    EXPECT_TRUE(com_test::Equal(nullBookmark.p, Create<I>(CLSID_ReportPartFetchOptions).p)) << "NULL equals empty";
    com_test::ExpectCompareRefusesNull(nullBookmark, nullBookmark);
}

TEST_F(ReportPartFetchOptionsTest, CopiesHandOverTheFlagAsVariantTrue) {
    // The flag is put as 1 on purpose: only a value other than VARIANT_TRUE can show that the copy
    // converts it.
    CComPtr<I> source = FetchOptions(L"/Country[Canada]", 1, 4, 25);
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        CComPtr<I> target = FetchOptions(L"old", 0, 9, 9);
        ASSERT_EQ(source->CopyTo(target, deep), S_OK);
        // The flag must now be -1 and no longer the 1 of the source. Deep and shallow give the
        // same result, as these options hold values and no child objects.
        EXPECT_EQ(ValuesOf(target), (Values{L"/Country[Canada]", VARIANT_TRUE, 4, 25}));
        CComPtr<I> clone;
        ASSERT_EQ(source->Clone(deep, &clone), S_OK);
        EXPECT_EQ(ValuesOf(clone), ValuesOf(target));
        // Uses the object's own compare, since ValuesOf would differ here: the clone holds -1 and
        // the source still 1.
        EXPECT_TRUE(com_test::Equal(clone.p, source.p));
    }
    EXPECT_EQ(source->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
}

TEST_F(ReportPartFetchOptionsTest, BothPathsNameTheBookmarkBookmark) {
    // The quotes and the "&" test the escaping in both paths, and the negative page shows that the
    // sign survives as text.
    CComPtr<I> source = FetchOptions(L"/Group[\"a&b\"]", 1, -2, 50);
    CComPtr<IXMLDOMElement> saved = Saved(source);
    EXPECT_EQ(VersionOf(saved), L"2");
    EXPECT_EQ(ChildNames(saved), (std::vector<std::wstring>{L"Bookmark", L"IsSearchForward", L"PageNumber", L"PageSize"}));
    EXPECT_EQ(ChildText(saved, L"IsSearchForward"), L"true");
    EXPECT_EQ(ChildText(saved, L"PageNumber"), L"-2");
    const std::wstring sax = SaxSave(source);
    for (const wchar_t* name : {L"<Bookmark>", L"<IsSearchForward>", L"<PageNumber>", L"<PageSize>"})
        EXPECT_NE(sax.find(name), std::wstring::npos) << Narrow(name) << " in " << Narrow(sax);
    // The property's own name must not appear in the saved text, because a load looks for
    // "Bookmark".
    EXPECT_EQ(sax.find(L"BookmarkDataContext"), std::wstring::npos) << Narrow(sax);

    // Written out and not taken from the source: its flag is 1, is saved as "true" and comes back
    // as VARIANT_TRUE.
    const Values expected{L"/Group[\"a&b\"]", VARIANT_TRUE, -2, 50};
    CComPtr<I> viaDom = DomCopy<I>(source, CLSID_ReportPartFetchOptions);
    CComPtr<I> viaSax = SaxCopy<I>(source, CLSID_ReportPartFetchOptions);
    EXPECT_EQ(ValuesOf(viaDom), expected);
    EXPECT_EQ(ValuesOf(viaSax), expected);
    // The SAX copy saved through DOM must give the same text as the source. Flags 1 and -1 both
    // save as "true", so the converted flag makes no difference.
    EXPECT_EQ(XmlOf(Saved(viaSax)), XmlOf(saved)) << "across the paths";
    EXPECT_EQ(ChildText(Saved(Create<I>(CLSID_ReportPartFetchOptions)), L"IsSearchForward"), L"false");
}

TEST_F(ReportPartFetchOptionsTest, MissingElementsResetOnTheDomPathAndKeepOnTheSaxPath) {
    // The first element carries the property name and not the name used in the XML, so the DOM
    // load must pass over it and leave the bookmark empty.
    const std::wstring body = L"<BookmarkDataContext>ignored</BookmarkDataContext><PageSize>30</PageSize>";
    CComPtr<I> dom = FetchOptions(L"kept", VARIANT_TRUE, 7, 8);
    EXPECT_EQ(LoadFrom(dom, Parse(RootWith(body))), S_OK);
    // Starting from "kept", true, 7 and 8, only the size is in the document and becomes 30. The
    // other three fall back to "", false and 0.
    EXPECT_EQ(ValuesOf(dom), (Values{L"", VARIANT_FALSE, 0, 30}));
    CComPtr<I> sax = FetchOptions(L"kept", VARIANT_TRUE, 7, 8);
    EXPECT_EQ(SaxLoad(SaxDocument(L"VireoRuvozov.ReportPartFetchOptions", L"<PageSize>30</PageSize>"), sax), S_OK);
    // From the same start the SAX load changes the size alone: 8 becomes 30 and the other three
    // stay.
    EXPECT_EQ(ValuesOf(sax), (Values{L"kept", VARIANT_TRUE, 7, 30}));
    // Any text but "true" in some letter case reads false.
    for (const auto& [text, forward] : {std::pair{L"TRUE", VARIANT_TRUE}, std::pair{L"1", VARIANT_FALSE},
                                        std::pair{L"yes", VARIANT_FALSE}}) {
        CComPtr<I> o = Create<I>(CLSID_ReportPartFetchOptions);
        EXPECT_EQ(LoadFrom(o, Parse(RootWith(std::wstring(L"<IsSearchForward>") + text + L"</IsSearchForward>"))),
                  S_OK);
        // "TRUE" loads as -1. The text "1" loads as false, although the number 1 put through the
        // setter counts as true in a compare, so text and number follow different rules.
        EXPECT_EQ(ValuesOf(o).forward, forward) << Narrow(text);
    }
}

}  // namespace
