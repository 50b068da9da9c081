// The sample request that ships with the project: the saved form of the drill-down request built
// through COM, loading along both paths and across them into requests equal to that source,
// cloning into equal requests, and never holding its password in clear.
#include "client/requestbuilder.h"
#include "endtoend_support.h"

namespace endtoend {
namespace {

using SampleRequestTest = EndToEndTest;

CComPtr<ITVODrillDownRequestContext> NewRequest() {
    return NewObject<ITVODrillDownRequestContext>(CLSID_DrillDownRequestContext);
}

CComPtr<ITVODrillDownRequestContext> Built() {
    CComPtr<ITVODrillDownRequestContext> request;
    EXPECT_EQ(BuildSampleRequest(&request), S_OK) << LastErrorText();
    return request;
}

std::wstring ShippedText() { return endtoend::ShippedText(TABULON_SAMPLE_REQUEST); }

std::wstring SaveRequest(Path path, ITVODrillDownRequestContext* request) {
    return SavedText(path, request, L"DrillDownRequestContext");
}

bool Same(ITVODrillDownRequestContext* a, ITVODrillDownRequestContext* b) {
    bool equal = false;
    EXPECT_EQ(RequestsEqual(a, b, &equal), S_OK) << LastErrorText();
    return equal;
}

TEST_F(SampleRequestTest, TheShippedFileIsTheSavedSample) {
    CComPtr<ITVODrillDownRequestContext> built = Built();
    ASSERT_TRUE(built);
    SCOPED_TRACE("examples/data/sample_request.xml is out of date: "
                 "tabulon_example --write-sample FILE EXPORT-FILE REQUEST-FILE writes it anew");
    const std::wstring shipped = ShippedText();
    EXPECT_SAME_TEXT(Indented(SaveRequest(Path::Dom, built)), shipped);
    EXPECT_EQ(shipped.find(kSampleRequestPassword), std::wstring::npos) << "the password is in clear";
}

// The shipped file along DOM, then every road of one or more legs: each request equals the source,
// saves as the loaded one and holds its password in clear on no leg.
TEST_F(SampleRequestTest, TheShippedFileLoadsAlongBothPathsAndAcrossThem) {
    CComPtr<ITVODrillDownRequestContext> built = Built();
    ASSERT_TRUE(built);
    CComPtr<ITVODrillDownRequestContext> loaded = NewRequest();
    ASSERT_EQ(Load(Path::Dom, ShippedText(), loaded), S_OK) << LastErrorText();
    EXPECT_TRUE(Same(loaded, built));
    EXPECT_TRUE(Same(built, loaded));
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.name);
        CComPtr<ITVODrillDownRequestContext> current = loaded;
        for (Path p : road.legs) {
            const std::wstring text = SaveRequest(p, current);
            EXPECT_EQ(text.find(kSampleRequestPassword), std::wstring::npos) << PathName(p) << ": the password is in clear";
            CComPtr<ITVODrillDownRequestContext> next = NewRequest();
            ASSERT_EQ(Load(p, text, next), S_OK) << LastErrorText();
            current = next;
        }
        EXPECT_TRUE(Same(current, built));
        EXPECT_SAME_TEXT(SaveRequest(Path::Dom, current), SaveRequest(Path::Dom, loaded));
        EXPECT_SAME_TEXT(SaveRequest(Path::Sax, current), SaveRequest(Path::Sax, loaded));
    }
}

// Clones of the loaded sample compare equal with it and save as it does; a change deep inside a
// deep clone makes it differ, while the original stays equal to the shipped sample.
TEST_F(SampleRequestTest, ClonesOfTheLoadedSampleCompareEqual) {
    CComPtr<ITVODrillDownRequestContext> loaded = NewRequest();
    ASSERT_EQ(Load(Path::Dom, ShippedText(), loaded), S_OK) << LastErrorText();
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        SCOPED_TRACE(deep ? "deep" : "shallow");
        CComPtr<ITVODrillDownRequestContext> clone;
        ASSERT_EQ(loaded->Clone(deep, &clone), S_OK);
        ASSERT_TRUE(clone);
        EXPECT_TRUE(Same(clone, loaded));
        EXPECT_SAME_TEXT(SaveRequest(Path::Sax, clone), SaveRequest(Path::Sax, loaded));
    }
    CComPtr<ITVODrillDownRequestContext> clone;
    ASSERT_EQ(loaded->Clone(VARIANT_TRUE, &clone), S_OK);
    CComPtr<ITVOPageRequestContext> page;
    ASSERT_EQ(clone->get_PageRequestContext(&page), S_OK);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->put_PageNumber(4), S_OK);
    EXPECT_FALSE(Same(clone, loaded));
    EXPECT_TRUE(Same(loaded, Built()));
}

}  // namespace
}  // namespace endtoend
