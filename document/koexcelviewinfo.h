// One spreadsheet view of a report: the group it shows, how its data is bound and where the
// data goes in the workbook. The data-definition objects are handed in by the caller and only
// carried, copied, compared and persisted here.
#pragma once

#include "accessors.h"
#include "atl/atl.h"
#include "cloneable.h"
#include "isxmlserializableimpl.h"
#include "kotabulon.h"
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
        COM_INTERFACE_ENTRY(IVOXmlSerialize)
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    BEGIN_SAX_ELEMENT_MAP(CKOExcelViewInfo)
        SAX_ELEMENT_OBJECT(L"GroupPath", m_spGroupPath, ::_sax_util::g_SAXObjectSerializer<ITVOGroupPath>)
        SAX_ELEMENT(L"LinkedData", m_LinkedData, ::_sax_util::g_SAXBoolSerializer)
        SAX_ELEMENT(L"SelectedData", m_SelectedData, ::_sax_util::g_SAXBoolSerializer)
        SAX_ELEMENT(L"Dirty", m_Dirty, ::_sax_util::g_SAXBoolSerializer)
        SAX_ELEMENT_OBJECT(L"SearchFilter", m_spSearchFilter, ::_sax_util::g_SAXObjectSerializer<ITVOFilter>)
        SAX_ELEMENT_OBJECT(L"SearchFields", m_spSearchFields, ::_sax_util::g_SAXObjectSerializer<ITVOFields>)
        SAX_ELEMENT(L"Sheet", m_DestinationSheet, ::_sax_util::g_SAXBSTRSerializer)
        SAX_ELEMENT(L"Table", m_DestinationTable, ::_sax_util::g_SAXBSTRSerializer)
        SAX_ELEMENT(L"Range", m_DestinationRange, ::_sax_util::g_SAXBSTRSerializer)
    END_SAX_ELEMENT_MAP()

    virtual ~CKOExcelViewInfo() = default;

    KO_OBJECT_PROPERTY(GroupPath, ITVOGroupPath)
    KO_FLAG_PROPERTY(LinkedData)
    KO_FLAG_PROPERTY(SelectedData)
    KO_FLAG_PROPERTY(Dirty)
    STDMETHOD(SetDestination)(BSTR sheet, BSTR table, BSTR range) override;
    KO_STRING_PROPERTY(DestinationSheet)
    KO_STRING_PROPERTY(DestinationTable)
    KO_STRING_PROPERTY(DestinationRange)
    KO_OBJECT_PROPERTY(SearchFilter, ITVOFilter)
    KO_OBJECT_PROPERTY(SearchFields, ITVOFields)

    HRESULT CopyOrCompare(ITVOExcelViewInfo* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override;
    // "GroupPath", "LinkedData", "SelectedData", "Dirty", "SearchFilter", "SearchFields",
    // "Sheet", "Table" and "Range".
    void ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context);
};

