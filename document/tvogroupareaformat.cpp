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
    using G = ITVOGroupAreaFormat;
    CopyOrCompareMembers<G> members(group, deep, equal, mode, __FILE__, kBadModeLine);
    members.Run([&] { return CopyOrCompareAreaFormatBase(group, deep, equal, mode); });
    members.Flag(m_EnableRepeatGroupHeader, &G::get_EnableRepeatGroupHeader, &G::put_EnableRepeatGroupHeader);
    members.Flag(m_EnableKeepGroupTogether, &G::get_EnableKeepGroupTogether, &G::put_EnableKeepGroupTogether);
    members.Value(m_VisibleGroupNumberPerPage, &G::get_VisibleGroupNumberPerPage, &G::put_VisibleGroupNumberPerPage);
    return members.Result();
}

// The shared members first, then the group's own; loading sets every one.
void CTVOGroupAreaFormat::ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
    using namespace _xml_util;
    if (!load) WriteVersionAttribute(element, context, kCurrentVersion);
    ExchangeAreaFormatBaseXml(element, load, context);
    if (load) {
        ReadChild(element, L"RepeatGroupHeader", &m_EnableRepeatGroupHeader);
        ReadChild(element, L"KeepGroupTogether", &m_EnableKeepGroupTogether);
        ReadChild(element, L"VisibleGroupNumberPerPage", &m_VisibleGroupNumberPerPage);
        return;
    }
    WriteChild(element, L"RepeatGroupHeader", m_EnableRepeatGroupHeader);
    WriteChild(element, L"KeepGroupTogether", m_EnableKeepGroupTogether);
    WriteChild(element, L"VisibleGroupNumberPerPage", m_VisibleGroupNumberPerPage);
}

TABULON_OBJECT_ENTRY(GroupAreaFormat, CTVOGroupAreaFormat);
