// IDispatch over the type information of the module's type library, loaded once per interface.
#pragma once

#include <cwchar>
#include <new>

#include "atl/module.h"
#include "platform/oleauto.h"
#include "platform/typelib.h"

namespace ATL {

// The type information of one interface and a cache of its member names, shared by every object
// of the classes that implement the interface. Loaded on first use under the module's
// type-information lock and released by the module's termination callbacks.
class CComTypeInfoHolder {
public:
    const GUID* m_pguid;
    const GUID* m_plibid;
    WORD m_wMajor;
    WORD m_wMinor;
    ITypeInfo* m_pInfo = nullptr;

    struct NameEntry {
        BSTR name;
        UINT length;
        DISPID id;
    };
    NameEntry* m_pMap = nullptr;
    UINT m_nCount = 0;

    HRESULT GetTI(LCID lcid, ITypeInfo** ppInfo) {
        if (!ppInfo) return E_POINTER;
        *ppInfo = nullptr;
        HRESULT hr = EnsureTI(lcid);
        if (FAILED(hr)) return hr;
        m_pInfo->AddRef();
        *ppInfo = m_pInfo;
        return S_OK;
    }

    HRESULT EnsureTI(LCID lcid) {
        if (__atomic_load_n(&m_pInfo, __ATOMIC_ACQUIRE)) return S_OK;
        return Load(lcid);
    }

    // The index is not looked at: there is one type information.
    HRESULT GetTypeInfo(UINT, LCID lcid, ITypeInfo** pptinfo) { return GetTI(lcid, pptinfo); }

    // One name is looked up in the cache first (same length, same characters).
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgdispid) {
        HRESULT hr = EnsureTI(lcid);
        if (FAILED(hr)) return hr;
        if (cNames == 1 && rgszNames && rgszNames[0] && rgdispid && m_pMap) {
            const size_t length = std::wcslen(rgszNames[0]);
            for (UINT i = 0; i < m_nCount; ++i) {
                const NameEntry& e = m_pMap[i];
                if (e.length == length && std::wmemcmp(e.name, rgszNames[0], length) == 0) {
                    rgdispid[0] = e.id;
                    return S_OK;
                }
            }
        }
        return m_pInfo->GetIDsOfNames(rgszNames, cNames, rgdispid);
    }

    // pInterface is the interface that the type information describes.
    HRESULT Invoke(void* pInterface, DISPID dispidMember, REFIID, LCID lcid, WORD wFlags, DISPPARAMS* pdispparams,
                   VARIANT* pvarResult, EXCEPINFO* pexcepinfo, UINT* puArgErr) {
        HRESULT hr = EnsureTI(lcid);
        if (FAILED(hr)) return hr;
        return m_pInfo->Invoke(pInterface, dispidMember, wFlags, pdispparams, pvarResult, pexcepinfo, puArgErr);
    }

    static void WINAPI Cleanup(DWORD_PTR dw) {
        auto* p = reinterpret_cast<CComTypeInfoHolder*>(dw);
        ITypeInfo* info = __atomic_exchange_n(&p->m_pInfo, nullptr, __ATOMIC_ACQ_REL);
        if (info) info->Release();
        p->FreeNameCache();
    }

private:
    HRESULT Load(LCID lcid) {
        if (!_pAtlModule) return E_UNEXPECTED;
        CComCritSecLock<CComSafeDeleteCriticalSection> lock(_pAtlModule->m_csTypeInfoHolder, false);
        HRESULT hr = lock.Lock();
        if (FAILED(hr)) return hr;
        if (m_pInfo) return S_OK;
        ITypeLib* lib = nullptr;
        hr = LoadRegTypeLib(*m_plibid, m_wMajor, m_wMinor, lcid, &lib);
        if (FAILED(hr)) return hr;
        ITypeInfo* info = nullptr;
        hr = lib->GetTypeInfoOfGuid(*m_pguid, &info);
        lib->Release();
        if (FAILED(hr)) return hr;
        hr = _pAtlModule->AddTermFunc(Cleanup, reinterpret_cast<DWORD_PTR>(this));
        if (FAILED(hr)) {
            info->Release();
            return hr;
        }
        LoadNameCache(info);  // without a cache every name goes to the type information
        __atomic_store_n(&m_pInfo, info, __ATOMIC_RELEASE);
        return S_OK;
    }

    void LoadNameCache(ITypeInfo* info) noexcept {
        TYPEATTR* attr = nullptr;
        if (FAILED(info->GetTypeAttr(&attr)) || !attr) return;
        const UINT count = attr->cFuncs;
        info->ReleaseTypeAttr(attr);
        if (count == 0) return;
        auto* map = new (std::nothrow) NameEntry[count];
        if (!map) return;
        UINT n = 0;
        for (UINT i = 0; i < count; ++i) {
            FUNCDESC* fd = nullptr;
            if (FAILED(info->GetFuncDesc(i, &fd)) || !fd) continue;
            BSTR name = nullptr;
            if (SUCCEEDED(info->GetDocumentation(fd->memid, &name, nullptr, nullptr, nullptr)) && name)
                map[n++] = NameEntry{name, SysStringLen(name), fd->memid};
            info->ReleaseFuncDesc(fd);
        }
        m_pMap = map;
        m_nCount = n;
    }

    void FreeNameCache() noexcept {
        for (UINT i = 0; i < m_nCount; ++i) SysFreeString(m_pMap[i].name);
        delete[] m_pMap;
        m_pMap = nullptr;
        m_nCount = 0;
    }
};

// The dispatch half of a dual interface T, described by the type library plibid, version
// wMajor.wMinor (by default the module's own library, version 1.0).
template <class T, const IID* piid = &InterfaceIID<T>::value, const GUID* plibid = &CAtlModule::m_libid,
          WORD wMajor = 1, WORD wMinor = 0, class tihclass = CComTypeInfoHolder>
class IDispatchImpl : public T {
public:
    using _tihclass = tihclass;

    STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) override {
        if (!pctinfo) return E_POINTER;
        *pctinfo = 1;
        return S_OK;
    }
    STDMETHOD(GetTypeInfo)(UINT itinfo, LCID lcid, ITypeInfo** pptinfo) override {
        return _tih.GetTypeInfo(itinfo, lcid, pptinfo);
    }
    STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgdispid) override {
        return _tih.GetIDsOfNames(riid, rgszNames, cNames, lcid, rgdispid);
    }
    STDMETHOD(Invoke)(DISPID dispidMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pdispparams,
                      VARIANT* pvarResult, EXCEPINFO* pexcepinfo, UINT* puArgErr) override {
        return _tih.Invoke(static_cast<T*>(this), dispidMember, riid, lcid, wFlags, pdispparams, pvarResult,
                           pexcepinfo, puArgErr);
    }

    static tihclass& TypeInfoHolder() { return _tih; }

protected:
    static inline tihclass _tih{piid, plibid, wMajor, wMinor};
};

}  // namespace ATL
