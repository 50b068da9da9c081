// The condition-formula collection member that the area, group area and section formats share:
// how a copy hands it over, how a compare reads it, and when a save writes it.
#pragma once

#include "atl/comptr.h"
#include "copyorcompare.h"
#include "tabulon.h"

// The collection to hand to a copy target: none for none, its clone when deep (the clone
// answers the base interface, so it is asked for the formats' own), else the collection itself.
inline HRESULT SectionAreaFormulasToHand(ITVOSectionAreaFormatConditionFormulas* held, VARIANT_BOOL deep,
                                         ::ATL::CComPtr<ITVOSectionAreaFormatConditionFormulas>& handed) {
    handed.Release();
    if (!held || !deep) {
        handed = held;
        return S_OK;
    }
    ::ATL::CComPtr<ITVOConditionFormulas> clone;
    HRESULT hr = held->Clone(deep, &clone);
    if (FAILED(hr)) return hr;
    if (!clone) return E_POINTER;
    return clone->QueryInterface(IID_ITVOSectionAreaFormatConditionFormulas, reinterpret_cast<void**>(&handed));
}

// One step of a format's CopyOrCompare: a copy passes the collection as held (a missing one
// clears the target's), a compare reads both through their getters, so that each side holds
// one afterwards, and compares them with AreEqual.
template <class I>
void SectionAreaFormulasMember(CopyOrCompareMembers<I>& members, I* self,
                               ITVOSectionAreaFormatConditionFormulas* held,
                               HRESULT (STDMETHODCALLTYPE I::*get)(ITVOSectionAreaFormatConditionFormulas**),
                               HRESULT (STDMETHODCALLTYPE I::*put)(ITVOSectionAreaFormatConditionFormulas*)) {
    if (members.Done()) return;
    if (members.Copying()) {
        members.Run([&] {
            ::ATL::CComPtr<ITVOSectionAreaFormatConditionFormulas> handed;
            HRESULT hr = SectionAreaFormulasToHand(held, members.Deep(), handed);
            if (FAILED(hr)) return hr;
            return (members.Other()->*put)(handed);
        });
        return;
    }
    ::ATL::CComPtr<ITVOSectionAreaFormatConditionFormulas> mine, theirs;
    members.Step((self->*get)(&mine));
    if (!members.Done()) members.Step((members.Other()->*get)(&theirs));
    if (!members.Done()) members.Same(AreEqual<ITVOSectionAreaFormatConditionFormulas>(mine, theirs));
}

// Whether a save writes the collection: only one that answers ITVOConditionFormulas and holds a
// formula; any other is written as no collection.
inline bool SectionAreaFormulasWorthWriting(ITVOSectionAreaFormatConditionFormulas* collection) {
    if (!collection) return false;
    ::ATL::CComPtr<ITVOConditionFormulas> formulas;
    if (FAILED(collection->QueryInterface(IID_ITVOConditionFormulas, reinterpret_cast<void**>(&formulas))) ||
        !formulas)
        return false;
    LONG count = 0;
    return SUCCEEDED(formulas->get_Count(&count)) && count > 0;
}
