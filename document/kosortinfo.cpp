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
        ReadLongChild(element, L"GroupNumber", &m_GroupNumber);
        ReadBstrChild(element, L"SortFieldName", &m_SortFieldName.m_str);
        ReadEnumChild(element, L"SortDirection", directionTags, &m_SortDirection);
        return;
    }
    WriteVersionAttribute(element, context, kCurrentVersion);
    WriteLongChild(element, L"GroupNumber", m_GroupNumber);
    WriteBstrChild(element, L"SortFieldName", m_SortFieldName, context);
    WriteEnumChild(element, L"SortDirection", directionTags, m_SortDirection, context);
}

TABULON_OBJECT_ENTRY(SortInfo, CKOSortInfo);
