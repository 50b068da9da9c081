/*
 * Adapts the shared formula collection to font colour kinds.
 */
#include "itvoconditionformulasimpl.h"

// Reading get_Formula for an absent kind adds an entry, so an empty collection's count goes from 0
// to 1 and it no longer equals an untouched one.
class CFontColorConditionFormulas
    : public ITVOConditionFormulasImpl<CFontColorConditionFormulas, ITVOFontColorConditionFormulas, &IID_ITVOFontColorConditionFormulas,
                                       VoFontColorConditionFormulaTypeEnum>,
      public ATL::CComCoClass<CFontColorConditionFormulas, &CLSID_FontColorConditionFormulas> {
public:
    DECLARE_KO_CONDITION_FORMULAS(FontColorConditionFormulas, CFontColorFormulaTypeEnumTagMap)
};

TABULON_OBJECT_ENTRY(FontColorConditionFormulas, CFontColorConditionFormulas);
