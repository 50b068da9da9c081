// The COM entry points of the extended error object's module.
#include <atomic>

#include <cwchar>
#include <string>

#include "internal.h"
#include "platform/loader.h"
#include "platform/registry.h"

namespace {

// Sum of the factory's references and the server locks; DllCanUnloadNow refuses while it is not 0.
std::atomic<LONG> g_locks{0};

class Factory final : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *ppv = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // One static factory; its references keep the module loaded through the lock count.
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++g_locks); }
    // Nothing is deleted at 0, as the factory is a static object.
    STDMETHODIMP_(ULONG) Release() override { return ULONG(--g_locks); }

    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        return exterr::createObject(riid, ppv);
    }
    STDMETHODIMP LockServer(BOOL lock) override {
        if (lock) ++g_locks;
        else --g_locks;
        return S_OK;
    }
};

Factory g_factory;

}  // namespace

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (rclsid != CLSID_ExtendedErrorInfo) return CLASS_E_CLASSNOTAVAILABLE;
    // A successful query counts as a lock, so the module stays in use until the caller releases
    // the factory.
    return g_factory.QueryInterface(riid, ppv);
}

// Objects are counted apart from the locks because they can outlive the factory's references: one
// object still held after the factory's release gives 0 locks, 1 object and S_FALSE.
STDAPI DllCanUnloadNow() { return (g_locks.load() == 0 && exterr::objectCount() == 0) ? S_OK : S_FALSE; }

// Registration: the class key with its in-process server, so CoCreateInstance finds the object.
namespace {
// Set on process attach and read by DllRegisterServer to find the path of this module.
HINSTANCE g_module = nullptr;
const wchar_t kClassKey[] = L"CLSID\\{C41BC192-D73F-48F3-89A8-1A3698BA2D2B}";

// Creates the key when it is absent; a NULL name sets the key's default value.
LONG set_text(const std::wstring& key, const wchar_t* name, const wchar_t* value) {
    HKEY h = nullptr;
    LONG s = RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr);
    if (s != ERROR_SUCCESS) return s;
    // The size is in bytes and includes the NUL: "Both" counts as 5 units.
    s = RegSetValueExW(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                       DWORD((std::wcslen(value) + 1) * sizeof(wchar_t)));
    RegCloseKey(h);
    return s;
}
}  // namespace

extern "C" PLATFORM_API BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) g_module = module;
    return TRUE;
}

STDAPI DllRegisterServer() {
    wchar_t path[4096];
    if (GetModuleFileNameW(g_module, path, 4096) == 0) return E_FAIL;
    const std::wstring key = kClassKey;
    // Each further write runs only if the one before succeeded, so s ends as the first error.
    LONG s = set_text(key, nullptr, L"ExtendedErrorInfo Class");
    if (s == ERROR_SUCCESS) s = set_text(key + L"\\InprocServer32", nullptr, path);
    if (s == ERROR_SUCCESS) s = set_text(key + L"\\InprocServer32", L"ThreadingModel", L"Both");
    return s == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(uint32_t(s));
}

STDAPI DllUnregisterServer() {
    LONG s = RegDeleteTreeW(HKEY_CLASSES_ROOT, kClassKey);
    // A missing key counts as success, so unregistering twice works.
    return (s == ERROR_SUCCESS || s == ERROR_FILE_NOT_FOUND) ? S_OK : HRESULT_FROM_WIN32(uint32_t(s));
}
