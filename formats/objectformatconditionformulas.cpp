/*
 * Defines the creatable collection of condition formulas for the object format. The template base
 * holds the behaviour; the class binds it to an interface, a kind enumeration and a tag map.
 */
#include "itvoconditionformulasimpl.h"

class CObjectFormatConditionFormulas
    : public ITVOConditionFormulasImpl<CObjectFormatConditionFormulas, ITVOObjectFormatConditionFormulas, &IID_ITVOObjectFormatConditionFormulas,
                                       VoObjectFormatConditionFormulaTypeEnum>,
      public ATL::CComCoClass<CObjectFormatConditionFormulas, &CLSID_ObjectFormatConditionFormulas> {
public:
    DECLARE_KO_CONDITION_FORMULAS(ObjectFormatConditionFormulas, CObjectFormatFormulaTypeEnumTagMap)
};

TABULON_OBJECT_ENTRY(ObjectFormatConditionFormulas, CObjectFormatConditionFormulas);
