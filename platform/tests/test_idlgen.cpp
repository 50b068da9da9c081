// The type-library compiler's diagnostics: descriptions it must refuse, with the place and reason.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

class IdlGen : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/idlgen_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    // Runs the compiler on `text`; answers its exit status and leaves its messages in `output`.
    int run(const std::string& text, const std::string& name = "case.idl") {
        std::ofstream(dir + "/" + name) << text;
        const std::string cmd = std::string(PYTHON_EXECUTABLE) + " " + IDLGEN_SCRIPT + " '" + dir + "/" + name +
                                "' --out-dir '" + dir + "/out' 2>&1";
        output.clear();
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return -1;
        char buf[512];
        while (fgets(buf, sizeof buf, p)) output += buf;
        const int status = pclose(p);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string dir;
    std::string output;
};

// Wraps interface, enum and class text in a library.
std::string lib(const std::string& body) {
    return "[uuid(11111111-0000-0000-0000-000000000001), version(1.0)]\nlibrary L\n{\n" + body + "\n};\n";
}
const std::string kItf = "[uuid(11111111-0000-0000-0000-000000000002), dual]\ninterface IA : IDispatch\n";

TEST_F(IdlGen, RefusesWhatItCannotDescribe) {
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
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(run(k.text), 1);
        EXPECT_NE(output.find(k.message), std::string::npos) << output;
        EXPECT_NE(output.find("case.idl:"), std::string::npos) << output;  // the place comes first
    }
}

TEST_F(IdlGen, WritesHeaderAndRecordsForAGoodDescription) {
    std::ofstream(dir + "/base.idl") << lib("enum E { e0, e1 };\n" + kItf + "{ [id(1)] HRESULT M([in] E e); };");
    ASSERT_EQ(run("import \"base.idl\";\n[uuid(11111111-0000-0000-0000-000000000009), version(2.1)]\nlibrary M\n{\n"
                  "[uuid(11111111-0000-0000-0000-00000000000A), dual] interface IB : IA\n"
                  "{ [id(2)] HRESULT N([in, defaultvalue(e1)] E e); };\n};\n",
                  "main.idl"),
              0)
        << output;
    for (const char* file : {"/out/main.h", "/out/main_tlb.cpp", "/out/base.h"})
        EXPECT_TRUE(std::ifstream(dir + file).good()) << file;
    EXPECT_FALSE(std::ifstream(dir + "/out/base_tlb.cpp").good());  // an import brings its header only
}

}  // namespace
