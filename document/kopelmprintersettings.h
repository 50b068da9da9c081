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
        COM_INTERFACE_ENTRY(IVOXmlSerialize)
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    BEGIN_SAX_ELEMENT_MAP(CKOPelmPrinterSettings)
        SAX_ELEMENT(L"PrinterName", m_PrinterName, ::_sax_util::g_SAXBSTRSerializer)
        SAX_ELEMENT_ENUM(L"PrinterDuplex", m_PrinterDuplex, ::_xml_util::CPrinterDuplexEnumTagMap)
    END_SAX_ELEMENT_MAP()

    virtual ~CKOPelmPrinterSettings() = default;

    STDMETHOD(get_PrinterName)(BSTR* out) override { return KOGetString(m_PrinterName, out); }
    STDMETHOD(put_PrinterName)(BSTR value) override { return KOPutString(m_PrinterName, value); }
    STDMETHOD(get_PrinterDuplex)(VoPrinterDuplexEnum* out) override { return KOGetValue(m_PrinterDuplex, out); }
    STDMETHOD(put_PrinterDuplex)(VoPrinterDuplexEnum value) override { return KOPutValue(m_PrinterDuplex, value); }

    HRESULT CopyOrCompare(ITVOPelmPrinterSettings* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override;
    // "PrinterName" and "PrinterDuplex" (as its tag).
    void ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context);
};
