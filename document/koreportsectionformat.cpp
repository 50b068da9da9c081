#include "koreportsectionformat.h"

#include "objectmap.h"

namespace {
// The line that reports of a bad CopyOrCompare mode have always named for this class.
constexpr int kBadModeLine = 63;
}  // namespace

HRESULT CTVOSectionFormat::CopyOrCompare(ITVOSectionFormat* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) {
    return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_AT(kBadModeLine));
}

TABULON_OBJECT_ENTRY(SectionFormat, CTVOSectionFormat);
