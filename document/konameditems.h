// The part that the layout's item collections share: items in the order in which they were
// added, found by position or by Name (case-sensitive, the first of that name), each persisted
// on both paths as one object element T::kItemElement directly in the collection's element,
// and read back asked for Item, so that an object of another class becomes a NULL item. T adds
// its class name, registration, marshaler and interface map.
#pragma once

#include "atl/atl.h"
#include "cloneablecollection.h"
#include "isxmlserializableimpl.h"
#include "kocomptrcollectiondispatchimpl.h"
#include "sax_handler_impl.h"
#include "tabulon.h"
#include "xml_dom_containers.h"
#include "xml_dom_values.h"

template <class T, class I, class Item, const IID* piid, const CLSID* pclsid>
class CKONamedItems
    : public CloneableCollectionVariantIndex<
          T, IKOComPtrCollectionDispatchImpl<Item, I, piid, &LIBID_VireoRuvozovReportDefModelLib>, I, Item>,
      public IVOSAXEventHandlerImpl<T>,
      public IVOXmlSerializeImpl<T>,
      public _xml_util::ISXmlSerializableImpl<T>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<T, pclsid> {
public:
    BEGIN_SAX_ELEMENT_MAP(T)
        SAX_ELEMENT_OBJECT(T::kItemElement, m_store.m_coll, ::_sax_util::g_SAXPtrVectorSerializer<Item>)
    END_SAX_ELEMENT_MAP()

    virtual ~CKONamedItems() = default;

    void ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
        using namespace _xml_util;
        CXmlSerializableVector<Item> items(this->m_store.m_coll);
        if (load) {
            ReadXmlContainer(element, L"", T::kItemElement, items, context);
            return;
        }
        WriteVersionAttribute(element, context, kCurrentVersion);
        WriteXmlContainer(element, L"", T::kItemElement, items, context);
    }
};
