// A string member (CComBSTR) persisted only in its scrambled form, on both paths; copied and
// compared as plain text.
#pragma once

#include "atl/combstr.h"
#include "member_table.h"
#include "xml_dom_encrypted.h"

namespace ko_kinds {

struct EncryptedString {
    static void Load(::ATL::CComBSTR& m, IXMLDOMElement* e, const wchar_t* name, PersistenceContext*) {
        _xml_util::ReadEncryptedBstrChild(e, name, &m.m_str);
    }
    static void Save(const ::ATL::CComBSTR& m, IXMLDOMElement* e, const wchar_t* name, unsigned,
                     PersistenceContext* context) {
        _xml_util::WriteEncryptedBstrChild(e, name, m.m_str, context);
    }
    template <class B, class M>
    static void Sax(B& b, const wchar_t* name, const M* m) {
        b.Entry(name, m, ::_sax_util::g_SAXEncryptedBSTRSerializer, nullptr, nullptr);
    }
    template <class I, class Get, class Put>
    static void Copy(CopyOrCompareMembers<I>& c, I*, const ::ATL::CComBSTR& m, Get get, Put put) {
        c.String(m.m_str, get, put);
    }
};

}  // namespace ko_kinds

// A scrambled string held in m_<name>, with its plain accessors.
#define KO_ENCRYPTED_STRING(name, dom, ...) \
    KO_STRING_PROPERTY(name)                \
    KO_PROPERTY_ROW(name, m_##name, ::ko_kinds::EncryptedString, dom, __VA_ARGS__)
