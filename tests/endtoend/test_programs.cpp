// The two programs a person runs, run as programs: the main example and the registration tool.
// What matters is what a person reads and the exit code a script sees: errors on standard error
// with a code for their kind, help on standard output with success. (A sanitizer build adds its
// own summary to standard error, so a clean run is one without the program's own complaints.)
#include <sys/stat.h>
#include <unistd.h>

#include "client/generatedsize.h"
#include "endtoend_support.h"
#include "process.h"

namespace endtoend {
namespace {

using test_support::run;
using test_support::RunResult;
using test_support::Streams;

std::string TempPath(const std::string& name) { return test_support::temp_dir() + "/" + name; }

// The test program's own leak-check settings (sanitizer builds), which the programs it starts
// need as much: the check cannot read the thread-local storage of a module unloaded before it.
extern "C" const char* __lsan_default_options() __attribute__((weak));
std::vector<std::string> ChildSettings() {
    if (__lsan_default_options) return {std::string("LSAN_OPTIONS=") + __lsan_default_options()};
    return {};
}

RunResult RunExample(const std::vector<std::string>& args) {
    std::vector<std::string> argv{TABULON_EXAMPLE};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv, ChildSettings(), Streams::Apart);
}

std::string TempFile(const std::string& name, const std::string& contents) {
    const std::string path = TempPath(name);
    EXPECT_TRUE(WriteTextFile(path, Widen(contents))) << path;
    return path;
}

std::string SampleUtf8() {
    std::wstring text;
    EXPECT_TRUE(ReadTextFile(TABULON_SAMPLE_REPORT, &text));
    return Narrow(text);
}

// The sample cut off after its first `lines` lines, and where the parser finds it unclosed.
struct Truncated {
    std::string text;
    std::string where;
};
Truncated TruncatedSample(int lines) {
    const std::string sample = SampleUtf8();
    size_t end = 0;
    for (int i = 0; i < lines; ++i) end = sample.find('\n', end) + 1;
    const std::string text = sample.substr(0, end - 1);
    const size_t lastLine = text.rfind('\n') + 1;
    return {text, "line " + std::to_string(lines) + ", column " + std::to_string(text.size() - lastLine + 1)};
}

using ProgramsTest = EndToEndTest;

TEST_F(ProgramsTest, TheExampleTellsAPersonWhatIsWrongAndExitsWithItsKind) {
    const std::string missing = TempPath("missing.xml");
    const std::string folder = TempPath("a-folder");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string empty = TempFile("empty.xml", "");
    const std::string plain = TempFile("plain.txt", "Orders by region, one page a region.\n");
    const Truncated cut = TruncatedSample(3);
    const std::string truncated = TempFile("truncated.xml", cut.text);
    const std::string html = TempFile("page.xml", "<html><body><p>Orders</p></body></html>\n");

    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::vector<std::string> said;  // on standard error
    };
    const Case cases[] = {
        {"a missing file", {missing}, 3, {"cannot read " + missing + ": No such file or directory"}},
        {"a directory", {folder}, 3, {"cannot read " + folder + ": Is a directory"}},
        {"an empty file", {empty}, 4,
         {"cannot load " + empty + ": 0x80040E01 XML_E_EMPTY_DOCUMENT: line 1, column 1: The document has no root element."}},
        {"plain text", {plain}, 4,
         {"cannot load " + plain + ": 0x80040E03 XML_E_TEXT_AT_TOP_LEVEL: line 1, column 1: "
                                   "Text is not allowed outside the root element."}},
        {"truncated XML", {truncated}, 4,
         {"cannot load " + truncated + ": 0x80040E09 XML_E_UNCLOSED_ELEMENT: " + cut.where +
          ": The text ends before every element is closed."}},
        {"well-formed XML that is no report", {html}, 4,
         {"cannot load " + html + ": its root element <html> is no report document"}},
        {"an unknown switch", {"--bogus"}, 2, {"unknown switch --bogus", "usage: tabulon_example", "--help"}},
        {"a one-letter unknown switch", {"-x", truncated}, 2, {"unknown switch -x"}},
        {"two report files", {empty, plain}, 2, {"one report file at most"}},
        {"--write-sample without a file", {"--write-sample"}, 2, {"--write-sample takes one FILE"}},
        {"--write-sample with four files", {"--write-sample", "a.xml", "b.xml", "c.xml", "d.xml"}, 2,
         {"--write-sample takes one FILE, and an EXPORT-FILE and a REQUEST-FILE at most"}},
        {"--generate without a file", {"--generate", "100"}, 2, {"--generate takes N and FILE"}},
        {"--generate with N no number", {"--generate", "many", TempPath("g.xml")}, 2,
         {"N must be a whole number from 1 to 10000000, not many"}},
        {"--generate with N zero", {"--generate", "0", TempPath("g.xml")}, 2, {"N must be a whole number"}},
        {"--generate with N too large", {"--generate", "10000001", TempPath("g.xml")}, 2, {"N must be a whole number"}},
        {"--generate into a missing folder", {"--generate", "50", missing + "/g.xml"}, 5,
         {"cannot write " + missing + "/g.xml: No such file or directory"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult r = RunExample(c.args);
        EXPECT_EQ(r.status, c.status) << r.errors;
        EXPECT_EQ(r.errors.rfind("tabulon_example: ", 0), 0u) << r.errors;
        for (const std::string& words : c.said) EXPECT_NE(r.errors.find(words), std::string::npos) << r.errors;
        EXPECT_EQ(r.output.find("tabulon_example:"), std::string::npos) << "an error on standard output:\n" << r.output;
    }
    rmdir(folder.c_str());
}

TEST_F(ProgramsTest, TheExampleHelpsOnStandardOutputAndSucceeds) {
    for (const char* help : {"--help", "-h"}) {
        SCOPED_TRACE(help);
        const RunResult r = RunExample({help});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.errors.find("tabulon_example"), std::string::npos) << r.errors;
        for (const char* words : {"usage: tabulon_example [report.xml]", "--write-sample FILE", "--generate N FILE",
                                  "exit codes:", "  0  done", "  1  the model could not be set up",
                                  "  2  wrong use", "  3  the report file cannot be read",
                                  "  4  the report file does not load", "  5  the output file cannot be written"})
            EXPECT_NE(r.output.find(words), std::string::npos) << words << "\n" << r.output;
        EXPECT_EQ(r.output.find("modules:"), std::string::npos) << "the model set up for help";
    }
}

// The walk names the codes: a search without result is S_FALSE, not a bare 0x00000001.
TEST_F(ProgramsTest, TheExampleNamesTheCodesOfItsSteps) {
    const RunResult r = RunExample({});
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.errors.find("tabulon_example"), std::string::npos) << r.errors;
    EXPECT_NE(r.output.find("ReportDefinition.FindSectionByName(\"NoSuchSection\")            0x00000001 S_FALSE\n"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("CoCreateInstance(ReportDocument)                               0x00000000 S_OK\n"),
              std::string::npos)
        << r.output;
    // The sample's report header holds real report objects, and one is found by its name.
    for (const char* words :
         {"  object 0: TitleFrame   VireoRuvozov.BoxObject", "  object 1: Title        VireoRuvozov.SimpleTextObject",
          "  object 2: TitleRule    VireoRuvozov.LineObject", "  a simple text: \"Orders by region\"\n"})
        EXPECT_NE(r.output.find(words), std::string::npos) << words << "\n" << r.output;
}

// A request's road over the sample: a field object found by its name, its field format's numeric
// format read and changed (a value out of range refused), the change carried by the SAX path and
// by the clones, deep ones with a numeric format of their own.
TEST_F(ProgramsTest, TheExampleWalksARequestsRoadOverAFieldObject) {
    const RunResult r = RunExample({});
    ASSERT_EQ(r.status, 0) << r.errors;
    size_t at = 0;
    for (const char* words : {"ReportDefinition.FindObjectByName(\"orderamount\")", " 0x00000000 S_OK\n",
                              "  a field object showing {Orders.Amount} (value type 7)\n",
                              "FieldFormat.NumericFormat", "  OrderAmount: 2 decimal places, currency symbol \"$\" (placing 1)\n",
                              "NumericFieldFormat.NDecimalPlaces = 11 (refused: 0 to 10)", "E_INVALIDARG",
                              "NumericFieldFormat.NDecimalPlaces = 4",
                              "  OrderAmount: 4 decimal places, currency symbol \"EUR \" (placing 1)\n",
                              "ISPersistXml::Save (DOM)",
                              "  OrderAmount in the new document: 4 decimal places, currency symbol \"EUR \"",
                              "ReportDocument.Clone(deep)", "  the clone's OrderAmount: 4 decimal places",
                              "  its numeric format is a copy of its own\n", "ReportDocument.Clone(shallow)",
                              "  the clone's OrderAmount: 4 decimal places",
                              "  its numeric format is the original's (shared)\n"}) {
        const size_t found = r.output.find(words, at);
        ASSERT_NE(found, std::string::npos) << words << "\n" << r.output;
        at = found;
    }
}

// Two sizes: a large one, and one so small that its only section is outside the detail area.
TEST_F(ProgramsTest, AGeneratedReportLoadsAlongBothPathsAndTheExampleWalksIt) {
    for (size_t wanted : {size_t(2000), size_t(100)}) {
        SCOPED_TRACE(wanted);
        const std::string file = TempPath("generated.xml");
        const RunResult made = RunExample({"--generate", std::to_string(wanted), file});
        ASSERT_EQ(made.status, 0) << made.errors;
        EXPECT_NE(made.output.find("wrote " + file), std::string::npos) << made.output;
        std::wstring text;
        ASSERT_TRUE(ReadTextFile(file, &text));
        if (wanted == 2000) {
            EXPECT_GT(CountElements(text), 1800u);
            EXPECT_LT(CountElements(text), 2200u);
        }

        // The very report that the generator builds for that size, along the DOM path and on
        // along SAX.
        CComPtr<ITVOReportDocument> built;
        ASSERT_EQ(BuildGeneratedReport(SectionsForElements(wanted), &built), S_OK);
        CComPtr<ITVOReportDocument> fromDom = Loaded(Path::Dom, text);
        ASSERT_TRUE(fromDom);
        EXPECT_TRUE(Equal(fromDom, built));
        CComPtr<ITVOReportDocument> fromSax = Loaded(Path::Sax, Save(Path::Sax, fromDom));
        ASSERT_TRUE(fromSax);
        EXPECT_TRUE(Equal(fromSax, built));

        const RunResult walked = RunExample({file});
        EXPECT_EQ(walked.status, 0) << walked.errors;
        EXPECT_EQ(walked.errors.find("tabulon_example"), std::string::npos) << walked.errors;
        EXPECT_NE(walked.output.find("clone with another MinorVersion Equals the original"), std::string::npos)
            << walked.output;
        EXPECT_EQ(walked.output.find("NOT equal"), std::string::npos) << walked.output;
        unlink(file.c_str());
    }
}

// After the export options the walk goes over the sample request: loaded along DOM, shown, carried
// along SAX into an equal request, cloned deep (a page request of its own) and shallow (shared),
// with the password in clear in neither text; --write-sample writes that file anew.
TEST_F(ProgramsTest, TheExampleWalksTheSampleRequestAfterTheExportOptions) {
    const RunResult r = RunExample({});
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.errors.find("tabulon_example"), std::string::npos) << r.errors;
    size_t at = r.output.find("export options file: ");
    ASSERT_NE(at, std::string::npos) << r.output;
    for (const char* words : {"request file: ", "sample_request.xml (",
                              "  the log-on password in clear in the file: no\n",
                              "CoCreateInstance(DrillDownRequestContext)", " 0x00000000 S_OK\n",
                              "ISPersistXml::Load (DOM) of the request", " 0x00000000 S_OK\n",
                              "  drill-down at 4320,-15 on page 3 (incomplete page allowed: true)\n",
                              "  report state: selection \"{Orders.Region} = {?Region}\", 2 interactive sort(s)\n",
                              "  group \"North\" of Country/Region, subreport \"Order details\"\n",
                              "IVOXmlSerialize::Serialize (SAX writer)", ", the log-on password in clear: no\n",
                              "IVOSAXEventHandler (SAX reader) into the new request",
                              "new request Equals the loaded one", "  equal\n",
                              "DrillDownRequestContext.Clone(deep)", "clone Equals the loaded request",
                              "  equal; the clone's page request is a copy of its own\n",
                              "DrillDownRequestContext.Clone(shallow)", "clone Equals the loaded request",
                              "  equal; the clone's page request is the original's (shared)\n"}) {
        const size_t found = r.output.find(words, at);
        ASSERT_NE(found, std::string::npos) << words << "\n" << r.output;
        at = found;
    }

    const std::string report = TempPath("written-report.xml"), exported = TempPath("written-export.xml"),
                      request = TempPath("written-request.xml");
    const RunResult written = RunExample({"--write-sample", report, exported, request});
    ASSERT_EQ(written.status, 0) << written.errors;
    EXPECT_NE(written.output.find("wrote " + request), std::string::npos) << written.output;
    std::wstring text, shipped;
    ASSERT_TRUE(ReadTextFile(request, &text));
    ASSERT_TRUE(ReadTextFile(TABULON_SAMPLE_REQUEST, &shipped));
    EXPECT_SAME_TEXT(text, shipped);
    for (const std::string& file : {report, exported, request}) unlink(file.c_str());
}

// The registration tool on the model's own module, in a registry of its own.
TEST_F(ProgramsTest, TheRegistrationToolTellsWhatHappenedToTheModule) {
    const std::string module = TABULON_MODULE_PATH;
    const std::string registry = TempPath("regsvr-registry");
    const std::string folder = TempPath("regsvr-folder");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    {
        std::ofstream inside(folder + "/kept");
        inside << "untouched";
    }
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string registry;
        int status;
        std::vector<std::string> said;  // on standard output for success, else on standard error
    };
    const Case cases[] = {
        {"registering", {module}, registry, 0, {"regsvr: DllRegisterServer of " + module + " succeeded"}},
        {"unregistering", {"/u", module}, registry, 0, {"regsvr: DllUnregisterServer of " + module + " succeeded"}},
        {"unregistering twice", {"/u", module}, registry, 5,
         {"regsvr: DllUnregisterServer of " + module +
              " failed with 0x8002801C TYPE_E_REGISTRYACCESS: The registry could not be accessed.",
          "was the module registered?"}},
        {"a directory as the module", {folder}, registry, 2, {"regsvr: the module " + folder + " is a directory"}},
        {"a missing module", {folder + "/none.so"}, registry, 2, {"regsvr: the module " + folder + "/none.so was not found"}},
        {"an unknown switch", {"/q", module}, registry, 1, {"regsvr: unknown switch /q", "usage: regsvr"}},
        {"a directory as the registry", {module}, folder, 6,
         {"regsvr: DllRegisterServer of " + module + " was not run: the registry " + folder + " is a directory"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> argv{TABULON_REGSVR_TOOL};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::vector<std::string> settings = ChildSettings();
        settings.push_back("TABULON_REGISTRY=" + c.registry);
        const RunResult r = run(argv, settings, Streams::Apart);
        EXPECT_EQ(r.status, c.status) << r.output << r.errors;
        const std::string& read = c.status == 0 ? r.output : r.errors;
        for (const std::string& words : c.said) EXPECT_NE(read.find(words), std::string::npos) << read;
        if (c.status == 0) {
            EXPECT_EQ(r.errors.find("regsvr"), std::string::npos) << r.errors;
        }
    }
    // The refused registry directory is as it was: not renamed aside, nothing written into it.
    struct stat st;
    EXPECT_TRUE(stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
    EXPECT_NE(stat((folder + ".damaged").c_str(), &st), 0);
    EXPECT_EQ(test_support::read_file(folder + "/kept"), "untouched");
    unlink((folder + "/kept").c_str());
    EXPECT_EQ(rmdir(folder.c_str()), 0) << "something was written into the registry directory";
    unlink(registry.c_str());
}

}  // namespace
}  // namespace endtoend
