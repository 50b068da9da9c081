// Module loading over the dynamic loader.
#include "platform/loader.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "platform/oleauto.h"

namespace {
// A null handle stands for the running program. An empty result means the path could not be found.
std::string module_path(HMODULE h) {
    if (!h) {
        char buf[PATH_MAX];
        // readlink adds no terminator, so the string is built from the returned length.
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        return n > 0 ? std::string(buf, size_t(n)) : std::string();
    }
    link_map* map = nullptr;
    if (dlinfo(h, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return {};
    return map->l_name;
}
}  // namespace

// Returns the length without the terminator, or nSize when the path was cut short.
STDAPI_(DWORD) GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
    if (!lpFilename || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::string path = module_path(hModule);
    if (path.empty()) {
        lpFilename[0] = 0;
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    int n = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), int(path.size()), nullptr, 0);
    std::wstring wide(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), int(path.size()), wide.data(), n);
    // Equality counts as too small because the terminator needs a place: a path of 10 characters
    // with nSize 10 is cut to 9 and returns 10.
    if (wide.size() >= nSize) {
        wide.copy(lpFilename, nSize - 1);
        lpFilename[nSize - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    wide.copy(lpFilename, wide.size());
    lpFilename[wide.size()] = 0;
    return DWORD(wide.size());
}
