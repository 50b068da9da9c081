// The plain paragraph element: a run with a font colour and a kind and nothing else. Only its
// font colour travels: along both paths, in copies and in compares; its kind is what it was
// made with or given in memory.
#include "itvoparagraphelementimpl.h"
#include "objectmap.h"

namespace {
// The line that reports of a bad CopyOrCompare mode have always named for this class.
constexpr int kBadModeLine = 55;
}  // namespace

class CTVOParagraphElement : public KOParagraphElement<CTVOParagraphElement, voParagraphElementKindInvalid,
                                                       ITVOParagraphElement, &CLSID_ParagraphElement> {
public:
    DECLARE_KO_CLASS_NAME(ParagraphElement)

    BEGIN_COM_MAP(CTVOParagraphElement)
        COM_INTERFACE_ENTRY(ITVOParagraphElement)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    BEGIN_KO_MEMBERS(CTVOParagraphElement, ITVOParagraphElement)
        KO_LAZY_OBJECT_ROW(FontColor, ITVOFontColor, L"FontColor")
    END_KO_MEMBERS()


    HRESULT CopyOrCompare(ITVOParagraphElement* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_AT(kBadModeLine));
    }
};

TABULON_OBJECT_ENTRY(ParagraphElement, CTVOParagraphElement);
