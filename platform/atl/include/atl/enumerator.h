// Enumerators over arrays (CComEnum) and over standard containers (CComEnumOnSTL).
#pragma once

#include <new>

#include "atl/comobject.h"
#include "atl/comptr.h"
#include "platform/enumvariant.h"
#include "platform/oleauto.h"

namespace ATL {

// Copy policies: init prepares a destination, copy fills it, destroy frees it.
template <class T>
class _Copy {
public:
    // Plain assignment: right for values that own nothing, since the matching destroy frees
    // nothing.
    static HRESULT copy(T* p1, const T* p2) {
        *p1 = *p2;
        return S_OK;
    }
    static void init(T*) {}
    static void destroy(T*) {}
};

template <>
class _Copy<VARIANT> {
public:
    // The destination may be raw memory, such as the array Init has just allocated or a caller's
    // output buffer. VariantCopy clears its destination first, so without VariantInit it would act
    // on a garbage type tag.
    static HRESULT copy(VARIANT* p1, const VARIANT* p2) {
        VariantInit(p1);
        return VariantCopy(p1, p2);
    }
    static void init(VARIANT* p) { VariantInit(p); }
    static void destroy(VARIANT* p) { VariantClear(p); }
};

template <class T>
class _CopyInterface {
public:
    // Each copied pointer carries its own reference, which destroy gives back; null items are
    // copied as null.
    static HRESULT copy(T** p1, T* const* p2) {
        *p1 = *p2;
        if (*p1) (*p1)->AddRef();
        return S_OK;
    }
    static void init(T** p) { *p = nullptr; }
    static void destroy(T** p) {
        if (*p) (*p)->Release();
        *p = nullptr;
    }
};

// How Init treats the array: kept as given (its owner is held), taken over, or copied.
enum CComEnumFlags {
    // Init compares these values whole; they are not tested as separate bits.
    AtlFlagNoCopy = 0,
    AtlFlagTakeOwnership = 2,  // the array was made with new[] and is destroyed with the enumerator
    AtlFlagCopy = 3,           // the enumerator makes and owns its own copy
};

template <class Base, const IID* piid, class T, class Copy, class ThreadModel>
class CComEnum;

// Walks the array [m_begin, m_end) with m_iter as the position. When m_bOwned is set the items and
// the array belong to this object; otherwise m_spUnk, if given, keeps their real owner alive.
template <class Base, const IID* piid, class T, class Copy, class ThreadModel = CComObjectThreadModel>
class CComEnumImpl : public Base {
public:
    CComEnumImpl() = default;
    CComEnumImpl(const CComEnumImpl&) = delete;
    CComEnumImpl& operator=(const CComEnumImpl&) = delete;
    virtual ~CComEnumImpl() {
        // Items are destroyed through the policy before the array goes, because delete[] alone
        // would not release what a VARIANT or an interface pointer holds.
        if (m_bOwned) {
            for (T* p = m_begin; p != m_end; ++p) Copy::destroy(p);
            delete[] m_begin;
        }
    }

    STDMETHOD(Next)(ULONG celt, T* rgelt, ULONG* pceltFetched) override {
        if (pceltFetched) *pceltFetched = 0;
        // Tested before the pointers, so a request for nothing succeeds even with a null rgelt.
        if (celt == 0) return S_OK;
        // With one item the return value alone tells whether it was delivered; with more, the
        // caller needs the count to know how many slots were filled.
        if (!rgelt || (celt > 1 && !pceltFetched)) return E_POINTER;
        // With five items and m_iter at the fourth, left is 2: a request for 4 copies 2, reports 2
        // and returns S_FALSE.
        const ULONG left = ULONG(m_end - m_iter);
        const ULONG n = celt < left ? celt : left;
        for (ULONG i = 0; i < n; ++i) {
            HRESULT hr = Copy::copy(&rgelt[i], &m_iter[i]);
            if (FAILED(hr)) {
                // All or nothing: the copies already made are undone, m_iter has not moved and the
                // reported count is still 0, so the same call can be repeated.
                for (ULONG k = 0; k < i; ++k) Copy::destroy(&rgelt[k]);
                return hr;
            }
        }
        m_iter += n;
        if (pceltFetched) *pceltFetched = n;
        return n == celt ? S_OK : S_FALSE;
    }
    STDMETHOD(Skip)(ULONG celt) override {
        const ULONG left = ULONG(m_end - m_iter);
        // Clamped to what is left, so m_iter never passes m_end.
        const ULONG n = celt < left ? celt : left;
        m_iter += n;
        return n == celt ? S_OK : S_FALSE;
    }
    STDMETHOD(Reset)() override {
        m_iter = m_begin;
        return S_OK;
    }
    // The clone shares the items (keeping their owner alive) and starts at this position.
    STDMETHOD(Clone)(Base** ppEnum) override;

    HRESULT Init(T* begin, T* end, IUnknown* pUnk, CComEnumFlags flags = AtlFlagNoCopy) {
        // Two null pointers are a valid empty range. Rejected arguments leave the current contents
        // untouched, and an array offered with AtlFlagTakeOwnership stays with the caller.
        if (begin > end || (!begin && end)) return E_INVALIDARG;
        // From here on a failure leaves the enumerator empty rather than with its former items.
        Discard();
        // An empty range needs no allocation, so it is stored as given and m_bOwned stays false.
        if (flags == AtlFlagCopy && begin != end) {
            const size_t n = size_t(end - begin);
            T* items = new (std::nothrow) T[n];
            if (!items) return E_OUTOFMEMORY;
            for (size_t i = 0; i < n; ++i) {
                HRESULT hr = Copy::copy(&items[i], &begin[i]);
                if (FAILED(hr)) {
                    // Only the first i items were filled; the rest hold nothing to destroy.
                    for (size_t k = 0; k < i; ++k) Copy::destroy(&items[k]);
                    delete[] items;
                    return hr;
                }
            }
            begin = items;
            end = items + n;
            m_bOwned = true;
        } else if (flags == AtlFlagTakeOwnership) {
            m_bOwned = true;
        }
        m_begin = m_iter = begin;
        m_end = end;
        // Held in every mode, though only a borrowed array depends on it.
        m_spUnk = pUnk;
        return S_OK;
    }

    CComPtr<IUnknown> m_spUnk;
    T* m_begin = nullptr;
    T* m_end = nullptr;
    T* m_iter = nullptr;
    bool m_bOwned = false;

private:
    void Discard() {
        if (m_bOwned) {
            for (T* p = m_begin; p != m_end; ++p) Copy::destroy(p);
            delete[] m_begin;
        }
        m_bOwned = false;
        m_begin = m_end = m_iter = nullptr;
        m_spUnk.Release();
    }
};

template <class Base, const IID* piid, class T, class Copy, class ThreadModel = CComObjectThreadModel>
class CComEnum : public CComEnumImpl<Base, piid, T, Copy, ThreadModel>, public CComObjectRootEx<ThreadModel> {
public:
    using _CComEnum = CComEnum<Base, piid, T, Copy, ThreadModel>;
    using _CComEnumBase = CComEnumImpl<Base, piid, T, Copy, ThreadModel>;
    BEGIN_COM_MAP(_CComEnum)
        COM_INTERFACE_ENTRY_IID(*piid, _CComEnumBase)
    END_COM_MAP()
};

// Defined below CComEnum because the clone is an object of that class.
template <class Base, const IID* piid, class T, class Copy, class ThreadModel>
STDMETHODIMP CComEnumImpl<Base, piid, T, Copy, ThreadModel>::Clone(Base** ppEnum) {
    if (!ppEnum) return E_POINTER;
    *ppEnum = nullptr;
    using Object = CComObject<CComEnum<Base, piid, T, Copy, ThreadModel>>;
    Object* p = nullptr;
    HRESULT hr = Object::CreateInstance(&p);
    if (FAILED(hr)) return hr;
    // An owned array dies with this enumerator, so the clone holds this object; a borrowed one
    // needs only its original owner. A clone never owns the array, so cloning a clone passes on
    // the same owner instead of building a chain.
    IUnknown* owner = m_bOwned ? static_cast<IUnknown*>(this) : static_cast<IUnknown*>(m_spUnk);
    hr = p->Init(m_begin, m_end, owner, AtlFlagNoCopy);
    if (SUCCEEDED(hr)) {
        // Init has put the clone at the start, so the position is carried over afterwards.
        p->m_iter = m_iter;
        hr = p->_InternalQueryInterface(*piid, reinterpret_cast<void**>(ppEnum));
    }
    // CreateInstance hands out an object without a reference and the failed query added none, so
    // it is deleted directly rather than released.
    if (FAILED(hr)) delete p;
    return hr;
}

// Enumerates a container that someone else owns; pUnkForRelease keeps that owner alive.
template <class Base, const IID* piid, class T, class Copy, class CollType, class ThreadModel = CComObjectThreadModel>
class IEnumOnSTLImpl : public Base {
public:
    // Only the address of the collection is kept: it must outlive the enumerator, and changes to
    // it must not invalidate m_iter.
    HRESULT Init(IUnknown* pUnkForRelease, CollType& collection) {
        m_spUnk = pUnkForRelease;
        m_pcollection = &collection;
        m_iter = m_pcollection->begin();
        return S_OK;
    }

    STDMETHOD(Next)(ULONG celt, T* rgelt, ULONG* pceltFetched) override {
        if (pceltFetched) *pceltFetched = 0;
        // A null m_pcollection means Init has not run and m_iter belongs to no container, so every
        // method that would use it fails first.
        if (!m_pcollection) return E_FAIL;
        if (celt == 0) return S_OK;
        if (!rgelt || (celt > 1 && !pceltFetched)) return E_POINTER;
        ULONG n = 0;
        // Works on a local iterator, stored back only once all copies succeed; a failed call
        // leaves the position unchanged.
        auto it = m_iter;
        for (; n < celt && it != m_pcollection->end(); ++n, ++it) {
            HRESULT hr = Copy::copy(&rgelt[n], &*it);
            if (FAILED(hr)) {
                for (ULONG k = 0; k < n; ++k) Copy::destroy(&rgelt[k]);
                return hr;
            }
        }
        m_iter = it;
        if (pceltFetched) *pceltFetched = n;
        return n == celt ? S_OK : S_FALSE;
    }
    STDMETHOD(Skip)(ULONG celt) override {
        if (!m_pcollection) return E_FAIL;
        ULONG n = 0;
        // Steps one at a time, so the container's iterator need not support random access.
        for (; n < celt && m_iter != m_pcollection->end(); ++n) ++m_iter;
        return n == celt ? S_OK : S_FALSE;
    }
    STDMETHOD(Reset)() override {
        if (!m_pcollection) return E_FAIL;
        m_iter = m_pcollection->begin();
        return S_OK;
    }
    STDMETHOD(Clone)(Base** ppEnum) override;

    CComPtr<IUnknown> m_spUnk;
    CollType* m_pcollection = nullptr;
    typename CollType::iterator m_iter{};
};

template <class Base, const IID* piid, class T, class Copy, class CollType, class ThreadModel = CComObjectThreadModel>
class CComEnumOnSTL : public IEnumOnSTLImpl<Base, piid, T, Copy, CollType, ThreadModel>,
                      public CComObjectRootEx<ThreadModel> {
public:
    using _CComEnum = CComEnumOnSTL<Base, piid, T, Copy, CollType, ThreadModel>;
    using _CComEnumBase = IEnumOnSTLImpl<Base, piid, T, Copy, CollType, ThreadModel>;
    BEGIN_COM_MAP(_CComEnum)
        COM_INTERFACE_ENTRY_IID(*piid, _CComEnumBase)
    END_COM_MAP()
};

template <class Base, const IID* piid, class T, class Copy, class CollType, class ThreadModel>
STDMETHODIMP IEnumOnSTLImpl<Base, piid, T, Copy, CollType, ThreadModel>::Clone(Base** ppEnum) {
    if (!ppEnum) return E_POINTER;
    *ppEnum = nullptr;
    if (!m_pcollection) return E_FAIL;
    using Object = CComObject<CComEnumOnSTL<Base, piid, T, Copy, CollType, ThreadModel>>;
    Object* p = nullptr;
    HRESULT hr = Object::CreateInstance(&p);
    if (FAILED(hr)) return hr;
    hr = p->Init(m_spUnk, *m_pcollection);
    if (SUCCEEDED(hr)) {
        // The iterator can be copied as it is because both enumerators walk the same container.
        p->m_iter = m_iter;
        hr = p->_InternalQueryInterface(*piid, reinterpret_cast<void**>(ppEnum));
    }
    if (FAILED(hr)) delete p;
    return hr;
}

// The IEnumVARIANT enumerator over its own array of VARIANTs.
using CComEnumVARIANT = CComEnum<IEnumVARIANT, &InterfaceIID<IEnumVARIANT>::value, VARIANT, _Copy<VARIANT>>;

// An enumerator over a copy of items[0..count): later changes of the items do not show in it.
inline HRESULT AtlCreateEnumVARIANTSnapshot(const VARIANT* items, ULONG count, IEnumVARIANT** ppEnum) noexcept {
    if (!ppEnum) return E_POINTER;
    *ppEnum = nullptr;
    // A null array is accepted when count is 0 and gives an empty enumerator.
    if (count && !items) return E_INVALIDARG;
    CComObject<CComEnumVARIANT>* p = nullptr;
    HRESULT hr = CComObject<CComEnumVARIANT>::CreateInstance(&p);
    if (FAILED(hr)) return hr;
    // Init takes a non-const pointer for all its modes; with AtlFlagCopy the caller's items are
    // only read.
    VARIANT* begin = const_cast<VARIANT*>(items);
    // No owner is passed, because the copy does not depend on the caller's array.
    hr = p->Init(begin, begin + count, nullptr, AtlFlagCopy);
    if (SUCCEEDED(hr)) hr = p->QueryInterface(ppEnum);
    if (FAILED(hr)) delete p;
    return hr;
}

}  // namespace ATL
