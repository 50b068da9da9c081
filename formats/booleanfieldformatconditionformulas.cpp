/*
 * Binds the shared condition-formula collection to the boolean field kinds and registers it as a
 * coclass.
 */
#include "itvoconditionformulasimpl.h"

class CBooleanFieldFormatConditionFormulas
    : public ITVOConditionFormulasImpl<CBooleanFieldFormatConditionFormulas, ITVOBooleanFieldFormatConditionFormulas, &IID_ITVOBooleanFieldFormatConditionFormulas,
                                       VoBooleanFieldFormatConditionFormulaTypeEnum>,
      public ATL::CComCoClass<CBooleanFieldFormatConditionFormulas, &CLSID_BooleanFieldFormatConditionFormulas> {
public:
    // Must stand inside the class body, because the base's CopyOrCompare calls the SourceFile and
    // SourceLine that this macro defines.
    DECLARE_KO_CONDITION_FORMULAS(BooleanFieldFormatConditionFormulas, CBooleanFieldFormatFormulaTypeEnumTagMap)
};

TABULON_OBJECT_ENTRY(BooleanFieldFormatConditionFormulas, CBooleanFieldFormatConditionFormulas);
