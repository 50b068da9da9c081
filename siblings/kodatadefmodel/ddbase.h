// The building blocks of the data-definition classes: their dispatch base, the content-free
// objects, the collections and the owned children that a copy fills in place.
#pragma once

#include "accessors.h"
#include "atl/atl.h"
#include "cloneable.h"
#include "cloneablecollection.h"
#include "kocomptrcollectiondispatchimpl.h"
#include "kodatadefmodel.h"
#include "siblingmodule.h"
#include "xml_dom_containers.h"
#include "xml_dom_encrypted.h"

template <class I>
using DDDispatch = ::ATL::IDispatchImpl<I, &InterfaceIID<I>::value, &LIBID_VireoRuvozovDataDefModelLib, 1, 0>;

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
public:
    // The items in order, each an "Item" element (NULL items included).
    void ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
        _xml_util::CXmlSerializableVector<IItem> items(this->m_store.m_coll);
        if (load) {
            _xml_util::ReadXmlContainer(element, nullptr, L"Item", items, context);
        } else {
            _xml_util::WriteVersionAttribute(element, context, _xml_util::kCurrentVersion);
            _xml_util::WriteXmlContainer(element, nullptr, L"Item", items, context);
        }
    }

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

#define DD_COLLECTION_MAP(X, ICollection, IItem)                                        \
    BEGIN_SAX_ELEMENT_MAP(X)                                                            \
        SAX_ELEMENT_OBJECT(L"Items/Item", m_store.m_coll, ::_sax_util::g_SAXPtrVectorSerializer<IItem>) \
    END_SAX_ELEMENT_MAP()                                                               \
    BEGIN_COM_MAP(X)                                                                    \
        COM_INTERFACE_ENTRY(ICollection)                                                \
        COM_INTERFACE_ENTRY(IDispatch)                                                  \
        COM_INTERFACE_ENTRY(ISPersistXml)                                               \
        COM_INTERFACE_ENTRY(IVOXmlSerialize)                                            \
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)                                         \
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)                   \
        COM_INTERFACE_ENTRY(ITVOObject)                                                 \
    END_COM_MAP()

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

#define DD_OWNED_CHILD(members, I, getter)                                                        \
    members.Run([&] {                                                                             \
        return CopyOrCompareOwnedChild<I>(static_cast<I*>(this), members.Other(), &I::getter,   \
                                          members.Deep(), members.Equal(), members.Copying());    \
    })
