#include "koexcelviewinfo.h"

#include "copyorcompare.h"
#include "objectmap.h"
#include "xml_dom_objects.h"
#include "xml_dom_values.h"

namespace {
// The line that a bad CopyOrCompare mode is reported with, kept as logs have always shown it.
constexpr int kBadModeLine = 64;
}  // namespace

// The three texts are stored as they come, each as its own setter would.
STDMETHODIMP CKOExcelViewInfo::SetDestination(BSTR sheet, BSTR table, BSTR range) {
    HRESULT hr = put_DestinationSheet(sheet);
    if (SUCCEEDED(hr)) hr = put_DestinationTable(table);
    if (SUCCEEDED(hr)) hr = put_DestinationRange(range);
    return hr;
}

// The objects are never created here, so a compare reads them as held on both sides.
HRESULT CKOExcelViewInfo::CopyOrCompare(ITVOExcelViewInfo* other, VARIANT_BOOL deep, VARIANT_BOOL* equal,
                                        int mode) {
    using I = ITVOExcelViewInfo;
    CopyOrCompareMembers<I> m(other, deep, equal, mode, KO_AT(kBadModeLine));
    m.LazyObject(this, m_spGroupPath.p, &I::get_GroupPath, &I::put_GroupPath);
    m.Flag(m_LinkedData, &I::get_LinkedData, &I::put_LinkedData);
    m.Flag(m_SelectedData, &I::get_SelectedData, &I::put_SelectedData);
    m.Flag(m_Dirty, &I::get_Dirty, &I::put_Dirty);
    m.LazyObject(this, m_spSearchFilter.p, &I::get_SearchFilter, &I::put_SearchFilter);
    m.LazyObject(this, m_spSearchFields.p, &I::get_SearchFields, &I::put_SearchFields);
    m.String(m_DestinationSheet, &I::get_DestinationSheet, &I::put_DestinationSheet);
    m.String(m_DestinationTable, &I::get_DestinationTable, &I::put_DestinationTable);
    m.String(m_DestinationRange, &I::get_DestinationRange, &I::put_DestinationRange);
    return m.Result();
}

// Loading sets every member: a missing flag reads false (Dirty too), a missing string empty.
void CKOExcelViewInfo::ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
    using namespace _xml_util;
    if (load) {
        ReadObjectMember(element, L"GroupPath", context, m_spGroupPath);
        ReadChild(element, L"LinkedData", &m_LinkedData);
        ReadChild(element, L"SelectedData", &m_SelectedData);
        ReadChild(element, L"Dirty", &m_Dirty);
        ReadObjectMember(element, L"SearchFilter", context, m_spSearchFilter);
        ReadObjectMember(element, L"SearchFields", context, m_spSearchFields);
        ReadChild(element, L"Sheet", &m_DestinationSheet.m_str);
        ReadChild(element, L"Table", &m_DestinationTable.m_str);
        ReadChild(element, L"Range", &m_DestinationRange.m_str);
        return;
    }
    WriteVersionAttribute(element, context, kCurrentVersion);
    WriteObjectChild(element, L"GroupPath", m_spGroupPath, context);
    WriteChild(element, L"LinkedData", m_LinkedData);
    WriteChild(element, L"SelectedData", m_SelectedData);
    WriteChild(element, L"Dirty", m_Dirty);
    WriteObjectChild(element, L"SearchFilter", m_spSearchFilter, context);
    WriteObjectChild(element, L"SearchFields", m_spSearchFields, context);
    WriteChild(element, L"Sheet", m_DestinationSheet, context);
    WriteChild(element, L"Table", m_DestinationTable, context);
    WriteChild(element, L"Range", m_DestinationRange, context);
}

TABULON_OBJECT_ENTRY(ExcelViewInfo, CKOExcelViewInfo);
