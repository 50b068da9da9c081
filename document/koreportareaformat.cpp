#include "koreportareaformat.h"

#include "objectmap.h"
#include "xml_names.h"

namespace {
// The line that reports of a bad CopyOrCompare mode have always named for this class.
constexpr int kBadModeLine = 55;
}  // namespace

HRESULT CTVOAreaFormat::CopyOrCompare(ITVOAreaFormat* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) {
    return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_AT(kBadModeLine));
}

TABULON_OBJECT_ENTRY(AreaFormat, CTVOAreaFormat);
