// The class name of a class: "VireoRuvozov." and its coclass name, the XML type name of its
// objects. Inside the class: DECLARE_KO_CLASS_NAME(Border) gives X::GetXmlClassName().
#pragma once

#include "platform/oleauto.h"

#define KO_WIDE_TEXT2(s) L##s
#define KO_WIDE_TEXT(s) KO_WIDE_TEXT2(s)

#define DECLARE_KO_CLASS_NAME(coclass) \
    static const wchar_t* GetXmlClassName() noexcept { return KO_WIDE_TEXT("VireoRuvozov." #coclass); }

// X's class name as a new string.
template <class X>
HRESULT KOGetXmlClassName(BSTR* out) {
    if (!out) return E_POINTER;
    *out = SysAllocString(X::GetXmlClassName());
    return *out ? S_OK : E_OUTOFMEMORY;
}
