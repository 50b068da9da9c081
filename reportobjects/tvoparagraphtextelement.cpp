// A run of literal text in a paragraph, with its character spacing.
#include "itvoparagraphelementimpl.h"
#include "objectmap.h"

namespace {
// The line that reports of a bad CopyOrCompare mode have always named for this class.
constexpr int kBadModeLine = 57;
}  // namespace

class CTVOParagraphTextElement
    : public KOParagraphElement<CTVOParagraphTextElement, voParagraphElementKindText, ITVOParagraphTextElement,
                                &CLSID_ParagraphTextElement> {
public:
    DECLARE_KO_CLASS_NAME(ParagraphTextElement)

    BEGIN_COM_MAP(CTVOParagraphTextElement)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ITVOParagraphTextElement)
        COM_INTERFACE_ENTRY2(ITVOParagraphElement, ITVOParagraphTextElement)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    // After the shared part; a DOM load gives an empty text and spacing 0 for a missing element.
    BEGIN_KO_MEMBERS(CTVOParagraphTextElement, ITVOParagraphTextElement)
        KO_BASE_PART(Part)
        KO_STRING(Text, L"Text")
        KO_LONG(CharacterSpacing, LONG, L"CharacterSpacing")
    END_KO_MEMBERS()


    HRESULT CopyOrCompare(ITVOParagraphElement* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        return KOCopyOrCompareMembersAs<ITVOParagraphTextElement>(*this, other, deep, equal, mode, KO_AT(kBadModeLine));
    }

private:
    ATL::CComBSTR m_Text;
    LONG m_CharacterSpacing = 0;
};

TABULON_OBJECT_ENTRY(ParagraphTextElement, CTVOParagraphTextElement);
