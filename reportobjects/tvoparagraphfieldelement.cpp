// A run of a paragraph that shows a field: its data source names the field in formula form and
// its field format (made on first get) says how the value is printed.
#include "itvoparagraphelementimpl.h"
#include "objectmap.h"

namespace {
// The line that reports of a bad CopyOrCompare mode have always named for this class.
constexpr int kBadModeLine = 57;
}  // namespace

class CTVOParagraphFieldElement
    : public KOParagraphElement<CTVOParagraphFieldElement, voParagraphElementKindField, ITVOParagraphFieldElement,
                                &CLSID_ParagraphFieldElement> {
public:
    DECLARE_KO_CLASS_NAME(ParagraphFieldElement)

    BEGIN_COM_MAP(CTVOParagraphFieldElement)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ITVOParagraphFieldElement)
        COM_INTERFACE_ENTRY2(ITVOParagraphElement, ITVOParagraphFieldElement)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    // After the shared part. A DOM load gives an empty data source and no field format for a
    // missing element; a compare reads the format through both sides' getters.
    BEGIN_KO_MEMBERS(CTVOParagraphFieldElement, ITVOParagraphFieldElement)
        KO_BASE_PART(Part)
        KO_STRING(DataSource, L"DataSource")
        KO_LAZY_OBJECT_ROW(FieldFormat, ITVOFieldFormat, L"FieldFormat")
    END_KO_MEMBERS()


    // Made before out is tested; a failed creation is answered with "<its text> - FieldFormat".
    STDMETHOD(get_FieldFormat)(ITVOFieldFormat** out) override {
        return KOGetOrCreateChild(m_spFieldFormat, CLSID_FieldFormat, L"FieldFormat", KO_AT(91), out);
    }
    STDMETHOD(put_FieldFormat)(ITVOFieldFormat* value) override { return KOPutChild(m_spFieldFormat, value); }

    HRESULT CopyOrCompare(ITVOParagraphElement* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        return KOCopyOrCompareMembersAs<ITVOParagraphFieldElement>(*this, other, deep, equal, mode, KO_AT(kBadModeLine));
    }

private:
    ATL::CComBSTR m_DataSource;
    ATL::CComPtr<ITVOFieldFormat> m_spFieldFormat;
};

TABULON_OBJECT_ENTRY(ParagraphFieldElement, CTVOParagraphFieldElement);
