// A VARIANT member (CComVariant) written with its variant type: the DOM element carries the
// type beside the text (xml_dom_typed_variant.h), the SAX path uses the variant serializer, a
// compare goes by VariantEquals.
#pragma once

#include <memory>

#include "atl/comvariant.h"
#include "member_table.h"
#include "xml_dom_typed_variant.h"

namespace ko_kinds {

struct TypedVariant {
    // A missing element reads VT_EMPTY.
    static void Load(::ATL::CComVariant& m, IXMLDOMElement* e, const wchar_t* name, PersistenceContext* context) {
        _xml_util::ReadTypedVariantChild(e, name, std::addressof(m), context);
    }
    static void Save(const ::ATL::CComVariant& m, IXMLDOMElement* e, const wchar_t* name, unsigned,
                     PersistenceContext* context) {
        _xml_util::WriteTypedVariantChild(e, name, m, context);
    }
    template <class B, class M>
    static void Sax(B& b, const wchar_t* name, const M* m) {
        b.Entry(name, m, ::_sax_util::g_SAXVariantSerializer, nullptr, nullptr);
    }
    template <class I, class Get, class Put>
    static void Copy(CopyOrCompareMembers<I>& c, I*, const ::ATL::CComVariant& m, Get get, Put put) {
        c.Variant(m, get, put);
    }
};

}  // namespace ko_kinds
