// The building blocks of the data-definition classes: their dispatch base, the content-free
// objects, the collections and the owned children that a copy fills in place.
#pragma once

#include "accessors.h"
#include "atl/atl.h"
#include "cloneable.h"
#include "cloneablecollection.h"
#include "kocomptrcollectiondispatchimpl.h"
#include "kodatadefmodel.h"
#include "member_table.h"
#include "siblingmodule.h"

template <class I>
using DDDispatch = ::ATL::IDispatchImpl<I, &InterfaceIID<I>::value, &LIBID_VireoRuvozovDataDefModelLib, 1, 0>;

// The bases of a data-definition class whose own interface is I.
template <class X, class I, const CLSID* pclsid>
using CDDObject = CSiblingObject<X, DDDispatch<I>, I, pclsid>;

#define DD_PLAIN_CLASS(X, coclass, I) SIBLING_PLAIN_CLASS(X, coclass, I, LIBID_VireoRuvozovDataDefModelLib)

// A collection by position.
template <class X, class ICollection, class IItem, const CLSID* pclsid>
class CDDCollection
    : public CloneableCollection<X,
                                 IKOComPtrCollectionDispatchImpl<IItem, ICollection, &InterfaceIID<ICollection>::value,
                                                                 &LIBID_VireoRuvozovDataDefModelLib>,
                                 ICollection, IItem>,
      public ISXmlSerializableImpl<X>,
      public IVOXmlSerializeImpl<X>,
      public IVOSAXEventHandlerImpl<X>,
      public ::ATL::CComObjectRootEx<::ATL::CComMultiThreadModel>,
      public ::ATL::CComCoClass<X, pclsid> {
protected:
    // The first item whose Name equals name (case-insensitively when options has 4), else -1.
    HRESULT FindItemByName(const wchar_t* name, LONG options, LONG* out) {
        if (!out) return E_POINTER;
        *out = -1;
        KO_METHOD_BEGIN
        const auto& items = this->m_store.m_coll;
        for (size_t i = 0; i < items.size(); ++i) {
            ::ATL::CComPtr<IItem> item = items[i];
            if (!item) continue;
            ::ATL::CComBSTR itemName;
            HRESULT hr = item->get_Name(&itemName);
            if (FAILED(hr)) return hr;
            if (CompareBstr(name, itemName, (options & 4) ? caseInsensitive : caseSensitive)) {
                *out = LONG(i);
                return S_OK;
            }
        }
        return S_FALSE;
        KO_METHOD_END
    }
};

// The items in order, each an "Item" element (NULL items included): directly in the
// collection's element on the DOM path, inside "Items" on the SAX path.
#define DD_COLLECTION_MAP(X, ICollection, IItem)                                        \
    BEGIN_KO_MEMBERS(X, ICollection)                                                    \
        KO_ITEMS_ROW(m_store.m_coll, IItem, L"Item", KOSaxName{L"Items/Item"})          \
    END_KO_MEMBERS()                                                                    \
    SIBLING_COM_MAP(X, ICollection)

// A child that the owner creates on first get and that has no setter: a copy copies into the
// other side's child, a compare compares both children (creating them).
template <class I, class C>
HRESULT CopyOrCompareOwnedChild(I* self, I* other, HRESULT (I::*get)(C**), VARIANT_BOOL deep, VARIANT_BOOL* equal,
                                bool copying) {
    ::ATL::CComPtr<C> mine, theirs;
    HRESULT hr = (self->*get)(&mine);
    if (FAILED(hr)) return hr;
    if (FAILED(hr = (other->*get)(&theirs))) return hr;
    if (!mine || !theirs) return E_POINTER;
    if (copying) return mine->CopyTo(theirs, deep);
    *equal = AreEqual<C>(mine, theirs) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

namespace ko_kinds {
// An owned child (above): persisted as an object element, copied and compared in place.
template <class C>
struct OwnedChild : Object<C> {
    template <class I, class Get, class Put>
    static void Copy(CopyOrCompareMembers<I>& c, I* self, const ::ATL::CComPtr<C>&, Get get, Put) {
        c.Run([&] { return CopyOrCompareOwnedChild<I>(self, c.Other(), get, c.Deep(), c.Equal(), c.Copying()); });
    }
};
}  // namespace ko_kinds

// An owned child held in m_sp<name>: its getter, which creates it (the error naming the
// property), and its row.
#define DD_OWNED_CHILD(name, iface, clsid, dom)                                                     \
    STDMETHOD(get_##name)(iface * *out) override {                                                  \
        return KOGetOrCreateChild(m_sp##name, clsid, KO_WIDE_TEXT(#name), KO_HERE, out);               \
    }                                                                                               \
    KO_ROW_N_(__COUNTER__, m_sp##name, ::ko_kinds::OwnedChild<iface>, &_KOIface::get_##name, nullptr, dom)
