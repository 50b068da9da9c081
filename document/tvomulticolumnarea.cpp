#include "tvomulticolumnarea.h"

#include "objectmap.h"

namespace {
// The line that a bad CopyOrCompare mode is reported with, kept as logs have always shown it.
constexpr int kBadModeLine = 58;
}  // namespace

HRESULT CTVOMultiColumnArea::CopyOrCompare(ITVOArea* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) {
    CopyOrCompareMembers<ITVOArea> m(other, deep, equal, mode, __FILE__, kBadModeLine);
    if (m.Done()) return m.Result();
    ATL::CComPtr<ITVOMultiColumnArea> columns;
    if (FAILED(other->QueryInterface(IID_ITVOMultiColumnArea, reinterpret_cast<void**>(&columns))) || !columns) {
        if (!m.Copying()) {
            *equal = VARIANT_FALSE;
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    CopyOrCompareAreaPart(m);
    if (m.Done()) return m.Result();
    using I = ITVOMultiColumnArea;
    CopyOrCompareMembers<I> measures(columns, deep, equal, mode, __FILE__, kBadModeLine);
    measures.Value(m_HorizontalGap, &I::get_HorizontalGap, &I::put_HorizontalGap);
    measures.Value(m_DetailHeight, &I::get_DetailHeight, &I::put_DetailHeight);
    measures.Value(m_DetailWidth, &I::get_DetailWidth, &I::put_DetailWidth);
    return measures.Result();
}

// The measures are always written; a missing one loads as 0.
void CTVOMultiColumnArea::ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
    using namespace _xml_util;
    if (!load) WriteVersionAttribute(element, context, kCurrentVersion);
    ExchangeAreaPartXml(element, load, context);
    if (load) {
        ReadChild(element, L"HorizontalGap", &m_HorizontalGap);
        ReadChild(element, L"DetailHeight", &m_DetailHeight);
        ReadChild(element, L"DetailWidth", &m_DetailWidth);
        return;
    }
    WriteChild(element, L"HorizontalGap", m_HorizontalGap);
    WriteChild(element, L"DetailHeight", m_DetailHeight);
    WriteChild(element, L"DetailWidth", m_DetailWidth);
}

TABULON_OBJECT_ENTRY(MultiColumnArea, CTVOMultiColumnArea);
