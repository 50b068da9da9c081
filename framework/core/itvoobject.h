// ITVOObject: the face every class shows whatever its own interface is, so that generic code
// (collections, VARIANT comparison) can clone, copy and compare objects it does not know.
#pragma once

#include "platform/types.h"

// The module's code sees the same interface through its type libraries' headers.
#if __has_include("persist.h")
#include "persist.h"
#else

PLATFORM_INTERFACE_IID(ITVOObject, "F9C44610-5566-4337-8E61-07295BD02432");
struct ITVOObject : IUnknown {
    STDMETHOD(Clone)(VARIANT_BOOL deep, ITVOObject** out) PURE;
    STDMETHOD(CopyTo)(ITVOObject* target, VARIANT_BOOL deep) PURE;
    STDMETHOD(Equals)(ITVOObject* other, VARIANT_BOOL* equal) PURE;

protected:
    ~ITVOObject() = default;
};
#endif
