/*
 * Moves the print setup between the print options and the two objects of a printing environment,
 * one property at a time through the getters and setters of both sides. The two directions are not
 * mirror images: the content size is only taken, never handed over, and a paper size of 256 is not
 * taken. A failing call ends the transfer at that point, and the properties set before it keep
 * their new values.
 */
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
// Counts characters without the terminator, 8 - 1 = 7, to agree with SysStringLen, which does not
// count it either.
constexpr UINT kDisplayDriverLength = UINT(sizeof(kDisplayDriver) / sizeof(kDisplayDriver[0]) - 1);

// Upper-cased without regard to the user's locale and compared ordinally, so that the rule
// gives the same answer on every machine.
bool NamesDisplayDriver(BSTR name) {
    // SysStringLen gives 0 for a NULL BSTR, so NULL and empty names leave at the length test,
    // before the pointer is read. Equal length also means that the copy fills the buffer exactly;
    // it has no room for a terminator, so the calls below must take a count.
    const UINT length = SysStringLen(name);
    if (length != kDisplayDriverLength) return false;
    wchar_t upper[kDisplayDriverLength];
    std::wmemcpy(upper, name, length);
    CharUpperBuffW(upper, length);
    // Thus "Display" matches, while "DISPLAY1" with its 8 characters was already turned away by
    // its length.
    return std::wmemcmp(upper, kDisplayDriver, length) == 0;
}

}  // namespace

STDMETHODIMP CKOPrintOptions::put_DriverName(BSTR value) {
    if (NamesDisplayDriver(value)) return KOPutString(m_DriverName, kDisplayDriver);
    return KOPutString(m_DriverName, value);
}

STDMETHODIMP CKOPrintOptions::CopyToPrinterSettingsAndPageSettings(ITVOPelmPrinterSettings** printerSettings,
                                                                   ITVOPelmPageSettings** pageSettings) {
    // Checked before the first property is written, so that a missing page object does not leave
    // the printer object half updated.
    if (!printerSettings || !*printerSettings || !pageSettings || !*pageSettings) return E_POINTER;
    ITVOPelmPrinterSettings* printer = *printerSettings;
    ITVOPelmPageSettings* page = *pageSettings;
    return KOGuardMethod([&]() -> HRESULT {
        VoPrinterDuplexEnum duplex{};
        ThrowIfFailedWithErrorInfo(KO_HERE, get_PrinterDuplex(&duplex));
        ThrowIfFailedWithErrorInfo(KO_HERE, printer->put_PrinterDuplex(duplex));
        ATL::CComBSTR printerName;
        ThrowIfFailedWithErrorInfo(KO_HERE, get_PrinterName(&printerName));
        ThrowIfFailedWithErrorInfo(KO_HERE, printer->put_PrinterName(printerName));
        VoPaperOrientationEnum orientation{};
        ThrowIfFailedWithErrorInfo(KO_HERE, get_PaperOrientation(&orientation));
        ThrowIfFailedWithErrorInfo(KO_HERE, page->put_PaperOrientation(orientation));
        VoPaperSizeEnum size{};
        ThrowIfFailedWithErrorInfo(KO_HERE, get_PaperSize(&size));
        ThrowIfFailedWithErrorInfo(KO_HERE, page->put_PaperSize(size));
        VoPaperSourceEnum source{};
        ThrowIfFailedWithErrorInfo(KO_HERE, get_PaperSource(&source));
        ThrowIfFailedWithErrorInfo(KO_HERE, page->put_PaperSource(source));
        // Shared, not cloned: the page settings see later changes to these margins.
        ATL::CComPtr<ITVOPageMargins> margins;
        // The getter does not create margins, so the pointer passed on may be NULL.
        ThrowIfFailedWithErrorInfo(KO_HERE, get_PageMargins(&margins));
        ThrowIfFailedWithErrorInfo(KO_HERE, page->put_PageMargins(margins));
        return S_OK;
    });
}

STDMETHODIMP CKOPrintOptions::CopyFromPrinterSettingsAndPageSettings(ITVOPelmPrinterSettings* printer,
                                                                     ITVOPelmPageSettings* page) {
    if (!printer || !page) return E_POINTER;
    return KOGuardMethod([&]() -> HRESULT {
        VoPrinterDuplexEnum duplex = static_cast<VoPrinterDuplexEnum>(0);
        ThrowIfFailedWithErrorInfo(KO_HERE, printer->get_PrinterDuplex(&duplex));
        ThrowIfFailedWithErrorInfo(KO_HERE, put_PrinterDuplex(duplex));
        ATL::CComBSTR printerName;
        ThrowIfFailedWithErrorInfo(KO_HERE, printer->get_PrinterName(&printerName));
        ThrowIfFailedWithErrorInfo(KO_HERE, put_PrinterName(printerName));
        // Kept for the whole transfer, because the content size below depends on the orientation
        // of the page settings.
        VoPaperOrientationEnum orientation = static_cast<VoPaperOrientationEnum>(0);
        ThrowIfFailedWithErrorInfo(KO_HERE, page->get_PaperOrientation(&orientation));
        ThrowIfFailedWithErrorInfo(KO_HERE, put_PaperOrientation(orientation));
        // A user-defined paper has no size of its own to take; ours stays.
        VoPaperSizeEnum size = static_cast<VoPaperSizeEnum>(0);
        ThrowIfFailedWithErrorInfo(KO_HERE, page->get_PaperSize(&size));
        if (LONG(size) != 256) ThrowIfFailedWithErrorInfo(KO_HERE, put_PaperSize(size));
        // The page settings give the content size of the paper upright; landscape turns it.
        LONG width = 0, height = 0;
        ThrowIfFailedWithErrorInfo(KO_HERE, page->get_PageContentWidth(&width));
        ThrowIfFailedWithErrorInfo(KO_HERE, page->get_PageContentHeight(&height));
        // Orientation 2 swaps the sides: a content size of 600 by 800 is stored as width 800 and
        // height 600. With any other orientation it is stored as 600 by 800.
        const bool landscape = LONG(orientation) == 2;
        ThrowIfFailedWithErrorInfo(KO_HERE, put_PageContentWidth(landscape ? height : width));
        ThrowIfFailedWithErrorInfo(KO_HERE, put_PageContentHeight(landscape ? width : height));
        VoPaperSourceEnum source = static_cast<VoPaperSourceEnum>(7);
        ThrowIfFailedWithErrorInfo(KO_HERE, page->get_PaperSource(&source));
        ThrowIfFailedWithErrorInfo(KO_HERE, put_PaperSource(source));
        ATL::CComPtr<ITVOPageMargins> margins;
        ThrowIfFailedWithErrorInfo(KO_HERE, page->get_PageMargins(&margins));
        ThrowIfFailedWithErrorInfo(KO_HERE, put_PageMargins(margins));
        return S_OK;
    });
}

HRESULT CKOPrintOptions::CopyOrCompare(ITVOPrintOptions* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) {
    return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_HERE);
}

TABULON_OBJECT_ENTRY(PrintOptions, CKOPrintOptions);
