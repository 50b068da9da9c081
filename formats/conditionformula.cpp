#include "conditionformula.h"

#include "copyorcompare.h"
#include "enum_tag_maps.h"
#include "objectmap.h"
#include "xml_dom_values.h"
#include "xml_names.h"

// The class has no children, so the deep flag changes nothing.
HRESULT CConditionFormula::CopyOrCompare(ITVOConditionFormula* other, VARIANT_BOOL deep, VARIANT_BOOL* equal,
                                         int mode) {
    CopyOrCompareMembers<ITVOConditionFormula> members(other, deep, equal, mode, KO_HERE);
    members.Value(m_Syntax, &ITVOConditionFormula::get_Syntax, &ITVOConditionFormula::put_Syntax);
    members.String(m_Text, &ITVOConditionFormula::get_Text, &ITVOConditionFormula::put_Text);
    members.Value(m_FormulaNullTreatment, &ITVOConditionFormula::get_FormulaNullTreatment,
                  &ITVOConditionFormula::put_FormulaNullTreatment);
    return members.Result();
}

// A missing element or a text that is no tag keeps the enum's current value; a missing "Text"
// reads as an empty text.
void CConditionFormula::ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
    using namespace _xml_util;
    const CEnumXmlTag& syntaxTags = CFormulaSyntaxEnumTagMap::Instance();
    const CEnumXmlTag& nullTreatmentTags = CFormulaNullTreatmentEnumTagMap::Instance();
    if (load) {
        ReadChild(element, L"Syntax", &m_Syntax, AsTag{syntaxTags});
        ReadChild(element, L"Text", &m_Text.m_str);
        ReadChild(element, L"FormulaNullTreatment", &m_FormulaNullTreatment, AsTag{nullTreatmentTags});
        return;
    }
    WriteVersionAttribute(element, context, kCurrentVersion);
    WriteChild(element, L"Syntax", m_Syntax, AsTag{syntaxTags}, context);
    WriteChild(element, L"Text", m_Text, context);
    WriteChild(element, L"FormulaNullTreatment", m_FormulaNullTreatment, AsTag{nullTreatmentTags}, context);
}

TABULON_OBJECT_ENTRY(ConditionFormula, CConditionFormula);
