// The interactive sort infos in order; Find gives the first one of a group.
#pragma once

#include "atl/atl.h"
#include "cloneablecollection.h"
#include "isxmlserializableimpl.h"
#include "kocomptrcollectiondispatchimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "sax_handler_impl.h"
#include "supporterrorinfo.h"
#include "tabulon.h"

class CKOSortInfos
    : public KOSupportErrorInfoImpl<&IID_ITVOSortInfos>,
      public CloneableCollection<CKOSortInfos,
                                 IKOComPtrCollectionDispatchImpl<ITVOSortInfo, ITVOSortInfos, &IID_ITVOSortInfos,
                                                                 &LIBID_VireoRuvozovReportDefModelLib>,
                                 ITVOSortInfos, ITVOSortInfo>,
      public IVOSAXEventHandlerImpl<CKOSortInfos>,
      public IVOXmlSerializeImpl<CKOSortInfos>,
      public _xml_util::ISXmlSerializableImpl<CKOSortInfos>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CKOSortInfos, &CLSID_SortInfos> {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(SortInfos)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CKOSortInfos)
        COM_INTERFACE_ENTRY(ITVOSortInfos)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ITVOObject)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
    END_COM_MAP()

    // The items stand directly in the collection's element, one "SortInfo" each, on both paths.
    // Items are read back asked for ITVOSortInfo, so an object of another class becomes a NULL
    // item.
    BEGIN_KO_MEMBERS(CKOSortInfos, ITVOSortInfos)
        KO_ITEMS_ROW(m_store.m_coll, ITVOSortInfo, L"SortInfo")
    END_KO_MEMBERS()

    virtual ~CKOSortInfos() = default;

    STDMETHOD(Find)(LONG groupNumber, LONG* index) override;

};
