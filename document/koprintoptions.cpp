#include "koprintoptions.h"

#include <cwchar>

#include "copyorcompare.h"
#include "ko_error_x.h"
#include "objectmap.h"
#include "xml_dom_objects.h"
#include "xml_dom_values.h"
#include "xml_names.h"

namespace {

constexpr wchar_t kDisplayDriver[] = L"DISPLAY";
constexpr UINT kDisplayDriverLength = UINT(sizeof(kDisplayDriver) / sizeof(kDisplayDriver[0]) - 1);

// Upper-cased without regard to the user's locale and compared ordinally, so that the rule
// gives the same answer on every machine.
bool NamesDisplayDriver(BSTR name) {
    const UINT length = SysStringLen(name);
    if (length != kDisplayDriverLength) return false;
    wchar_t upper[kDisplayDriverLength];
    std::wmemcpy(upper, name, length);
    CharUpperBuffW(upper, length);
    return std::wmemcmp(upper, kDisplayDriver, length) == 0;
}

}  // namespace

STDMETHODIMP CKOPrintOptions::put_DriverName(BSTR value) {
    if (NamesDisplayDriver(value)) return KOPutString(m_DriverName, kDisplayDriver);
    return KOPutString(m_DriverName, value);
}

STDMETHODIMP CKOPrintOptions::CopyToPrinterSettingsAndPageSettings(ITVOPelmPrinterSettings** printerSettings,
                                                                   ITVOPelmPageSettings** pageSettings) {
    if (!printerSettings || !*printerSettings || !pageSettings || !*pageSettings) return E_POINTER;
    ITVOPelmPrinterSettings* printer = *printerSettings;
    ITVOPelmPageSettings* page = *pageSettings;
    return KOGuardMethod([&]() -> HRESULT {
        VoPrinterDuplexEnum duplex{};
        ThrowIfFailedWithErrorInfo(__FILE__, __LINE__, get_PrinterDuplex(&duplex));
        ThrowIfFailedWithErrorInfo(__FILE__, __LINE__, printer->put_PrinterDuplex(duplex));
        ATL::CComBSTR printerName;
        ThrowIfFailedWithErrorInfo(__FILE__, __LINE__, get_PrinterName(&printerName));
        ThrowIfFailedWithErrorInfo(__FILE__, __LINE__, printer->put_PrinterName(printerName));
        VoPaperOrientationEnum orientation{};
        ThrowIfFailedWithErrorInfo(__FILE__, __LINE__, get_PaperOrientation(&orientation));
        ThrowIfFailedWithErrorInfo(__FILE__, __LINE__, page->put_PaperOrientation(orientation));
        VoPaperSizeEnum size{};
        ThrowIfFailedWithErrorInfo(__FILE__, __LINE__, get_PaperSize(&size));
        ThrowIfFailedWithErrorInfo(__FILE__, __LINE__, page->put_PaperSize(size));
        VoPaperSourceEnum source{};
        ThrowIfFailedWithErrorInfo(__FILE__, __LINE__, get_PaperSource(&source));
        ThrowIfFailedWithErrorInfo(__FILE__, __LINE__, page->put_PaperSource(source));
        // Shared, not cloned: the page settings see later changes to these margins.
        ATL::CComPtr<ITVOPageMargins> margins;
        ThrowIfFailedWithErrorInfo(__FILE__, __LINE__, get_PageMargins(&margins));
        ThrowIfFailedWithErrorInfo(__FILE__, __LINE__, page->put_PageMargins(margins));
        return S_OK;
    });
}

STDMETHODIMP CKOPrintOptions::CopyFromPrinterSettingsAndPageSettings(ITVOPelmPrinterSettings* printer,
                                                                     ITVOPelmPageSettings* page) {
    if (!printer || !page) return E_POINTER;
    return KOGuardMethod([&]() -> HRESULT {
        VoPrinterDuplexEnum duplex = static_cast<VoPrinterDuplexEnum>(0);
        ThrowIfFailedWithErrorInfo(__FILE__, __LINE__, printer->get_PrinterDuplex(&duplex));
        ThrowIfFailedWithErrorInfo(__FILE__, __LINE__, put_PrinterDuplex(duplex));
        ATL::CComBSTR printerName;
        ThrowIfFailedWithErrorInfo(__FILE__, __LINE__, printer->get_PrinterName(&printerName));
        ThrowIfFailedWithErrorInfo(__FILE__, __LINE__, put_PrinterName(printerName));
        VoPaperOrientationEnum orientation = static_cast<VoPaperOrientationEnum>(0);
        ThrowIfFailedWithErrorInfo(__FILE__, __LINE__, page->get_PaperOrientation(&orientation));
        ThrowIfFailedWithErrorInfo(__FILE__, __LINE__, put_PaperOrientation(orientation));
        // A user-defined paper has no size of its own to take; ours stays.
        VoPaperSizeEnum size = static_cast<VoPaperSizeEnum>(0);
        ThrowIfFailedWithErrorInfo(__FILE__, __LINE__, page->get_PaperSize(&size));
        if (LONG(size) != 256) ThrowIfFailedWithErrorInfo(__FILE__, __LINE__, put_PaperSize(size));
        // The page settings give the content size of the paper upright; landscape turns it.
        LONG width = 0, height = 0;
        ThrowIfFailedWithErrorInfo(__FILE__, __LINE__, page->get_PageContentWidth(&width));
        ThrowIfFailedWithErrorInfo(__FILE__, __LINE__, page->get_PageContentHeight(&height));
        const bool landscape = LONG(orientation) == 2;
        ThrowIfFailedWithErrorInfo(__FILE__, __LINE__, put_PageContentWidth(landscape ? height : width));
        ThrowIfFailedWithErrorInfo(__FILE__, __LINE__, put_PageContentHeight(landscape ? width : height));
        VoPaperSourceEnum source = static_cast<VoPaperSourceEnum>(7);
        ThrowIfFailedWithErrorInfo(__FILE__, __LINE__, page->get_PaperSource(&source));
        ThrowIfFailedWithErrorInfo(__FILE__, __LINE__, put_PaperSource(source));
        ATL::CComPtr<ITVOPageMargins> margins;
        ThrowIfFailedWithErrorInfo(__FILE__, __LINE__, page->get_PageMargins(&margins));
        ThrowIfFailedWithErrorInfo(__FILE__, __LINE__, put_PageMargins(margins));
        return S_OK;
    });
}

// The driver name goes through the target's setter and so through its display-driver rule.
HRESULT CKOPrintOptions::CopyOrCompare(ITVOPrintOptions* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) {
    using I = ITVOPrintOptions;
    CopyOrCompareMembers<I> m(other, deep, equal, mode, KO_HERE);
    m.String(m_SavedDriverName, &I::get_SavedDriverName, &I::put_SavedDriverName);
    m.String(m_SavedPrinterName, &I::get_SavedPrinterName, &I::put_SavedPrinterName);
    m.String(m_SavedPortName, &I::get_SavedPortName, &I::put_SavedPortName);
    m.String(m_SavedPaperName, &I::get_SavedPaperName, &I::put_SavedPaperName);
    m.String(m_DriverName, &I::get_DriverName, &I::put_DriverName);
    m.String(m_PrinterName, &I::get_PrinterName, &I::put_PrinterName);
    m.String(m_PortName, &I::get_PortName, &I::put_PortName);
    m.Object(m_spPageMargins.p, &I::get_PageMargins, &I::put_PageMargins);
    m.Value(m_PageContentWidth, &I::get_PageContentWidth, &I::put_PageContentWidth);
    m.Value(m_PageContentHeight, &I::get_PageContentHeight, &I::put_PageContentHeight);
    m.Value(m_PaperOrientation, &I::get_PaperOrientation, &I::put_PaperOrientation);
    m.Value(m_PaperSize, &I::get_PaperSize, &I::put_PaperSize);
    m.Value(m_PaperSource, &I::get_PaperSource, &I::put_PaperSource);
    m.Value(m_PrinterDuplex, &I::get_PrinterDuplex, &I::put_PrinterDuplex);
    m.Flag(m_DissociatePageSizeAndPrinterPaperSize, &I::get_DissociatePageSizeAndPrinterPaperSize,
           &I::put_DissociatePageSizeAndPrinterPaperSize);
    return m.Result();
}

// Loading stores the driver name as read, without the setter's rule; a missing string reads
// empty, a missing number 0, and a missing or unknown tag keeps the member.
void CKOPrintOptions::ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
    using namespace _xml_util;
    auto text = [&](const wchar_t* name, ATL::CComBSTR& member) {
        if (load)
            ReadChild(element, name, &member.m_str);
        else if (!member && !ContextOmitsEmptyValues(context))
            WriteChild(element, name, ATL::CComBSTR(L""), context);  // NULL is written as empty text
        else
            WriteChild(element, name, member, context);
    };
    auto number = [&](const wchar_t* name, int& member) {
        if (load) {
            LONG value = member;
            ReadChild(element, name, &value);
            member = value;
        } else {
            WriteChild(element, name, member);
        }
    };
    auto tag = [&](const wchar_t* name, const CEnumXmlTag& tags, auto& member) {
        if (load)
            ReadChild(element, name, &member, AsTag{tags});
        else
            WriteChild(element, name, member, AsTag{tags}, context);
    };

    if (!load) WriteVersionAttribute(element, context, kCurrentVersion);
    text(L"SavedDriverName", m_SavedDriverName);
    text(L"SavedPrinterName", m_SavedPrinterName);
    text(L"SavedPortName", m_SavedPortName);
    text(L"SavedPaperName", m_SavedPaperName);
    text(L"DriverName", m_DriverName);
    text(L"PrinterName", m_PrinterName);
    text(L"PortName", m_PortName);
    if (load)
        ReadObjectMember(element, L"PageMargins", context, m_spPageMargins);
    else
        WriteObjectChild(element, L"PageMargins", m_spPageMargins, context);
    number(L"PageContentWidth", m_PageContentWidth);
    number(L"PageContentHeight", m_PageContentHeight);
    tag(L"PaperOrientation", CPaperOrientationEnumTagMap::Instance(), m_PaperOrientation);
    tag(L"PaperSize", CPaperSizeEnumTagMap::Instance(), m_PaperSize);
    tag(L"PaperSource", CPaperSourceEnumTagMap::Instance(), m_PaperSource);
    tag(L"PrinterDuplex", CPrinterDuplexEnumTagMap::Instance(), m_PrinterDuplex);
    if (load)
        ReadChild(element, L"DissociatePageSizeAndPrinterPaperSize", &m_DissociatePageSizeAndPrinterPaperSize, AsVariantBool{});
    else
        WriteChild(element, L"DissociatePageSizeAndPrinterPaperSize", m_DissociatePageSizeAndPrinterPaperSize, AsVariantBool{});
}

TABULON_OBJECT_ENTRY(PrintOptions, CKOPrintOptions);
