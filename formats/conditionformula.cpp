#include "conditionformula.h"

#include "copyorcompare.h"
#include "objectmap.h"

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

TABULON_OBJECT_ENTRY(ConditionFormula, CConditionFormula);
