#include "kopagemargins.h"

#include "copyorcompare.h"
#include "objectmap.h"
#include "xml_dom_objects.h"
#include "xml_dom_values.h"
#include "xml_names.h"

// A copy passes the collection as held (a missing one clears the target's); a compare reads
// both collections through their getters, so each side has one afterwards.
HRESULT CKOPageMargins::CopyOrCompare(ITVOPageMargins* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) {
    CopyOrCompareMembers<ITVOPageMargins> members(other, deep, equal, mode, KO_HERE);
    members.Value(m_Left, &ITVOPageMargins::get_Left, &ITVOPageMargins::put_Left);
    members.Value(m_Right, &ITVOPageMargins::get_Right, &ITVOPageMargins::put_Right);
    members.Value(m_Top, &ITVOPageMargins::get_Top, &ITVOPageMargins::put_Top);
    members.Value(m_Bottom, &ITVOPageMargins::get_Bottom, &ITVOPageMargins::put_Bottom);
    if (members.Copying()) {
        members.Run([&] { return CopyFormulasTo(other, deep); });
    } else {
        ATL::CComPtr<ITVOPageMarginConditionFormulas> mine, theirs;
        members.Step(get_PageMarginConditionFormulas(&mine));
        if (!members.Done()) members.Step(other->get_PageMarginConditionFormulas(&theirs));
        if (!members.Done()) members.Same(AreEqual<ITVOPageMarginConditionFormulas>(mine, theirs));
    }
    return members.Result();
}

// The collection's Clone answers the base interface, so the clone is asked for the margins' own.
HRESULT CKOPageMargins::CopyFormulasTo(ITVOPageMargins* other, VARIANT_BOOL deep) {
    ATL::CComPtr<ITVOPageMarginConditionFormulas> handed;
    if (m_spPageMarginConditionFormulas && deep) {
        ATL::CComPtr<ITVOConditionFormulas> clone;
        HRESULT hr = m_spPageMarginConditionFormulas->Clone(deep, &clone);
        if (FAILED(hr)) return hr;
        if (!clone) return E_POINTER;
        hr = clone->QueryInterface(IID_ITVOPageMarginConditionFormulas, reinterpret_cast<void**>(&handed));
        if (FAILED(hr)) return hr;
    } else {
        handed = m_spPageMarginConditionFormulas;
    }
    return other->put_PageMarginConditionFormulas(handed);
}

namespace {

// An empty collection is saved as no collection at all.
bool HoldsFormulas(ITVOPageMarginConditionFormulas* collection) {
    if (!collection) return false;
    ATL::CComPtr<ITVOConditionFormulas> formulas;
    if (FAILED(collection->QueryInterface(IID_ITVOConditionFormulas, reinterpret_cast<void**>(&formulas))) ||
        !formulas)
        return false;
    LONG count = 0;
    return SUCCEEDED(formulas->get_Count(&count)) && count > 0;
}

}  // namespace

void CKOPageMargins::ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
    using namespace _xml_util;
    if (load) {
        ReadLongChild(element, L"Left", &m_Left);
        ReadLongChild(element, L"Right", &m_Right);
        ReadLongChild(element, L"Top", &m_Top);
        ReadLongChild(element, L"Bottom", &m_Bottom);
        ReadObjectMember(element, L"PageMarginConditionFormulas", context, m_spPageMarginConditionFormulas);
        return;
    }
    WriteVersionAttribute(element, context, kCurrentVersion);
    WriteLongChild(element, L"Left", m_Left);
    WriteLongChild(element, L"Right", m_Right);
    WriteLongChild(element, L"Top", m_Top);
    WriteLongChild(element, L"Bottom", m_Bottom);
    ITVOPageMarginConditionFormulas* formulas = m_spPageMarginConditionFormulas;
    WriteObjectChild(element, L"PageMarginConditionFormulas", HoldsFormulas(formulas) ? formulas : nullptr, context);
}

TABULON_OBJECT_ENTRY(PageMargins, CKOPageMargins);
