// The data definition: its field, group and sort collections and its three filters, each
// created on first get.
#pragma once

#include "groups.h"

class CDataDefinition : public CDDObject<CDataDefinition, ITVODataDefinition, &CLSID_DataDefinition> {
public:
    DECLARE_SIBLING_CLASS(DataDefinition)
    SIBLING_COM_MAP(CDataDefinition, ITVODataDefinition)

    // A plain copy: references of the copied items still point at copies of the referenced
    // objects, not at the target's own (the field re-binding does that).
    BEGIN_KO_MEMBERS(CDataDefinition, ITVODataDefinition)
        DD_OWNED_CHILD(SummaryFields, ITVOFields, CLSID_Fields, L"SummaryFields")
        DD_OWNED_CHILD(Groups, ITVOGroups, CLSID_Groups, L"Groups")
        DD_OWNED_CHILD(Sorts, ITVOSorts, CLSID_Sorts, L"Sorts")
        DD_OWNED_CHILD(FormulaFields, ITVOFields, CLSID_Fields, L"FormulaFields")
        DD_OWNED_CHILD(ParameterFields, ITVOFields, CLSID_Fields, L"ParameterFields")
        DD_OWNED_CHILD(RecordFilter, ITVOFilter, CLSID_Filter, L"RecordFilter")
        DD_OWNED_CHILD(GroupFilter, ITVOFilter, CLSID_Filter, L"GroupFilter")
        DD_OWNED_CHILD(RunningTotalFields, ITVOFields, CLSID_Fields, L"RunningTotalFields")
        DD_OWNED_CHILD(SavedDataFilter, ITVOFilter, CLSID_Filter, L"SavedDataFilter")
    END_KO_MEMBERS()

    SIBLING_MEMBERWISE_COPY_OR_COMPARE(ITVODataDefinition)

private:
    ::ATL::CComPtr<ITVOFields> m_spSummaryFields;
    ::ATL::CComPtr<ITVOGroups> m_spGroups;
    ::ATL::CComPtr<ITVOSorts> m_spSorts;
    ::ATL::CComPtr<ITVOFields> m_spFormulaFields;
    ::ATL::CComPtr<ITVOFields> m_spParameterFields;
    ::ATL::CComPtr<ITVOFilter> m_spRecordFilter;
    ::ATL::CComPtr<ITVOFilter> m_spGroupFilter;
    ::ATL::CComPtr<ITVOFields> m_spRunningTotalFields;
    ::ATL::CComPtr<ITVOFilter> m_spSavedDataFilter;
};
