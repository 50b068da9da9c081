// One paragraph of a text: its elements in reading order, its tab stops, indent and spacing,
// alignment and reading order. Its font colour is its elements': reading it answers the first
// element's, setting it gives every element a copy of its own; the paragraph's own font colour
// is only the answer while it has no element, and is neither persisted, copied nor compared.
#include "atl/atl.h"
#include "cloneable.h"
#include "enum_tag_maps.h"
#include "isxmlserializableimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "member_table.h"
#include "objectmap.h"
#include "sax_handler_impl.h"
#include "source_line.h"
#include "tabulon.h"

namespace {
// The line that reports of a bad CopyOrCompare mode have always named for this class.
constexpr int kBadModeLine = 59;
}  // namespace

struct CTVOParagraphProperties {
    ATL::CComPtr<ITVOTabStops> m_spTabStops;
    ATL::CComPtr<ITVOParagraphElements> m_spParagraphElements;
    ATL::CComPtr<ITVOIndentAndSpacingFormat> m_spIndentAndSpacingFormat;
    VoAlignmentEnum m_Alignment = voAlignmentLeft;
    VoReadingOrderEnum m_ReadingOrder = voReadingOrderLeftToRight;
    ATL::CComPtr<ITVOFontColor> m_spFontColor;
};

// No error-info support.
class CTVOParagraph
    : public Cloneable<CTVOParagraph,
                       ATL::IDispatchImpl<ITVOParagraph, &IID_ITVOParagraph, &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVOParagraph>,
      public IVOSAXEventHandlerImpl<CTVOParagraph>,
      public IVOXmlSerializeImpl<CTVOParagraph>,
      public _xml_util::ISXmlSerializableImpl<CTVOParagraph>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CTVOParagraph, &CLSID_Paragraph>,
      public CTVOParagraphProperties {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(Paragraph)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CTVOParagraph)
        COM_INTERFACE_ENTRY(ITVOParagraph)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    // The elements are "Elements" on both paths. A compare reads the three children through
    // both sides' getters, so each side has them afterwards; a copy hands over what is held. A
    // DOM load empties a missing child; a missing or unknown tag keeps alignment and reading
    // order.
    BEGIN_KO_MEMBERS(CTVOParagraph, ITVOParagraph)
        KO_LAZY_OBJECT_ROW(TabStops, ITVOTabStops, L"TabStops")
        KO_LAZY_OBJECT_ROW(ParagraphElements, ITVOParagraphElements, L"Elements")
        KO_LAZY_OBJECT_ROW(IndentAndSpacingFormat, ITVOIndentAndSpacingFormat, L"IndentAndSpacingFormat")
        KO_ENUM(Alignment, VoAlignmentEnum, ::_xml_util::CAlignmentEnumTagMap, L"Alignment")
        KO_ENUM(ReadingOrder, VoReadingOrderEnum, ::_xml_util::CReadingOrderEnumTagMap, L"ReadingOrder")
    END_KO_MEMBERS()

    // Each child is made before out is tested; a failed creation is answered with
    // "<its text> - <child>".
    STDMETHOD(get_IndentAndSpacingFormat)(ITVOIndentAndSpacingFormat** out) override {
        return KOGetOrCreateChild(m_spIndentAndSpacingFormat, CLSID_IndentAndSpacingFormat, L"IndentAndSpacingFormat",
                                  KO_AT(75), out);
    }
    STDMETHOD(put_IndentAndSpacingFormat)(ITVOIndentAndSpacingFormat* value) override {
        return KOPutChild(m_spIndentAndSpacingFormat, value);
    }
    STDMETHOD(get_ParagraphElements)(ITVOParagraphElements** out) override {
        return KOGetOrCreateChild(m_spParagraphElements, CLSID_ParagraphElements, L"ParagraphElements", KO_AT(102),
                                  out);
    }
    STDMETHOD(put_ParagraphElements)(ITVOParagraphElements* value) override {
        return KOPutChild(m_spParagraphElements, value);
    }
    STDMETHOD(get_TabStops)(ITVOTabStops** out) override {
        return KOGetOrCreateChild(m_spTabStops, CLSID_TabStops, L"TabStops", KO_AT(130), out);
    }
    STDMETHOD(put_TabStops)(ITVOTabStops* value) override { return KOPutChild(m_spTabStops, value); }

    // The first element's font colour (which it makes when it has none); the paragraph's own,
    // made here when missing, while there is no element collection, no element, or a NULL first
    // item. Nothing is created in the element collection. A failure leaves out NULL.
    STDMETHOD(get_FontColor)(ITVOFontColor** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!m_spFontColor) {
            HRESULT hr = CoCreateInstance(CLSID_FontColor, nullptr, KO_CHILD_CLSCTX, IID_ITVOFontColor,
                                          reinterpret_cast<void**>(&m_spFontColor));
            if (FAILED(hr)) return hr;
        }
        ATL::CComPtr<ITVOParagraphElement> first;  // released on every path
        if (m_spParagraphElements) {
            LONG count = 0;
            HRESULT hr = m_spParagraphElements->get_Count(&count);
            if (FAILED(hr)) return hr;
            if (count >= 1) {
                hr = m_spParagraphElements->get_Item(0, &first);
                if (FAILED(hr)) return hr;
            }
        }
        if (first) return first->get_FontColor(out);
        return KOGetChild(m_spFontColor.p, out);
    }
    // Kept as the paragraph's own (shared with the caller); every element gets a deep clone of
    // its own, or NULL. NULL items are passed over; the first failure ends the walk, the
    // elements before it keeping theirs.
    STDMETHOD(put_FontColor)(ITVOFontColor* value) override {
        m_spFontColor = value;
        if (!m_spParagraphElements) return S_OK;
        LONG count = 0;
        HRESULT hr = m_spParagraphElements->get_Count(&count);
        for (LONG i = 0; SUCCEEDED(hr) && i < count; ++i) {
            ATL::CComPtr<ITVOParagraphElement> element;
            hr = m_spParagraphElements->get_Item(i, &element);
            if (FAILED(hr) || !element) continue;
            ATL::CComPtr<ITVOFontColor> copy;
            if (value) hr = value->Clone(VARIANT_TRUE, &copy);
            if (SUCCEEDED(hr)) hr = element->put_FontColor(copy);
        }
        return hr;
    }

    HRESULT CopyOrCompare(ITVOParagraph* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_AT(kBadModeLine));
    }

    virtual ~CTVOParagraph() = default;
};

TABULON_OBJECT_ENTRY(Paragraph, CTVOParagraph);
