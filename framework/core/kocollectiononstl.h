// The item store of a collection: a vector of owning slots, in collection order. Every item is
// held through the item interface, asked of the object when it comes in, so that no item is
// ever called through an interface it does not have; a slot may be NULL.
#pragma once

#include <vector>

#include "atl/comptr.h"
#include "atl/enumerator.h"

template <class IItem>
class CKOCollectionOnSTL {
public:
    using ItemType = ::ATL::CComPtr<IItem>;
    using ContainerType = std::vector<ItemType>;
    // The snapshot enumerator handed out by _NewEnum: its own array of VARIANTs.
    using EnumType = ::ATL::CComEnumVARIANT;

    // The item interface of p (NULL for NULL); E_NOINTERFACE when p lacks it.
    static HRESULT AsItem(IUnknown* p, ItemType& item) {
        item.Release();
        if (!p) return S_OK;
        HRESULT hr = p->QueryInterface(::uuidof<IItem>(), reinterpret_cast<void**>(&item));
        if (FAILED(hr) || !item) {
            item.Release();
            return E_NOINTERFACE;
        }
        return S_OK;
    }

    // Appends p (any interface of the object) as the last item; the one entry by which loaders
    // fill a collection. E_NOINTERFACE stores nothing.
    HRESULT StoreItem(IUnknown* p) {
        ItemType item;
        HRESULT hr = AsItem(p, item);
        if (FAILED(hr)) return hr;
        m_coll.push_back(std::move(item));  // may raise std::bad_alloc, leaving the store as it was
        return S_OK;
    }

    // Every slot released, in order.
    void ReleaseItems() noexcept {
        for (ItemType& item : m_coll) item.Release();
        m_coll.clear();
    }

    ContainerType m_coll;
};
