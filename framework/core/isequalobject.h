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
