// The sample report that ships with the project: it is the saved form of the sample built through
// COM, loads into a document equal to that source, answers the typical searches, and the main
// example walks it to the end.
#include "endtoend_support.h"
#include "process.h"

namespace endtoend {
namespace {

using SampleTest = EndToEndTest;

// The baseline for the two text comparisons below, read again on each call.
std::wstring SampleText() { return ShippedText(TABULON_SAMPLE_REPORT); }

TEST_F(SampleTest, TheShippedFileIsTheSavedSample) {
    CComPtr<ITVOReportDocument> built = Build(kDocuments[1]);
    ASSERT_TRUE(built);
    // A trace is attached to failures that come after it, so a failed build above is not put down
    // to an outdated file.
    SCOPED_TRACE("examples/data/sample_report.xml is out of date: tabulon_example --write-sample writes it anew");
    // Save gives the text without the file's layout, so it is indented before the two are
    // compared.
    EXPECT_SAME_TEXT(Indented(Save(Path::Dom, built)), SampleText());
}

TEST_F(SampleTest, TheLoadedSampleEqualsItsSourceAndSavesAsTheFile) {
    const std::wstring file = SampleText();
    CComPtr<ITVOReportDocument> loaded = Loaded(Path::Dom, file);
    ASSERT_TRUE(loaded);
    // Saved before the compares below, which may add children to the loaded document and so change
    // its text.
    EXPECT_SAME_TEXT(Indented(Save(Path::Dom, loaded)), file);
    CComPtr<ITVOReportDocument> built = Build(kDocuments[1]);
    ASSERT_TRUE(built);
    EXPECT_TRUE(Equal(loaded, built));
    EXPECT_TRUE(Equal(built, loaded));
}

// Searches over the loaded sample: section names in any letter case, the standard areas by kind.
TEST_F(SampleTest, SearchesFindSectionsAndAreasOfTheLoadedSample) {
    for (Path path : {Path::Dom, Path::Sax}) {
        SCOPED_TRACE(PathName(path));
        CComPtr<ITVOReportDocument> built = Build(kDocuments[1]);
        ASSERT_TRUE(built);
        CComPtr<ITVOReportDocument> loaded = Loaded(path, Save(path, built));
        ASSERT_TRUE(loaded);
        CComPtr<ITVOReportDefinition> definition;
        ASSERT_EQ(loaded->get_ReportDefinition(&definition), S_OK);

        // For a miss, expected is S_FALSE and found is null.
        struct Search {
            const wchar_t* name;
            HRESULT expected;
            const wchar_t* found;
        };
        // The rows in other letter case expect the name as stored, so DETAILSECTION2 has to return
        // DetailSection2. An unknown name and an empty one are both misses, not errors.
        const Search kSearches[] = {
            {L"DetailSection2", S_OK, L"DetailSection2"},
            {L"DETAILSECTION2", S_OK, L"DetailSection2"},
            {L"groupfootersection1", S_OK, L"GroupFooterSection1"},
            {L"NoSuchSection", S_FALSE, nullptr},
            {L"", S_FALSE, nullptr},
        };
        for (const Search& s : kSearches) {
            CComPtr<ITVOSection> section;
            EXPECT_EQ(definition->FindSectionByName(CComBSTR(s.name), &section), s.expected) << Narrow(s.name);
            CComBSTR name;
            if (section) section->get_Name(&name);
            // On a miss name is still null, and it has to narrow to the same text as an empty
            // string.
            EXPECT_EQ(Narrow(name), Narrow(s.found ? s.found : L"")) << Narrow(s.name);
        }

        // Wrapping each getter in a function lets those that take a group number share a table
        // with those that do not. A null name means that no area is expected, and so S_FALSE.
        struct AreaSearch {
            const char* what;
            std::function<HRESULT(ITVOReportDefinition*, ITVOArea**)> get;
            const wchar_t* name;
        };
        // Group numbers count from zero while the names count from one: header 1 is
        // GroupHeaderArea2 and footer 0 is GroupFooterArea1. Footer 2 lies past the last group and
        // gives S_FALSE.
        const AreaSearch kAreas[] = {
            {"report header", [](ITVOReportDefinition* d, ITVOArea** a) { return d->get_ReportHeaderArea(a); }, L"ReportHeaderArea1"},
            {"page footer", [](ITVOReportDefinition* d, ITVOArea** a) { return d->get_PageFooterArea(a); }, L"PageFooterArea1"},
            {"detail", [](ITVOReportDefinition* d, ITVOArea** a) { return d->get_DetailArea(a); }, L"DetailArea1"},
            {"group header 1", [](ITVOReportDefinition* d, ITVOArea** a) { return d->get_GroupHeaderArea(1, a); }, L"GroupHeaderArea2"},
            {"group footer 0", [](ITVOReportDefinition* d, ITVOArea** a) { return d->get_GroupFooterArea(0, a); }, L"GroupFooterArea1"},
            {"group footer 2", [](ITVOReportDefinition* d, ITVOArea** a) { return d->get_GroupFooterArea(2, a); }, nullptr},
        };
        for (const AreaSearch& s : kAreas) {
            CComPtr<ITVOArea> area;
            EXPECT_EQ(s.get(definition, &area), s.name ? S_OK : S_FALSE) << s.what;
            CComBSTR name;
            if (area) area->get_Name(&name);
            EXPECT_EQ(Narrow(name), Narrow(s.name ? s.name : L"")) << s.what;
        }
        // The loaded group areas carry group area formats.
        CComPtr<ITVOArea> group;
        ASSERT_EQ(definition->get_GroupHeaderArea(0, &group), S_OK);
        CComPtr<ITVOAreaFormat> format;
        ASSERT_EQ(group->get_Format(&format), S_OK);
        // get_Format returns the general interface. The query succeeds only if loading created the
        // group variant of the format, and gives null otherwise.
        CComQIPtr<ITVOGroupAreaFormat> groupFormat(format);
        ASSERT_TRUE(groupFormat);
        // Starts as the opposite of the expected value, so a getter that writes nothing fails the
        // check.
        VARIANT_BOOL repeat = VARIANT_FALSE;
        EXPECT_EQ(groupFormat->get_EnableRepeatGroupHeader(&repeat), S_OK);
        EXPECT_EQ(repeat, VARIANT_TRUE);
    }
}

TEST_F(SampleTest, TheMainExampleWalksTheSampleToTheEnd) {
    // Runs the example as a separate program and judges it by its exit status and its output.
    test_support::RunResult r = test_support::run({TABULON_EXAMPLE});
    EXPECT_EQ(r.status, 0) << r.output;
    // The status is not relied on alone: the output must not report an inequality, and the phrases
    // below show that the later steps were reached. Rewording those messages in the example breaks
    // this test.
    EXPECT_EQ(r.output.find("NOT equal"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("clone with another MinorVersion Equals the original"), std::string::npos) << r.output;
    // After the report, the sample export options along both paths and cloned.
    EXPECT_NE(r.output.find("IVOSAXEventHandler (SAX reader) into the new list"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("ExportOptionsList.Clone(shallow)"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace endtoend
