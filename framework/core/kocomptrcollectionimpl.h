// The collection methods that do not depend on the index type, over the item store; Base is
// the dispatch base of the collection interface. Positions are 0-based.
#pragma once

#include <new>

#include "areequal.h"
#include "atl/comobject.h"
#include "ko_error_x.h"
#include "kocollectiononstl.h"

template <class IItem, class Base>
class IKOComPtrCollectionImpl : public Base {
public:
    using StoreType = CKOCollectionOnSTL<IItem>;
    using EnumType = typename StoreType::EnumType;

    // A snapshot: an enumerator of its own array, VT_DISPATCH for every slot (NULL for a NULL
    // slot or an item without IDispatch). It holds a module lock while it lives.
    STDMETHOD(get__NewEnum)(IUnknown** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        ::ATL::CComObject<EnumType>* enumerator = nullptr;
        if (FAILED(::ATL::CComObject<EnumType>::CreateInstance(&enumerator)) || !enumerator) return E_OUTOFMEMORY;
        const size_t n = m_store.m_coll.size();
        VARIANT* items = new (std::nothrow) VARIANT[n ? n : 1];
        if (!items) {
            delete enumerator;
            return E_OUTOFMEMORY;
        }
        for (size_t i = 0; i < n; ++i) {
            VariantInit(&items[i]);
            items[i].vt = VT_DISPATCH;
            items[i].pdispVal = nullptr;
            if (IItem* item = m_store.m_coll[i])
                item->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&items[i].pdispVal));
        }
        HRESULT hr = enumerator->Init(items, items + n, nullptr, ::ATL::AtlFlagTakeOwnership);
        if (FAILED(hr)) {
            for (size_t i = 0; i < n; ++i) VariantClear(&items[i]);
            delete[] items;
            delete enumerator;
            return E_OUTOFMEMORY;
        }
        hr = enumerator->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out));
        if (FAILED(hr)) delete enumerator;
        return hr;
    }

    STDMETHOD(get_Count)(LONG* out) override {
        if (!out) return E_POINTER;
        *out = LONG(m_store.m_coll.size());
        return S_OK;
    }

    // NULL is accepted; an object without the item interface is refused.
    STDMETHOD(Add)(IItem* item) override {
        KO_METHOD_BEGIN
        return m_store.StoreItem(item);
        KO_METHOD_END
    }

    STDMETHOD(RemoveAll)() override {
        m_store.ReleaseItems();
        return S_OK;
    }

    // Room for capacity items, the count unchanged; 0 or less does nothing.
    STDMETHOD(EnsureCapacity)(LONG capacity) override {
        if (capacity <= 0) return S_OK;
        KO_METHOD_BEGIN
        m_store.m_coll.reserve(size_t(capacity));
        return S_OK;
        KO_METHOD_END
    }

    // The first position whose item is the same object or equal in content (the searched
    // item's Equals decides); -1 and S_FALSE when none is.
    STDMETHOD(FindIndexOf)(IItem* item, LONG* out) override {
        if (!out) return E_POINTER;
        *out = -1;
        KO_METHOD_BEGIN
        LONG count = 0;
        HRESULT hr = this->get_Count(&count);
        if (FAILED(hr)) return hr;
        if (count < 1) return S_FALSE;
        typename StoreType::ItemType searched;
        hr = StoreType::AsItem(item, searched);
        if (FAILED(hr)) return hr;
        for (LONG i = 0; i < count && size_t(i) < m_store.m_coll.size(); ++i) {
            typename StoreType::ItemType candidate = m_store.m_coll[size_t(i)];
            if (AreEqual<IItem>(searched, candidate)) {
                *out = i;
                return S_OK;
            }
        }
        return S_FALSE;
        KO_METHOD_END
    }

    // Appends p, asked for the item interface first (the entry of the loaders).
    HRESULT StoreItem(IUnknown* p) {
        KO_METHOD_BEGIN
        return m_store.StoreItem(p);
        KO_METHOD_END
    }

protected:
    ~IKOComPtrCollectionImpl() = default;

    LONG Size() const { return LONG(m_store.m_coll.size()); }

    // The item at position with a reference added; DISP_E_BADINDEX out of range.
    HRESULT GetItemAt(LONG position, IItem** out) {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (position < 0 || position >= Size()) return DISP_E_BADINDEX;
        return m_store.m_coll[size_t(position)].CopyTo(out);
    }

    HRESULT PutItemAt(LONG position, IItem* item) {
        if (position < 0 || position >= Size()) return DISP_E_BADINDEX;
        typename StoreType::ItemType stored;
        HRESULT hr = StoreType::AsItem(item, stored);
        if (FAILED(hr)) return hr;
        m_store.m_coll[size_t(position)] = std::move(stored);
        return S_OK;
    }

    HRESULT RemoveAt(LONG position) {
        if (position < 0 || position >= Size()) return E_INVALIDARG;
        m_store.m_coll.erase(m_store.m_coll.begin() + position);
        return S_OK;
    }

    // Before the item at position; at the count, appended.
    HRESULT InsertAt(LONG position, IItem* item) {
        if (position < 0 || position > Size()) return E_INVALIDARG;
        typename StoreType::ItemType stored;
        HRESULT hr = StoreType::AsItem(item, stored);
        if (FAILED(hr)) return hr;
        KO_METHOD_BEGIN
        m_store.m_coll.insert(m_store.m_coll.begin() + position, std::move(stored));
        return S_OK;
        KO_METHOD_END
    }

    StoreType m_store;
};
