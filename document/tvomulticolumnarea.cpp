#include "tvomulticolumnarea.h"

#include "objectmap.h"

namespace {
// The line that a bad CopyOrCompare mode is reported with, kept as logs have always shown it.
constexpr int kBadModeLine = 58;
}  // namespace

HRESULT CTVOMultiColumnArea::CopyOrCompare(ITVOArea* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) {
    HRESULT hr = S_OK;
    if (!CopyOrCompareProceed(other, equal, mode, __FILE__, kBadModeLine, &hr)) return hr;
    ATL::CComPtr<ITVOMultiColumnArea> columns;
    if (FAILED(other->QueryInterface(IID_ITVOMultiColumnArea, reinterpret_cast<void**>(&columns))) || !columns) {
        if (mode == KOCopyMode) return E_NOINTERFACE;
        *equal = VARIANT_FALSE;
        return S_OK;
    }
    return KOCopyOrCompareMembers(*this, columns.p, deep, equal, mode, __FILE__, kBadModeLine);
}

TABULON_OBJECT_ENTRY(MultiColumnArea, CTVOMultiColumnArea);
