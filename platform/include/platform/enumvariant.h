// IEnumVARIANT: the enumerator of automation collections.
#pragma once

#include "platform/types.h"

PLATFORM_INTERFACE_IID(IEnumVARIANT, "00020404-0000-0000-C000-000000000046");
struct IEnumVARIANT : IUnknown {
    // Copies up to celt items into rgVar; S_FALSE when fewer were left. pCeltFetched may be
    // NULL only when celt is 1.
    STDMETHOD(Next)(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) PURE;
    STDMETHOD(Skip)(ULONG celt) PURE;
    STDMETHOD(Reset)() PURE;
    STDMETHOD(Clone)(IEnumVARIANT** ppEnum) PURE;

protected:
    ~IEnumVARIANT() = default;
};
