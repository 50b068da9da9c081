// Owning interface pointers.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>

#include "platform/com.h"
#include "platform/types.h"

namespace ATL {

// Holds one reference to a T, released when the pointer lets go.
template <class T>
class CComPtr {
public:
    CComPtr() noexcept = default;
    CComPtr(std::nullptr_t) noexcept {}
    CComPtr(T* lp) noexcept : p(lp) {
        if (p) p->AddRef();
    }
    CComPtr(const CComPtr& lp) noexcept : CComPtr(lp.p) {}
    CComPtr(CComPtr&& lp) noexcept : p(lp.p) { lp.p = nullptr; }
    ~CComPtr() {
        if (p) p->Release();
    }

    T* operator=(T* lp) noexcept {
        if (p != lp) {
            CComPtr tmp(lp);
            Swap(tmp);
        }
        return p;
    }
    T* operator=(const CComPtr& lp) noexcept { return *this = lp.p; }
    T* operator=(CComPtr&& lp) noexcept {
        if (this != std::addressof(lp)) {
            CComPtr tmp(std::move(lp));
            Swap(tmp);
        }
        return p;
    }
    T* operator=(std::nullptr_t) noexcept {
        Release();
        return nullptr;
    }

    operator T*() const noexcept { return p; }
    T& operator*() const noexcept { return *p; }
    T* operator->() const noexcept { return p; }
    // For out parameters: the pointer is expected to be empty.
    T** operator&() noexcept { return &p; }
    bool operator!() const noexcept { return p == nullptr; }
    // T*, not const T*: the pointer then matches exactly, so that `raw == sp` (C++20's reversed
    // form) is not ambiguous with the built-in comparison through operator T*.
    bool operator==(T* pT) const noexcept { return p == pT; }
    bool operator==(std::nullptr_t) const noexcept { return p == nullptr; }
    bool operator==(const CComPtr& other) const noexcept { return p == other.p; }

    void Release() noexcept {
        T* tmp = p;
        if (tmp) {
            p = nullptr;
            tmp->Release();
        }
    }
    // Takes over a reference that the caller owns.
    void Attach(T* p2) noexcept {
        T* old = p;
        p = p2;
        if (old) old->Release();
    }
    T* Detach() noexcept {
        T* pt = p;
        p = nullptr;
        return pt;
    }
    HRESULT CopyTo(T** ppT) const noexcept {
        if (!ppT) return E_POINTER;
        *ppT = p;
        if (p) p->AddRef();
        return S_OK;
    }
    template <class Q>
    HRESULT QueryInterface(Q** pp) const noexcept {
        if (!pp) return E_POINTER;
        *pp = nullptr;
        if (!p) return E_POINTER;
        return p->QueryInterface(::uuidof<Q>(), reinterpret_cast<void**>(pp));
    }
    // The same COM identity: both empty, or both answer the same IUnknown.
    bool IsEqualObject(IUnknown* pOther) const noexcept {
        if (!p && !pOther) return true;
        if (!p || !pOther) return false;
        IUnknown* a = nullptr;
        IUnknown* b = nullptr;
        p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a));
        pOther->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b));
        bool same = a == b;
        if (a) a->Release();
        if (b) b->Release();
        return same;
    }
    void Swap(CComPtr& other) noexcept { std::swap(p, other.p); }

    // Whatever was held before is released first.
    HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter = nullptr, DWORD dwClsContext = CLSCTX_ALL) noexcept {
        Release();
        return ::CoCreateInstance(rclsid, pUnkOuter, dwClsContext, ::uuidof<T>(), reinterpret_cast<void**>(&p));
    }
    HRESULT CoCreateInstance(LPCOLESTR szProgID, IUnknown* pUnkOuter = nullptr, DWORD dwClsContext = CLSCTX_ALL) noexcept {
        Release();
        CLSID clsid;
        HRESULT hr = ::CLSIDFromProgID(szProgID, &clsid);
        if (FAILED(hr)) return hr;
        return CoCreateInstance(clsid, pUnkOuter, dwClsContext);
    }

    T* p = nullptr;
};

// A CComPtr that is assigned from any interface by asking it for *piid.
template <class T, const IID* piid = &InterfaceIID<T>::value>
class CComQIPtr : public CComPtr<T> {
public:
    CComQIPtr() noexcept = default;
    CComQIPtr(std::nullptr_t) noexcept {}
    CComQIPtr(T* lp) noexcept : CComPtr<T>(lp) {}
    CComQIPtr(const CComQIPtr& lp) noexcept : CComPtr<T>(lp.p) {}
    CComQIPtr(IUnknown* lp) noexcept {
        if (lp) lp->QueryInterface(*piid, reinterpret_cast<void**>(&this->p));
    }
    T* operator=(T* lp) noexcept { return CComPtr<T>::operator=(lp); }
    T* operator=(const CComQIPtr& lp) noexcept { return CComPtr<T>::operator=(lp.p); }
    T* operator=(IUnknown* lp) noexcept {
        CComQIPtr tmp(lp);
        this->Swap(tmp);
        return this->p;
    }
};

template <>
class CComQIPtr<IUnknown, &InterfaceIID<IUnknown>::value> : public CComPtr<IUnknown> {
public:
    CComQIPtr() noexcept = default;
    CComQIPtr(std::nullptr_t) noexcept {}
    // Holds the identity of lp, not lp itself.
    CComQIPtr(IUnknown* lp) noexcept {
        if (lp) lp->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&p));
    }
    CComQIPtr(const CComQIPtr& lp) noexcept : CComPtr<IUnknown>(lp.p) {}
    IUnknown* operator=(IUnknown* lp) noexcept {
        CComQIPtr tmp(lp);
        Swap(tmp);
        return p;
    }
    IUnknown* operator=(const CComQIPtr& lp) noexcept { return CComPtr<IUnknown>::operator=(lp.p); }
};

}  // namespace ATL
