// The part that the chart definition and the cross-tab chart definition share: the kind of data
// a chart shows and its two field lists, the condition fields (when a point is plotted) and the
// data fields (what is plotted). X is the class, which names the source file that a failed
// creation of a field list reports (X::kFieldsSite); I is the class interface. Everything here
// speaks ITVOChartDefinition, so the two classes meet through it.
#pragma once

#include "accessors.h"
#include "atl/atl.h"
#include "enum_tag_maps.h"
#include "member_table.h"
#include "sax_element_map.h"
#include "tabulon.h"

// Where a class reports a failed creation of its field lists.
struct KOSourceSite {
    const char* file;
    LONG line;
};

struct ITVOChartDefinitionImplData {
    ATL::CComPtr<ITVOFields> m_spConditionFields;
    ATL::CComPtr<ITVOFields> m_spDataFields;
    VoChartTypeEnum m_ChartType = voChartTypeGroup;
};

template <class X, class I>
class ITVOChartDefinitionImpl
    : public ATL::IDispatchImpl<I, &::InterfaceIID<I>::value, &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
      public ITVOChartDefinitionImplData,
      public CSAXElementMapImpl<ITVOChartDefinitionImpl<X, I>> {
public:
    // Each class reaches these rows through its KO_BASE_PART row (its own copy of the SAX map
    // through a chain entry). Saving creates no field list: a missing one is a null object, and
    // a load without it leaves NULL for the next get to create. A copy passes the lists as held;
    // a compare reads them through both getters, so both sides have them afterwards, and the
    // lists' own Equals decides.
    BEGIN_KO_MEMBERS(ITVOChartDefinitionImpl, ITVOChartDefinition)
        KO_ENUM(ChartType, VoChartTypeEnum, _xml_util::CChartTypeEnumTagMap, L"ChartType")
        KO_LAZY_OBJECT_ROW(ConditionFields, ITVOFields, L"ConditionFields")
        KO_LAZY_OBJECT_ROW(DataFields, ITVOFields, L"DataFields")
    END_KO_MEMBERS()

    // Created before out is tested, so a NULL out still leaves the list in place.
    STDMETHOD(get_ConditionFields)(ITVOFields** out) override { return GetFields(m_spConditionFields, out); }
    STDMETHOD(put_ConditionFields)(ITVOFields* value) override { return KOPutChild(m_spConditionFields, value); }
    STDMETHOD(get_DataFields)(ITVOFields** out) override { return GetFields(m_spDataFields, out); }
    STDMETHOD(put_DataFields)(ITVOFields* value) override { return KOPutChild(m_spDataFields, value); }

protected:
    ~ITVOChartDefinitionImpl() = default;

private:
    static HRESULT GetFields(ATL::CComPtr<ITVOFields>& member, ITVOFields** out) {
        return KOGetOrCreateChild(member, CLSID_Fields, L"Fields", X::kFieldsSite.file, X::kFieldsSite.line, out);
    }
};
