// Linked into every test program: before main, points TABULON_REGISTRY at a fresh private
// directory, so that no test reads or writes the user's registry file, and removes the directory
// at exit (after the registry's own exit save). TABULON_TEST_TMPDIR names the directory.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
struct RegistrySandbox {
    std::string dir;
    RegistrySandbox() {
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tabulon-test-XXXXXX";
        if (!mkdtemp(tmpl.data())) {
            std::perror("registry sandbox");
            std::abort();
        }
        dir = tmpl;
        setenv("TABULON_REGISTRY", (dir + "/registry").c_str(), 1);
        setenv("TABULON_TEST_TMPDIR", dir.c_str(), 1);
    }
    ~RegistrySandbox() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
} g_sandbox;
}  // namespace

#if defined(__SANITIZE_ADDRESS__) && defined(TABULON_LSAN_SUPPRESSIONS)
// Test programs load and unload modules many times; the leak check cannot read the thread-local
// storage of an unloaded module safely, so it leaves thread-local storage out of its roots and
// passes over the loader's own buffers that only thread-local storage holds.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_options() {
    return "use_tls=0:suppressions=" TABULON_LSAN_SUPPRESSIONS;
}
#endif
