// The six texts of a chart and the font, with its colour, of each of its ten text elements. Each
// font colour is made on its first get, with the bold, italic and size of its element.
#include "accessors.h"
#include "atl/atl.h"
#include "cloneable.h"
#include "isxmlserializableimpl.h"
#include "kocharttextoptions.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "member_table.h"
#include "objectmap.h"
#include "sax_handler_impl.h"
#include "tabulon.h"

namespace {
// The lines that a failed font colour and a failed font default are reported with.
constexpr LONG kFontColorLine = 35;
constexpr LONG kFontDefaultsLine = 37;

// What a new font of one text element is set to.
struct FontDefaults {
    bool bold;
    bool italic;
    LONGLONG points;
};
constexpr FontDefaults kTitleFont{true, false, 14};
constexpr FontDefaults kSubtitleFont{false, false, 10};
constexpr FontDefaults kSmallFont{true, true, 8};

// A font colour made through COM straight into member, its font set to the defaults in the order
// bold, italic, size. A failure after the creation leaves the font colour held as far as it got.
void MakeFontColor(ATL::CComPtr<ITVOFontColor>& member, const FontDefaults& defaults) {
    HRESULT hr = CoCreateInstance(CLSID_FontColor, nullptr, KO_CHILD_CLSCTX, IID_ITVOFontColor,
                                  reinterpret_cast<void**>(&member));
    ThrowFormattedError(KO_AT(kFontColorLine), hr, L"FontColor");
    ATL::CComPtr<ITVOFont> font;
    ThrowIfFailedWithErrorInfo(KO_AT(kFontDefaultsLine), member->get_Font(&font));
    if (!font) ThrowIfFailedWithErrorInfo(KO_AT(kFontDefaultsLine), E_POINTER);
    if (defaults.bold) ThrowIfFailedWithErrorInfo(KO_AT(kFontDefaultsLine), font->put_Bold(VARIANT_TRUE));
    if (defaults.italic) ThrowIfFailedWithErrorInfo(KO_AT(kFontDefaultsLine), font->put_Italic(VARIANT_TRUE));
    CY size{};
    size.int64 = defaults.points * 10000;
    ThrowIfFailedWithErrorInfo(KO_AT(kFontDefaultsLine), font->put_Size(size));
}

// The font getter: makes the missing font colour before it looks at out.
HRESULT GetFontColor(ATL::CComPtr<ITVOFontColor>& member, const FontDefaults& defaults, ITVOFontColor** out) {
    if (out) *out = nullptr;
    KO_METHOD_BEGIN
    if (!member) MakeFontColor(member, defaults);
    return KOGetChild(member.p, out);
    KO_METHOD_END
}
}  // namespace

// Every member NULL in a new object.
struct CKOChartTextOptionsProperties {
    ATL::CComBSTR m_Title;
    ATL::CComBSTR m_Subtitle;
    ATL::CComBSTR m_Footnote;
    ATL::CComPtr<ITVOFontColor> m_spTitleFont;
    ATL::CComPtr<ITVOFontColor> m_spSubtitleFont;
    ATL::CComPtr<ITVOFontColor> m_spFootnoteFont;
    ATL::CComBSTR m_GroupTitle;
    ATL::CComBSTR m_SeriesTitle;
    ATL::CComBSTR m_DataTitle;
    ATL::CComPtr<ITVOFontColor> m_spGroupTitleFont;
    ATL::CComPtr<ITVOFontColor> m_spSeriesTitleFont;
    ATL::CComPtr<ITVOFontColor> m_spDataTitleFont;
    ATL::CComPtr<ITVOFontColor> m_spGroupLabelFont;
    ATL::CComPtr<ITVOFontColor> m_spDataLabelFont;
    ATL::CComPtr<ITVOFontColor> m_spSeriesLabelFont;
    ATL::CComPtr<ITVOFontColor> m_spLegendFont;
};

// A text's getter answers NULL for an empty text as well; its setter keeps what it is given.
#define CHART_TEXT_PROPERTY(name)                                                                     \
    STDMETHOD(get_##name)(BSTR * out) override { return KOGetStringNullIfEmpty(m_##name, out); }      \
    STDMETHOD(put_##name)(BSTR value) override { return KOPutString(m_##name, value); }
#define CHART_FONT_PROPERTY(name, defaults)                                                           \
    STDMETHOD(get_##name)(ITVOFontColor * *out) override { return GetFontColor(m_sp##name, defaults, out); } \
    STDMETHOD(put_##name)(ITVOFontColor * value) override { return KOPutChild(m_sp##name, value); }

// No error-info support.
class CKOChartTextOptions
    : public Cloneable<CKOChartTextOptions,
                       ATL::IDispatchImpl<ITVOChartTextOptions, &IID_ITVOChartTextOptions,
                                          &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVOChartTextOptions>,
      public IVOSAXEventHandlerImpl<CKOChartTextOptions>,
      public IVOXmlSerializeImpl<CKOChartTextOptions>,
      public _xml_util::ISXmlSerializableImpl<CKOChartTextOptions>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CKOChartTextOptions, &CLSID_ChartTextOptions>,
      public CKOChartTextOptionsProperties {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(ChartTextOptions)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CKOChartTextOptions)
        COM_INTERFACE_ENTRY(ITVOChartTextOptions)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    virtual ~CKOChartTextOptions() = default;

    CHART_TEXT_PROPERTY(Title)
    CHART_TEXT_PROPERTY(Subtitle)
    CHART_TEXT_PROPERTY(Footnote)
    CHART_FONT_PROPERTY(TitleFont, kTitleFont)
    CHART_FONT_PROPERTY(SubtitleFont, kSubtitleFont)
    CHART_FONT_PROPERTY(FootnoteFont, kSmallFont)
    CHART_TEXT_PROPERTY(GroupTitle)
    CHART_TEXT_PROPERTY(SeriesTitle)
    CHART_TEXT_PROPERTY(DataTitle)
    CHART_FONT_PROPERTY(GroupTitleFont, kSmallFont)
    CHART_FONT_PROPERTY(SeriesTitleFont, kSmallFont)
    CHART_FONT_PROPERTY(DataTitleFont, kSmallFont)
    CHART_FONT_PROPERTY(GroupLabelFont, kSmallFont)
    CHART_FONT_PROPERTY(DataLabelFont, kSmallFont)
    CHART_FONT_PROPERTY(SeriesLabelFont, kSmallFont)
    CHART_FONT_PROPERTY(LegendFont, kSmallFont)

    // Saving creates no font: one never fetched is a null object, and a load without it leaves
    // NULL for the next get to make with its defaults. A copy passes the fonts as held; a compare
    // reads them through both getters, so both sides have all ten afterwards.
    BEGIN_KO_MEMBERS(CKOChartTextOptions, ITVOChartTextOptions)
        KO_STRING_ROW(Title, L"Title")
        KO_STRING_ROW(Subtitle, L"Subtitle")
        KO_STRING_ROW(Footnote, L"Footnote")
        KO_LAZY_OBJECT_ROW(TitleFont, ITVOFontColor, L"TitleFont")
        KO_LAZY_OBJECT_ROW(SubtitleFont, ITVOFontColor, L"SubtitleFont")
        KO_LAZY_OBJECT_ROW(FootnoteFont, ITVOFontColor, L"FootnoteFont")
        KO_STRING_ROW(GroupTitle, L"GroupTitle")
        KO_STRING_ROW(SeriesTitle, L"SeriesTitle")
        KO_STRING_ROW(DataTitle, L"DataTitle")
        KO_LAZY_OBJECT_ROW(GroupTitleFont, ITVOFontColor, L"GroupTitleFont")
        KO_LAZY_OBJECT_ROW(SeriesTitleFont, ITVOFontColor, L"SeriesTitleFont")
        KO_LAZY_OBJECT_ROW(DataTitleFont, ITVOFontColor, L"DataTitleFont")
        KO_LAZY_OBJECT_ROW(GroupLabelFont, ITVOFontColor, L"GroupLabelFont")
        KO_LAZY_OBJECT_ROW(DataLabelFont, ITVOFontColor, L"DataLabelFont")
        KO_LAZY_OBJECT_ROW(SeriesLabelFont, ITVOFontColor, L"SeriesLabelFont")
        KO_LAZY_OBJECT_ROW(LegendFont, ITVOFontColor, L"LegendFont")
    END_KO_MEMBERS()

    HRESULT CopyOrCompare(ITVOChartTextOptions* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_HERE);
    }
};

HRESULT MakeChartTextOptions(ITVOChartTextOptions** out) noexcept {
    if (!out) return E_POINTER;
    *out = nullptr;
    ATL::CComObject<CKOChartTextOptions>* made = nullptr;
    const HRESULT hr = ATL::CComObject<CKOChartTextOptions>::CreateInstance(&made);
    if (FAILED(hr)) return hr;
    *out = made;
    made->AddRef();
    return S_OK;
}

TABULON_OBJECT_ENTRY(ChartTextOptions, CKOChartTextOptions);
