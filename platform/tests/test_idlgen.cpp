// The type-library compiler's diagnostics: descriptions it must refuse, with the place and reason.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// GoogleTest makes a new fixture object for each test, so directory and output do not carry over.
// Descriptions lie directly in `dir`, and what the compiler writes goes to its `out` subdirectory.
class IdlGen : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X in place, so this must be a writable array, and `dir` can be
        // filled only after the call.
        char tmpl[] = "/tmp/idlgen_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    // Removes the descriptions and the compiler's results together. The name made by mkdtemp has
    // no quote in it, so single quotes are enough for the shell.
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    // Runs the compiler on `text`; answers its exit status and leaves its messages in `output`.
    int run(const std::string& text, const std::string& name = "case.idl", const std::string& options = "") {
        // The temporary stream is closed at the end of this statement, so the whole text is on
        // disk before the compiler starts. An older file of the same name is overwritten.
        std::ofstream(dir + "/" + name) << text;
        // popen reads standard output only, so 2>&1 is needed to catch messages sent to standard
        // error. `options` stays unquoted, which lets the shell split it into several arguments.
        const std::string cmd = std::string(PYTHON_EXECUTABLE) + " " + IDLGEN_SCRIPT + " '" + dir + "/" + name +
                                "' --out-dir '" + dir + "/out' " + options + " 2>&1";
        output.clear();
        FILE* p = popen(cmd.c_str(), "r");
        // -1 stands for a command that could not be started or did not exit normally. It equals
        // neither 0 nor 1, so a test that expects success or refusal fails in both cases.
        if (!p) return -1;
        // fgets takes at most 511 characters at a time; a longer line arrives in pieces that join
        // up again in `output`.
        char buf[512];
        while (fgets(buf, sizeof buf, p)) output += buf;
        // Called only after the output has been read to its end, because closing the pipe earlier
        // could stop a compiler that is still writing. The result is a wait status, not the exit
        // code: on Linux an exit with 1 arrives as 256 and WEXITSTATUS turns it back into 1.
        const int status = pclose(p);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string dir;
    // Holds the messages of the latest run only. The assertions print it when they fail.
    std::string output;
};

// Wraps interface, enum and class text in a library.
std::string lib(const std::string& body) {
    // The uuid is fixed, so descriptions made here differ only in their body. Text that belongs
    // outside the library, such as an import or a tagmaps block, is added before or after the
    // result.
    return "[uuid(11111111-0000-0000-0000-000000000001), version(1.0)]\nlibrary L\n{\n" + body + "\n};\n";
}
// Stops before the body, so each case adds its own braces and methods. The text ends with
// "IDispatch" and a newline, ten characters, which the unknown-base case cuts off to put IB in
// their place.
const std::string kItf = "[uuid(11111111-0000-0000-0000-000000000002), dual]\ninterface IA : IDispatch\n";

TEST_F(IdlGen, RefusesWhatItCannotDescribe) {
    // `message` is a fragment of the expected diagnostic, chosen to name the reason and often the
    // offender. For example, a short ends at 32767, so a default of 40000 must be called out of
    // range and not be cut to fit.
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"interface without uuid", lib("[dual] interface IA : IDispatch { };"), "interface IA has no uuid"},
        {"library without uuid", "[version(1.0)] library L { };", "library L has no uuid"},
        {"bad GUID", lib("[uuid(1234), dual] interface IA : IDispatch { };"), "bad GUID"},
        {"unknown type", lib(kItf + "{ [id(1)] HRESULT M([in] Widget* w); };"), "unknown type 'Widget'"},
        {"not HRESULT", lib(kItf + "{ [id(1)] long M(); };"), "methods return HRESULT"},
        {"retval not last", lib(kItf + "{ [id(1)] HRESULT M([out, retval] long* a, [in] long b); };"),
         "must be the last one and [out]"},
        {"out by value", lib(kItf + "{ [id(1)] HRESULT M([out] long a); };"), "must be a pointer"},
        {"required after optional", lib(kItf + "{ [id(1)] HRESULT M([in, optional] VARIANT a, [in] long b); };"),
         "must be optional too"},
        {"id used twice", lib(kItf + "{ [id(1)] HRESULT M(); [id(1)] HRESULT N(); };"), "used twice"},
        {"get and put named apart",
         lib(kItf + "{ [id(1), propget] HRESULT A([out, retval] long* p); [id(1), propput] HRESULT B([in] long v); };"),
         "names both"},
        {"same method twice", lib(kItf + "{ [id(1)] HRESULT M(); [id(2)] HRESULT M(); };"), "declared twice"},
        {"put ending with out", lib(kItf + "{ [id(1), propput] HRESULT A([out] long* p); };"),
         "must end with an [in] parameter"},
        {"get without out", lib(kItf + "{ [id(1), propget] HRESULT A([in] long p); };"),
         "must end with an [out] parameter"},
        {"dual over IUnknown", lib("[uuid(11111111-0000-0000-0000-000000000002), dual] interface IA : IUnknown { };"),
         "must derive from IDispatch"},
        {"unknown base", lib(kItf.substr(0, kItf.size() - 10) + "IB\n{ };"), "base IB of IA is not an interface"},
        {"string default for a number", lib(kItf + "{ [id(1)] HRESULT M([in, defaultvalue(\"x\")] long a); };"),
         "string default"},
        {"default out of range", lib(kItf + "{ [id(1)] HRESULT M([in, defaultvalue(40000)] short a); };"),
         "out of range"},
        {"unknown attribute", lib(kItf + "{ [id(1), fast] HRESULT M(); };"), "unknown method attribute 'fast'"},
        {"syntax error", lib(kItf + "{ [id(1)] HRESULT M(; };"), "expected"},
        {"type defined twice", lib("enum E { a }; enum E { b };"), "E is defined twice"},
        {"constant defined twice", lib("enum E { a, b }; enum F { a };"), "constant a is defined twice"},
        {"unknown constant", lib("enum E { a = b + 1 };"), "unknown constant 'b'"},
        {"missing import", "import \"nowhere.idl\";\n" + lib(""), "cannot find imported file 'nowhere.idl'"},
        {"interface by value", lib(kItf + "{ [id(1)] HRESULT M([in] IA a); };"), "must be used through a pointer"},
        {"two libraries", lib("") + lib(""), "only one library per file"},
        {"pointer type in a dual interface", lib(kItf + "{ [id(1)] HRESULT M([in] REFIID riid); };"),
         "REFIID is no automation type"},
        {"class outside the library", "[uuid(11111111-0000-0000-0000-000000000003)] coclass C { };\n" + lib(""),
         "expected library, interface, enum or import"},
    };
    // Every case overwrites the same case.idl, so the runs cannot affect each other through their
    // input.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A Python script that dies of an uncaught exception also exits with 1. The two searches
        // in the output are therefore what tells a proper diagnostic from a crash.
        EXPECT_EQ(run(k.text), 1);
        EXPECT_NE(output.find(k.message), std::string::npos) << output;
        EXPECT_NE(output.find("case.idl:"), std::string::npos) << output;  // the place comes first
    }
}

TEST_F(IdlGen, WritesHeaderAndRecordsForAGoodDescription) {
    // Written directly and not through run(), because base.idl is to be compiled only as an
    // import. It lies beside main.idl, which names it without a path.
    std::ofstream(dir + "/base.idl") << lib("enum E { e0, e1 };\n" + kItf + "{ [id(1)] HRESULT M([in] E e); };");
    // IB derives from the imported IA, and the default value e1 is an imported constant, so
    // success needs both the interfaces and the enum values of base.idl.
    ASSERT_EQ(run("import \"base.idl\";\n[uuid(11111111-0000-0000-0000-000000000009), version(2.1)]\nlibrary M\n{\n"
                  "[uuid(11111111-0000-0000-0000-00000000000A), dual] interface IB : IA\n"
                  "{ [id(2)] HRESULT N([in, defaultvalue(e1)] E e); };\n};\n",
                  "main.idl"),
              0)
        << output;
    // A stream that has just been opened is good only if the file could be opened, so this tests
    // existence and not content.
    for (const char* file : {"/out/main.h", "/out/main_tlb.cpp", "/out/base.h"})
        EXPECT_TRUE(std::ifstream(dir + file).good()) << file;
    EXPECT_FALSE(std::ifstream(dir + "/out/base_tlb.cpp").good());  // an import brings its header only
}

// ---------------------------------------------------------------- module tables
std::string file_text(const std::string& path) {
    // A missing file gives an empty string and no error of its own; a search in it then fails and
    // prints the empty text.
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A coclass with the given attributes (after its uuid, a number of the 11111111-0000-0000-0001 range).
std::string coclass(const std::string& name, int n, const std::string& attrs) {
    // A GUID has 36 characters, so 37 with the NUL fit. The number is padded to the twelve digits
    // of the last group: 2 becomes 000000000002.
    char uuid[40];
    std::snprintf(uuid, sizeof uuid, "11111111-0000-0000-0001-%012d", n);
    // The comma is added only when attributes follow. Each class has IA as its default interface,
    // so the library text must declare IA, which the callers do by putting kTableItf first.
    return "[uuid(" + std::string(uuid) + ")" + (attrs.empty() ? "" : ", " + attrs) + "] coclass " + name +
           " { [default] interface IA; };\n";
}
// The same interface as kItf but complete, with an empty body, for tests that are about classes
// and not methods.
const std::string kTableItf = "[uuid(11111111-0000-0000-0000-000000000002), dual] interface IA : IDispatch { };\n";

TEST_F(IdlGen, WritesTheModuleTablesFromClassesEnumsAndTheTagMapBlock) {
    // The classes are declared with rows 2, 1, 3 and 4, so the class table must be sorted by row
    // and not follow the declarations. In VoLineEnum, voLineDotted has no value of its own and
    // follows voLineDashed = 3 as 4. voLineAll repeats the value 3, which is allowed because notag
    // keeps it out of the pairs.
    const std::string text =
        lib(kTableItf + coclass("Beta", 1, "objectmap(2, 301)") +
            coclass("alpha", 2, "objectmap(1, 300), registryhelp(\"Alph\\\\a \\\"Class\\\"\")") +
            coclass("Gamma", 3, "describedonly") + coclass("Delta", 4, "objectmap(3, 301), nocompatibility") +
            coclass("Zeta", 5, "objectmap(4, 300), compatibilityafter(alpha)") +
            "enum VoLineEnum { voLineNone, voLineDashed = 3, [tag(\"Dotty\")] voLineDotted, [notag] voLineAll = 3 };\n"
            "[tagprefix(\"voOddKind\"), tagdefault(voOddKindUnknown)] enum VoKindEnum { voOddKindA = -1, "
            "voOddKindUnknown = 100 };\n") +
        "tagmaps { CLineTagMap = VoLineEnum; CEmptyTagMap; CKindTagMap = VoKindEnum; };\n";
    // Adds a library attribute that lists a CLSID belonging to no class, to be placed after alpha
    // in the compatibility list.
    const std::string withClsid = [&] {
        std::string t = text;
        // "version(1.0)" is 12 characters long. The first match is the right one, because lib()
        // writes the library's attributes before everything else.
        t.replace(t.find("version(1.0)"), 12,
                  "version(1.0), compatibilityclsid(\"11111111-0000-0000-0002-000000000001\", alpha)");
        return t;
    }();
    ASSERT_EQ(run(withClsid, "main.idl", "--tables"), 0) << output;
    // The base name of the description gives both the file name and, in capitals, the prefix of
    // the macros: main.idl leads to main_classes.h and MAIN_CLASS_TABLE.
    const std::string classes = file_text(dir + "/out/main_classes.h");
    // Row order, scripts, the default and the given help string (escaped).
    EXPECT_NE(classes.find("#define MAIN_CLASS_TABLE(X) \\\n"
                           "    X(alpha, \"11111111-0000-0000-0001-000000000002\", 300, \"Alph\\\\a \\\"Class\\\"\") \\\n"
                           "    X(Beta, \"11111111-0000-0000-0001-000000000001\", 301, \"Beta Class\") \\\n"
                           "    X(Delta, \"11111111-0000-0000-0001-000000000004\", 301, \"Delta Class\") \\\n"
                           "    X(Zeta, \"11111111-0000-0000-0001-000000000005\", 300, \"Zeta Class\")\n"),
              std::string::npos)
        << classes;
    // Name order without regard to case, Delta left out, Zeta and then the CLSID of no class after
    // alpha in the order of their declarations, the described-only class included.
    EXPECT_NE(classes.find("#define MAIN_COMPATIBILITY_LIST(X) \\\n"
                           "    X(L\"11111111-0000-0000-0001-000000000002\", \"alpha\") \\\n"
                           "    X(L\"11111111-0000-0000-0001-000000000005\", \"Zeta\") \\\n"
                           "    X(L\"11111111-0000-0000-0002-000000000001\", nullptr) \\\n"
                           "    X(L\"11111111-0000-0000-0001-000000000001\", \"Beta\") \\\n"
                           "    X(L\"11111111-0000-0000-0001-000000000003\", \"Gamma\")\n"),
              std::string::npos)
        << classes;
    // Gamma has no object map row and no script, so its entry holds just the name and the CLSID,
    // and the class table does not list it.
    EXPECT_NE(classes.find("#define MAIN_DESCRIBED_ONLY_CLASSES(X) \\\n"
                           "    X(Gamma, \"11111111-0000-0000-0001-000000000003\")\n"),
              std::string::npos)
        << classes;

    const std::string tagmaps = file_text(dir + "/out/main_tagmaps.h");
    // Each entry gives the map, its default value and the tag of that default. Without tagdefault
    // these are -1 and nullptr. For VoKindEnum the default voOddKindUnknown has the value 100, and
    // taking off the given prefix voOddKind leaves "Unknown".
    EXPECT_NE(tagmaps.find("#define MAIN_XML_TAG_MAPS(X) \\\n"
                           "    X(CLineTagMap, -1, nullptr) \\\n"
                           "    X(CEmptyTagMap, -1, nullptr) \\\n"
                           "    X(CKindTagMap, 100, L\"Unknown\")\n"),
              std::string::npos)
        << tagmaps;
    // The name without its prefix, a given tag, a constant left out; ascending values.
    EXPECT_NE(tagmaps.find("#define MAIN_XML_TAG_PAIRS_CLineTagMap(P) \\\n"
                           "    P(0, L\"None\") \\\n"
                           "    P(3, L\"Dashed\") \\\n"
                           "    P(4, L\"Dotty\")\n"),
              std::string::npos)
        << tagmaps;
    // A map without an enum still gets its pairs macro, with nothing in it, so code that expands
    // the pairs of every listed map finds a definition here too.
    EXPECT_NE(tagmaps.find("#define MAIN_XML_TAG_PAIRS_CEmptyTagMap(P)\n"), std::string::npos) << tagmaps;
    // Values are ordered as signed numbers, so -1 comes before 100.
    EXPECT_NE(tagmaps.find("#define MAIN_XML_TAG_PAIRS_CKindTagMap(P) \\\n"
                           "    P(-1, L\"A\") \\\n"
                           "    P(100, L\"Unknown\")\n"),
              std::string::npos)
        << tagmaps;
}

// The table attributes describe the module, not the type library: the header and the type
// information are those of the same description without them, and without --tables no table is
// written.
TEST_F(IdlGen, TableAttributesLeaveHeaderAndTypeInformationAlone) {
    const std::string plain = lib(kTableItf + coclass("A", 1, "") + "enum VoLineEnum { voLineNone, voLineAll };\n");
    // The same library as `plain`, with table attributes added to the class, the enum and its
    // constants, and a tagmaps block after it. Any difference in the results must come from these.
    const std::string described =
        lib(kTableItf + coclass("A", 1, "objectmap(1, 301), registryhelp(\"x\"), compatibilityafter(A)") +
            "[tagprefix(\"voLine\"), tagdefault(voLineNone)] enum VoLineEnum { [tag(\"N\")] voLineNone, "
            "[notag] voLineAll };\n") +
        "tagmaps { CLineTagMap = VoLineEnum; };\n";
    ASSERT_EQ(run(plain, "main.idl"), 0) << output;
    // Both results are kept in memory, because the directory is removed before the second run.
    const std::string header = file_text(dir + "/out/main.h"), source = file_text(dir + "/out/main_tlb.cpp");
    // Without this, files left by the first run could pass for results of the second.
    std::system(("rm -rf '" + dir + "/out'").c_str());
    // The description keeps the name main.idl, since output names are derived from it and the two
    // runs are compared in full.
    ASSERT_EQ(run(described, "main.idl"), 0) << output;
    EXPECT_EQ(file_text(dir + "/out/main.h"), header);
    EXPECT_EQ(file_text(dir + "/out/main_tlb.cpp"), source);
    // The description has all it takes to ask for tables, yet they must not appear, because
    // --tables was not given.
    EXPECT_FALSE(std::ifstream(dir + "/out/main_classes.h").good());
    EXPECT_FALSE(std::ifstream(dir + "/out/main_tagmaps.h").good());
}

TEST_F(IdlGen, RefusesTablesItCannotMake) {
    // A valid class in row 1, for cases whose fault lies in a second class: B in row 1 repeats the
    // row, and B in row 3 leaves row 2 missing.
    const std::string a = coclass("A", 1, "objectmap(1, 301)");
    // The tag cases rest on derived values and names. voLineNone is 0 by position, so voLineZero =
    // 0 tags the same value. Without its prefix voLine it also becomes "None", so an explicit tag
    // "None" on voLineOther is a duplicate.
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"class of neither kind", lib(kTableItf + a + coclass("B", 2, "")), "B has neither objectmap nor describedonly"},
        {"class of both kinds", lib(kTableItf + coclass("A", 1, "objectmap(1, 301), describedonly")),
         "cannot be both in the object map and described only"},
        {"row twice", lib(kTableItf + a + coclass("B", 2, "objectmap(1, 300)")),
         "object map row 1 of B is also that of A"},
        {"gap in the rows", lib(kTableItf + a + coclass("B", 2, "objectmap(3, 300)")), "object map row 2 is missing"},
        {"row 0", lib(kTableItf + coclass("A", 1, "objectmap(0, 301)")), "rows count from 1"},
        {"unknown script", lib(kTableItf + coclass("A", 1, "objectmap(1, 302)")), "only 300 and 301 exist"},
        {"objectmap without its script", lib(kTableItf + coclass("A", 1, "objectmap(1)")),
         "objectmap takes a row and a registry script"},
        {"help of a described-only class", lib(kTableItf + coclass("A", 1, "describedonly, registryhelp(\"x\")")),
         "it registers no help string"},
        {"help beyond ASCII", lib(kTableItf + coclass("A", 1, "objectmap(1, 301), registryhelp(\"\\u00e9\")")),
         "plain ASCII"},
        {"following no coclass", lib(kTableItf + coclass("A", 1, "objectmap(1, 301), compatibilityafter(Nobody)")),
         "Nobody, which A follows in the compatibility list, is no coclass"},
        {"following an unlisted class", lib(kTableItf + coclass("A", 1, "objectmap(1, 301), nocompatibility") +
                                            coclass("B", 2, "objectmap(2, 301), compatibilityafter(A)")),
         "A, which B follows, is not in the compatibility list"},
        {"listed and unlisted", lib(kTableItf + a + coclass("B", 2, "objectmap(2, 301), nocompatibility, "
                                                                    "compatibilityafter(A)")),
         "both nocompatibility and compatibilityafter"},
        {"following each other", lib(kTableItf + coclass("A", 1, "objectmap(1, 301), compatibilityafter(B)") +
                                     coclass("B", 2, "objectmap(2, 301), compatibilityafter(A)")),
         "follow each other round"},
        {"CLSID of a class as one of no class",
         "[uuid(11111111-0000-0000-0000-000000000001), version(1.0), "
         "compatibilityclsid(\"11111111-0000-0000-0001-000000000001\", A)]\nlibrary L\n{\n" + kTableItf + a + "};\n",
         "is the CLSID of coclass A"},
        {"bad CLSID of no class",
         "[uuid(11111111-0000-0000-0000-000000000001), version(1.0), compatibilityclsid(\"12-34\", A)]\n"
         "library L\n{\n" + kTableItf + a + "};\n",
         "bad GUID"},
        {"constant beside the prefix", lib("enum VoLineEnum { voLineNone, voDashed };") + "tagmaps { C = VoLineEnum; };",
         "voDashed does not begin with the tag prefix voLine of VoLineEnum"},
        {"constant that is the prefix", lib("enum VoLineEnum { voLine };") + "tagmaps { C = VoLineEnum; };",
         "voLine does not begin with the tag prefix"},
        {"no prefix from the name", lib("enum LineKind { lkNone };") + "tagmaps { C = LineKind; };",
         "its name gives no tag prefix"},
        {"one value tagged twice", lib("enum VoLineEnum { voLineNone, voLineZero = 0 };") + "tagmaps { C = VoLineEnum; };",
         "constants voLineNone and voLineZero of VoLineEnum both tag the value 0"},
        {"one tag twice", lib("enum VoLineEnum { voLineNone, [tag(\"None\")] voLineOther };") +
                              "tagmaps { C = VoLineEnum; };",
         "tag 'None' of voLineOther is also that of voLineNone"},
        {"empty tag", lib("enum VoLineEnum { [tag(\"\")] voLineNone };") + "tagmaps { C = VoLineEnum; };",
         "the tag of voLineNone is empty"},
        {"tag and notag", lib("enum VoLineEnum { [tag(\"N\"), notag] voLineNone };") + "tagmaps { C = VoLineEnum; };",
         "more than one of tag and notag"},
        {"default of no constant", lib("[tagdefault(voLineAll)] enum VoLineEnum { voLineNone };") +
                                       "tagmaps { C = VoLineEnum; };",
         "tagdefault: voLineAll is no constant of VoLineEnum"},
        {"default without a tag", lib("[tagdefault(voLineAll)] enum VoLineEnum { voLineNone, [notag] voLineAll };") +
                                      "tagmaps { C = VoLineEnum; };",
         "tagdefault: constant voLineAll has no tag"},
        {"default given as text", lib("[tagdefault(\"None\")] enum VoLineEnum { voLineNone };"),
         "tagdefault takes a name"},
        {"map listed twice", lib("enum VoLineEnum { voLineNone };") + "tagmaps { C = VoLineEnum; C; };",
         "tag map C is listed twice"},
        {"map of no enum", lib(kTableItf) + "tagmaps { C = IA; };", "IA, the enum of tag map C, is no enum"},
        {"tags of no map", lib("enum VoLineEnum { [tag(\"N\")] voLineNone };"),
         "enum VoLineEnum has tag attributes but no tag map"},
        {"unknown enum attribute", lib("[tagged] enum VoLineEnum { voLineNone };"), "unknown enum attribute 'tagged'"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Run with --tables, unlike the refusals of plain descriptions, so that the rules for
        // rows, lists and tags are put to the test.
        EXPECT_EQ(run(k.text, "case.idl", "--tables"), 1);
        EXPECT_NE(output.find(k.message), std::string::npos) << output;
        // As with the other refusals, the diagnostic must name the file it is about, not just the
        // reason.
        EXPECT_NE(output.find("case.idl:"), std::string::npos) << output;
    }
}

}  // namespace
