#include "koexcelviewinfo.h"

#include "objectmap.h"

namespace {
// The line that a bad CopyOrCompare mode is reported with, kept as logs have always shown it.
constexpr int kBadModeLine = 64;
}  // namespace

// The three texts are stored as they come, each as its own setter would.
STDMETHODIMP CKOExcelViewInfo::SetDestination(BSTR sheet, BSTR table, BSTR range) {
    HRESULT hr = put_DestinationSheet(sheet);
    if (SUCCEEDED(hr)) hr = put_DestinationTable(table);
    if (SUCCEEDED(hr)) hr = put_DestinationRange(range);
    return hr;
}

HRESULT CKOExcelViewInfo::CopyOrCompare(ITVOExcelViewInfo* other, VARIANT_BOOL deep, VARIANT_BOOL* equal,
                                        int mode) {
    return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_AT(kBadModeLine));
}

TABULON_OBJECT_ENTRY(ExcelViewInfo, CKOExcelViewInfo);
