// An owning VARIANT.
#pragma once

#include <cstring>
#include <new>

#include "atl/combstr.h"
#include "platform/oleauto.h"

namespace ATL {

// Wraps a VARIANT so that the string, object or array it holds is freed with it, with vt deciding
// which union member is valid and what must be freed. Constructors start from a zeroed VARIANT or
// take over another's bytes. Scalar and object assignments build a temporary and move it in, while
// copies go through VariantCopy. Moves, Attach and Detach transfer ownership by copying the raw
// bytes and then marking the source empty. Failure reaches the caller as an HRESULT from the named
// methods, but as std::bad_alloc from constructors and assignments that run out of memory.
class CComVariant : public VARIANT {
public:
    CComVariant() noexcept { Init(); }
    ~CComVariant() { Clear(); }

    CComVariant(const VARIANT& src) {
        // VariantCopy frees the destination's old value first, so vt must be valid before the
        // copy.
        Init();
        CopyOrThrow(&src);
    }
    CComVariant(const CComVariant& src) : CComVariant(static_cast<const VARIANT&>(src)) {}
    CComVariant(CComVariant&& src) noexcept {
        std::memcpy(static_cast<VARIANT*>(this), static_cast<VARIANT*>(&src), sizeof(VARIANT));
        // Both objects now hold the same pointers. The source is reset without being cleared, or
        // the value just moved would be freed.
        src.Init();
    }

    CComVariant(LPCOLESTR psz) {
        Init();
        SetString(psz);
    }
    CComVariant(LPCSTR psz) {
        // The assignment below clears the old value, which must not be raw memory.
        Init();
        *this = psz;
    }
    CComVariant(const CComBSTR& s) {
        Init();
        *this = s;
    }
    CComVariant(bool b) noexcept {
        Init();
        vt = VT_BOOL;
        // VARIANT_TRUE is -1 (all bits set), not 1.
        boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    }
    // VT_I4, VT_INT or VT_ERROR.
    CComVariant(int n, VARTYPE vtSrc = VT_I4) noexcept {
        Init();
        // Any other type falls back to VT_I4: CComVariant(5, VT_I2) holds a VT_I4 of 5.
        SetInt(n, vtSrc);
    }
    // VT_UI4 or VT_UINT.
    CComVariant(unsigned int n, VARTYPE vtSrc = VT_UI4) noexcept {
        Init();
        vt = vtSrc == VT_UINT ? VT_UINT : VT_UI4;
        ulVal = n;
    }
    CComVariant(BYTE n) noexcept {
        Init();
        vt = VT_UI1;
        bVal = n;
    }
    CComVariant(char n) noexcept {
        Init();
        vt = VT_I1;
        cVal = n;
    }
    CComVariant(short n) noexcept {
        Init();
        vt = VT_I2;
        iVal = n;
    }
    CComVariant(unsigned short n) noexcept {
        Init();
        vt = VT_UI2;
        uiVal = n;
    }
    CComVariant(LONGLONG n) noexcept {
        Init();
        vt = VT_I8;
        llVal = n;
    }
    CComVariant(ULONGLONG n) noexcept {
        Init();
        vt = VT_UI8;
        ullVal = n;
    }
    CComVariant(float f) noexcept {
        Init();
        vt = VT_R4;
        fltVal = f;
    }
    // VT_R8 or VT_DATE.
    CComVariant(double d, VARTYPE vtSrc = VT_R8) noexcept {
        Init();
        vt = vtSrc == VT_DATE ? VT_DATE : VT_R8;
        dblVal = d;
    }
    CComVariant(const CY& cy) noexcept {
        Init();
        vt = VT_CY;
        cyVal = cy;
    }
    CComVariant(IDispatch* p) noexcept {
        Init();
        // Takes a reference of its own, which VariantClear releases later.
        SetObject(VT_DISPATCH, p);
    }
    CComVariant(IUnknown* p) noexcept {
        Init();
        SetObject(VT_UNKNOWN, p);
    }

    CComVariant& operator=(const VARIANT& src) {
        if (&src != static_cast<VARIANT*>(this)) CopyOrThrow(&src);
        return *this;
    }
    // The cast selects the VARIANT overload; without it this operator would call itself.
    CComVariant& operator=(const CComVariant& src) { return *this = static_cast<const VARIANT&>(src); }
    CComVariant& operator=(CComVariant&& src) noexcept {
        if (this != &src) {
            Clear();
            std::memcpy(static_cast<VARIANT*>(this), static_cast<VARIANT*>(&src), sizeof(VARIANT));
            src.Init();
        }
        return *this;
    }
    CComVariant& operator=(LPCOLESTR psz) {
        // The copy is made before the old value goes, so a throw changes nothing and psz may point
        // into the string held here.
        CComVariant tmp(psz);
        return *this = std::move(tmp);
    }
    CComVariant& operator=(LPCSTR psz) {
        CComBSTR s(psz);
        Clear();
        vt = VT_BSTR;
        bstrVal = s.Detach();
        return *this;
    }
    CComVariant& operator=(const CComBSTR& s) {
        BSTR copy = s.Copy();
        // A null copy means failure only if s held a string; an empty s gives VT_BSTR with a null
        // bstrVal.
        if (!copy && s.m_str) throw std::bad_alloc();
        Clear();
        vt = VT_BSTR;
        bstrVal = copy;
        return *this;
    }
    CComVariant& operator=(bool b) noexcept { return *this = CComVariant(b); }
    CComVariant& operator=(int n) noexcept { return *this = CComVariant(n); }
    CComVariant& operator=(unsigned int n) noexcept { return *this = CComVariant(n); }
    CComVariant& operator=(BYTE n) noexcept { return *this = CComVariant(n); }
    CComVariant& operator=(char n) noexcept { return *this = CComVariant(n); }
    CComVariant& operator=(short n) noexcept { return *this = CComVariant(n); }
    CComVariant& operator=(unsigned short n) noexcept { return *this = CComVariant(n); }
    CComVariant& operator=(LONGLONG n) noexcept { return *this = CComVariant(n); }
    CComVariant& operator=(ULONGLONG n) noexcept { return *this = CComVariant(n); }
    CComVariant& operator=(float f) noexcept { return *this = CComVariant(f); }
    CComVariant& operator=(double d) noexcept { return *this = CComVariant(d); }
    CComVariant& operator=(const CY& cy) noexcept { return *this = CComVariant(cy); }
    // The temporary adds its reference before the old value is released, so assigning the pointer
    // already held cannot destroy the object in between.
    CComVariant& operator=(IDispatch* p) noexcept { return *this = CComVariant(p); }
    CComVariant& operator=(IUnknown* p) noexcept { return *this = CComVariant(p); }

    HRESULT Clear() noexcept { return VariantClear(this); }
    // A copy of pSrc; on failure this is left empty.
    HRESULT Copy(const VARIANT* pSrc) noexcept {
        if (!pSrc) return E_POINTER;
        if (pSrc == static_cast<VARIANT*>(this)) return S_OK;
        HRESULT hr = VariantCopy(this, pSrc);
        if (FAILED(hr)) {
            Init();
        }
        return hr;
    }
    // A copy of the string when this holds one.
    HRESULT CopyTo(BSTR* pstrDest) const noexcept {
        if (!pstrDest) return E_POINTER;
        *pstrDest = nullptr;
        // Nothing is converted: a number, or a string held by reference (VT_BSTR | VT_BYREF), is
        // refused.
        if (vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
        // A null BSTR counts as an empty string, so success can come with a null result.
        if (!bstrVal) return S_OK;
        *pstrDest = SysAllocStringLen(bstrVal, SysStringLen(bstrVal));
        return *pstrDest ? S_OK : E_OUTOFMEMORY;
    }
    // Takes over pSrc's value; pSrc is left VT_EMPTY.
    HRESULT Attach(VARIANT* pSrc) noexcept {
        if (!pSrc) return E_INVALIDARG;
        // Without this check, Clear would free the very value being attached.
        if (pSrc == static_cast<VARIANT*>(this)) return S_OK;
        HRESULT hr = Clear();
        // pSrc still owns its value on this path.
        if (FAILED(hr)) return hr;
        std::memcpy(static_cast<VARIANT*>(this), pSrc, sizeof(VARIANT));
        // Resetting the type is enough to give up ownership, since VariantClear goes by vt.
        pSrc->vt = VT_EMPTY;
        return S_OK;
    }
    // Hands the value to pDest (whose old value is cleared); this is left VT_EMPTY.
    HRESULT Detach(VARIANT* pDest) noexcept {
        if (!pDest) return E_POINTER;
        if (pDest == static_cast<VARIANT*>(this)) return S_OK;
        // pDest must be an initialised VARIANT, because its vt decides what is freed here.
        HRESULT hr = VariantClear(pDest);
        if (FAILED(hr)) return hr;
        std::memcpy(pDest, static_cast<VARIANT*>(this), sizeof(VARIANT));
        Init();
        return S_OK;
    }
    // Converts pSrc (this when NULL) to vtNew into this; on failure this is unchanged.
    HRESULT ChangeType(VARTYPE vtNew, const VARIANT* pSrc = nullptr) noexcept {
        if (!pSrc) pSrc = this;
        // Converting into a separate VARIANT keeps the old value intact until the conversion has
        // succeeded, even when pSrc is this.
        VARIANT result;
        VariantInit(&result);
        HRESULT hr = VariantChangeType(&result, pSrc, 0, vtNew);
        if (FAILED(hr)) {
            VariantClear(&result);
            return hr;
        }
        return Attach(&result);
    }

    // The same type and value: strings over their whole length, objects by pointer.
    bool operator==(const VARIANT& other) const noexcept {
        // No coercion: a VT_I2 of 5 differs from a VT_I4 of 5.
        if (vt != other.vt) return false;
        switch (vt) {
        case VT_EMPTY:
        case VT_NULL: return true;
        case VT_BSTR:
            return CComBSTR::Compare(bstrVal, SysStringLen(bstrVal), other.bstrVal, SysStringLen(other.bstrVal)) == 0;
        // Any nonzero value is true, so 1 equals VARIANT_TRUE.
        case VT_BOOL: return (boolVal != 0) == (other.boolVal != 0);
        case VT_I1: return cVal == other.cVal;
        case VT_UI1: return bVal == other.bVal;
        case VT_I2: return iVal == other.iVal;
        case VT_UI2: return uiVal == other.uiVal;
        case VT_I4:
        case VT_INT:
        case VT_ERROR: return lVal == other.lVal;
        case VT_UI4:
        case VT_UINT: return ulVal == other.ulVal;
        case VT_I8: return llVal == other.llVal;
        case VT_UI8: return ullVal == other.ullVal;
        case VT_R4: return fltVal == other.fltVal;
        case VT_R8:
        case VT_DATE: return dblVal == other.dblVal;
        case VT_CY: return cyVal.int64 == other.cyVal.int64;
        case VT_DECIMAL:
            // Compares the representation, not the number: 1.0 stored as 10 with scale 1 differs
            // from 1 with scale 0.
            return decVal.signscale == other.decVal.signscale && decVal.Hi32 == other.decVal.Hi32 &&
                   decVal.Lo64 == other.decVal.Lo64;
        case VT_UNKNOWN:
        // No QueryInterface for identity, so two different interface pointers to one object
        // compare unequal.
        case VT_DISPATCH: return punkVal == other.punkVal;
        // Arrays and by-reference values match only if they share the same pointer; their contents
        // are not compared.
        default: return byref == other.byref;
        }
    }
    bool operator==(const CComVariant& other) const noexcept { return *this == static_cast<const VARIANT&>(other); }

private:
    // Frees nothing, so it is meant for raw memory or a value whose ownership has already passed
    // on.
    void Init() noexcept {
        std::memset(static_cast<VARIANT*>(this), 0, sizeof(VARIANT));
        vt = VT_EMPTY;
    }
    void CopyOrThrow(const VARIANT* pSrc) {
        HRESULT hr = Copy(pSrc);
        // Copy has already emptied this, so the old value is lost even though the assignment
        // throws.
        if (hr == E_OUTOFMEMORY) throw std::bad_alloc();
        if (FAILED(hr)) {  // an uncopyable value leaves this VT_ERROR with the code
            vt = VT_ERROR;
            scode = hr;
        }
    }
    void SetString(LPCOLESTR psz) {
        vt = VT_BSTR;
        bstrVal = nullptr;
        if (psz) {
            bstrVal = SysAllocString(psz);
            if (!bstrVal) {
                // Leaves no string type behind when the allocation fails.
                vt = VT_EMPTY;
                throw std::bad_alloc();
            }
        }
    }
    void SetInt(int n, VARTYPE vtSrc) noexcept {
        vt = (vtSrc == VT_INT || vtSrc == VT_ERROR) ? vtSrc : VARTYPE(VT_I4);
        lVal = n;
    }
    void SetObject(VARTYPE type, IUnknown* p) noexcept {
        vt = type;
        // punkVal serves VT_DISPATCH too, as the union's interface pointers share storage and
        // IDispatch derives from IUnknown.
        punkVal = p;
        if (p) p->AddRef();
    }
};

}  // namespace ATL
