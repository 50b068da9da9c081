// The condition-formula collection member that the formats and the page margins own: how a
// copy hands it over and how a compare reads it (a save writes it only when
// HoldsConditionFormulas says so).
#pragma once

#include <type_traits>

#include "atl/comptr.h"
#include "copyorcompare.h"
#include "sax_condition_formulas.h"
#include "tabulon.h"

// The collection to hand to a copy target: none for none, its clone when deep (the clone
// answers the base interface, so it is asked for the owner's own), else the collection itself.
template <class C>
HRESULT ConditionFormulasToHand(C* held, VARIANT_BOOL deep, ::ATL::CComPtr<C>& handed) {
    handed.Release();
    if (!held || !deep) {
        handed = held;
        return S_OK;
    }
    ::ATL::CComPtr<ITVOConditionFormulas> clone;
    HRESULT hr = held->Clone(deep, &clone);
    if (FAILED(hr)) return hr;
    if (!clone) return E_POINTER;
    return clone->QueryInterface(uuidof<C>(), reinterpret_cast<void**>(&handed));
}

// One step of an owner's CopyOrCompare: a copy passes the collection as held (a missing one
// clears the target's), a compare reads both through their getters, so that each side holds
// one afterwards, and compares them with AreEqual.
template <class I, class C>
void ConditionFormulasMember(CopyOrCompareMembers<I>& members, std::type_identity_t<I>* self,
                             std::type_identity_t<C>* held,
                             HRESULT (STDMETHODCALLTYPE I::*get)(C**), HRESULT (STDMETHODCALLTYPE I::*put)(C*)) {
    if (members.Done()) return;
    if (members.Copying()) {
        members.Run([&] {
            ::ATL::CComPtr<C> handed;
            HRESULT hr = ConditionFormulasToHand(held, members.Deep(), handed);
            if (FAILED(hr)) return hr;
            return (members.Other()->*put)(handed);
        });
        return;
    }
    ::ATL::CComPtr<C> mine, theirs;
    members.Step((self->*get)(&mine));
    if (!members.Done()) members.Step((members.Other()->*get)(&theirs));
    if (!members.Done()) members.Same(AreEqual<C>(mine, theirs));
}
