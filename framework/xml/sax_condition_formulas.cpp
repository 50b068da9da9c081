#include "sax_condition_formulas.h"

#include <new>

using namespace _sax_util;

namespace {

const _xml_util::CEnumXmlTag* TagMap(const void* param) { return static_cast<const _xml_util::CEnumXmlTag*>(param); }

}  // namespace

void CSAXEnum2ConditionFormulaMapSerializer::Write(const wchar_t* entryName, const void* member, ULONG size,
                                                   const void*, XmlWriter* writer, PersistenceContext* context,
                                                   const void* writeParam) const {
    Require(member && size == sizeof(ConditionFormulaMap) && writeParam);
    XmlWriter* w = RequireWriter(writer);
    const SAXElementPath path = BeginWrite(entryName, w, context);
    for (const auto& [id, formula] : *static_cast<const ConditionFormulaMap*>(member)) {
        ::ATL::CComPtr<IVOXmlSerialize> serialize;
        if (formula) formula->QueryInterface(IID_IVOXmlSerialize, reinterpret_cast<void**>(&serialize));
        if (!serialize) continue;
        ::ATL::CComBSTR tag;
        try {
            tag.Attach(TagMap(writeParam)->ValueToTag(id));
        } catch (const std::bad_alloc&) {
            RaiseError(E_OUTOFMEMORY);
        }
        BeginItem(path, tag, w, context);
        Check(w->WriteObject(path.value.c_str(), serialize, context, 0));
        EndItem(path, w, context);
    }
    EndWrite(path, w, context);
}

void CSAXEnum2ConditionFormulaMapSerializer::Reset(const wchar_t*, void* member, ULONG size, void*) const {
    Require(member && size == sizeof(ConditionFormulaMap));
    static_cast<ConditionFormulaMap*>(member)->clear();
}

void CSAXEnum2ConditionFormulaMapSerializer::StartElement(const wchar_t* entryName, const wchar_t* elementName, void*,
                                                          void*, ULONG, void*, ValueKind* kind) const {
    const ValueKind k = KindOf(entryName, elementName, ValueKindString, ValueKindObject);
    if (kind) *kind = k;
}

void CSAXEnum2ConditionFormulaMapSerializer::SetValue(const wchar_t* entryName, const wchar_t*, void* member,
                                                      ULONG size, void* aux, const void* value, ValueKind kind,
                                                      const void* readParam) const {
    Require(member && size == sizeof(ConditionFormulaMap) && entryName && aux && readParam &&
            (kind == ValueKindString || kind == ValueKindObject));
    SAXPendingConditionId& pending = *static_cast<SAXPendingConditionId*>(aux);
    if (kind == ValueKindString) {
        LONG id = 0;
        pending.known = TagMap(readParam)->FindValue(static_cast<const wchar_t*>(value), &id);
        pending.id = pending.known ? id : 0;
        return;
    }
    IUnknown* object = static_cast<IUnknown*>(const_cast<void*>(value));
    if (!object || !pending.known) return;
    ::ATL::CComPtr<ITVOConditionFormula> formula;
    if (FAILED(object->QueryInterface(IID_ITVOConditionFormula, reinterpret_cast<void**>(&formula))) || !formula)
        return;
    try {
        static_cast<ConditionFormulaMap*>(member)->try_emplace(pending.id, std::move(formula));
    } catch (...) {
        RaiseError(E_FAIL);
    }
}
