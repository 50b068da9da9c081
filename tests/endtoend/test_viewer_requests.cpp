// A viewer's drill-down request built the way a viewer builds it, the sample request of the
// client helpers: a request context with the report state (parameter fields, a database log-on
// with its password, selection formulas, sort infos), a page request over it and a drill-down on
// a point of that page. It travels every road of the persistence paths, is cloned and compared,
// and no text carries the password in clear.
#include "client/requestbuilder.h"
#include "endtoend_support.h"
#include "kodatadefmodel.h"

namespace endtoend {
namespace {

constexpr const wchar_t* kPassword = kSampleRequestPassword;

// The sample request that the client helpers build.
CComPtr<ITVODrillDownRequestContext> ViewerDrillDown() {
    CComPtr<ITVODrillDownRequestContext> drill;
    EXPECT_EQ(BuildSampleRequest(&drill), S_OK) << LastErrorText();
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
                NewObject<ITVODrillDownRequestContext>(CLSID_DrillDownRequestContext);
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
    CComPtr<ITVODrillDownRequestContext> reloaded = NewObject<ITVODrillDownRequestContext>(CLSID_DrillDownRequestContext);
    ASSERT_EQ(Load(Path::Sax, Save(Path::Sax, original), reloaded), S_OK);
    CComPtr<ITVODrillDownRequestContext> clone;
    ASSERT_EQ(reloaded->Clone(VARIANT_TRUE, &clone), S_OK);
    EXPECT_TRUE(SameRequest(clone, original));
}

}  // namespace
}  // namespace endtoend
