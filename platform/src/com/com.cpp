// COM activation over the registry and the loader.
#include "platform/com.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/guid_text.h"
#include "platform/internal/free_threaded_marshaler.h"
#include "platform/internal/module_class_factory.h"
#include "platform/loader.h"
#include "platform/registry.h"
#include "registry_internal.h"
#include "text_internal.h"

namespace {

// ---------------------------------------------------------------- apartments
struct Apartment {
    ULONG count = 0;
    DWORD model = 0;
};
thread_local Apartment t_apartment;

// ---------------------------------------------------------------- GUID texts
bool parse_guid(LPCOLESTR s, GUID& g) {
    if (!s || std::wcslen(s) != 38 || s[0] != L'{' || s[37] != L'}') return false;
    auto digits = [&](size_t at, int n, uint64_t& v) {
        v = 0;
        for (int i = 0; i < n; ++i) {
            wchar_t c = s[at + size_t(i)];
            int d = (c >= L'0' && c <= L'9') ? c - L'0'
                  : (c >= L'A' && c <= L'F') ? c - L'A' + 10
                  : (c >= L'a' && c <= L'f') ? c - L'a' + 10
                                             : -1;
            if (d < 0) return false;
            v = (v << 4) | uint64_t(d);
        }
        return true;
    };
    if (s[9] != L'-' || s[14] != L'-' || s[19] != L'-' || s[24] != L'-') return false;
    uint64_t v;
    GUID out{};
    if (!digits(1, 8, v)) return false;
    out.Data1 = uint32_t(v);
    if (!digits(10, 4, v)) return false;
    out.Data2 = uint16_t(v);
    if (!digits(15, 4, v)) return false;
    out.Data3 = uint16_t(v);
    for (int i = 0; i < 2; ++i) {
        if (!digits(20 + size_t(2 * i), 2, v)) return false;
        out.Data4[i] = uint8_t(v);
    }
    for (int i = 0; i < 6; ++i) {
        if (!digits(25 + size_t(2 * i), 2, v)) return false;
        out.Data4[2 + i] = uint8_t(v);
    }
    g = out;
    return true;
}

HRESULT task_string(const std::wstring& s, LPOLESTR* out) {
    auto* p = static_cast<LPOLESTR>(CoTaskMemAlloc((s.size() + 1) * sizeof(OLECHAR)));
    if (!p) return E_OUTOFMEMORY;
    s.copy(p, s.size());
    p[s.size()] = 0;
    *out = p;
    return S_OK;
}

// The text of a REG_SZ or REG_EXPAND_SZ value up to its first NUL; false when absent or not text.
bool read_text(HKEY root, const std::wstring& path, LPCWSTR name, std::wstring& out) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) return false;
    DWORD type = 0, size = 0;
    bool ok = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
              (type == REG_SZ || type == REG_EXPAND_SZ);
    if (ok) {
        std::vector<BYTE> data(size_t(size) + sizeof(wchar_t));
        DWORD got = size;
        ok = RegQueryValueExW(key, name, nullptr, &type, data.data(), &got) == ERROR_SUCCESS;
        if (ok) {
            std::wstring text(got / sizeof(wchar_t), L'\0');
            if (!text.empty()) std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
            out = text.substr(0, text.find(L'\0'));
        }
    }
    RegCloseKey(key);
    return ok;
}

std::wstring clsid_key(REFCLSID clsid) { return L"CLSID\\" + GuidText(clsid); }

// ---------------------------------------------------------------- activation state
struct RegisteredClass {
    DWORD cookie;
    CLSID clsid;
    IUnknown* object;
    DWORD context;
    // Its IClassFactory, asked for on the first creation through it and held until it is revoked,
    // so that threads may remember it as they remember a module's factory.
    IClassFactory* factory = nullptr;
};

struct LoadedServer {
    HMODULE module;
    LPFNGETCLASSOBJECT get_class_object;
    LPFNCANUNLOADNOW can_unload;
};

struct GuidHash {
    size_t operator()(const GUID& g) const noexcept {
        uint64_t a, b;
        static_assert(sizeof(GUID) == sizeof a + sizeof b);
        std::memcpy(&a, &g, sizeof a);
        std::memcpy(&b, reinterpret_cast<const char*>(&g) + sizeof a, sizeof b);
        return size_t(a * 0x9E3779B97F4A7C15ull ^ b);
    }
};

// The server a class was last found in, valid while the registry is unchanged since the lookup
// and the module is still loaded (entries go when their module is unloaded).
struct KnownClass {
    uint64_t generation;
    LoadedServer server;
    bool plainFactory = false;  // the module answers no IID_PlatformModuleClassFactory for it
};

struct Activation {
    // Held while a module's DllGetClassObject or DllCanUnloadNow runs, so that no module is
    // unloaded between handing out a class object and the caller holding it.
    std::recursive_mutex mu;
    std::vector<RegisteredClass> registered;
    std::vector<LoadedServer> servers;
    std::unordered_map<CLSID, KnownClass, GuidHash> known;
    // The entries of known found last, by a few bits of their CLSID: a load asks for the same
    // classes over and over, and the map's lookup divides. Emptied whenever an entry goes.
    std::array<std::pair<CLSID, KnownClass*>, 16> recent{};
    // Revoked class objects whose references a creation through a remembered entry may still
    // have needed when they were revoked: released once no such creation runs.
    std::vector<IUnknown*> revoked;
    // Modules that answered S_OK to DllCanUnloadNow on a free of unused modules, at every free
    // since, and were handed out nothing since: each with the time of its first such answer.
    struct UnloadCandidate {
        HMODULE module;
        std::chrono::steady_clock::time_point since;
    };
    std::vector<UnloadCandidate> candidates;
    DWORD next_cookie = 1;

    // A class object of the module goes to a caller: it is in use again.
    void handing_out(HMODULE module) {
        if (!candidates.empty()) std::erase_if(candidates, [&](const UnloadCandidate& c) { return c.module == module; });
    }

    KnownClass* find_known(REFCLSID clsid) {
        auto& slot = recent[(clsid.Data1 ^ clsid.Data4[7]) & (recent.size() - 1)];
        if (slot.second && slot.first == clsid) return slot.second;
        auto it = known.find(clsid);
        if (it == known.end()) return nullptr;
        slot = {clsid, &it->second};
        return &it->second;
    }
    void forget_recent() { recent.fill({}); }
};

Activation& activation() {
    static Activation* a = new Activation;
    return *a;
}

// The module class factories a thread created through last, for CoCreateInstance to use again
// without the activation lock, DllGetClassObject and a LockServer pair. An entry holds while
// g_activationGeneration (moved whenever a module goes or a class object is registered or revoked)
// and the registry are unchanged since it was made.
std::atomic<uint64_t> g_activationGeneration{1};
// Unloads running. A creation through a remembered factory counts itself in its thread's pin
// record and then looks here: seeing an unload coming it takes the locked path; an unload counts
// itself here and then waits until no pin record counts a creation.
std::atomic<long> g_unloading{0};

// The pin records, in a list that only grows: each is taken by one thread at a time (it alone
// writes the count) and given back when the thread ends, for a later thread to take.
struct PinRecord {
    std::atomic<long> pinned{0};
    std::atomic<bool> taken{true};
    PinRecord* next = nullptr;
};
std::atomic<PinRecord*> g_pinRecords{nullptr};

struct RememberedFactory {
    CLSID clsid;
    DWORD context;
    IClassFactory* factory;
    uint64_t activation;
    uint64_t registry;
};
struct RememberedFactories {
    // Pairs of entries by a few bits of the CLSID, the one found or made last first.
    std::array<RememberedFactory, 64> entries;
    PinRecord* pin;  // this thread's, taken on its first creation through an entry
    bool ended;      // the thread gave its pin record back: no creation through an entry any more

    PinRecord* Pin();

    RememberedFactory* Pair(REFCLSID clsid) { return &entries[((uint32_t(clsid.Data1) * 0x9E3779B1u) >> 27) * 2]; }
    const RememberedFactory* Find(REFCLSID clsid, DWORD context) {
        const RememberedFactory* pair = Pair(clsid);
        for (int i = 0; i < 2; ++i)
            if (pair[i].factory && pair[i].clsid == clsid && pair[i].context == context) return &pair[i];
        return nullptr;
    }
    void Remember(const RememberedFactory& entry) {
        RememberedFactory* pair = Pair(entry.clsid);
        if (!(pair[0].clsid == entry.clsid && pair[0].context == entry.context)) pair[1] = pair[0];
        pair[0] = entry;
    }
};
thread_local RememberedFactories t_remembered;

// Gives the thread's pin record back when the thread ends (made on the first take).
struct PinRecordHolder {
    bool holds = false;
    ~PinRecordHolder() {
        RememberedFactories& mine = t_remembered;
        mine.ended = true;
        if (mine.pin) mine.pin->taken.store(false, std::memory_order_release);
        mine.pin = nullptr;
    }
};
thread_local PinRecordHolder t_pinHolder;

PinRecord* RememberedFactories::Pin() {
    if (pin || ended) return pin;
    PinRecord* record = g_pinRecords.load();
    for (; record; record = record->next) {
        bool given = false;
        if (record->taken.compare_exchange_strong(given, true, std::memory_order_acquire)) break;
    }
    if (!record) {
        record = new (std::nothrow) PinRecord;
        if (!record) return nullptr;
        // Sequentially consistent, as the unload's look at the list: a creation counted in a
        // new record before an unload counts itself is in the list that the unload walks.
        record->next = g_pinRecords.load();
        while (!g_pinRecords.compare_exchange_weak(record->next, record)) {
        }
    }
    t_pinHolder.holds = true;
    pin = record;
    return record;
}

// Keeps creations through remembered entries out (they take the locked path while it holds) and
// waits until none runs; true when none does, false when one took too long or this thread is in
// one (it would wait for itself). Either way the caller ends with end_exclusion().
bool exclude_remembered_creations() {
    g_unloading.fetch_add(1);
    if (const PinRecord* own = t_remembered.pin; own && own->pinned.load(std::memory_order_relaxed) > 0) return false;
    // A creation ends soon; one that waits for something of this thread's caller would wait for
    // ever, so after a while the caller gives up.
    for (const PinRecord* record = g_pinRecords.load(); record; record = record->next) {
        for (int waits = 0; record->pinned.load() != 0; ++waits) {
            if (waits == 64) return false;
            std::this_thread::yield();
        }
    }
    return true;
}
void end_exclusion() { g_unloading.fetch_sub(1); }

// The module path registered for a class, checked before anything is loaded.
HRESULT server_path(REFCLSID clsid, std::wstring& path) {
    if (!read_text(HKEY_CLASSES_ROOT, clsid_key(clsid) + L"\\InprocServer32", nullptr, path)) return REGDB_E_CLASSNOTREG;
    if (path.size() >= 2 && path.front() == L'"' && path.back() == L'"') path = path.substr(1, path.size() - 2);
    if (path.empty() || path[0] != L'/') return REGDB_E_CLASSNOTREG;
    struct stat st;
    std::string narrow = platform::internal::to_utf8(path);
    if (stat(narrow.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return CO_E_DLLNOTFOUND;
    return S_OK;
}

HRESULT server_for(Activation& a, const std::wstring& path, LoadedServer& out) {
    HMODULE module = LoadLibraryW(path.c_str());
    if (!module) return CO_E_ERRORINDLL;
    for (const LoadedServer& s : a.servers) {
        if (s.module == module) {
            FreeLibrary(module);  // already held once by activation
            out = s;
            return S_OK;
        }
    }
    auto get = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(module, "DllGetClassObject"));
    if (!get) {
        FreeLibrary(module);
        return CO_E_ERRORINDLL;
    }
    auto can_unload = reinterpret_cast<LPFNCANUNLOADNOW>(GetProcAddress(module, "DllCanUnloadNow"));
    out = LoadedServer{module, get, can_unload};
    a.servers.push_back(out);
    return S_OK;
}

// ---------------------------------------------------------------- free-threaded marshaler
class FreeThreadedMarshaler final : public IUnknown {
public:
    // in_place: built in the outer object's room, so the last Release does not free it.
    FreeThreadedMarshaler(IUnknown* outer, bool in_place)
        : marshal_(this), outer_(outer ? outer : this), in_place_(in_place) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        if (riid == IID_IMarshal) {
            *ppv = static_cast<IMarshal*>(&marshal_);
            marshal_.AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override {
        // The only reference (the outer object's, as a rule) ends it without an interlocked
        // decrement: no other thread can hold one to count with.
        ULONG left = refs_.load(std::memory_order_acquire) == 1 ? 0 : --refs_;
        if (left == 0) {
            if (in_place_)
                this->~FreeThreadedMarshaler();
            else
                delete this;
        }
        return left;
    }

private:
    class Marshal final : public IMarshal {
    public:
        explicit Marshal(FreeThreadedMarshaler* owner) : owner_(owner) {}
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return owner_->outer_->QueryInterface(riid, ppv); }
        STDMETHODIMP_(ULONG) AddRef() override { return owner_->outer_->AddRef(); }
        STDMETHODIMP_(ULONG) Release() override { return owner_->outer_->Release(); }

        STDMETHODIMP GetUnmarshalClass(REFIID, void*, DWORD context, void*, DWORD, CLSID* pCid) override {
            if (!pCid) return E_POINTER;
            if (context != MSHCTX_INPROC && context != MSHCTX_CROSSCTX) return E_NOTIMPL;
            *pCid = CLSID_InProcFreeMarshaler;
            return S_OK;
        }
        STDMETHODIMP GetMarshalSizeMax(REFIID, void*, DWORD context, void*, DWORD, DWORD* pSize) override {
            if (!pSize) return E_POINTER;
            if (context != MSHCTX_INPROC && context != MSHCTX_CROSSCTX) return E_NOTIMPL;
            // flags, reserved, the pointer and a guard GUID
            *pSize = DWORD(2 * sizeof(DWORD) + sizeof(void*) + sizeof(GUID));
            return S_OK;
        }
        STDMETHODIMP MarshalInterface(IStream*, REFIID, void*, DWORD, void*, DWORD) override { return E_NOTIMPL; }
        STDMETHODIMP UnmarshalInterface(IStream*, REFIID, void** ppv) override {
            if (ppv) *ppv = nullptr;
            return E_NOTIMPL;
        }
        STDMETHODIMP ReleaseMarshalData(IStream*) override { return E_NOTIMPL; }
        STDMETHODIMP DisconnectObject(DWORD) override { return S_OK; }

    private:
        FreeThreadedMarshaler* owner_;
    };

    ~FreeThreadedMarshaler() = default;

    Marshal marshal_;
    IUnknown* outer_;
    std::atomic<ULONG> refs_{1};
    bool in_place_;
};

static_assert(sizeof(FreeThreadedMarshaler) <= sizeof(FreeThreadedMarshalerRoom) &&
              alignof(FreeThreadedMarshaler) <= alignof(FreeThreadedMarshalerRoom));

}  // namespace

// ---------------------------------------------------------------- apartments
STDAPI CoInitializeEx(LPVOID, DWORD dwCoInit) {
    const DWORD known = COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE | COINIT_SPEED_OVER_MEMORY;
    if (dwCoInit & ~known) return E_INVALIDARG;
    DWORD model = dwCoInit & COINIT_APARTMENTTHREADED;
    Apartment& ap = t_apartment;
    if (ap.count > 0) {
        if (ap.model != model) return RPC_E_CHANGED_MODE;
        ++ap.count;
        return S_FALSE;
    }
    ap.model = model;
    ap.count = 1;
    return S_OK;
}

STDAPI CoInitialize(LPVOID pvReserved) { return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED); }

STDAPI_(void) CoUninitialize() {
    Apartment& ap = t_apartment;
    if (ap.count > 0 && --ap.count == 0) ap.model = 0;
}

// ---------------------------------------------------------------- activation
namespace {

// CoGetClassObject; with moduleFactory set, a class of a loaded module may be answered by the
// factory the module keeps (IID_PlatformModuleClassFactory, riid being IID_IClassFactory): then
// *moduleFactory stays set, and the caller ends with LockServer(FALSE) instead of Release.
HRESULT get_class_object(REFCLSID rclsid, DWORD dwClsContext, REFIID riid, LPVOID* ppv, bool* moduleFactory) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    const bool askModule = moduleFactory && *moduleFactory;
    if (moduleFactory) *moduleFactory = false;
    Activation& a = activation();
    IUnknown* fake = nullptr;
    DWORD cookie = 0;
    // This thread's creations go straight to factory until activation or the registry changes.
    auto remember = [&](IClassFactory* factory, uint64_t registry) {
        t_remembered.Remember(
            {rclsid, dwClsContext, factory, g_activationGeneration.load(std::memory_order_relaxed), registry});
    };
    {
        std::lock_guard<std::recursive_mutex> guard(a.mu);
        for (const RegisteredClass& r : a.registered) {
            if (r.clsid == rclsid && (r.context & dwClsContext)) {
                if (askModule && r.factory) {
                    r.factory->AddRef();
                    *ppv = r.factory;
                    remember(r.factory, platform::internal::registry_generation());
                    return S_OK;
                }
                fake = r.object;
                fake->AddRef();
                cookie = r.cookie;
                break;
            }
        }
        if (!fake && (dwClsContext & CLSCTX_INPROC_SERVER)) {
            // A class already served by a loaded module, with the registry unchanged since.
            if (KnownClass* known = a.find_known(rclsid)) {
                if (known->generation == platform::internal::registry_generation()) {
                    a.handing_out(known->server.module);
                    if (askModule && !known->plainFactory) {
                        if (SUCCEEDED(known->server.get_class_object(rclsid, IID_PlatformModuleClassFactory, ppv)) && *ppv) {
                            *moduleFactory = true;
                            // No class object registered for it: one registered later moves the generation.
                            remember(static_cast<IClassFactory*>(*ppv), known->generation);
                            return S_OK;
                        }
                        *ppv = nullptr;
                        known->plainFactory = true;
                    }
                    HRESULT hr = known->server.get_class_object(rclsid, riid, ppv);
                    if (FAILED(hr) && *ppv) *ppv = nullptr;
                    return hr;
                }
                a.forget_recent();
                a.known.erase(rclsid);
            }
        }
    }
    if (fake) {
        HRESULT hr = fake->QueryInterface(riid, ppv);
        if (askModule && SUCCEEDED(hr) && *ppv) {
            // riid is IID_IClassFactory: the registration holds this face from now on.
            std::lock_guard<std::recursive_mutex> guard(a.mu);
            for (RegisteredClass& r : a.registered) {
                if (r.cookie == cookie) {
                    if (!r.factory) {
                        r.factory = static_cast<IClassFactory*>(*ppv);
                        r.factory->AddRef();
                    }
                    if (r.factory == *ppv)
                        remember(r.factory, platform::internal::registry_generation());
                    break;
                }
            }
        }
        fake->Release();
        return hr;
    }
    if (!(dwClsContext & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
    // Taken before the registry is read: a change during the lookup leaves the entry stale.
    const uint64_t generation = platform::internal::registry_generation();
    std::wstring path;
    if (HRESULT hr = server_path(rclsid, path); FAILED(hr)) return hr;
    std::lock_guard<std::recursive_mutex> guard(a.mu);
    LoadedServer server;
    if (HRESULT hr = server_for(a, path, server); FAILED(hr)) return hr;
    a.handing_out(server.module);
    a.known.insert_or_assign(rclsid, KnownClass{generation, server});
    HRESULT hr = server.get_class_object(rclsid, riid, ppv);
    if (FAILED(hr) && *ppv) *ppv = nullptr;
    return hr;
}

}  // namespace

STDAPI CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID, REFIID riid, LPVOID* ppv) {
    return get_class_object(rclsid, dwClsContext, riid, ppv, nullptr);
}

STDAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (pUnkOuter && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
    RememberedFactories& remembered = t_remembered;
    const RememberedFactory* r = remembered.Find(rclsid, dwClsContext);
    if (PinRecord* pin = r ? remembered.Pin() : nullptr) {
        // Only this thread writes its count; the exchange orders it before the look at g_unloading.
        const long outer = pin->pinned.load(std::memory_order_relaxed);
        pin->pinned.exchange(outer + 1);
        HRESULT hr = S_OK;
        const bool valid = g_unloading.load() == 0 &&
                           r->activation == g_activationGeneration.load(std::memory_order_acquire) &&
                           r->registry == platform::internal::registry_generation();
        if (valid) hr = r->factory->CreateInstance(pUnkOuter, riid, ppv);
        pin->pinned.store(outer, std::memory_order_release);
        if (valid) {
            if (FAILED(hr)) *ppv = nullptr;
            return hr;
        }
    }
    IClassFactory* factory = nullptr;
    bool moduleFactory = true;
    HRESULT hr = get_class_object(rclsid, dwClsContext, IID_IClassFactory, reinterpret_cast<void**>(&factory), &moduleFactory);
    if (FAILED(hr)) return hr;
    if (!factory) return E_UNEXPECTED;
    hr = factory->CreateInstance(pUnkOuter, riid, ppv);
    if (moduleFactory)
        factory->LockServer(FALSE);
    else
        factory->Release();
    if (FAILED(hr)) *ppv = nullptr;
    return hr;
}

STDAPI_(void) CoFreeUnusedLibrariesEx(DWORD dwUnloadDelay, DWORD) {
    using Clock = std::chrono::steady_clock;
    const std::chrono::milliseconds delay(
        dwUnloadDelay == INFINITE ? PLATFORM_UNLOAD_GRACE_MS : std::max(dwUnloadDelay, PLATFORM_UNLOAD_GRACE_MS));
    Activation& a = activation();
    std::vector<IUnknown*> revoked;
    if (exclude_remembered_creations()) {
        std::lock_guard<std::recursive_mutex> guard(a.mu);
        revoked.swap(a.revoked);
        bool newCandidates = false;
        for (size_t i = 0; i < a.servers.size();) {
            const LoadedServer s = a.servers[i];
            auto candidate = std::find_if(a.candidates.begin(), a.candidates.end(),
                                          [&](const Activation::UnloadCandidate& c) { return c.module == s.module; });
            const bool unused = s.can_unload && s.can_unload() == S_OK;
            // Taken after the answer: the module's count reached 0 before this time.
            const Clock::time_point now = Clock::now();
            if (!unused) {
                if (candidate != a.candidates.end()) a.candidates.erase(candidate);
            } else if (candidate == a.candidates.end()) {
                a.candidates.push_back({s.module, now});
                newCandidates = true;
            } else if (now - candidate->since >= delay) {
                a.candidates.erase(candidate);
                a.servers.erase(a.servers.begin() + std::ptrdiff_t(i));
                a.forget_recent();
                std::erase_if(a.known, [&](const auto& k) { return k.second.server.module == s.module; });
                g_activationGeneration.fetch_add(1, std::memory_order_release);
                FreeLibrary(s.module);
                continue;
            }
            ++i;
        }
        // Creations through remembered factories take the locked path from now on, where a
        // candidate's class object handed out takes it off the list.
        if (newCandidates) g_activationGeneration.fetch_add(1, std::memory_order_release);
    }
    end_exclusion();
    for (IUnknown* object : revoked) object->Release();
}

STDAPI_(void) CoFreeUnusedLibraries() { CoFreeUnusedLibrariesEx(INFINITE, 0); }

STDAPI CoRegisterClassObject(REFCLSID rclsid, LPUNKNOWN pUnk, DWORD dwClsContext, DWORD, DWORD* lpdwRegister) {
    if (!pUnk || !lpdwRegister) return E_INVALIDARG;
    *lpdwRegister = 0;
    Activation& a = activation();
    std::lock_guard<std::recursive_mutex> guard(a.mu);
    pUnk->AddRef();
    g_activationGeneration.fetch_add(1, std::memory_order_release);
    DWORD cookie = a.next_cookie++;
    a.registered.push_back(RegisteredClass{cookie, rclsid, pUnk, dwClsContext ? dwClsContext : DWORD(CLSCTX_ALL)});
    *lpdwRegister = cookie;
    return S_OK;
}

STDAPI CoRevokeClassObject(DWORD dwRegister) {
    Activation& a = activation();
    RegisteredClass revoked{};
    {
        std::lock_guard<std::recursive_mutex> guard(a.mu);
        for (auto it = a.registered.begin(); it != a.registered.end(); ++it) {
            if (it->cookie == dwRegister) {
                revoked = *it;
                a.registered.erase(it);
                g_activationGeneration.fetch_add(1, std::memory_order_release);
                break;
            }
        }
    }
    if (!revoked.object) return CO_E_OBJNOTREG;
    // Another thread may be creating through the factory it remembered: its references go when
    // no such creation runs, now as a rule, or else on a later revoke or free of unused modules.
    std::vector<IUnknown*> earlier;
    const bool clear = exclude_remembered_creations();
    {
        std::lock_guard<std::recursive_mutex> guard(a.mu);
        if (clear) {
            earlier.swap(a.revoked);
        } else {
            try {
                a.revoked.reserve(a.revoked.size() + 2);
                if (revoked.factory) a.revoked.push_back(revoked.factory);
                a.revoked.push_back(revoked.object);
            } catch (const std::bad_alloc&) {
                // Kept for ever rather than released under a creation.
            }
        }
    }
    end_exclusion();
    for (IUnknown* object : earlier) object->Release();
    if (clear) {
        if (revoked.factory) revoked.factory->Release();
        revoked.object->Release();
    }
    return S_OK;
}

// ---------------------------------------------------------------- ProgIDs and GUID texts
STDAPI CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid) {
    if (!lpszProgID || !lpclsid) return E_INVALIDARG;
    std::wstring progid(lpszProgID);
    // A ProgID names one key directly below the root; a separator would reach other keys.
    for (int hop = 0; hop < 4; ++hop) {
        if (progid.empty() || progid.find(L'\\') != std::wstring::npos) return CO_E_CLASSSTRING;
        std::wstring text;
        if (read_text(HKEY_CLASSES_ROOT, progid + L"\\CLSID", nullptr, text)) {
            GUID g;
            if (!parse_guid(text.c_str(), g)) return CO_E_CLASSSTRING;
            *lpclsid = g;
            return S_OK;
        }
        if (!read_text(HKEY_CLASSES_ROOT, progid + L"\\CurVer", nullptr, text) ||
            platform::internal::equal_nocase(text, progid))
            break;
        progid = text;
    }
    return CO_E_CLASSSTRING;
}

STDAPI ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID) {
    if (!lplpszProgID) return E_INVALIDARG;
    *lplpszProgID = nullptr;
    std::wstring text;
    if (!read_text(HKEY_CLASSES_ROOT, clsid_key(clsid) + L"\\ProgID", nullptr, text) || text.empty())
        return REGDB_E_CLASSNOTREG;
    return task_string(text, lplpszProgID);
}

STDAPI_(INT) StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, INT cchMax) {
    if (!lpsz || cchMax < kGuidTextLength + 1) return 0;
    GuidToText(rguid, lpsz);
    return kGuidTextLength + 1;
}

STDAPI StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz) {
    if (!lplpsz) return E_INVALIDARG;
    *lplpsz = nullptr;
    return task_string(GuidText(rclsid), lplpsz);
}

STDAPI StringFromIID(REFIID rclsid, LPOLESTR* lplpsz) { return StringFromCLSID(rclsid, lplpsz); }

STDAPI CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid) {
    if (!pclsid) return E_INVALIDARG;
    if (!lpsz) {
        *pclsid = CLSID_NULL;
        return S_OK;
    }
    if (lpsz[0] == L'{') return parse_guid(lpsz, *pclsid) ? S_OK : CO_E_CLASSSTRING;
    return SUCCEEDED(CLSIDFromProgID(lpsz, pclsid)) ? S_OK : CO_E_CLASSSTRING;
}

STDAPI IIDFromString(LPCOLESTR lpsz, LPIID lpiid) {
    if (!lpiid) return E_INVALIDARG;
    if (!lpsz) {
        *lpiid = IID_NULL;
        return S_OK;
    }
    return parse_guid(lpsz, *lpiid) ? S_OK : E_INVALIDARG;
}

// ---------------------------------------------------------------- marshaling
STDAPI CoCreateFreeThreadedMarshaler(LPUNKNOWN punkOuter, LPUNKNOWN* ppunkMarshal) {
    if (!ppunkMarshal) return E_INVALIDARG;
    *ppunkMarshal = nullptr;
    auto* marshaler = new (std::nothrow) FreeThreadedMarshaler(punkOuter, false);
    if (!marshaler) return E_OUTOFMEMORY;
    *ppunkMarshal = marshaler;
    return S_OK;
}

STDAPI CoCreateFreeThreadedMarshalerIn(FreeThreadedMarshalerRoom* room, LPUNKNOWN punkOuter, LPUNKNOWN* ppunkMarshal) {
    if (!ppunkMarshal) return E_INVALIDARG;
    *ppunkMarshal = nullptr;
    if (!room) return E_INVALIDARG;
    *ppunkMarshal = new (room->bytes) FreeThreadedMarshaler(punkOuter, true);
    return S_OK;
}
