// A text of one plain string in one font colour, the unformatted sibling of the text object
// with paragraphs, with which it shares its kind. The font colour is made on first get; only
// another simple text takes part in its copies and compares.
#include "itvoreportobjectimpl.h"
#include "objectmap.h"

namespace {
// What reports of a bad CopyOrCompare mode have always named for this class.
constexpr char kBadModeSource[] = "kotextobject.cpp";
constexpr int kBadModeLine = 57;
}  // namespace

struct CKOSimpleTextObjectProperties {
    ATL::CComPtr<ITVOFontColor> m_spFontColor;
    ATL::CComBSTR m_TextValue;
};

using CKOSimpleTextObjectPart = ITVOReportObjectImpl<voReportObjectKindText, ITVOSimpleTextObject>;

// No error-info support.
class CKOSimpleTextObject
    : public KOReportObject<CKOSimpleTextObject, CKOSimpleTextObjectPart, &CLSID_SimpleTextObject>,
      public CKOSimpleTextObjectProperties {
public:
    DECLARE_KO_CLASS_NAME(SimpleTextObject)

    // One line of text an inch wide.
    CKOSimpleTextObject() {
        m_Width = 1440;
        m_Height = 200;
    }

    BEGIN_COM_MAP(CKOSimpleTextObject)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ITVOSimpleTextObject)
        COM_INTERFACE_ENTRY2(ITVOReportObject, ITVOSimpleTextObject)
        KO_REPORT_OBJECT_COM_MAP_TAIL()
    END_COM_MAP()

    // The text is kept under "TextValue" on both paths. A compare reads the font colour through
    // both sides' getters, so each has one afterwards; a copy hands over what is held.
    BEGIN_KO_MEMBERS(CKOSimpleTextObject, ITVOSimpleTextObject)
        KO_BASE_PART(CKOSimpleTextObjectPart)
        KO_LAZY_OBJECT_ROW(FontColor, ITVOFontColor, L"FontColor")
        KO_PROPERTY_ROW(Text, m_TextValue, ::ko_kinds::String, L"TextValue")
    END_KO_MEMBERS()

    STDMETHOD(get_FontColor)(ITVOFontColor** out) override {
        return KOGetOrCreateReportObjectChild(m_spFontColor, CLSID_FontColor, out);
    }
    STDMETHOD(put_FontColor)(ITVOFontColor* value) override { return KOPutChild(m_spFontColor, value); }
    STDMETHOD(get_Text)(BSTR* out) override { return KOGetString(m_TextValue, out); }
    STDMETHOD(put_Text)(BSTR value) override { return KOPutString(m_TextValue, value); }

    DECLARE_KO_REPORT_OBJECT_COPY_OR_COMPARE(ITVOSimpleTextObject, kBadModeSource, kBadModeLine)
};

TABULON_OBJECT_ENTRY(SimpleTextObject, CKOSimpleTextObject);
