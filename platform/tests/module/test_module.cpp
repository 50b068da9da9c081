// A small in-process server for the platform tests. It logs its life (static initialisation, entry
// point calls, static destruction) to the file named by TABULON_TEST_MODULE_LOG, one line each.
// Built three ways: the full server, one whose DllMain refuses to attach (TEST_MODULE_REFUSE_ATTACH)
// and one without DllMain (TEST_MODULE_NO_ENTRY).
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>

#include "platform/com.h"
#include "platform/loader.h"
#include "platform/registry.h"
#include "test_widget.h"

namespace {

// Opens and closes the file for each event, so it holds no state and works during static
// initialisation and destruction. Without the variable, or if the file can't be opened, the event
// is dropped.
void log_event(const char* what) {
    const char* path = std::getenv("TABULON_TEST_MODULE_LOG");
    if (!path || !*path) return;
    int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // Text and newline go out in one appending write, so lines of several processes logging to the
    // same file don't overwrite each other.
    std::string line = std::string(what) + "\n";
    ssize_t n = write(fd, line.data(), line.size());
    (void)n;
    close(fd);
}

struct LifeLog {
    LifeLog() { log_event("init"); }
    ~LifeLog() { log_event("fini"); }
} g_life_log;

// Counts live widgets, live factories and outstanding LockServer calls together. DllCanUnloadNow
// agrees to an unload only at zero.
std::atomic<LONG> g_locks{0};
// Set by DllMain on attach and used by DllRegisterServer to find the module's path. It stays null
// in the build without DllMain.
HINSTANCE g_module = nullptr;

// With TABULON_TEST_MODULE_LINGER_MS set, a widget's end stays that long in the module's code
// after its unlock, as any last Release does for a moment.
void linger_after_unlock() {
    const char* ms = std::getenv("TABULON_TEST_MODULE_LINGER_MS");
    if (ms && *ms) std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(ms)));
}

class Widget;

// The widget's own IUnknown when aggregated: it never delegates.
class WidgetInner final : public IUnknown {
public:
    explicit WidgetInner(Widget* w) : w_(w) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

private:
    // Not counted: this object is a member of the widget it points to, so both end together.
    Widget* w_;
};

// The interface's IUnknown calls go to outer_, which is the aggregating object or, without one,
// the widget's own inner_. Both cases thus run the same code, and refs_ is changed only through
// WidgetInner.
class Widget final : public ITestWidget {
public:
    // The outer object is held without AddRef, since it owns the widget and a counted reference
    // back would keep both alive forever.
    explicit Widget(IUnknown* outer) : inner_(this), outer_(outer ? outer : &inner_) { ++g_locks; }

    // Kept apart from the constructor because it can fail and must report an HRESULT. The
    // marshaler is aggregated too, with outer_ as its controlling object.
    HRESULT FinalConstruct() { return CoCreateFreeThreadedMarshaler(outer_, &marshaler_); }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return outer_->QueryInterface(riid, ppv); }
    STDMETHODIMP_(ULONG) AddRef() override { return outer_->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return outer_->Release(); }
    STDMETHODIMP get_Value(LONG* value) override {
        if (!value) return E_POINTER;
        *value = value_;
        return S_OK;
    }
    STDMETHODIMP put_Value(LONG value) override {
        value_ = value;
        return S_OK;
    }

    IUnknown* inner() { return &inner_; }

private:
    friend class WidgetInner;
    // Private, so that a widget ends only through WidgetInner::Release.
    ~Widget() {
        if (marshaler_) marshaler_->Release();
        // From here DllCanUnloadNow may answer S_OK while this thread is still running the
        // module's code. The marshaler is released first, under the lock.
        --g_locks;
        linger_after_unlock();
    }

    WidgetInner inner_;
    IUnknown* outer_;
    IUnknown* marshaler_ = nullptr;
    // Starts at the creation reference, which CreateInstance gives up.
    std::atomic<ULONG> refs_{1};
    LONG value_ = 0;
};

STDMETHODIMP WidgetInner::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // Hands out the inner object itself, never outer_: an aggregating object needs this
    // non-delegating pointer to control the widget's life.
    if (riid == IID_IUnknown) {
        *ppv = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }
    if (riid == IID_ITestWidget) {
        // Counted through the interface handed out: on the outer object when aggregated.
        ITestWidget* w = w_;
        w->AddRef();
        *ppv = w;
        return S_OK;
    }
    // marshaler_ is null until FinalConstruct has succeeded; without it IMarshal counts as
    // unsupported.
    if (riid == IID_IMarshal && w_->marshaler_) return w_->marshaler_->QueryInterface(riid, ppv);
    return E_NOINTERFACE;
}
STDMETHODIMP_(ULONG) WidgetInner::AddRef() { return ++w_->refs_; }
STDMETHODIMP_(ULONG) WidgetInner::Release() {
    // The count is kept in a local because deleting the widget destroys this object as well.
    ULONG left = --w_->refs_;
    if (left == 0) delete w_;
    return left;
}

class Factory final : public IClassFactory {
public:
    // A factory locks the module by itself, so a client that holds only a factory keeps the code
    // loaded.
    Factory() { ++g_locks; }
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
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override {
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // An aggregating object must first ask for IUnknown, as that is the one interface here
        // that doesn't delegate back to it.
        if (outer && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
        auto* w = new (std::nothrow) Widget(outer);
        if (!w) return E_OUTOFMEMORY;
        HRESULT hr = w->FinalConstruct();
        // On success the count goes from 1 to 2, and the Release below leaves the caller's one. If
        // either step failed, that Release takes it to 0 and deletes the widget.
        if (SUCCEEDED(hr)) hr = w->inner()->QueryInterface(riid, ppv);
        w->inner()->Release();  // the creation reference
        return hr;
    }
    // Each lock needs a matching unlock, or the count never returns to zero and the module stays
    // loaded.
    STDMETHODIMP LockServer(BOOL lock) override {
        if (lock) ++g_locks;
        else --g_locks;
        return S_OK;
    }

private:
    ~Factory() { --g_locks; }
    std::atomic<ULONG> refs_{1};
};

// A null name sets the key's default value. Returns the first error, or ERROR_SUCCESS, and closes
// the key even when setting the value failed.
LONG set_text(HKEY root, const std::wstring& path, LPCWSTR name, const std::wstring& text) {
    HKEY key = nullptr;
    LONG s = RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    if (s != ERROR_SUCCESS) return s;
    s = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       DWORD((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return s;
}

}  // namespace

#ifndef TEST_MODULE_NO_ENTRY
extern "C" PLATFORM_API BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = module;
        log_event("attach");
        DisableThreadLibraryCalls(module);
#ifdef TEST_MODULE_REFUSE_ATTACH
        // Refusing makes the load fail, but "attach" is already in the log by then.
        return FALSE;
#endif
    } else if (reason == DLL_PROCESS_DETACH) {
        // A non-null reserved means that the process is ending; null means that the module is
        // being unloaded.
        log_event(reserved ? "detach at exit" : "detach");
    }
    return TRUE;
}
#endif

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (clsid != CLSID_TestWidget) return CLASS_E_CLASSNOTAVAILABLE;
    auto* f = new (std::nothrow) Factory;
    if (!f) return E_OUTOFMEMORY;
    // The new factory starts with one reference. QueryInterface adds the caller's and the Release
    // drops the first, so an unsupported riid deletes the factory and returns its error with *ppv
    // null.
    HRESULT hr = f->QueryInterface(riid, ppv);
    f->Release();
    return hr;
}

STDAPI DllCanUnloadNow() { return g_locks == 0 ? S_OK : S_FALSE; }

STDAPI DllRegisterServer() {
    // Lets a test force a failure before any key is written.
    if (const char* fail = std::getenv("TABULON_TEST_MODULE_REGISTER_FAILS"); fail && *fail) return E_ACCESSDENIED;
    wchar_t path[4096];
    if (GetModuleFileNameW(g_module, path, 4096) == 0) return E_FAIL;
    const std::wstring key = std::wstring(L"CLSID\\") + TEST_WIDGET_CLSID_TEXT;
    // Each step runs only if those before it succeeded; the first error is returned and keys
    // already written stay. The entries link both ways, from CLSID to ProgID and back.
    LONG s = set_text(HKEY_CLASSES_ROOT, key, nullptr, L"TestWidget Class");
    if (!s) s = set_text(HKEY_CLASSES_ROOT, key + L"\\InprocServer32", nullptr, path);
    if (!s) s = set_text(HKEY_CLASSES_ROOT, key + L"\\InprocServer32", L"ThreadingModel", L"Both");
    if (!s) s = set_text(HKEY_CLASSES_ROOT, key + L"\\ProgID", nullptr, TEST_WIDGET_PROGID);
    if (!s) s = set_text(HKEY_CLASSES_ROOT, TEST_WIDGET_PROGID, nullptr, L"TestWidget Class");
    if (!s) s = set_text(HKEY_CLASSES_ROOT, std::wstring(TEST_WIDGET_PROGID) + L"\\CLSID", nullptr, TEST_WIDGET_CLSID_TEXT);
    // Wraps the registry error as an HRESULT: error 5 becomes 0x80070005.
    return s ? HRESULT_FROM_WIN32(uint32_t(s)) : S_OK;
}

STDAPI DllUnregisterServer() {
    // Removes both trees with all their subkeys. The results are ignored, so unregistering a class
    // that isn't registered also gives S_OK.
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (std::wstring(L"CLSID\\") + TEST_WIDGET_CLSID_TEXT).c_str());
    RegDeleteTreeW(HKEY_CLASSES_ROOT, TEST_WIDGET_PROGID);
    return S_OK;
}
