// A collection class over the object core: Item, Remove and Insert for its index type (a
// 0-based LONG position, or a VARIANT in CloneableCollectionVariantIndex), and the collection's
// CopyOrCompare. Base is the collection's dispatch base over IKOComPtrCollectionImpl.
#pragma once

#include <type_traits>

#include "cloneable.h"
#include "kocomptrcollectionimpl.h"

template <class X, class Base, class ICollection, class IItem, class IndexType = LONG>
class CloneableCollection : public Cloneable<X, Base, ICollection> {
    static_assert(std::is_same_v<IndexType, LONG> || std::is_same_v<IndexType, VARIANT>,
                  "a collection is indexed by position or by VARIANT");

public:
    // A VARIANT index is resolved before out is tested.
    STDMETHOD(get_Item)(IndexType index, IItem** out) override {
        KO_METHOD_BEGIN
        LONG position = -1;
        HRESULT hr = ResolveIndex(index, &position);
        if (FAILED(hr)) return hr;
        return this->GetItemAt(position, out);
        KO_METHOD_END
    }

    STDMETHOD(put_Item)(IndexType index, IItem* item) override {
        KO_METHOD_BEGIN
        LONG position = -1;
        HRESULT hr = ResolveIndex(index, &position);
        if (FAILED(hr)) return hr;
        return this->PutItemAt(position, item);
        KO_METHOD_END
    }

    STDMETHOD(Remove)(IndexType index) override {
        KO_METHOD_BEGIN
        LONG position = -1;
        HRESULT hr = ResolveIndex(index, &position);
        if (FAILED(hr)) return hr;
        return this->RemoveAt(position);
        KO_METHOD_END
    }

    // By name, before the first item of that name; at the count, appended.
    STDMETHOD(Insert)(IndexType index, IItem* item) override {
        KO_METHOD_BEGIN
        LONG position = -1;
        HRESULT hr = ResolveIndex(index, &position);
        if (FAILED(hr)) return hr;
        return this->InsertAt(position, item);
        KO_METHOD_END
    }

    // Copy: other emptied, then given this collection's items (their clones when deep) in
    // order. Any other mode compares (no assertion): equal only with equal items in the same
    // order.
    HRESULT CopyOrCompare(ICollection* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        if (!other) return E_POINTER;
        ICollection* self = static_cast<ICollection*>(static_cast<X*>(this));
        if (KOSameClass(self, other)) return CopyOrComparePeer(*static_cast<X*>(other), deep, equal, mode);
        if (mode == KOCopyMode) {
            HRESULT hr = other->RemoveAll();
            if (FAILED(hr)) return hr;
            LONG n = 0;
            if (FAILED(hr = self->get_Count(&n))) return hr;
            if (n < 1) return S_OK;
            if (FAILED(hr = other->EnsureCapacity(n))) return hr;
            for (LONG i = 0; i < n; ++i) {
                ::ATL::CComPtr<IItem> item;
                if (FAILED(hr = ItemOf(self, i, &item))) return hr;
                if (deep && item) {
                    ::ATL::CComPtr<IItem> clone;
                    if (FAILED(hr = item->Clone(deep, &clone))) return hr;
                    hr = other->Add(clone);
                } else {
                    hr = other->Add(item);
                }
                if (FAILED(hr)) return hr;
            }
            return hr;
        }
        if (!equal) return E_POINTER;
        *equal = VARIANT_FALSE;
        LONG mine = 0, theirs = 0;
        HRESULT hr = self->get_Count(&mine);
        if (FAILED(hr)) return hr;
        if (FAILED(hr = other->get_Count(&theirs))) return hr;
        if (mine != theirs) return S_OK;
        for (LONG i = 0; i < mine; ++i) {
            ::ATL::CComPtr<IItem> a, b;
            if (FAILED(hr = ItemOf(self, i, &a))) return hr;
            if (FAILED(hr = ItemOf(other, i, &b))) return hr;
            if (!AreEqual<IItem>(a, b)) return S_OK;
        }
        *equal = VARIANT_TRUE;
        return S_OK;
    }

protected:
    ~CloneableCollection() = default;

    // The same against another collection of this class, whose methods are this one's: the
    // items are read from both stores, each held by its collection while it is copied or
    // compared, and a clone of an item of this class goes into the peer's store as it is.
    HRESULT CopyOrComparePeer(X& peer, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) {
        const auto& items = this->m_store.m_coll;
        auto& theirs = peer.m_store.m_coll;
        if (mode == KOCopyMode) {
            peer.m_store.ReleaseItems();
            if (items.empty()) return S_OK;
            KO_METHOD_BEGIN
            theirs.reserve(items.size());
            for (size_t i = 0; i < items.size(); ++i) {
                IItem* item = items[i];
                HRESULT hr = S_OK;
                if (deep && item) {
                    ::ATL::CComPtr<IItem> clone;
                    if (FAILED(hr = item->Clone(deep, &clone))) return hr;
                    if (KOSameClass(item, clone.p)) {
                        theirs.push_back(std::move(clone));
                        continue;
                    }
                    hr = peer.StoreItem(clone);
                } else {
                    hr = peer.StoreItem(item);
                }
                if (FAILED(hr)) return hr;
            }
            return S_OK;
            KO_METHOD_END
        }
        if (!equal) return E_POINTER;
        *equal = VARIANT_FALSE;
        if (items.size() != theirs.size()) return S_OK;
        for (size_t i = 0; i < items.size() && i < theirs.size(); ++i)
            if (!AreEqual<IItem>(items[i].p, theirs[i].p)) return S_OK;
        *equal = VARIANT_TRUE;
        return S_OK;
    }

    HRESULT ResolveIndex(const IndexType& index, LONG* position) {
        if constexpr (std::is_same_v<IndexType, VARIANT>) {
            return static_cast<X*>(this)->VariantToIndex(&index, position);
        } else {
            *position = index;
            return S_OK;
        }
    }

    // A collection's item at position through its Item get.
    HRESULT ItemOf(ICollection* collection, LONG position, IItem** out) {
        if constexpr (std::is_same_v<IndexType, VARIANT>) {
            VARIANT index;
            VariantInit(&index);
            return collection->get_Item(*static_cast<X*>(this)->IndexToVariant(&index, position), out);
        } else {
            return collection->get_Item(position, out);
        }
    }
};

// A collection indexed by position or by the Name of an item.
template <class X, class Base, class ICollection, class IItem>
class CloneableCollectionVariantIndex : public CloneableCollection<X, Base, ICollection, IItem, VARIANT> {
public:
    // A string (VT_BSTR, or by reference) names the first item whose Name equals it
    // case-sensitively (NULL counts as empty); anything else is converted to a position,
    // which the asking operation checks. A conversion that fails is the answer.
    HRESULT VariantToIndex(const VARIANT* index, LONG* position) {
        if (!index || !position) return E_POINTER;
        if (index->vt == VT_BSTR || index->vt == (VT_BSTR | VT_BYREF)) {
            const wchar_t* name = index->vt == VT_BSTR ? index->bstrVal : (index->pbstrVal ? *index->pbstrVal : nullptr);
            const auto& items = this->m_store.m_coll;
            if (items.empty()) return E_INVALIDARG;
            for (size_t i = 0; i < items.size(); ++i) {
                ::ATL::CComPtr<IItem> item = items[i];  // held: its Name getter may change the collection
                if (!item) continue;
                ::ATL::CComBSTR itemName;
                HRESULT hr = item->get_Name(&itemName);
                if (FAILED(hr)) return hr;
                if (CompareBstr(name, itemName, caseSensitive)) {
                    *position = LONG(i);
                    return hr;
                }
            }
            return E_INVALIDARG;
        }
        LONG value = -1;
        HRESULT hr = VariantToLong(*index, &value);
        if (FAILED(hr)) return hr;
        *position = value;
        return S_OK;
    }

    // out as a VT_I4 of position.
    virtual VARIANT* IndexToVariant(VARIANT* out, LONG position) {
        out->vt = VT_I4;
        out->lVal = position;
        return out;
    }

protected:
    ~CloneableCollectionVariantIndex() = default;
};
