/*
 * Runs COM activation end to end: a separate tool registers a test module, the tests create
 * objects from it by class id or program id, and the module writes its loads and unloads to a log
 * that the tests read back. Fake class objects are put in place beside the registered module;
 * their widgets answer 99 where a new module widget answers 0, which tells who built an object.
 * Later tests cover GUID texts, apartments, the free-threaded marshaler and unloading while
 * threads create. The registry and the environment are shared by the process, so each fixture test
 * sets them up anew.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/com.h"
#include "platform/internal/free_threaded_marshaler.h"
#include "platform/loader.h"
#include "platform/registry.h"
#include "process.h"
#include "registry_util.h"
#include "test_widget.h"
#include "unload_stress.h"

namespace {

using test_support::exists;
using test_support::get_sz;
using test_support::put_sz;

// Widens byte by byte, which gives the right text for ASCII only.
std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// The path is relative to HKEY_CLASSES_ROOT; its InprocServer32 subkey names the module file and
// its ProgID subkey the program id.
const std::wstring kWidgetKey = std::wstring(L"CLSID\\") + TEST_WIDGET_CLSID_TEXT;

// Registers the test module with the registration tool into this test's empty registry.
class ComTest : public ::testing::Test {
protected:
    // The order matters. The log variable is set before the tool starts so that the tool inherits
    // it, and the emptied registry is saved before the tool starts because another process sees
    // only what was saved. Afterwards the registry is read again to bring in what the tool wrote.
    void SetUp() override {
        log_ = test_support::temp_dir() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log";
        // Lines left by an earlier run of the same test would be counted as loads of this one.
        unlink(log_.c_str());
        setenv("TABULON_TEST_MODULE_LOG", log_.c_str(), 1);
        PlatformRegistryReload();
        test_support::clear_registry();
        ASSERT_EQ(PlatformRegistrySave(), ERROR_SUCCESS);
        auto r = test_support::run({TEST_REGSVR, "/s", TEST_COM_MODULE});
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output, "") << "silent";
        PlatformRegistryReload();
        unlink(log_.c_str());  // the tool's own load of the module
    }
    // Unused modules go here so that the next test does not start with one that this test loaded,
    // whose attach line would then be missing from the new log.
    void TearDown() override {
        test_support::FreeUnusedLibrariesNow();
        unsetenv("TABULON_TEST_MODULE_LOG");
    }

    // Reads the file again at each call. A log that was not written reads as empty, which the
    // tests take as proof that the module was not loaded.
    std::string events() const { return test_support::read_file(log_); }
    bool loaded() const {
        const std::string e = events();
        // The log grows at its end, so a last line of "attach" means a load with no unload after
        // it. An empty log counts as not loaded.
        return e.ends_with("attach\n");
    }
    // Checks that each load of the module was whole (init, attach, detach, fini) and answers
    // how many there were.
    size_t ExpectWholeLoads() const {
        // Read once, so that all the checks below and the answer speak of the same text.
        const std::string log = events();
        EXPECT_FALSE(log.empty());
        const std::string round = "init\nattach\ndetach\nfini\n";
        // One round is 5 + 7 + 7 + 5 = 24 characters, so a log of 48 holds two loads. A load still
        // open or one mixed with another leaves a remainder or a piece that differs.
        EXPECT_EQ(log.size() % round.size(), 0u) << log;
        for (size_t at = 0; at < log.size(); at += round.size()) EXPECT_EQ(log.substr(at, round.size()), round);
        return log.size() / round.size();
    }

    // Creates without an outer object. On S_OK the caller owns one reference and must release it;
    // with CLSCTX_ALL the in-process server is among the contexts allowed.
    static HRESULT create(REFCLSID clsid, ITestWidget** out, DWORD context = CLSCTX_ALL) {
        return CoCreateInstance(clsid, nullptr, context, IID_ITestWidget, reinterpret_cast<void**>(out));
    }

    std::string log_;
};

// Takes away one by one the things that keep a module loaded (objects, a server lock, a class
// object) and reads the log after each step. The module may go only when none of them is left.
TEST_F(ComTest, CreatedByClsidAndByProgIdAndUnloadedWhenUnused) {
    EXPECT_EQ(get_sz(HKEY_CLASSES_ROOT, (kWidgetKey + L"\\InprocServer32").c_str(), nullptr), wide(TEST_COM_MODULE));
    EXPECT_EQ(get_sz(HKEY_CLASSES_ROOT, (kWidgetKey + L"\\ProgID").c_str(), nullptr), TEST_WIDGET_PROGID);

    ITestWidget* a = nullptr;
    ASSERT_EQ(create(CLSID_TestWidget, &a), S_OK);
    ASSERT_EQ(a->put_Value(5), S_OK);
    CLSID by_progid{};
    ASSERT_EQ(CLSIDFromProgID(TEST_WIDGET_PROGID, &by_progid), S_OK);
    EXPECT_EQ(by_progid, CLSID_TestWidget);
    // The text is allocated for the caller, who gives it back with CoTaskMemFree.
    LPOLESTR progid = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(CLSID_TestWidget, &progid), S_OK);
    EXPECT_STREQ(progid, TEST_WIDGET_PROGID);
    CoTaskMemFree(progid);
    ITestWidget* b = nullptr;
    // Created through the id found by name while the first widget holds 5, so a value of 0 below
    // shows two separate objects served by one load.
    ASSERT_EQ(create(by_progid, &b, CLSCTX_INPROC_SERVER), S_OK);
    LONG v = -1;
    b->get_Value(&v);
    EXPECT_EQ(v, 0) << "a new object";
    EXPECT_EQ(events(), "init\nattach\n") << "the module is loaded once";

    test_support::FreeUnusedLibrariesNow();
    EXPECT_EQ(events(), "init\nattach\n") << "objects still live";
    a->Release();
    b->Release();
    test_support::FreeUnusedLibrariesNow();
    EXPECT_EQ(events(), "init\nattach\ndetach\nfini\n");

    // A class object held by the client, or a server lock, keeps the module too.
    IClassFactory* factory = nullptr;
    ASSERT_EQ(CoGetClassObject(CLSID_TestWidget, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory)),
              S_OK);
    // The lock is taken before the class object is released, so at the next attempt to free
    // modules the lock alone keeps this one.
    factory->LockServer(TRUE);
    factory->Release();
    test_support::FreeUnusedLibrariesNow();
    EXPECT_EQ(events(), "init\nattach\ndetach\nfini\ninit\nattach\n");
    ASSERT_EQ(CoGetClassObject(CLSID_TestWidget, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory)),
              S_OK);
    // Now the other way round: the lock is gone and the reference to the class object alone keeps
    // the module. The release that follows removes the last reason.
    factory->LockServer(FALSE);
    test_support::FreeUnusedLibrariesNow();
    EXPECT_EQ(events(), "init\nattach\ndetach\nfini\ninit\nattach\n");
    factory->Release();
    test_support::FreeUnusedLibrariesNow();
    EXPECT_EQ(events(), "init\nattach\ndetach\nfini\ninit\nattach\ndetach\nfini\n");
}

// A loaded module keeps serving its class without new lookups, but every change of the
// registration is followed, and an unloaded module is loaded again.
TEST_F(ComTest, ChangedRegistrationIsFollowedWhileTheModuleStaysLoaded) {
    const std::wstring server_key = kWidgetKey + L"\\InprocServer32";
    // This file exists but is no library, so it gives another error than a path with nothing
    // behind it.
    std::string text_file = test_support::temp_dir() + "/plain-server.so";
    FILE* f = std::fopen(text_file.c_str(), "w");
    std::fputs("not a module\n", f);
    std::fclose(f);
    // Held through all the cases below, so the module stays loaded whatever the registry says
    // meanwhile.
    ITestWidget* kept = nullptr;
    ASSERT_EQ(create(CLSID_TestWidget, &kept), S_OK);
    struct Case {
        const char* what;
        std::function<void()> change;
        HRESULT expected;
    };
    // The rows run in this order, each starting from the registry the one before it left: the tool
    // can unregister the class in the last row because the row before registered it again.
    const Case cases[] = {
        {"unchanged", [] {}, S_OK},
        {"a file that is no library", [&] { put_sz(HKEY_CLASSES_ROOT, server_key, nullptr, wide(text_file)); }, CO_E_ERRORINDLL},
        {"a missing file", [&] { put_sz(HKEY_CLASSES_ROOT, server_key, nullptr, L"/nonexistent/module.so"); }, CO_E_DLLNOTFOUND},
        {"registered again", [&] { put_sz(HKEY_CLASSES_ROOT, server_key, nullptr, wide(TEST_COM_MODULE)); }, S_OK},
        {"the class key deleted", [&] { RegDeleteTreeW(HKEY_CLASSES_ROOT, kWidgetKey.c_str()); }, REGDB_E_CLASSNOTREG},
        {"registered again by the tool",
         [&] {
             auto r = test_support::run({TEST_REGSVR, "/s", TEST_COM_MODULE});
             ASSERT_EQ(r.status, 0) << r.output;
             // The tool changed the registry from its own process, so this process must read it
             // again before it can see the change.
             PlatformRegistryReload();
         },
         S_OK},
        {"unregistered by the tool",
         [&] {
             auto r = test_support::run({TEST_REGSVR, "/u", "/s", TEST_COM_MODULE});
             ASSERT_EQ(r.status, 0) << r.output;
             PlatformRegistryReload();
         },
         REGDB_E_CLASSNOTREG},
    };
    for (const Case& c : cases) {
        c.change();
        // The first creation may leave something remembered for the next one. The second round
        // must give the same answer, for failures as well as for successes.
        for (int round = 0; round < 2; ++round) {
            ITestWidget* w = nullptr;
            EXPECT_EQ(create(CLSID_TestWidget, &w), c.expected) << c.what << ", round " << round;
            if (w) w->Release();
        }
    }
    kept->Release();
    // The tool's own loads write to the log too; only this process's loads are counted here.
    unlink(log_.c_str());
    // The last case removed the class. The server path alone is enough to create by class id
    // again, as no program id is used here.
    ASSERT_EQ(put_sz(HKEY_CLASSES_ROOT, server_key, nullptr, wide(TEST_COM_MODULE)), ERROR_SUCCESS);
    ITestWidget* w = nullptr;
    ASSERT_EQ(create(CLSID_TestWidget, &w), S_OK);
    w->Release();
    EXPECT_EQ(events(), "") << "the module stayed loaded throughout";
    test_support::FreeUnusedLibrariesNow();
    // The log was removed after the attach, so it starts in the middle of a load: detach and fini
    // belong to the module loaded at the start of the test.
    EXPECT_EQ(events(), "detach\nfini\n");
    ASSERT_EQ(create(CLSID_TestWidget, &w), S_OK);
    w->Release();
    EXPECT_EQ(events(), "detach\nfini\ninit\nattach\n") << "loaded again after being unloaded";
}

// The client process creates the widget by its program id, so everything it knows of the class
// comes from the saved registry. The log shows one whole load, made by the client, since this
// process creates nothing here.
TEST_F(ComTest, CreatedFromAnotherProcess) {
    auto r = test_support::run({TEST_COM_CLIENT, "create", "Tabulon.TestWidget"});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "value=7 clsid={D4F1A2B3-7C6E-4E0F-8A9B-3C2D1E0F5A6B}\n");
    EXPECT_EQ(events(), "init\nattach\ndetach\nfini\n");
}

TEST_F(ComTest, UnregisteredByTheTool) {
    // Without /s the tool reports success as well, naming the entry point it ran.
    auto r = test_support::run({TEST_REGSVR, "/u", TEST_COM_MODULE});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("DllUnregisterServer"), std::string::npos) << r.output;
    PlatformRegistryReload();
    EXPECT_FALSE(exists(HKEY_CLASSES_ROOT, kWidgetKey.c_str()));
    EXPECT_FALSE(exists(HKEY_CLASSES_ROOT, TEST_WIDGET_PROGID));
    // Unregistering removes the class's own keys and leaves the CLSID key, under which other
    // classes are listed.
    EXPECT_TRUE(exists(HKEY_CLASSES_ROOT, L"CLSID"));
    ITestWidget* w = nullptr;
    EXPECT_EQ(create(CLSID_TestWidget, &w), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(w, nullptr);
    CLSID c;
    EXPECT_EQ(CLSIDFromProgID(TEST_WIDGET_PROGID, &c), CO_E_CLASSSTRING);
    // The pointer starts as a value that is not null, so the check below proves that a failed call
    // clears it.
    LPOLESTR progid = reinterpret_cast<LPOLESTR>(1);
    EXPECT_EQ(ProgIDFromCLSID(CLSID_TestWidget, &progid), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(progid, nullptr);
}

// Each kind of failure has its own exit status and a message that names the cause. The messages
// must come with /s too, as it silences only success.
TEST_F(ComTest, RegistrationToolFailures) {
    std::string text_file = test_support::temp_dir() + "/plain.txt";
    FILE* f = std::fopen(text_file.c_str(), "w");
    std::fputs("not a module\n", f);
    std::fclose(f);
    // The directory serves twice: given as the module file, and given as the registry file through
    // the environment.
    const std::string a_dir = test_support::temp_dir() + "/a-directory";
    mkdir(a_dir.c_str(), 0700);
    struct Case {
        std::vector<std::string> args;
        bool registration_fails;
        // The text must occur somewhere in the output, so two rows can check different parts of
        // the same message.
        std::string said;
        int status;
        // Additional NAME=value settings for this one run of the tool.
        std::vector<std::string> env = {};
    };
    const Case cases[] = {
        {{}, false, "usage: regsvr", 1},
        {{"/x", TEST_COM_MODULE}, false, "unknown switch /x", 1},
        {{"--bogus", TEST_COM_MODULE}, false, "unknown switch --bogus", 1},
        {{"/s", TEST_COM_MODULE, TEST_COM_MODULE}, false, "more than one module", 1},
        {{"/s", "/nonexistent/module.so"}, false, "/nonexistent/module.so was not found", 2},
        {{"/s", a_dir}, false, "is a directory, not a module file", 2},
        {{"/s", text_file}, false, "could not be loaded", 3},
        {{"/s", TEST_COM_MODULE_REFUSING}, false, "could not be loaded", 3},
        {{"/s", TEST_PLATFORM_LIBRARY}, false, "has no entry point DllRegisterServer", 4},
        {{"/u", "/s", TEST_PLATFORM_LIBRARY}, false, "has no entry point DllUnregisterServer", 4},
        {{"/s", TEST_COM_MODULE}, true, "DllRegisterServer of " TEST_COM_MODULE " failed with 0x80070005", 5},
        {{"/s", TEST_COM_MODULE}, true, "failed with 0x80070005 E_ACCESSDENIED: Access was denied.", 5},
        {{"/s", TEST_COM_MODULE}, false, "was not run: the registry " + a_dir + " is a directory", 6,
         {"TABULON_REGISTRY=" + a_dir}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv{TEST_REGSVR};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // Set for one run and removed straight after it, so the following rows and tests register
        // normally.
        if (c.registration_fails) setenv("TABULON_TEST_MODULE_REGISTER_FAILS", "1", 1);
        auto r = test_support::run(argv, c.env);
        unsetenv("TABULON_TEST_MODULE_REGISTER_FAILS");
        EXPECT_NE(r.status, 0) << c.said;
        EXPECT_EQ(r.status, c.status) << c.said;
        EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
    }
    // The refused registry directory is left as it was.
    struct stat st;
    EXPECT_TRUE(stat(a_dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
    // No copy with the ending ".damaged" may appear either: a directory in the registry's place is
    // refused and not set aside as a broken file.
    EXPECT_NE(stat((a_dir + ".damaged").c_str(), &st), 0);
    rmdir(a_dir.c_str());
}

TEST_F(ComTest, RegistrationToolHelpListsItsExitCodes) {
    // Asking for help is no error, so the status is 0, while a call with no arguments prints the
    // usage and ends with 1.
    for (const char* help : {"/?", "-h", "--help"}) {
        auto r = test_support::run({TEST_REGSVR, help});
        EXPECT_EQ(r.status, 0) << help;
        for (const char* line : {"usage: regsvr [/u] [/s] module", "exit codes:", "  0  done", "  1  wrong use",
                                 "  2  the module file is missing", "  5  the entry point failed",
                                 "  6  the registry could not be saved"})
            EXPECT_NE(r.output.find(line), std::string::npos) << help << ": " << r.output;
    }
}

TEST_F(ComTest, OnlyInProcessServersAreFound) {
    struct Case {
        DWORD context;
        HRESULT expected;
    };
    // The context is a set of bits. A request succeeds when the in-process server bit is in it,
    // whatever else it allows, and the in-process handler bit alone does not count.
    const Case cases[] = {
        {CLSCTX_INPROC_SERVER, S_OK},
        {CLSCTX_ALL, S_OK},
        {CLSCTX_INPROC_HANDLER, REGDB_E_CLASSNOTREG},
        {CLSCTX_LOCAL_SERVER, REGDB_E_CLASSNOTREG},
        {CLSCTX_REMOTE_SERVER, REGDB_E_CLASSNOTREG},
        {CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER, REGDB_E_CLASSNOTREG},
    };
    for (const Case& c : cases) {
        ITestWidget* w = nullptr;
        EXPECT_EQ(create(CLSID_TestWidget, &w, c.context), c.expected) << "context " << c.context;
        if (w) w->Release();
    }
    // With nowhere to put the result the call answers E_POINTER, although the class itself is
    // registered and could be created.
    EXPECT_EQ(CoCreateInstance(CLSID_TestWidget, nullptr, CLSCTX_ALL, IID_ITestWidget, nullptr), E_POINTER);
    EXPECT_EQ(CoGetClassObject(CLSID_TestWidget, CLSCTX_ALL, nullptr, IID_IClassFactory, nullptr), E_POINTER);
}

TEST_F(ComTest, UnsafeServerValuesAreNotLoaded) {
    // The test module does not serve this class, so its refusal in the last row proves that a
    // quoted path was loaded and the module was asked.
    const CLSID fake = make_guid("{0F0E0D0C-0B0A-0908-0706-050403020100}");
    const std::wstring key = L"CLSID\\{0F0E0D0C-0B0A-0908-0706-050403020100}";
    std::string text_file = test_support::temp_dir() + "/plain.so";
    FILE* f = std::fopen(text_file.c_str(), "w");
    std::fputs("not a module\n", f);
    std::fclose(f);
    std::string module = TEST_COM_MODULE;
    std::string module_name = module.substr(module.rfind('/') + 1);
    struct Case {
        const char* what;
        std::function<LSTATUS()> write;
        HRESULT expected;
    };
    // Makes the write step of a row. The value is copied into the returned function because the
    // parameter is gone when the row runs; the key lives as long as the test and is taken by
    // reference.
    auto server = [&](const std::wstring& value) {
        return [&, value] { return put_sz(HKEY_CLASSES_ROOT, key + L"\\InprocServer32", nullptr, value); };
    };
    const Case cases[] = {
        {"no class key", [] { return LSTATUS(ERROR_SUCCESS); }, REGDB_E_CLASSNOTREG},
        {"no InprocServer32 key", [&] { return put_sz(HKEY_CLASSES_ROOT, key, nullptr, L"Fake Class"); }, REGDB_E_CLASSNOTREG},
        {"a bare library name, which the loader would search for", server(wide(module_name)), REGDB_E_CLASSNOTREG},
        {"a relative path", server(L"./" + wide(module_name)), REGDB_E_CLASSNOTREG},
        {"an environment reference", server(L"%HOME%/" + wide(module_name)), REGDB_E_CLASSNOTREG},
        {"an empty value", server(L""), REGDB_E_CLASSNOTREG},
        {"a number",
         [&] {
             HKEY k = nullptr;
             RegCreateKeyExW(HKEY_CLASSES_ROOT, (key + L"\\InprocServer32").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                             nullptr, &k, nullptr);
             // Written as the key's default value, where a path is expected, so the type of the
             // value is what makes the row fail.
             DWORD n = 7;
             LSTATUS s = RegSetValueExW(k, nullptr, 0, REG_DWORD, reinterpret_cast<BYTE*>(&n), 4);
             RegCloseKey(k);
             return s;
         },
         REGDB_E_CLASSNOTREG},
        {"only in the 32-bit view",
         [&] { return put_sz(HKEY_CLASSES_ROOT, key + L"\\InprocServer32", nullptr, wide(module), KEY_WOW64_32KEY); },
         REGDB_E_CLASSNOTREG},
        {"a missing file", server(L"/nonexistent/module.so"), CO_E_DLLNOTFOUND},
        {"a directory", server(wide(test_support::temp_dir())), CO_E_DLLNOTFOUND},
        {"a file that is no library", server(wide(text_file)), CO_E_ERRORINDLL},
        {"a library that serves no classes", server(wide(TEST_PLATFORM_LIBRARY)), CO_E_ERRORINDLL},
        // A quoted path is taken; the module then says that it has no such class.
        {"a quoted path", server(L"\"" + wide(module) + L"\""), CLASS_E_CLASSNOTAVAILABLE},
    };
    for (const Case& c : cases) {
        // Rows must not see each other's keys, so both views of the registry are emptied first. In
        // the 32-bit view the subkey goes before its parent, since this call deletes only a key
        // without subkeys.
        RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
        RegDeleteKeyExW(HKEY_CLASSES_ROOT, (key + L"\\InprocServer32").c_str(), KEY_WOW64_32KEY, 0);
        RegDeleteKeyExW(HKEY_CLASSES_ROOT, key.c_str(), KEY_WOW64_32KEY, 0);
        ASSERT_EQ(c.write(), ERROR_SUCCESS) << c.what;
        // Starts as a value that is not null to show that each failure clears the result.
        IUnknown* out = reinterpret_cast<IUnknown*>(1);
        EXPECT_EQ(CoCreateInstance(fake, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&out)), c.expected)
            << c.what;
        EXPECT_EQ(out, nullptr) << c.what;
        // The quoted path is the one row that loads the test module and so writes to the log. It
        // stands last, since the check for an empty log would fail in any row after it.
        if (c.expected != CLASS_E_CLASSNOTAVAILABLE) {
            EXPECT_EQ(events(), "") << c.what << ": nothing loaded";
        }
    }
}

TEST_F(ComTest, ProgIdLookups) {
    // This name has no CLSID of its own; the lookup must follow CurVer to the name that has one.
    ASSERT_EQ(put_sz(HKEY_CLASSES_ROOT, L"Tabulon.Widget", nullptr, L"version-independent"), ERROR_SUCCESS);
    ASSERT_EQ(put_sz(HKEY_CLASSES_ROOT, L"Tabulon.Widget\\CurVer", nullptr, TEST_WIDGET_PROGID), ERROR_SUCCESS);
    // The name points to itself in other letter case, so following CurVer must come to an end and
    // report an error.
    ASSERT_EQ(put_sz(HKEY_CLASSES_ROOT, L"Loop\\CurVer", nullptr, L"LOOP"), ERROR_SUCCESS);
    ASSERT_EQ(put_sz(HKEY_CLASSES_ROOT, L"Junk\\CLSID", nullptr, L"{not a clsid}"), ERROR_SUCCESS);
    // The key exists and holds a good class id, yet the name is refused: a program id may not
    // contain a backslash and so reach into deeper keys.
    ASSERT_EQ(put_sz(HKEY_CLASSES_ROOT, L"Nested\\Deeper\\CLSID", nullptr, TEST_WIDGET_CLSID_TEXT), ERROR_SUCCESS);
    struct Case {
        LPCOLESTR progid;
        HRESULT expected;
    };
    const Case cases[] = {
        {TEST_WIDGET_PROGID, S_OK},
        {L"TABULON.TESTWIDGET", S_OK},
        {L"Tabulon.Widget", S_OK},
        {L"Tabulon.TestWidget.2", CO_E_CLASSSTRING},
        {L"Loop", CO_E_CLASSSTRING},
        {L"Junk", CO_E_CLASSSTRING},
        {L"Nested\\Deeper", CO_E_CLASSSTRING},
        {L"", CO_E_CLASSSTRING},
        {nullptr, E_INVALIDARG},
    };
    for (const Case& c : cases) {
        // Cleared for each row, so a class id found by an earlier row cannot pass for this one's.
        CLSID got = GUID_NULL;
        EXPECT_EQ(CLSIDFromProgID(c.progid, &got), c.expected) << ::testing::PrintToString(std::wstring(c.progid ? c.progid : L"(null)"));
        if (c.expected == S_OK) {
            EXPECT_EQ(got, CLSID_TestWidget);
        }
    }
    EXPECT_EQ(CLSIDFromProgID(TEST_WIDGET_PROGID, nullptr), E_INVALIDARG);
}

// ---------------------------------------------------------------- class objects put in place
class FakeWidget final : public ITestWidget {
public:
    // Success adds a reference that the caller must release; an interface not known here gives a
    // null pointer and adds none.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_ITestWidget) {
            *ppv = static_cast<ITestWidget*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override {
        // The new count is kept in a local variable because the object, and refs_ with it, may be
        // deleted before the return.
        ULONG left = --refs_;
        if (!left) delete this;
        return left;
    }
    // The value 99 marks a widget built by a class object put in place; a new widget of the module
    // answers 0.
    STDMETHODIMP get_Value(LONG* v) override {
        *v = 99;
        return S_OK;
    }
    STDMETHODIMP put_Value(LONG) override { return E_ACCESSDENIED; }

private:
    // Private, so the object cannot live on the stack or be deleted from outside; Release alone
    // ends it.
    ~FakeWidget() = default;
    // Starts at one, the reference of whoever created the object.
    std::atomic<ULONG> refs_{1};
};

// A class object that lives on a test's stack, so its Release counts without deleting. The count
// starts at one for the test itself, and a count back at one at the end shows that activation gave
// back each reference it took.
class FakeFactory : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *ppv = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (outer) return CLASS_E_NOAGGREGATION;
        // The new widget starts with one reference and a successful query makes it two; the
        // release below leaves one for the caller. When the query fails, the same release takes
        // the count from one to zero and deletes the widget.
        auto* w = new FakeWidget;
        HRESULT hr = w->QueryInterface(riid, ppv);
        w->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
    std::atomic<ULONG> refs{1};
};

TEST_F(ComTest, RegisteredClassObjectsComeBeforeTheRegistry) {
    // The registry does not know this class, so a creation can succeed only through a class object
    // put in place.
    const CLSID unbuilt = make_guid("{11111111-2222-3333-4444-555555555555}");
    FakeFactory fake;
    DWORD for_widget = 0, for_unbuilt = 0, local_only = 0;
    ASSERT_EQ(CoRegisterClassObject(CLSID_TestWidget, &fake, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &for_widget), S_OK);
    ASSERT_EQ(CoRegisterClassObject(unbuilt, &fake, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &for_unbuilt), S_OK);
    EXPECT_NE(for_widget, for_unbuilt);
    for (const CLSID* c : {&CLSID_TestWidget, &unbuilt}) {
        ITestWidget* w = nullptr;
        ASSERT_EQ(create(*c, &w), S_OK);
        LONG v = 0;
        w->get_Value(&v);
        EXPECT_EQ(v, 99);
        w->Release();
    }
    EXPECT_EQ(events(), "") << "the registered module was not loaded";
    // The cookie stands for one registration. Once revoked it is used up, and a second revocation
    // reports that there is nothing registered under it.
    EXPECT_EQ(CoRevokeClassObject(for_widget), S_OK);
    EXPECT_EQ(CoRevokeClassObject(for_widget), CO_E_OBJNOTREG);
    ITestWidget* w = nullptr;
    ASSERT_EQ(create(CLSID_TestWidget, &w), S_OK);
    LONG v = -1;
    w->get_Value(&v);
    EXPECT_EQ(v, 0) << "the real one again";
    w->Release();
    // One put in place for another context is not seen by in-process activation.
    ASSERT_EQ(CoRegisterClassObject(CLSID_TestWidget, &fake, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &local_only), S_OK);
    ASSERT_EQ(create(CLSID_TestWidget, &w, CLSCTX_INPROC_SERVER), S_OK);
    w->get_Value(&v);
    EXPECT_EQ(v, 0);
    w->Release();
    EXPECT_EQ(CoRevokeClassObject(local_only), S_OK);
    EXPECT_EQ(CoRevokeClassObject(for_unbuilt), S_OK);
    // With its class object revoked, the unregistered class cannot be created any more.
    EXPECT_EQ(create(unbuilt, &w), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(fake.refs.load(), 1u) << "every reference taken was given back";
    EXPECT_EQ(CoRegisterClassObject(unbuilt, nullptr, CLSCTX_INPROC_SERVER, 0, &for_unbuilt), E_INVALIDARG);
}

// A class object that counts its creations and notes any made while nobody but its owner holds
// it (a creation through a class object already revoked and given back), and can revoke
// itself from inside a creation.
class WatchedFactory final : public FakeFactory {
public:
    // A count of one is the owner's own reference, so one or less during a creation means that the
    // caller uses the class object without holding it. This is checked before and after the work,
    // because a revocation from inside or from another thread can drop the registration's
    // reference in between.
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (refs.load() <= 1) ++unheld;
        // The creations are counted only when revokeAt is set. The counter is a plain int, so a
        // test that creates from several threads must leave revokeAt at 0. With revokeAt 3, the
        // third creation revokes the registration and then still builds its widget.
        if (revokeAt && ++created == revokeAt) CoRevokeClassObject(cookie);
        HRESULT hr = FakeFactory::CreateInstance(outer, riid, ppv);
        std::this_thread::yield();  // a revocation on another thread may come meanwhile
        if (refs.load() <= 1) ++unheld;
        return hr;
    }

    std::atomic<int> unheld{0};
    int created = 0;
    int revokeAt = 0;  // the creation that revokes it, 0 for none
    // Filled by the registration itself, so that it is ready before a creation from inside needs
    // it.
    DWORD cookie = 0;
};

// Answers 99 for a widget of a fake class object, 0 for a new one of the module, and -1 when the
// widget wrote nothing.
LONG value_of(ITestWidget* w) {
    LONG v = -1;
    w->get_Value(&v);
    return v;
}

TEST_F(ComTest, CreationsAgainThroughARegisteredClassObjectFollowItsRevocation) {
    const CLSID unbuilt = make_guid("{11111111-2222-3333-4444-555555555555}");
    struct Case {
        const char* name;
        // The third row waits for a later creation because the first one may leave an entry
        // remembered, and a revocation must be followed there as well.
        int revokeAt;       // the creation through it that revokes it from inside, 0 for none
        bool revokeAfter;   // revoked by the test after the creations
    };
    const Case cases[] = {
        {"revoked after its creations", 0, true},
        {"revoked from inside its first creation", 1, false},
        {"revoked from inside a creation through the remembered entry", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WatchedFactory watched;
        FakeFactory fake;
        watched.revokeAt = c.revokeAt;
        DWORD other = 0;
        ASSERT_EQ(CoRegisterClassObject(CLSID_TestWidget, &watched, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &watched.cookie), S_OK);
        // A second class stays registered throughout, to show that revoking one class object
        // leaves the other in place.
        ASSERT_EQ(CoRegisterClassObject(unbuilt, &fake, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &other), S_OK);
        // With revokeAt set, the last round is the creation that revokes. With 3, rounds 0 to 2
        // all answer 99, as the one under way is still finished by the class object it began with.
        const int rounds = c.revokeAt ? c.revokeAt : 5;
        for (int i = 0; i < rounds; ++i) {
            ITestWidget* w = nullptr;
            ASSERT_EQ(create(CLSID_TestWidget, &w), S_OK);
            EXPECT_EQ(value_of(w), 99) << "round " << i;
            w->Release();
        }
        if (c.revokeAfter) {
            EXPECT_EQ(CoRevokeClassObject(watched.cookie), S_OK);
        }
        // The registration is gone by now in all three cases, whether the test or the class object
        // revoked it, so this call must find nothing.
        EXPECT_EQ(CoRevokeClassObject(watched.cookie), CO_E_OBJNOTREG);
        // Two creations, so that both the first lookup after the revocation and one that may use
        // what it left behind must reach the module.
        for (int i = 0; i < 2; ++i) {
            ITestWidget* w = nullptr;
            ASSERT_EQ(create(CLSID_TestWidget, &w), S_OK);
            EXPECT_EQ(value_of(w), 0) << "the module's own widget once revoked";
            w->Release();
        }
        ITestWidget* w = nullptr;
        ASSERT_EQ(create(unbuilt, &w), S_OK);
        EXPECT_EQ(value_of(w), 99) << "the class object still registered answers as before";
        w->Release();
        EXPECT_EQ(CoRevokeClassObject(other), S_OK);
        EXPECT_EQ(create(unbuilt, &w), REGDB_E_CLASSNOTREG);
        CoFreeUnusedLibraries();
        EXPECT_EQ(watched.refs.load(), 1u) << "every reference taken was given back";
        EXPECT_EQ(fake.refs.load(), 1u);
        EXPECT_EQ(watched.unheld.load(), 0);
    }
}

TEST_F(ComTest, RegistrationsOfOtherClassesLeaveRememberedCreationsInStep) {
    const CLSID unbuilt = make_guid("{11111111-2222-3333-4444-555555555555}");
    FakeFactory fake;
    DWORD for_unbuilt = 0, for_widget = 0;
    ASSERT_EQ(CoRegisterClassObject(unbuilt, &fake, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &for_unbuilt), S_OK);
    // With another class registered, the module's widget, then the one put in place, then the
    // module's again: each creation answers what is registered at its time.
    const struct {
        const char* step;
        std::function<void()> change;
        LONG value;
    } steps[] = {
        {"module's", [] {}, 0},
        {"put in place", [&] { ASSERT_EQ(CoRegisterClassObject(CLSID_TestWidget, &fake, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &for_widget), S_OK); }, 99},
        {"revoked", [&] { ASSERT_EQ(CoRevokeClassObject(for_widget), S_OK); }, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        step.change();
        // Three creations for each step: the first meets the change, the others would show an old
        // answer still remembered.
        for (int i = 0; i < 3; ++i) {
            ITestWidget* w = nullptr;
            ASSERT_EQ(create(CLSID_TestWidget, &w), S_OK);
            EXPECT_EQ(value_of(w), step.value);
            w->Release();
        }
    }
    EXPECT_EQ(CoRevokeClassObject(for_unbuilt), S_OK);
    EXPECT_EQ(fake.refs.load(), 1u);
}

// Threads create without pause while the main thread registers and revokes one class object 100
// times. A creation may find either side of a change, but it must succeed and must hold the class
// object it uses.
TEST_F(ComTest, ThreadsCreateThroughARegisteredClassObjectWhileItIsRevokedAndRegisteredAgain) {
    constexpr int kThreads = 6, kCycles = 100;
    WatchedFactory watched;
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0}, created{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&] {
            while (!stop) {
                ITestWidget* w = nullptr;
                if (create(CLSID_TestWidget, &w) != S_OK) {
                    ++failures;
                    continue;
                }
                const LONG v = value_of(w);
                // Both values are right, depending on whether the class object was registered when
                // the creation looked. Any other value means a widget that was not properly built
                // or read.
                if (v != 99 && v != 0) ++failures;
                w->Release();
                ++created;
            }
        });
    // Long enough registered for the threads to create through what they remembered, long
    // enough revoked for a creation through a class object given back to be seen.
    for (int i = 0; i < kCycles; ++i) {
        // Each registration gives its own cookie, and this round's is needed to revoke it.
        DWORD cookie = 0;
        if (CoRegisterClassObject(CLSID_TestWidget, &watched, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie) != S_OK) ++failures;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (CoRevokeClassObject(cookie) != S_OK) ++failures;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    // The threads are joined before the counts are read; a creation still under way could hold a
    // reference to the class object and spoil the final count.
    stop = true;
    for (auto& w : workers) w.join();
    CoFreeUnusedLibraries();
    EXPECT_EQ(failures.load(), 0);
    // Without this, a run in which the threads created nothing would pass.
    EXPECT_GT(created.load(), 0);
    EXPECT_EQ(watched.unheld.load(), 0) << "no creation went through a class object given back";
    EXPECT_EQ(watched.refs.load(), 1u);
}

// ---------------------------------------------------------------- texts and apartments
TEST(ComText, GuidTexts) {
    // Given in small letters and expected back in capitals, so the text is written from the value
    // and not copied.
    const GUID g = make_guid("{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}");
    LPOLESTR text = nullptr;
    ASSERT_EQ(StringFromCLSID(g, &text), S_OK);
    EXPECT_STREQ(text, L"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
    CoTaskMemFree(text);
    ASSERT_EQ(StringFromIID(IID_IUnknown, &text), S_OK);
    EXPECT_STREQ(text, L"{00000000-0000-0000-C000-000000000046}");
    CoTaskMemFree(text);
    EXPECT_EQ(StringFromCLSID(g, nullptr), E_INVALIDARG);
    // A GUID text has 38 characters with its braces, and the NUL makes 39. A buffer of 39 is just
    // enough and the answer counts the NUL; one of 38 is refused with 0.
    wchar_t buf[39];
    EXPECT_EQ(StringFromGUID2(g, buf, 39), 39);
    EXPECT_STREQ(buf, L"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
    EXPECT_EQ(StringFromGUID2(g, buf, 38), 0);

    // Both functions accept the same texts but report a bad one with different errors, so each row
    // names both.
    struct Case {
        LPCOLESTR text;
        HRESULT clsid, iid;
    };
    const Case cases[] = {
        {L"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}", S_OK, S_OK},
        {L"{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}", S_OK, S_OK},
        {L"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", CO_E_CLASSSTRING, E_INVALIDARG},
        {L"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", CO_E_CLASSSTRING, E_INVALIDARG},
        {L"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9} ", CO_E_CLASSSTRING, E_INVALIDARG},
        {L"{0A1B2C3D-4E5F-6071-8293A-4B5C6D7E8F9}", CO_E_CLASSSTRING, E_INVALIDARG},
        {L"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8FG}", CO_E_CLASSSTRING, E_INVALIDARG},
        {L"{0A1B2C3D+4E5F-6071-8293-A4B5C6D7E8F9}", CO_E_CLASSSTRING, E_INVALIDARG},
        {L"{}", CO_E_CLASSSTRING, E_INVALIDARG},
        {L"", CO_E_CLASSSTRING, E_INVALIDARG},
        {L"Not.Registered", CO_E_CLASSSTRING, E_INVALIDARG},
    };
    for (const Case& c : cases) {
        GUID got = GUID_NULL;
        EXPECT_EQ(CLSIDFromString(c.text, &got), c.clsid) << ::testing::PrintToString(std::wstring(c.text));
        if (c.clsid == S_OK) {
            EXPECT_EQ(got, g);
        }
        // Cleared again so that the second function cannot pass with what the first one wrote.
        got = GUID_NULL;
        EXPECT_EQ(IIDFromString(c.text, &got), c.iid) << ::testing::PrintToString(std::wstring(c.text));
        if (c.iid == S_OK) {
            EXPECT_EQ(got, g);
        }
    }
    // Starts as a real id, so the null id found afterwards must have been written by the call. A
    // null text is no error here.
    GUID got = g;
    EXPECT_EQ(CLSIDFromString(nullptr, &got), S_OK);
    EXPECT_EQ(got, GUID_NULL);
}

TEST(ComApartment, CountedPerThread) {
    // Runs on a thread of its own because the count belongs to a thread: this one starts at zero,
    // and the thread that runs the other tests is left alone.
    std::thread([] {
        EXPECT_EQ(CoInitialize(nullptr), S_OK);
        EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
        // A refused change of mode does not count. Two calls are counted so far, so one
        // CoUninitialize leaves one and the mode is still fixed; the second brings the count to
        // zero and frees the choice.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
        // Another thread has an apartment of its own.
        std::thread([] {
            EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
            CoUninitialize();
        }).join();
        CoUninitialize();
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE) << "one call still counted";
        CoUninitialize();
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        // Invalid flags are refused and not counted, so the next CoUninitialize already ends the
        // apartment.
        EXPECT_EQ(CoInitializeEx(nullptr, 0x100), E_INVALIDARG);
        CoUninitialize();
        CoUninitialize();  // one too many does no harm
        // S_OK and not S_FALSE shows that the surplus call left the count at zero and that the
        // thread can start again in the other mode.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE), S_OK);
        CoUninitialize();
    }).join();
}

// ---------------------------------------------------------------- free-threaded marshaler
// An outer object that aggregates the marshaler and hands IMarshal queries to it.
class Outer final : public IUnknown {
public:
    // in_place: the marshaler is built in the object's own room, as the model's objects build it.
    explicit Outer(bool in_place = false) {
        // The object gives itself as the outer unknown and keeps the marshaler's inner unknown.
        // Creating the marshaler must not add a reference to the outer object, or the two would
        // hold each other and neither would go.
        EXPECT_EQ(in_place ? CoCreateFreeThreadedMarshalerIn(&room, this, &marshaler)
                           : CoCreateFreeThreadedMarshaler(this, &marshaler),
                  S_OK);
    }
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        // The interface comes from the marshaler, but its reference counts on this object, so
        // holding it keeps both alive.
        if (riid == IID_IMarshal) return marshaler->QueryInterface(riid, ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override {
        ULONG left = --refs;
        if (!left) {
            // Released before the object is deleted, since a marshaler built in place lives in
            // this object's own room.
            marshaler->Release();
            delete this;
        }
        return left;
    }
    // Memory for a marshaler built in place; it is left unused when the marshaler is allocated.
    FreeThreadedMarshalerRoom room;
    // The inner unknown, which keeps its own count. The one reference held here is given back by
    // the last Release.
    IUnknown* marshaler = nullptr;
    std::atomic<ULONG> refs{1};

private:
    ~Outer() = default;
};

TEST(FreeThreadedMarshaler, AggregatesOnItsOuterObject) {
    for (bool in_place : {false, true}) {
        SCOPED_TRACE(in_place ? "built in place" : "allocated");
        auto* outer = new Outer(in_place);
        IMarshal* m = nullptr;
        ASSERT_EQ(outer->QueryInterface(IID_IMarshal, reinterpret_cast<void**>(&m)), S_OK);
        EXPECT_EQ(outer->refs.load(), 2u) << "the marshaler's IMarshal counts on the outer object";
        // COM knows an object by its IUnknown pointer, so the marshaler's interface must lead back
        // to the outer object and not to the inner unknown.
        IUnknown* identity = nullptr;
        ASSERT_EQ(m->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
        EXPECT_EQ(identity, static_cast<IUnknown*>(outer));
        identity->Release();
        CLSID cls = GUID_NULL;
        EXPECT_EQ(m->GetUnmarshalClass(IID_IUnknown, outer, MSHCTX_INPROC, nullptr, MSHLFLAGS_NORMAL, &cls), S_OK);
        EXPECT_EQ(cls, CLSID_InProcFreeMarshaler);
        DWORD size = 0;
        EXPECT_EQ(m->GetMarshalSizeMax(IID_IUnknown, outer, MSHCTX_INPROC, nullptr, MSHLFLAGS_NORMAL, &size), S_OK);
        EXPECT_GT(size, 0u);
        // The marshaler hands pointers over within one process, so a destination on another
        // machine is refused.
        EXPECT_EQ(m->GetUnmarshalClass(IID_IUnknown, outer, MSHCTX_DIFFERENTMACHINE, nullptr, 0, &cls), E_NOTIMPL);
        EXPECT_EQ(m->MarshalInterface(nullptr, IID_IUnknown, outer, MSHCTX_INPROC, nullptr, 0), E_NOTIMPL);
        EXPECT_EQ(m->DisconnectObject(0), S_OK);
        m->Release();
        EXPECT_EQ(outer->refs.load(), 1u);
        // The inner unknown answers only for itself.
        IUnknown* inner = nullptr;
        // Asked directly, the inner unknown answers with itself. The outer object needs this to
        // control the marshaler's life without going round through its own count.
        ASSERT_EQ(outer->marshaler->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&inner)), S_OK);
        EXPECT_EQ(inner, outer->marshaler);
        inner->Release();
        void* other = reinterpret_cast<void*>(1);
        EXPECT_EQ(outer->marshaler->QueryInterface(IID_IClassFactory, &other), E_NOINTERFACE);
        EXPECT_EQ(other, nullptr);
        // The last reference: the outer object releases its marshaler and deletes itself, in both
        // forms.
        outer->Release();
    }

    EXPECT_EQ(CoCreateFreeThreadedMarshaler(nullptr, nullptr), E_INVALIDARG);
    FreeThreadedMarshalerRoom room;
    // Starts as a value that is not null, to show that a call refused for want of room still
    // clears the result.
    IUnknown* in_place = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(CoCreateFreeThreadedMarshalerIn(&room, nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(CoCreateFreeThreadedMarshalerIn(nullptr, nullptr, &in_place), E_INVALIDARG);
    EXPECT_EQ(in_place, nullptr);
    IUnknown* alone = nullptr;
    // Without an outer object the marshaler is complete by itself: its own unknown gives out
    // IMarshal, and both references must be released.
    ASSERT_EQ(CoCreateFreeThreadedMarshaler(nullptr, &alone), S_OK);
    IMarshal* m = nullptr;
    ASSERT_EQ(alone->QueryInterface(IID_IMarshal, reinterpret_cast<void**>(&m)), S_OK);
    m->Release();
    alone->Release();
}

TEST_F(ComTest, ModuleObjectsAnswerTheMarshalerAndAggregate) {
    ITestWidget* w = nullptr;
    ASSERT_EQ(create(CLSID_TestWidget, &w), S_OK);
    IMarshal* m = nullptr;
    ASSERT_EQ(w->QueryInterface(IID_IMarshal, reinterpret_cast<void**>(&m)), S_OK);
    CLSID cls = GUID_NULL;
    EXPECT_EQ(m->GetUnmarshalClass(IID_ITestWidget, w, MSHCTX_INPROC, nullptr, 0, &cls), S_OK);
    EXPECT_EQ(cls, CLSID_InProcFreeMarshaler);
    m->Release();
    w->Release();

    auto* outer = new Outer;
    // An aggregated object may be asked only for IUnknown at its creation, because the outer
    // object needs the inner unknown to control it. Any other interface is refused.
    EXPECT_EQ(CoCreateInstance(CLSID_TestWidget, outer, CLSCTX_ALL, IID_ITestWidget, reinterpret_cast<void**>(&w)),
              CLASS_E_NOAGGREGATION);
    IUnknown* inner = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_TestWidget, outer, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&inner)), S_OK);
    // From here the widget's interface counts on the outer object, while the inner unknown keeps
    // the widget itself alive.
    ASSERT_EQ(inner->QueryInterface(IID_ITestWidget, reinterpret_cast<void**>(&w)), S_OK);
    IUnknown* identity = nullptr;
    w->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
    EXPECT_EQ(identity, static_cast<IUnknown*>(outer)) << "the widget's interfaces speak for the outer object";
    identity->Release();
    // Given back from the inside out: first the widget's interface, then the inner unknown that
    // holds the widget, and last the outer object they refer to.
    w->Release();
    inner->Release();
    outer->Release();
}

// ---------------------------------------------------------------- threads
TEST_F(ComTest, SeveralThreadsCreateWhileUnusedModulesAreFreed) {
    // The threads pause at rounds 25, 50 and 75. With the unload at the end that makes at least
    // four, which is the 100 / 25 expected below.
    constexpr int kThreads = 8, kRounds = 100, kPauseEvery = 25;
    std::atomic<int> failures{0};
    // Every few rounds all threads stop until the module has gone, so that they load it again
    // together.
    std::barrier pause(kThreads, [this]() noexcept {
        // Runs once for each pause, while all threads wait at the barrier and hold no widget. It
        // waits at most 2000 times 5 ms, about ten seconds, so a module that stays loaded fails
        // the count at the end and does not hang the test.
        for (int waits = 0; loaded() && waits < 2000; ++waits) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    test_support::RunWhileFreeingUnusedLibraries(kThreads, [&](int t) {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        for (int i = 0; i < kRounds; ++i) {
            // Stands before any step that can fail and leave the round early. Each thread must
            // come here equally often, or the barrier would wait for one that does not arrive.
            if (i > 0 && i % kPauseEvery == 0) pause.arrive_and_wait();
            ITestWidget* w = nullptr;
            CLSID c;
            if (CLSIDFromProgID(TEST_WIDGET_PROGID, &c) != S_OK || create(c, &w) != S_OK) {
                ++failures;
                continue;
            }
            LONG v = 0;
            // A different value for each thread and round, such as 3042 for thread 3 in round 42,
            // so a widget shared by mistake would show another thread's number.
            w->put_Value(t * 1000 + i);
            w->get_Value(&v);
            if (v != t * 1000 + i) ++failures;
            w->Release();
        }
        CoUninitialize();
    });
    EXPECT_EQ(failures.load(), 0);
    test_support::FreeUnusedLibrariesNow();
    // However often it came and went, each load was whole: init, attach, detach, fini.
    EXPECT_GE(ExpectWholeLoads(), size_t(kRounds / kPauseEvery)) << "unloaded at each pause and at the end";
}

// A last Release goes on in the module's code for a moment after its unlock (here for a tenth of
// the grace, sleeping): the module is still there when it comes back, however eagerly another
// thread frees unused modules meanwhile.
TEST_F(ComTest, ModuleCodeRunningAfterTheLastUnlockIsNotUnmapped) {
    // Set before the threads start and removed after their work, because changing the environment
    // while other threads read it is not allowed. A tenth of the grace leaves ample room for a
    // slow machine.
    setenv("TABULON_TEST_MODULE_LINGER_MS", std::to_string(PLATFORM_UNLOAD_GRACE_MS / 10).c_str(), 1);
    constexpr int kThreads = 3, kRounds = 10;
    std::atomic<int> failures{0};
    test_support::RunWhileFreeingUnusedLibraries(kThreads, [&](int) {
        for (int i = 0; i < kRounds; ++i) {
            ITestWidget* w = nullptr;
            if (create(CLSID_TestWidget, &w) != S_OK) {
                ++failures;
                continue;
            }
            w->Release();
        }
    });
    unsetenv("TABULON_TEST_MODULE_LINGER_MS");
    EXPECT_EQ(failures.load(), 0);
    // Checked after the threads are done: the grace may delay the unloading but must not prevent
    // it, and each load must still end with detach and fini.
    test_support::FreeUnusedLibrariesNow();
    EXPECT_FALSE(loaded());
    ExpectWholeLoads();
}

// A module found unused goes at a later call only when it has stayed unused, with nothing handed
// out from it, for the delay asked (never less than the grace).
TEST_F(ComTest, AnUnusedModuleGoesOnceItStayedUnusedForTheDelay) {
    constexpr DWORD kGrace = PLATFORM_UNLOAD_GRACE_MS;
    // Used by the last row only, whose object must outlive the second call. The loop releases it
    // afterwards.
    ITestWidget* held = nullptr;
    const struct {
        const char* what;
        DWORD delay;                     // asked by both calls
        std::function<void()> meanwhile;  // right after the first call
        DWORD wait;                      // milliseconds from the first call to the second
        bool gone;                       // unloaded by the second call
    } cases[] = {
        {"no delay asked", 0, [] {}, kGrace, true},
        {"the default delay", INFINITE, [] {}, kGrace, true},
        {"a delay longer than the grace, waited", 2 * kGrace, [] {}, 2 * kGrace, true},
        {"a delay longer than the wait", 60000, [] {}, kGrace, false},
        {"an object created and released meanwhile", 0,
         [] {
             // Created and released between the two calls, so the module is unused at both of them
             // and yet must stay: the use in between starts the delay again.
             ITestWidget* w = nullptr;
             ASSERT_EQ(create(CLSID_TestWidget, &w), S_OK);
             w->Release();
         },
         kGrace, false},
        {"a class object taken and released meanwhile", 0,
         [] {
             IClassFactory* factory = nullptr;
             ASSERT_EQ(CoGetClassObject(CLSID_TestWidget, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                        reinterpret_cast<void**>(&factory)),
                       S_OK);
             factory->Release();
         },
         kGrace, false},
        {"an object alive at the second call", 0, [&] { ASSERT_EQ(create(CLSID_TestWidget, &held), S_OK); }, kGrace,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts with the module unloaded, loads it by creating a widget and leaves it
        // unused by releasing it.
        ITestWidget* w = nullptr;
        ASSERT_EQ(create(CLSID_TestWidget, &w), S_OK);
        w->Release();
        // The first call finds the module unused and starts the delay; it does not unload, even
        // when no delay was asked.
        CoFreeUnusedLibrariesEx(c.delay, 0);
        EXPECT_TRUE(loaded()) << "kept by the call that first finds it unused";
        c.meanwhile();
        // One millisecond more than the wait, so the second call comes after the end of the delay
        // and not right on it.
        std::this_thread::sleep_for(std::chrono::milliseconds(c.wait + 1));
        CoFreeUnusedLibrariesEx(c.delay, 0);
        EXPECT_EQ(loaded(), !c.gone);
        // Whatever the row left alive goes now, so that the module can be unloaded and the next
        // row starts from the same state.
        if (held) held->Release();
        held = nullptr;
        test_support::FreeUnusedLibrariesNow();
        EXPECT_FALSE(loaded()) << "gone once unused for the grace";
    }
    // The rows keep the module for different times, but each load must end as a whole one.
    ExpectWholeLoads();
}

}  // namespace
