// The report-part request context and the drill report-part request context: holders that
// create nothing, their offsets, copies that put every member, compares and both paths.
#include "reportparts_test_support.h"

namespace {

using namespace report_parts_test;

using ReportPartRequestContextTest = ReportPartsTest;
using R = ITVOReportPartRequestContext;
using D = ITVODrillReportPartRequestContext;

// These two rely on the caller to check for NULL, as the first test does with ASSERT_TRUE.
CComPtr<R> NewRequest() { return ReportPartsTest::Create<R>(CLSID_ReportPartRequestContext); }
CComPtr<D> NewDrill() { return ReportPartsTest::Create<D>(CLSID_DrillReportPartRequestContext); }

// NULL is allowed for each child and leaves that member empty, which the compare and copy tests
// use to vary one member at a time.
CComPtr<R> Request(ITVOReportPartIDs* ids, ITVOReportPartFetchOptions* options, ITVOPropertyBag* bag) {
    CComPtr<R> r = NewRequest();
    EXPECT_EQ(r->put_ReportPartIDs(ids), S_OK);
    EXPECT_EQ(r->put_ReportPartFetchOptions(options), S_OK);
    EXPECT_EQ(r->put_ClientCapability(bag), S_OK);
    return r;
}
// The drill context has two offsets where the request context has fetch options; identifiers and
// capabilities are common to both.
CComPtr<D> Drill(ITVOReportPartIDs* ids, LONG x, LONG y, ITVOPropertyBag* bag) {
    CComPtr<D> d = NewDrill();
    EXPECT_EQ(d->put_ReportPartIDs(ids), S_OK);
    EXPECT_EQ(d->put_XOffset(x), S_OK);
    EXPECT_EQ(d->put_YOffset(y), S_OK);
    EXPECT_EQ(d->put_ClientCapability(bag), S_OK);
    return d;
}

TEST_F(ReportPartRequestContextTest, NewContextsHoldNothingAndAnswerTheirInterfaces) {
    CComPtr<R> r = NewRequest();
    CComPtr<D> d = NewDrill();
    // Stops the test here if either class can't be created, since the lines below call through
    // both pointers.
    ASSERT_TRUE(r && d);
    EXPECT_FALSE(ChildOf(r.p, &R::get_ReportPartIDs));
    EXPECT_FALSE(ChildOf(r.p, &R::get_ReportPartFetchOptions));
    EXPECT_FALSE(ChildOf(r.p, &R::get_RuvozoVtateInfo));
    EXPECT_FALSE(ChildOf(r.p, &R::get_ClientCapability));
    EXPECT_FALSE(ChildOf(d.p, &D::get_ReportPartIDs));
    EXPECT_FALSE(ChildOf(d.p, &D::get_RuvozoVtateInfo));
    EXPECT_FALSE(ChildOf(d.p, &D::get_ClientCapability));
    EXPECT_EQ(NumberOf(d.p, &D::get_XOffset), 0);
    EXPECT_EQ(NumberOf(d.p, &D::get_YOffset), 0);
    // Both sides lack all their children, and NULL against NULL counts as equal. The temporary
    // lives until the end of the statement, so its raw pointer is valid during the call.
    EXPECT_TRUE(com_test::Equal(r.p, NewRequest().p));
    EXPECT_TRUE(com_test::Equal(d.p, NewDrill().p));
    // Unlike the navigation request, whose compare makes the missing report parts, this one must
    // leave the member empty.
    EXPECT_FALSE(ChildOf(r.p, &R::get_ReportPartIDs)) << "comparing creates nothing";

    EXPECT_EQ(r->get_ReportPartIDs(nullptr), E_POINTER);
    EXPECT_EQ(r->get_ClientCapability(nullptr), E_POINTER);
    EXPECT_EQ(d->get_XOffset(nullptr), E_POINTER);
    EXPECT_EQ(d->get_RuvozoVtateInfo(nullptr), E_POINTER);
    // Covers the four refused gets above: they answer E_POINTER without setting an error object.
    EXPECT_FALSE(ThreadHasErrorInfo());

    com_test::ExpectClassName(r, L"VireoRuvozov.ReportPartRequestContext");
    com_test::ExpectClassName(d, L"VireoRuvozov.DrillReportPartRequestContext");
    // The request context lists IMarshal, over a marshaler it never makes: the query fails.
    ExpectInterfaceMap(r,
                       {IID_IDispatch, IID_ITVOReportPartRequestContext, IID_ISupportErrorInfo, IID_IMarshal,
                        IID_ITVOObject, IID_IVOSAXEventHandler, IID_IVOXmlSerialize, IID_ISPersistXml},
                       {&IID_IMarshal});
    // The drill context doesn't list IMarshal at all, so the query fails here for a simpler reason
    // than above.
    ExpectInterfaceMap(d,
                       {IID_IDispatch, IID_ITVODrillReportPartRequestContext, IID_ISupportErrorInfo, IID_ITVOObject,
                        IID_IVOSAXEventHandler, IID_IVOXmlSerialize, IID_ISPersistXml},
                       {&IID_IMarshal});
    com_test::ExpectErrorInfoOnlyFor(r, IID_ITVOReportPartRequestContext, {&IID_ITVODrillReportPartRequestContext});
    com_test::ExpectErrorInfoOnlyFor(d, IID_ITVODrillReportPartRequestContext, {&IID_ITVOReportPartRequestContext});
    ExpectDispatchMembers(r, {{L"ReportPartIDs", 1, L"property ReportPartIDs"},
                              {L"ReportPartFetchOptions", 2, L"property ReportPartFetchOptions"},
                              {L"RuvozoVtateInfo", 3, L"property RuvozoVtateInfo"},
                              {L"ClientCapability", 4, L"property ClientCapability"},
                              {L"Clone", 1001, L"method Clone"}});
    // The ids don't follow the position in this list: XOffset is 3, right after ReportPartIDs at
    // 1. Don't renumber them to close the gap.
    ExpectDispatchMembers(d, {{L"ReportPartIDs", 1, L"property ReportPartIDs"},
                              {L"XOffset", 3, L"property XOffset"},
                              {L"YOffset", 4, L"property YOffset"},
                              {L"RuvozoVtateInfo", 5, L"property RuvozoVtateInfo"},
                              {L"ClientCapability", 6, L"property ClientCapability"},
                              {L"ClassName", 1004, L"property ClassName"}});
}

TEST_F(ReportPartRequestContextTest, SettersHoldWhatTheyAreGivenAndNullEmpties) {
    CComPtr<R> r = NewRequest();
    CComPtr<ITVOReportPartIDs> ids = PartIDs({PartID(L"a")});
    CComPtr<ITVOPropertyBag> bag = Bag();
    for (int round = 0; round < 2; ++round) {  // the same pointer again changes nothing
        EXPECT_EQ(r->put_ReportPartIDs(ids), S_OK);
        EXPECT_EQ(r->put_ClientCapability(bag), S_OK);
        // The getter returns the object that was put, not a copy, so the caller and the context
        // share it.
        EXPECT_EQ(ChildOf(r.p, &R::get_ReportPartIDs), ids);
        EXPECT_EQ(ChildOf(r.p, &R::get_ClientCapability), bag);
    }
    // NULL is a valid value that releases the child, and the getter doesn't create a replacement.
    EXPECT_EQ(r->put_ReportPartIDs(nullptr), S_OK);
    EXPECT_FALSE(ChildOf(r.p, &R::get_ReportPartIDs));
    CComPtr<D> d = NewDrill();
    // Takes in both ends of the LONG range. The lowest value is written as a subtraction because
    // 2147483648 by itself doesn't fit a LONG.
    for (LONG value : {LONG(-7), LONG(0), LONG(2147483647), LONG(-2147483647 - 1)}) {
        EXPECT_EQ(d->put_XOffset(value), S_OK);
        EXPECT_EQ(d->put_YOffset(-value), S_OK);
        EXPECT_EQ(NumberOf(d.p, &D::get_XOffset), value);
        EXPECT_EQ(NumberOf(d.p, &D::get_YOffset), LONG(0u - ULONG(value)));
    }
}

TEST_F(ReportPartRequestContextTest, ComparesHeldChildrenAndOffsets) {
    // One collection serves as the left side in several cases; the right sides are built anew, so
    // equality has to come from content.
    CComPtr<ITVOReportPartIDs> ids = PartIDs({PartID(L"a", L"/1")});
    // A missing collection differs from an empty one, whereas a NULL string equals an empty
    // string. In the first case the second fetch argument is 1 on one side and -1 on the other and
    // must still compare equal. "A" against "a" shows that the identifiers' case rule reaches up
    // to the context.
    const struct {
        const char* what;
        CComPtr<R> a, b;
        bool equal;
    } kRequests[] = {
        {"equal children", Request(ids, FetchOptions(L"b", 1, 2, 3), Bag()),
         Request(PartIDs({PartID(L"a", L"/1")}), FetchOptions(L"b", -1, 2, 3), Bag()), true},
        {"empty collection against none", Request(PartIDs({}), nullptr, nullptr), NewRequest(), false},
        {"other identifiers", Request(ids, nullptr, nullptr), Request(PartIDs({PartID(L"A", L"/1")}), nullptr, nullptr),
         false},
        {"other fetch page", Request(nullptr, FetchOptions(L"", 0, 1, 0), nullptr),
         Request(nullptr, FetchOptions(L"", 0, 2, 0), nullptr), false},
        {"capabilities against none", Request(nullptr, nullptr, Bag()), NewRequest(), false},
    };
    // Run both ways, so that a NULL child is met once on the left and once on the right.
    for (const auto& k : kRequests) {
        EXPECT_EQ(com_test::Equal(k.a.p, k.b.p), k.equal) << k.what;
        EXPECT_EQ(com_test::Equal(k.b.p, k.a.p), k.equal) << k.what;
    }
    // Each unequal case differs in a single member. 1 against -1 for x makes sure that the sign
    // counts.
    const struct {
        const char* what;
        CComPtr<D> a, b;
        bool equal;
    } kDrills[] = {
        {"equal", Drill(ids, -5, 9, Bag()), Drill(PartIDs({PartID(L"a", L"/1")}), -5, 9, Bag()), true},
        {"other x", Drill(nullptr, 1, 2, nullptr), Drill(nullptr, -1, 2, nullptr), false},
        {"other y", Drill(nullptr, 1, 2, nullptr), Drill(nullptr, 1, 3, nullptr), false},
        {"empty collection against none", Drill(PartIDs({}), 0, 0, nullptr), NewDrill(), false},
    };
    for (const auto& k : kDrills) {
        EXPECT_EQ(com_test::Equal(k.a.p, k.b.p), k.equal) << k.what;
        EXPECT_EQ(com_test::Equal(k.b.p, k.a.p), k.equal) << k.what;
    }
    com_test::ExpectCompareRefusesNull(NewRequest(), NewRequest());
    com_test::ExpectCompareRefusesNull(NewDrill(), NewDrill());
}

TEST_F(ReportPartRequestContextTest, CopiesPutEveryMemberDeepOrShallow) {
    CComPtr<ITVOReportPartIDs> ids = PartIDs({PartID(L"a")});
    CComPtr<ITVOReportPartFetchOptions> options = FetchOptions(L"/x", 1, 3, 4);
    CComPtr<ITVOPropertyBag> bag = Bag();
    CComPtr<R> source = Request(ids, options, bag);
    CComPtr<D> drill = Drill(ids, -4, 6, bag);
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        // The expected answer for each child: a shallow copy must hold the source's own object, a
        // deep one must not.
        const bool shared = deep == VARIANT_FALSE;
        // The target already has a collection of its own, which the copy must replace in both
        // modes.
        CComPtr<R> target = Request(PartIDs({}), nullptr, nullptr);
        ASSERT_EQ(source->CopyTo(target, deep), S_OK);
        EXPECT_EQ(SameObject(ChildOf(target.p, &R::get_ReportPartIDs), ids), shared);
        EXPECT_EQ(SameObject(ChildOf(target.p, &R::get_ReportPartFetchOptions), options), shared);
        EXPECT_EQ(SameObject(ChildOf(target.p, &R::get_ClientCapability), bag), shared);
        // Content must agree in both modes; the identity checks above only tell how it got there.
        EXPECT_TRUE(com_test::Equal(target.p, source.p));
        CComPtr<R> clone;
        ASSERT_EQ(source->Clone(deep, &clone), S_OK);
        EXPECT_TRUE(com_test::Equal(clone.p, source.p));

        // The offsets are plain numbers, so the deep flag changes nothing for them, only for the
        // children.
        CComPtr<D> drillTarget = NewDrill();
        ASSERT_EQ(drill->CopyTo(drillTarget, deep), S_OK);
        EXPECT_EQ(SameObject(ChildOf(drillTarget.p, &D::get_ReportPartIDs), ids), shared);
        EXPECT_EQ(NumberOf(drillTarget.p, &D::get_XOffset), -4);
        EXPECT_EQ(NumberOf(drillTarget.p, &D::get_YOffset), 6);
        EXPECT_TRUE(com_test::Equal(drillTarget.p, drill.p));
    }
    // A shallow copy shares: a change through one context's child shows through the other.
    CComPtr<R> sharing = NewRequest();
    ASSERT_EQ(source->CopyTo(sharing, VARIANT_FALSE), S_OK);
    ASSERT_EQ(ids->Add(PartID(L"b")), S_OK);
    // Two items are seen through the copy although the second was added to ids after copying. A
    // deep copy would still count one.
    EXPECT_EQ(com_test::CountOf(ChildOf(sharing.p, &R::get_ReportPartIDs)), 2);
    // A source without children empties the target.
    CComPtr<R> emptied = Request(ids, options, bag);
    ASSERT_EQ(NewRequest()->CopyTo(emptied, VARIANT_TRUE), S_OK);
    EXPECT_FALSE(ChildOf(emptied.p, &R::get_ReportPartIDs));
    EXPECT_FALSE(ChildOf(emptied.p, &R::get_ReportPartFetchOptions));
    EXPECT_FALSE(ChildOf(emptied.p, &R::get_ClientCapability));
    EXPECT_EQ(source->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
}

TEST_F(ReportPartRequestContextTest, BothPathsCarryTheChildrenUnderTheirMemberNames) {
    // The children differ in kind and size: two identifiers of which one has no context given,
    // fetch options and a property bag, so a child that was dropped or loaded empty shows up in
    // the compare.
    CComPtr<R> source = Request(PartIDs({PartID(L"a", L"/1"), PartID(L"b")}), FetchOptions(L"/x", 1, 3, 4), Bag());
    CComPtr<D> drill = Drill(PartIDs({PartID(L"c")}), -12, 34, Bag());
    CComPtr<IXMLDOMElement> saved = Saved(source), drillSaved = Saved(drill);
    EXPECT_EQ(VersionOf(saved), L"2");
    // The child elements carry the member names and come in this order. RuvozoVtateInfo was never
    // set but takes its place in the list.
    EXPECT_EQ(ChildNames(saved), (std::vector<std::wstring>{L"ReportPartIDs", L"ReportPartFetchOptions",
                                                            L"RuvozoVtateInfo", L"ClientCapability"}));
    EXPECT_EQ(ChildNames(drillSaved), (std::vector<std::wstring>{L"ReportPartIDs", L"XOffset", L"YOffset",
                                                                 L"RuvozoVtateInfo", L"ClientCapability"}));
    EXPECT_EQ(ChildText(drillSaved, L"XOffset"), L"-12");
    EXPECT_TRUE(ChildNames(Children(saved, L"RuvozoVtateInfo")[0]).empty()) << "a NULL child: an empty element";
    EXPECT_EQ(ChildNames(Saved(NewRequest(), 1)), std::vector<std::wstring>{}) << "or none, omitting empty values";
    // The offsets remain although both are 0: zero is a value, and the option leaves out only
    // members that hold nothing.
    EXPECT_EQ(ChildNames(Saved(NewDrill(), 1)), (std::vector<std::wstring>{L"XOffset", L"YOffset"}));

    const std::wstring sax = SaxSave(drill);
    // Checks the order in the SAX text, so that both paths write the offsets the same way round.
    EXPECT_LT(sax.find(L"<XOffset>"), sax.find(L"<YOffset>")) << Narrow(sax);
    CComPtr<R> requests[] = {DomCopy<R>(source, CLSID_ReportPartRequestContext),
                             SaxCopy<R>(source, CLSID_ReportPartRequestContext)};
    for (const auto& loaded : requests) {
        EXPECT_TRUE(com_test::Equal(loaded.p, source.p));
        // The count is checked besides Equal, so that two contexts that both lost their items
        // couldn't pass.
        EXPECT_EQ(com_test::CountOf(ChildOf(loaded.p, &R::get_ReportPartIDs)), 2);
    }
    CComPtr<D> drills[] = {DomCopy<D>(drill, CLSID_DrillReportPartRequestContext),
                           SaxCopy<D>(drill, CLSID_DrillReportPartRequestContext)};
    for (const auto& loaded : drills) EXPECT_TRUE(com_test::Equal(loaded.p, drill.p));
    // Index 1 is the SAX copy in both arrays; saved through the DOM it must give the same text as
    // the source, character for character.
    EXPECT_EQ(XmlOf(Saved(requests[1])), XmlOf(saved)) << "across the paths";
    EXPECT_EQ(XmlOf(Saved(drills[1])), XmlOf(drillSaved));
}

TEST_F(ReportPartRequestContextTest, MissingChildrenEmptyTheDomLoadAndKeepTheSaxLoad) {
    CComPtr<ITVOPropertyBag> bag = Bag();
    CComPtr<ITVOReportPartIDs> ids = PartIDs({PartID(L"a")});
    // A collection element of the right class but without items, so a load should give a
    // collection that is present and holds nothing.
    const std::wstring onlyIds = L"<ReportPartIDs xsi:type=\"VireoRuvozov.ReportPartIDs\" version=\"2\"/>";
    CComPtr<R> dom = Request(ids, nullptr, bag);
    EXPECT_EQ(LoadFrom(dom, Parse(RootWith(onlyIds))), S_OK);
    // The bag has no element in the document, so the DOM load takes it away from the context.
    EXPECT_FALSE(ChildOf(dom.p, &R::get_ClientCapability));
    // Compare with a missing element, which would leave no collection at all: here there is one,
    // and its count has gone from 1 to 0.
    EXPECT_EQ(com_test::CountOf(ChildOf(dom.p, &R::get_ReportPartIDs)), 0);
    CComPtr<R> sax = Request(ids, nullptr, bag);
    // Names the class and has no content, so no member is touched and both children are still the
    // same objects.
    EXPECT_EQ(SaxLoad(SaxDocument(L"VireoRuvozov.ReportPartRequestContext", L""), sax), S_OK);
    EXPECT_EQ(ChildOf(sax.p, &R::get_ClientCapability), bag);
    EXPECT_EQ(ChildOf(sax.p, &R::get_ReportPartIDs), ids);

    // Only y is in the document. On the DOM path the identifiers go, x falls from 5 to 0 and y
    // becomes -1.
    CComPtr<D> drill = Drill(ids, 5, 6, bag);
    EXPECT_EQ(LoadFrom(drill, Parse(RootWith(L"<YOffset>-1</YOffset>"))), S_OK);
    EXPECT_FALSE(ChildOf(drill.p, &D::get_ReportPartIDs));
    EXPECT_EQ(NumberOf(drill.p, &D::get_XOffset), 0);
    EXPECT_EQ(NumberOf(drill.p, &D::get_YOffset), -1);
    // Built again because the DOM load has emptied the first one and nothing would be left for the
    // SAX load to keep.
    drill = Drill(ids, 5, 6, bag);
    EXPECT_EQ(SaxLoad(SaxDocument(L"VireoRuvozov.DrillReportPartRequestContext", L"<YOffset>-1</YOffset>"), drill),
              S_OK);
    EXPECT_EQ(NumberOf(drill.p, &D::get_XOffset), 5);
    EXPECT_EQ(ChildOf(drill.p, &D::get_ReportPartIDs), ids);

    // A child of another class than its member's loads as none.
    CComPtr<R> odd = Request(ids, nullptr, nullptr);
    EXPECT_EQ(LoadFrom(odd, Parse(RootWith(L"<ReportPartIDs xsi:type=\"VireoRuvozov.PropertyBag\"/>"))), S_OK);
    EXPECT_FALSE(ChildOf(odd.p, &R::get_ReportPartIDs));
}

}  // namespace
