// Module loading over the dynamic loader, with the entry-point protocol of the platform.
#include "platform/loader.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/oleauto.h"
#include "text_internal.h"

namespace {

struct Module {
    void* handle = nullptr;
    int loads = 0;
    PDLL_ENTRY entry = nullptr;
    bool attached = false;
    bool thread_calls = true;
};

struct Loader {
    std::recursive_mutex mu;  // entry points may load other modules
    std::unordered_map<void*, Module> modules;
    std::vector<void*> load_order;
    bool exiting = false;
};

Loader& loader() {
    static Loader* l = new Loader;  // used by exit hooks after static destructors
    return *l;
}

thread_local std::string t_load_error;

link_map* map_of(void* handle) {
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0) return nullptr;
    return map;
}

// True when `h` is the handle of an object the dynamic loader has loaded. A glibc handle is its
// link map, so walking the chain of maps tells a real handle from a stray pointer.
bool is_loaded_object(void* h) {
    if (!h) return false;
    void* self = dlopen(nullptr, RTLD_NOW);
    link_map* map = self ? map_of(self) : nullptr;
    while (map && map->l_prev) map = map->l_prev;
    for (; map; map = map->l_next)
        if (static_cast<void*>(map) == h) return true;
    return false;
}

// The symbol `name` when `h` itself defines it, not one of its dependencies.
void* own_symbol(void* h, const char* name) {
    dlerror();
    void* sym = dlsym(h, name);
    if (!sym) return nullptr;
    Dl_info info;
    link_map* owner = nullptr;
    if (!dladdr1(sym, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP)) return nullptr;
    return owner == map_of(h) ? sym : nullptr;
}

std::string module_path(HMODULE h) {
    if (!h) {
        char buf[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        return n > 0 ? std::string(buf, size_t(n)) : std::string();
    }
    if (!is_loaded_object(h)) return {};
    link_map* map = map_of(h);
    if (!map || !map->l_name) return {};
    if (!map->l_name[0]) return module_path(nullptr);  // the executable's own map
    return map->l_name;
}

// Detaches, at exit, the most recently loaded module still attached. One hook is registered after
// each new load, so every module's detach runs before the static destructors it registered while
// loading.
void detach_at_exit() {
    Loader& l = loader();
    std::lock_guard<std::recursive_mutex> guard(l.mu);
    l.exiting = true;
    for (auto it = l.load_order.rbegin(); it != l.load_order.rend(); ++it) {
        auto found = l.modules.find(*it);
        if (found == l.modules.end() || !found->second.attached) continue;
        found->second.attached = false;
        if (found->second.entry) found->second.entry(found->first, DLL_PROCESS_DETACH, reinterpret_cast<LPVOID>(1));
        return;
    }
}

void forget(Loader& l, void* h) {
    l.modules.erase(h);
    for (auto it = l.load_order.begin(); it != l.load_order.end(); ++it) {
        if (*it == h) {
            l.load_order.erase(it);
            break;
        }
    }
}

}  // namespace

STDAPI_(HMODULE) LoadLibraryW(LPCWSTR lpLibFileName) {
    t_load_error.clear();
    if (!lpLibFileName || !*lpLibFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string path = platform::internal::to_utf8(lpLibFileName);
    if (path.find('/') != std::string::npos && path[0] != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd)) path = std::string(cwd) + "/" + path;
    }
    Loader& l = loader();
    std::lock_guard<std::recursive_mutex> guard(l.mu);
    dlerror();
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* why = dlerror();
        t_load_error = why ? why : "cannot load";
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    if (auto it = l.modules.find(h); it != l.modules.end()) {
        ++it->second.loads;
        dlclose(h);  // the module keeps the one reference taken at its first load
        return h;
    }
    // The entry point may load further modules, so no reference into the table is kept across it.
    Module m;
    m.handle = h;
    m.loads = 1;
    m.entry = reinterpret_cast<PDLL_ENTRY>(own_symbol(h, "DllMain"));
    m.attached = true;
    const PDLL_ENTRY entry = m.entry;
    l.modules.emplace(h, m);
    l.load_order.push_back(h);
    if (entry && !entry(h, DLL_PROCESS_ATTACH, nullptr)) {
        entry(h, DLL_PROCESS_DETACH, nullptr);
        forget(l, h);
        dlclose(h);
        t_load_error = "the module's DllMain refused to attach";
        SetLastError(ERROR_DLL_INIT_FAILED);
        return nullptr;
    }
    std::atexit(detach_at_exit);
    return h;
}

STDAPI_(BOOL) FreeLibrary(HMODULE hLibModule) {
    Loader& l = loader();
    std::lock_guard<std::recursive_mutex> guard(l.mu);
    auto it = l.modules.find(hLibModule);
    if (it == l.modules.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (--it->second.loads > 0) return TRUE;
    Module m = it->second;
    if (m.attached && m.entry) {
        it->second.attached = false;
        m.entry(hLibModule, DLL_PROCESS_DETACH, nullptr);
    }
    forget(l, hLibModule);
    if (!l.exiting) dlclose(hLibModule);
    return TRUE;
}

STDAPI_(FARPROC) GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
    // Ordinals (small integers in place of a name) are not supported.
    if (!lpProcName || reinterpret_cast<uintptr_t>(lpProcName) < 0x10000) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* h = hModule ? hModule : dlopen(nullptr, RTLD_NOW);
    if (!is_loaded_object(h)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    void* sym = own_symbol(h, lpProcName);
    if (!sym) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(sym);
}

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
    std::wstring wide = platform::internal::from_utf8(path);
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

STDAPI_(BOOL) DisableThreadLibraryCalls(HMODULE hLibModule) {
    Loader& l = loader();
    std::lock_guard<std::recursive_mutex> guard(l.mu);
    auto it = l.modules.find(hLibModule);
    if (it != l.modules.end()) {
        // Thread notifications are never sent here; the request is only remembered.
        it->second.thread_calls = false;
        return TRUE;
    }
    if (is_loaded_object(hLibModule)) return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

STDAPI_(LPCSTR) PlatformLoaderErrorText() { return t_load_error.c_str(); }
