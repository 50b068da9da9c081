/*
 * Copies or compares a condition formula's syntax, text and null treatment by handing its member
 * list to the shared helper.
 */
#include "conditionformula.h"

#include "copyorcompare.h"
#include "enum_tag_maps.h"
#include "objectmap.h"
#include "xml_dom_values.h"
#include "xml_names.h"

HRESULT CConditionFormula::CopyOrCompare(ITVOConditionFormula* other, VARIANT_BOOL deep, VARIANT_BOOL* equal,
                                         int mode) {
    return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_HERE);
}

TABULON_OBJECT_ENTRY(ConditionFormula, CConditionFormula);
