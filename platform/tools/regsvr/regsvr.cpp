// regsvr [/u] [/s] module: registers (or with /u unregisters) an in-process server and saves the
// registry. /s keeps quiet on success; failures are always told on stderr, with the exit codes
// listed in the usage.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/com.h"
#include "platform/errorinfo.h"
#include "platform/hresult_name.h"
#include "platform/loader.h"
#include "platform/oleauto.h"
#include "platform/registry.h"

namespace {

// Settles what it can before any module code runs: the arguments, then the module file, then the
// registry path. Only then does main load the module, look up one entry point by name and call it.
// Failures go to stderr and return a code from this list, which usage() repeats in words, so the
// two must change together. After CoInitialize each way out frees the library, if loaded, before
// CoUninitialize. The registry is saved last, and only when the entry point succeeded.
enum Exit { kOk = 0, kUsage = 1, kNoFile = 2, kLoad = 3, kEntry = 4, kFailed = 5, kSave = 6 };

// The first conversion only measures, counting the terminator: "ab" gives 3, and the final resize
// cuts the string back to 2. When the conversion fails n is 0, the buffer is a single zero and the
// result is empty.
std::wstring widen(const char* s) {
    int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
    std::wstring w(size_t(n > 0 ? n : 1), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s, -1, w.data(), n);
    w.resize(std::wcslen(w.c_str()));
    return w;
}

// The letter must be passed in lower case, since the upper-case form is computed from it. The test
// for the end of the string keeps a path such as /usr from being read as /u.
bool is_switch(const char* arg, char letter) {
    return (arg[0] == '/' || arg[0] == '-') && (arg[1] == letter || arg[1] == letter - 'a' + 'A') && arg[2] == 0;
}

bool is_help(const char* arg) {
    return std::strcmp(arg, "/?") == 0 || std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0;
}

int usage(std::FILE* to, int code) {
    std::fprintf(to, "usage: regsvr [/u] [/s] module\n"
                     "  registers an in-process server (DllRegisterServer), or with /u unregisters it\n"
                     "  (DllUnregisterServer), in the registry file that TABULON_REGISTRY names;\n"
                     "  /s reports nothing on success; /? (or -h, --help) shows this text\n"
                     "exit codes:\n"
                     "  0  done\n"
                     "  1  wrong use: an unknown switch, no module or more than one\n"
                     "  2  the module file is missing, a directory or unreadable\n"
                     "  3  the module could not be loaded\n"
                     "  4  the module has no such entry point\n"
                     "  5  the entry point failed\n"
                     "  6  the registry could not be saved (or names a directory)\n");
    return code;
}

// The description of the thread's error information, "" when there is none.
std::string error_info_text() {
    IErrorInfo* info = nullptr;
    std::string text;
    // GetErrorInfo answers S_FALSE when there is no error object, so the test is for S_OK and not
    // for SUCCEEDED. The reference it hands over belongs to this function, hence the Release
    // below.
    if (GetErrorInfo(0, &info) == S_OK && info) {
        BSTR description = nullptr;
        if (SUCCEEDED(info->GetDescription(&description)) && description) {
            int n = WideCharToMultiByte(CP_UTF8, 0, description, -1, nullptr, 0, nullptr, nullptr);
            // The length includes the terminator, so 1 means an empty description and leaves the
            // text empty. For "abc" n is 4, and the last resize drops the zero that the conversion
            // wrote.
            if (n > 1) {
                text.resize(size_t(n));
                WideCharToMultiByte(CP_UTF8, 0, description, -1, text.data(), n, nullptr, nullptr);
                text.resize(size_t(n - 1));
            }
        }
        // Reached with a null string too when GetDescription gave none; SysFreeString accepts
        // that.
        SysFreeString(description);
        info->Release();
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    bool unregister = false, silent = false;
    const char* module_path = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (is_help(a)) return usage(stdout, kOk);
        // A module path may itself start with a slash, so only one letter after it, alone or
        // before a colon, is refused as an unknown switch: /x and /i:y are refused, /tmp/a.so is
        // the module. A leading dash is always taken as a switch.
        if (is_switch(a, 'u')) unregister = true;
        else if (is_switch(a, 's')) silent = true;
        else if (a[0] == '-' || (a[0] == '/' && std::isalpha(static_cast<unsigned char>(a[1])) && (!a[2] || a[2] == ':'))) {
            std::fprintf(stderr, "regsvr: unknown switch %s\n", a);
            return usage(stderr, kUsage);
        } else if (module_path) {
            std::fprintf(stderr, "regsvr: more than one module given\n");
            return usage(stderr, kUsage);
        } else {
            module_path = a;
        }
    }
    if (!module_path || !*module_path) return usage(stderr, kUsage);

    struct stat st;
    if (stat(module_path, &st) != 0) {
        // ENOTDIR arises when a file stands where the path needs a directory, so it counts as not
        // found as well.
        if (errno == ENOENT || errno == ENOTDIR)
            std::fprintf(stderr, "regsvr: the module %s was not found\n", module_path);
        else
            std::fprintf(stderr, "regsvr: the module %s cannot be read: %s\n", module_path, std::strerror(errno));
        return kNoFile;
    }
    if (S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "regsvr: the module %s is a directory, not a module file\n", module_path);
        return kNoFile;
    }
    if (!S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "regsvr: the module %s is not a regular file\n", module_path);
        return kNoFile;
    }
    const char* entry_name = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    // Nothing is run that could not be kept: the registry refuses a directory for its file.
    char file[4096];
    PlatformRegistryFilePath(file, sizeof file);
    // A registry file that does not exist yet makes stat fail and passes this check.
    if (stat(file, &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "regsvr: %s of %s was not run: the registry %s is a directory\n", entry_name,
                     module_path, file);
        return kSave;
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
    auto entry = reinterpret_cast<LPFNREGISTERSERVER>(GetProcAddress(module, entry_name));
    if (!entry) {
        std::fprintf(stderr, "regsvr: the module %s has no entry point %s\n", module_path, entry_name);
        FreeLibrary(module);
        CoUninitialize();
        return kEntry;
    }
    // Clears what earlier calls left on this thread, so that a description read afterwards is not
    // a stale one.
    SetErrorInfo(0, nullptr);
    HRESULT hr = entry();
    // The text is copied out before the library is freed, because the error object's code may live
    // in the module.
    const std::string why = FAILED(hr) ? error_info_text() : std::string();
    FreeLibrary(module);
    CoUninitialize();
    // Success codes other than S_OK, such as S_FALSE, go on to the save.
    if (FAILED(hr)) {
        std::fprintf(stderr, "regsvr: %s of %s failed with %s\n", entry_name, module_path, DescribeHresult(hr).c_str());
        if (!why.empty()) std::fprintf(stderr, "  error information: %s\n", why.c_str());
        if (unregister && hr == TYPE_E_REGISTRYACCESS)
            std::fprintf(stderr, "  its type library is not in the registry: was the module registered?\n");
        return kFailed;
    }
    // The entry point has already run here, whereas the earlier kSave is returned before the
    // module is loaded.
    if (PlatformRegistrySave() != ERROR_SUCCESS) {
        std::fprintf(stderr, "regsvr: the registry could not be saved to %s\n", file);
        return kSave;
    }
    if (!silent) std::printf("regsvr: %s of %s succeeded\n", entry_name, module_path);
    return kOk;
}
