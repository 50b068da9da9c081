// Registration and unregistration of the module: the compatibility keys, the class keys of both
// scripts, the type library, and the re-registration of a server left registered.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "class_data.h"
#include "module_test_support.h"
#include "persist.h"
#include "platform/typelib.h"
#include "process.h"
#include "tabulon_classes.h"
#include "testhooks.h"
#include "testmodel.h"
#include "unload_stress.h"

using namespace module_test;

namespace {

// The braces belong to the text: ExpectRegistered compares it whole with the TypeLib value of a
// class key, and CLSIDFromString parses it as it stands when the object map test loads the
// library.
const std::wstring kLibId = L"{BF40B97D-06EA-4AB1-91DE-18CB29A2B25A}";
const std::wstring kLibKey = L"TypeLib\\" + kLibId;

// Takes the CLSID without braces, as the class tables hold it, and puts them on here. A text that
// already had braces would name a key with doubled ones, and the checks for absence would then
// pass without looking at the right key.
std::wstring CompatibilityKey(const std::wstring& clsid) {
    return std::wstring(kCompatibilityKey) + L"\\{" + clsid + L"}";
}

// Unlike CompatibilityKey this starts from the binary CLSID, so Braced makes the text. The result
// is relative to HKEY_CLASSES_ROOT.
std::wstring ClassKey(REFCLSID clsid) { return L"CLSID\\" + Braced(clsid); }

// Runs the registration tool on the registry of this test and reads back what it wrote.
test_support::RunResult Regsvr(std::vector<std::string> args) {
    args.insert(args.begin(), REGSVR_PATH);
    // The tool is a process of its own. What this process has set must be saved before the tool
    // starts, and what the tool changed must be loaded again before the tests look at keys;
    // leaving out either step would have one side work on old contents.
    EXPECT_EQ(PlatformRegistrySave(), ERROR_SUCCESS);
    test_support::RunResult r = test_support::run(args);
    EXPECT_EQ(PlatformRegistryReload(), ERROR_SUCCESS);
    return r;
}

// The arguments that the stand-in registration tool was started with, once it has run.
std::vector<std::string> RecordedArguments(const std::string& dump) {
    std::vector<std::string> args;
    if (!test_support::eventually([&] { return std::filesystem::exists(dump); })) return {"(not started)"};
    const std::string content = test_support::read_file(dump);
    size_t start = content.find('\0');  // the working directory comes first
    // Each argument lies between two NULs. With the content "/tmp", NUL, "/s", NUL, "/x", NUL (11
    // characters) start is 4, then 7, then 10, which yields "/s" and "/x"; at 10 nothing follows,
    // so the last NUL adds no empty argument. If the closing NUL is absent, end is npos, substr
    // takes the rest and the loop ends.
    while (start != std::string::npos && start + 1 < content.size()) {
        const size_t end = content.find('\0', start + 1);
        args.push_back(content.substr(start + 1, end - start - 1));
        start = end;
    }
    return args;
}

// A file standing for another copy of the server.
std::string MakeServerFile(const std::string& relative) {
    const std::filesystem::path file = std::filesystem::path(test_support::temp_dir()) / relative;
    // The relative name may hold folders, even ones made by a slash inside an odd name, so the
    // parents are created first.
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is handed out. Its content is no loadable module; the tests need the file to
    // exist and be named, not to be loaded.
    std::ofstream(file) << "module";
    return file.string();
}

// ---------------------------------------------------------------- compatibility keys
TEST(Registration, RegsvrWritesEveryCompatibilityKeyAndTheTypeLibraryAndUnregistrationRemovesThem) {
    std::set<std::wstring> excluded(std::begin(kNotCompatibilityListed), std::end(kNotCompatibilityListed));
    // The expected set is put together from three sources: the one class that belongs to no
    // library, the described-only classes, and the rows of the map that are not excluded. With 12
    // described-only classes and 114 rows, the total of 119 leaves 106 rows listed and 8 excluded.
    // Because this is a set, a CLSID present in two sources would lower the count and stop the
    // test here.
    std::set<std::wstring> listed = {kClassOfNoLibrary};
    for (const ClassName& c : kDescribedOnly) listed.insert(c.clsid);
    for (const ClassName& c : kMapClasses)
        if (!excluded.count(c.coclass)) listed.insert(c.clsid);
    ASSERT_EQ(listed.size(), 119u);

    test_support::RunResult r = Regsvr({TABULON_MODULE_PATH});
    ASSERT_EQ(r.status, 0) << r.output;
    std::set<std::wstring> expectedKeys;
    for (const std::wstring& clsid : listed) {
        expectedKeys.insert(L"{" + clsid + L"}");
        EXPECT_EQ(Dword(HKEY_LOCAL_MACHINE, CompatibilityKey(clsid), L"Compatibility Flags"), DWORD(0x400))
            << Narrow(clsid);
    }
    const std::vector<std::wstring> present = Subkeys(HKEY_LOCAL_MACHINE, kCompatibilityKey);
    // Comparing whole sets finds a surplus key as well as an absent one; the loop above could
    // notice only the absent ones.
    EXPECT_EQ(std::set<std::wstring>(present.begin(), present.end()), expectedKeys);
    for (const ClassName& c : kMapClasses) {
        if (excluded.count(c.coclass)) {
            EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, CompatibilityKey(c.clsid)));
        }
    }
    // The type library that the module carries, by the identity that the class keys name.
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, kLibKey + L"\\1.0"), L"Vireo Ruvozov Report Definition Model Library 13.0");
    // The folders under the library key are its version, the language in hexadecimal and the
    // platform. They match the 1, 0 and 0x409 with which the object map test asks LoadRegTypeLib
    // for the same library.
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, kLibKey + L"\\1.0\\409\\win64"), Widen(TABULON_MODULE_PATH));

    r = Regsvr({"/u", TABULON_MODULE_PATH});
    ASSERT_EQ(r.status, 0) << r.output;
    // Subkeys is asked rather than KeyExists, so the parent key itself may stay behind; what
    // counts is that no class is left under it.
    EXPECT_TRUE(Subkeys(HKEY_LOCAL_MACHINE, kCompatibilityKey).empty());
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kLibKey + L"\\1.0"));
}

TEST(Registration, CompatibilityListKeepsItsOrderAndTexts) {
    // The order table gives class names, not CLSIDs, so both class tables are joined into one
    // lookup by name. A name in the order table that neither has makes at() throw, which fails the
    // test.
    std::map<std::wstring, std::wstring> clsids;
    for (const ClassName& c : kMapClasses) clsids[c.coclass] = c.clsid;
    for (const ClassName& c : kDescribedOnly) clsids[c.coclass] = c.clsid;
    LoadedModule module(TEST_MODULE_PATH);
    ASSERT_NE(module.get(), nullptr) << PlatformLoaderErrorText();
    auto entry = module.proc<TabulonTestCompatibilityEntryFn>("TabulonTestCompatibilityEntry");
    UINT i = 0;
    // A null name in the order table marks the place of the class without a library, whose CLSID
    // comes from kClassOfNoLibrary. The null check on the returned text must stop the test before
    // a std::wstring is built from it.
    for (const wchar_t* coclass : kCompatibilityOrder) {
        const wchar_t* text = entry(i++);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::wstring(text), coclass ? clsids.at(coclass) : kClassOfNoLibrary)
            << (coclass ? Narrow(coclass) : "no class");
    }
    EXPECT_EQ(i, 119u);
    // After the loop i is 119, one past the last index 0 to 118. The null returned there is the
    // end mark by which a walker of the list stops.
    EXPECT_EQ(entry(i), nullptr);
}

// ---------------------------------------------------------------- the registry file
// The registry file that the registration tool writes for the module, after registration and
// after unregistration, is the text kept in module/tests/saved (the module's path stands as
// "$MODULE", its folder as "$MODULE_DIR"), so that no change inside the module alters what it registers unnoticed.
// TABULON_WRITE_SAVED_TEXTS=1 writes the files anew (only for a change that means to alter them).
TEST(Registration, RegistryFileKeepsItsTextEitherWay) {
    const std::string dir = test_support::temp_dir() + "/kept-registry";
    // The folder name is fixed, so keys left by an earlier run would otherwise get into the text
    // that is compared.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ScopedEnv registry("TABULON_REGISTRY", dir + "/registry");  // the tool's own, fresh registry
    ScopedEnv tool("TABULON_REGSVR", ARGDUMP_PATH);              // unregistration starts nothing real
    ScopedEnv dump("TABULON_TEST_ARGDUMP", dir + "/argdump");
    const bool write = std::getenv("TABULON_WRITE_SAVED_TEXTS") != nullptr;
    const std::string module = TABULON_MODULE_PATH;
    // Both steps work on the same registry file and their order matters: the second unregisters
    // what the first wrote, so its text shows what unregistration leaves behind, not an empty
    // start.
    for (const char* step : {"registered", "unregistered"}) {
        SCOPED_TRACE(step);
        std::vector<std::string> args = {REGSVR_PATH, "/s", module};
        // The switch goes in right after the program name, giving the arguments /u, /s and the
        // module path.
        if (std::string(step) == "unregistered") args.insert(args.begin() + 1, "/u");
        const test_support::RunResult r = test_support::run(args);
        ASSERT_EQ(r.status, 0) << r.output;
        std::string text = test_support::read_file(dir + "/registry");
        ASSERT_FALSE(text.empty());
        // The full path is replaced before its folder. The folder is the beginning of the path, so
        // the other order would turn the path into "$MODULE_DIR" plus a file name and "$MODULE"
        // would not appear. The search resumes where the replacement was put, which goes on to the
        // next occurrence.
        for (size_t at = text.find(module); at != std::string::npos; at = text.find(module, at))
            text.replace(at, module.size(), "$MODULE");
        const std::string moduleDir = std::filesystem::path(module).parent_path().string();
        for (size_t at = text.find(moduleDir); at != std::string::npos; at = text.find(moduleDir, at))
            text.replace(at, moduleDir.size(), "$MODULE_DIR");
        const std::string kept = std::string(TABULON_SAVED_REGISTRY) + "/" + step + ".txt";
        // When the texts are being written anew, the comparison below reads back what was just
        // stored, so it says nothing about the module in that run. Binary mode keeps the bytes as
        // the tool wrote them.
        if (write) std::ofstream(kept, std::ios::binary) << text;
        EXPECT_EQ(text, test_support::read_file(kept)) << kept;
    }
    // This registry holds no other copy of the server, so unregistration has nothing to hand over
    // to and must not have started the tool.
    EXPECT_FALSE(std::filesystem::exists(dir + "/argdump"));
}

// ---------------------------------------------------------------- the tables that idl/ gives
// The class table, the compatibility list and the described-only classes as the module is built
// with them (from the coclasses of tabulon.idl).
struct GeneratedClass {
    std::wstring coclass;
    std::wstring clsid;
    // The number of the registration script. The tests below tie it to behaviour: classes with 301
    // get a ProgID, classes with 300 get none.
    UINT script;
    std::wstring help;
};
// Each of these macros is handed to a list macro, which applies it to its rows, and is undefined
// right after the table is built. The class name is a bare token that is first made a string and
// then wide, while CLSID and help are string literals that only get the L prefix. A row for Border
// with script 301 becomes the wide "Border", its wide CLSID, 301 and the wide help text.
#define TABULON_GENERATED_CLASS(coclass, clsid, script, help) {L## #coclass, L##clsid, script, L##help},
const GeneratedClass kGeneratedClasses[] = {TABULON_CLASS_TABLE(TABULON_GENERATED_CLASS)};
#undef TABULON_GENERATED_CLASS
// The described-only list carries just name and CLSID. The 0 and the empty help fill the shared
// row type and are not compared anywhere; the expected help of these classes stands in
// kDescribedCoclasses.
#define TABULON_GENERATED_DESCRIBED(coclass, clsid) {L## #coclass, L##clsid, 0, L""},
const GeneratedClass kGeneratedDescribedOnly[] = {TABULON_DESCRIBED_ONLY_CLASSES(TABULON_GENERATED_DESCRIBED)};
#undef TABULON_GENERATED_DESCRIBED
struct GeneratedEntry {
    const wchar_t* clsid;
    // Narrow, unlike the other tables, and null for the entry that has no coclass in the library.
    // Code that reads it must test it before widening.
    const char* coclass;
};
#define TABULON_GENERATED_ENTRY(clsid, coclass) {clsid, coclass},
const GeneratedEntry kGeneratedCompatibility[] = {TABULON_COMPATIBILITY_LIST(TABULON_GENERATED_ENTRY)};
#undef TABULON_GENERATED_ENTRY

// Expects the text without braces. A malformed text is recorded as a failure but does not end the
// test, so the caller goes on with whatever CLSID results.
CLSID ClsidOf(const std::wstring& text) {
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromString((L"{" + text + L"}").c_str(), &clsid), S_OK) << Narrow(text);
    return clsid;
}

TEST(GeneratedTables, HoldTheClassesTheirScriptsHelpStringsAndTheCompatibilityOrder) {
    // The sizes must agree before the loop, because one index runs through both tables. The
    // comparison by index also fixes the order of the rows, not just their content.
    ASSERT_EQ(std::size(kGeneratedClasses), std::size(kMapClasses));
    const std::set<std::wstring> withoutProgId(std::begin(kClassesWithoutProgId), std::end(kClassesWithoutProgId));
    std::map<std::wstring, std::wstring> oddHelp;
    for (const HelpString& h : kOddHelpStrings) oddHelp[h.coclass] = h.help;
    for (size_t i = 0; i < std::size(kMapClasses); ++i) {
        const GeneratedClass& row = kGeneratedClasses[i];
        SCOPED_TRACE(Narrow(row.coclass));
        EXPECT_EQ(row.coclass, kMapClasses[i].coclass);
        EXPECT_EQ(row.clsid, kMapClasses[i].clsid);
        EXPECT_EQ(row.script, withoutProgId.count(row.coclass) ? 300u : 301u);
        // The help string is the class name followed by " Class", as in "Border Class", unless
        // kOddHelpStrings has a text of its own for the class. A new class whose help differs from
        // that pattern needs an entry there.
        EXPECT_EQ(row.help, oddHelp.count(row.coclass) ? oddHelp[row.coclass] : row.coclass + L" Class");
    }

    // The order of the described-only classes is of no account, so they are compared as sets of
    // name and CLSID. The compatibility list below is compared index by index, since there the
    // order is the point.
    std::set<std::pair<std::wstring, std::wstring>> described, expectedDescribed;
    for (const GeneratedClass& c : kGeneratedDescribedOnly) described.insert({c.coclass, c.clsid});
    for (const ClassName& c : kDescribedOnly) expectedDescribed.insert({c.coclass, c.clsid});
    EXPECT_EQ(described, expectedDescribed);

    std::map<std::wstring, std::wstring> clsids;
    for (const ClassName& c : kMapClasses) clsids[c.coclass] = c.clsid;
    for (const ClassName& c : kDescribedOnly) clsids[c.coclass] = c.clsid;
    ASSERT_EQ(std::size(kGeneratedCompatibility), std::size(kCompatibilityOrder));
    for (size_t i = 0; i < std::size(kCompatibilityOrder); ++i) {
        const wchar_t* coclass = kCompatibilityOrder[i];
        SCOPED_TRACE(coclass ? Narrow(coclass) : "no class");
        // A null name on either side is turned into "(none)", so an entry without a coclass
        // matches only another such entry, and no string is built from a null pointer.
        EXPECT_EQ(kGeneratedCompatibility[i].coclass ? Widen(kGeneratedCompatibility[i].coclass) : L"(none)",
                  coclass ? coclass : L"(none)");
        EXPECT_EQ(std::wstring(kGeneratedCompatibility[i].clsid), coclass ? clsids.at(coclass) : kClassOfNoLibrary);
    }
}

TEST(GeneratedTables, AreWhatTheModuleRegistersAndAnswers) {
    ScopedEnv tool("TABULON_REGSVR", ARGDUMP_PATH);
    test_support::RunResult r = Regsvr({TABULON_MODULE_PATH});
    ASSERT_EQ(r.status, 0) << r.output;
    LoadedModule module(TABULON_MODULE_PATH);
    ASSERT_NE(module.get(), nullptr) << PlatformLoaderErrorText();
    const std::wstring path = Widen(TABULON_MODULE_PATH);

    // A row whose class the module has answers a class factory and is registered by its script
    // with its help string; the others answer none and are not registered for this module.
    std::set<std::wstring> rowKeys;
    size_t implemented = 0;
    for (const GeneratedClass& row : kGeneratedClasses) {
        SCOPED_TRACE(Narrow(row.coclass));
        const std::wstring key = L"CLSID\\{" + row.clsid + L"}";
        const std::wstring progId = L"VireoRuvozov." + row.coclass;
        rowKeys.insert(L"{" + row.clsid + L"}");
        IUnknown* factory = nullptr;
        // The module is asked directly, past the registry and activation, so the answer tells what
        // the module implements. The registry checks that follow are then held against that
        // answer.
        const HRESULT hr = module.GetClassObject(ClsidOf(row.clsid), IID_IClassFactory, reinterpret_cast<void**>(&factory));
        if (hr != S_OK) {
            EXPECT_EQ(hr, CLASS_E_CLASSNOTAVAILABLE);
            // The key may exist and name another server, so the check is that the path differs
            // from this module's, not that the key is absent. An absent value passes too.
            EXPECT_NE(Text(HKEY_CLASSES_ROOT, key + L"\\InprocServer32"), path);
            continue;
        }
        factory->Release();
        ++implemented;
        EXPECT_EQ(Text(HKEY_CLASSES_ROOT, key), row.help);
        EXPECT_EQ(Text(HKEY_CLASSES_ROOT, key + L"\\InprocServer32"), path);
        if (row.script == 301) {
            EXPECT_EQ(Text(HKEY_CLASSES_ROOT, key + L"\\ProgID"), progId);
            EXPECT_EQ(Text(HKEY_CLASSES_ROOT, progId), row.help);
            EXPECT_EQ(Text(HKEY_CLASSES_ROOT, progId + L"\\CLSID"), L"{" + row.clsid + L"}");
        } else {
            EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, key + L"\\ProgID"));
            EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, progId));
        }
    }
    // Without this the loop would also pass if the module refused every row, since each would take
    // the early way out.
    EXPECT_GT(implemented, 0u);
    // Nothing beyond the rows is registered for the module.
    for (const std::wstring& name : Subkeys(HKEY_CLASSES_ROOT, L"CLSID")) {
        // Filtering by path leaves out classes that other servers have registered. A key that does
        // name this module must belong to a row of the table.
        if (Text(HKEY_CLASSES_ROOT, L"CLSID\\" + name + L"\\InprocServer32") == path) {
            EXPECT_TRUE(rowKeys.count(name)) << Narrow(name);
        }
    }
    for (const GeneratedClass& c : kGeneratedDescribedOnly) {
        SCOPED_TRACE(Narrow(c.coclass));
        // Starting from a non-null pointer makes the null check below mean something: it shows
        // that the module clears the result when it refuses, and not just that it left the
        // variable alone.
        void* factory = reinterpret_cast<void*>(1);
        EXPECT_EQ(module.GetClassObject(ClsidOf(c.clsid), IID_IClassFactory, &factory), CLASS_E_CLASSNOTAVAILABLE);
        EXPECT_EQ(factory, nullptr);
        EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, L"CLSID\\{" + c.clsid + L"}"));
    }

    // The compatibility keys written are those of the list, and the frame walks the list in its order.
    std::set<std::wstring> listed;
    for (const GeneratedEntry& e : kGeneratedCompatibility) {
        listed.insert(L"{" + std::wstring(e.clsid) + L"}");
        EXPECT_EQ(Dword(HKEY_LOCAL_MACHINE, CompatibilityKey(e.clsid), L"Compatibility Flags"), DWORD(0x400))
            << Narrow(e.clsid);
    }
    const std::vector<std::wstring> present = Subkeys(HKEY_LOCAL_MACHINE, kCompatibilityKey);
    EXPECT_EQ(std::set<std::wstring>(present.begin(), present.end()), listed);
    // The exported function that walks the list is looked up in the test module, while the keys
    // above were written by the product module. Holding both against the one generated list ties
    // the two builds together.
    LoadedModule frame(TEST_MODULE_PATH);
    ASSERT_NE(frame.get(), nullptr) << PlatformLoaderErrorText();
    auto entry = frame.proc<TabulonTestCompatibilityEntryFn>("TabulonTestCompatibilityEntry");
    for (UINT i = 0; i < std::size(kGeneratedCompatibility); ++i) {
        ASSERT_NE(entry(i), nullptr);
        EXPECT_EQ(std::wstring(entry(i)), kGeneratedCompatibility[i].clsid) << i;
    }
    // The index equal to the table size is the first one past the end and must give null, so the
    // walked list is neither shorter nor longer than the table.
    EXPECT_EQ(entry(UINT(std::size(kGeneratedCompatibility))), nullptr);

    r = Regsvr({"/u", TABULON_MODULE_PATH});
    ASSERT_EQ(r.status, 0) << r.output;
}

// ---------------------------------------------------------------- the object map, walked
// What the type library and the frame say of a class beyond its row: written down here, apart
// from the description the module is built from.
const std::set<std::wstring> kHiddenCoclasses = {
    L"ReportDocument", L"SimpleTextObject", L"ExcelViewDocument", L"ExcelViewInfos", L"ExcelViewInfo",
    L"MultiColumnArea", L"GroupAreaFormat", L"CrossTabStyle", L"CrossTabFormat", L"TextObjectFormat",
    L"RepositoryLogonInfo", L"DrillDownRequestContext", L"PageRequestContext", L"PromptingRequestInfo",
    L"ReportPartFetchOptions", L"ReportPartRequestContext", L"DrillReportPartRequestContext",
    L"ReportPartNavigationRequestContext", L"ReportPartNavigationResult", L"RequestContext",
    L"FindTextRequestContext", L"FindGroupRequestContext", L"RuvozoVtateInfo", L"HTMLExportFormatOptions",
    L"SubreportRequestContext", L"TotallerNodeID", L"TotallerRequestContext", L"GetExportInfoRequestContext",
    L"PaginatedTextExportFormatOptions"};
// These are compared with the "can create" flag of the type library, which describes a class to
// clients but does not bar activation. The object map test still creates such a class through its
// CLSID when the module has it.
const std::set<std::wstring> kNotCreatableCoclasses = {L"ReportObject", L"ParagraphElement"};
// ExpectCreatedAs holds this against every object it creates, in both directions: a class named
// here must not answer IID_IMarshal, and a class not named here must answer it. A class that gains
// or loses its marshaler has to be moved accordingly.
const std::set<std::wstring> kWithoutMarshaler = {
    L"ExcelViewDocument", L"ExcelViewInfos", L"ExcelViewInfo", L"ReportPartID", L"ReportPartIDs",
    L"ReportPartBookmark", L"ReportPartFetchOptions", L"ReportPartRequestContext",
    L"DrillReportPartRequestContext", L"RuvozoVtateInfo"};

struct DescribedCoclass {
    const wchar_t* coclass;
    bool hidden;
    const wchar_t* help;
};
// Help texts are compared character by character. "C0nditionFormulas Class" has a zero as its
// second character, so retyping it with a letter would fail the test. The order of the entries is
// free, as the test finds each one by name.
const DescribedCoclass kDescribedCoclasses[] = {
    {L"Area2", true, L"A dummy COM object for VS.NET"},
    {L"AreaFormat2", true, L"A dummy COM class for VS.NET"},
    {L"ReportObject2", true, L"ReportObject2 Class"},
    {L"DrawingObject", false, L"DrawingObject Class"},
    {L"GraphicObject", false, L"GraphicObject Class"},
    {L"GraphicObject2", true, L"A dummy COM class for VS.NET"},
    {L"TextObject2", true, L"A dummy COM class for VS.NET"},
    {L"ParagraphElement2", true, L"A dummy COM class for VS.NET"},
    {L"ConditionFormulas", false, L"C0nditionFormulas Class"},
    {L"ConditionFormulas2", true, L"A dummy COM class for VS.NET"},
    {L"PageBasedExportFormatOptions", false, L"PageBasedExportFormatOptions Class"},
    {L"PageBasedExportFormatOptions2", true, L"A dummy COM class for VS.NET"},
};

// The coclass's flags and help string in the registered type library; false when it has none.
bool CoclassInTypeLibrary(ITypeLib* lib, REFCLSID clsid, WORD* flags, std::wstring* help) {
    ITypeInfo* info = nullptr;
    // On this way out flags and help are not written, so callers set them beforehand.
    if (!lib || lib->GetTypeInfoOfGuid(clsid, &info) != S_OK || !info) return false;
    TYPEATTR* attr = nullptr;
    // A type with this identity that is not a coclass still fills in flags and help, but the
    // result is false. The flags are copied out before ReleaseTypeAttr, because the attributes
    // belong to the type information and may not be read afterwards.
    const bool coclass = info->GetTypeAttr(&attr) == S_OK && attr && attr->typekind == TKIND_COCLASS;
    if (attr) {
        *flags = attr->wTypeFlags;
        info->ReleaseTypeAttr(attr);
    }
    BSTR doc = nullptr;
    // MEMBERID_NIL asks for the documentation of the type itself rather than of one member. The
    // string is the caller's to free, and SysFreeString accepts null, so one call serves whether
    // or not there was a text.
    if (info->GetDocumentation(MEMBERID_NIL, nullptr, &doc, nullptr, nullptr) == S_OK && doc) *help = doc;
    SysFreeString(doc);
    info->Release();
    return coclass;
}

// Gives a text in every case: the placeholders in brackets cannot equal a class name, so a
// caller's comparison fails and shows which step gave nothing.
std::wstring PersistedClassName(IUnknown* object) {
    ISPersistXml* persist = nullptr;
    if (object->QueryInterface(IID_ISPersistXml, reinterpret_cast<void**>(&persist)) != S_OK || !persist)
        return L"(no ISPersistXml)";
    BSTR name = nullptr;
    std::wstring text = persist->GetClassName(&name) == S_OK && name ? name : L"(no name)";
    SysFreeString(name);
    persist->Release();
    return text;
}

// A successful query hands over a reference, which is released here at once; otherwise the object
// would outlive the test's own Release and keep its module in use.
bool AnswersMarshaler(IUnknown* object) {
    IUnknown* marshal = nullptr;
    const bool answers = object->QueryInterface(IID_IMarshal, reinterpret_cast<void**>(&marshal)) == S_OK && marshal;
    if (marshal) marshal->Release();
    return answers;
}

// The object a client gets for clsid through activation, checked as one of coclass.
void ExpectCreatedAs(REFCLSID clsid, const std::wstring& coclass, const char* how) {
    SCOPED_TRACE(how);
    IUnknown* object = nullptr;
    // A failed ASSERT leaves only this function, not the test that called it. The caller goes on
    // with its next class, and the trace above tells whether the CLSID or the ProgID way failed.
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
              S_OK);
    ASSERT_NE(object, nullptr);
    // IUnknown looks the same for any class, so the object is made to name itself. For Border the
    // expected answer is "VireoRuvozov.Border"; a factory that built the wrong class would be
    // found here.
    EXPECT_EQ(PersistedClassName(object), L"VireoRuvozov." + coclass);
    EXPECT_EQ(AnswersMarshaler(object), !kWithoutMarshaler.count(coclass));
    object->Release();
}

// Every row of the class table whose class the module has is, once the registration tool has
// registered the module, created through activation by its CLSID and, for script 301, by its
// ProgID, as an object of its class with the marshaler its class is given, and the type library
// describes its coclass with its flags; the coclasses that the library only describes answer no
// class, are registered nowhere but the compatibility list, and carry their own flags and texts.
TEST(ObjectMap, EveryClassOfTheModuleIsCreatedByItsClsidAndProgIdAfterRegistration) {
    ScopedEnv tool("TABULON_REGSVR", ARGDUMP_PATH);
    test_support::RunResult r = Regsvr({TABULON_MODULE_PATH});
    ASSERT_EQ(r.status, 0) << r.output;
    LoadedModule module(TABULON_MODULE_PATH);
    ASSERT_NE(module.get(), nullptr) << PlatformLoaderErrorText();
    CLSID libId{};
    ASSERT_EQ(CLSIDFromString(kLibId.c_str(), &libId), S_OK);
    ITypeLib* lib = nullptr;
    // The library is found through its registry keys, so this works only after the registration
    // above, and it must come before the unregistration at the end.
    ASSERT_EQ(LoadRegTypeLib(libId, 1, 0, 0x409, &lib), S_OK);

    size_t built = 0;
    for (const GeneratedClass& row : kGeneratedClasses) {
        SCOPED_TRACE(Narrow(row.coclass));
        const CLSID clsid = ClsidOf(row.clsid);
        WORD flags = 0;
        std::wstring help;
        ASSERT_TRUE(CoclassInTypeLibrary(lib, clsid, &flags, &help));
        EXPECT_EQ((flags & TYPEFLAG_FHIDDEN) != 0, kHiddenCoclasses.count(row.coclass) == 1);
        EXPECT_EQ((flags & TYPEFLAG_FCANCREATE) != 0, kNotCreatableCoclasses.count(row.coclass) == 0);
        IUnknown* factory = nullptr;
        // The type library describes the row whether or not the module has its class, so the
        // library checks come first and only the creation is skipped.
        if (module.GetClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)) != S_OK) continue;
        factory->Release();
        ++built;
        ExpectCreatedAs(clsid, row.coclass, "by CLSID");
        CLSID byProgId{};
        const HRESULT found = CLSIDFromProgID((L"VireoRuvozov." + row.coclass).c_str(), &byProgId);
        if (row.script == 301) {
            ASSERT_EQ(found, S_OK);
            EXPECT_EQ(byProgId, clsid);
            ExpectCreatedAs(byProgId, row.coclass, "by ProgID");
        } else {
            // A class of script 300 has no ProgID, so the lookup by name must fail although its
            // creation by CLSID has just been tried.
            EXPECT_EQ(found, CO_E_CLASSSTRING);
        }
    }
    EXPECT_GT(built, 0u);

    // Equal sizes together with the lookup by name below pair the two tables: an entry added to
    // one of them alone fails here or at the lookup.
    ASSERT_EQ(std::size(kDescribedCoclasses), std::size(kGeneratedDescribedOnly));
    for (const DescribedCoclass& c : kDescribedCoclasses) {
        SCOPED_TRACE(Narrow(c.coclass));
        const GeneratedClass* generated = nullptr;
        for (const GeneratedClass& g : kGeneratedDescribedOnly)
            if (g.coclass == c.coclass) generated = &g;
        ASSERT_NE(generated, nullptr);
        const CLSID clsid = ClsidOf(generated->clsid);
        WORD flags = 0;
        std::wstring help;
        ASSERT_TRUE(CoclassInTypeLibrary(lib, clsid, &flags, &help));
        EXPECT_EQ((flags & TYPEFLAG_FHIDDEN) != 0, c.hidden);
        EXPECT_EQ(flags & TYPEFLAG_FCANCREATE, 0);
        EXPECT_EQ(help, c.help);
        // The pointer is non-null before both attempts. Activation finds no registered class and
        // the module itself refuses the CLSID, with different errors, and each has to clear the
        // pointer.
        void* object = reinterpret_cast<void*>(1);
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
        EXPECT_EQ(object, nullptr);
        object = reinterpret_cast<void*>(1);
        EXPECT_EQ(module.GetClassObject(clsid, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
        EXPECT_EQ(object, nullptr);
        CLSID byProgId{};
        EXPECT_EQ(CLSIDFromProgID((std::wstring(L"VireoRuvozov.") + c.coclass).c_str(), &byProgId), CO_E_CLASSSTRING);
        EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, L"CLSID\\{" + generated->clsid + L"}"));
        EXPECT_EQ(Dword(HKEY_LOCAL_MACHINE, CompatibilityKey(generated->clsid), L"Compatibility Flags"), DWORD(0x400));
    }
    lib->Release();
    // With the library and the objects released, activation can give up modules it loaded that
    // nothing uses any more, before the tool removes their keys.
    CoFreeUnusedLibraries();

    r = Regsvr({"/u", TABULON_MODULE_PATH});
    ASSERT_EQ(r.status, 0) << r.output;
}

// The module has a class for every one of the 114 rows of its object map.
TEST(ObjectMap, TheModuleHasAClassForEachOfItsHundredAndFourteenRows) {
    ASSERT_EQ(std::size(kGeneratedClasses), 114u);
    LoadedModule module(TABULON_MODULE_PATH);
    ASSERT_NE(module.get(), nullptr) << PlatformLoaderErrorText();
    // The names are collected rather than failing at the first one, so a single run lists all rows
    // that have no class.
    std::string missing;
    for (const GeneratedClass& row : kGeneratedClasses) {
        IUnknown* factory = nullptr;
        if (module.GetClassObject(ClsidOf(row.clsid), IID_IClassFactory, reinterpret_cast<void**>(&factory)) == S_OK)
            factory->Release();
        else
            missing += " " + Narrow(row.coclass);
    }
    EXPECT_EQ(missing, "") << "rows without a class";
}

// ---------------------------------------------------------------- class keys and type library
struct ClassKeys {
    const wchar_t* coclass;
    CLSID clsid;
    const wchar_t* help;
    bool progId;  // script 301
};

// The order counts. Border is taken by its index 2, and the test of the failing class relies on
// the two entries before it being registered ahead of Border and those after it not. A new entry
// has to respect the order of the map. The zero in "C0mmonFieldFormat Class" is part of the
// compared text.
const ClassKeys kTestClasses[] = {
    {L"ReportDefinition", CLSID_ReportDefinition, L"ReportDefinition Class", true},
    {L"ReportDocument", CLSID_ReportDocument, L"ReportDocument Class", false},
    {L"Border", CLSID_Border, L"Border Class", true},
    {L"CommonFieldFormat", CLSID_CommonFieldFormat, L"C0mmonFieldFormat Class", true},
    {L"RuvozoVtateInfo", CLSID_RuvozoVtateInfo, L"RuvozoVtateInfo Class", false},
};

// The module path is a parameter because InprocServer32 must name the very copy that was
// registered. Classes without a ProgID are checked for the absence of both keys, the one under the
// CLSID and the one at the root that leads back to it.
void ExpectRegistered(const ClassKeys& c, const std::wstring& module) {
    SCOPED_TRACE(Narrow(c.coclass));
    const std::wstring key = ClassKey(c.clsid);
    const std::wstring progId = std::wstring(L"VireoRuvozov.") + c.coclass;
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, key), c.help);
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, key + L"\\Programmable"));
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, key + L"\\InprocServer32"), module);
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, key + L"\\InprocServer32", L"ThreadingModel"), L"Both");
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, key + L"\\TypeLib"), kLibId);
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, key + L"\\Version"), L"13.0");
    if (c.progId) {
        EXPECT_EQ(Text(HKEY_CLASSES_ROOT, key + L"\\ProgID"), progId);
        EXPECT_EQ(Text(HKEY_CLASSES_ROOT, progId), c.help);
        EXPECT_EQ(Text(HKEY_CLASSES_ROOT, progId + L"\\CLSID"), Braced(c.clsid));
    } else {
        EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, key + L"\\ProgID"));
        EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, progId));
    }
}

void ExpectUnregistered(const ClassKeys& c) {
    SCOPED_TRACE(Narrow(c.coclass));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, ClassKey(c.clsid)));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, std::wstring(L"VireoRuvozov.") + c.coclass));
}

class RegistrationOfClasses : public ::testing::Test {
protected:
    // Nothing that these tests do may start the real registration tool.
    ScopedEnv m_tool{"TABULON_REGSVR", ARGDUMP_PATH};
    ScopedEnv m_dump{"TABULON_TEST_ARGDUMP", test_support::temp_dir() + "/argdump"};
    const std::string m_dumpFile = test_support::temp_dir() + "/argdump";
    const std::wstring m_module = Widen(TEST_MODULE_PATH);

    static bool loaded() {
        // RTLD_NOLOAD gives a handle only if the module is already in memory, so asking does not
        // load it. A handle found this way counts as one more use and is closed at once, as it
        // would otherwise keep the module loaded by itself. After that the pointer is only
        // compared with null.
        void* handle = dlopen(TEST_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD);
        if (handle) dlclose(handle);
        return handle != nullptr;
    }
    // Creates a Border of the test module and lets it go.
    static HRESULT create() {
        IUnknown* object = nullptr;
        HRESULT hr = CoCreateInstance(CLSID_Border, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                      reinterpret_cast<void**>(&object));
        // The object is gone when this returns, so what still holds the module afterwards is
        // activation, not the test.
        if (object) object->Release();
        return hr;
    }
};

TEST_F(RegistrationOfClasses, EachScriptWritesItsKeysAndUnregistrationRemovesThem) {
    test_support::RunResult r = Regsvr({TEST_MODULE_PATH});
    ASSERT_EQ(r.status, 0) << r.output;
    for (const ClassKeys& c : kTestClasses) ExpectRegistered(c, m_module);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, L"CLSID\\{5FB18B73-80C2-4D95-9C9B-8C5C591B9F17}"));  // Area: no record
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, L"CLSID\\{A7D98A2B-949A-4359-9EBC-7F501411EF5F}"));  // Area2

    // The class keys say "13.0"; the library registers as what it is, 1.0.
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, kLibKey + L"\\1.0"), L"Vireo Ruvozov Report Definition Model Library 13.0");
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, kLibKey + L"\\1.0\\409\\win64"), m_module);
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, L"Interface\\" + Braced(IID_ITestProbe)));

    // Registering again rebuilds the class keys from scratch.
    SetText(HKEY_CLASSES_ROOT, ClassKey(CLSID_Border) + L"\\Stale", nullptr, L"left over");
    SetText(HKEY_CLASSES_ROOT, ClassKey(CLSID_Border) + L"\\Programmable\\Stale", nullptr, L"left over");
    r = Regsvr({TEST_MODULE_PATH});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, ClassKey(CLSID_Border) + L"\\Stale"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, ClassKey(CLSID_Border) + L"\\Programmable\\Stale"));
    ExpectRegistered(kTestClasses[2], m_module);

    r = Regsvr({"/u", TEST_MODULE_PATH});
    ASSERT_EQ(r.status, 0) << r.output;
    for (const ClassKeys& c : kTestClasses) ExpectUnregistered(c);
    // Removing the class keys must stop short of their common parent, under which other servers
    // have their own classes.
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, L"CLSID"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kLibKey + L"\\1.0"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, L"Interface\\" + Braced(IID_ITestProbe)));
    EXPECT_TRUE(Subkeys(HKEY_LOCAL_MACHINE, kCompatibilityKey).empty());
    EXPECT_FALSE(std::filesystem::exists(m_dumpFile));  // no other copy was registered
}

TEST_F(RegistrationOfClasses, ActivationFindsTheRegisteredClasses) {
    test_support::RunResult r = Regsvr({TEST_MODULE_PATH});
    ASSERT_EQ(r.status, 0) << r.output;

    // The interface is one of the test module, so getting it already shows that activation reached
    // that module through the registry. The class name then tells that the right class was built.
    ITestProbe* probe = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_Border, nullptr, CLSCTX_INPROC_SERVER, IID_ITestProbe,
                               reinterpret_cast<void**>(&probe)),
              S_OK);
    BSTR name = nullptr;
    ASSERT_EQ(probe->get_ClassName(&name), S_OK);
    EXPECT_EQ(Narrow(name), "Border");
    SysFreeString(name);
    probe->Release();

    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(L"VireoRuvozov.Border", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_Border);
    // ReportDocument is registered by its CLSID but without a ProgID, so the name is unknown even
    // though the class can be created.
    EXPECT_EQ(CLSIDFromProgID(L"VireoRuvozov.ReportDocument", &clsid), CO_E_CLASSSTRING);
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_Area2, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &none), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(none, nullptr);
    CoFreeUnusedLibraries();
}

// Activation keeps using the module's class factory after the first creation; the module still
// goes once its objects are gone, a creation after that loads it again, and one after the class
// was unregistered is refused.
TEST_F(RegistrationOfClasses, RepeatedCreationsLeaveTheModuleFreeToGo) {
    test_support::RunResult r = Regsvr({TEST_MODULE_PATH});
    ASSERT_EQ(r.status, 0) << r.output;
    // The second round starts with the module out of memory, so its first creation has to load the
    // module again rather than use what activation kept from the first round.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 3; ++i) ASSERT_EQ(create(), S_OK) << "round " << round << ", creation " << i;
        EXPECT_TRUE(loaded()) << "round " << round;
        test_support::FreeUnusedLibrariesNow();
        EXPECT_FALSE(loaded()) << "round " << round;
    }
    // These creations leave activation holding the class factory when the class is unregistered.
    // The refusal below therefore shows that the registration is consulted again and the kept
    // factory is not used for a class that is gone.
    ASSERT_EQ(create(), S_OK);
    ASSERT_EQ(create(), S_OK);
    r = Regsvr({"/u", TEST_MODULE_PATH});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(create(), REGDB_E_CLASSNOTREG);
    test_support::FreeUnusedLibrariesNow();
    EXPECT_FALSE(loaded());
}

// Creations through the factory that the thread remembered, after a free found the module unused,
// are a use of it: the next free keeps it, and it goes only once unused for the grace again.
TEST_F(RegistrationOfClasses, CreationsAfterAFreeFoundTheModuleUnusedKeepIt) {
    test_support::RunResult r = Regsvr({TEST_MODULE_PATH});
    ASSERT_EQ(r.status, 0) << r.output;
    for (int i = 0; i < 2; ++i) ASSERT_EQ(create(), S_OK) << "creation " << i;
    // With a delay of 0 this first call finds the module unused, yet the module stays: it is noted
    // as unused and goes at a later call, once the grace has passed.
    CoFreeUnusedLibrariesEx(0, 0);
    EXPECT_TRUE(loaded());
    ASSERT_EQ(create(), S_OK);
    // The wait is one millisecond longer than the grace, so time alone would let the next call
    // unload the module. That it stays is then due to the creation in between.
    std::this_thread::sleep_for(std::chrono::milliseconds(PLATFORM_UNLOAD_GRACE_MS + 1));
    CoFreeUnusedLibrariesEx(0, 0);
    EXPECT_TRUE(loaded()) << "created through since the first free";
    test_support::FreeUnusedLibrariesNow();
    EXPECT_FALSE(loaded());
    r = Regsvr({"/u", TEST_MODULE_PATH});
    ASSERT_EQ(r.status, 0) << r.output;
}

// Threads creating through the module's class factory while another keeps freeing unused modules
// (an attempt that a creation meets sends it the locked way): every creation succeeds, and the module
// goes once its objects are gone. The test holds one object throughout, so that the frees meet
// creations through a module that stays loaded.
TEST_F(RegistrationOfClasses, SeveralThreadsCreateWhileUnusedModulesAreFreed) {
    test_support::RunResult r = Regsvr({TEST_MODULE_PATH});
    ASSERT_EQ(r.status, 0) << r.output;
    // Six threads with 300 rounds make 1800 creations. Failures are counted in an atomic and
    // asserted once after the threads have finished, so one failed creation does not end its
    // thread's rounds.
    constexpr int kThreads = 6, kRounds = 300;
    std::atomic<int> failures{0};
    IUnknown* held = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_Border, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&held)),
              S_OK);
    test_support::RunWhileFreeingUnusedLibraries(kThreads, [&](int) {
        for (int i = 0; i < kRounds; ++i) {
            ITestProbe* probe = nullptr;
            if (CoCreateInstance(CLSID_Border, nullptr, CLSCTX_INPROC_SERVER, IID_ITestProbe,
                                 reinterpret_cast<void**>(&probe)) != S_OK || !probe) {
                ++failures;
                continue;
            }
            BSTR name = nullptr;
            if (probe->get_ClassName(&name) != S_OK || Narrow(name) != "Border") ++failures;
            SysFreeString(name);
            probe->Release();
        }
    });
    EXPECT_EQ(failures.load(), 0);
    // The held object is the last use of the module. It must be released before the free, or the
    // check that the module has gone would fail.
    held->Release();
    test_support::FreeUnusedLibrariesNow();
    void* handle = dlopen(TEST_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(handle, nullptr) << "the module went once its objects were gone";
    if (handle) dlclose(handle);
    r = Regsvr({"/u", TEST_MODULE_PATH});
    ASSERT_EQ(r.status, 0) << r.output;
}

TEST_F(RegistrationOfClasses, FirstFailingClassEndsEitherWayButReRegistrationIsTried) {
    // Makes the registry writes for Border fail, in registration and unregistration alike. Both
    // are called in this process through the module, so their own results can be compared.
    ScopedEnv refuse("TABULON_TEST_REFUSE_REGISTRY", "Border");
    LoadedModule module(TEST_MODULE_PATH);
    ASSERT_NE(module.get(), nullptr) << PlatformLoaderErrorText();

    EXPECT_EQ(module.Register(), E_ACCESSDENIED);
    // The full count next to only two registered classes shows the order of the steps: the
    // compatibility keys are written before the classes and are not taken back when a class fails.
    EXPECT_EQ(Subkeys(HKEY_LOCAL_MACHINE, kCompatibilityKey).size(), 119u);
    // Map order: the two records before Border are registered, those after it and the library not.
    ExpectRegistered(kTestClasses[0], m_module);
    ExpectRegistered(kTestClasses[1], m_module);
    // The loop begins with Border itself, so the class that failed must leave no key behind
    // either.
    for (size_t i = 2; i < std::size(kTestClasses); ++i) ExpectUnregistered(kTestClasses[i]);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kLibKey));

    const std::string other = MakeServerFile("other copy/tabulon.so");
    // Another copy is entered in the 32-bit view only. The checks of the class keys below look at
    // the default view, so this entry does not disturb them.
    SetText(HKEY_CLASSES_ROOT, ClassKey(CLSID_ReportDefinition) + L"\\InprocServer32", nullptr, Widen(other),
            KEY_WOW64_32KEY);
    EXPECT_EQ(module.Unregister(), E_ACCESSDENIED);
    EXPECT_TRUE(Subkeys(HKEY_LOCAL_MACHINE, kCompatibilityKey).empty());
    ExpectUnregistered(kTestClasses[0]);
    ExpectUnregistered(kTestClasses[1]);
    // Unregistration reported a failure, and still the tool was started with /s and the path of
    // the other copy: a failing class does not cancel that last step.
    EXPECT_EQ(RecordedArguments(m_dumpFile), (std::vector<std::string>{"/s", other}));
}

// ---------------------------------------------------------------- re-registration
TEST_F(RegistrationOfClasses, UnregistrationStartsTheToolForTheCopyLeftInThe32BitView) {
    LoadedModule module(TEST_MODULE_PATH);
    ASSERT_NE(module.get(), nullptr) << PlatformLoaderErrorText();
    ASSERT_EQ(module.Register(), S_OK);

    // A path that a command interpreter, or naive quoting, would split or read as a switch.
    const std::string other = MakeServerFile("a \"copy\" /u; rm -rf x \\\\/tab\\ulon $(id).so");
    const std::wstring key = ClassKey(CLSID_ReportDefinition) + L"\\InprocServer32";
    SetText(HKEY_CLASSES_ROOT, key, nullptr, Widen(other), KEY_WOW64_32KEY);

    EXPECT_EQ(module.Unregister(), S_OK);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, ClassKey(CLSID_ReportDefinition)));
    // Unregistration takes away the module's own keys and leaves the entry of the other copy as it
    // was. The comparison below then shows that its path, with quotes, spaces, backslashes and
    // "$(id)", arrived as one single argument.
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, key, nullptr, KEY_WOW64_32KEY), Widen(other));
    EXPECT_EQ(RecordedArguments(m_dumpFile), (std::vector<std::string>{"/s", other}));
}

// What is registered for the report definition class, and whether the tool starts for it.
// In data, "@" stands for the path of an existing server file and "#" for its directory.
struct RemainingServer {
    const char* name;
    REGSAM view;  // where the case writes; 0 writes nothing
    DWORD type;
    std::wstring data;
    bool terminated;  // written with its terminating NUL
    // Compared with what the module's function returns: 1 when it started the tool, 0 when it did
    // not.
    int started;
};

// GoogleTest finds this function by the type of its argument and uses it to show the case by name;
// without it a failure would print the struct as raw bytes.
void PrintTo(const RemainingServer& c, std::ostream* os) { *os << c.name; }

class ReRegistration : public ::testing::TestWithParam<RemainingServer> {
protected:
    ScopedEnv m_tool{"TABULON_REGSVR", ARGDUMP_PATH};
    ScopedEnv m_dump{"TABULON_TEST_ARGDUMP", test_support::temp_dir() + "/argdump"};
    const std::string m_dumpFile = test_support::temp_dir() + "/argdump";
};

TEST_P(ReRegistration, TakesOnlyAWholeTextNamingAnExistingFile) {
    const RemainingServer& c = GetParam();
    const std::string server = MakeServerFile("remaining/tabulon.so");
    std::wstring data;
    // The path of the server file is not known when the table of cases is built, so the marks are
    // replaced here. "@.gone" becomes the path of the file with ".gone" added, which names a file
    // that does not exist.
    for (wchar_t ch : c.data) {
        if (ch == L'@')
            data += Widen(server);
        else if (ch == L'#')
            data += Widen(std::filesystem::path(server).parent_path().string());
        else
            data += ch;
    }
    const std::wstring key = ClassKey(CLSID_ReportDefinition) + L"\\InprocServer32";
    if (c.view) {
        // The size decides whether the stored text has its end: "tabulon.so" is 10 characters,
        // written as 11 when terminated and as 10 when not. Reading the eleventh is in order, as
        // c_str() has a NUL there.
        const DWORD chars = DWORD(data.size() + (c.terminated ? 1 : 0));
        SetRaw(HKEY_CLASSES_ROOT, key, nullptr, c.type, data.c_str(), chars * sizeof(wchar_t), c.view);
    }
    LoadedModule module(TEST_MODULE_PATH);
    ASSERT_NE(module.get(), nullptr) << PlatformLoaderErrorText();
    // The function is called by itself, with no registration or unregistration around it, so what
    // the case wrote is the only entry it can find.
    EXPECT_EQ(module.proc<TabulonTestReRegisterRemainingServerFn>("TabulonTestReRegisterRemainingServer")(), c.started);
    if (c.started) {
        EXPECT_EQ(RecordedArguments(m_dumpFile), (std::vector<std::string>{"/s", server}));
    } else {
        EXPECT_FALSE(std::filesystem::exists(m_dumpFile));  // nothing was started at all
    }
}

// Each refused case departs from the accepted one in a particular way: the type of the value, its
// terminating NUL, its length, or what the path leads to. The binary and expandable cases hold the
// right path, so it is their type that is turned down, and the directory case shows that existing
// is not enough.
const RemainingServer kRemainingServers[] = {
    {"in_the_32bit_view", KEY_WOW64_32KEY, REG_SZ, L"@", true, 1},
    {"in_the_64bit_view", KEY_WOW64_64KEY, REG_SZ, L"@", true, 1},
    {"no_key", 0, REG_SZ, L"", true, 0},
    {"expandable_text", KEY_WOW64_32KEY, REG_EXPAND_SZ, L"@", true, 0},
    {"binary", KEY_WOW64_32KEY, REG_BINARY, L"@", true, 0},
    {"unterminated", KEY_WOW64_32KEY, REG_SZ, L"@", false, 0},
    {"too_long", KEY_WOW64_32KEY, REG_SZ, L"@" + std::wstring(1100, L'x'), true, 0},
    {"missing_file", KEY_WOW64_32KEY, REG_SZ, L"@.gone", true, 0},
    {"directory", KEY_WOW64_32KEY, REG_SZ, L"#", true, 0},
    {"relative_path", KEY_WOW64_32KEY, REG_SZ, L"tabulon.so", true, 0},
    {"empty", KEY_WOW64_32KEY, REG_SZ, L"", true, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReRegistration, ::testing::ValuesIn(kRemainingServers),
                         [](const ::testing::TestParamInfo<RemainingServer>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names and wants them unique within the suite, which is why the
                             // cases are named as they are.
                             return std::string(info.param.name);
                         });

TEST(ReRegistrationViews, The64BitViewComesFirst) {
    ScopedEnv tool("TABULON_REGSVR", ARGDUMP_PATH);
    const std::string dump = test_support::temp_dir() + "/argdump";
    ScopedEnv dumpSetting("TABULON_TEST_ARGDUMP", dump);
    const std::string first = MakeServerFile("view64/tabulon.so");
    const std::string second = MakeServerFile("view32/tabulon.so");
    const std::wstring key = ClassKey(CLSID_ReportDefinition) + L"\\InprocServer32";
    // Both entries name existing files, so either would be accepted alone. One start, with the
    // path from the 64-bit view, shows that the search ends at the first usable entry and the
    // 32-bit one is not handed over as well.
    SetText(HKEY_CLASSES_ROOT, key, nullptr, Widen(first), KEY_WOW64_64KEY);
    SetText(HKEY_CLASSES_ROOT, key, nullptr, Widen(second), KEY_WOW64_32KEY);

    LoadedModule module(TEST_MODULE_PATH);
    ASSERT_NE(module.get(), nullptr) << PlatformLoaderErrorText();
    EXPECT_EQ(module.proc<TabulonTestReRegisterRemainingServerFn>("TabulonTestReRegisterRemainingServer")(), 1);
    EXPECT_EQ(RecordedArguments(dump), (std::vector<std::string>{"/s", first}));
}

}  // namespace
