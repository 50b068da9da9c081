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
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    virtual ~CKOPrintOptions() = default;

    // Every member as a child element named as its property. Loading stores the driver name as
    // read, without the setter's rule; a missing string reads empty, a missing number 0, and a
    // missing or unknown tag keeps the member. The copy goes through the target's setters, so
    // the driver name takes the display-driver rule there.
    BEGIN_KO_MEMBERS(CKOPrintOptions, ITVOPrintOptions)
        KO_STRING(SavedDriverName, L"SavedDriverName", KONullAsEmpty)
        KO_STRING(SavedPrinterName, L"SavedPrinterName", KONullAsEmpty)
        KO_STRING(SavedPortName, L"SavedPortName", KONullAsEmpty)
        KO_STRING(SavedPaperName, L"SavedPaperName", KONullAsEmpty)
        KO_STRING_ROW(DriverName, L"DriverName", KONullAsEmpty)
        KO_STRING(PrinterName, L"PrinterName", KONullAsEmpty)
        KO_STRING(PortName, L"PortName", KONullAsEmpty)
        // Never creates page margins.
        KO_OBJECT(PageMargins, ITVOPageMargins, L"PageMargins")
        KO_LONG(PageContentWidth, LONG, L"PageContentWidth")
        KO_LONG(PageContentHeight, LONG, L"PageContentHeight")
        KO_ENUM(PaperOrientation, VoPaperOrientationEnum, ::_xml_util::CPaperOrientationEnumTagMap, L"PaperOrientation")
        KO_ENUM(PaperSize, VoPaperSizeEnum, ::_xml_util::CPaperSizeEnumTagMap, L"PaperSize")
        KO_ENUM(PaperSource, VoPaperSourceEnum, ::_xml_util::CPaperSourceEnumTagMap, L"PaperSource")
        KO_ENUM(PrinterDuplex, VoPrinterDuplexEnum, ::_xml_util::CPrinterDuplexEnumTagMap, L"PrinterDuplex")
        KO_VBOOL(DissociatePageSizeAndPrinterPaperSize, L"DissociatePageSizeAndPrinterPaperSize")
    END_KO_MEMBERS()

    STDMETHOD(get_DriverName)(BSTR* out) override { return KOGetString(m_DriverName, out); }
    // Any spelling of the display driver's name is stored as "DISPLAY".
    STDMETHOD(put_DriverName)(BSTR value) override;
    // Both objects are the caller's and are required; neither pointer is replaced.
    STDMETHOD(CopyToPrinterSettingsAndPageSettings)(ITVOPelmPrinterSettings** printerSettings,
                                                    ITVOPelmPageSettings** pageSettings) override;
    STDMETHOD(CopyFromPrinterSettingsAndPageSettings)(ITVOPelmPrinterSettings* printerSettings,
                                                      ITVOPelmPageSettings* pageSettings) override;

    HRESULT CopyOrCompare(ITVOPrintOptions* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override;
};

