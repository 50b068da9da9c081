// Documents built through COM travel along both persistence paths and across them, and come back
// as the same text and as documents equal to where they started.
#include "client/generatedsize.h"
#include "endtoend_support.h"

namespace endtoend {
namespace {

class RoundTrip : public EndToEndTest, public ::testing::WithParamInterface<DocumentCase> {};

// At the end of each road the document saves along the DOM path as the same text as the one it
// started from, along the SAX path as the same text as a document read from that, and compares
// equal to where it started.
TEST_P(RoundTrip, EveryRoadGivesTheSameTextAndAnEqualDocument) {
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.name);
        CComPtr<ITVOReportDocument> original = Build(GetParam());
        ASSERT_TRUE(original);
        // Saved first, since a compare creates the children that a document lacks.
        const std::wstring domText = Save(Path::Dom, original);
        const std::wstring saxText = SaxTextAfter(road, original);
        CComPtr<ITVOReportDocument> current = original;
        for (Path leg : road.legs) {
            std::wstring text = Save(leg, current);
            ASSERT_FALSE(text.empty());
            current = Loaded(leg, text);
            ASSERT_TRUE(current);
        }
        EXPECT_SAME_TEXT(Save(Path::Dom, current), domText);
        EXPECT_SAME_TEXT(Save(Path::Sax, current), saxText);
        EXPECT_TRUE(Equal(current, original));
        EXPECT_TRUE(Equal(original, current));
    }
}

// A change made after loading shows in the next save and is carried along, so the reloaded
// document equals the changed one and no longer the unchanged source.
TEST_P(RoundTrip, AChangeAfterLoadingTravelsOn) {
    for (Path path : {Path::Dom, Path::Sax}) {
        SCOPED_TRACE(PathName(path));
        CComPtr<ITVOReportDocument> original = Build(GetParam());
        ASSERT_TRUE(original);
        CComPtr<ITVOReportDocument> changed = Loaded(path, Save(path, original));
        ASSERT_TRUE(changed);
        LONG minor = 0;
        ASSERT_EQ(changed->get_MinorVersion(&minor), S_OK);
        ASSERT_EQ(changed->put_MinorVersion(minor + 7), S_OK);
        CComPtr<ITVOReportDefinition> definition;
        ASSERT_EQ(changed->get_ReportDefinition(&definition), S_OK);
        ASSERT_EQ(definition->put_ReportKind(voReportKindMultiColumnReport), S_OK);

        CComPtr<ITVOReportDocument> reloaded = Loaded(path, Save(path, changed));
        ASSERT_TRUE(reloaded);
        EXPECT_TRUE(Equal(reloaded, changed));
        EXPECT_FALSE(Equal(reloaded, original));
        VoReportKindEnum kind{};
        CComPtr<ITVOReportDefinition> reloadedDefinition;
        ASSERT_EQ(reloaded->get_ReportDefinition(&reloadedDefinition), S_OK);
        EXPECT_EQ(reloadedDefinition->get_ReportKind(&kind), S_OK);
        EXPECT_EQ(kind, voReportKindMultiColumnReport);
    }
}

// A SAX text of several megabytes, where the reader asks for the text ahead of what it reads,
// loads as a small one does: the same text back and an equal document.
TEST_F(EndToEndTest, ALargeSaxTextTravelsAsASmallOneDoes) {
    CComPtr<ITVOReportDocument> built;
    ASSERT_EQ(BuildGeneratedReport(SectionsForElements(60000), &built), S_OK);
    const std::wstring saxText = Save(Path::Sax, built);
    ASSERT_GT(saxText.size(), size_t(1) << 21);
    CComPtr<ITVOReportDocument> loaded = Loaded(Path::Sax, saxText);
    ASSERT_TRUE(loaded);
    EXPECT_SAME_TEXT(Save(Path::Sax, loaded), saxText);
    EXPECT_TRUE(Equal(loaded, built));
}

INSTANTIATE_TEST_SUITE_P(Documents, RoundTrip, ::testing::ValuesIn(kDocuments), CaseName);

}  // namespace
}  // namespace endtoend
