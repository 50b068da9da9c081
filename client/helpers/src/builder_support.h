// What the builders of the client helpers share: objects created through COM, failures passed on.
#pragma once

#include "client.h"
#include "platform/com.h"

#define RETURN_IF_FAILED(expr)         \
    do {                               \
        HRESULT hr_ = (expr);          \
        if (FAILED(hr_)) return hr_;   \
    } while (0)

namespace tabulon_client {

template <class I>
HRESULT Create(REFCLSID clsid, I** out) {
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, ::uuidof<I>(), reinterpret_cast<void**>(out));
}

// The answer of a.Equals(b) (E_* when the compare failed).
template <class I>
HRESULT ObjectsEqual(I* a, I* b, bool* equal) {
    if (!a || !b || !equal) return E_POINTER;
    VARIANT_BOOL result = VARIANT_FALSE;
    HRESULT hr = a->Equals(b, &result);
    *equal = SUCCEEDED(hr) && result == VARIANT_TRUE;
    return hr;
}

}  // namespace tabulon_client
