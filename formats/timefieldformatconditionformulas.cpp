/*
 * Binds the shared condition-formulas template to the time field format's interface, formula type
 * enumeration, tag map and CLSID; the class writes no method or data of its own, so its behaviour
 * comes from its bases and macros.
 */
#include "itvoconditionformulasimpl.h"

class CTimeFieldFormatConditionFormulas
    : public ITVOConditionFormulasImpl<CTimeFieldFormatConditionFormulas, ITVOTimeFieldFormatConditionFormulas, &IID_ITVOTimeFieldFormatConditionFormulas,
                                       VoTimeFieldFormatConditionFormulaTypeEnum>,
      public ATL::CComCoClass<CTimeFieldFormatConditionFormulas, &CLSID_TimeFieldFormatConditionFormulas> {
public:
    DECLARE_KO_CONDITION_FORMULAS(TimeFieldFormatConditionFormulas, CTimeFieldFormatFormulaTypeEnumTagMap)
};

TABULON_OBJECT_ENTRY(TimeFieldFormatConditionFormulas, CTimeFieldFormatConditionFormulas);
