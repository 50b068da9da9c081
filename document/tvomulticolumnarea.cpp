#include "tvomulticolumnarea.h"

#include "objectmap.h"

namespace {
// The line that a bad CopyOrCompare mode is reported with, kept as logs have always shown it.
constexpr int kBadModeLine = 58;
}  // namespace

HRESULT CTVOMultiColumnArea::CopyOrCompare(ITVOArea* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) {
    HRESULT hr = S_OK;
    ATL::CComPtr<ITVOMultiColumnArea> columns;
    if (!CopyOrCompareProceedAs(other, equal, mode, KO_AT(kBadModeLine), &columns, &hr)) return hr;
    return KOCopyOrCompareMembers(*this, columns.p, deep, equal, mode, KO_AT(kBadModeLine));
}

TABULON_OBJECT_ENTRY(MultiColumnArea, CTVOMultiColumnArea);
