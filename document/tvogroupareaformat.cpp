#include "tvogroupareaformat.h"

#include "objectmap.h"
#include "xml_names.h"

namespace {
// The line that reports of a bad CopyOrCompare mode have always named for this class.
constexpr int kBadModeLine = 59;
}  // namespace

HRESULT CTVOGroupAreaFormat::CopyOrCompare(ITVOAreaFormat* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) {
    HRESULT hr = S_OK;
    if (!CopyOrCompareProceed(other, equal, mode, __FILE__, kBadModeLine, &hr)) return hr;
    ATL::CComPtr<ITVOGroupAreaFormat> group;
    if (FAILED(other->QueryInterface(IID_ITVOGroupAreaFormat, reinterpret_cast<void**>(&group))) || !group) {
        if (mode == KOCopyMode) return E_NOINTERFACE;
        *equal = VARIANT_FALSE;
        return S_OK;
    }
    return KOCopyOrCompareMembers(*this, group.p, deep, equal, mode, __FILE__, kBadModeLine);
}

TABULON_OBJECT_ENTRY(GroupAreaFormat, CTVOGroupAreaFormat);
