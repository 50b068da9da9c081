#include "koexcelviewdocument.h"

#include "objectmap.h"

namespace {
// The line that a bad CopyOrCompare mode is reported with, kept as logs have always shown it.
constexpr int kBadModeLine = 56;
}  // namespace

// The out pointer is tested first; a failed creation holds nothing, so a later get tries again.
STDMETHODIMP CKOExcelViewDocument::get_ExcelViewInfos(ITVOExcelViewInfos** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return KOGetOrCreateChildHr(m_spExcelViewInfos, CLSID_ExcelViewInfos, out);
}

HRESULT CKOExcelViewDocument::CopyOrCompare(ITVOExcelViewDocument* other, VARIANT_BOOL deep, VARIANT_BOOL* equal,
                                            int mode) {
    return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_AT(kBadModeLine));
}

TABULON_OBJECT_ENTRY(ExcelViewDocument, CKOExcelViewDocument);
