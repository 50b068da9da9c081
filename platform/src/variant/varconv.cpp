// VariantChangeType and the scalar Var... conversions between numbers, booleans, texts,
// currency, decimals, dates, errors and objects.
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

#include "oleaut_internal.h"

namespace platform::oleaut {
namespace {

// Converts a VARIANT, or a scalar wrapped in one, to another type. VariantChangeTypeEx removes
// references and hands a private copy to convert_value, which settles empty, null, object and
// error cases first. Text sources go to text_to_value and text targets to value_to_text; the
// remaining numbers are read into Num by numeric_of and written with range checks by
// store_numeric. The exported Var functions are thin wrappers that load a temporary VARIANT, run
// the same path and copy out one member on success, so all share the same rounding and overflow
// rules.
constexpr int kMaxValueDepth = 4;  // value properties followed before giving up

// A numeric value in the form that loses nothing of its source.
struct Num {
    // kind tells which field below holds the value; the others keep their defaults. Signed and
    // unsigned are separate because neither 64-bit type covers the other.
    enum Kind { Int, UInt, Real, Dec } kind = Int;
    int64_t i = 0;
    uint64_t u = 0;
    double d = 0;
    // Carries currency, decimals and parsed text without going through binary floating point.
    DecimalNumber dec;
    // Lets to_u64 tell true, which is stored as -1, from an ordinary negative number, which
    // overflows.
    bool fromBool = false;
};

// Strings, errors, nulls and objects have no case here and end in a type mismatch; convert_value
// deals with them before calling.
HRESULT numeric_of(const VARIANT& v, Num& n) {
    switch (v.vt) {
    case VT_EMPTY: n.kind = Num::Int; n.i = 0; return S_OK;
    // The cast fixes the sign whether or not plain char is signed: byte 0xFF reads as -1, not 255.
    case VT_I1: n.kind = Num::Int; n.i = static_cast<signed char>(v.cVal); return S_OK;
    case VT_UI1: n.kind = Num::UInt; n.u = v.bVal; return S_OK;
    case VT_I2: n.kind = Num::Int; n.i = v.iVal; return S_OK;
    case VT_UI2: n.kind = Num::UInt; n.u = v.uiVal; return S_OK;
    case VT_I4: n.kind = Num::Int; n.i = v.lVal; return S_OK;
    case VT_UI4: n.kind = Num::UInt; n.u = v.ulVal; return S_OK;
    case VT_INT: n.kind = Num::Int; n.i = v.intVal; return S_OK;
    case VT_UINT: n.kind = Num::UInt; n.u = v.uintVal; return S_OK;
    case VT_I8: n.kind = Num::Int; n.i = v.llVal; return S_OK;
    case VT_UI8: n.kind = Num::UInt; n.u = v.ullVal; return S_OK;
    case VT_BOOL: n.kind = Num::Int; n.i = v.boolVal; n.fromBool = true; return S_OK;
    case VT_R4: n.kind = Num::Real; n.d = v.fltVal; return S_OK;
    case VT_R8: n.kind = Num::Real; n.d = v.dblVal; return S_OK;
    case VT_DATE: n.kind = Num::Real; n.d = v.date; return S_OK;
    case VT_CY: n.kind = Num::Dec; n.dec = decimal_from_cy(v.cyVal); return S_OK;
    // This is the one numeric type whose reading can fail on its contents, for example on a scale
    // above 28.
    case VT_DECIMAL: n.kind = Num::Dec; return decimal_from_dec(v.decVal, n.dec);
    default: return DISP_E_TYPEMISMATCH;
    }
}

// The range is inclusive, and hi must not be negative because the unsigned case casts it to
// uint64_t.
HRESULT to_i64(const Num& n, int64_t lo, int64_t hi, int64_t& out) {
    switch (n.kind) {
    case Num::Int:
        if (n.i < lo || n.i > hi) return DISP_E_OVERFLOW;
        out = n.i;
        return S_OK;
    case Num::UInt:
        // Comparing as unsigned catches values above INT64_MAX before the cast below could turn
        // them negative.
        if (n.u > uint64_t(hi)) return DISP_E_OVERFLOW;
        out = int64_t(n.u);
        return S_OK;
    case Num::Real: return double_to_i64(n.d, lo, hi, out);
    case Num::Dec: return decimal_to_i64(n.dec, lo, hi, out);
    }
    return DISP_E_TYPEMISMATCH;
}

// `hi` is the all-ones value of the target width.
HRESULT to_u64(const Num& n, uint64_t hi, uint64_t& out) {
    switch (n.kind) {
    case Num::Int:
        if (n.fromBool) {  // true is all bits set at every width
            // True is -1, so masking with hi gives 255 for VT_UI1 and 65535 for VT_UI2; false
            // stays 0.
            out = uint64_t(n.i) & hi;
            return S_OK;
        }
        // The sign is tested first because the cast would turn -1 into the largest unsigned value.
        if (n.i < 0 || uint64_t(n.i) > hi) return DISP_E_OVERFLOW;
        out = uint64_t(n.i);
        return S_OK;
    case Num::UInt:
        if (n.u > hi) return DISP_E_OVERFLOW;
        out = n.u;
        return S_OK;
    case Num::Real: return double_to_u64(n.d, hi, out);
    case Num::Dec: return decimal_to_u64(n.dec, hi, out);
    }
    return DISP_E_TYPEMISMATCH;
}

// Integers beyond 2^53 in size may be rounded: 9007199254740993 becomes 9007199254740992.
HRESULT to_double(const Num& n, double& out) {
    switch (n.kind) {
    case Num::Int: out = double(n.i); return S_OK;
    case Num::UInt: out = double(n.u); return S_OK;
    case Num::Real: out = n.d; return S_OK;
    case Num::Dec: return decimal_to_double(n.dec, out);
    }
    return DISP_E_TYPEMISMATCH;
}

HRESULT to_float(const Num& n, float& out) {
    switch (n.kind) {
    case Num::Int: out = float(n.i); return S_OK;
    case Num::UInt: out = float(n.u); return S_OK;
    case Num::Real:
        // Infinities and NaN skip this block and pass through the plain cast as they are. The
        // spacing of floats just below FLT_MAX is 2^104, so the limit below is half a step above
        // it.
        if (std::isfinite(n.d) && std::fabs(n.d) > double(FLT_MAX)) {
            // Values just above the largest float still round down to it.
            if (std::fabs(n.d) >= double(FLT_MAX) + std::ldexp(1.0, 103)) return DISP_E_OVERFLOW;
            out = n.d < 0 ? -FLT_MAX : FLT_MAX;
            return S_OK;
        }
        out = float(n.d);
        return S_OK;
    case Num::Dec: return decimal_to_float(n.dec, out);
    }
    return DISP_E_TYPEMISMATCH;
}

// A double goes through its shortest decimal text, so 0.1 becomes digit 1 with exponent -1 rather
// than its long binary expansion. NaN and infinities fail here with an overflow.
HRESULT to_decimal_number(const Num& n, DecimalNumber& out) {
    switch (n.kind) {
    case Num::Int: out = decimal_from_i64(n.i); return S_OK;
    case Num::UInt: out = decimal_from_u64(n.u); return S_OK;
    case Num::Real: return decimal_from_double(n.d, out);
    case Num::Dec: out = n.dec; return S_OK;
    }
    return DISP_E_TYPEMISMATCH;
}

HRESULT to_cy(const Num& n, CY& out) {
    DecimalNumber d;
    HRESULT hr = to_decimal_number(n, d);
    return FAILED(hr) ? hr : decimal_to_cy(d, out);
}

HRESULT to_dec(const Num& n, DECIMAL& out) {
    DecimalNumber d;
    HRESULT hr = to_decimal_number(n, d);
    return FAILED(hr) ? hr : decimal_to_dec(d, out);
}

// No rounding takes place, so 0.4 is true although it would convert to integer 0.
bool is_nonzero(const Num& n) {
    switch (n.kind) {
    case Num::Int: return n.i != 0;
    case Num::UInt: return n.u != 0;
    case Num::Real: return n.d != 0;  // NaN is true
    case Num::Dec: return !n.dec.is_zero();
    }
    return false;
}

// Stores the number as a value of type vt.
HRESULT store_numeric(const Num& n, VARTYPE vt, VARIANT& out) {
    // Only the payload is written before the last step, so on failure out keeps its old type tag
    // and the caller can still clear it.
    HRESULT hr;
    int64_t i = 0;
    uint64_t u = 0;
    switch (vt) {
    case VT_I1:
        if (FAILED(hr = to_i64(n, SCHAR_MIN, SCHAR_MAX, i))) return hr;
        out.cVal = static_cast<CHAR>(static_cast<signed char>(i));
        break;
    case VT_I2:
        if (FAILED(hr = to_i64(n, SHRT_MIN, SHRT_MAX, i))) return hr;
        out.iVal = SHORT(i);
        break;
    case VT_I4:
    case VT_INT:
        // VT_INT shares the 32-bit member with VT_I4, and VT_UINT does the same with VT_UI4 below.
        if (FAILED(hr = to_i64(n, INT32_MIN, INT32_MAX, i))) return hr;
        out.lVal = LONG(i);
        break;
    case VT_I8:
        if (FAILED(hr = to_i64(n, INT64_MIN, INT64_MAX, i))) return hr;
        out.llVal = i;
        break;
    case VT_UI1:
        if (FAILED(hr = to_u64(n, UINT8_MAX, u))) return hr;
        out.bVal = BYTE(u);
        break;
    case VT_UI2:
        if (FAILED(hr = to_u64(n, UINT16_MAX, u))) return hr;
        out.uiVal = USHORT(u);
        break;
    case VT_UI4:
    case VT_UINT:
        if (FAILED(hr = to_u64(n, UINT32_MAX, u))) return hr;
        out.ulVal = ULONG(u);
        break;
    case VT_UI8:
        if (FAILED(hr = to_u64(n, UINT64_MAX, u))) return hr;
        out.ullVal = u;
        break;
    case VT_R4:
        if (FAILED(hr = to_float(n, out.fltVal))) return hr;
        break;
    case VT_R8:
        if (FAILED(hr = to_double(n, out.dblVal))) return hr;
        break;
    case VT_DATE: {
        double d;
        if (FAILED(hr = to_double(n, d))) return hr;
        // NaN fails both comparisons of the range test and so is reported as an overflow too.
        if (!date_in_range(d)) return DISP_E_OVERFLOW;
        out.date = d;
        break;
    }
    case VT_CY:
        if (FAILED(hr = to_cy(n, out.cyVal))) return hr;
        break;
    case VT_DECIMAL: {
        DECIMAL d;
        if (FAILED(hr = to_dec(n, d))) return hr;
        out.decVal = d;
        break;
    }
    case VT_BOOL:
        out.boolVal = is_nonzero(n) ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    default:
        return DISP_E_TYPEMISMATCH;
    }
    // The tag must be set after the payload: a DECIMAL covers the whole VARIANT, and its reserved
    // first word lies on vt, so the assignment above overwrites it.
    out.vt = vt;
    return S_OK;
}

// Must list the same types that store_numeric handles. Callers use it to refuse a target before
// any parsing or reading.
bool is_scalar_target(VARTYPE vt) {
    switch (vt) {
    case VT_I1: case VT_I2: case VT_I4: case VT_INT: case VT_I8: case VT_UI1: case VT_UI2: case VT_UI4:
    case VT_UINT: case VT_UI8: case VT_R4: case VT_R8: case VT_DATE: case VT_CY: case VT_DECIMAL: case VT_BOOL:
        return true;
    default:
        return false;
    }
}

// The value property of an object: DISPID_VALUE through IDispatch.
HRESULT value_property(IUnknown* object, VARTYPE from, LCID lcid, VARIANT& value) {
    // A null object has no value to read, so converting it to a number or text is a mismatch.
    if (!object) return DISP_E_TYPEMISMATCH;
    IDispatch* disp = nullptr;
    if (from == VT_DISPATCH) {
        disp = static_cast<IDispatch*>(object);
        // The extra reference matches the one QueryInterface gives in the other branch, so a
        // single Release serves both.
        disp->AddRef();
    } else if (FAILED(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp))) || !disp) {
        return DISP_E_TYPEMISMATCH;
    }
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VariantInit(&value);
    HRESULT hr = disp->Invoke(DISPID_VALUE, IID_NULL, lcid, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr);
    disp->Release();
    // An object without a default value is reported as unconvertible; other errors from Invoke
    // reach the caller unchanged.
    if (hr == DISP_E_MEMBERNOTFOUND || hr == DISP_E_UNKNOWNNAME) hr = DISP_E_TYPEMISMATCH;
    // A failing call may have left something in value, and the caller does not clear it on
    // failure.
    if (FAILED(hr)) VariantClear(&value);
    return hr;
}

}  // namespace

HRESULT value_to_text(const VARIANT& v, LCID lcid, USHORT flags, ULONG dateFlags, std::wstring& out) {
    // The locale is checked even for types whose text does not depend on it, so an unknown LCID
    // fails for all of them.
    const LocaleInfo* loc = find_locale(lcid);
    if (!loc) return DISP_E_UNKNOWNLCID;
    switch (v.vt) {
    case VT_EMPTY: out.clear(); return S_OK;
    case VT_BOOL:
        // The words are the same in every locale this platform knows, so the localized and the
        // alphabetic forms agree.
        out = v.boolVal ? kTrueWord : kFalseWord;
        return S_OK;
    case VT_R4: out = format_float(v.fltVal, loc->decimal); return S_OK;
    case VT_R8: out = format_double(v.dblVal, loc->decimal); return S_OK;
    case VT_DATE: return date_to_text(v.date, lcid, dateFlags, out);
    case VT_CY: {
        DecimalNumber n = decimal_from_cy(v.cyVal);
        // Currency has four fixed decimals, and the zeros at the end are removed: 12500 with
        // exponent -4 becomes 125 with exponent -2, shown as 1.25. The exponent test stops at the
        // decimal point, so 100 keeps its zeros.
        while (n.exponent < 0 && !n.digits.empty() && n.digits.back() == '0') {
            n.digits.pop_back();
            ++n.exponent;
        }
        // Zero has no digits for the loop to strip, so its exponent is reset here to avoid
        // printing decimals.
        if (n.is_zero()) n.exponent = 0;
        out = format_fixed(n, loc->decimal);
        return S_OK;
    }
    case VT_DECIMAL: {
        DecimalNumber n;
        HRESULT hr = decimal_from_dec(v.decVal, n);
        if (FAILED(hr)) return hr;
        // Unlike currency, a decimal keeps its trailing zeros, so 1.50 stays 1.50.
        out = format_fixed(n, loc->decimal);
        return S_OK;
    }
    default: {
        Num n;
        HRESULT hr = numeric_of(v, n);
        if (FAILED(hr)) return hr;
        DecimalNumber d;
        // The result can be ignored: only integer types get this far, and their decimal form
        // cannot fail.
        to_decimal_number(n, d);
        out = format_fixed(d, loc->decimal);
        return S_OK;
    }
    }
}

HRESULT text_to_value(std::wstring_view text, LCID lcid, USHORT flags, ULONG dateFlags, VARTYPE vt, VARIANT& out) {
    const LocaleInfo* loc = find_locale(lcid);
    if (!loc) return DISP_E_UNKNOWNLCID;
    if (vt == VT_DATE) {
        double d;
        HRESULT hr = date_from_text(text, lcid, dateFlags, d);
        if (FAILED(hr)) return hr;
        out.date = d;
        out.vt = VT_DATE;
        return S_OK;
    }
    // Text that is neither word falls through to number parsing, so "0" gives false and "2" gives
    // true.
    if (vt == VT_BOOL) {
        std::wstring_view t = trim(text);
        if (equals_no_case(t, kTrueWord) || equals_no_case(t, kFalseWord)) {
            out.boolVal = equals_no_case(t, kTrueWord) ? VARIANT_TRUE : VARIANT_FALSE;
            out.vt = VT_BOOL;
            return S_OK;
        }
    }
    if (!is_scalar_target(vt)) return DISP_E_TYPEMISMATCH;
    Num n;
    // Parsing straight into decimal form keeps every digit, so "0.1" reaches currency or DECIMAL
    // without a detour through double.
    n.kind = Num::Dec;
    // "NaN" and "Infinity" are no number texts: a value read from one would equal nothing.
    HRESULT hr = parse_number(text, *loc, n.dec);
    if (FAILED(hr)) return hr;
    return store_numeric(n, vt, out);
}

// The order of the tests matters, since each later step relies on the special types handled above
// it. src must hold a direct value, not a reference, and on failure the caller clears out.
HRESULT convert_value(VARIANT& out, const VARIANT& src, LCID lcid, USHORT flags, VARTYPE vt, int depth) {
    VARTYPE from = src.vt;
    // The same type is a deep copy and needs no locale, so arrays and objects can pass here
    // although they are refused below.
    if (vt == from) return VariantCopy(&out, &src);
    // Any source can become empty, including VT_NULL, which is why this comes before the null
    // test.
    if (vt == VT_EMPTY) {
        out.vt = VT_EMPTY;
        return S_OK;
    }
    if (from == VT_NULL) return DISP_E_TYPEMISMATCH;
    if (vt == VT_NULL) {
        if (from != VT_EMPTY) return DISP_E_TYPEMISMATCH;
        out.vt = VT_NULL;
        return S_OK;
    }
    // Arrays are not converted element by element; only the same array type was accepted above.
    if ((from & VT_ARRAY) || (vt & VT_ARRAY)) return DISP_E_TYPEMISMATCH;

    if (from == VT_DISPATCH || from == VT_UNKNOWN) {
        if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
            // A null object pointer stays null under the new type and still succeeds.
            out.punkVal = nullptr;
            if (src.punkVal) {
                const IID& iid = vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown;
                void* p = nullptr;
                if (FAILED(src.punkVal->QueryInterface(iid, &p)) || !p) return DISP_E_TYPEMISMATCH;
                // QueryInterface already added a reference, which now belongs to out; the store
                // goes through another pointer member of the same union.
                out.byref = p;
            }
            out.vt = vt;
            return S_OK;
        }
        if (flags & VARIANT_NOVALUEPROP) return DISP_E_TYPEMISMATCH;
        // A value may itself be an object with a value, or even lead back to itself. Depths 0 to 3
        // are followed, and the fifth object in a chain gives a mismatch.
        if (depth >= kMaxValueDepth) return DISP_E_TYPEMISMATCH;
        VARIANT value;
        HRESULT hr = value_property(src.punkVal, from, lcid, value);
        if (FAILED(hr)) return hr;
        VARIANT resolved;
        VariantInit(&resolved);
        // The property may come back as a reference, so it is resolved into an own copy while
        // value is still alive.
        hr = VariantCopyInd(&resolved, &value);
        VariantClear(&value);
        if (FAILED(hr)) return hr;
        hr = convert_value(out, resolved, lcid, flags, vt, depth + 1);
        VariantClear(&resolved);
        return hr;
    }
    if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
        // Empty becomes a null object pointer; numbers, strings and the rest cannot become
        // objects.
        if (from != VT_EMPTY) return DISP_E_TYPEMISMATCH;
        out.punkVal = nullptr;
        out.vt = vt;
        return S_OK;
    }

    if (from == VT_ERROR || vt == VT_ERROR) {
        // Error codes trade only with the four 32-bit integer types, so an error cannot become
        // text, a boolean or a 64-bit number.
        bool other = vt == VT_ERROR ? (from == VT_I4 || from == VT_UI4 || from == VT_INT || from == VT_UINT)
                                    : (vt == VT_I4 || vt == VT_UI4 || vt == VT_INT || vt == VT_UINT);
        if (!other) return DISP_E_TYPEMISMATCH;
        // The bits are copied without a range check, so VT_I4 -1 becomes error 0xFFFFFFFF and
        // back.
        out.ulVal = src.ulVal;
        out.vt = vt;
        return S_OK;
    }

    if (from == VT_BSTR) {
        // A null BSTR counts as empty text. Taking the length from the BSTR keeps embedded zero
        // characters in view of the parser, which a terminated string would hide.
        std::wstring_view text(src.bstrVal ? src.bstrVal : L"", SysStringLen(src.bstrVal));
        return text_to_value(text, lcid, flags, 0, vt, out);
    }
    if (vt == VT_BSTR) {
        std::wstring text;
        // Empty reaches this point as well and becomes an empty string; no special date flags
        // apply on this path.
        HRESULT hr = value_to_text(src, lcid, flags, 0, text);
        if (FAILED(hr)) return hr;
        hr = make_bstr(text, &out.bstrVal);
        if (FAILED(hr)) return hr;
        out.vt = VT_BSTR;
        return S_OK;
    }
    // What remains is a valid type that cannot be a target here, so the error blames the type and
    // not the value.
    if (!is_scalar_target(vt)) return DISP_E_BADVARTYPE;
    Num n;
    HRESULT hr = numeric_of(src, n);
    if (FAILED(hr)) return hr;
    return store_numeric(n, vt, out);
}

}  // namespace platform::oleaut

using namespace platform::oleaut;

// pvargDest must be initialized, because its old contents are cleared. It stays untouched when the
// conversion fails.
STDAPI VariantChangeTypeEx(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, LCID lcid, USHORT wFlags, VARTYPE vt) {
    if (!pvargDest || !pvarSrc) return E_INVALIDARG;
    if (!is_valid_vartype(pvarSrc->vt)) return DISP_E_BADVARTYPE;
    // A reference is fine as a source, since it is resolved below, but cannot be a target because
    // there would be no storage to point to.
    if ((vt & VT_BYREF) || !is_valid_vartype(vt)) return DISP_E_BADVARTYPE;
    // The result is built apart from both, so that the destination may be the source.
    VARIANT src;
    VariantInit(&src);
    HRESULT hr = VariantCopyInd(&src, pvarSrc);
    if (FAILED(hr)) return hr;
    VARIANT result;
    VariantInit(&result);
    hr = convert_value(result, src, lcid, wFlags, vt);
    VariantClear(&src);
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    // The destination is cleared only once the result exists. Clearing can fail, for instance on a
    // locked array, and then the result is dropped.
    hr = VariantClear(pvargDest);
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    // The raw copy moves ownership of any string or object to the destination, so result must not
    // be cleared afterwards.
    std::memcpy(pvargDest, &result, sizeof result);
    return S_OK;
}

STDAPI VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt) {
    return VariantChangeTypeEx(pvargDest, pvarSrc, LOCALE_USER_DEFAULT, wFlags, vt);
}

// ---------------------------------------------------------------- text to value

namespace {

// Shared by the parsers below; member must be the VARIANT field that text_to_value fills for vt.
// The targets are plain scalars that own nothing, so the temporary needs no clearing.
template <class T>
HRESULT from_text(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, VARTYPE vt, T* out, T VARIANT::*member) {
    if (!out) return E_INVALIDARG;
    if (!strIn) return DISP_E_TYPEMISMATCH;
    VARIANT v;
    VariantInit(&v);
    USHORT flags = (dwFlags & VAR_LOCALBOOL) ? VARIANT_LOCALBOOL : 0;
    HRESULT hr = text_to_value(strIn, lcid, flags, dwFlags, vt, v);
    // The output is written on success alone, so a failed parse leaves the caller's variable as it
    // was.
    if (SUCCEEDED(hr)) *out = v.*member;
    return hr;
}

// On success the caller owns the new string and must free it with SysFreeString.
HRESULT to_text(const VARIANT& v, LCID lcid, ULONG dwFlags, BSTR* out) {
    if (!out) return E_INVALIDARG;
    std::wstring text;
    HRESULT hr = value_to_text(v, lcid, 0, dwFlags, text);
    if (FAILED(hr)) return hr;
    return make_bstr(text, out);
}

// Wraps a scalar so that it can enter the common conversion path; vt and member have to match,
// since nothing checks the pair.
template <class T>
VARIANT holding(VARTYPE vt, T VARIANT::*member, T value) {
    VARIANT v;
    VariantInit(&v);
    v.*member = value;
    v.vt = vt;
    return v;
}

}  // namespace

STDAPI VarR8FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, DOUBLE* pdblOut) {
    return from_text(strIn, lcid, dwFlags, VT_R8, pdblOut, &VARIANT::dblVal);
}
// Parsed as a decimal and rounded once to float; going through a double first could round twice.
STDAPI VarR4FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, FLOAT* pfltOut) {
    return from_text(strIn, lcid, dwFlags, VT_R4, pfltOut, &VARIANT::fltVal);
}
STDAPI VarI4FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, LONG* plOut) {
    return from_text(strIn, lcid, dwFlags, VT_I4, plOut, &VARIANT::lVal);
}
STDAPI VarUI4FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, ULONG* pulOut) {
    return from_text(strIn, lcid, dwFlags, VT_UI4, pulOut, &VARIANT::ulVal);
}
STDAPI VarI8FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, LONGLONG* pi64Out) {
    return from_text(strIn, lcid, dwFlags, VT_I8, pi64Out, &VARIANT::llVal);
}
STDAPI VarUI8FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, ULONGLONG* pi64Out) {
    return from_text(strIn, lcid, dwFlags, VT_UI8, pi64Out, &VARIANT::ullVal);
}
STDAPI VarI2FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, SHORT* psOut) {
    return from_text(strIn, lcid, dwFlags, VT_I2, psOut, &VARIANT::iVal);
}
// "255" is accepted, while "256" and "-1" overflow rather than wrap.
STDAPI VarUI1FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, BYTE* pbOut) {
    return from_text(strIn, lcid, dwFlags, VT_UI1, pbOut, &VARIANT::bVal);
}
// Accepts the two words in any letter case with spaces around them, as well as number texts.
STDAPI VarBoolFromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, VARIANT_BOOL* pboolOut) {
    return from_text(strIn, lcid, dwFlags, VT_BOOL, pboolOut, &VARIANT::boolVal);
}
STDAPI VarCyFromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, CY* pcyOut) {
    return from_text(strIn, lcid, dwFlags, VT_CY, pcyOut, &VARIANT::cyVal);
}
// Written out instead of using from_text because the DECIMAL needs a repair after it is copied.
STDAPI VarDecFromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, DECIMAL* pdecOut) {
    if (!pdecOut) return E_INVALIDARG;
    if (!strIn) return DISP_E_TYPEMISMATCH;
    VARIANT v;
    VariantInit(&v);
    HRESULT hr = text_to_value(strIn, lcid, 0, dwFlags, VT_DECIMAL, v);
    if (SUCCEEDED(hr)) {
        *pdecOut = v.decVal;
        // This word shares its place with the VARIANT type tag and would otherwise hand VT_DECIMAL
        // to the caller.
        pdecOut->wReserved = 0;
    }
    return hr;
}

// ---------------------------------------------------------------- value to text

STDAPI VarBstrFromR8(DOUBLE dblIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut) {
    return to_text(holding(VT_R8, &VARIANT::dblVal, dblIn), lcid, dwFlags, pbstrOut);
}
// Kept as VT_R4 so that seven-digit float formatting applies: 0.1f prints as 0.1, without the
// extra digits it would show as a double.
STDAPI VarBstrFromR4(FLOAT fltIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut) {
    return to_text(holding(VT_R4, &VARIANT::fltVal, fltIn), lcid, dwFlags, pbstrOut);
}
STDAPI VarBstrFromI4(LONG lIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut) {
    return to_text(holding(VT_I4, &VARIANT::lVal, lIn), lcid, dwFlags, pbstrOut);
}
STDAPI VarBstrFromUI4(ULONG ulIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut) {
    return to_text(holding(VT_UI4, &VARIANT::ulVal, ulIn), lcid, dwFlags, pbstrOut);
}
STDAPI VarBstrFromI8(LONGLONG i64In, LCID lcid, ULONG dwFlags, BSTR* pbstrOut) {
    return to_text(holding(VT_I8, &VARIANT::llVal, i64In), lcid, dwFlags, pbstrOut);
}
STDAPI VarBstrFromUI8(ULONGLONG ui64In, LCID lcid, ULONG dwFlags, BSTR* pbstrOut) {
    return to_text(holding(VT_UI8, &VARIANT::ullVal, ui64In), lcid, dwFlags, pbstrOut);
}
STDAPI VarBstrFromBool(VARIANT_BOOL boolIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut) {
    return to_text(holding(VT_BOOL, &VARIANT::boolVal, boolIn), lcid, dwFlags, pbstrOut);
}
// The CY counts ten-thousandths, so a stored 12500 prints as 1.25.
STDAPI VarBstrFromCy(CY cyIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut) {
    return to_text(holding(VT_CY, &VARIANT::cyVal, cyIn), lcid, dwFlags, pbstrOut);
}
STDAPI VarBstrFromDec(const DECIMAL* pdecIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut) {
    if (!pdecIn) return E_INVALIDARG;
    VARIANT v;
    // The value is stored first and the tag second; the other way round the reserved word of the
    // input would overwrite the tag. VariantInit is not needed because the assignment fills the
    // union.
    v.decVal = *pdecIn;
    v.vt = VT_DECIMAL;
    return to_text(v, lcid, dwFlags, pbstrOut);
}

// ---------------------------------------------------------------- value to value

namespace {

// Counterpart of from_text for values. The neutral locale means en-US, and no caller below passes
// text or objects, so the locale has no influence on the result.
template <class T>
HRESULT convert_scalar(const VARIANT& src, VARTYPE vt, T* out, T VARIANT::*member) {
    if (!out) return E_INVALIDARG;
    VARIANT r;
    VariantInit(&r);
    HRESULT hr = convert_value(r, src, LOCALE_NEUTRAL, 0, vt);
    if (SUCCEEDED(hr)) *out = r.*member;
    return hr;
}

// Separate from holding because a DECIMAL spans the whole VARIANT and not just its payload.
VARIANT holding_dec(const DECIMAL& d) {
    VARIANT v;
    v.decVal = d;
    v.vt = VT_DECIMAL;
    return v;
}

HRESULT dec_out(const VARIANT& src, DECIMAL* out) {
    if (!out) return E_INVALIDARG;
    VARIANT r;
    VariantInit(&r);
    HRESULT hr = convert_value(r, src, LOCALE_NEUTRAL, 0, VT_DECIMAL);
    if (SUCCEEDED(hr)) {
        *out = r.decVal;
        // Removes the type tag that lies on this word, as in VarDecFromStr.
        out->wReserved = 0;
    }
    return hr;
}

}  // namespace

// Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
STDAPI VarI4FromR8(DOUBLE dblIn, LONG* plOut) {
    return convert_scalar(holding(VT_R8, &VARIANT::dblVal, dblIn), VT_I4, plOut, &VARIANT::lVal);
}
STDAPI VarR8FromI8(LONGLONG i64In, DOUBLE* pdblOut) {
    return convert_scalar(holding(VT_I8, &VARIANT::llVal, i64In), VT_R8, pdblOut, &VARIANT::dblVal);
}
// Goes through the shortest decimal text, so 1.00005 is an exact tie at four decimals and rounds
// to even, giving 1.0000.
STDAPI VarCyFromR8(DOUBLE dblIn, CY* pcyOut) {
    return convert_scalar(holding(VT_R8, &VARIANT::dblVal, dblIn), VT_CY, pcyOut, &VARIANT::cyVal);
}
STDAPI VarCyFromI2(SHORT sIn, CY* pcyOut) {
    return convert_scalar(holding(VT_I2, &VARIANT::iVal, sIn), VT_CY, pcyOut, &VARIANT::cyVal);
}
// Cannot overflow: 2147483647 times 10000 is far below the 64-bit limit of a CY.
STDAPI VarCyFromI4(LONG lIn, CY* pcyOut) {
    return convert_scalar(holding(VT_I4, &VARIANT::lVal, lIn), VT_CY, pcyOut, &VARIANT::cyVal);
}
// Decimals beyond the fourth are rounded half to even, and values outside the CY range overflow.
STDAPI VarCyFromDec(const DECIMAL* pdecIn, CY* pcyOut) {
    if (!pdecIn) return E_INVALIDARG;
    return convert_scalar(holding_dec(*pdecIn), VT_CY, pcyOut, &VARIANT::cyVal);
}
STDAPI VarR8FromCy(CY cyIn, DOUBLE* pdblOut) {
    return convert_scalar(holding(VT_CY, &VARIANT::cyVal, cyIn), VT_R8, pdblOut, &VARIANT::dblVal);
}
// The fraction is rounded, not cut off: a stored 25000 means 2.5 and gives 2, while 35000 gives 4.
STDAPI VarI8FromCy(CY cyIn, LONGLONG* pi64Out) {
    return convert_scalar(holding(VT_CY, &VARIANT::cyVal, cyIn), VT_I8, pi64Out, &VARIANT::llVal);
}
// NaN and infinities have no decimal form and come back as DISP_E_OVERFLOW.
STDAPI VarDecFromR8(DOUBLE dblIn, DECIMAL* pdecOut) { return dec_out(holding(VT_R8, &VARIANT::dblVal, dblIn), pdecOut); }
STDAPI VarDecFromI4(LONG lIn, DECIMAL* pdecOut) { return dec_out(holding(VT_I4, &VARIANT::lVal, lIn), pdecOut); }
STDAPI VarDecFromI8(LONGLONG i64In, DECIMAL* pdecOut) { return dec_out(holding(VT_I8, &VARIANT::llVal, i64In), pdecOut); }
// Exact for every input, since the 96-bit integer of a DECIMAL has room for all 64 bits.
STDAPI VarDecFromUI8(ULONGLONG ui64In, DECIMAL* pdecOut) {
    return dec_out(holding(VT_UI8, &VARIANT::ullVal, ui64In), pdecOut);
}
STDAPI VarDecFromCy(CY cyIn, DECIMAL* pdecOut) { return dec_out(holding(VT_CY, &VARIANT::cyVal, cyIn), pdecOut); }
// The null test must come before the value is copied into the temporary; the output pointer is
// checked later, in convert_scalar.
STDAPI VarR8FromDec(const DECIMAL* pdecIn, DOUBLE* pdblOut) {
    if (!pdecIn) return E_INVALIDARG;
    return convert_scalar(holding_dec(*pdecIn), VT_R8, pdblOut, &VARIANT::dblVal);
}
STDAPI VarI8FromDec(const DECIMAL* pdecIn, LONGLONG* pi64Out) {
    if (!pdecIn) return E_INVALIDARG;
    return convert_scalar(holding_dec(*pdecIn), VT_I8, pi64Out, &VARIANT::llVal);
}
// A DECIMAL with an invalid scale or sign is reported as E_INVALIDARG by the reading step, before
// any range check.
STDAPI VarI4FromDec(const DECIMAL* pdecIn, LONG* plOut) {
    if (!pdecIn) return E_INVALIDARG;
    return convert_scalar(holding_dec(*pdecIn), VT_I4, plOut, &VARIANT::lVal);
}
