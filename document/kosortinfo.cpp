#include "kosortinfo.h"

#include "copyorcompare.h"
#include "objectmap.h"
#include "xml_dom_values.h"

// No children: the deep flag changes nothing.
HRESULT CKOSortInfo::CopyOrCompare(ITVOSortInfo* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) {
    CopyOrCompareMembers<ITVOSortInfo> members(other, deep, equal, mode, KO_HERE);
    members.Value(m_GroupNumber, &ITVOSortInfo::get_GroupNumber, &ITVOSortInfo::put_GroupNumber);
    members.String(m_SortFieldName, &ITVOSortInfo::get_SortFieldName, &ITVOSortInfo::put_SortFieldName);
    members.Value(m_SortDirection, &ITVOSortInfo::get_SortDirection, &ITVOSortInfo::put_SortDirection);
    return members.Result();
}

// A direction that is missing, nil or no tag keeps its current value; a missing field name
// reads as an empty text.
void CKOSortInfo::ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
    using namespace _xml_util;
    const CEnumXmlTag& directionTags = CSortDirectionEnumTagMap::Instance();
    if (load) {
        ReadChild(element, L"GroupNumber", &m_GroupNumber);
        ReadChild(element, L"SortFieldName", &m_SortFieldName.m_str);
        ReadChild(element, L"SortDirection", &m_SortDirection, AsTag{directionTags});
        return;
    }
    WriteVersionAttribute(element, context, kCurrentVersion);
    WriteChild(element, L"GroupNumber", m_GroupNumber);
    WriteChild(element, L"SortFieldName", m_SortFieldName, context);
    WriteChild(element, L"SortDirection", m_SortDirection, AsTag{directionTags}, context);
}

TABULON_OBJECT_ENTRY(SortInfo, CKOSortInfo);
