// A viewer's drill-down request built the way a viewer builds it: a request context with the
// report state (parameter fields, a database log-on with its password, selection formulas, sort
// infos), a page request over it and a drill-down on a point of that page. It travels every road
// of the persistence paths, is cloned and compared, and no text carries the password in clear.
#include "endtoend_support.h"
#include "kodatadefmodel.h"

namespace endtoend {
namespace {

constexpr wchar_t kPassword[] = L"Pw-0f-the-Viewer!";

template <class I>
CComPtr<I> Make(REFCLSID clsid) {
    CComPtr<I> object;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, ::uuidof<I>(), reinterpret_cast<void**>(&object)),
              S_OK);
    return object;
}

CComPtr<ITVORuvozoVtateInfo> ViewerReportState() {
    CComPtr<ITVOFields> parameters = Make<ITVOFields>(CLSID_Fields);
    for (const wchar_t* name : {L"Region", L"Year"}) {
        CComPtr<ITVOField> field;
        EXPECT_EQ(CoCreateInstance(CLSID_ParameterField, nullptr, CLSCTX_INPROC_SERVER, IID_ITVOField,
                                   reinterpret_cast<void**>(&field)),
                  S_OK);
        EXPECT_EQ(field->put_Name(CComBSTR(name)), S_OK);
        EXPECT_EQ(parameters->Add(field), S_OK);
    }
    CComPtr<ITVODatabaseLogOnInfos> logOn = Make<ITVODatabaseLogOnInfos>(CLSID_DatabaseLogOnInfos);
    EXPECT_EQ(logOn->put_UserName(CComBSTR(L"viewer")), S_OK);
    EXPECT_EQ(logOn->put_Password(CComBSTR(kPassword)), S_OK);
    CComPtr<ITVOSortInfos> sorts = Make<ITVOSortInfos>(CLSID_SortInfos);
    for (const wchar_t* field : {L"Orders.Amount", L"Orders.Date"}) {
        CComPtr<ITVOSortInfo> sort = Make<ITVOSortInfo>(CLSID_SortInfo);
        EXPECT_EQ(sort->put_SortFieldName(CComBSTR(field)), S_OK);
        EXPECT_EQ(sort->put_SortDirection(voSortDirectionDescendingOrder), S_OK);
        EXPECT_EQ(sorts->Add(sort), S_OK);
    }
    CComPtr<ITVORuvozoVtateInfo> state = Make<ITVORuvozoVtateInfo>(CLSID_RuvozoVtateInfo);
    EXPECT_EQ(state->put_ParameterFields(parameters), S_OK);
    EXPECT_EQ(state->put_DatabaseLogOnInfos(logOn), S_OK);
    EXPECT_EQ(state->put_SelectionFormula(CComBSTR(L"{Orders.Region} = {?Region}")), S_OK);
    EXPECT_EQ(state->put_ViewTimeSelectionFormula(CComBSTR(L"Year({Orders.Date}) = {?Year}")), S_OK);
    EXPECT_EQ(state->put_GroupSelectionFormula(CComBSTR(L"Sum({Orders.Amount}) > 1000")), S_OK);
    EXPECT_EQ(state->put_InteractiveSortInfos(sorts), S_OK);
    EXPECT_EQ(state->put_ClientSupportsCaching(VARIANT_TRUE), S_OK);
    return state;
}

CComPtr<ITVODrillDownRequestContext> ViewerDrillDown() {
    CComPtr<ITVOGroupPath> path = Make<ITVOGroupPath>(CLSID_GroupPath);
    EXPECT_EQ(path->Add(CComBSTR(L"Country")), S_OK);
    EXPECT_EQ(path->Add(CComBSTR(L"Region")), S_OK);
    CComPtr<ITVOTotallerNodeID> node = Make<ITVOTotallerNodeID>(CLSID_TotallerNodeID);
    EXPECT_EQ(node->put_GroupPath(path), S_OK);
    EXPECT_EQ(node->put_GroupName(CComBSTR(L"North")), S_OK);
    EXPECT_EQ(node->put_GroupNamePath(CComBSTR(L"Country/Region")), S_OK);
    CComPtr<ITVOSubreportRequestContext> subreport = Make<ITVOSubreportRequestContext>(CLSID_SubreportRequestContext);
    EXPECT_EQ(subreport->put_SubreportName(CComBSTR(L"Order details")), S_OK);
    EXPECT_EQ(subreport->put_PageNumber(2), S_OK);
    EXPECT_EQ(subreport->put_XPosition(1440), S_OK);
    EXPECT_EQ(subreport->put_YPosition(2880), S_OK);
    CComPtr<ITVOPropertyBag> capabilities = Make<ITVOPropertyBag>(CLSID_PropertyBag);
    EXPECT_EQ(capabilities->put_Item(CComBSTR(L"ImageFormat"), CComVariant(L"png")), S_OK);
    EXPECT_EQ(capabilities->put_Item(CComBSTR(L"MaxPageWidth"), CComVariant(LONG(12240))), S_OK);

    CComPtr<ITVORequestContext> request = Make<ITVORequestContext>(CLSID_RequestContext);
    EXPECT_EQ(request->put_SubreportRequestContext(subreport), S_OK);
    EXPECT_EQ(request->put_TotallerNodeID(node), S_OK);
    EXPECT_EQ(request->put_RuvozoVtateInfo(ViewerReportState()), S_OK);
    EXPECT_EQ(request->put_ClientCapability(capabilities), S_OK);
    EXPECT_EQ(request->put_FetchFromServer(VARIANT_FALSE), S_OK);

    CComPtr<ITVOPageRequestContext> page = Make<ITVOPageRequestContext>(CLSID_PageRequestContext);
    EXPECT_EQ(page->put_RequestContext(request), S_OK);
    EXPECT_EQ(page->put_PageNumber(3), S_OK);
    EXPECT_EQ(page->put_AllowIncompletePage(VARIANT_TRUE), S_OK);

    CComPtr<ITVODrillDownRequestContext> drill = Make<ITVODrillDownRequestContext>(CLSID_DrillDownRequestContext);
    EXPECT_EQ(drill->put_PageRequestContext(page), S_OK);
    EXPECT_EQ(drill->put_XPosition(4320), S_OK);
    EXPECT_EQ(drill->put_YPosition(-15), S_OK);
    return drill;
}

bool SameRequest(ITVODrillDownRequestContext* a, ITVODrillDownRequestContext* b) {
    VARIANT_BOOL equal = VARIANT_FALSE;
    EXPECT_EQ(a->Equals(b, &equal), S_OK);
    return equal == VARIANT_TRUE;
}

// The log-on that the drill-down's request holds, and its password.
std::wstring PasswordOf(ITVODrillDownRequestContext* drill) {
    CComPtr<ITVOPageRequestContext> page;
    CComPtr<ITVORequestContext> request;
    CComPtr<ITVORuvozoVtateInfo> state;
    CComPtr<ITVODatabaseLogOnInfos> logOn;
    if (FAILED(drill->get_PageRequestContext(&page)) || !page || FAILED(page->get_RequestContext(&request)) ||
        !request || FAILED(request->get_RuvozoVtateInfo(&state)) || !state ||
        FAILED(state->get_DatabaseLogOnInfos(&logOn)) || !logOn)
        return L"(none)";
    CComBSTR password;
    EXPECT_EQ(logOn->get_Password(&password), S_OK);
    return password ? std::wstring(password, password.Length()) : std::wstring();
}

using ViewerRequestTest = EndToEndTest;

TEST_F(ViewerRequestTest, TheDrillDownRequestTravelsEveryRoadWithoutItsPasswordInClear) {
    CComPtr<ITVODrillDownRequestContext> original = ViewerDrillDown();
    ASSERT_TRUE(original);
    const std::wstring domText = Save(Path::Dom, original);
    const std::wstring saxText = Save(Path::Sax, original);
    // The names that differ from the properties, and between the paths.
    for (const std::wstring* text : {&domText, &saxText}) {
        const char* path = text == &domText ? "DOM" : "SAX";
        for (const wchar_t* name : {L"<SubreportContext", L"<ConnectionInfos", L"<ViewTimeSelecitonFormula",
                                    L"<XOffset>1440</XOffset>", L"<YOffset>2880</YOffset>", L"<XPosition>4320</XPosition>"})
            EXPECT_NE(text->find(name), std::wstring::npos) << path << ": " << Narrow(name);
        EXPECT_EQ(text->find(kPassword), std::wstring::npos) << path << ": the password is in clear";
    }
    EXPECT_NE(domText.find(L"<FetchFromServer>false</FetchFromServer>"), std::wstring::npos);
    EXPECT_EQ(domText.find(L"<FFS"), std::wstring::npos);
    EXPECT_NE(saxText.find(L"<FFS>"), std::wstring::npos);
    EXPECT_EQ(saxText.find(L"<FetchFromServer"), std::wstring::npos);

    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.name);
        CComPtr<ITVODrillDownRequestContext> current = original;
        for (Path leg : road.legs) {
            const std::wstring text = Save(leg, current);
            EXPECT_EQ(text.find(kPassword), std::wstring::npos) << PathName(leg) << ": the password is in clear";
            CComPtr<ITVODrillDownRequestContext> next =
                Make<ITVODrillDownRequestContext>(CLSID_DrillDownRequestContext);
            ASSERT_EQ(Load(leg, text, next), S_OK) << PathName(leg) << ": " << LastErrorText();
            current = next;
        }
        EXPECT_TRUE(SameRequest(current, original));
        EXPECT_TRUE(SameRequest(original, current));
        EXPECT_EQ(PasswordOf(current), kPassword);
    }
}

TEST_F(ViewerRequestTest, ClonesOfTheRequestAreEqualDeepOnesOwnTheirParts) {
    CComPtr<ITVODrillDownRequestContext> original = ViewerDrillDown();
    CComPtr<ITVOPageRequestContext> page;
    ASSERT_EQ(original->get_PageRequestContext(&page), S_OK);
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        CComPtr<ITVODrillDownRequestContext> clone;
        ASSERT_EQ(original->Clone(deep, &clone), S_OK);
        EXPECT_TRUE(SameRequest(clone, original));
        CComPtr<ITVOPageRequestContext> clonedPage;
        ASSERT_EQ(clone->get_PageRequestContext(&clonedPage), S_OK);
        EXPECT_EQ(clonedPage == page, deep == VARIANT_FALSE);
        EXPECT_EQ(PasswordOf(clone), kPassword);
        // A change deep inside the original shows in a shallow clone only.
        CComPtr<ITVODrillDownRequestContext> probe;
        ASSERT_EQ(original->Clone(deep, &probe), S_OK);
        CComPtr<ITVOPageRequestContext> probePage;
        ASSERT_EQ(probe->get_PageRequestContext(&probePage), S_OK);
        CComPtr<ITVORequestContext> request;
        ASSERT_EQ(probePage->get_RequestContext(&request), S_OK);
        ASSERT_EQ(request->put_FetchFromServer(VARIANT_TRUE), S_OK);
        EXPECT_EQ(SameRequest(probe, original), deep == VARIANT_FALSE) << "a shallow clone shares the changed part";
        CComPtr<ITVODrillDownRequestContext> fresh = ViewerDrillDown();
        EXPECT_EQ(SameRequest(fresh, original), deep == VARIANT_TRUE) << "the original changed with a shallow clone";
        ASSERT_EQ(request->put_FetchFromServer(VARIANT_FALSE), S_OK);
    }
    // Both clones and reloads compare equal across each other.
    CComPtr<ITVODrillDownRequestContext> reloaded = Make<ITVODrillDownRequestContext>(CLSID_DrillDownRequestContext);
    ASSERT_EQ(Load(Path::Sax, Save(Path::Sax, original), reloaded), S_OK);
    CComPtr<ITVODrillDownRequestContext> clone;
    ASSERT_EQ(reloaded->Clone(VARIANT_TRUE, &clone), S_OK);
    EXPECT_TRUE(SameRequest(clone, original));
}

}  // namespace
}  // namespace endtoend
