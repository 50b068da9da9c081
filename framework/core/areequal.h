// Equality of two child objects as every compare sees it.
#pragma once

#include "isequalobject.h"
#include "ko_error_x.h"

// The same object (two missing ones included) is equal, one missing object is not, otherwise
// a's Equals decides. A failing Equals raises its HRESULT with the error information it left.
template <class I>
bool AreEqual(I* a, I* b) {
    if (IsEqualObject(a, b)) return true;
    if (!a || !b) return false;
    VARIANT_BOOL result = VARIANT_FALSE;
    HRESULT hr = a->Equals(b, &result);
    if (FAILED(hr)) throw MakeComError(hr);
    return result != VARIANT_FALSE;
}
