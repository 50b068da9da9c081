// COM identity: two pointers name the same object when they answer the same IUnknown.
#pragma once

#include "platform/types.h"

// Both NULL: the same (missing) object; one NULL: not the same.
inline bool IsEqualObject(IUnknown* a, IUnknown* b) noexcept {
    if (!a && !b) return true;
    if (!a || !b) return false;
    IUnknown* ua = nullptr;
    IUnknown* ub = nullptr;
    a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ua));
    b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ub));
    const bool same = ua && ua == ub;
    if (ua) ua->Release();
    if (ub) ub->Release();
    return same;
}

// Whether two interface pointers sit in objects of one and the same complete class, at the same
// base: every COM interface pointer points at its table of functions, which that class and base
// alone have. Both objects then answer every call with the same code.
inline bool KOSameClass(const void* a, const void* b) noexcept {
    return a && b && *static_cast<void* const*>(a) == *static_cast<void* const*>(b);
}
