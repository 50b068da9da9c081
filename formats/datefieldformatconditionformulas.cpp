/*
 * Gives the shared formula collection its date field kinds and their tags.
 */
#include "itvoconditionformulasimpl.h"

class CDateFieldFormatConditionFormulas
    : public ITVOConditionFormulasImpl<CDateFieldFormatConditionFormulas, ITVODateFieldFormatConditionFormulas, &IID_ITVODateFieldFormatConditionFormulas,
                                       VoDateFieldFormatConditionFormulaTypeEnum>,
      public ATL::CComCoClass<CDateFieldFormatConditionFormulas, &CLSID_DateFieldFormatConditionFormulas> {
public:
    // The same tag map serves writing and reading, so changing a tag makes a DOM load drop items
    // saved under the old one.
    DECLARE_KO_CONDITION_FORMULAS(DateFieldFormatConditionFormulas, CDateFieldFormatFormulaTypeEnumTagMap)
};

TABULON_OBJECT_ENTRY(DateFieldFormatConditionFormulas, CDateFieldFormatConditionFormulas);
