/*
 * Supplies the border kinds to the shared formula collection.
 */
#include "itvoconditionformulasimpl.h"

class CBorderConditionFormulas
    : public ITVOConditionFormulasImpl<CBorderConditionFormulas, ITVOBorderConditionFormulas, &IID_ITVOBorderConditionFormulas,
                                       VoBorderConditionFormulaTypeEnum>,
      public ATL::CComCoClass<CBorderConditionFormulas, &CLSID_BorderConditionFormulas> {
public:
    // The macro puts a C before its first argument to name the class, so BorderConditionFormulas
    // has to match CBorderConditionFormulas.
    DECLARE_KO_CONDITION_FORMULAS(BorderConditionFormulas, CBorderFormulaTypeEnumTagMap)
};

TABULON_OBJECT_ENTRY(BorderConditionFormulas, CBorderConditionFormulas);
