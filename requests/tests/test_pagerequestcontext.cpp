// The page request context: defaults, the flags held as 1 or 0, error information, copies and
// compares, both paths.
#include "request_test_support.h"

namespace {

using PageRequestTest = RequestTest;
using ::NewPage;

// Each number starts at a value that the tests below never expect back, so a getter that answers
// S_OK without writing its out value still fails the later compare. The pointer starts empty, as
// it has to be when its address is handed to a getter.
struct Values {
    CComPtr<ITVORequestContext> request;
    LONG page = -99;
    VARIANT_BOOL incomplete = 0x1234, incompleteCount = 0x1234;
};

// Reads the whole object through its getters. The checks are EXPECT and not ASSERT because gtest's
// fatal checks only work in functions returning void; after a failed getter the start value stays
// in the result.
Values ValuesOf(ITVOPageRequestContext* p) {
    Values v;
    EXPECT_EQ(p->get_RequestContext(&v.request), S_OK);
    EXPECT_EQ(p->get_PageNumber(&v.page), S_OK);
    EXPECT_EQ(p->get_AllowIncompletePage(&v.incomplete), S_OK);
    EXPECT_EQ(p->get_AllowIncompletePageCount(&v.incompleteCount), S_OK);
    return v;
}

// The overload without arguments leaves the object just as its class creates it. The using
// declaration above keeps the global NewPage, which takes the four values, visible beside this
// one; without it this function would hide the other.
CComPtr<ITVOPageRequestContext> NewPage() { return RequestTest::New<ITVOPageRequestContext>(CLSID_PageRequestContext); }

// The names are compared as a whole vector for both the DOM and the SAX save, so their order
// counts as much as their spelling.
const std::vector<std::wstring> kElements = {L"RequestContext", L"PageNumber", L"AllowIncompletePage",
                                             L"AllowIncompletePageCount"};

TEST_F(PageRequestTest, NewPageIsPageOneOfNoRequest) {
    CComPtr<ITVOPageRequestContext> p = NewPage();
    ASSERT_TRUE(p);
    Values v = ValuesOf(p);
    EXPECT_FALSE(v.request);
    EXPECT_EQ(v.page, 1);
    EXPECT_EQ(v.incomplete, VARIANT_FALSE);
    EXPECT_EQ(v.incompleteCount, VARIANT_FALSE);
    // Reads a second time: the first round of getters must not have left a request context behind
    // in the object.
    EXPECT_FALSE(ValuesOf(p).request) << "no getter makes a request context";
    com_test::ExpectClassName(p, L"VireoRuvozov.PageRequestContext");
    // Compared element by element with what SupportedIIDs returns, so the order of this list
    // matters too.
    const std::vector<IID> expected = {IID_IDispatch,    IID_IVOSAXEventHandler,    IID_IVOXmlSerialize,
                                       IID_ISPersistXml, IID_ITVOPageRequestContext, IID_ISupportErrorInfo,
                                       IID_IMarshal,     IID_ITVOObject};
    EXPECT_EQ(SupportedIIDs(p), expected);
    com_test::ExpectErrorInfoOnlyFor(p, IID_ITVOPageRequestContext, {&IID_ITVOObject, &IID_IDispatch});
}

TEST_F(PageRequestTest, FlagsAreHeldAsOneOrZeroAndPagesAsGiven) {
    CComPtr<ITVORequestContext> request = NewRequestWith(L"{T.F} = 1");
    // 1 and 7 are both non-zero but neither is VARIANT_TRUE, which is -1. Both must read back as
    // -1, so the flags are normalized on the way in or out, while the page number -5 passes
    // unchanged.
    CComPtr<ITVOPageRequestContext> p = NewPage(request, -5, VARIANT_BOOL(1), VARIANT_BOOL(7));
    Values v = ValuesOf(p);
    EXPECT_EQ(v.request, request);
    EXPECT_EQ(v.page, -5);
    EXPECT_EQ(v.incomplete, VARIANT_TRUE);
    EXPECT_EQ(v.incompleteCount, VARIANT_TRUE);
    // Zero is accepted like the negative page above: the setter has no lower limit at 1, although
    // a new page starts there.
    EXPECT_EQ(p->put_PageNumber(0), S_OK);
    EXPECT_EQ(ValuesOf(p).page, 0);

    ExpectNullOutAnswer([&] { return p->get_RequestContext(nullptr); }, L"pagerequestcontext", 87, "RequestContext");
    ExpectNullOutAnswer([&] { return p->get_PageNumber(nullptr); }, L"pagerequestcontext", 104, "PageNumber");
    ExpectNullOutAnswer([&] { return p->get_AllowIncompletePage(nullptr); }, nullptr, 0, "AllowIncompletePage");
    ExpectNullOutAnswer([&] { return p->get_AllowIncompletePageCount(nullptr); }, nullptr, 0,
                        "AllowIncompletePageCount");
}

TEST_F(PageRequestTest, CompareAndCopyTakeEveryMember) {
    // Each unequal case below changes one member of this content. The equal case builds its own
    // request context, so equality has to come from content and not from a shared pointer.
    CComPtr<ITVOPageRequestContext> base = NewPage(NewRequestWith(L"a"), 3, VARIANT_TRUE, VARIANT_FALSE);
    const struct {
        const char* what;
        CComPtr<ITVOPageRequestContext> other;
        bool equal;
    } kCases[] = {
        {"same content", NewPage(NewRequestWith(L"a"), 3, VARIANT_TRUE, VARIANT_FALSE), true},
        {"other request", NewPage(NewRequestWith(L"b"), 3, VARIANT_TRUE, VARIANT_FALSE), false},
        {"no request", NewPage(nullptr, 3, VARIANT_TRUE, VARIANT_FALSE), false},
        {"page 4", NewPage(NewRequestWith(L"a"), 4, VARIANT_TRUE, VARIANT_FALSE), false},
        {"complete page only", NewPage(NewRequestWith(L"a"), 3, VARIANT_FALSE, VARIANT_FALSE), false},
        {"incomplete count too", NewPage(NewRequestWith(L"a"), 3, VARIANT_TRUE, VARIANT_TRUE), false},
    };
    for (const auto& c : kCases) {
        // Each pair is compared in both directions, because the two sides may be treated
        // differently. In "no request", for example, the NULL is once in the argument and once in
        // the object asked.
        EXPECT_EQ(Equal<ITVOPageRequestContext>(base, c.other), c.equal) << c.what;
        EXPECT_EQ(Equal<ITVOPageRequestContext>(c.other, base), c.equal) << c.what;
    }
    // Two objects that both hold no request are equal; NULL against NULL is not a difference.
    EXPECT_TRUE(Equal<ITVOPageRequestContext>(NewPage(), NewPage()));
    com_test::ExpectCompareRefusesNull(base, NewPage());

    CComPtr<ITVORequestContext> request = ValuesOf(base).request;
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        // The target starts with another value in every member, so a member that the copy skipped
        // would show as "old", 9 or a swapped flag.
        CComPtr<ITVOPageRequestContext> target = NewPage(NewRequestWith(L"old"), 9, VARIANT_FALSE, VARIANT_TRUE);
        ASSERT_EQ(base->CopyTo(target, deep), S_OK);
        EXPECT_TRUE(Equal<ITVOPageRequestContext>(target, base));
        Values v = ValuesOf(target);
        // VARIANT_TRUE is -1, so !deep is false and the request must be another object; for
        // VARIANT_FALSE it is true and both must hold the same one.
        EXPECT_EQ(SameObject(v.request, request), !deep) << "deep clones, shallow shares";
        EXPECT_EQ(v.page, 3);
        EXPECT_EQ(v.incomplete, VARIANT_TRUE);
        EXPECT_EQ(v.incompleteCount, VARIANT_FALSE);
        // Copying from an object without a request must clear the one the target got from base,
        // not leave it in place.
        ASSERT_EQ(NewPage()->CopyTo(target, deep), S_OK);
        EXPECT_FALSE(ValuesOf(target).request);
    }
}

TEST_F(PageRequestTest, BothPathsCarryThePageAndDifferInWhatAMissingElementDoes) {
    CComPtr<IXMLDOMElement> saved = SavedElement(NewPage());
    EXPECT_EQ(VersionOf(saved), L"2");
    EXPECT_EQ(ChildNames(saved), kElements);
    EXPECT_EQ(ChildText(saved, L"PageNumber"), L"1");
    EXPECT_EQ(ChildText(saved, L"AllowIncompletePage"), L"false");
    EXPECT_EQ(ChildText(saved, L"AllowIncompletePageCount"), L"false");

    // Every member differs from a new page (page 1, flags false, no request), so a round trip that
    // dropped one could not end up equal.
    CComPtr<ITVOPageRequestContext> full = NewPage(NewRequestWith(L"a"), -5, VARIANT_TRUE, VARIANT_TRUE);
    CComPtr<ITVOPageRequestContext> dom = NewPage();
    ASSERT_EQ(DomRoundTrip(full, dom), S_OK);
    EXPECT_TRUE(Equal<ITVOPageRequestContext>(dom, full));
    EXPECT_EQ(ValuesOf(dom).page, -5);
    const std::wstring sax = SaxSave(full);
    EXPECT_EQ(SaxChildNames(sax), kElements);
    CComPtr<ITVOPageRequestContext> fromSax = NewPage();
    ASSERT_EQ(SaxLoad(sax, fromSax), S_OK);
    EXPECT_TRUE(Equal<ITVOPageRequestContext>(fromSax, full));
    // Takes the object loaded by SAX through the DOM path as well, which shows that what one path
    // loads the other can save and load again.
    CComPtr<ITVOPageRequestContext> across = NewPage();
    ASSERT_EQ(DomRoundTrip(fromSax, across), S_OK);
    EXPECT_TRUE(Equal<ITVOPageRequestContext>(across, full));

    // Without "PageNumber": the DOM load gives 0, the SAX load keeps 1.
    CComPtr<ITVOPageRequestContext> domMissing = NewPage(NewRequestWith(L"a"), 1, VARIANT_TRUE, VARIANT_TRUE);
    // The root has no child elements. The load still succeeds and resets everything checked here:
    // the held request goes, the true flag turns false, and the page becomes 0 and not the 1 of a
    // new object.
    ASSERT_EQ(LoadFrom(domMissing, Parse(RootWith(L""))), S_OK);
    Values v = ValuesOf(domMissing);
    EXPECT_EQ(v.page, 0);
    EXPECT_FALSE(v.request);
    EXPECT_EQ(v.incomplete, VARIANT_FALSE);
    CComPtr<ITVOPageRequestContext> saxMissing = NewPage();
    // Only one flag is in the document. It is read as true, while the page stays at the 1 that the
    // new object had before the load.
    ASSERT_EQ(SaxLoad(SaxDocument(L"VireoRuvozov.PageRequestContext",
                                  L"<AllowIncompletePage>true</AllowIncompletePage>"),
                      saxMissing),
              S_OK);
    v = ValuesOf(saxMissing);
    EXPECT_EQ(v.page, 1);
    EXPECT_EQ(v.incomplete, VARIANT_TRUE);
}

}  // namespace
