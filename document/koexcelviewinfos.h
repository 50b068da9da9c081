// The view infos of a spreadsheet view document, in order.
#pragma once

#include "atl/atl.h"
#include "cloneablecollection.h"
#include "isxmlserializableimpl.h"
#include "kocomptrcollectiondispatchimpl.h"
#include "kotabulon.h"
#include "member_table.h"
#include "sax_handler_impl.h"
#include "tabulon.h"

// No free-threaded marshaler and no error-info support.
class CKOExcelViewInfos
    : public CloneableCollection<CKOExcelViewInfos,
                                 IKOComPtrCollectionDispatchImpl<ITVOExcelViewInfo, ITVOExcelViewInfos,
                                                                 &IID_ITVOExcelViewInfos,
                                                                 &LIBID_VireoRuvozovReportDefModelLib>,
                                 ITVOExcelViewInfos, ITVOExcelViewInfo>,
      public IVOSAXEventHandlerImpl<CKOExcelViewInfos>,
      public IVOXmlSerializeImpl<CKOExcelViewInfos>,
      public _xml_util::ISXmlSerializableImpl<CKOExcelViewInfos>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CKOExcelViewInfos, &CLSID_ExcelViewInfos> {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(ExcelViewInfos)
    DECLARE_GET_CONTROLLING_UNKNOWN()

    BEGIN_COM_MAP(CKOExcelViewInfos)
        COM_INTERFACE_ENTRY(ITVOExcelViewInfos)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    // The items stand directly in the collection's element, one "ViewInfo" each, on both paths.
    // They are read back asked for ITVOExcelViewInfo, so that the vector only ever holds view
    // infos: an object of another class becomes a NULL item.
    BEGIN_KO_MEMBERS(CKOExcelViewInfos, ITVOExcelViewInfos)
        KO_ITEMS_ROW(m_store.m_coll, ITVOExcelViewInfo, L"ViewInfo")
    END_KO_MEMBERS()

    virtual ~CKOExcelViewInfos() = default;
};
