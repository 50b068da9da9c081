#include "koreportobjects.h"

#include "objectmap.h"
#include "xml_dom_containers.h"
#include "xml_dom_values.h"

void CKOReportObjects::ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
    using namespace _xml_util;
    CXmlSerializableVector<ITVOReportObject> items(m_store.m_coll);
    if (load) {
        ReadXmlContainer(element, L"", L"ReportObject", items, context);
        return;
    }
    WriteVersionAttribute(element, context, kCurrentVersion);
    WriteXmlContainer(element, L"", L"ReportObject", items, context);
}

TABULON_OBJECT_ENTRY(ReportObjects, CKOReportObjects);
