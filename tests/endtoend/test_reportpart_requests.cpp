// A viewer's requests for report parts, built through COM the way a viewer builds them: the
// identifiers of the parts with their data context completed, the fetch options, the report
// state (a selection formula and a log-on with a password) and the client's capabilities; a drill
// into parts at a point; a navigation request with its result. Each travels every road of the
// persistence paths and comes back equal, is cloned deep and shallow and compared, and keeps the
// password out of both texts.
#include "endtoend_support.h"

namespace endtoend {
namespace {

using ReportPartRequestsTest = EndToEndTest;

// Creates a COM object and asks for the interface named by the template argument, so the pointer
// type and the requested id cannot disagree. A failure is recorded, and the pointer comes back
// null.
template <class I>
CComPtr<I> New(REFCLSID clsid) {
    CComPtr<I> object;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, ::uuidof<I>(), reinterpret_cast<void**>(&object)),
              S_OK);
    return object;
}

// One constant both for setting the password and for searching the texts, so the search is for
// exactly what was put in.
constexpr wchar_t kPassword[] = L"s3cret-Pa55";

CComPtr<ITVOReportPartIDs> PartIDs() {
    CComPtr<ITVOReportPartIDs> ids = New<ITVOReportPartIDs>(CLSID_ReportPartIDs);
    for (const wchar_t* name : {L"SalesChart", L"TopCustomers"}) {
        CComPtr<ITVOReportPartID> id = New<ITVOReportPartID>(CLSID_ReportPartID);
        EXPECT_EQ(id->put_Name(CComBSTR(name)), S_OK);
        EXPECT_EQ(ids->Add(id), S_OK);
    }
    // Called once both parts are in the list, neither having a context of its own. The clone test
    // later reads this exact string back from SalesChart.
    EXPECT_EQ(ids->CompleteDataContext(CComBSTR(L"/Country[\"Canada\"]/Region[\"BC\"]")), S_OK);
    return ids;
}

// Builds a new state on each call, so no two requests share one. The formula holds a greater-than
// sign and quotes, characters with a special role in XML, which have to survive saving and
// loading.
CComPtr<ITVORuvozoVtateInfo> ReportState() {
    CComPtr<ITVORuvozoVtateInfo> state = New<ITVORuvozoVtateInfo>(CLSID_RuvozoVtateInfo);
    EXPECT_EQ(state->put_SelectionFormula(CComBSTR(L"{Orders.Amount} > 1000 and {Customer.Country} = \"Canada\"")),
              S_OK);
    EXPECT_EQ(state->put_ClientSupportsCaching(VARIANT_TRUE), S_OK);
    CComPtr<ITVODatabaseLogOnInfos> logOn = New<ITVODatabaseLogOnInfos>(CLSID_DatabaseLogOnInfos);
    EXPECT_EQ(logOn->put_UserName(CComBSTR(L"viewer")), S_OK);
    // Three of the four requests in the table carry this log-on, which is what gives the password
    // search in the texts something to find if it leaks.
    EXPECT_EQ(logOn->put_Password(CComBSTR(kPassword)), S_OK);
    EXPECT_EQ(state->put_DatabaseLogOnInfos(logOn), S_OK);
    return state;
}

// One string and one number, so the bag has to carry values of different variant types through a
// save.
CComPtr<ITVOPropertyBag> Capabilities() {
    CComPtr<ITVOPropertyBag> bag = New<ITVOPropertyBag>(CLSID_PropertyBag);
    EXPECT_EQ(bag->put_Item(CComBSTR(L"Viewer"), CComVariant(L"Interactive")), S_OK);
    EXPECT_EQ(bag->put_Item(CComBSTR(L"MaxWidth"), CComVariant(LONG(1280))), S_OK);
    return bag;
}

CComPtr<ITVOReportPartRequestContext> PartRequest() {
    CComPtr<ITVOReportPartRequestContext> request = New<ITVOReportPartRequestContext>(CLSID_ReportPartRequestContext);
    CComPtr<ITVOReportPartFetchOptions> options = New<ITVOReportPartFetchOptions>(CLSID_ReportPartFetchOptions);
    // Saved under the shorter name Bookmark. The text test looks for that name and also checks
    // that BookmarkDataContext does not appear.
    EXPECT_EQ(options->put_BookmarkDataContext(CComBSTR(L"/Country[\"Canada\"]")), S_OK);
    EXPECT_EQ(options->put_IsSearchForward(VARIANT_TRUE), S_OK);
    EXPECT_EQ(options->put_PageNumber(2), S_OK);
    EXPECT_EQ(options->put_PageSize(25), S_OK);
    // The pointer returned by PartIDs is released at the end of this statement, so the list lives
    // on through whatever reference the request holds. The same goes for the state and
    // capabilities below.
    EXPECT_EQ(request->put_ReportPartIDs(PartIDs()), S_OK);
    EXPECT_EQ(request->put_ReportPartFetchOptions(options), S_OK);
    EXPECT_EQ(request->put_RuvozoVtateInfo(ReportState()), S_OK);
    EXPECT_EQ(request->put_ClientCapability(Capabilities()), S_OK);
    return request;
}

CComPtr<ITVODrillReportPartRequestContext> DrillRequest() {
    CComPtr<ITVODrillReportPartRequestContext> drill =
        New<ITVODrillReportPartRequestContext>(CLSID_DrillReportPartRequestContext);
    EXPECT_EQ(drill->put_ReportPartIDs(PartIDs()), S_OK);
    EXPECT_EQ(drill->put_XOffset(1440), S_OK);
    // Negative on purpose: the table looks for -360 in both texts, so the sign has to be written
    // out.
    EXPECT_EQ(drill->put_YOffset(-360), S_OK);
    EXPECT_EQ(drill->put_RuvozoVtateInfo(ReportState()), S_OK);
    EXPECT_EQ(drill->put_ClientCapability(Capabilities()), S_OK);
    return drill;
}

// Unlike the other builders, this one never puts its part. It changes the part the getter returns,
// which works because that object belongs to the request; the table then expects SalesChart in the
// saved text.
CComPtr<ITVOReportPartNavigationRequestContext> NavigationRequest() {
    CComPtr<ITVOReportPartNavigationRequestContext> navigation =
        New<ITVOReportPartNavigationRequestContext>(CLSID_ReportPartNavigationRequestContext);
    CComPtr<ITVOReportPartID> part;
    EXPECT_EQ(navigation->get_ReportPart(&part), S_OK);  // made on the first get
    EXPECT_EQ(part->put_Name(CComBSTR(L"SalesChart")), S_OK);
    EXPECT_EQ(part->put_DataContext(CComBSTR(L"/Country[\"Canada\"]")), S_OK);
    EXPECT_EQ(navigation->put_RuvozoVtateInfo(ReportState()), S_OK);
    EXPECT_EQ(navigation->put_ClientCapability(Capabilities()), S_OK);
    return navigation;
}

// The only builder without a report state, so its texts have no password to leave out. Page 7 and
// section 3 differ, so a mix-up of the two would break equality.
CComPtr<ITVOReportPartNavigationResult> NavigationResult() {
    CComPtr<ITVOReportPartNavigationResult> result = New<ITVOReportPartNavigationResult>(CLSID_ReportPartNavigationResult);
    EXPECT_EQ(result->put_PageNumber(7), S_OK);
    EXPECT_EQ(result->put_SectionNumber(3), S_OK);
    CComPtr<ITVOTotallerNodeID> node = New<ITVOTotallerNodeID>(CLSID_TotallerNodeID);
    EXPECT_EQ(node->put_GroupName(CComBSTR(L"Canada")), S_OK);
    EXPECT_EQ(node->put_GroupNamePath(CComBSTR(L"/Country[\"Canada\"]")), S_OK);
    EXPECT_EQ(result->put_DrillDownContext(node), S_OK);
    return result;
}

// One request of each kind, seen through ITVOObject so that one table runs over all of them.
struct Request {
    const char* name;
    // The root element name for the DOM save; the SAX save does not use it.
    const wchar_t* root;
    // Says which class to create empty before a load, as text that ClsidOf converts when a leg
    // needs it.
    const wchar_t* clsid;
    // A function and not an object, since the table is initialised before any test runs and each
    // test then builds a request of its own.
    std::function<CComPtr<IUnknown>()> build;
    std::vector<const wchar_t*> texts;  // what both saved texts hold
};

CComPtr<ITVOObject> AsObject(IUnknown* p) {
    CComPtr<ITVOObject> object;
    EXPECT_EQ(p->QueryInterface(IID_ITVOObject, reinterpret_cast<void**>(&object)), S_OK);
    return object;
}
// Asks a about b and not the reverse, so callers that care about symmetry call it twice. A failed
// compare is recorded and counts as unequal.
bool ObjectsEqual(ITVOObject* a, ITVOObject* b) {
    VARIANT_BOOL equal = VARIANT_FALSE;
    EXPECT_EQ(a->Equals(b, &equal), S_OK) << LastErrorText();
    return equal == VARIANT_TRUE;
}
CComPtr<IUnknown> NewOfClass(const CLSID& clsid) { return New<IUnknown>(clsid); }

// The fragments avoid quotation marks, because an XML writer may write those as entities. That is
// why the data context is looked for as ]/Region[, the stretch between its two quoted values.
const Request kRequests[] = {
    {"PartRequest", L"ReportPartRequestContext", L"{E1D688E1-384F-454F-856B-B1645BA152D2}",
     [] { return CComPtr<IUnknown>(PartRequest()); },
     {L"ReportPartIDs", L"ReportPartFetchOptions", L"Bookmark", L"IsSearchForward", L"SalesChart",
      L"]/Region[", L"RuvozoVtateInfo", L"ClientCapability"}},
    {"DrillRequest", L"DrillReportPartRequestContext", L"{B2C1529E-4AA9-43D6-9250-61C48556D3B2}",
     [] { return CComPtr<IUnknown>(DrillRequest()); },
     {L"ReportPartIDs", L"XOffset", L"YOffset", L"-360", L"TopCustomers", L"RuvozoVtateInfo"}},
    {"NavigationRequest", L"ReportPartNavigationRequestContext", L"{976CF202-C4FC-442F-9AF0-5E4DFC88A272}",
     [] { return CComPtr<IUnknown>(NavigationRequest()); },
     {L"ReportPartID", L"SalesChart", L"RuvozoVtateInfo", L"ClientCapability"}},
    {"NavigationResult", L"ReportPartNavigationResult", L"{DF7CCA69-20EE-4714-A14E-F48ECC9DD20D}",
     [] { return CComPtr<IUnknown>(NavigationResult()); },
     {L"PageNumber", L"SectionNumber", L"DrillDownContext", L"Canada"}},
};

// CLSIDFromString wants the form with braces, as the table has it.
CLSID ClsidOf(const wchar_t* text) {
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromString(text, &clsid), S_OK);
    return clsid;
}

// Passes root on along the DOM path only, which is why the SAX saves at the end of the clone test
// can give nullptr. A failed save is recorded and whatever text there is gets returned.
std::wstring SaveRequest(Path path, IUnknown* object, const wchar_t* root) {
    std::wstring xml;
    HRESULT hr = path == Path::Dom ? DomSave(object, root, &xml) : SaxSave(object, &xml);
    EXPECT_EQ(hr, S_OK) << PathName(path) << " save: " << LastErrorText();
    return xml;
}

TEST_F(ReportPartRequestsTest, EveryRequestComesBackEqualAlongEveryRoad) {
    for (const Request& r : kRequests) {
        SCOPED_TRACE(r.name);
        // One source serves all the roads of a request. That works because each leg loads into a
        // new object and leaves the source alone.
        CComPtr<IUnknown> source = r.build();
        ASSERT_TRUE(source);
        for (const Road& road : kRoads) {
            SCOPED_TRACE(road.name);
            CComPtr<IUnknown> current = source;
            for (Path leg : road.legs) {
                // Load fills an object that already exists, so each leg needs an empty one of the
                // request's class.
                CComPtr<IUnknown> loaded = NewOfClass(ClsidOf(r.clsid));
                ASSERT_EQ(Load(leg, SaveRequest(leg, current, r.root), loaded), S_OK)
                    << PathName(leg) << " load: " << LastErrorText();
                current = loaded;
            }
            // Asked both ways round, since each object runs its own compare. The texts below are
            // saved afresh from both sides afterwards, so children created by the compares do not
            // set them apart.
            EXPECT_TRUE(ObjectsEqual(AsObject(current), AsObject(source)));
            EXPECT_TRUE(ObjectsEqual(AsObject(source), AsObject(current)));
            // What came back saves as the source does, on both paths.
            for (Path p : {Path::Dom, Path::Sax})
                EXPECT_SAME_TEXT(SaveRequest(p, current, r.root), SaveRequest(p, source, r.root));
        }
    }
}

TEST_F(ReportPartRequestsTest, TextsNameTheMembersAndNeverHoldThePassword) {
    for (const Request& r : kRequests) {
        SCOPED_TRACE(r.name);
        CComPtr<IUnknown> source = r.build();
        for (Path p : {Path::Dom, Path::Sax}) {
            const std::wstring text = SaveRequest(p, source, r.root);
            for (const wchar_t* expected : r.texts)
                EXPECT_NE(text.find(expected), std::wstring::npos) << PathName(p) << ": " << Narrow(expected);
            // This looks for the password as plain text, as it was put.
            EXPECT_EQ(text.find(kPassword), std::wstring::npos) << PathName(p) << " text holds the password";
            EXPECT_EQ(text.find(L"BookmarkDataContext"), std::wstring::npos) << PathName(p);
        }
    }
}

TEST_F(ReportPartRequestsTest, ClonesAreEqualDeepOnesOwnTheirChildrenShallowOnesShare) {
    // The loop only reads from its clones, so one request can serve both the deep and the shallow
    // pass.
    CComPtr<ITVOReportPartRequestContext> request = PartRequest();
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        CComPtr<ITVOReportPartRequestContext> clone;
        ASSERT_EQ(request->Clone(deep, &clone), S_OK) << LastErrorText();
        EXPECT_TRUE(ObjectsEqual(AsObject(clone), AsObject(request)));
        CComPtr<ITVOReportPartIDs> mine, theirs;
        ASSERT_EQ(request->get_ReportPartIDs(&mine), S_OK);
        ASSERT_EQ(clone->get_ReportPartIDs(&theirs), S_OK);
        // The operator compares the raw pointers: a shallow clone returns the very same list, a
        // deep one a different list.
        EXPECT_EQ(mine == theirs, deep == VARIANT_FALSE);
        CComPtr<ITVORuvozoVtateInfo> myState, theirState;
        ASSERT_EQ(request->get_RuvozoVtateInfo(&myState), S_OK);
        ASSERT_EQ(clone->get_RuvozoVtateInfo(&theirState), S_OK);
        EXPECT_EQ(myState == theirState, deep == VARIANT_FALSE);
    }
    // A deep clone is a request of its own: completing its data context leaves the source as it
    // was, and the two no longer compare equal.
    CComPtr<ITVOReportPartRequestContext> clone;
    // It has to be a deep clone here, because a change made through a shallow one would reach the
    // request's own list.
    ASSERT_EQ(request->Clone(VARIANT_TRUE, &clone), S_OK);
    CComPtr<ITVOReportPartIDs> ids;
    ASSERT_EQ(clone->get_ReportPartIDs(&ids), S_OK);
    // The test leaves open what the clone's context becomes. It asks that the clone no longer
    // equals the source and that the source keeps its Canada context.
    ASSERT_EQ(ids->CompleteDataContext(CComBSTR(L"/Country[\"Mexico\"]")), S_OK);
    EXPECT_FALSE(ObjectsEqual(AsObject(clone), AsObject(request)));
    CComPtr<ITVOReportPartIDs> sourceIds;
    ASSERT_EQ(request->get_ReportPartIDs(&sourceIds), S_OK);
    CComPtr<ITVOReportPartID> first;
    // A string in the variant selects the part by its name, so its position in the list does not
    // matter.
    ASSERT_EQ(sourceIds->get_Item(CComVariant(L"SalesChart"), &first), S_OK);
    CComBSTR context;
    ASSERT_EQ(first->get_DataContext(&context), S_OK);
    // Compares the characters, not the pointers, and reports a failure if the context is null.
    EXPECT_STREQ(context, L"/Country[\"Canada\"]/Region[\"BC\"]");

    // A new navigation request compares equal to another and both then hold a report part;
    // neither held one before, so their texts carried none.
    CComPtr<ITVOReportPartNavigationRequestContext> a =
        New<ITVOReportPartNavigationRequestContext>(CLSID_ReportPartNavigationRequestContext);
    CComPtr<ITVOReportPartNavigationRequestContext> b =
        New<ITVOReportPartNavigationRequestContext>(CLSID_ReportPartNavigationRequestContext);
    EXPECT_EQ(SaveRequest(Path::Sax, a, nullptr).find(L"<Name"), std::wstring::npos);
    // This compare has to stand between the two saves: it is the step that gives both requests
    // their part, which the first text lacks and the second shows.
    EXPECT_TRUE(ObjectsEqual(AsObject(a), AsObject(b)));
    EXPECT_NE(SaveRequest(Path::Sax, a, nullptr).find(L"Name"), std::wstring::npos);
}

}  // namespace
}  // namespace endtoend
