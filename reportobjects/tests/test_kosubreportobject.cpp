// The subreport object with its links: defaults, the links made on first get (before the out
// pointer is tested), the switches kept as given and carried by truth, the linked parameter's two
// XML names, both paths and across, copies and compares.
#include "reportobjects_test_support.h"

namespace reportobjects_test {
namespace {

using ATL::CComQIPtr;
using SubreportTest = ReportObjectsTest;

// A nullptr argument makes a CComBSTR that holds NULL, so a name can be put as NULL as well as
// empty.
CComPtr<ITVOSubreportLink> NewLink(const wchar_t* main, const wchar_t* sub, const wchar_t* parameter) {
    auto l = LoadedModuleTest::Create<ITVOSubreportLink>(CLSID_SubreportLink);
    EXPECT_EQ(l->put_MainReportFieldName(CComBSTR(main)), S_OK);
    EXPECT_EQ(l->put_SubreportFieldName(CComBSTR(sub)), S_OK);
    EXPECT_EQ(l->put_LinkedParameterName(CComBSTR(parameter)), S_OK);
    return l;
}
// This get makes the collection when there is none, so tests that must not create it read the
// saved XML.
CComPtr<ITVOSubreportLinks> LinksOf(ITVOSubreportObject* o) { return ChildOf(o, &ITVOSubreportObject::get_SubreportLinks); }
std::wstring ParameterOf(ITVOSubreportLink* l) {
    CComBSTR s;
    EXPECT_EQ(l->get_LinkedParameterName(&s), S_OK);
    return Text(s);
}

// Builds the sample that the path and copy tests share: changed base values, both names, two
// switches on and two links. The second link has a NULL parameter, so a missing name travels along
// with a filled one.
CComPtr<ITVOSubreportObject> LinkedSubreport() {
    auto o = LoadedModuleTest::Create<ITVOSubreportObject>(CLSID_SubreportObject);
    ChangeBase(o, L"Orders");
    EXPECT_EQ(o->put_SubreportName(CComBSTR(L"OrderLines")), S_OK);
    EXPECT_EQ(o->put_SubreportLocation(CComBSTR(L"repository://reports/lines")), S_OK);
    EXPECT_EQ(o->put_EnableOnDemand(VARIANT_TRUE), S_OK);
    EXPECT_EQ(o->put_EnableReimport(VARIANT_TRUE), S_OK);
    CComPtr<ITVOSubreportLinks> links = LinksOf(o);
    EXPECT_EQ(links->Add(NewLink(L"{Orders.ID}", L"{Lines.OrderID}", L"OrderID")), S_OK);
    EXPECT_EQ(links->Add(NewLink(L"{Orders.Region}", L"{Lines.Region}", nullptr)), S_OK);
    return o;
}

TEST_F(SubreportTest, ANewSubreportHasNoLinksUntilTheFirstGetEvenWithANullOutPointer) {
    auto o = CreatedByProgId<ITVOSubreportObject>(L"VireoRuvozov.SubreportObject", CLSID_SubreportObject);
    ASSERT_TRUE(o);
    VARIANT_BOOL flag = VARIANT_TRUE;
    for (auto get : {&ITVOSubreportObject::get_EnableOnDemand, &ITVOSubreportObject::get_IsImported,
                     &ITVOSubreportObject::get_EnableReimport}) {
        EXPECT_EQ((o->*get)(&flag), S_OK);
        EXPECT_EQ(flag, VARIANT_FALSE);
    }
    // Before a get, the saved Links element is there but empty. After the failing get below, it
    // carries the version of a real collection.
    EXPECT_EQ(ChildText(Saved(o), L"Links"), L"");
    // The getter creates the collection first and tests the pointer afterwards, so this E_POINTER
    // call still changes the object.
    EXPECT_EQ(o->get_SubreportLinks(nullptr), E_POINTER);
    CComPtr<IXMLDOMElement> links = Children(Saved(o), L"Links").at(0);
    EXPECT_EQ(VersionOf(links), L"2");  // an empty collection was made
    // A compare makes the links on both sides.
    auto a = Create<ITVOSubreportObject>(CLSID_SubreportObject), b = Create<ITVOSubreportObject>(CLSID_SubreportObject);
    // Comparing uses the same getter and so creates collections too; the saved XML of b, which
    // nothing else has touched, shows it.
    EXPECT_TRUE(Equal<ITVOSubreportObject>(a, b));
    EXPECT_EQ(VersionOf(Children(Saved(b), L"Links").at(0)), L"2");
}

TEST_F(SubreportTest, SwitchesAreKeptAsGivenAndCarriedByTheirTruth) {
    auto o = Create<ITVOSubreportObject>(CLSID_SubreportObject);
    // The value 1 is true but is not VARIANT_TRUE, which is -1, so it tells a stored value apart
    // from a normalised one.
    EXPECT_EQ(o->put_EnableOnDemand(VARIANT_BOOL(1)), S_OK);
    VARIANT_BOOL flag = 0;
    EXPECT_EQ(o->get_EnableOnDemand(&flag), S_OK);
    EXPECT_EQ(flag, 1);
    CComPtr<ITVOReportObject> copy;
    ASSERT_EQ(o->Clone(VARIANT_TRUE, &copy), S_OK);
    EXPECT_EQ(CComQIPtr<ITVOSubreportObject>(copy.p)->get_EnableOnDemand(&flag), S_OK);
    // The put kept 1, but the clone holds -1. The two objects still compare equal, since the
    // switches are matched by truth and not by number.
    EXPECT_EQ(flag, VARIANT_TRUE);
    EXPECT_TRUE(Equal<ITVOReportObject>(copy, o));
    // The XML carries only true or false, so the 1 becomes -1 after loading, as it does after
    // copying.
    EXPECT_EQ(ChildText(Saved(o), L"OnDemand"), L"true");
    auto loaded = Create<ITVOSubreportObject>(CLSID_SubreportObject);
    EXPECT_EQ(DomRoundTrip(o, loaded), S_OK);
    EXPECT_EQ(loaded->get_EnableOnDemand(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
}

// DOM writes LinkedPName where SAX writes LinkedParameterName. A change to either name must be
// made in both the writer and the reader of that path, or the parameter is lost on a round trip.
TEST_F(SubreportTest, TheLinkedParameterHasADomNameAndASaxNameAndDoesNotCrossBetweenThem) {
    CComPtr<ITVOSubreportLink> link = NewLink(L"{A}", L"{B}", L"P");
    EXPECT_EQ(ChildNames(Saved(link)),
              (std::vector<std::wstring>{L"MainReportFieldName", L"SubreportFieldName", L"LinkedPName"}));
    EXPECT_NE(SaxSave(link).find(L"<LinkedParameterName>P</LinkedParameterName>"), std::wstring::npos);
    auto dom = Create<ITVOSubreportLink>(CLSID_SubreportLink), sax = Create<ITVOSubreportLink>(CLSID_SubreportLink);
    EXPECT_EQ(DomRoundTrip(link, dom), S_OK);
    EXPECT_EQ(SaxRoundTrip(link, sax), S_OK);
    EXPECT_TRUE(Equal<ITVOSubreportLink>(dom, link));
    EXPECT_TRUE(Equal<ITVOSubreportLink>(sax, link));
    // A DOM element under the SAX name reads as an empty name.
    auto crossed = Create<ITVOSubreportLink>(CLSID_SubreportLink);
    EXPECT_EQ(LoadFromText(crossed, L"<Link version=\"2\"><MainReportFieldName>{A}</MainReportFieldName>"
                                    L"<LinkedParameterName>P</LinkedParameterName></Link>"),
              S_OK);
    // The DOM reader looks for LinkedPName only. The P under the other name is passed over without
    // an error, and the load still succeeds.
    EXPECT_EQ(ParameterOf(crossed), L"");
    // Names compare case-sensitively; NULL equals empty.
    EXPECT_FALSE(Equal<ITVOSubreportLink>(NewLink(L"{A}", L"{b}", L"P"), link));
    EXPECT_TRUE(Equal<ITVOSubreportLink>(NewLink(L"{A}", L"{B}", L""), NewLink(L"{A}", L"{B}", nullptr)));
    CComPtr<ISupportErrorInfo> info;
    ASSERT_EQ(link->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&info)), S_OK);
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(IID_ITVOSubreportLink), S_OK);
    // Error info is promised for the link's own interface only; the general object interface gets
    // S_FALSE although the link supports it.
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(IID_ITVOObject), S_FALSE);
    EXPECT_EQ(SupportedIIDs(link), (std::vector<IID>{IID_ITVOSubreportLink, IID_IDispatch, IID_ISupportErrorInfo,
                                                     IID_IVOSAXEventHandler, IID_IVOXmlSerialize, IID_ISPersistXml,
                                                     IID_IMarshal, IID_ITVOObject}));
    // These vectors are compared in order as well as content. The link lists IID_IMarshal before
    // IID_ITVOObject, and the collection lists them the other way round.
    EXPECT_EQ(SupportedIIDs(Create<ITVOSubreportLinks>(CLSID_SubreportLinks)),
              (std::vector<IID>{IID_ITVOSubreportLinks, IID_IDispatch, IID_ISupportErrorInfo, IID_IVOSAXEventHandler,
                                IID_IVOXmlSerialize, IID_ISPersistXml, IID_ITVOObject, IID_IMarshal}));
}

TEST_F(SubreportTest, ALinkedSubreportTravelsBothPathsAndAcrossAndIsCopiedDeepOrShared) {
    CComPtr<ITVOSubreportObject> o = LinkedSubreport();
    CComPtr<IXMLDOMElement> saved = Saved(o);
    std::vector<std::wstring> names = ChildNames(saved);
    // The six elements of the subreport come after the shared ones, so counting back from the end
    // picks them out without knowing how many shared ones there are. The order is part of the
    // check.
    EXPECT_EQ(std::vector<std::wstring>(names.end() - 6, names.end()),
              (std::vector<std::wstring>{L"SubreportName", L"OnDemand", L"Links", L"IsImported", L"Reimport",
                                         L"SubreportLocation"}));
    EXPECT_EQ(ChildNames(Children(saved, L"Links").at(0)), (std::vector<std::wstring>{L"Link", L"Link"}));
    auto dom = Create<ITVOSubreportObject>(CLSID_SubreportObject), sax = Create<ITVOSubreportObject>(CLSID_SubreportObject);
    EXPECT_EQ(DomRoundTrip(o, dom), S_OK);
    EXPECT_EQ(SaxRoundTrip(o, sax), S_OK);
    EXPECT_TRUE(Equal<ITVOSubreportObject>(dom, o));
    EXPECT_TRUE(Equal<ITVOSubreportObject>(sax, o));
    // Each path writes and reads its own name of the linked parameter, so it goes across them.
    auto across = Create<ITVOSubreportObject>(CLSID_SubreportObject);
    // The source here was loaded by DOM, so the parameter has already come through LinkedPName
    // before it is written under the SAX name.
    EXPECT_EQ(SaxRoundTrip(dom, across), S_OK);
    CComPtr<ITVOSubreportLink> first;
    EXPECT_EQ(LinksOf(across)->get_Item(0, &first), S_OK);
    EXPECT_EQ(ParameterOf(first), L"OrderID");
    // Loading two links into a collection of three leaves two.
    CComPtr<ITVOSubreportLinks> three = LinksOf(LinkedSubreport());
    EXPECT_EQ(three->Add(NewLink(L"x", L"y", L"z")), S_OK);
    // Loading replaces the content instead of adding to it: three links held and two read leave
    // two, not five.
    EXPECT_EQ(LoadFrom(three, Children(saved, L"Links").at(0)), S_OK);
    EXPECT_EQ(com_test::CountOf(three), 2);

    CComPtr<ITVOReportObject> deep, shallow;
    ASSERT_EQ(o->Clone(VARIANT_TRUE, &deep), S_OK);
    ASSERT_EQ(o->Clone(VARIANT_FALSE, &shallow), S_OK);
    CComQIPtr<ITVOSubreportObject> d(deep.p), s(shallow.p);
    // A shallow clone shares the collection itself, so a change through either object shows in
    // both. A deep clone has its own, down to the single links, as the check on item 1 shows.
    EXPECT_TRUE(SameObject(LinksOf(s), LinksOf(o)));
    EXPECT_FALSE(SameObject(LinksOf(d), LinksOf(o)));
    CComPtr<ITVOSubreportLink> mine, theirs;
    EXPECT_EQ(LinksOf(o)->get_Item(1, &mine), S_OK);
    EXPECT_EQ(LinksOf(d)->get_Item(1, &theirs), S_OK);
    EXPECT_FALSE(SameObject(mine, theirs));
    EXPECT_TRUE(Equal<ITVOSubreportObject>(d, o));
    // FindIndexOf by value; the order of the links counts.
    LONG index = -2;
    // The link searched for is a new object with the same three names as the second one, so only a
    // match by value can find it at index 1.
    EXPECT_EQ(LinksOf(o)->FindIndexOf(NewLink(L"{Orders.Region}", L"{Lines.Region}", nullptr), &index), S_OK);
    EXPECT_EQ(index, 1);
    // Taking out the first link and adding an equal one at the end leaves the same two links in
    // the order Region, ID, and that alone makes the subreports differ. The source keeps its
    // order, because the deep clone's collection is separate.
    EXPECT_EQ(LinksOf(d)->Remove(0), S_OK);
    EXPECT_EQ(LinksOf(d)->Add(NewLink(L"{Orders.ID}", L"{Lines.OrderID}", L"OrderID")), S_OK);
    EXPECT_FALSE(Equal<ITVOSubreportObject>(d, o));
}

}  // namespace
}  // namespace reportobjects_test
