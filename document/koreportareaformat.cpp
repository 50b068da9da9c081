#include "koreportareaformat.h"

#include "objectmap.h"
#include "xml_names.h"

namespace {
// The line that reports of a bad CopyOrCompare mode have always named for this class.
constexpr int kBadModeLine = 55;
}  // namespace

HRESULT CTVOAreaFormat::CopyOrCompare(ITVOAreaFormat* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) {
    HRESULT hr = S_OK;
    if (!CopyOrCompareProceed(other, equal, mode, __FILE__, kBadModeLine, &hr)) return hr;
    return CopyOrCompareAreaFormatBase(other, deep, equal, mode);
}

void CTVOAreaFormat::ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
    if (!load) _xml_util::WriteVersionAttribute(element, context, _xml_util::kCurrentVersion);
    ExchangeAreaFormatBaseXml(element, load, context);
}

TABULON_OBJECT_ENTRY(AreaFormat, CTVOAreaFormat);
