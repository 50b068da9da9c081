// VARIANT life cycle: initialise, clear, copy and copy with references resolved.
#include <cstring>

#include "oleaut_internal.h"

namespace platform::oleaut {

bool is_valid_vartype(VARTYPE vt) {
    // VT_BYREF and VT_ARRAY may be combined with a base type, while a vector or reserved bit rules
    // the type out altogether.
    if (vt & (VT_VECTOR | VT_RESERVED)) return false;
    VARTYPE base = vt & VT_TYPEMASK;
    bool wrapped = (vt & (VT_BYREF | VT_ARRAY)) != 0;
    switch (base) {
    case VT_EMPTY:
    case VT_NULL:
        return !wrapped;
    case VT_VARIANT:
        // VT_VARIANT is accepted only as the target of a reference or as an array element type; a
        // VARIANT cannot directly hold another one.
        return wrapped;
    case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY: case VT_DATE: case VT_BSTR:
    case VT_DISPATCH: case VT_ERROR: case VT_BOOL: case VT_UNKNOWN: case VT_DECIMAL: case VT_I1:
    case VT_UI1: case VT_UI2: case VT_UI4: case VT_I8: case VT_UI8: case VT_INT: case VT_UINT:
        return true;
    default:
        return false;
    }
}

HRESULT copy_bstr(BSTR from, BSTR* to) {
    *to = nullptr;
    // A null BSTR stays null and counts as success. Otherwise the copy goes by byte length, so
    // embedded nulls and odd byte counts survive.
    if (!from) return S_OK;
    *to = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(from), SysStringByteLen(from));
    return *to ? S_OK : E_OUTOFMEMORY;
}

}  // namespace platform::oleaut

using namespace platform::oleaut;

// Overwrites the type without releasing anything, so it is for fresh storage. Used on a VARIANT
// that owns a string or object, it would leak it.
STDAPI_(void) VariantInit(VARIANTARG* pvarg) {
    if (!pvarg) return;
    pvarg->vt = VT_EMPTY;
    pvarg->wReserved1 = pvarg->wReserved2 = pvarg->wReserved3 = 0;
}

STDAPI VariantClear(VARIANTARG* pvarg) {
    if (!pvarg) return E_INVALIDARG;
    VARTYPE vt = pvarg->vt;
    if (!is_valid_vartype(vt)) return DISP_E_BADVARTYPE;
    // A by-reference VARIANT does not own its target, so only the VARIANT itself is reset.
    if (!(vt & VT_BYREF)) {
        if (vt & VT_ARRAY) {
            HRESULT hr = SafeArrayDestroy(pvarg->parray);
            // The type and pointer are left as they were on failure, so the caller still holds the
            // array.
            if (FAILED(hr)) return hr;
        } else if (vt == VT_BSTR) {
            SysFreeString(pvarg->bstrVal);
        } else if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
            if (pvarg->punkVal) pvarg->punkVal->Release();
        }
    }
    pvarg->vt = VT_EMPTY;
    pvarg->llVal = 0;
    return S_OK;
}

STDAPI VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc) {
    if (!pvargDest || !pvargSrc) return E_INVALIDARG;
    VARTYPE vt = pvargSrc->vt;
    if (!is_valid_vartype(vt)) return DISP_E_BADVARTYPE;
    if (pvargDest == pvargSrc) return S_OK;
    // Build the copy first: the source may live inside what the destination owns.
    VARIANT tmp;
    // Copies the whole structure because a DECIMAL also occupies the reserved fields. For
    // by-reference types this is the entire copy: both VARIANTs then point at the same target.
    std::memcpy(&tmp, pvargSrc, sizeof tmp);
    if (!(vt & VT_BYREF)) {
        if (vt & VT_ARRAY) {
            HRESULT hr = SafeArrayCopy(pvargSrc->parray, &tmp.parray);
            if (FAILED(hr)) return hr;
        } else if (vt == VT_BSTR) {
            HRESULT hr = copy_bstr(pvargSrc->bstrVal, &tmp.bstrVal);
            if (FAILED(hr)) return hr;
        } else if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
            // The reference is taken before the destination is cleared. If both hold the same
            // object, clearing first could release its last reference.
            if (tmp.punkVal) tmp.punkVal->AddRef();
        }
    }
    HRESULT hr = VariantClear(pvargDest);
    if (FAILED(hr)) {
        // The destination could not be emptied, so the finished copy is released here and the
        // destination is not overwritten.
        VariantClear(&tmp);
        return hr;
    }
    std::memcpy(pvargDest, &tmp, sizeof tmp);
    return S_OK;
}

STDAPI VariantCopyInd(VARIANT* pvarDest, const VARIANTARG* pvargSrc) {
    if (!pvarDest || !pvargSrc) return E_INVALIDARG;
    VARTYPE vt = pvargSrc->vt;
    if (!is_valid_vartype(vt)) return DISP_E_BADVARTYPE;
    if (!(vt & VT_BYREF)) return VariantCopy(pvarDest, pvargSrc);
    if (!pvargSrc->byref) return E_INVALIDARG;
    VARTYPE base = VARTYPE(vt & ~VT_BYREF);
    VARIANT tmp;
    VariantInit(&tmp);
    HRESULT hr = S_OK;
    if (base == VT_VARIANT) {
        const VARIANT* inner = pvargSrc->pvarVal;
        // A reference to a reference to a VARIANT is not a value.
        if (inner->vt == (VT_VARIANT | VT_BYREF)) return E_INVALIDARG;
        // The inner VARIANT may itself be a reference to a plain type, which this call resolves.
        // The test above keeps the recursion to this one extra level.
        hr = VariantCopyInd(&tmp, inner);
    } else if (base & VT_ARRAY) {
        hr = SafeArrayCopy(*pvargSrc->pparray, &tmp.parray);
        if (SUCCEEDED(hr)) tmp.vt = base;
    } else {
        // Types of equal width share a case, since only the bits are moved and the sign or meaning
        // comes from the type set afterwards.
        switch (base) {
        case VT_I1: case VT_UI1: tmp.bVal = *pvargSrc->pbVal; break;
        case VT_I2: case VT_UI2: case VT_BOOL: tmp.uiVal = *pvargSrc->puiVal; break;
        case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_ERROR: tmp.ulVal = *pvargSrc->pulVal; break;
        case VT_R4: tmp.fltVal = *pvargSrc->pfltVal; break;
        case VT_I8: case VT_UI8: tmp.ullVal = *pvargSrc->pullVal; break;
        case VT_R8: case VT_DATE: tmp.dblVal = *pvargSrc->pdblVal; break;
        case VT_CY: tmp.cyVal = *pvargSrc->pcyVal; break;
        case VT_DECIMAL: std::memcpy(&tmp.decVal, pvargSrc->pdecVal, sizeof(DECIMAL)); break;
        case VT_BSTR: hr = copy_bstr(*pvargSrc->pbstrVal, &tmp.bstrVal); break;
        case VT_DISPATCH:
        case VT_UNKNOWN:
            tmp.punkVal = *pvargSrc->ppunkVal;
            if (tmp.punkVal) tmp.punkVal->AddRef();
            break;
        default: return DISP_E_BADVARTYPE;
        }
        // The type is set after the value because copying a DECIMAL overwrites the bytes that hold
        // vt. If a copy failed, tmp stays VT_EMPTY and owns nothing.
        if (SUCCEEDED(hr)) tmp.vt = base;
    }
    if (FAILED(hr)) return hr;
    hr = VariantClear(pvarDest);
    if (FAILED(hr)) {
        VariantClear(&tmp);
        return hr;
    }
    std::memcpy(pvarDest, &tmp, sizeof tmp);
    return S_OK;
}
