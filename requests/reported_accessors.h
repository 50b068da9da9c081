// Getters of the request classes whose NULL out pointer is answered with error information that
// names the class's source file and a fixed line (the line is part of what clients read).
#pragma once

#include "accessors.h"
#include "ko_error_x.h"

template <class C>
HRESULT KOGetChildReported(C* member, C** out, const char* file, LONG line) {
    if (!out) return SetSystemErrorInfo(LANG_USER_DEFAULT, E_POINTER, file, line);
    return KOGetChild(member, out);
}

template <class T, class U>
HRESULT KOGetValueReported(const T& member, U* out, const char* file, LONG line) {
    if (!out) return SetSystemErrorInfo(LANG_USER_DEFAULT, E_POINTER, file, line);
    return KOGetValue(member, out);
}

// A copy of the string; a NULL out pointer and a copy that can't be made are both reported.
inline HRESULT KOGetStringReported(const ::ATL::CComBSTR& member, BSTR* out, const char* file, LONG line) {
    if (!out) return SetSystemErrorInfo(LANG_USER_DEFAULT, E_POINTER, file, line);
    const HRESULT hr = KOGetString(member, out);
    return FAILED(hr) ? SetSystemErrorInfo(LANG_USER_DEFAULT, hr, file, line) : hr;
}

// A child held in m_sp<name> whose getter reports a NULL out pointer at line.
#define KO_REPORTED_OBJECT_PROPERTY(name, type, line)                                              \
    STDMETHOD(get_##name)(type * *out) override { return KOGetChildReported(m_sp##name.p, out, KO_AT(line)); } \
    STDMETHOD(put_##name)(type * value) override { return KOPutChild(m_sp##name, value); }

// A number held in m_<name> whose getter reports a NULL out pointer at line.
#define KO_REPORTED_VALUE_PROPERTY(name, type, line)                                               \
    STDMETHOD(get_##name)(type * out) override { return KOGetValueReported(m_##name, out, KO_AT(line)); } \
    STDMETHOD(put_##name)(type value) override { return KOPutValue(m_##name, value); }

// A string held in m_<name> whose getter reports its failures at line.
#define KO_REPORTED_STRING_PROPERTY(name, line)                                                     \
    STDMETHOD(get_##name)(BSTR * out) override { return KOGetStringReported(m_##name, out, KO_AT(line)); } \
    STDMETHOD(put_##name)(BSTR value) override { return KOPutString(m_##name, value); }
