// The condition-formula collection member that the formats and the page margins own: how a
// copy hands it over and how a compare reads it (a save writes it only when
// HoldsConditionFormulas says so).
#pragma once

#include <type_traits>

#include "atl/comptr.h"
#include "copyorcompare.h"
#include "member_table.h"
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

namespace ko_kinds {

// The condition-formula collection member (CComPtr<C>): saved only when it holds a formula,
// copied and compared as above.
template <class C>
struct ConditionFormulas {
    static void Load(::ATL::CComPtr<C>& m, IXMLDOMElement* e, const wchar_t* name, PersistenceContext* context) {
        _xml_util::ReadObjectMember(e, name, context, m);
    }
    static void Save(const ::ATL::CComPtr<C>& m, IXMLDOMElement* e, const wchar_t* name, unsigned,
                     PersistenceContext* context) {
        _xml_util::WriteObjectChild(e, name, HoldsConditionFormulas(m.p) ? m.p : nullptr, context);
    }
    template <class B, class M>
    static void Sax(B& b, const wchar_t* name, const M* m) {
        b.Entry(name, m, ::g_SAXConditionFormulasSerializer<C>, &::uuidof<C>(), nullptr);
    }
    template <class I, class Get, class Put>
    static void Copy(CopyOrCompareMembers<I>& c, I* self, const ::ATL::CComPtr<C>& m, Get get, Put put) {
        ConditionFormulasMember(c, self, m.p, get, put);
    }
    using HeldKind = ConditionFormulas;
    // Read as held only when both sides hold a collection: a getter would create a missing one.
    template <class I, class Get>
    static bool CompareHeld(CopyOrCompareMembers<I>& c, const ::ATL::CComPtr<C>& m, const ::ATL::CComPtr<C>& theirs,
                            Get) {
        if (!m || !theirs) return false;
        c.ObjectHeld(m.p, theirs.p);
        return true;
    }
    // A copy handed straight into the peer's field, as its plain setter would store it.
    template <class I>
    static void CopyHeld(CopyOrCompareMembers<I>& c, const ::ATL::CComPtr<C>& m, ::ATL::CComPtr<C>& theirs) {
        if (c.Done()) return;
        ::ATL::CComPtr<C> handed;
        if (c.Step(ConditionFormulasToHand(m.p, c.Deep(), handed)).Done()) return;
        theirs.Attach(handed.Detach());
    }
};

}  // namespace ko_kinds

// A condition-formula collection held in m_sp<name>, created by its getter on first get (a
// failed creation answered with its own code, no error information).
#define KO_CONDITION_FORMULAS(name, iface, clsid, dom, ...)                                         \
    STDMETHOD(get_##name)(iface * *out) override { return KOGetOrCreateChildHr(m_sp##name, clsid, out); } \
    STDMETHOD(put_##name)(iface * value) override { return KOPutChild(m_sp##name, value); }         \
    KO_PROPERTY_ROW(name, m_sp##name, ::ko_kinds::ConditionFormulas<iface>, dom, KO_HELD_(__VA_ARGS__))
