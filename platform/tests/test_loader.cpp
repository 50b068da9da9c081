/*
 * Checks the platform's LoadLibraryW family by loading small test modules and comparing what
 * happened to them, in order. The modules report their life events to the file named by
 * TABULON_TEST_MODULE_LOG, which the fixture sets before a test loads anything, and events() reads
 * that file back as a list. Handles are freed within each test, because a module still held would
 * log no detach and would not start afresh later. The last test leaves a module loaded on purpose,
 * in a child process.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/loader.h"
#include "platform/oleauto.h"
#include "process.h"

namespace {

// Widens byte by byte, which gives the right text for ASCII paths only.
std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Each test gets a log of its own for the test module's life events.
class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        log_ = test_support::temp_dir() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log";
        // A log left by an earlier run must go, because the tests compare the whole file with the
        // expected events.
        unlink(log_.c_str());
        setenv("TABULON_TEST_MODULE_LOG", log_.c_str(), 1);
    }
    void TearDown() override { unsetenv("TABULON_TEST_MODULE_LOG"); }

    std::vector<std::string> events() const {
        std::vector<std::string> out;
        std::string text = test_support::read_file(log_);
        size_t start = 0;
        // Each event must end with a newline. For "init\nattach\n" the newlines are at 4 and 11:
        // the first pass takes "init" and moves on to 5, the second takes "attach" and moves on to
        // 12, the size, which ends the loop.
        while (start < text.size()) {
            size_t nl = text.find('\n', start);
            out.push_back(text.substr(start, nl - start));
            start = nl + 1;
        }
        return out;
    }
    using Events = std::vector<std::string>;
    std::string log_;
};

TEST_F(LoaderTest, EntryPointSeesAttachAfterStaticInitAndDetachBeforeStaticFini) {
    HMODULE first = LoadLibraryW(wide(TEST_COM_MODULE).c_str());
    ASSERT_NE(first, nullptr) << PlatformLoaderErrorText();
    EXPECT_EQ(events(), (Events{"init", "attach"}));
    // A second load only raises the count of the same module: same handle, no new events. It then
    // takes two FreeLibrary calls to unload it.
    HMODULE second = LoadLibraryW(wide(TEST_COM_MODULE).c_str());
    EXPECT_EQ(second, first) << "one module per path";
    EXPECT_EQ(events(), (Events{"init", "attach"}));
    EXPECT_TRUE(FreeLibrary(second));
    EXPECT_EQ(events(), (Events{"init", "attach"})) << "still loaded once";
    EXPECT_NE(GetProcAddress(first, "DllGetClassObject"), nullptr);
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(events(), (Events{"init", "attach", "detach", "fini"}));
    // `first` keeps its old value after the unload, and the loader must recognise that it no
    // longer names a module.
    EXPECT_FALSE(FreeLibrary(first));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    // Loaded again, it starts afresh.
    HMODULE again = LoadLibraryW(wide(TEST_COM_MODULE).c_str());
    ASSERT_NE(again, nullptr);
    FreeLibrary(again);
    EXPECT_EQ(events(), (Events{"init", "attach", "detach", "fini", "init", "attach", "detach", "fini"}));
}

TEST_F(LoaderTest, ARefusingEntryPointFailsTheLoad) {
    // Cleared first, so the code read afterwards must come from this load.
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(wide(TEST_COM_MODULE_REFUSING).c_str()), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DLL_INIT_FAILED));
    // The entry point is told to detach even though it refused to attach, and "fini" shows that
    // the module was unloaded again.
    EXPECT_EQ(events(), (Events{"init", "attach", "detach", "fini"}));
}

TEST_F(LoaderTest, AModuleWithoutEntryPointLoads) {
    HMODULE h = LoadLibraryW(wide(TEST_COM_MODULE_NOENTRY).c_str());
    ASSERT_NE(h, nullptr) << PlatformLoaderErrorText();
    EXPECT_EQ(GetProcAddress(h, "DllMain"), nullptr);
    EXPECT_NE(GetProcAddress(h, "DllRegisterServer"), nullptr);
    // What the module's own dependencies export is not the module's.
    EXPECT_EQ(GetProcAddress(h, "SysAllocString"), nullptr);
    // dlsym on a handle also searches the library's dependencies and could find this name there,
    // so the loader has to answer as for a missing function.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
    EXPECT_TRUE(DisableThreadLibraryCalls(h));
    EXPECT_TRUE(FreeLibrary(h));
    // With no entry point there is nobody to log attach or detach; only the static constructors
    // and destructors report.
    EXPECT_EQ(events(), (Events{"init", "fini"}));
}

TEST_F(LoaderTest, ModulePathsAreAbsolute) {
    std::string path = TEST_COM_MODULE;
    std::string dir = path.substr(0, path.rfind('/'));
    std::string name = path.substr(path.rfind('/') + 1);
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    HMODULE h = LoadLibraryW(wide("./" + name).c_str());
    // The old directory is restored before the handle is checked, so a failed load does not leave
    // later tests in the wrong place.
    ASSERT_EQ(chdir(old), 0);
    ASSERT_NE(h, nullptr) << PlatformLoaderErrorText();
    wchar_t got[4096];
    DWORD n = GetModuleFileNameW(h, got, 4096);
    EXPECT_EQ(got[0], L'/');
    EXPECT_EQ(std::wstring(got, n).substr(std::wstring(got, n).rfind(L'/') + 1), wide(name));
    wchar_t small[8];
    // A buffer that is too small is filled to its end: seven characters and a NUL at index 7. The
    // return value is then the buffer size, and only the last error tells this from success.
    EXPECT_EQ(GetModuleFileNameW(h, small, 8), 8u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(small[7], 0);
    FreeLibrary(h);
}

TEST_F(LoaderTest, Failures) {
    // `failed` makes the call and answers true if it reported failure; `error` is the code it must
    // leave behind.
    struct Case {
        const char* what;
        std::function<bool()> failed;
        DWORD error;
    };
    int not_a_module = 0;
    // The address of a local int: not null, but no module the loader knows.
    HMODULE stray = reinterpret_cast<HMODULE>(&not_a_module);
    std::string text_file = test_support::temp_dir() + "/not-a-library.so";
    FILE* f = std::fopen(text_file.c_str(), "w");
    std::fputs("text\n", f);
    std::fclose(f);
    // A name pointer with the small value 1 means an ordinal, so it must be refused without being
    // read as a string.
    const Case cases[] = {
        {"load a missing file", [] { return !LoadLibraryW(L"/nonexistent/module.so"); }, ERROR_MOD_NOT_FOUND},
        {"load a file that is no library", [&] { return !LoadLibraryW(wide(text_file).c_str()); }, ERROR_MOD_NOT_FOUND},
        {"load nothing", [] { return !LoadLibraryW(nullptr); }, ERROR_INVALID_PARAMETER},
        {"free a stray pointer", [&] { return !FreeLibrary(stray); }, ERROR_INVALID_HANDLE},
        {"look up in a stray pointer", [&] { return !GetProcAddress(stray, "DllMain"); }, ERROR_INVALID_HANDLE},
        {"look up an ordinal", [] { return !GetProcAddress(nullptr, reinterpret_cast<LPCSTR>(uintptr_t(1))); },
         ERROR_PROC_NOT_FOUND},
        {"name a stray pointer", [&] { wchar_t b[64]; return GetModuleFileNameW(stray, b, 64) == 0; }, ERROR_MOD_NOT_FOUND},
        {"quiet a stray pointer", [&] { return !DisableThreadLibraryCalls(stray); }, ERROR_INVALID_HANDLE},
    };
    for (const Case& c : cases) {
        // Reset for each case, or a call that sets no error could pass with the code of the case
        // before it.
        SetLastError(0);
        EXPECT_TRUE(c.failed()) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    // The cases above end with other failures, so the load is repeated to make this file the
    // subject of the error text.
    EXPECT_EQ(LoadLibraryW(L"/nonexistent/module.so"), nullptr);
    EXPECT_NE(std::string(PlatformLoaderErrorText()).find("/nonexistent/module.so"), std::string::npos)
        << PlatformLoaderErrorText();
}

TEST_F(LoaderTest, ModulesLeftLoadedDetachAtExitBeforeTheirStaticDestructors) {
    // Events at exit can be read only after the process has ended, so a child does the loading. It
    // inherits the log's environment variable from this process.
    auto r = test_support::run({TEST_COM_CLIENT, "load", TEST_COM_MODULE});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(events(), (Events{"init", "attach", "detach at exit", "fini"}));
}

}  // namespace
