// A chart on a report: the report-object part, the chart definition (which data it shows; a
// cross-tab chart definition may stand in its place) and the chart style (how it is drawn). The
// report area and the group it stands in are kept packed in the section code.
#include <cstdint>

#include "itvoreportobjectimpl.h"
#include "objectmap.h"

namespace {
// The lines that failed creations of the definition and the style are reported with.
constexpr LONG kChartDefinitionLine = 98;
constexpr LONG kChartStyleLine = 104;

// A section code as area, inner number and group: c = area * 6000 + inner * 50 + group in the
// group header and footer areas (3 and 5), c = area * 6000 + inner elsewhere. Divisions
// truncate toward zero and remainders take the dividend's sign.
struct PackedSection {
    LONG area, inner, group;
};
constexpr bool IsGroupArea(LONG area) { return area == voAreaSectionKindGroupHeader || area == voAreaSectionKindGroupFooter; }

PackedSection Unpack(LONG code) {
    const LONG area = code / 6000;
    if (IsGroupArea(area)) return {area, (code / 50) % 120, code % 50};
    return {area, LONG(int64_t(code) - int64_t(area) * 6000), 0};
}
// Packed in 64 bits, kept to the low 32 bits.
LONG Pack(int64_t area, int64_t inner, int64_t group) {
    return LONG(uint32_t(uint64_t(area * 6000 + inner * 50 + group)));
}
LONG PackPlain(int64_t area, int64_t inner) { return LONG(uint32_t(uint64_t(area * 6000 + inner))); }
}  // namespace

using CKOChartObjectPart = ITVOReportObjectImpl<voReportObjectKindChart, ITVOChartObject>;

struct CKOChartObjectProperties {
    ATL::CComPtr<ITVOChartDefinition> m_spChartDefinition;
    ATL::CComPtr<ITVOChartStyle> m_spChartStyle;
};

// No error-info support.
class CKOChartObject : public KOReportObject<CKOChartObject, CKOChartObjectPart, &CLSID_ChartObject>,
                       public CKOChartObjectProperties {
public:
    DECLARE_KO_CLASS_NAME(ChartObject)

    // A new chart stands 5760 by 2880 twips.
    CKOChartObject() {
        m_Width = 5760;
        m_Height = 2880;
    }

    BEGIN_COM_MAP(CKOChartObject)
        COM_INTERFACE_ENTRY(ITVOChartObject)
        COM_INTERFACE_ENTRY(ITVOReportObject)
        COM_INTERFACE_ENTRY(IDispatch)
        KO_REPORT_OBJECT_COM_MAP_TAIL()
    END_COM_MAP()

    // Area and group travel inside the section code. Saving makes neither child: a missing one
    // is a null object; the "xsi:type" of a loaded definition decides its class. A copy passes
    // the children as held (a deep one clones them, keeping their classes); a compare reads them
    // through both getters.
    BEGIN_KO_MEMBERS(CKOChartObject, ITVOChartObject)
        KO_BASE_PART(CKOChartObjectPart)
        KO_LAZY_OBJECT_ROW(ChartDefinition, ITVOChartDefinition, L"ChartDefinition")
        KO_LAZY_OBJECT_ROW(ChartStyle, ITVOChartStyle, L"ChartStyle")
    END_KO_MEMBERS()

    STDMETHOD(get_ChartReportArea)(VoAreaSectionKindEnum* out) override {
        if (!out) return E_POINTER;
        *out = VoAreaSectionKindEnum(Unpack(m_SectionCode).area);
        return S_OK;
    }
    // Any area, without a check; the inner number is reduced modulo 120 on the way into a group
    // area.
    STDMETHOD(put_ChartReportArea)(VoAreaSectionKindEnum value) override {
        const PackedSection p = Unpack(m_SectionCode);
        const LONG area = LONG(value);
        m_SectionCode = IsGroupArea(area) ? Pack(area, p.inner % 120, p.group) : PackPlain(area, p.inner);
        return S_OK;
    }
    STDMETHOD(get_ChartGroupIndex)(LONG* out) override {
        if (!out) return E_POINTER;
        *out = Unpack(m_SectionCode).group;
        return S_OK;
    }
    // Outside the group areas the index is dropped.
    STDMETHOD(put_ChartGroupIndex)(LONG value) override {
        const PackedSection p = Unpack(m_SectionCode);
        if (IsGroupArea(p.area)) m_SectionCode = Pack(p.area, p.inner, value % 50);
        return S_OK;
    }

    // The out pointer is tested first.
    STDMETHOD(get_ChartDefinition)(ITVOChartDefinition** out) override {
        if (!out) return E_POINTER;
        return KOGetOrCreateChild(m_spChartDefinition, CLSID_ChartDefinition, L"ChartDefinition",
                                  KO_AT(kChartDefinitionLine), out);
    }
    STDMETHOD(put_ChartDefinition)(ITVOChartDefinition* value) override { return KOPutChild(m_spChartDefinition, value); }
    // Made before out is tested, so a NULL out still leaves the style in place.
    STDMETHOD(get_ChartStyle)(ITVOChartStyle** out) override {
        return KOGetOrCreateChild(m_spChartStyle, CLSID_ChartStyle, L"ChartStyle", KO_AT(kChartStyleLine), out);
    }
    STDMETHOD(put_ChartStyle)(ITVOChartStyle* value) override { return KOPutChild(m_spChartStyle, value); }

    DECLARE_KO_REPORT_OBJECT_COPY_OR_COMPARE(ITVOChartObject, KO_HERE)
};

TABULON_OBJECT_ENTRY(ChartObject, CKOChartObject);
