/*
 * Sets up the shared formula collection for the kinds common to fields.
 */
#include "itvoconditionformulasimpl.h"

// Declares no AcceptsFormulaKind of its own, so the base's version applies and put_Formula refuses
// no kind number.
class CCommonFieldFormatConditionFormulas
    : public ITVOConditionFormulasImpl<CCommonFieldFormatConditionFormulas, ITVOCommonFieldFormatConditionFormulas, &IID_ITVOCommonFieldFormatConditionFormulas,
                                       VoCommonFieldFormatConditionFormulaTypeEnum>,
      public ATL::CComCoClass<CCommonFieldFormatConditionFormulas, &CLSID_CommonFieldFormatConditionFormulas> {
public:
    DECLARE_KO_CONDITION_FORMULAS(CommonFieldFormatConditionFormulas, CCommonFieldFormatFormulaTypeEnumTagMap)
};

TABULON_OBJECT_ENTRY(CommonFieldFormatConditionFormulas, CCommonFieldFormatConditionFormulas);
