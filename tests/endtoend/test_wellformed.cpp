// What the client side saves is well-formed for any XML tool, namespaces included: the root of
// the DOM text binds the "xsi" prefix that the model's elements use, the SAX text uses none, and
// a namespace-aware reader (xmllint, from libxml2-utils) reads every text without complaint.
// Texts stored before the declaration (without it) still load.
#include <unistd.h>

#include <cstdlib>

#include "endtoend_support.h"
#include "process.h"

namespace endtoend {
namespace {

// The program's path on PATH, "" when it is not there.
std::string FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t from = 0; from <= dirs.size();) {
        size_t to = dirs.find(':', from);
        if (to == std::string::npos) to = dirs.size();
        const std::string candidate = dirs.substr(from, to - from) + "/" + program;
        if (to > from && access(candidate.c_str(), X_OK) == 0) return candidate;
        from = to + 1;
    }
    return {};
}

// xmllint's complaints about a text ("" when none), or why it could not be asked.
std::string XmllintComplaints(const std::wstring& text, const std::string& name) {
    const std::string xmllint = FindOnPath("xmllint");
    if (xmllint.empty()) return "xmllint is not on PATH: install libxml2-utils";
    const std::string file = test_support::temp_dir() + "/" + name;
    if (!WriteTextFile(file, text)) return "cannot write " + file;
    const test_support::RunResult r = test_support::run({xmllint, "--noout", file});
    unlink(file.c_str());
    if (r.status != 0 && r.output.empty()) return "xmllint exited with " + std::to_string(r.status);
    return r.output;
}

class WellFormedTexts : public EndToEndTest, public ::testing::WithParamInterface<DocumentCase> {};

TEST_P(WellFormedTexts, ANamespaceAwareToolReadsBothPaths) {
    for (Path path : {Path::Dom, Path::Sax}) {
        SCOPED_TRACE(PathName(path));
        CComPtr<ITVOReportDocument> document = Build(GetParam());
        ASSERT_TRUE(document);
        const std::wstring text = Save(path, document);
        EXPECT_EQ(XmllintComplaints(text, std::string(GetParam().name) + "." + PathName(path) + ".xml"), "");
    }
}

// The declaration stands once, on the root: the model's own elements leave "xsi" to the caller
// (they bind only their own "vos" prefix where they use it).
TEST_P(WellFormedTexts, TheRootAloneDeclaresTheXsiPrefix) {
    CComPtr<ITVOReportDocument> document = Build(GetParam());
    ASSERT_TRUE(document);
    const std::wstring dom = Save(Path::Dom, document);
    const std::wstring declaration = std::wstring(L" xmlns:xsi=\"") + kXsiNamespace + L"\"";
    EXPECT_EQ(dom.find(declaration), std::wstring(L"<ReportDocument").size()) << Narrow(dom.substr(0, 120));
    EXPECT_EQ(dom.find(L"xmlns:xsi", dom.find(declaration) + declaration.size()), std::wstring::npos);
    EXPECT_EQ(Save(Path::Sax, document).find(L"xmlns:xsi"), std::wstring::npos);
}

TEST_P(WellFormedTexts, TextsWithoutTheDeclarationStillLoad) {
    CComPtr<ITVOReportDocument> document = Build(GetParam());
    ASSERT_TRUE(document);
    std::wstring dom = Save(Path::Dom, document);
    const std::wstring declaration = std::wstring(L" xmlns:xsi=\"") + kXsiNamespace + L"\"";
    const size_t at = dom.find(declaration);
    ASSERT_NE(at, std::wstring::npos);
    dom.erase(at, declaration.size());
    CComPtr<ITVOReportDocument> loaded = Loaded(Path::Dom, dom);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(Equal(loaded, document));
}

INSTANTIATE_TEST_SUITE_P(Documents, WellFormedTexts, ::testing::ValuesIn(kDocuments), CaseName);

TEST(WellFormedSample, ANamespaceAwareToolReadsTheShippedSample) {
    std::wstring sample;
    ASSERT_TRUE(ReadTextFile(TABULON_SAMPLE_REPORT, &sample));
    EXPECT_EQ(XmllintComplaints(sample, "sample_report.xml"), "");
}

}  // namespace
}  // namespace endtoend
