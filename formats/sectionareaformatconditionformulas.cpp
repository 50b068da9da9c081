/*
 * Defines the creatable collection of condition formulas for the section area format. The
 * behaviour comes from the template base, which the class ties to its interface, its CLSID, its
 * kind enumeration and its tag map.
 */
#include "itvoconditionformulasimpl.h"

class CSectionAreaFormatConditionFormulas
    : public ITVOConditionFormulasImpl<CSectionAreaFormatConditionFormulas, ITVOSectionAreaFormatConditionFormulas, &IID_ITVOSectionAreaFormatConditionFormulas,
                                       VoSectionAreaFormatConditionFormulaTypeEnum>,
      public ATL::CComCoClass<CSectionAreaFormatConditionFormulas, &CLSID_SectionAreaFormatConditionFormulas> {
public:
    DECLARE_KO_CONDITION_FORMULAS(SectionAreaFormatConditionFormulas, CSectionAreaFormatFormulaTypeEnumTagMap)
};

TABULON_OBJECT_ENTRY(SectionAreaFormatConditionFormulas, CSectionAreaFormatConditionFormulas);
