#include "kopelmprintersettings.h"

#include "copyorcompare.h"
#include "enum_tag_maps.h"
#include "objectmap.h"
#include "xml_dom_values.h"
#include "xml_names.h"

// No children, so the deep flag changes nothing. Printer names are compared with their case.
HRESULT CKOPelmPrinterSettings::CopyOrCompare(ITVOPelmPrinterSettings* other, VARIANT_BOOL deep, VARIANT_BOOL* equal,
                                              int mode) {
    CopyOrCompareMembers<ITVOPelmPrinterSettings> members(other, deep, equal, mode, KO_HERE);
    members.String(m_PrinterName, &ITVOPelmPrinterSettings::get_PrinterName,
                   &ITVOPelmPrinterSettings::put_PrinterName);
    members.Value(m_PrinterDuplex, &ITVOPelmPrinterSettings::get_PrinterDuplex,
                  &ITVOPelmPrinterSettings::put_PrinterDuplex);
    return members.Result();
}

// A missing or unknown duplex tag keeps the current value.
void CKOPelmPrinterSettings::ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
    using namespace _xml_util;
    const CEnumXmlTag& duplexTags = CPrinterDuplexEnumTagMap::Instance();
    if (load) {
        ReadChild(element, L"PrinterName", &m_PrinterName.m_str);
        ReadChild(element, L"PrinterDuplex", &m_PrinterDuplex, AsTag{duplexTags});
        return;
    }
    WriteVersionAttribute(element, context, kCurrentVersion);
    WriteChild(element, L"PrinterName", m_PrinterName, context);
    WriteChild(element, L"PrinterDuplex", m_PrinterDuplex, AsTag{duplexTags}, context);
}

TABULON_OBJECT_ENTRY(PelmPrinterSettings, CKOPelmPrinterSettings);
