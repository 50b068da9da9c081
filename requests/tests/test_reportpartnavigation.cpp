// The navigation request context (whose report part is made on the first get) and the
// navigation result: defaults, the free-threaded marshaler, copies, compares and both paths.
#include "reportparts_test_support.h"

namespace {

using namespace report_parts_test;

using ReportPartNavigationTest = ReportPartsTest;
using N = ITVOReportPartNavigationRequestContext;
using Result = ITVOReportPartNavigationResult;

// Create is a member of the fixture, so these free functions have to name the class.
CComPtr<N> NewNavigation() { return ReportPartsTest::Create<N>(CLSID_ReportPartNavigationRequestContext); }
CComPtr<Result> NewResult(LONG page = 0, LONG section = 0) {
    CComPtr<Result> r = ReportPartsTest::Create<Result>(CLSID_ReportPartNavigationResult);
    // Returns the empty pointer so that the caller can report it; going on would call through
    // NULL.
    if (!r) return r;
    EXPECT_EQ(r->put_PageNumber(page), S_OK);
    EXPECT_EQ(r->put_SectionNumber(section), S_OK);
    return r;
}
// Either argument may be NULL, which leaves that member empty. A context built with a NULL part
// makes one as soon as its getter or a compare asks for it.
CComPtr<N> Navigation(ITVOReportPartID* part, ITVOPropertyBag* bag) {
    CComPtr<N> n = NewNavigation();
    EXPECT_EQ(n->put_ReportPart(part), S_OK);
    EXPECT_EQ(n->put_ClientCapability(bag), S_OK);
    return n;
}
// Whether the context saves a report part of its own (a held one) along the DOM path.
bool SavesReportPart(N* n) {
    // Looks at the saved form because asking the getter would create the very part this is meant
    // to detect.
    CComPtr<IXMLDOMElement> saved = NewRoot();
    // Empty values are not left out here, so a member that holds nothing may still write its
    // element.
    EXPECT_EQ(PersistOf(n)->Save(saved, FALSE, nullptr), S_OK);
    auto parts = Children(saved, L"ReportPartID");
    // An element named ReportPartID alone proves nothing, as an empty member writes one without
    // children. A held part, even a new one with empty strings, writes a Name inside it.
    return !parts.empty() && !Children(parts[0], L"Name").empty();
}

TEST_F(ReportPartNavigationTest, NewRequestMakesItsReportPartOnTheFirstGetOnly) {
    CComPtr<N> n = NewNavigation();
    ASSERT_TRUE(n);
    EXPECT_FALSE(ChildOf(n.p, &N::get_RuvozoVtateInfo));
    EXPECT_FALSE(ChildOf(n.p, &N::get_ClientCapability));
    // The pointer is checked before anything is made, which the next check confirms.
    EXPECT_EQ(n->get_ReportPart(nullptr), E_POINTER);
    EXPECT_FALSE(SavesReportPart(n)) << "neither a refused get nor a save makes one";
    // The first real get: it creates the part, keeps it in the context and returns it. The strings
    // below are those of a new identifier.
    CComPtr<ITVOReportPartID> part = ChildOf(n.p, &N::get_ReportPart);
    ASSERT_TRUE(part);
    EXPECT_EQ(StringOf(part.p, &ITVOReportPartID::get_Name), L"");
    EXPECT_EQ(StringOf(part.p, &ITVOReportPartID::get_DataContext), L"");
    // The second get returns the same object, so changes a caller made to the first one aren't
    // lost.
    EXPECT_EQ(ChildOf(n.p, &N::get_ReportPart), part);
    EXPECT_TRUE(SavesReportPart(n));
    // Putting NULL brings back the starting state, so the next get creates again.
    EXPECT_EQ(n->put_ReportPart(nullptr), S_OK);
    CComPtr<ITVOReportPartID> fresh = ChildOf(n.p, &N::get_ReportPart);
    // part still holds the first object, so its address can't have been used again and the compare
    // of pointers is reliable.
    EXPECT_TRUE(fresh && fresh != part);
    EXPECT_EQ(n->get_RuvozoVtateInfo(nullptr), E_POINTER);
    EXPECT_EQ(n->get_ClientCapability(nullptr), E_POINTER);
    EXPECT_FALSE(ThreadHasErrorInfo());

    com_test::ExpectClassName(n, L"VireoRuvozov.ReportPartNavigationRequestContext");
    ExpectInterfaceMap(n,
                       {IID_ITVOReportPartNavigationRequestContext, IID_IDispatch, IID_ISupportErrorInfo, IID_IMarshal,
                        IID_ITVOObject, IID_IVOSAXEventHandler, IID_IVOXmlSerialize, IID_ISPersistXml},
                       {&IID_ISPersistXmlContentReference});
    EXPECT_TRUE(Answers(n, IID_IMarshal)) << "the free-threaded marshaler";
    com_test::ExpectErrorInfoOnlyFor(n, IID_ITVOReportPartNavigationRequestContext, {&IID_ITVOReportPartNavigationResult});
    ExpectDispatchMembers(n, {{L"ReportPart", 1, L"property ReportPart"},
                              {L"RuvozoVtateInfo", 2, L"property RuvozoVtateInfo"},
                              {L"ClientCapability", 3, L"property ClientCapability"},
                              {L"Equals", 1003, L"method Equals"}});
}

// The failing get leaves NULL in the caller's pointer and no error information.
TEST_F(ReportPartNavigationTest, FailedCreationOfTheReportPartIsAnsweredAsItStands) {
    // Made before the class is revoked. Only the identifier's class goes away, so new contexts can
    // still be created below.
    CComPtr<N> n = NewNavigation();
    Revoke(CLSID_ReportPartID);
    const HRESULT hr = ExpectChildCreationFails(n.p, &N::get_ReportPart);
    VARIANT_BOOL equal = VARIANT_TRUE;
    // Equals gets the report parts through creation on demand, so it fails with the same code as
    // the getter and not with "not equal".
    EXPECT_EQ(n->Equals(NewNavigation(), &equal), hr);
    EXPECT_FALSE(SavesReportPart(n));
}

TEST_F(ReportPartNavigationTest, ComparingMakesTheReportPartOnBothSidesCopyingDoesNot) {
    // Neither side has a part yet; the compare makes one on each, and the two new parts are equal.
    CComPtr<N> a = NewNavigation(), b = NewNavigation();
    EXPECT_TRUE(com_test::Equal(a.p, b.p));
    EXPECT_TRUE(SavesReportPart(a) && SavesReportPart(b));

    // The target starts with both members filled, so the checks below show that the copy empties
    // them and doesn't merely skip what the source lacks.
    CComPtr<N> fresh = NewNavigation(), target = Navigation(PartID(L"old"), Bag());
    // The copy takes the source's member as it stands. Going through the getter would create a
    // part in the source and pass it on.
    ASSERT_EQ(fresh->CopyTo(target, VARIANT_FALSE), S_OK);
    EXPECT_FALSE(SavesReportPart(target)) << "the target is left without a report part";
    EXPECT_FALSE(SavesReportPart(fresh));
    EXPECT_FALSE(ChildOf(target.p, &N::get_ClientCapability));

    // Since a compare fills in missing parts, an empty identifier equals a context that never had
    // one. The property bag isn't made on demand, so a bag against none is a difference.
    const struct {
        const char* what;
        CComPtr<N> left, right;
        bool equal;
    } kCases[] = {
        {"equal parts", Navigation(PartID(L"Chart1", L"/a"), Bag()), Navigation(PartID(L"Chart1", L"/a"), Bag()), true},
        {"other part", Navigation(PartID(L"Chart1"), nullptr), Navigation(PartID(L"Chart2"), nullptr), false},
        {"empty part against a new one", Navigation(PartID(L""), nullptr), NewNavigation(), true},
        {"capabilities against none", Navigation(nullptr, Bag()), NewNavigation(), false},
    };
    for (const auto& k : kCases) {
        EXPECT_EQ(com_test::Equal(k.left.p, k.right.p), k.equal) << k.what;
        EXPECT_EQ(com_test::Equal(k.right.p, k.left.p), k.equal) << k.what;
    }
    CComPtr<ITVOReportPartID> part = PartID(L"Chart1");
    CComPtr<ITVOPropertyBag> bag = Bag();
    CComPtr<N> source = Navigation(part, bag);
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        CComPtr<N> copy;
        ASSERT_EQ(source->Clone(deep, &copy), S_OK);
        // Shallow clones share both children with the source, deep ones hold separate objects with
        // equal content.
        EXPECT_EQ(SameObject(ChildOf(copy.p, &N::get_ReportPart), part), deep == VARIANT_FALSE);
        EXPECT_EQ(SameObject(ChildOf(copy.p, &N::get_ClientCapability), bag), deep == VARIANT_FALSE);
        EXPECT_TRUE(com_test::Equal(copy.p, source.p));
    }
    com_test::ExpectCompareRefusesNull(a, b);
}

TEST_F(ReportPartNavigationTest, RequestTravelsBothPathsUnderReportPartID) {
    CComPtr<N> source = Navigation(PartID(L"Chart1", L"/Country[Canada]"), Bag());
    CComPtr<IXMLDOMElement> saved = Saved(source);
    EXPECT_EQ(VersionOf(saved), L"2");
    // The element is named after the class of the part, ReportPartID, while the property is
    // ReportPart. The member that was never set still writes its element.
    EXPECT_EQ(ChildNames(saved), (std::vector<std::wstring>{L"ReportPartID", L"RuvozoVtateInfo", L"ClientCapability"}));
    CComPtr<N> loaded[] = {DomCopy<N>(source, CLSID_ReportPartNavigationRequestContext),
                           SaxCopy<N>(source, CLSID_ReportPartNavigationRequestContext)};
    for (const auto& l : loaded) {
        EXPECT_TRUE(com_test::Equal(l.p, source.p));
        EXPECT_EQ(StringOf(ChildOf(l.p, &N::get_ReportPart).p, &ITVOReportPartID::get_DataContext),
                  L"/Country[Canada]");
    }
    EXPECT_EQ(XmlOf(Saved(loaded[1])), XmlOf(saved)) << "across the paths";
    // The tag is left open because attributes may follow the name.
    EXPECT_NE(SaxSave(source).find(L"<ReportPartID"), std::wstring::npos);
    // With empty values omitted, a new context writes no elements at all, which also shows that
    // saving makes no part.
    EXPECT_EQ(ChildNames(Saved(NewNavigation(), 1)), std::vector<std::wstring>{});

    // A DOM load without the element empties the member, so the next get makes a new one.
    CComPtr<ITVOReportPartID> held = PartID(L"held");
    // Both contexts hold the same identifier, so the pointer tells afterwards whether the load
    // dropped it or left it in place.
    CComPtr<N> dom = Navigation(held, nullptr);
    EXPECT_EQ(LoadFrom(dom, Parse(RootWith(L""))), S_OK);
    EXPECT_NE(ChildOf(dom.p, &N::get_ReportPart), held);
    CComPtr<N> sax = Navigation(held, nullptr);
    // The SAX load only touches members whose elements turn up, so an empty document leaves the
    // held part where it was.
    EXPECT_EQ(SaxLoad(SaxDocument(L"VireoRuvozov.ReportPartNavigationRequestContext", L""), sax), S_OK);
    EXPECT_EQ(ChildOf(sax.p, &N::get_ReportPart), held);
}

TEST_F(ReportPartNavigationTest, ResultHoldsNumbersAsGivenAndNoDrillDownContextOfItsOwn) {
    CComPtr<Result> r = NewResult();
    ASSERT_TRUE(r);
    EXPECT_EQ(NumberOf(r.p, &Result::get_PageNumber), 0);
    EXPECT_EQ(NumberOf(r.p, &Result::get_SectionNumber), 0);
    // This getter makes nothing on demand, in contrast to the report part of the request.
    EXPECT_FALSE(ChildOf(r.p, &Result::get_DrillDownContext));
    EXPECT_EQ(r->get_PageNumber(nullptr), E_POINTER);
    EXPECT_EQ(r->get_DrillDownContext(nullptr), E_POINTER);
    com_test::ExpectClassName(r, L"VireoRuvozov.ReportPartNavigationResult");
    ExpectInterfaceMap(r,
                       {IID_ITVOReportPartNavigationResult, IID_IDispatch, IID_ISupportErrorInfo, IID_IMarshal,
                        IID_ITVOObject, IID_IVOSAXEventHandler, IID_IVOXmlSerialize, IID_ISPersistXml},
                       {});
    EXPECT_TRUE(Answers(r, IID_IMarshal));
    com_test::ExpectErrorInfoOnlyFor(r, IID_ITVOReportPartNavigationResult, {&IID_ITVOReportPartNavigationRequestContext});
    ExpectDispatchMembers(r, {{L"PageNumber", 1, L"The result page number."},
                              {L"SectionNumber", 2, L"The result section number in the page."},
                              {L"DrillDownContext", 3,
                               L"If the result page is in a drill down view, the drilldown context will be returned."}});

    // The numbers are stored without a range check, so negative pages and sections are ordinary
    // values that compare like others.
    const struct {
        const char* what;
        CComPtr<Result> a, b;
        bool equal;
    } kCases[] = {
        {"two new ones", NewResult(), NewResult(), true},
        {"negative numbers", NewResult(-3, -1), NewResult(-3, -1), true},
        {"other page", NewResult(1, 2), NewResult(2, 2), false},
        {"other section", NewResult(1, 2), NewResult(1, 3), false},
    };
    for (const auto& k : kCases) EXPECT_EQ(com_test::Equal(k.a.p, k.b.p), k.equal) << k.what;

    CComPtr<Result> source = NewResult(-12, 7);
    CComPtr<IXMLDOMElement> saved = Saved(source);
    // DrillDownContext is NULL here and still has its element, as empty values are written by
    // default.
    EXPECT_EQ(ChildNames(saved), (std::vector<std::wstring>{L"PageNumber", L"SectionNumber", L"DrillDownContext"}));
    EXPECT_EQ(ChildText(saved, L"PageNumber"), L"-12");
    CComPtr<Result> loaded[] = {DomCopy<Result>(source, CLSID_ReportPartNavigationResult),
                                SaxCopy<Result>(source, CLSID_ReportPartNavigationResult)};
    for (const auto& l : loaded) {
        EXPECT_EQ(NumberOf(l.p, &Result::get_PageNumber), -12);
        EXPECT_TRUE(com_test::Equal(l.p, source.p));
    }
    EXPECT_EQ(XmlOf(Saved(loaded[1])), XmlOf(saved));
    // Starts with other numbers, so the 7 read below can only come from the source.
    CComPtr<Result> copy = NewResult(1, 1);
    ASSERT_EQ(source->CopyTo(copy, VARIANT_TRUE), S_OK);
    EXPECT_EQ(NumberOf(copy.p, &Result::get_SectionNumber), 7);

    // A missing number loads 0 on the DOM path and is kept on the SAX path.
    CComPtr<Result> dom = NewResult(5, 6);
    EXPECT_EQ(LoadFrom(dom, Parse(RootWith(L"<SectionNumber>2</SectionNumber>"))), S_OK);
    EXPECT_EQ(NumberOf(dom.p, &Result::get_PageNumber), 0);
    CComPtr<Result> sax = NewResult(5, 6);
    EXPECT_EQ(SaxLoad(SaxDocument(L"VireoRuvozov.ReportPartNavigationResult", L"<SectionNumber>2</SectionNumber>"), sax),
              S_OK);
    EXPECT_EQ(NumberOf(sax.p, &Result::get_PageNumber), 5);
    // The section changes from 6 to 2, which shows that the SAX document was read and the kept
    // page isn't the sign of a load that did nothing.
    EXPECT_EQ(NumberOf(sax.p, &Result::get_SectionNumber), 2);
}

}  // namespace
