#include "itvoconditionformulasimpl.h"

class CPageMarginConditionFormulas
    : public ITVOConditionFormulasImpl<CPageMarginConditionFormulas, ITVOPageMarginConditionFormulas, &IID_ITVOPageMarginConditionFormulas,
                                       VoPageMarginConditionFormulaTypeEnum>,
      public ATL::CComCoClass<CPageMarginConditionFormulas, &CLSID_PageMarginConditionFormulas> {
public:
    DECLARE_KO_CONDITION_FORMULAS(PageMarginConditionFormulas, CPageMarginFormulaTypeEnumTagMap)

    // Only the four margins, compared without sign so that negative kinds are refused too;
    // InternalItem takes any kind.
    static bool AcceptsFormulaKind(LONG id) noexcept { return ULONG(id) <= ULONG(voPageMarginConditionFormulaTypeRight); }
};

TABULON_OBJECT_ENTRY(PageMarginConditionFormulas, CPageMarginConditionFormulas);
