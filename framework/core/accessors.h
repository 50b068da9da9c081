// The accessors that every class writes for its members, one call each:
//
//     STDMETHOD(get_Width)(LONG* out) override { return KOGetValue(m_data.m_nWidth, out); }
//     STDMETHOD(put_Width)(LONG value) override { return KOPutValue(m_data.m_nWidth, value); }
//     STDMETHOD(get_Name)(BSTR* out) override { return KOGetString(m_data.m_bsName, out); }
//     STDMETHOD(put_Name)(BSTR value) override { return KOPutString(m_data.m_bsName, value); }
//     STDMETHOD(get_Font)(ITVOFont** out) override {
//         return KOGetOrCreateChild(m_data.m_spFont, CLSID_Font, L"Font", KO_HERE, out);
//     }
//     STDMETHOD(putref_Font)(ITVOFont* value) override { return KOPutChild(m_data.m_spFont, value); }
#pragma once

#include <cwchar>

#include "atl/combstr.h"
#include "atl/comptr.h"
#include "ko_error_x.h"
#include "platform/com.h"

// The class context of every child creation.
inline constexpr DWORD KO_CHILD_CLSCTX = 23;

template <class T, class U>
HRESULT KOGetValue(const T& member, U* out) {
    if (!out) return E_POINTER;
    *out = static_cast<U>(member);
    return S_OK;
}

// Stored as given, without checks.
template <class T, class U>
HRESULT KOPutValue(T& member, U value) {
    member = static_cast<T>(value);
    return S_OK;
}

// A count or measure that is never below 0: a negative value is refused and the member kept.
template <class T, class U>
HRESULT KOPutNonNegative(T& member, U value) {
    return value < U{} ? E_INVALIDARG : KOPutValue(member, value);
}

// A flag held as a byte or an integer, answered as VARIANT_BOOL.
template <class T>
HRESULT KOGetFlag(const T& member, VARIANT_BOOL* out) {
    if (!out) return E_POINTER;
    *out = member ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// A copy of the stored string with its full length (NULL when none is stored).
inline HRESULT KOGetString(const ::ATL::CComBSTR& member, BSTR* out) {
    if (!out) return E_POINTER;
    *out = member.Copy();
    return (!*out && member.m_str) ? E_OUTOFMEMORY : S_OK;
}

// The stored pointer itself changes nothing; otherwise the text up to its first NUL replaces
// the stored string, NULL storing NULL.
inline HRESULT KOPutString(::ATL::CComBSTR& member, const wchar_t* value) {
    if (value == member.m_str) return S_OK;
    BSTR copy = nullptr;
    if (value) {
        copy = SysAllocStringLen(value, UINT(std::wcslen(value)));
        if (!copy) return E_OUTOFMEMORY;
    }
    member.Attach(copy);
    return S_OK;
}

// The stored child with a reference added (NULL when none).
template <class C>
HRESULT KOGetChild(C* member, C** out) {
    if (!out) return E_POINTER;
    *out = member;
    if (member) member->AddRef();
    return S_OK;
}

// The stored pointer itself changes nothing; NULL empties the member.
template <class C>
HRESULT KOPutChild(::ATL::CComPtr<C>& member, C* value) {
    member = value;
    return S_OK;
}

// Creates the missing child through COM into the member itself; a failed creation raises
// "<text of hr> - <name>" with file and line.
template <class C>
void KOEnsureChild(::ATL::CComPtr<C>& member, REFCLSID clsid, const wchar_t* name, const char* file, LONG line) {
    if (member) return;
    HRESULT hr = CoCreateInstance(clsid, nullptr, KO_CHILD_CLSCTX, ::uuidof<C>(), reinterpret_cast<void**>(&member));
    ThrowFormattedError(file, line, hr, name);
}

// The getter of a child created on first get. The child is created before out is tested, so a
// NULL out still leaves it created; a failed creation is answered with the thread's error
// information set, and leaves the caller no stale pointer.
template <class C>
HRESULT KOGetOrCreateChild(::ATL::CComPtr<C>& member, REFCLSID clsid, const wchar_t* name, const char* file,
                           LONG line, C** out) {
    if (out) *out = nullptr;
    KO_METHOD_BEGIN
    KOEnsureChild(member, clsid, name, file, line);
    return KOGetChild(member.p, out);
    KO_METHOD_END
}

// The same for the getters that answer a failed creation with its plain HRESULT.
template <class C>
HRESULT KOGetOrCreateChildHr(::ATL::CComPtr<C>& member, REFCLSID clsid, C** out) {
    if (out) *out = nullptr;
    if (!member) {
        HRESULT hr = CoCreateInstance(clsid, nullptr, KO_CHILD_CLSCTX, ::uuidof<C>(), reinterpret_cast<void**>(&member));
        if (FAILED(hr)) return hr;
    }
    return KOGetChild(member.p, out);
}

// A class's get_/put_ pair over its member m_<name>, following the conventions above.
#define KO_VALUE_PROPERTY(name, type)                                                                 \
    STDMETHOD(get_##name)(type * out) override { return KOGetValue(m_##name, out); }                  \
    STDMETHOD(put_##name)(type value) override { return KOPutValue(m_##name, value); }
#define KO_STRING_PROPERTY(name)                                                                      \
    STDMETHOD(get_##name)(BSTR * out) override { return KOGetString(m_##name, out); }                 \
    STDMETHOD(put_##name)(BSTR value) override { return KOPutString(m_##name, value); }
// A flag held as bool, answered as VARIANT_BOOL.
#define KO_FLAG_PROPERTY(name)                                                                        \
    STDMETHOD(get_##name)(VARIANT_BOOL * out) override { return KOGetFlag(m_##name, out); }           \
    STDMETHOD(put_##name)(VARIANT_BOOL value) override {                                             \
        m_##name = value != VARIANT_FALSE;                                                            \
        return S_OK;                                                                                  \
    }
// A child object held in m_sp<name>, neither created nor checked by its owner.
#define KO_OBJECT_PROPERTY(name, type)                                                                \
    STDMETHOD(get_##name)(type * *out) override { return KOGetChild(m_sp##name.p, out); }             \
    STDMETHOD(put_##name)(type * value) override { return KOPutChild(m_sp##name, value); }
