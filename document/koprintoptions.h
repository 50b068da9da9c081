// The print setup of one report: the saved and current driver, printer and port, the paper, the
// duplex mode, the page's content size and its margins. Besides keeping these it hands them to
// and takes them from the printer-settings and page-settings objects of a printing environment.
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

struct CKOPrintOptionsData {
    ATL::CComBSTR m_SavedDriverName;
    ATL::CComBSTR m_SavedPrinterName;
    ATL::CComBSTR m_SavedPortName;
    ATL::CComBSTR m_SavedPaperName{L"voPaperSizeDefault"};
    ATL::CComBSTR m_DriverName;
    ATL::CComBSTR m_PrinterName;
    ATL::CComBSTR m_PortName;
    ATL::CComPtr<ITVOPageMargins> m_spPageMargins;
    int m_PageContentWidth = 0;
    int m_PageContentHeight = 0;
    VoPaperOrientationEnum m_PaperOrientation = static_cast<VoPaperOrientationEnum>(1);
    VoPaperSizeEnum m_PaperSize = static_cast<VoPaperSizeEnum>(0);
    VoPaperSourceEnum m_PaperSource = static_cast<VoPaperSourceEnum>(15);
    VoPrinterDuplexEnum m_PrinterDuplex = static_cast<VoPrinterDuplexEnum>(0);
    // Kept as given: a stored 1 is answered as 1.
    VARIANT_BOOL m_DissociatePageSizeAndPrinterPaperSize = VARIANT_FALSE;
};

class CKOPrintOptions
    : public KOSupportErrorInfoImpl<&IID_ITVOPrintOptions>,
      public Cloneable<CKOPrintOptions,
                       ATL::IDispatchImpl<ITVOPrintOptions, &IID_ITVOPrintOptions,
                                          &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVOPrintOptions>,
      public IVOSAXEventHandlerImpl<CKOPrintOptions>,
      public IVOXmlSerializeImpl<CKOPrintOptions>,
      public _xml_util::ISXmlSerializableImpl<CKOPrintOptions>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CKOPrintOptions, &CLSID_PrintOptions>,
      public CKOPrintOptionsData {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(PrintOptions)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CKOPrintOptions)
        COM_INTERFACE_ENTRY(ITVOPrintOptions)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY(IVOXmlSerialize)
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    BEGIN_SAX_ELEMENT_MAP(CKOPrintOptions)
        SAX_ELEMENT(L"SavedDriverName", m_SavedDriverName, ::_sax_util::g_SAXBSTRSerializer)
        SAX_ELEMENT(L"SavedPrinterName", m_SavedPrinterName, ::_sax_util::g_SAXBSTRSerializer)
        SAX_ELEMENT(L"SavedPortName", m_SavedPortName, ::_sax_util::g_SAXBSTRSerializer)
        SAX_ELEMENT(L"SavedPaperName", m_SavedPaperName, ::_sax_util::g_SAXBSTRSerializer)
        SAX_ELEMENT(L"DriverName", m_DriverName, ::_sax_util::g_SAXBSTRSerializer)
        SAX_ELEMENT(L"PrinterName", m_PrinterName, ::_sax_util::g_SAXBSTRSerializer)
        SAX_ELEMENT(L"PortName", m_PortName, ::_sax_util::g_SAXBSTRSerializer)
        SAX_ELEMENT_OBJECT(L"PageMargins", m_spPageMargins, ::_sax_util::g_SAXObjectSerializer<ITVOPageMargins>)
        SAX_ELEMENT(L"PageContentWidth", m_PageContentWidth, ::_sax_util::g_SAXIntSerializer)
        SAX_ELEMENT(L"PageContentHeight", m_PageContentHeight, ::_sax_util::g_SAXIntSerializer)
        SAX_ELEMENT_ENUM(L"PaperOrientation", m_PaperOrientation, ::_xml_util::CPaperOrientationEnumTagMap)
        SAX_ELEMENT_ENUM(L"PaperSize", m_PaperSize, ::_xml_util::CPaperSizeEnumTagMap)
        SAX_ELEMENT_ENUM(L"PaperSource", m_PaperSource, ::_xml_util::CPaperSourceEnumTagMap)
        SAX_ELEMENT_ENUM(L"PrinterDuplex", m_PrinterDuplex, ::_xml_util::CPrinterDuplexEnumTagMap)
        SAX_ELEMENT(L"DissociatePageSizeAndPrinterPaperSize", m_DissociatePageSizeAndPrinterPaperSize,
                    ::_sax_util::g_SAXVBoolSerializer)
    END_SAX_ELEMENT_MAP()

    virtual ~CKOPrintOptions() = default;

    STDMETHOD(get_DriverName)(BSTR* out) override { return KOGetString(m_DriverName, out); }
    // Any spelling of the display driver's name is stored as "DISPLAY".
    STDMETHOD(put_DriverName)(BSTR value) override;
    KO_STRING_PROPERTY(PrinterName)
    KO_STRING_PROPERTY(PortName)
    // Never creates page margins.
    STDMETHOD(get_PageMargins)(ITVOPageMargins** out) override { return KOGetChild(m_spPageMargins.p, out); }
    STDMETHOD(put_PageMargins)(ITVOPageMargins* value) override { return KOPutChild(m_spPageMargins, value); }
    KO_VALUE_PROPERTY(PageContentWidth, LONG)
    KO_VALUE_PROPERTY(PageContentHeight, LONG)
    KO_VALUE_PROPERTY(PaperOrientation, VoPaperOrientationEnum)
    KO_VALUE_PROPERTY(PaperSize, VoPaperSizeEnum)
    KO_VALUE_PROPERTY(PaperSource, VoPaperSourceEnum)
    KO_VALUE_PROPERTY(PrinterDuplex, VoPrinterDuplexEnum)
    KO_VALUE_PROPERTY(DissociatePageSizeAndPrinterPaperSize, VARIANT_BOOL)
    KO_STRING_PROPERTY(SavedDriverName)
    KO_STRING_PROPERTY(SavedPrinterName)
    KO_STRING_PROPERTY(SavedPortName)
    KO_STRING_PROPERTY(SavedPaperName)
    // Both objects are the caller's and are required; neither pointer is replaced.
    STDMETHOD(CopyToPrinterSettingsAndPageSettings)(ITVOPelmPrinterSettings** printerSettings,
                                                    ITVOPelmPageSettings** pageSettings) override;
    STDMETHOD(CopyFromPrinterSettingsAndPageSettings)(ITVOPelmPrinterSettings* printerSettings,
                                                      ITVOPelmPageSettings* pageSettings) override;

    HRESULT CopyOrCompare(ITVOPrintOptions* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override;
    // Every member as a child element named as its property.
    void ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context);
};

