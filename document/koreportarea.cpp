#include "koreportarea.h"

#include "objectmap.h"

namespace {
// The line that a bad CopyOrCompare mode is reported with, kept as logs have always shown it.
constexpr int kBadModeLine = 56;
}  // namespace

HRESULT CTVOArea::CopyOrCompare(ITVOArea* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) {
    CopyOrCompareMembers<ITVOArea> m(other, deep, equal, mode, KO_AT(kBadModeLine));
    CopyOrCompareAreaPart(m);
    return m.Result();
}

void CTVOArea::ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
    if (!load) _xml_util::WriteVersionAttribute(element, context, _xml_util::kCurrentVersion);
    ExchangeAreaPartXml(element, load, context);
}

TABULON_OBJECT_ENTRY(Area, CTVOArea);
