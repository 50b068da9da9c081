// The sample export options that ship with the project: the saved form of the supported-formats
// list built through COM, loading along both paths and across them into lists equal to that
// source, and cloning into equal lists.
#include "endtoend_support.h"

namespace endtoend {
namespace {

using SampleExportOptionsTest = EndToEndTest;

CComPtr<ITVOExportOptionsList> NewList() { return NewObject<ITVOExportOptionsList>(CLSID_ExportOptionsList); }

CComPtr<ITVOExportOptionsList> Built() {
    CComPtr<ITVOExportOptionsList> list;
    EXPECT_EQ(BuildSampleExportOptions(&list), S_OK) << LastErrorText();
    return list;
}

std::wstring ShippedText() { return endtoend::ShippedText(TABULON_SAMPLE_EXPORT_OPTIONS); }

std::wstring SaveList(Path path, ITVOExportOptionsList* list) {
    return SavedText(path, list, L"ExportOptionsList");
}

bool ListsEqual(ITVOExportOptionsList* a, ITVOExportOptionsList* b) {
    bool equal = false;
    EXPECT_EQ(ExportOptionsListsEqual(a, b, &equal), S_OK) << LastErrorText();
    return equal;
}

TEST_F(SampleExportOptionsTest, TheShippedFileIsTheSavedSample) {
    CComPtr<ITVOExportOptionsList> built = Built();
    ASSERT_TRUE(built);
    SCOPED_TRACE("examples/data/sample_export_options.xml is out of date: "
                 "tabulon_example --write-sample FILE EXPORT-FILE writes it anew");
    EXPECT_SAME_TEXT(Indented(SaveList(Path::Dom, built)), ShippedText());
}

// The shipped file along DOM, then every road of one or two legs: each list equals the source and
// saves as the loaded one (a loaded list holds the property bag its load made, which the built
// one creates only when asked).
TEST_F(SampleExportOptionsTest, TheShippedFileLoadsAlongBothPathsAndAcrossThem) {
    CComPtr<ITVOExportOptionsList> built = Built();
    ASSERT_TRUE(built);
    CComPtr<ITVOExportOptionsList> loaded = NewList();
    ASSERT_EQ(Load(Path::Dom, ShippedText(), loaded), S_OK) << LastErrorText();
    EXPECT_TRUE(ListsEqual(loaded, built));
    EXPECT_TRUE(ListsEqual(built, loaded));
    LONG count = 0, builtCount = 0;
    loaded->get_Count(&count);
    built->get_Count(&builtCount);
    EXPECT_EQ(count, builtCount);
    EXPECT_GT(count, 0);

    const std::vector<Path> kRoadsOfLists[] = {
        {Path::Dom}, {Path::Sax}, {Path::Dom, Path::Sax}, {Path::Sax, Path::Dom}, {Path::Sax, Path::Sax}};
    for (const std::vector<Path>& road : kRoadsOfLists) {
        std::string name;
        for (Path p : road) name += std::string(name.empty() ? "" : " then ") + PathName(p);
        SCOPED_TRACE(name);
        CComPtr<ITVOExportOptionsList> current = loaded;
        for (Path p : road) {
            CComPtr<ITVOExportOptionsList> next = NewList();
            ASSERT_EQ(Load(p, SaveList(p, current), next), S_OK) << LastErrorText();
            current = next;
        }
        EXPECT_TRUE(ListsEqual(current, built));
        EXPECT_SAME_TEXT(SaveList(Path::Dom, current), SaveList(Path::Dom, loaded));
    }
}

TEST_F(SampleExportOptionsTest, ClonesOfTheLoadedSampleCompareEqual) {
    CComPtr<ITVOExportOptionsList> loaded = NewList();
    ASSERT_EQ(Load(Path::Dom, ShippedText(), loaded), S_OK) << LastErrorText();
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        SCOPED_TRACE(deep ? "deep" : "shallow");
        CComPtr<ITVOExportOptionsList> clone;
        ASSERT_EQ(loaded->Clone(deep, &clone), S_OK);
        ASSERT_TRUE(clone);
        EXPECT_TRUE(ListsEqual(clone, loaded));
        EXPECT_SAME_TEXT(SaveList(Path::Sax, clone), SaveList(Path::Sax, loaded));
    }
}

}  // namespace
}  // namespace endtoend
