/*
 * Sets up the shared formula collection for date-time field kinds.
 */
#include "itvoconditionformulasimpl.h"

// The first template argument must be this class itself, since the base casts a peer of the same
// class to it and then works on its map directly.
class CDateTimeFieldFormatConditionFormulas
    : public ITVOConditionFormulasImpl<CDateTimeFieldFormatConditionFormulas, ITVODateTimeFieldFormatConditionFormulas, &IID_ITVODateTimeFieldFormatConditionFormulas,
                                       VoDateTimeFieldFormatConditionFormulaTypeEnum>,
      public ATL::CComCoClass<CDateTimeFieldFormatConditionFormulas, &CLSID_DateTimeFieldFormatConditionFormulas> {
public:
    DECLARE_KO_CONDITION_FORMULAS(DateTimeFieldFormatConditionFormulas, CDateTimeFieldFormatFormulaTypeEnumTagMap)
};

TABULON_OBJECT_ENTRY(DateTimeFieldFormatConditionFormulas, CDateTimeFieldFormatConditionFormulas);
