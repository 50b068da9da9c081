// One spreadsheet view of a report: the group it shows, how its data is bound and where the
// data goes in the workbook. The data-definition objects are handed in by the caller and only
// carried, copied, compared and persisted here.
#pragma once

#include "accessors.h"
#include "atl/atl.h"
#include "cloneable.h"
#include "isxmlserializableimpl.h"
#include "kotabulon.h"
#include "member_table.h"
#include "sax_handler_impl.h"
#include "tabulon.h"

struct CKOExcelViewInfoProperties {
    ATL::CComPtr<ITVOGroupPath> m_spGroupPath;
    bool m_LinkedData = false;
    bool m_SelectedData = false;
    bool m_Dirty = true;
    ATL::CComPtr<ITVOFilter> m_spSearchFilter;
    ATL::CComPtr<ITVOFields> m_spSearchFields;
    ATL::CComBSTR m_DestinationSheet;
    ATL::CComBSTR m_DestinationTable;
    ATL::CComBSTR m_DestinationRange;
};

// No free-threaded marshaler: a pointer that crosses apartments is marshalled by COM.
class CKOExcelViewInfo
    : public Cloneable<CKOExcelViewInfo,
                       ATL::IDispatchImpl<ITVOExcelViewInfo, &IID_ITVOExcelViewInfo,
                                          &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVOExcelViewInfo>,
      public IVOSAXEventHandlerImpl<CKOExcelViewInfo>,
      public IVOXmlSerializeImpl<CKOExcelViewInfo>,
      public _xml_util::ISXmlSerializableImpl<CKOExcelViewInfo>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CKOExcelViewInfo, &CLSID_ExcelViewInfo>,
      public CKOExcelViewInfoProperties {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(ExcelViewInfo)
    DECLARE_GET_CONTROLLING_UNKNOWN()

    BEGIN_COM_MAP(CKOExcelViewInfo)
        COM_INTERFACE_ENTRY(ITVOExcelViewInfo)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    // The objects are never created here, so a compare reads them as held on both sides.
    // Loading sets every member: a missing flag reads false (Dirty too), a missing string empty.
    BEGIN_KO_MEMBERS(CKOExcelViewInfo, ITVOExcelViewInfo)
        KO_OBJECT(GroupPath, ITVOGroupPath, L"GroupPath")
        KO_FLAG(LinkedData, L"LinkedData")
        KO_FLAG(SelectedData, L"SelectedData")
        KO_FLAG(Dirty, L"Dirty")
        KO_OBJECT(SearchFilter, ITVOFilter, L"SearchFilter")
        KO_OBJECT(SearchFields, ITVOFields, L"SearchFields")
        KO_STRING(DestinationSheet, L"Sheet")
        KO_STRING(DestinationTable, L"Table")
        KO_STRING(DestinationRange, L"Range")
    END_KO_MEMBERS()

    virtual ~CKOExcelViewInfo() = default;

    STDMETHOD(SetDestination)(BSTR sheet, BSTR table, BSTR range) override;

    HRESULT CopyOrCompare(ITVOExcelViewInfo* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override;
};

