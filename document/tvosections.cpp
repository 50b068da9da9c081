#include "tvosections.h"

#include "objectmap.h"
#include "xml_dom_containers.h"
#include "xml_dom_values.h"

void CTVOSections::ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
    using namespace _xml_util;
    CXmlSerializableVector<ITVOSection> items(m_store.m_coll);
    if (load) {
        ReadXmlContainer(element, L"", L"Section", items, context);
        return;
    }
    WriteVersionAttribute(element, context, kCurrentVersion);
    WriteXmlContainer(element, L"", L"Section", items, context);
}

TABULON_OBJECT_ENTRY(Sections, CTVOSections);
