#include "kopagemargins.h"

#include "conditionformulamember.h"
#include "copyorcompare.h"
#include "objectmap.h"
#include "xml_dom_objects.h"
#include "xml_dom_values.h"
#include "xml_names.h"

// A copy passes the collection as held (a missing one clears the target's); a compare reads
// both collections through their getters, so each side has one afterwards.
HRESULT CKOPageMargins::CopyOrCompare(ITVOPageMargins* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) {
    CopyOrCompareMembers<ITVOPageMargins> members(other, deep, equal, mode, KO_HERE);
    members.Value(m_Left, &ITVOPageMargins::get_Left, &ITVOPageMargins::put_Left);
    members.Value(m_Right, &ITVOPageMargins::get_Right, &ITVOPageMargins::put_Right);
    members.Value(m_Top, &ITVOPageMargins::get_Top, &ITVOPageMargins::put_Top);
    members.Value(m_Bottom, &ITVOPageMargins::get_Bottom, &ITVOPageMargins::put_Bottom);
    ConditionFormulasMember(members, this, m_spPageMarginConditionFormulas,
                            &ITVOPageMargins::get_PageMarginConditionFormulas,
                            &ITVOPageMargins::put_PageMarginConditionFormulas);
    return members.Result();
}

void CKOPageMargins::ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
    using namespace _xml_util;
    if (load) {
        ReadChild(element, L"Left", &m_Left);
        ReadChild(element, L"Right", &m_Right);
        ReadChild(element, L"Top", &m_Top);
        ReadChild(element, L"Bottom", &m_Bottom);
        ReadObjectMember(element, L"PageMarginConditionFormulas", context, m_spPageMarginConditionFormulas);
        return;
    }
    WriteVersionAttribute(element, context, kCurrentVersion);
    WriteChild(element, L"Left", m_Left);
    WriteChild(element, L"Right", m_Right);
    WriteChild(element, L"Top", m_Top);
    WriteChild(element, L"Bottom", m_Bottom);
    ITVOPageMarginConditionFormulas* formulas = m_spPageMarginConditionFormulas;
    WriteObjectChild(element, L"PageMarginConditionFormulas", HoldsConditionFormulas(formulas) ? formulas : nullptr, context);
}

TABULON_OBJECT_ENTRY(PageMargins, CKOPageMargins);
