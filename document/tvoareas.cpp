#include "tvoareas.h"

#include "objectmap.h"
#include "xml_dom_containers.h"
#include "xml_dom_values.h"

void CTVOAreas::ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
    using namespace _xml_util;
    CXmlSerializableVector<ITVOArea> items(m_store.m_coll);
    if (load) {
        ReadXmlContainer(element, L"", L"Area", items, context);
        return;
    }
    WriteVersionAttribute(element, context, kCurrentVersion);
    WriteXmlContainer(element, L"", L"Area", items, context);
}

TABULON_OBJECT_ENTRY(Areas, CTVOAreas);
