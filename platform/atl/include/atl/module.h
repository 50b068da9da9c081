// The module object: lock count, the object map and its class factories, registration.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "atl/registrar.h"
#include "atl/threading.h"
#include "platform/internal/module_class_factory.h"
#include "platform/loader.h"
#include "platform/typelib.h"

namespace ATL {

using _ATL_CREATORFUNC = HRESULT WINAPI(void* pv, REFIID riid, LPVOID* ppv);
using _ATL_UPDATEREGISTRYFUNC = HRESULT WINAPI(BOOL bRegister);
using _ATL_DESCRIPTIONFUNC = LPCOLESTR WINAPI();
using _ATL_OBJECTMAINFUNC = void WINAPI(bool bStarting);
using _ATL_TERMFUNC = void WINAPI(DWORD_PTR dw);

struct _ATL_CATMAP_ENTRY {
    int iType;
    const GUID* pcatid;
};
using _ATL_CATMAPFUNC = const _ATL_CATMAP_ENTRY* WINAPI();

// One record of the object map; the map ends with an all-empty record.
struct _ATL_OBJMAP_ENTRY {
    const CLSID* pclsid;
    _ATL_UPDATEREGISTRYFUNC* pfnUpdateRegistry;
    _ATL_CREATORFUNC* pfnGetClassObject;  // makes the class factory; pv is pfnCreateInstance
    _ATL_CREATORFUNC* pfnCreateInstance;
    IUnknown* pCF;      // the cached class factory, made on first demand
    DWORD dwRegister;   // registration cookie
    _ATL_DESCRIPTIONFUNC* pfnGetObjectDescription;
    _ATL_CATMAPFUNC* pfnGetCategoryMap;
    _ATL_OBJECTMAINFUNC* pfnObjectMain;

    bool IsEnd() const noexcept {
        return !pclsid && !pfnUpdateRegistry && !pfnGetClassObject && !pfnCreateInstance && !pCF && !dwRegister &&
               !pfnGetObjectDescription && !pfnGetCategoryMap && !pfnObjectMain;
    }
};

inline constexpr HRESULT ATL_E_SCRIPT_NOT_FOUND = HRESULT_FROM_WIN32(1814);  // resource name not found

class CAtlModule;
// The module of this binary (each shared library has its own copy).
inline CAtlModule* _pAtlModule = nullptr;

class CAtlModule {
public:
    CAtlModule() noexcept : m_pPrevious(_pAtlModule) {
        // A section that cannot be initialised is noted; whoever needs it gets the failure.
        m_hrInit = m_csObjMap.Init();
        HRESULT hr = m_csTypeInfoHolder.Init();
        if (SUCCEEDED(m_hrInit)) m_hrInit = hr;
        _pAtlModule = this;
    }
    CAtlModule(const CAtlModule&) = delete;
    CAtlModule& operator=(const CAtlModule&) = delete;
    virtual ~CAtlModule() {
        RunTermFuncs();
        if (_pAtlModule == this) _pAtlModule = m_pPrevious;
    }

    virtual LONG Lock() noexcept { return InterlockedIncrement(&m_nLockCnt); }
    virtual LONG Unlock() noexcept { return InterlockedDecrement(&m_nLockCnt); }
    virtual LONG GetLockCount() noexcept { return __atomic_load_n(&m_nLockCnt, __ATOMIC_SEQ_CST); }

    // Callbacks run at Term, the last registered first.
    HRESULT AddTermFunc(_ATL_TERMFUNC* pFunc, DWORD_PTR dw) noexcept {
        if (!pFunc) return E_INVALIDARG;
        auto* node = new (std::nothrow) TermNode{pFunc, dw, nullptr};
        if (!node) return E_OUTOFMEMORY;
        CComCritSecLock<CComSafeDeleteCriticalSection> lock(m_csTypeInfoHolder, false);
        HRESULT hr = lock.Lock();
        if (FAILED(hr)) {
            delete node;
            return hr;
        }
        node->pNext = m_pTermFuncs;
        m_pTermFuncs = node;
        return S_OK;
    }

    // Runs the termination callbacks and deletes the type-information lock.
    void Term() noexcept {
        RunTermFuncs();
        m_csTypeInfoHolder.Term();
    }

    virtual HINSTANCE GetModuleInstance() const noexcept { return nullptr; }

    // The scripts that UpdateRegistryFromResource runs, by id.
    void SetRegistryScripts(const _ATL_REGSCRIPT* pScripts, size_t nScripts) noexcept {
        m_pScripts = pScripts;
        m_nScripts = nScripts;
    }

    // MODULE (the full path of the module file) and APPID (empty).
    virtual HRESULT AddCommonRGSReplacements(CRegObject& reg) noexcept {
        std::wstring path;
        HRESULT hr = ModuleFileName(path);
        if (FAILED(hr)) return hr;
        if (FAILED(hr = reg.AddReplacement(L"MODULE", path.c_str()))) return hr;
        return reg.AddReplacement(L"APPID", L"");
    }

    virtual HRESULT UpdateRegistryFromResource(UINT nResID, BOOL bRegister,
                                               const _ATL_REGMAP_ENTRY* pMapEntries = nullptr) noexcept {
        const _ATL_REGSCRIPT* script = FindScript(nResID);
        if (!script) return ATL_E_SCRIPT_NOT_FOUND;
        try {
            CRegObject reg;
            HRESULT hr = AddCommonRGSReplacements(reg);
            if (FAILED(hr)) return hr;
            for (const _ATL_REGMAP_ENTRY* e = pMapEntries; e && e->szKey; ++e)
                if (FAILED(hr = reg.AddReplacement(e->szKey, e->szData))) return hr;
            return reg.RunScript(*script, bRegister);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

    const _ATL_REGSCRIPT* FindScript(UINT nResID) const noexcept {
        for (size_t i = 0; i < m_nScripts; ++i)
            if (m_pScripts[i].nID == nResID) return &m_pScripts[i];
        return nullptr;
    }

    HRESULT ModuleFileName(std::wstring& path) const noexcept {
        try {
            for (DWORD size = MAX_PATH;; size *= 2) {
                path.assign(size, L'\0');
                DWORD n = GetModuleFileNameW(GetModuleInstance(), path.data(), size);
                if (n == 0) return E_FAIL;
                if (n < size - 1 || size >= 32768) {
                    path.resize(n);
                    return S_OK;
                }
            }
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

    LONG m_nLockCnt = 0;
    HRESULT m_hrInit = S_OK;
    CComSafeDeleteCriticalSection m_csObjMap;          // guards the lazy creation of class factories
    CComSafeDeleteCriticalSection m_csTypeInfoHolder;  // guards the lazy loading of type information
    // The type library of the module (one module per binary).
    static inline GUID m_libid{};

private:
    struct TermNode {
        _ATL_TERMFUNC* pFunc;
        DWORD_PTR dw;
        TermNode* pNext;
    };

    void RunTermFuncs() noexcept {
        TermNode* node = nullptr;
        {
            CComCritSecLock<CComSafeDeleteCriticalSection> lock(m_csTypeInfoHolder, false);
            lock.Lock();
            node = m_pTermFuncs;
            m_pTermFuncs = nullptr;
        }
        while (node) {
            TermNode* next = node->pNext;
            node->pFunc(node->dw);
            delete node;
            node = next;
        }
    }

    CAtlModule* m_pPrevious;
    TermNode* m_pTermFuncs = nullptr;
    const _ATL_REGSCRIPT* m_pScripts = AtlClassScripts;
    size_t m_nScripts = sizeof AtlClassScripts / sizeof AtlClassScripts[0];
};

// An in-process server's module over its object map.
class CComModule : public CAtlModule {
public:
    HRESULT Init(_ATL_OBJMAP_ENTRY* pObjMap, HINSTANCE hInst, const GUID* plibid = nullptr) noexcept {
        m_pObjMap = pObjMap;
        m_hInst = hInst;
        if (plibid) m_libid = *plibid;
        BuildIndex();
        for (IClassFactory*& f : m_moduleFactories) f = nullptr;
        // Term deleted it; an image that stayed loaded is attached again without being built anew.
        m_csTypeInfoHolder.Init();
        for (_ATL_OBJMAP_ENTRY* e = m_pObjMap; e && !e->IsEnd(); ++e)
            if (e->pfnObjectMain) e->pfnObjectMain(true);
        return S_OK;
    }

    // Releases the cached class factories in map order, then runs the termination callbacks.
    void Term() noexcept {
        for (IClassFactory*& f : m_moduleFactories) __atomic_store_n(&f, nullptr, __ATOMIC_RELEASE);
        for (_ATL_OBJMAP_ENTRY* e = m_pObjMap; e && !e->IsEnd(); ++e) {
            IUnknown* cf = __atomic_exchange_n(&e->pCF, nullptr, __ATOMIC_ACQ_REL);
            if (cf) cf->Release();
            if (e->pfnObjectMain) e->pfnObjectMain(false);
        }
        m_indexed = false;
        CAtlModule::Term();
    }

    HINSTANCE GetModuleInstance() const noexcept override { return m_hInst; }

    // The first record of the CLSID hands out its factory, made once under the object-map lock.
    HRESULT GetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) noexcept {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        _ATL_OBJMAP_ENTRY* e = FindEntry(rclsid);
        if (!e) return CLASS_E_CLASSNOTAVAILABLE;
        IUnknown* cf = __atomic_load_n(&e->pCF, __ATOMIC_ACQUIRE);
        if (!cf) {
            CComCritSecLock<CComSafeDeleteCriticalSection> lock(m_csObjMap, false);
            HRESULT hr = lock.Lock();
            if (FAILED(hr)) return hr;
            cf = __atomic_load_n(&e->pCF, __ATOMIC_ACQUIRE);
            if (!cf) {
                if (!e->pfnGetClassObject) return CLASS_E_CLASSNOTAVAILABLE;
                hr = e->pfnGetClassObject(reinterpret_cast<void*>(e->pfnCreateInstance), IID_IUnknown,
                                          reinterpret_cast<void**>(&cf));
                if (FAILED(hr)) return hr;
                if (!cf) return E_UNEXPECTED;
                __atomic_store_n(&e->pCF, cf, __ATOMIC_RELEASE);
            }
        }
        if (riid == IID_PlatformModuleClassFactory) return ModuleClassFactory(e, cf, ppv);
        return cf->QueryInterface(riid, ppv);
    }

    HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) noexcept {
        return GetClassObject(rclsid, riid, ppv);
    }
    HRESULT DllCanUnloadNow() noexcept { return GetLockCount() == 0 ? S_OK : S_FALSE; }

    // Every record (or the one of pCLSID) in map order; the first failure ends it.
    HRESULT RegisterServer(BOOL bRegTypeLib = FALSE, const CLSID* pCLSID = nullptr) noexcept {
        HRESULT hr = UpdateRegistryAll(TRUE, pCLSID);
        if (FAILED(hr)) return hr;
        return bRegTypeLib ? RegisterTypeLib() : S_OK;
    }
    HRESULT UnregisterServer(BOOL bUnRegTypeLib, const CLSID* pCLSID = nullptr) noexcept {
        HRESULT hr = UpdateRegistryAll(FALSE, pCLSID);
        if (FAILED(hr)) return hr;
        return bUnRegTypeLib ? UnRegisterTypeLib() : S_OK;
    }

    // The type library that the module file carries.
    virtual HRESULT RegisterTypeLib() noexcept {
        std::wstring path;
        ITypeLib* lib = nullptr;
        HRESULT hr = LoadOwnTypeLib(path, &lib);
        if (FAILED(hr)) return hr;
        hr = ::RegisterTypeLib(lib, path.c_str(), nullptr);
        lib->Release();
        return hr;
    }
    virtual HRESULT UnRegisterTypeLib() noexcept {
        std::wstring path;
        ITypeLib* lib = nullptr;
        HRESULT hr = LoadOwnTypeLib(path, &lib);
        if (FAILED(hr)) return hr;
        TLIBATTR* attr = nullptr;
        hr = lib->GetLibAttr(&attr);
        if (SUCCEEDED(hr)) {
            hr = ::UnRegisterTypeLib(attr->guid, attr->wMajorVerNum, attr->wMinorVerNum, attr->lcid, attr->syskind);
            lib->ReleaseTLibAttr(attr);
        }
        lib->Release();
        return hr;
    }

    // The first record of the CLSID.
    _ATL_OBJMAP_ENTRY* FindEntry(REFCLSID rclsid) const noexcept {
        if (m_indexed) {
            for (size_t i = IndexHome(rclsid); m_index[i]; i = (i + 1) % kIndexSlots) {
                _ATL_OBJMAP_ENTRY* e = &m_pObjMap[m_index[i] - 1];
                if (*e->pclsid == rclsid) return e;
            }
            return nullptr;
        }
        for (_ATL_OBJMAP_ENTRY* e = m_pObjMap; e && !e->IsEnd(); ++e)
            if (e->pclsid && *e->pclsid == rclsid) return e;
        return nullptr;
    }

    _ATL_OBJMAP_ENTRY* m_pObjMap = nullptr;
    HINSTANCE m_hInst = nullptr;

private:
    // Every object creation asks for its class object: the records are found by CLSID through an
    // open-addressed table of their positions (plus one) rather than a walk through the map. A
    // map too big for the table is walked.
    static constexpr size_t kIndexSlots = 512;

    static size_t IndexHome(REFCLSID clsid) noexcept {
        uint64_t a, b;
        static_assert(sizeof(CLSID) == sizeof a + sizeof b);
        std::memcpy(&a, &clsid, sizeof a);
        std::memcpy(&b, reinterpret_cast<const char*>(&clsid) + sizeof a, sizeof b);
        return size_t(((a ^ (b * 0x9E3779B97F4A7C15ull)) * 0x9E3779B97F4A7C15ull) >> 55) % kIndexSlots;
    }

    void BuildIndex() noexcept {
        m_indexed = false;
        for (uint16_t& slot : m_index) slot = 0;
        size_t count = 0;
        for (_ATL_OBJMAP_ENTRY* e = m_pObjMap; e && !e->IsEnd(); ++e) ++count;
        if (count > kIndexSlots / 2) return;
        for (size_t n = 0; n < count; ++n) {
            const CLSID* clsid = m_pObjMap[n].pclsid;
            if (!clsid) continue;
            size_t i = IndexHome(*clsid);
            while (m_index[i] && *m_pObjMap[m_index[i] - 1].pclsid != *clsid) i = (i + 1) % kIndexSlots;
            if (!m_index[i]) m_index[i] = uint16_t(n + 1);  // a later record of the same CLSID is never reached
        }
        m_indexed = true;
    }

    uint16_t m_index[kIndexSlots] = {};
    bool m_indexed = false;

    // The IClassFactory of each record's cached factory, found once; the map's reference keeps
    // it until Term.
    static constexpr size_t kModuleFactorySlots = kIndexSlots / 2;
    IClassFactory* m_moduleFactories[kModuleFactorySlots] = {};

    // The factory of record e without a reference, the module locked once for the caller.
    HRESULT ModuleClassFactory(_ATL_OBJMAP_ENTRY* e, IUnknown* cf, LPVOID* ppv) noexcept {
        const size_t n = size_t(e - m_pObjMap);
        if (n >= kModuleFactorySlots) return E_NOINTERFACE;
        IClassFactory* factory = __atomic_load_n(&m_moduleFactories[n], __ATOMIC_ACQUIRE);
        if (!factory) {
            if (FAILED(cf->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&factory))) || !factory)
                return E_NOINTERFACE;
            factory->Release();
            __atomic_store_n(&m_moduleFactories[n], factory, __ATOMIC_RELEASE);
        }
        HRESULT hr = factory->LockServer(TRUE);
        if (FAILED(hr)) return hr;
        *ppv = factory;
        return S_OK;
    }

    HRESULT LoadOwnTypeLib(std::wstring& path, ITypeLib** lib) noexcept {
        HRESULT hr = ModuleFileName(path);
        if (FAILED(hr)) return hr;
        return ::LoadTypeLib(path.c_str(), lib);
    }

    HRESULT UpdateRegistryAll(BOOL bRegister, const CLSID* pCLSID) noexcept {
        for (_ATL_OBJMAP_ENTRY* e = m_pObjMap; e && !e->IsEnd(); ++e) {
            if (pCLSID && (!e->pclsid || *e->pclsid != *pCLSID)) continue;
            if (!e->pfnUpdateRegistry) continue;
            HRESULT hr = e->pfnUpdateRegistry(bRegister);
            if (FAILED(hr)) return hr;
        }
        return S_OK;
    }
};

}  // namespace ATL
