// How a chart is drawn. The automation face carries the type and the text options; every other
// member, and the type again, is on the plain internal face, through which two styles copy and
// compare. The style holds text options from its construction on; its template is only held.
#include <cmath>

#include "accessors.h"
#include "atl/atl.h"
#include "cloneable.h"
#include "enum_tag_maps.h"
#include "isxmlserializableimpl.h"
#include "kocharttextoptions.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "member_table.h"
#include "objectmap.h"
#include "sax_handler_impl.h"
#include "tabulon.h"

// The subtype that goes with type t: the subtypes of types 0 to 10 run in blocks of ten, and a
// subtype outside its type's block becomes the block's first; the unknown type has 1000; every
// other type keeps s.
namespace {
int NormalizeSubtype(int t, int s) noexcept {
    if (t == voChartStyleTypeUnknown) return 1000;
    if (t < 0 || t > 10) return s;
    const int first = 10 * t;
    return (s >= first && s <= first + 9) ? s : first;
}
}  // namespace

// The defaults of a new style; TextOptions and Template start NULL.
struct CKOChartStyleProperties {
    VoChartStyleTypeEnum m_Type = voChartStyleTypeBar;
    int m_Subtype = 0;
    ATL::CComPtr<ITVOChartTextOptions> m_spTextOptions;
    bool m_TextDefaultOption = false;
    VoChartColorEnum m_ChartColor = voChartColorColor;
    bool m_ShowLegend = true;
    VoLegendPositionEnum m_LegendPosition = voLegendPositionUpperRight;
    bool m_IsVerticalBar = true;
    VoBarSizeEnum m_BarSize = voBarSizeLarge;
    VoPieSizeEnum m_PieSize = voPieSizeLarge;
    VoSliceDetachmentEnum m_SliceDetachment = voSliceDetachmentNoDetachment;
    VoMarkerSizeEnum m_MarkerSize = voMarkerSizeSmall;
    VoMarkerShapeEnum m_MarkerShape = voMarkerShapeRectangle;
    VoGridTypeEnum m_GroupAxisXGridLine = voGridTypeNone;
    VoGridTypeEnum m_SeriesAxisGridLine = voGridTypeNone;
    VoGridTypeEnum m_AxisYGridLine = voGridTypeMajor;
    VoGridTypeEnum m_AxisY2GridLine = voGridTypeMajor;
    double m_YMinValue = 0.0;
    double m_YMaxValue = 0.0;
    double m_Y2MinValue = 0.0;
    double m_Y2MaxValue = 0.0;
    double m_SeriesMinValue = 0.0;
    double m_SeriesMaxValue = 0.0;
    VoNumberFormatEnum m_YNumberFormat = voNumberFormatNoDecimal;
    VoNumberFormatEnum m_Y2NumberFormat = voNumberFormatNoDecimal;
    VoNumberFormatEnum m_SeriesNumberFormat = voNumberFormatNoDecimal;
    bool m_YAutoRange = true;
    bool m_Y2AutoRange = true;
    bool m_SeriesAutoRange = true;
    bool m_YAutoScale = false;
    bool m_Y2AutoScale = false;
    bool m_SeriesAutoScale = false;
    VoDivisionMethodEnum m_YDivisionMethod = voDivisionMethodAutomatic;
    VoDivisionMethodEnum m_Y2DivisionMethod = voDivisionMethodAutomatic;
    VoDivisionMethodEnum m_SeriesDivisionMethod = voDivisionMethodAutomatic;
    int m_YManualDivision = 1;
    int m_Y2ManualDivision = 1;
    int m_SeriesManualDivision = 1;
    VoChartDataPointEnum m_ChartDataPoint = voChartDataPointNone;
    VoNumberFormatEnum m_DataValueNumberFormat = voNumberFormatNoDecimal;
    VoViewingAngleEnum m_ViewingAngle = voViewingAngleStandard;
    VoLegendLayoutEnum m_LegendLayout = voLegendLayoutPercentage;
    ATL::CComPtr<ITVOStorageObject> m_spTemplate;
};

// The plain face: every member but the text options. Type goes to the class's own getter and
// setter, which the automation face shares.
class ITVOChartStyleInternalImpl : public ITVOChartStyleInternal {};

// A plain store of a member of the internal face (booleans held as one byte).
#define CHART_STYLE_VALUE(name, type) KO_VALUE_PROPERTY(name, type)
#define CHART_STYLE_FLAG(name) KO_FLAG_PROPERTY(name)

// No error-info support.
class CKOChartStyle
    : public Cloneable<CKOChartStyle,
                       ATL::IDispatchImpl<ITVOChartStyle, &IID_ITVOChartStyle, &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVOChartStyle>,
      public ITVOChartStyleInternalImpl,
      public IVOSAXEventHandlerImpl<CKOChartStyle>,
      public IVOXmlSerializeImpl<CKOChartStyle>,
      public _xml_util::ISXmlSerializableImpl<CKOChartStyle>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CKOChartStyle, &CLSID_ChartStyle>,
      public CKOChartStyleProperties {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(ChartStyle)
    DECLARE_GET_CONTROLLING_UNKNOWN()

    BEGIN_COM_MAP(CKOChartStyle)
        COM_INTERFACE_ENTRY(ITVOChartStyle)
        COM_INTERFACE_ENTRY(ITVOChartStyleInternal)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    // Every way of making a style runs this (Clone too), so a new style holds text options; one
    // whose text options cannot be made is not made either.
    HRESULT FinalConstruct() {
        const HRESULT hr = EnsureTextOptions();
        if (FAILED(hr)) return hr;
        return KOAggregateFreeThreadedMarshaler(GetControllingUnknown(), m_pUnkMarshaler);
    }
    void FinalRelease() { m_pUnkMarshaler.Release(); }
    DECLARE_KO_MARSHALER_MEMBER()

    virtual ~CKOChartStyle() = default;

    // ---- the type, on both faces
    STDMETHOD(get_Type)(VoChartStyleTypeEnum* out) override { return KOGetValue(m_Type, out); }
    // Another type normalises the subtype and drops the template.
    STDMETHOD(put_Type)(VoChartStyleTypeEnum value) override {
        if (value == m_Type) return S_OK;
        m_Type = value;
        m_Subtype = NormalizeSubtype(value, m_Subtype);
        m_spTemplate.Release();
        return S_OK;
    }

    // ---- the automation face
    // Answers what is held (NULL only after a put of NULL); creates nothing.
    STDMETHOD(get_TextOptions)(ITVOChartTextOptions** out) override { return KOGetChild(m_spTextOptions.p, out); }
    STDMETHOD(put_TextOptions)(ITVOChartTextOptions* value) override { return KOPutChild(m_spTextOptions, value); }

    // ---- the internal face
    CHART_STYLE_VALUE(Subtype, int)
    CHART_STYLE_FLAG(TextDefaultOption)
    CHART_STYLE_VALUE(ChartColor, VoChartColorEnum)
    CHART_STYLE_FLAG(ShowLegend)
    CHART_STYLE_VALUE(LegendPosition, VoLegendPositionEnum)
    CHART_STYLE_FLAG(IsVerticalBar)
    CHART_STYLE_VALUE(BarSize, VoBarSizeEnum)
    CHART_STYLE_VALUE(PieSize, VoPieSizeEnum)
    CHART_STYLE_VALUE(SliceDetachment, VoSliceDetachmentEnum)
    CHART_STYLE_VALUE(MarkerSize, VoMarkerSizeEnum)
    CHART_STYLE_VALUE(MarkerShape, VoMarkerShapeEnum)
    CHART_STYLE_VALUE(GroupAxisXGridLine, VoGridTypeEnum)
    CHART_STYLE_VALUE(SeriesAxisGridLine, VoGridTypeEnum)
    CHART_STYLE_VALUE(AxisYGridLine, VoGridTypeEnum)
    CHART_STYLE_VALUE(AxisY2GridLine, VoGridTypeEnum)
    CHART_STYLE_VALUE(YMinValue, double)
    CHART_STYLE_VALUE(YMaxValue, double)
    CHART_STYLE_VALUE(Y2MinValue, double)
    CHART_STYLE_VALUE(Y2MaxValue, double)
    CHART_STYLE_VALUE(SeriesMinValue, double)
    CHART_STYLE_VALUE(SeriesMaxValue, double)
    CHART_STYLE_VALUE(YNumberFormat, VoNumberFormatEnum)
    CHART_STYLE_VALUE(Y2NumberFormat, VoNumberFormatEnum)
    CHART_STYLE_VALUE(SeriesNumberFormat, VoNumberFormatEnum)
    CHART_STYLE_FLAG(YAutoRange)
    CHART_STYLE_FLAG(Y2AutoRange)
    CHART_STYLE_FLAG(SeriesAutoRange)
    CHART_STYLE_FLAG(YAutoScale)
    CHART_STYLE_FLAG(Y2AutoScale)
    CHART_STYLE_FLAG(SeriesAutoScale)
    CHART_STYLE_VALUE(YDivisionMethod, VoDivisionMethodEnum)
    CHART_STYLE_VALUE(Y2DivisionMethod, VoDivisionMethodEnum)
    CHART_STYLE_VALUE(SeriesDivisionMethod, VoDivisionMethodEnum)
    CHART_STYLE_VALUE(YManualDivision, int)
    CHART_STYLE_VALUE(Y2ManualDivision, int)
    CHART_STYLE_VALUE(SeriesManualDivision, int)
    CHART_STYLE_VALUE(ChartDataPoint, VoChartDataPointEnum)
    CHART_STYLE_VALUE(DataValueNumberFormat, VoNumberFormatEnum)
    CHART_STYLE_VALUE(ViewingAngle, VoViewingAngleEnum)
    CHART_STYLE_VALUE(LegendLayout, VoLegendLayoutEnum)
    // A NULL out is a bad argument here.
    STDMETHOD(get_Template)(ITVOStorageObject** out) override {
        if (!out) return E_INVALIDARG;
        return KOGetChild(m_spTemplate.p, out);
    }
    STDMETHOD(put_Template)(ITVOStorageObject* value) override { return KOPutChild(m_spTemplate, value); }

    // Loads store the members as they come (no setter runs, so a loaded type neither changes
    // the subtype nor drops the template); both paths end by making text options where none
    // are held, and a failure to do so fails the load.
    BEGIN_KO_MEMBERS(CKOChartStyle, ITVOChartStyleInternal)
        KO_FIELD_ROW(m_Type, ::ko_kinds::Enum<_xml_util::CChartStyleTypeEnumTagMap>, L"Type")
        KO_FIELD_ROW(m_Subtype, ::ko_kinds::Long, L"Subtype")
        KO_FIELD_ROW(m_spTextOptions, ::ko_kinds::Object<ITVOChartTextOptions>, L"TextOptions")
        KO_FIELD_ROW(m_TextDefaultOption, ::ko_kinds::Flag, L"TextDefaultOption")
        KO_FIELD_ROW(m_ChartColor, ::ko_kinds::Enum<_xml_util::CChartColorEnumTagMap>, L"ChartColor")
        KO_FIELD_ROW(m_ShowLegend, ::ko_kinds::Flag, L"ShowLegend")
        KO_FIELD_ROW(m_LegendPosition, ::ko_kinds::Enum<_xml_util::CLegendPositionEnumTagMap>, L"LegendPosition")
        KO_FIELD_ROW(m_IsVerticalBar, ::ko_kinds::Flag, L"IsVerticalBar")
        KO_FIELD_ROW(m_BarSize, ::ko_kinds::Enum<_xml_util::CBarSizeEnumTagMap>, L"BarSize")
        KO_FIELD_ROW(m_PieSize, ::ko_kinds::Enum<_xml_util::CPieSizeEnumTagMap>, L"PieSize")
        KO_FIELD_ROW(m_SliceDetachment, ::ko_kinds::Enum<_xml_util::CSliceDetachmentEnumTagMap>, L"SliceDetachment")
        KO_FIELD_ROW(m_MarkerSize, ::ko_kinds::Enum<_xml_util::CMarkerSizeEnumTagMap>, L"MarkerSize")
        KO_FIELD_ROW(m_MarkerShape, ::ko_kinds::Enum<_xml_util::CMarkerShapeEnumTagMap>, L"MarkerShape")
        KO_FIELD_ROW(m_GroupAxisXGridLine, ::ko_kinds::Enum<_xml_util::CGridTypeEnumTagMap>, L"GroupAxisXGridLine")
        KO_FIELD_ROW(m_SeriesAxisGridLine, ::ko_kinds::Enum<_xml_util::CGridTypeEnumTagMap>, L"SeriesAxisGridLine")
        KO_FIELD_ROW(m_AxisYGridLine, ::ko_kinds::Enum<_xml_util::CGridTypeEnumTagMap>, L"AxisYGridLine")
        KO_FIELD_ROW(m_AxisY2GridLine, ::ko_kinds::Enum<_xml_util::CGridTypeEnumTagMap>, L"AxisY2GridLine")
        KO_FIELD_ROW(m_YMinValue, ::ko_kinds::Double, L"YMinValue")
        KO_FIELD_ROW(m_YMaxValue, ::ko_kinds::Double, L"YMaxValue")
        KO_FIELD_ROW(m_Y2MinValue, ::ko_kinds::Double, L"Y2MinValue")
        KO_FIELD_ROW(m_Y2MaxValue, ::ko_kinds::Double, L"Y2MaxValue")
        KO_FIELD_ROW(m_SeriesMinValue, ::ko_kinds::Double, L"SeriesMinValue")
        KO_FIELD_ROW(m_SeriesMaxValue, ::ko_kinds::Double, L"SeriesMaxValue")
        KO_FIELD_ROW(m_YNumberFormat, ::ko_kinds::Enum<_xml_util::CNumberFormatEnumTagMap>, L"YNumberFormat")
        KO_FIELD_ROW(m_Y2NumberFormat, ::ko_kinds::Enum<_xml_util::CNumberFormatEnumTagMap>, L"Y2NumberFormat")
        KO_FIELD_ROW(m_SeriesNumberFormat, ::ko_kinds::Enum<_xml_util::CNumberFormatEnumTagMap>, L"SeriesNumberFormat")
        KO_FIELD_ROW(m_YAutoRange, ::ko_kinds::Flag, L"YAutoRange")
        KO_FIELD_ROW(m_Y2AutoRange, ::ko_kinds::Flag, L"Y2AutoRange")
        KO_FIELD_ROW(m_SeriesAutoRange, ::ko_kinds::Flag, L"SeriesAutoRange")
        KO_FIELD_ROW(m_YAutoScale, ::ko_kinds::Flag, L"YAutoScale")
        KO_FIELD_ROW(m_Y2AutoScale, ::ko_kinds::Flag, L"Y2AutoScale")
        KO_FIELD_ROW(m_SeriesAutoScale, ::ko_kinds::Flag, L"SeriesAutoScale")
        KO_FIELD_ROW(m_YDivisionMethod, ::ko_kinds::Enum<_xml_util::CDivisionMethodEnumTagMap>, L"YDivisionMethod")
        KO_FIELD_ROW(m_Y2DivisionMethod, ::ko_kinds::Enum<_xml_util::CDivisionMethodEnumTagMap>, L"Y2DivisionMethod")
        KO_FIELD_ROW(m_SeriesDivisionMethod, ::ko_kinds::Enum<_xml_util::CDivisionMethodEnumTagMap>,
                     L"SeriesDivisionMethod")
        KO_FIELD_ROW(m_YManualDivision, ::ko_kinds::Long, L"YManualDivision")
        KO_FIELD_ROW(m_Y2ManualDivision, ::ko_kinds::Long, L"Y2ManualDivision")
        KO_FIELD_ROW(m_SeriesManualDivision, ::ko_kinds::Long, L"SeriesManualDivision")
        KO_FIELD_ROW(m_ChartDataPoint, ::ko_kinds::Enum<_xml_util::CChartDataPointEnumTagMap>, L"ChartDataPoint")
        KO_FIELD_ROW(m_DataValueNumberFormat, ::ko_kinds::Enum<_xml_util::CNumberFormatEnumTagMap>,
                     L"DataValueNumberFormat")
        KO_FIELD_ROW(m_ViewingAngle, ::ko_kinds::Enum<_xml_util::CViewingAngleEnumTagMap>, L"ViewingAngle")
        KO_FIELD_ROW(m_LegendLayout, ::ko_kinds::Enum<_xml_util::CLegendLayoutEnumTagMap>, L"LegendLayout")
        KO_FIELD_ROW(m_spTemplate, ::ko_kinds::Object<ITVOStorageObject>, L"Template")
    END_KO_MEMBERS()

    HRESULT ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
        KOExchangeMembers(*this, element, load, context);
        return EnsureTextOptions();
    }

    STDMETHOD(EndElement)(LPCWSTR name) override {
        const HRESULT hr = IVOSAXEventHandlerImpl<CKOChartStyle>::EndElement(name);
        if (FAILED(hr)) return hr;
        const HRESULT made = EnsureTextOptions();
        return FAILED(made) ? made : hr;
    }

    // The text options go first, through the automation face, then every other member through
    // the internal face; an object without it answers E_NOINTERFACE. A copy asks for that face
    // before it touches anything, so such an object is left as it was. The members go in their
    // own order: the type through the target's setter, the subtype and the template after it, so
    // that the copy ends equal.
    HRESULT CopyOrCompare(ITVOChartStyle* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        HRESULT hr = S_OK;
        if (!CopyOrCompareProceed(other, equal, mode, KO_HERE, &hr)) return hr;
        ATL::CComPtr<ITVOChartStyleInternal> internal;
        if (FAILED(other->QueryInterface(IID_ITVOChartStyleInternal, reinterpret_cast<void**>(&internal))))
            internal.Release();
        if (!internal && mode == KOCopyMode) return E_NOINTERFACE;

        CopyOrCompareMembers<ITVOChartStyle> outer(other, deep, equal, mode, KO_HERE);
        outer.Object(m_spTextOptions.p, &ITVOChartStyle::get_TextOptions, &ITVOChartStyle::put_TextOptions);
        if (outer.Done()) return outer.Result();
        if (!internal) return E_NOINTERFACE;

        using I = ITVOChartStyleInternal;
        CopyOrCompareMembers<I> m(internal, deep, equal, mode, KO_HERE);
        m.Flag(m_TextDefaultOption, &I::get_TextDefaultOption, &I::put_TextDefaultOption);
        m.Value(m_Type, &I::get_Type, &I::put_Type);
        m.Value(m_Subtype, &I::get_Subtype, &I::put_Subtype);
        m.Value(m_ChartColor, &I::get_ChartColor, &I::put_ChartColor);
        m.Flag(m_ShowLegend, &I::get_ShowLegend, &I::put_ShowLegend);
        m.Value(m_LegendPosition, &I::get_LegendPosition, &I::put_LegendPosition);
        m.Flag(m_IsVerticalBar, &I::get_IsVerticalBar, &I::put_IsVerticalBar);
        m.Value(m_BarSize, &I::get_BarSize, &I::put_BarSize);
        m.Value(m_PieSize, &I::get_PieSize, &I::put_PieSize);
        m.Value(m_SliceDetachment, &I::get_SliceDetachment, &I::put_SliceDetachment);
        m.Value(m_MarkerSize, &I::get_MarkerSize, &I::put_MarkerSize);
        m.Value(m_MarkerShape, &I::get_MarkerShape, &I::put_MarkerShape);
        m.Value(m_GroupAxisXGridLine, &I::get_GroupAxisXGridLine, &I::put_GroupAxisXGridLine);
        m.Value(m_SeriesAxisGridLine, &I::get_SeriesAxisGridLine, &I::put_SeriesAxisGridLine);
        m.Value(m_AxisYGridLine, &I::get_AxisYGridLine, &I::put_AxisYGridLine);
        m.Value(m_AxisY2GridLine, &I::get_AxisY2GridLine, &I::put_AxisY2GridLine);
        ExactDouble(m, m_YMinValue, &I::get_YMinValue, &I::put_YMinValue);
        ExactDouble(m, m_YMaxValue, &I::get_YMaxValue, &I::put_YMaxValue);
        ExactDouble(m, m_Y2MinValue, &I::get_Y2MinValue, &I::put_Y2MinValue);
        ExactDouble(m, m_Y2MaxValue, &I::get_Y2MaxValue, &I::put_Y2MaxValue);
        ExactDouble(m, m_SeriesMinValue, &I::get_SeriesMinValue, &I::put_SeriesMinValue);
        ExactDouble(m, m_SeriesMaxValue, &I::get_SeriesMaxValue, &I::put_SeriesMaxValue);
        m.Value(m_YNumberFormat, &I::get_YNumberFormat, &I::put_YNumberFormat);
        m.Value(m_Y2NumberFormat, &I::get_Y2NumberFormat, &I::put_Y2NumberFormat);
        m.Value(m_SeriesNumberFormat, &I::get_SeriesNumberFormat, &I::put_SeriesNumberFormat);
        m.Flag(m_YAutoRange, &I::get_YAutoRange, &I::put_YAutoRange);
        m.Flag(m_Y2AutoRange, &I::get_Y2AutoRange, &I::put_Y2AutoRange);
        m.Flag(m_SeriesAutoRange, &I::get_SeriesAutoRange, &I::put_SeriesAutoRange);
        m.Flag(m_YAutoScale, &I::get_YAutoScale, &I::put_YAutoScale);
        m.Flag(m_Y2AutoScale, &I::get_Y2AutoScale, &I::put_Y2AutoScale);
        m.Flag(m_SeriesAutoScale, &I::get_SeriesAutoScale, &I::put_SeriesAutoScale);
        m.Value(m_YDivisionMethod, &I::get_YDivisionMethod, &I::put_YDivisionMethod);
        m.Value(m_Y2DivisionMethod, &I::get_Y2DivisionMethod, &I::put_Y2DivisionMethod);
        m.Value(m_SeriesDivisionMethod, &I::get_SeriesDivisionMethod, &I::put_SeriesDivisionMethod);
        m.Value(m_YManualDivision, &I::get_YManualDivision, &I::put_YManualDivision);
        m.Value(m_Y2ManualDivision, &I::get_Y2ManualDivision, &I::put_Y2ManualDivision);
        m.Value(m_SeriesManualDivision, &I::get_SeriesManualDivision, &I::put_SeriesManualDivision);
        m.Value(m_ChartDataPoint, &I::get_ChartDataPoint, &I::put_ChartDataPoint);
        m.Value(m_DataValueNumberFormat, &I::get_DataValueNumberFormat, &I::put_DataValueNumberFormat);
        m.Value(m_ViewingAngle, &I::get_ViewingAngle, &I::put_ViewingAngle);
        m.Value(m_LegendLayout, &I::get_LegendLayout, &I::put_LegendLayout);
        m.Object(m_spTemplate.p, &I::get_Template, &I::put_Template);
        return m.Result();
    }

private:
    // Text options where none are held, made directly as an object of their class.
    HRESULT EnsureTextOptions() noexcept {
        if (m_spTextOptions) return S_OK;
        return MakeChartTextOptions(&m_spTextOptions);
    }

    // A double compared exactly: a NaN equals nothing, not even a NaN.
    template <class Get, class Put>
    static void ExactDouble(CopyOrCompareMembers<ITVOChartStyleInternal>& m, double mine, Get get, Put put) {
        if (m.Copying() || m.Done()) {
            m.Value(mine, get, put);
            return;
        }
        double theirs = 0.0;
        if (m.Step((m.Other()->*get)(&theirs)).Done()) return;
        m.Same(mine == theirs);
    }
};

TABULON_OBJECT_ENTRY(ChartStyle, CKOChartStyle);
