#include "tvogroupareaformat.h"

#include "objectmap.h"
#include "xml_names.h"

namespace {
// The line that reports of a bad CopyOrCompare mode have always named for this class.
constexpr int kBadModeLine = 59;
}  // namespace

HRESULT CTVOGroupAreaFormat::CopyOrCompare(ITVOAreaFormat* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) {
    HRESULT hr = S_OK;
    ATL::CComPtr<ITVOGroupAreaFormat> group;
    if (!CopyOrCompareProceedAs(other, equal, mode, KO_AT(kBadModeLine), &group, &hr)) return hr;
    return KOCopyOrCompareMembers(*this, group.p, deep, equal, mode, KO_AT(kBadModeLine));
}

TABULON_OBJECT_ENTRY(GroupAreaFormat, CTVOGroupAreaFormat);
