// Helpers for tables of VARIANT values: a compact value description, an owning VARIANT, a
// readable printout and a value comparison.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "platform/oleauto.h"

// A value of a table row. Integers use `i`, reals and dates `d`; texts, currency and decimals
// are written as text (currency and decimals are read with the neutral locale).
struct Val {
    // The builders below fill the fields by position, as type, i, d, s, so changing this order
    // would silently shift their values.
    VARTYPE vt;
    int64_t i = 0;
    double d = 0;
    const wchar_t* s = nullptr;
};

inline Val I1(int64_t v) { return {VT_I1, v}; }
inline Val UI1(int64_t v) { return {VT_UI1, v}; }
// The number is not checked against the type; Var narrows it later, so I2(40000) ends up as
// -25536.
inline Val I2(int64_t v) { return {VT_I2, v}; }
inline Val UI2(int64_t v) { return {VT_UI2, v}; }
inline Val I4(int64_t v) { return {VT_I4, v}; }
inline Val UI4(int64_t v) { return {VT_UI4, v}; }
inline Val INT_(int64_t v) { return {VT_INT, v}; }
inline Val UINT_(int64_t v) { return {VT_UINT, v}; }
inline Val I8(int64_t v) { return {VT_I8, v}; }
// Carried as the same 64 bits in a signed field: the largest unsigned value travels as -1 and
// reads back whole through ullVal.
inline Val UI8(uint64_t v) { return {VT_UI8, int64_t(v)}; }
// True is -1, all bits set, because that is the value of VARIANT_TRUE.
inline Val BOOL_(bool v) { return {VT_BOOL, v ? -1 : 0}; }
inline Val ERR(int64_t v) { return {VT_ERROR, v}; }
inline Val R4(double v) { return {VT_R4, 0, v}; }
inline Val R8(double v) { return {VT_R8, 0, v}; }
inline Val DT(double v) { return {VT_DATE, 0, v}; }
// Only the pointer is kept, so the text must outlive the row; string literals do.
inline Val S(const wchar_t* v) { return {VT_BSTR, 0, 0, v}; }
// A null BSTR, which same_value keeps apart from the allocated empty string that S(L"") leads to.
inline Val NULLSTR() { return {VT_BSTR, 0, 0, nullptr}; }
inline Val CYV(const wchar_t* v) { return {VT_CY, 0, 0, v}; }
inline Val DEC(const wchar_t* v) { return {VT_DECIMAL, 0, 0, v}; }
inline Val EMPTY() { return {VT_EMPTY}; }
inline Val NUL() { return {VT_NULL}; }

// Owns its VARIANT.
struct Var {
    VARIANT v;
    Var() { VariantInit(&v); }
    explicit Var(const Val& x) {
        VariantInit(&v);
        switch (x.vt) {
        case VT_I1: v.cVal = CHAR(x.i); break;
        case VT_UI1: v.bVal = BYTE(x.i); break;
        case VT_I2: v.iVal = SHORT(x.i); break;
        case VT_UI2: v.uiVal = USHORT(x.i); break;
        // The three types share a 32-bit signed field, so one assignment serves them all.
        case VT_I4: case VT_INT: case VT_ERROR: v.lVal = LONG(x.i); break;
        case VT_UI4: case VT_UINT: v.ulVal = ULONG(x.i); break;
        case VT_I8: case VT_UI8: v.llVal = x.i; break;
        case VT_BOOL: v.boolVal = VARIANT_BOOL(x.i); break;
        case VT_R4: v.fltVal = float(x.d); break;
        case VT_R8: v.dblVal = x.d; break;
        case VT_DATE: v.date = x.d; break;
        case VT_BSTR: v.bstrVal = x.s ? SysAllocString(x.s) : nullptr; break;
        // Unreadable text marks the test as failed, but construction goes on and the Var still
        // gets its type.
        case VT_CY: EXPECT_EQ(VarCyFromStr(x.s, 0, 0, &v.cyVal), S_OK) << "bad currency text"; break;
        case VT_DECIMAL: {
            DECIMAL d{};
            EXPECT_EQ(VarDecFromStr(x.s, 0, 0, &d), S_OK) << "bad decimal text";
            v.decVal = d;
            break;
        }
        default: break;
        }
        // Must come last: a DECIMAL covers the whole VARIANT, and its reserved word lies over vt,
        // so assigning decVal above overwrites the type.
        v.vt = x.vt;
    }
    Var(const Var&) = delete;
    Var& operator=(const Var&) = delete;
    ~Var() { VariantClear(&v); }
};

inline std::string narrow(const wchar_t* s, size_t n) {
    std::string out;
    // Each character outside printable ASCII becomes one '?', so the length is kept and the output
    // stays plain: "é1" prints as "?1".
    for (size_t i = 0; i < n; ++i) out += (s[i] >= 32 && s[i] < 127) ? char(s[i]) : '?';
    return out;
}

inline std::string describe(const VARIANT& v) {
    std::string t = "vt=" + std::to_string(v.vt) + " ";
    switch (v.vt) {
    case VT_BSTR:
        // The length comes from the BSTR itself, so text after an embedded NUL is printed too, and
        // a null string reads differently from an empty one.
        return t + (v.bstrVal ? "\"" + narrow(v.bstrVal, SysStringLen(v.bstrVal)) + "\"" : "NULL");
    case VT_R4: return t + std::to_string(v.fltVal);
    case VT_R8: case VT_DATE: {
        char buf[40];
        // Seventeen significant digits keep any two different doubles apart in the printout. Dates
        // are stored as doubles in the same place, so dblVal serves both.
        std::snprintf(buf, sizeof buf, "%.17g", v.dblVal);
        return t + buf;
    }
    case VT_CY: case VT_DECIMAL: {
        BSTR b = nullptr;
        if (v.vt == VT_CY) VarBstrFromCy(v.cyVal, 0, 0, &b);
        else VarBstrFromDec(&v.decVal, 0, 0, &b);
        // A conversion that yields no string prints as "?" instead of reading through a null
        // pointer.
        std::string s = b ? narrow(b, SysStringLen(b)) : "?";
        SysFreeString(b);
        return t + s;
    }
    // Prints all eight bytes, not the signed value of a narrower type: an I4 of -1 whose upper
    // half is zero shows as 4294967295.
    default: return t + std::to_string(v.llVal);
    }
}

// Same type and same value (texts by content, reals by value or both NaN, decimals with scale).
inline bool same_value(const VARIANT& a, const VARIANT& b) {
    // Types must match exactly, so an I2 of 1 and an I4 of 1 are different.
    if (a.vt != b.vt) return false;
    switch (a.vt) {
    case VT_EMPTY: case VT_NULL: return true;
    // Signed and unsigned types of one width are compared through the unsigned field: equal bits
    // mean equal values once the types agree.
    case VT_I1: case VT_UI1: return a.bVal == b.bVal;
    case VT_I2: case VT_UI2: case VT_BOOL: return a.uiVal == b.uiVal;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_ERROR: return a.ulVal == b.ulVal;
    case VT_I8: case VT_UI8: case VT_CY: return a.ullVal == b.ullVal;
    // NaN is unequal to itself, so two NaNs need the extra test to count as the same result.
    case VT_R4: return a.fltVal == b.fltVal || (std::isnan(a.fltVal) && std::isnan(b.fltVal));
    case VT_R8: case VT_DATE: return a.dblVal == b.dblVal || (std::isnan(a.dblVal) && std::isnan(b.dblVal));
    case VT_DECIMAL:
        // Scale takes part, so 1.0 and 1.00 differ although they are numerically equal.
        return a.decVal.scale == b.decVal.scale && a.decVal.sign == b.decVal.sign && a.decVal.Hi32 == b.decVal.Hi32 &&
               a.decVal.Lo64 == b.decVal.Lo64;
    case VT_BSTR: {
        UINT la = SysStringLen(a.bstrVal), lb = SysStringLen(b.bstrVal);
        // SysStringLen gives 0 for null as well as for an empty string, so the pointers are tested
        // separately.
        if ((a.bstrVal == nullptr) != (b.bstrVal == nullptr) || la != lb) return false;
        // Length zero ends the comparison here, which also keeps memcmp from being given two null
        // pointers.
        return la == 0 || std::memcmp(a.bstrVal, b.bstrVal, la * sizeof(OLECHAR)) == 0;
    }
    default: return a.llVal == b.llVal;
    }
}

inline std::string hr_text(HRESULT hr) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", unsigned(hr));
    return buf;
}

// A COM object for the tests: counts its references, answers IUnknown and, when asked to,
// IDispatch with a value property that hands out a copy of `value`.
class TestObject : public IDispatch {
public:
    // With false the object refuses IID_IDispatch, although the class derives from it, and so acts
    // as a plain IUnknown.
    explicit TestObject(bool dispatch = true) : dispatch_(dispatch) { VariantInit(&value); }
    virtual ~TestObject() { VariantClear(&value); }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || (dispatch_ && riid == IID_IDispatch)) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++refs); }
    // Does not delete at zero, so a test can still read refs afterwards and the object may live on
    // the stack. Code that balances its references brings the count back to 1.
    STDMETHODIMP_(ULONG) Release() override { return ULONG(--refs); }
    STDMETHODIMP GetTypeInfoCount(UINT* n) override { *n = 0; return S_OK; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                        UINT*) override {
        // Counted before the checks, so rejected calls show up as well.
        ++invokes;
        // The flag is tested as a bit: a caller that combines method and property get is accepted
        // too. Arguments are not.
        if (id != DISPID_VALUE || !(flags & DISPATCH_PROPERTYGET) || !params || params->cArgs != 0)
            return DISP_E_MEMBERNOTFOUND;
        if (failure) return failure;
        // VariantCopy clears result first, so the caller must have initialized it; a null result
        // is allowed and just discards the value.
        return result ? VariantCopy(result, &value) : S_OK;
    }

    int refs = 1;  // the test's own reference
    int invokes = 0;
    HRESULT failure = S_OK;
    VARIANT value;

private:
    bool dispatch_;
};
