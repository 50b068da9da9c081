/*
 * Defines the creatable collection of condition formulas for the numeric field format. The
 * template base does the collection work; the class gives it the interface, the kind enumeration
 * and the tag map that names the kinds.
 */
#include "itvoconditionformulasimpl.h"

class CNumericFieldFormatConditionFormulas
    : public ITVOConditionFormulasImpl<CNumericFieldFormatConditionFormulas, ITVONumericFieldFormatConditionFormulas, &IID_ITVONumericFieldFormatConditionFormulas,
                                       VoNumericFieldFormatConditionFormulaTypeEnum>,
      public ATL::CComCoClass<CNumericFieldFormatConditionFormulas, &CLSID_NumericFieldFormatConditionFormulas> {
public:
    DECLARE_KO_CONDITION_FORMULAS(NumericFieldFormatConditionFormulas, CNumericFieldFormatFormulaTypeEnumTagMap)
};

TABULON_OBJECT_ENTRY(NumericFieldFormatConditionFormulas, CNumericFieldFormatConditionFormulas);
