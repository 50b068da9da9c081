// SAX serializers of condition formulas: the owner's member that holds a condition-formula
// collection, and the collection's own map from condition kind to formula.
#pragma once

#include <map>
#include <type_traits>

#include "sax_serializers.h"
#include "tabulon.h"

// The kind named by the last "ID" element of a collection being read, which waits for its
// "Value". known is false until an "ID" names a kind of the collection's enum, and after one
// that names none: the formula that follows such an "ID" is skipped.
struct SAXPendingConditionId {
    LONG id = 0;
    bool known = false;
};

// A collection's formulas by condition kind, in ascending kind order.
using ConditionFormulaMap = std::map<LONG, ::ATL::CComPtr<ITVOConditionFormula>>;

// Whether an owner writes its collection at all: only one that answers ITVOConditionFormulas
// and holds a formula; any other is written as no collection, on both paths.
inline bool HoldsConditionFormulas(IUnknown* collection) {
    if (!collection) return false;
    ::ATL::CComPtr<ITVOConditionFormulas> formulas;
    if (FAILED(collection->QueryInterface(IID_ITVOConditionFormulas, reinterpret_cast<void**>(&formulas))) ||
        !formulas)
        return false;
    LONG count = 0;
    return SUCCEEDED(formulas->get_Count(&count)) && count > 0;
}

// The owner's collection member (CComPtr<I>, I the collection's class interface or
// ITVOConditionFormulas). A collection that is missing, answers no ITVOConditionFormulas or
// holds no formula is written as a NULL object; reading is that of the object serializer.
template <class I>
struct SAXConditionFormulasCodec : _sax_util::codecs::Object<I> {
    static_assert(std::is_base_of_v<ITVOConditionFormulas, I>, "a condition-formula collection interface");

    static void Write(const wchar_t* entryName, const ::ATL::CComPtr<I>& m, XmlWriter* writer,
                      PersistenceContext* context, const void*) {
        ::ATL::CComPtr<IVOXmlSerialize> serialize;
        if (HoldsConditionFormulas(m.p)) m->QueryInterface(IID_IVOXmlSerialize, reinterpret_cast<void**>(&serialize));
        _sax_util::Check(_sax_util::RequireWriter(writer)->WriteObject(entryName, serialize, context, 0));
    }
};
template <class I>
using CSAXConditionFormulasSerializerT = _sax_util::CSAXSerializer<SAXConditionFormulasCodec<I>>;
using CSAXConditionFormulasSerializer = CSAXConditionFormulasSerializerT<ITVOConditionFormulas>;

// The collection's map, entry "Formula/[ID,Value]" with the collection enum's tag map as read
// and write parameter and a SAXPendingConditionId as auxiliary member. Each formula is written
// as a "Formula" element holding "ID" (the kind's tag) and "Value" (the formula, nil for an entry
// without one or with one that has no IVOXmlSerialize). Reading, "ID" must come before its
// "Value"; a nil "Value" files the kind without a formula, one that is no formula is skipped; a
// kind already held keeps its first entry.
struct SAXConditionFormulaMapCodec : _sax_util::CSAXMapSerializerBase {
    using Member = ConditionFormulaMap;
    template <class M>
    static constexpr bool kAccepts = std::is_same_v<M, ConditionFormulaMap>;
    template <class A>
    static constexpr bool kAcceptsAux = std::is_same_v<A, SAXPendingConditionId>;
    static constexpr ValueKind kKind = ValueKindNone;

    static void WriteEntry(const wchar_t* entryName, const Member& m, ULONG, const void*, XmlWriter* writer,
                           PersistenceContext* context, const void* writeParam);
    static void Reset(Member& m) { m.clear(); }
    static ValueKind KindOfElement(const wchar_t* entryName, const wchar_t* elementName) {
        return KindOf(entryName, elementName, ValueKindString, ValueKindObject);
    }
    static void SetEntry(const wchar_t* entryName, const wchar_t* elementName, Member& m, ULONG, void* aux,
                         const void* value, ValueKind kind, const void* readParam);
};
using CSAXEnum2ConditionFormulaMapSerializer = _sax_util::CSAXSerializer<SAXConditionFormulaMapCodec>;

template <class I>
inline constexpr CSAXConditionFormulasSerializerT<I> g_SAXConditionFormulasSerializer{};
inline constexpr CSAXEnum2ConditionFormulaMapSerializer g_SAXEnum2ConditionFormulaMapSerializer{};
