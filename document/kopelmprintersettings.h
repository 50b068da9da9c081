// The printer name and duplex mode that the print options hand to and take from a printing
// environment.
#pragma once

#include "accessors.h"
#include "atl/atl.h"
#include "cloneable.h"
#include "enum_tag_maps.h"
#include "isxmlserializableimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "member_table.h"
#include "sax_handler_impl.h"
#include "supporterrorinfo.h"
#include "tabulon.h"

struct CKOPelmPrinterSettingsData {
    ATL::CComBSTR m_PrinterName;
    VoPrinterDuplexEnum m_PrinterDuplex = static_cast<VoPrinterDuplexEnum>(0);
};

class CKOPelmPrinterSettings
    : public KOSupportErrorInfoImpl<&IID_ITVOPelmPrinterSettings>,
      public Cloneable<CKOPelmPrinterSettings,
                       ATL::IDispatchImpl<ITVOPelmPrinterSettings, &IID_ITVOPelmPrinterSettings,
                                          &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVOPelmPrinterSettings>,
      public IVOSAXEventHandlerImpl<CKOPelmPrinterSettings>,
      public IVOXmlSerializeImpl<CKOPelmPrinterSettings>,
      public _xml_util::ISXmlSerializableImpl<CKOPelmPrinterSettings>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CKOPelmPrinterSettings, &CLSID_PelmPrinterSettings>,
      public CKOPelmPrinterSettingsData {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(PelmPrinterSettings)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CKOPelmPrinterSettings)
        COM_INTERFACE_ENTRY(ITVOPelmPrinterSettings)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    // Loading sets both: a missing name reads empty; a missing or unknown duplex tag keeps the
    // current value.
    BEGIN_KO_MEMBERS(CKOPelmPrinterSettings, ITVOPelmPrinterSettings)
        KO_STRING(PrinterName, L"PrinterName")
        KO_ENUM(PrinterDuplex, VoPrinterDuplexEnum, ::_xml_util::CPrinterDuplexEnumTagMap, L"PrinterDuplex")
    END_KO_MEMBERS()

    virtual ~CKOPelmPrinterSettings() = default;

    // No children, so the deep flag changes nothing. Printer names are compared with their case.
    HRESULT CopyOrCompare(ITVOPelmPrinterSettings* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override;
};
