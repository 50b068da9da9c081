// The module frame at load time and in use: exports, attach and detach, the resource collection,
// class objects, factories, aggregation and the module's lock count.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "class_data.h"
#include "module_test_support.h"
#include "norlib500/sresmanager.h"
#include "platform/shell.h"
#include "process.h"
#include "scramble.h"
#include "testhooks.h"
#include "testmodel.h"

using namespace module_test;

namespace {

// The class data lists CLSIDs without braces, which CLSIDFromString requires. A malformed text
// records a failure but does not stop the calling test.
CLSID ClsidOf(const wchar_t* text) {
    CLSID clsid{};
    const std::wstring braced = std::wstring(L"{") + text + L"}";
    EXPECT_EQ(CLSIDFromString(braced.c_str(), &clsid), S_OK) << Narrow(braced);
    return clsid;
}

// The names that a shared library defines in its dynamic symbol table.
std::set<std::string> DefinedDynamicSymbols(const std::string& path, bool* ran) {
    // ran ends up true only when the tool exited with 0 and listed at least one name. Where nm is
    // missing, popen can still succeed because the shell starts, so it is the exit status that
    // tells.
    std::set<std::string> names;
    const std::string command = "nm -D --defined-only '" + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    *ran = pipe != nullptr;
    if (!pipe) return names;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        // The name is the last field of a line: "0000000000001139 T DllMain" gives "DllMain".
        const size_t blank = text.find_last_of(' ');
        if (blank != std::string::npos) names.insert(text.substr(blank + 1));
    }
    *ran = pclose(pipe) == 0 && !names.empty();
    return names;
}

TEST(ModuleExports, OnlyTheEntryPointAndTheServerFunctions) {
    bool ran = false;
    const std::set<std::string> names = DefinedDynamicSymbols(TABULON_MODULE_PATH, &ran);
    // The skip leaves the test here, so the look-up through the loader below does not run either.
    if (!ran) GTEST_SKIP() << "nm is not available";
    const std::set<std::string> expected = {"DllMain", "DllGetClassObject", "DllCanUnloadNow", "DllRegisterServer",
                                            "DllUnregisterServer"};
    // Comparing whole sets catches an export too many as well as one that is missing.
    EXPECT_EQ(names, expected);

    LoadedModule module(TABULON_MODULE_PATH);
    ASSERT_NE(module.get(), nullptr) << PlatformLoaderErrorText();
    for (const std::string& name : expected) EXPECT_NE(module.proc<FARPROC>(name.c_str()), nullptr) << name;
}

// ---------------------------------------------------------------- attach and detach
TEST(ModuleLoad, AttachOpensTheCollectionBesideTheModuleAndDetachLetsItGo) {
    // The manager's state is seen by the test program and the module alike, so nothing that ran
    // earlier in this process may have left it initialised.
    ASSERT_FALSE(NorLib500::SResManager::IsInitialized());
    {
        // The inner block ends the module's life before the last check, which needs the detach to
        // have happened.
        LoadedModule module(TEST_MODULE_PATH);
        ASSERT_NE(module.get(), nullptr) << PlatformLoaderErrorText();
        EXPECT_TRUE(NorLib500::SResManager::IsInitialized());
        EXPECT_EQ(module.proc<TabulonTestErrorModuleFn>("TabulonTestErrorModule")(), module.get());

        BSTR held = module.proc<TabulonTestResourcesFn>("TabulonTestResources")();
        ASSERT_NE(held, nullptr);
        // Compares the files and not their spelling, so a link or a relative part in either path
        // does no harm.
        EXPECT_TRUE(std::filesystem::equivalent(Narrow(held), TABULON_RES_PATH)) << Narrow(held);
        SysFreeString(held);

        // The localized words of the shipped collection, by locale.
        struct Word {
            const wchar_t* text;
            LCID lcid;
            VARIANT_BOOL value;
        } words[] = {
            {L"True", 0x0409, VARIANT_TRUE}, {L"false", 0x0409, VARIANT_FALSE}, {L"TRUE", 0x0809, VARIANT_TRUE},
            {L"False", 0x0809, VARIANT_FALSE}, {L"wahr", 0x0407, VARIANT_TRUE}, {L"Falsch", 0x0407, VARIANT_FALSE},
            {L"Vrai", 0x040C, VARIANT_TRUE},  {L"faux", 0x040C, VARIANT_FALSE},
        };
        auto parse = module.proc<TabulonTestParseBoolFn>("TabulonTestParseBool");
        for (const Word& w : words) {
            // 0x55 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a parser that reports
            // success without writing the value is caught.
            VARIANT_BOOL value = 0x55;
            EXPECT_EQ(parse(w.text, w.lcid, &value), S_OK) << Narrow(w.text);
            EXPECT_EQ(value, w.value) << Narrow(w.text);
        }

        // The shipped scrambler table is the built-in one, read from the collection.
        const unsigned char* bytes = nullptr;
        // Starts as the opposite of what is expected, so the function has to write it. With equal
        // bytes in both tables, this flag is what shows that they came from the collection.
        BOOL builtIn = TRUE;
        const size_t size = module.proc<TabulonTestScrambleTableFn>("TabulonTestScrambleTable")(&bytes, &builtIn);
        const ScrambleTable reference = BuiltInScrambleTable();
        EXPECT_FALSE(builtIn);
        // Must stop the test on a difference, because the comparison below reads size bytes from
        // the reference table.
        ASSERT_EQ(size, reference.size);
        EXPECT_TRUE(std::equal(bytes, bytes + size, reference.bytes));
    }
    EXPECT_FALSE(NorLib500::SResManager::IsInitialized());
}

// A copy of the test module in a directory of its own, with the collection the case gives.
struct ResourceCase {
    // Serves as directory name and as test name too, so it has to be unique and made of letters,
    // digits and underscores.
    const char* name;
    std::optional<std::string> collection;  // nullopt: no tabulon.res at all
    const wchar_t* word;
    LCID lcid;
    bool parses;
    // Checked only when parses is true.
    VARIANT_BOOL value;
    std::vector<unsigned char> table;  // empty: the built-in table is in force
};

// GoogleTest finds this through the namespace of ResourceCase and prints the name for a failed
// case, where it would otherwise dump the bytes of the structure.
void PrintTo(const ResourceCase& c, std::ostream* os) { *os << c.name; }

class ModuleResources : public ::testing::TestWithParam<ResourceCase> {};

TEST_P(ModuleResources, ComeFromTheModulesOwnDirectory) {
    const ResourceCase& c = GetParam();
    const std::filesystem::path dir = std::filesystem::path(test_support::temp_dir()) / c.name;
    std::filesystem::create_directories(dir);
    // Loading a copy gives a module whose own directory is the case's, which shows that the
    // collection is looked up there and not beside the original.
    const std::filesystem::path copy = dir / "tabulon_testmodule.so";
    // Overwriting lets the test run again in a directory that an earlier run left behind.
    std::filesystem::copy_file(TEST_MODULE_PATH, copy, std::filesystem::copy_options::overwrite_existing);
    // Must come before the load, since attach opens the collection. The temporary stream closes at
    // the end of the statement, so the text is on disk by then.
    if (c.collection) std::ofstream(dir / "tabulon.res", std::ios::binary) << *c.collection;

    LoadedModule module(copy.string());
    ASSERT_NE(module.get(), nullptr) << PlatformLoaderErrorText();
    BSTR held = module.proc<TabulonTestResourcesFn>("TabulonTestResources")();
    ASSERT_NE(held, nullptr);
    // Holds for the case without a collection too: the module reports the path where it looked,
    // whether or not a file is there.
    EXPECT_EQ(std::filesystem::path(Narrow(held)), dir / "tabulon.res");
    SysFreeString(held);

    VARIANT_BOOL value = 0x55;
    const HRESULT hr = module.proc<TabulonTestParseBoolFn>("TabulonTestParseBool")(c.word, c.lcid, &value);
    EXPECT_EQ(SUCCEEDED(hr), c.parses) << std::hex << hr;
    if (c.parses) {
        EXPECT_EQ(value, c.value);
    }

    const unsigned char* bytes = nullptr;
    // FALSE makes the cases with the built-in table prove that the function writes the flag; the
    // other cases are backed by the comparison of the bytes.
    BOOL builtIn = FALSE;
    const size_t size = module.proc<TabulonTestScrambleTableFn>("TabulonTestScrambleTable")(&bytes, &builtIn);
    if (c.table.empty()) {
        EXPECT_TRUE(builtIn);
    } else {
        EXPECT_FALSE(builtIn);
        EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + size), c.table);
    }
}

// 257 well-formed bytes, one more than kMaxScrambleTableSize allows, so the length alone is the
// reason for refusal.
std::string LongTable() {
    std::string text = "2101\t0\t";
    for (int i = 0; i < 257; ++i) text += "AB ";
    return text + "\n";
}

// A line of the collection is id, locale and text, parted by tabs; 2001 holds the word for true,
// 2002 the one for false and 2101 the table. "oui" matching "Oui" shows that case is ignored. In
// "F4 F1 E" the last byte lacks a digit and in "F4 G1" G is no hexadecimal digit; either way the
// whole table is dropped, the good bytes included. "1" and "0" parse as numbers where the
// collection has no words.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModuleResources,
    ::testing::Values(
        ResourceCase{"own_words_and_table",
                     "2001\t0x040C\tOui\n2002\t0x040C\tNon\n2101\t0\t01 02 0a\tFF\n",
                     L"oui", 0x040C, true, VARIANT_TRUE, {0x01, 0x02, 0x0A, 0xFF}},
        ResourceCase{"table_without_blanks", "2001\t0x0409\tYes\n2101\t0\t10203040\n", L"yes", 0x0409, true,
                     VARIANT_TRUE, {0x10, 0x20, 0x30, 0x40}},
        ResourceCase{"damaged_table", "2002\t0x0409\tNo\n2101\t0\tF4 F1 E\n", L"no", 0x0409, true, VARIANT_FALSE, {}},
        ResourceCase{"foreign_character", "2101\t0\tF4 G1\n", L"1", 0x0409, true, VARIANT_TRUE, {}},
        ResourceCase{"empty_table", "2101\t0\t\n", L"0", 0x0409, true, VARIANT_FALSE, {}},
        ResourceCase{"table_too_long", LongTable(), L"0", 0x0409, true, VARIANT_FALSE, {}},
        // Without a collection file the words are unknown; the text is no number either.
        ResourceCase{"no_collection", std::nullopt, L"Wahr", 0x0407, false, 0, {}}),
    [](const ::testing::TestParamInfo<ResourceCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- class objects
TEST(ClassObjects, UnknownAndDescribedOnlyClsidsAreNotAvailable) {
    LoadedModule real(TABULON_MODULE_PATH);
    LoadedModule test(TEST_MODULE_PATH);
    ASSERT_NE(real.get(), nullptr) << PlatformLoaderErrorText();
    ASSERT_NE(test.get(), nullptr) << PlatformLoaderErrorText();

    // Besides class identifiers that the module does not serve, the list takes GUID_NULL and two
    // interface identifiers, which are valid GUIDs but name no class.
    std::vector<CLSID> unknown = {ClsidOf(kClassOfNoLibrary), GUID_NULL, IID_IUnknown, IID_IClassFactory};
    for (const ClassName& c : kDescribedOnly) unknown.push_back(ClsidOf(c.clsid));
    for (const LoadedModule* module : {&real, &test}) {
        for (const CLSID& clsid : unknown) {
            // A pointer that is not null shows whether the failing call clears the output, as COM
            // requires.
            void* out = reinterpret_cast<void*>(1);
            EXPECT_EQ(module->GetClassObject(clsid, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE)
                << Narrow(Braced(clsid));
            EXPECT_EQ(out, nullptr);
        }
    }
    // A row of the class table without a record is no class either.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(test.GetClassObject(ClsidOf(L"5FB18B73-80C2-4D95-9C9B-8C5C591B9F17"), IID_IUnknown, &out),
              CLASS_E_CLASSNOTAVAILABLE);  // Area
    EXPECT_EQ(out, nullptr);

    // Border is a class of the test module, so these two failures come from the null output and
    // from the interface that its factory lacks, not from the class look-up.
    EXPECT_EQ(test.GetClassObject(CLSID_Border, IID_IClassFactory, nullptr), E_POINTER);
    out = reinterpret_cast<void*>(1);
    EXPECT_EQ(test.GetClassObject(CLSID_Border, IID_ITestProbe, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
}

TEST(ClassObjects, ObjectMapFollowsTheClassTableNotTheLinkOrder) {
    LoadedModule module(TEST_MODULE_PATH);
    ASSERT_NE(module.get(), nullptr) << PlatformLoaderErrorText();
    auto entry = module.proc<TabulonTestObjectMapEntryFn>("TabulonTestObjectMapEntry");
    // The classes of the test module in table order. Rows without a record leave no gap between
    // them, so the positions run from 0 to 4.
    const CLSID expected[] = {CLSID_ReportDefinition, CLSID_ReportDocument, CLSID_Border, CLSID_CommonFieldFormat,
                              CLSID_RuvozoVtateInfo};
    UINT i = 0;
    for (const CLSID& clsid : expected) {
        const CLSID* actual = entry(i++);
        ASSERT_NE(actual, nullptr);
        EXPECT_EQ(*actual, clsid) << Narrow(Braced(clsid));
    }
    EXPECT_EQ(entry(i), nullptr);  // the closing record
}

TEST(ClassObjects, ThreadsAskingAtOnceGetTheSameFactory) {
    constexpr int kThreads = 8;
    for (int round = 0; round < 20; ++round) {
        // Loaded anew in each round, so that the threads race for the first request, when the
        // factory may still have to be made.
        LoadedModule module(TEST_MODULE_PATH);
        ASSERT_NE(module.get(), nullptr) << PlatformLoaderErrorText();
        std::atomic<int> waiting{kThreads};
        // Sized before the threads start and not resized later; each thread writes just its own
        // element, so no lock is needed.
        std::vector<IUnknown*> got(kThreads, nullptr);
        std::vector<HRESULT> hr(kThreads, E_FAIL);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                // A starting gate: each thread counts itself in and spins until all eight have
                // arrived, which makes the calls overlap as closely as possible.
                waiting.fetch_sub(1);
                while (waiting.load() > 0) std::this_thread::yield();
                hr[t] = module.GetClassObject(CLSID_Border, IID_IUnknown, reinterpret_cast<void**>(&got[t]));
            });
        }
        // The results may be read only after the joins, which also make the threads' writes
        // visible here.
        for (std::thread& th : threads) th.join();
        for (int t = 0; t < kThreads; ++t) {
            EXPECT_EQ(hr[t], S_OK);
            EXPECT_EQ(got[t], got[0]);
        }
        // The pointers are equal, but each call handed out a reference of its own, so there are as
        // many releases as successful calls.
        for (IUnknown* p : got)
            if (p) p->Release();
        // The factory that the module may keep for itself must not count as use once the callers
        // have let go.
        EXPECT_EQ(module.CanUnloadNow(), S_OK);
    }
}

// ---------------------------------------------------------------- factories and objects
// An outer object that hands every interface but IUnknown to the object it aggregates.
class Outer final : public IUnknown {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        // Answered by the outer object itself. Passing it on would return the inner object's own
        // IUnknown, and the aggregate would show two identities.
        if (riid == IID_IUnknown) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        // inner is null while the aggregate is being created, and a query made then ends in
        // E_NOINTERFACE. Later the reference taken by a successful query is counted on this
        // object, because the inner object's other interfaces delegate to their controller.
        if (inner) return inner->QueryInterface(riid, ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++refs); }
    // Deletes nothing at zero: the object lives on the test's stack, and refs is there for the
    // test to read.
    STDMETHODIMP_(ULONG) Release() override { return ULONG(--refs); }

    // The first reference belongs to the test, so a balanced run ends at 1.
    std::atomic<LONG> refs{1};
    // The aggregate's non-delegating IUnknown. The test owns this reference and releases it by
    // hand, as there is no destructor to do it.
    IUnknown* inner = nullptr;
};

// The caller owns the reference returned. A failure is recorded and gives null, so tests that go
// on to use the factory check it first.
IClassFactory* Factory(const LoadedModule& module, REFCLSID clsid) {
    IClassFactory* factory = nullptr;
    EXPECT_EQ(module.GetClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    return factory;
}

TEST(ClassFactory, AggregatesOnlyThroughIUnknown) {
    LoadedModule module(TEST_MODULE_PATH);
    ASSERT_NE(module.get(), nullptr) << PlatformLoaderErrorText();
    IClassFactory* factory = Factory(module, CLSID_Border);
    ASSERT_NE(factory, nullptr);
    Outer outer;

    // COM lets an outer object ask for nothing but IUnknown at creation, since it needs the
    // non-delegating one to control the lifetime. ITestProbe and IMarshal are refused here
    // although the same class gives them later in this test.
    const IID refused[] = {IID_ITestProbe, IID_IMarshal, IID_IClassFactory};
    for (const IID& iid : refused) {
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(factory->CreateInstance(&outer, iid, &out), CLASS_E_NOAGGREGATION);
        EXPECT_EQ(out, nullptr);
    }
    EXPECT_EQ(factory->CreateInstance(&outer, IID_IUnknown, nullptr), E_POINTER);

    // The result goes straight into outer.inner, and from here on the outer object forwards
    // queries to the aggregate.
    ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)), S_OK);
    ASSERT_NE(outer.inner, nullptr);
    // If these were equal, the outer object would forward queries to itself without end.
    EXPECT_NE(outer.inner, static_cast<IUnknown*>(&outer));

    // Interfaces reached through the aggregate count on the outer object and know it as controller.
    ITestProbe* probe = nullptr;
    ASSERT_EQ(outer.QueryInterface(IID_ITestProbe, reinterpret_cast<void**>(&probe)), S_OK);
    // Read after the probe was obtained, so the difference below is the one reference that
    // get_ControllingUnknown adds.
    const LONG before = outer.refs;
    IUnknown* controlling = nullptr;
    ASSERT_EQ(probe->get_ControllingUnknown(&controlling), S_OK);
    EXPECT_EQ(controlling, static_cast<IUnknown*>(&outer));
    EXPECT_EQ(outer.refs, before + 1);
    controlling->Release();

    // The marshaler was aggregated on the outer object too.
    IMarshal* marshal = nullptr;
    // This query runs from the probe to the outer object, from there to the inner one, and ends at
    // its marshaler.
    ASSERT_EQ(probe->QueryInterface(IID_IMarshal, reinterpret_cast<void**>(&marshal)), S_OK);
    IUnknown* identity = nullptr;
    // A marshaler created without the controller would answer with an identity of its own here.
    ASSERT_EQ(marshal->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    EXPECT_EQ(identity, static_cast<IUnknown*>(&outer));
    identity->Release();
    marshal->Release();
    probe->Release();

    // The factory and the aggregate both hold the module now; they are released one after the
    // other to show that each is enough to keep it loaded.
    EXPECT_EQ(module.CanUnloadNow(), S_FALSE);
    factory->Release();
    EXPECT_EQ(module.CanUnloadNow(), S_FALSE);  // the aggregate still lives
    // This last reference is on the inner object itself and not on the outer one, so releasing it
    // destroys the aggregate.
    outer.inner->Release();
    outer.inner = nullptr;
    EXPECT_EQ(module.CanUnloadNow(), S_OK);
    // Back at the starting value: the references taken through the aggregate have all been
    // returned to the outer object.
    EXPECT_EQ(outer.refs, 1);
}

TEST(ClassFactory, MarshalerFollowsTheClassRow) {
    LoadedModule module(TEST_MODULE_PATH);
    ASSERT_NE(module.get(), nullptr) << PlatformLoaderErrorText();
    struct Case {
        const char* coclass;
        CLSID clsid;
        bool marshaler;
    } cases[] = {
        {"Border", CLSID_Border, true},
        {"ReportDocument", CLSID_ReportDocument, true},
        {"RuvozoVtateInfo", CLSID_RuvozoVtateInfo, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coclass);
        IClassFactory* factory = Factory(module, c.clsid);
        ASSERT_NE(factory, nullptr);
        // A null output is refused even where class and interface are right, and the module's
        // final unload check would show an object left behind by this call.
        EXPECT_EQ(factory->CreateInstance(nullptr, IID_ITestProbe, nullptr), E_POINTER);
        ITestProbe* probe = nullptr;
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_ITestProbe, reinterpret_cast<void**>(&probe)), S_OK);
        BSTR name = nullptr;
        ASSERT_EQ(probe->get_ClassName(&name), S_OK);
        EXPECT_EQ(Narrow(name), c.coclass);
        SysFreeString(name);
        IUnknown* controlling = nullptr;
        ASSERT_EQ(probe->get_ControllingUnknown(&controlling), S_OK);
        IUnknown* identity = nullptr;
        // COM compares objects by the pointer that a query for IUnknown returns; pointers to other
        // interfaces of one object may differ.
        ASSERT_EQ(probe->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
        EXPECT_EQ(controlling, identity);  // not aggregated: the object itself
        controlling->Release();
        identity->Release();

        IMarshal* marshal = nullptr;
        const HRESULT hr = probe->QueryInterface(IID_IMarshal, reinterpret_cast<void**>(&marshal));
        if (c.marshaler) {
            ASSERT_EQ(hr, S_OK);
            // Within one process the free-threaded marshaler names itself as the unmarshaling
            // class, which tells it from a marshaler that the object might implement on its own.
            CLSID unmarshaler{};
            EXPECT_EQ(marshal->GetUnmarshalClass(IID_ITestProbe, probe, MSHCTX_INPROC, nullptr, MSHLFLAGS_NORMAL,
                                                 &unmarshaler),
                      S_OK);
            EXPECT_EQ(unmarshaler, CLSID_InProcFreeMarshaler);
            marshal->Release();
        } else {
            // The class whose row has no marshaler must refuse the interface and also clear the
            // output.
            EXPECT_EQ(hr, E_NOINTERFACE);
            EXPECT_EQ(marshal, nullptr);
        }
        probe->Release();
        factory->Release();
    }
    EXPECT_EQ(module.CanUnloadNow(), S_OK);
}

TEST(ModuleLocks, CanUnloadOnlyWithoutObjectsHeldFactoriesOrServerLocks) {
    LoadedModule module(TEST_MODULE_PATH);
    ASSERT_NE(module.get(), nullptr) << PlatformLoaderErrorText();
    EXPECT_EQ(module.CanUnloadNow(), S_OK);

    // Shared by the steps below, which capture both pointers by reference. A step relies on what
    // the earlier ones left, so their order must stay.
    IClassFactory* factory = nullptr;
    ITestProbe* object = nullptr;
    // Each step and the answer expected after it.
    struct Step {
        const char* what;
        std::function<void()> run;
        // After "release the factory" the server lock alone accounts for S_FALSE, and unlocking
        // then gives S_OK.
        HRESULT canUnload;
    } steps[] = {
        {"take a factory", [&] { factory = Factory(module, CLSID_ReportDocument); }, S_FALSE},
        {"lock the server", [&] { EXPECT_EQ(factory->LockServer(TRUE), S_OK); }, S_FALSE},
        {"release the factory", [&] { factory->Release(); }, S_FALSE},
        {"unlock the server", [&] { EXPECT_EQ(factory->LockServer(FALSE), S_OK); }, S_OK},
        {"create an object",
         [&] {
             // The factory is released within the step, so the S_FALSE that follows is due to the
             // object alone.
             factory = Factory(module, CLSID_ReportDocument);
             EXPECT_EQ(factory->CreateInstance(nullptr, IID_ITestProbe, reinterpret_cast<void**>(&object)), S_OK);
             factory->Release();
         },
         S_FALSE},
        {"release the object", [&] { object->Release(); }, S_OK},
        {"take the factory twice",
         [&] {
             factory = Factory(module, CLSID_ReportDocument);
             IClassFactory* again = Factory(module, CLSID_ReportDocument);
             // A second request gives the same factory with one more reference. Releasing that one
             // leaves the first, and the module stays in use until the next step.
             EXPECT_EQ(again, factory);
             again->Release();
         },
         S_FALSE},
        {"release it", [&] { factory->Release(); }, S_OK},
    };
    for (const Step& s : steps) {
        s.run();
        // Asked after each step, and an EXPECT, so one wrong answer does not hide the later ones.
        EXPECT_EQ(module.CanUnloadNow(), s.canUnload) << s.what;
    }
}

// ---------------------------------------------------------------- quoting
TEST(ServerPathQuoting, KeepsThePathOneArgument) {
    LoadedModule module(TEST_MODULE_PATH);
    ASSERT_NE(module.get(), nullptr) << PlatformLoaderErrorText();
    auto quote = module.proc<TabulonTestQuoteFn>("TabulonTestQuote");
    // Backslashes double before a quote or at the end of the argument and stay as they are
    // elsewhere. One before a quote becomes 2 * 1 + 1 = 3, two become 5; one at the end becomes 2,
    // so that it cannot escape the closing quote. The path with /u in it would break into several
    // arguments, one of them a switch, if its quotes were not escaped.
    const wchar_t* paths[] = {
        L"/opt/tabulon/tabulon.so",
        L"/opt/report server/tabulon.so",
        L"/opt/tab\tulon/tabulon.so",
        L"/opt/\"quoted\"/tabulon.so",
        L"/opt/a\" /u \"b/tabulon.so",
        L"/opt/back\\slash/tabulon.so",
        L"/opt/trailing\\",
        L"/opt/trailing\\\\",
        L"/opt/before\\\"quote",
        L"/opt/before\\\\\"quote",
        L"/opt/\"\"/x",
        L"/opt/\u00e9t\u00e9/\u6587\u4ef6.so",
        L"-u",
        L"\"",
        L"\\",
    };
    for (const wchar_t* path : paths) {
        BSTR quoted = quote(path);
        ASSERT_NE(quoted, nullptr);
        // Puts the same "/s " in front as the re-registration does, then splits the line as the
        // receiving side would.
        const std::vector<std::wstring> args = platform::SplitCommandLine(std::wstring(L"/s ") + quoted);
        // Comparing the whole list checks both that the path comes back unchanged and that no
        // further argument appeared.
        EXPECT_EQ(args, (std::vector<std::wstring>{L"/s", path})) << Narrow(quoted);
        SysFreeString(quoted);
    }
}

}  // namespace
