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
#include "member_table.h"
#include "sax_handler_impl.h"
#include "tabulon.h"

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
    BEGIN_KO_MEMBERS(T, I)
        KO_ITEMS_ROW(m_store.m_coll, Item, T::kItemElement)
    END_KO_MEMBERS()

    virtual ~CKONamedItems() = default;
};
