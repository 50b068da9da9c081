#include "kosortinfo.h"

#include "objectmap.h"

namespace {
// The line that a bad CopyOrCompare mode is reported with, kept as logs have always shown it.
constexpr int kBadModeLine = 9;
}  // namespace

HRESULT CKOSortInfo::CopyOrCompare(ITVOSortInfo* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) {
    return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_AT(kBadModeLine));
}

TABULON_OBJECT_ENTRY(SortInfo, CKOSortInfo);
