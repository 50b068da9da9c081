#include "koexcelviewinfos.h"

#include "objectmap.h"
#include "xml_dom_containers.h"
#include "xml_dom_values.h"

void CKOExcelViewInfos::ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
    using namespace _xml_util;
    CXmlSerializableVector<ITVOExcelViewInfo> items(m_store.m_coll);
    if (load) {
        ReadXmlContainer(element, L"", L"ViewInfo", items, context);
        return;
    }
    WriteVersionAttribute(element, context, kCurrentVersion);
    WriteXmlContainer(element, L"", L"ViewInfo", items, context);
}

TABULON_OBJECT_ENTRY(ExcelViewInfos, CKOExcelViewInfos);
