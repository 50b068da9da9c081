/*
 * Carries a map from condition kind to formula into XML and back, one item element per map entry.
 * Writing turns each kind into its tag and writes the formula beside it. Reading gets the two
 * halves of an item in separate calls, so the kind waits in the auxiliary member until its formula
 * arrives.
 */
#include "sax_condition_formulas.h"

#include <new>

using namespace _sax_util;

namespace {

const _xml_util::CEnumXmlTag* TagMap(const void* param) { return static_cast<const _xml_util::CEnumXmlTag*>(param); }

}  // namespace

void SAXConditionFormulaMapCodec::WriteEntry(const wchar_t* entryName, const Member& m, ULONG, const void*,
                                             XmlWriter* writer, PersistenceContext* context, const void* writeParam) {
    Require(writeParam != nullptr);
    XmlWriter* w = RequireWriter(writer);
    SAXPathNames path;
    BeginWrite(entryName, w, context, &path);
    for (const auto& [id, formula] : m) {
        // An entry without a formula goes out as a nil "Value", as the DOM form keeps it too.
        ::ATL::CComPtr<IVOXmlSerialize> serialize;
        if (formula) formula->QueryInterface(IID_IVOXmlSerialize, reinterpret_cast<void**>(&serialize));
        ::ATL::CComBSTR made;
        // A tag from HeldTag is used without taking ownership. One from ValueToTag goes into made,
        // which frees it at the end of this iteration, so tag must not be kept beyond the loop
        // body.
        BSTR tag = TagMap(writeParam)->HeldTag(id);
        if (!tag) {
            try {
                made.Attach(TagMap(writeParam)->ValueToTag(id));
            } catch (const std::bad_alloc&) {
                RaiseError(E_OUTOFMEMORY);
            }
            tag = made;
        }
        BeginItem(path, tag, w, context);
        Check(w->WriteObject(path.Value(), serialize, context, 0));
        EndItem(path, w, context);
    }
    EndWrite(path, w, context);
}

void SAXConditionFormulaMapCodec::SetEntry(const wchar_t* entryName, const wchar_t*, Member& m, ULONG, void* aux,
                                           const void* value, ValueKind kind, const void* readParam) {
    Require(entryName && aux && readParam && (kind == ValueKindString || kind == ValueKindObject));
    SAXPendingConditionId& pending = *static_cast<SAXPendingConditionId*>(aux);
    if (kind == ValueKindString) {
        LONG id = 0;
        // A tag that names no kind is not an error. The id 0 set then is a filler that may equal a
        // real kind, so test known, never id.
        pending.known = TagMap(readParam)->FindValue(static_cast<const wchar_t*>(value), &id);
        pending.id = pending.known ? id : 0;
        return;
    }
    IUnknown* object = static_cast<IUnknown*>(const_cast<void*>(value));
    if (!pending.known) return;
    // A nil "Value" files the kind without a formula, as the DOM form keeps it.
    ::ATL::CComPtr<ITVOConditionFormula> formula;
    // A null object passes this test and leaves formula empty, while an object that is no formula
    // leaves the map unchanged.
    if (object &&
        (FAILED(object->QueryInterface(IID_ITVOConditionFormula, reinterpret_cast<void**>(&formula))) || !formula))
        return;
    try {
        m.try_emplace(pending.id, std::move(formula));
    } catch (...) {
        RaiseError(E_FAIL);
    }
}
