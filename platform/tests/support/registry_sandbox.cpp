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
