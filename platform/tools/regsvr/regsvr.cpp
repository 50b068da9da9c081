// regsvr [/u] [/s] module: registers (or with /u unregisters) an in-process server and saves the
// registry. /s keeps quiet on success; failures are always told on stderr.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/com.h"
#include "platform/loader.h"
#include "platform/oleauto.h"
#include "platform/registry.h"

namespace {

enum Exit { kOk = 0, kUsage = 1, kLoad = 3, kEntry = 4, kFailed = 5, kSave = 6 };

std::wstring widen(const char* s) {
    int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
    std::wstring w(size_t(n > 0 ? n : 1), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s, -1, w.data(), n);
    w.resize(std::wcslen(w.c_str()));
    return w;
}

bool is_switch(const char* arg, char letter) {
    return (arg[0] == '/' || arg[0] == '-') && (arg[1] == letter || arg[1] == letter - 'a' + 'A') && arg[2] == 0;
}

int usage() {
    std::fprintf(stderr, "usage: regsvr [/u] [/s] module\n"
                         "  registers an in-process server (DllRegisterServer), or with /u unregisters it\n"
                         "  (DllUnregisterServer); /s reports nothing on success\n");
    return kUsage;
}

}  // namespace

int main(int argc, char** argv) {
    bool unregister = false, silent = false;
    const char* module_path = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (is_switch(a, 'u')) unregister = true;
        else if (is_switch(a, 's')) silent = true;
        else if (a[0] == '-' || (a[0] == '/' && std::isalpha(static_cast<unsigned char>(a[1])) && (!a[2] || a[2] == ':'))) {
            std::fprintf(stderr, "regsvr: unknown switch %s\n", a);
            return usage();
        } else if (module_path) {
            std::fprintf(stderr, "regsvr: more than one module given\n");
            return usage();
        } else {
            module_path = a;
        }
    }
    if (!module_path || !*module_path) return usage();

    struct stat st;
    if (stat(module_path, &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "regsvr: the module %s was not found\n", module_path);
        return kLoad;
    }
    // A bare name means the file here, not a library somewhere on the loader's search path.
    std::string full = module_path;
    if (full[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) full = std::string(cwd) + "/" + full;
    }
    CoInitialize(nullptr);
    std::wstring wide = widen(full.c_str());
    HMODULE module = LoadLibraryW(wide.c_str());
    if (!module) {
        std::fprintf(stderr, "regsvr: the module %s could not be loaded: %s\n", module_path, PlatformLoaderErrorText());
        CoUninitialize();
        return kLoad;
    }
    const char* entry_name = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto entry = reinterpret_cast<LPFNREGISTERSERVER>(GetProcAddress(module, entry_name));
    if (!entry) {
        std::fprintf(stderr, "regsvr: the module %s has no entry point %s\n", module_path, entry_name);
        FreeLibrary(module);
        CoUninitialize();
        return kEntry;
    }
    HRESULT hr = entry();
    FreeLibrary(module);
    CoUninitialize();
    if (FAILED(hr)) {
        std::fprintf(stderr, "regsvr: %s of %s failed with 0x%08X\n", entry_name, module_path, unsigned(hr));
        return kFailed;
    }
    if (PlatformRegistrySave() != ERROR_SUCCESS) {
        char file[4096];
        PlatformRegistryFilePath(file, sizeof file);
        std::fprintf(stderr, "regsvr: the registry could not be saved to %s\n", file);
        return kSave;
    }
    if (!silent) std::printf("regsvr: %s of %s succeeded\n", entry_name, module_path);
    return kOk;
}
