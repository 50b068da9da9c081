// The drill-down request context: defaults, error information, copies and compares (through the
// page request down to its request context), both paths.
#include "request_test_support.h"

namespace {

using DrillDownRequestTest = RequestTest;

struct Values {
    CComPtr<ITVOPageRequestContext> page;
    LONG x = -99, y = -99;
};

Values ValuesOf(ITVODrillDownRequestContext* d) {
    Values v;
    EXPECT_EQ(d->get_PageRequestContext(&v.page), S_OK);
    EXPECT_EQ(d->get_XPosition(&v.x), S_OK);
    EXPECT_EQ(d->get_YPosition(&v.y), S_OK);
    return v;
}

CComPtr<ITVODrillDownRequestContext> NewDrill(ITVOPageRequestContext* page = nullptr, LONG x = 0, LONG y = 0) {
    CComPtr<ITVODrillDownRequestContext> d =
        RequestTest::New<ITVODrillDownRequestContext>(CLSID_DrillDownRequestContext);
    EXPECT_EQ(d->put_PageRequestContext(page), S_OK);
    EXPECT_EQ(d->put_XPosition(x), S_OK);
    EXPECT_EQ(d->put_YPosition(y), S_OK);
    return d;
}

CComPtr<ITVOPageRequestContext> PageWith(const wchar_t* formula, LONG page = 2) {
    return NewPage(NewRequestWith(formula), page, VARIANT_FALSE, VARIANT_FALSE);
}

const std::vector<std::wstring> kElements = {L"PageRequestContext", L"XPosition", L"YPosition"};

TEST_F(DrillDownRequestTest, NewDrillDownIsAtTheOriginOfNoPage) {
    CComPtr<ITVODrillDownRequestContext> d = New<ITVODrillDownRequestContext>(CLSID_DrillDownRequestContext);
    ASSERT_TRUE(d);
    Values v = ValuesOf(d);
    EXPECT_FALSE(v.page);
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, 0);
    com_test::ExpectClassName(d, L"VireoRuvozov.DrillDownRequestContext");
    const std::vector<IID> expected = {IID_IDispatch,       IID_ITVODrillDownRequestContext, IID_IVOSAXEventHandler,
                                       IID_IVOXmlSerialize, IID_ISPersistXml,                IID_ISupportErrorInfo,
                                       IID_IMarshal,        IID_ITVOObject};
    EXPECT_EQ(SupportedIIDs(d), expected);
    com_test::ExpectErrorInfoOnlyFor(d, IID_ITVODrillDownRequestContext, {&IID_ITVOObject, &IID_IDispatch});

    ExpectNullOutAnswer([&] { return d->get_PageRequestContext(nullptr); }, L"drilldownrequestcontext", 85,
                        "PageRequestContext");
    ExpectNullOutAnswer([&] { return d->get_XPosition(nullptr); }, L"drilldownrequestcontext", 102, "XPosition");
    ExpectNullOutAnswer([&] { return d->get_YPosition(nullptr); }, L"drilldownrequestcontext", 123, "YPosition");
}

TEST_F(DrillDownRequestTest, CompareAndCopyReachThroughThePage) {
    CComPtr<ITVODrillDownRequestContext> base = NewDrill(PageWith(L"a"), 100, -40);
    const struct {
        const char* what;
        CComPtr<ITVODrillDownRequestContext> other;
        bool equal;
    } kCases[] = {
        {"same content", NewDrill(PageWith(L"a"), 100, -40), true},
        {"other request under the page", NewDrill(PageWith(L"b"), 100, -40), false},
        {"other page", NewDrill(PageWith(L"a", 3), 100, -40), false},
        {"no page", NewDrill(nullptr, 100, -40), false},
        {"other x", NewDrill(PageWith(L"a"), 101, -40), false},
        {"other y", NewDrill(PageWith(L"a"), 100, 40), false},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(Equal<ITVODrillDownRequestContext>(base, c.other), c.equal) << c.what;
        EXPECT_EQ(Equal<ITVODrillDownRequestContext>(c.other, base), c.equal) << c.what;
    }
    EXPECT_TRUE(Equal<ITVODrillDownRequestContext>(NewDrill(), NewDrill()));
    com_test::ExpectCompareRefusesNull(base, NewDrill());

    CComPtr<ITVOPageRequestContext> page = ValuesOf(base).page;
    CComPtr<ITVORequestContext> request;
    ASSERT_EQ(page->get_RequestContext(&request), S_OK);
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        CComPtr<ITVODrillDownRequestContext> target = NewDrill(PageWith(L"old"), 1, 1);
        ASSERT_EQ(base->CopyTo(target, deep), S_OK);
        EXPECT_TRUE(Equal<ITVODrillDownRequestContext>(target, base));
        Values v = ValuesOf(target);
        EXPECT_EQ(SameObject(v.page, page), !deep);
        CComPtr<ITVORequestContext> copiedRequest;
        ASSERT_EQ(v.page->get_RequestContext(&copiedRequest), S_OK);
        EXPECT_EQ(SameObject(copiedRequest, request), !deep) << "a deep copy clones the request under the page";
        EXPECT_EQ(v.x, 100);
        EXPECT_EQ(v.y, -40);
        ASSERT_EQ(NewDrill()->CopyTo(target, deep), S_OK);
        EXPECT_FALSE(ValuesOf(target).page);
    }
}

TEST_F(DrillDownRequestTest, BothPathsCarryThePoint) {
    CComPtr<IXMLDOMElement> saved = SavedElement(NewDrill());
    EXPECT_EQ(VersionOf(saved), L"2");
    EXPECT_EQ(ChildNames(saved), kElements);

    CComPtr<ITVODrillDownRequestContext> full = NewDrill(PageWith(L"a"), 100, -40);
    CComPtr<ITVODrillDownRequestContext> dom = NewDrill();
    ASSERT_EQ(DomRoundTrip(full, dom), S_OK);
    EXPECT_TRUE(Equal<ITVODrillDownRequestContext>(dom, full));
    const std::wstring sax = SaxSave(full);
    EXPECT_EQ(SaxChildNames(sax), kElements);
    CComPtr<ITVODrillDownRequestContext> fromSax = NewDrill();
    ASSERT_EQ(SaxLoad(sax, fromSax), S_OK);
    EXPECT_TRUE(Equal<ITVODrillDownRequestContext>(fromSax, full));
    CComPtr<ITVODrillDownRequestContext> across = NewDrill();
    ASSERT_EQ(DomRoundTrip(fromSax, across), S_OK);
    EXPECT_TRUE(Equal<ITVODrillDownRequestContext>(across, full));

    // Missing elements: the DOM load gives 0 and NULL, the SAX load keeps the values.
    CComPtr<ITVODrillDownRequestContext> domMissing = NewDrill(PageWith(L"a"), 5, 6);
    ASSERT_EQ(LoadFrom(domMissing, Parse(RootWith(L"<XPosition>7</XPosition>"))), S_OK);
    Values v = ValuesOf(domMissing);
    EXPECT_FALSE(v.page);
    EXPECT_EQ(v.x, 7);
    EXPECT_EQ(v.y, 0);
    CComPtr<ITVODrillDownRequestContext> saxMissing = NewDrill(PageWith(L"a"), 5, 6);
    ASSERT_EQ(SaxLoad(SaxDocument(L"VireoRuvozov.DrillDownRequestContext", L"<XPosition>7</XPosition>"), saxMissing),
              S_OK);
    v = ValuesOf(saxMissing);
    EXPECT_TRUE(v.page);
    EXPECT_EQ(v.x, 7);
    EXPECT_EQ(v.y, 6);
}

}  // namespace
