/*
 * Converts texts to typed VARIANTs, reads numbers out of VARIANTs and compares two VARIANTs. The
 * number readers and the comparison first take a shared view through DerefVariant, which they must
 * not clear; the readers then send a string back through StringToFieldValue with LCID 0 and pick
 * the result by its type. Most conversions build the new value apart and hand it to replace_value,
 * which frees the old one. Localized boolean words come from one resource collection shared by all
 * threads under a mutex, so it has to be set before those words can match.
 */
#include "variantutil_x.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <exception>
#include <mutex>

#include "itvoobject.h"
#include "koassert_x.h"
#include "norlib500/sresmanager.h"
#include "norlib500/strace.h"

UINT VariantUtil::sm_nIDS_TRUE = IDS_VARIANTUTIL_TRUE;
UINT VariantUtil::sm_nIDS_FALSE = IDS_VARIANTUTIL_FALSE;

namespace {

// Guards g_resources alone; lookups work on their own counted reference after the lock is gone.
std::mutex g_resourceLock;
NorLib500::CSmartRefCountPtr<NorLib500::SResCollection> g_resources;

// Replaces what the VARIANT held by a new value, which it takes over.
HRESULT replace_value(VARIANT* target, VARIANT& fresh) {
    // The old value goes first because the copy below would overwrite its pointers and leak them.
    // When it cannot be cleared, fresh is freed here, since the caller has already given it up.
    HRESULT hr = VariantClear(target);
    if (FAILED(hr)) {
        VariantClear(&fresh);
        return hr;
    }
    // A raw copy moves ownership of a string without duplicating it, so fresh must not be cleared
    // afterwards.
    std::memcpy(target, &fresh, sizeof fresh);
    return S_OK;
}

HRESULT store_bool(VARIANT* target, bool value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return replace_value(target, v);
}

// The words of the neutral form: 1 = true, 0 = false, -1 = neither.
int neutral_bool_word(const wchar_t* text) {
    // The comparison is exact, without trimming: "1" and "-1" (the number behind VARIANT_TRUE) are
    // words, while "2" or " 1" gives -1 and is left to the number parser in TextToBool.
    if (std::wcscmp(text, L"1") == 0 || std::wcscmp(text, L"-1") == 0) return 1;
    if (std::wcscmp(text, L"0") == 0) return 0;
    if (NorLib500::CompareNoCase(text, L"true") == 0 || NorLib500::CompareNoCase(text, L"yes") == 0) return 1;
    if (NorLib500::CompareNoCase(text, L"false") == 0 || NorLib500::CompareNoCase(text, L"no") == 0) return 0;
    return -1;
}

// Restores the thread's resource locale however the lookup ends.
class ThreadLocaleScope {
public:
    // Remembers whether the push succeeded, so that the destructor pops only what this object
    // pushed.
    explicit ThreadLocaleScope(LCID lcid) : m_pushed(NorLib500::SResManager::ThreadInitialize(lcid)) {}
    ~ThreadLocaleScope() {
        if (m_pushed) NorLib500::SResManager::ThreadUninitialize();
    }
    // A copy would pop the same locale twice.
    ThreadLocaleScope(const ThreadLocaleScope&) = delete;
    ThreadLocaleScope& operator=(const ThreadLocaleScope&) = delete;

private:
    bool m_pushed;
};

// The nearest float, as narrowing rounds it; beyond the largest float an infinity.
float narrow_to_float(double d) {
    // The largest finite float. A double beyond the float range has no defined conversion in C++,
    // so the cases above it are decided by hand.
    constexpr double kMax = 3.4028234663852886e38;
    constexpr double kHalfStep = 1.0141204801825835e31;  // half the spacing of floats at the top
    if (std::isnan(d) || std::fabs(d) <= kMax) return float(d);
    // Less than half a step above the maximum rounds back down: 3.4028235e38 gives the largest
    // float, while 3.5e38 gives infinity. Exactly half a step also gives infinity, as ties go to
    // the even neighbour.
    if (std::fabs(d) < kMax + kHalfStep) return d < 0 ? -3.4028234663852886e38f : 3.4028234663852886e38f;
    return d < 0 ? -HUGE_VALF : HUGE_VALF;
}

// Truncation toward zero; false when the result is no 32-bit integer.
bool truncate_to_long(double d, LONG& out) {
    // The bounds are open and one beyond the LONG range, because the fraction is dropped:
    // 2147483647.9 gives 2147483647 and -2147483648.9 gives -2147483648. Written as a negated
    // range test so that NaN, for which both comparisons fail, is refused too.
    if (!(d > -2147483649.0 && d < 2147483648.0)) return false;
    out = LONG(d);
    return true;
}

bool is_object(VARTYPE vt) { return vt == VT_UNKNOWN || vt == VT_DISPATCH; }

// Answers a reference that the caller releases, or null for a null pointer and for an object
// without the interface.
ITVOObject* query_object(IUnknown* p) {
    ITVOObject* o = nullptr;
    if (p && FAILED(p->QueryInterface(IID_ITVOObject, reinterpret_cast<void**>(&o)))) o = nullptr;
    return o;
}

// Two interface pointers of one COM object may differ in address; only the pointers answered for
// IID_IUnknown are comparable. Both arguments must be non-NULL, and a failed query counts as
// different.
bool same_identity(IUnknown* a, IUnknown* b) {
    IUnknown* ia = nullptr;
    IUnknown* ib = nullptr;
    a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ia));
    b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ib));
    bool same = ia && ia == ib;
    if (ia) ia->Release();
    if (ib) ib->Release();
    return same;
}

// Objects that both offer ITVOObject are compared by value through Equals, and a failing Equals
// means unequal. If only one offers it they are unequal, which also covers NULL against such an
// object. If neither does, identity decides, and NULL equals only NULL.
bool objects_equal(IUnknown* a, IUnknown* b) {
    ITVOObject* oa = query_object(a);
    ITVOObject* ob = query_object(b);
    bool equal;
    if (!oa && !ob) {
        if (!a || !b) equal = !a && !b;
        else equal = a == b || same_identity(a, b);
    } else if (oa && ob) {
        VARIANT_BOOL eq = VARIANT_FALSE;
        equal = SUCCEEDED(oa->Equals(ob, &eq)) && eq != VARIANT_FALSE;
    } else {
        equal = false;
    }
    if (oa) oa->Release();
    if (ob) ob->Release();
    return equal;
}

// Compares the full BSTR length, so characters after an embedded NUL count. Unlike CompareBstr, a
// NULL string differs from an empty one.
bool strings_equal(BSTR a, BSTR b) {
    if (a == b) return true;
    if (!a || !b) return false;
    UINT la = SysStringLen(a);
    return la == SysStringLen(b) && std::wmemcmp(a, b, la) == 0;
}

}  // namespace

// Tries the cheapest reading first: the known words, then for a real locale the system's own
// conversion, and last any number, where nonzero is true. The neutral text "2" is no word, parses
// as 2 and is stored as VARIANT_TRUE.
HRESULT VariantUtil::TextToBool(const wchar_t* valueStr, VARIANT* pFieldVal, LCID lcid) {
    if (lcid == 0) {
        int word = neutral_bool_word(valueStr);
        if (word >= 0) return store_bool(pFieldVal, word == 1);
    } else {
        int word = MatchLocalizedBool(valueStr, lcid);
        if (word >= 0) return store_bool(pFieldVal, word == 1);
        VARIANT text, converted;
        VariantInit(&converted);
        text.vt = VT_BSTR;
        text.bstrVal = SysAllocString(valueStr);
        if (!text.bstrVal) return E_OUTOFMEMORY;
        HRESULT hr = VariantChangeTypeEx(&converted, &text, lcid, 0, VT_BOOL);
        // Freed before the result is tested, so success and failure both release the copy.
        VariantClear(&text);
        if (SUCCEEDED(hr)) return replace_value(pFieldVal, converted);
    }
    double number = 0;
    HRESULT hr = ParseDouble(lcid, valueStr, &number);
    if (FAILED(hr)) {
        KO_ASSERT(false);
        return hr;
    }
    return store_bool(pFieldVal, number != 0);  // NaN is not 0, so true
}

// An empty word never matches.
int VariantUtil::MatchLocalizedBool(const wchar_t* text, LCID lcid) {
    // Has to precede the LoadString calls, which should find the words of lcid. Being declared
    // first, it is also undone last, after the collection reference is dropped.
    ThreadLocaleScope locale(lcid);
    KO_ASSERT(sm_nIDS_TRUE != 0 && sm_nIDS_FALSE != 0);
    // A counted reference of our own keeps the collection alive if another thread replaces it
    // during the lookup.
    NorLib500::CSmartRefCountPtr<NorLib500::SResCollection> resources = GetResourceCollection();
    // Without a collection no word is known, and TextToBool goes on with the system conversion.
    if (!resources) return -1;
    NorLib500::SWCharString trueWord, falseWord;
    resources->LoadString(sm_nIDS_TRUE, trueWord);
    resources->LoadString(sm_nIDS_FALSE, falseWord);
    NorLib500::SWCharString value(text);
    if (!trueWord.empty() && value.compareNoCase(trueWord) == 0) return 1;
    if (!falseWord.empty() && value.compareNoCase(falseWord) == 0) return 0;
    return -1;
}

// Narrower than what VariantToDouble accepts: VT_BOOL is left out, so true and a VT_I4 of -1 stay
// unequal in VariantEquals although both convert to -1.
bool IsNumericVariantType(VARTYPE vt) {
    switch (vt) {
    case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_DECIMAL: case VT_I1: case VT_UI1: case VT_UI2:
    case VT_UI4:
        return true;
    default:
        return false;
    }
}

VARIANT DerefVariant(const VARIANT& value) {
    const VARIANT* v = &value;
    // The VARIANT reached here may itself refer to a plain value, which the switch below then
    // reads. A second VARIANT reference is not followed: it ends in the default case as VT_EMPTY.
    if (v->vt == (VT_VARIANT | VT_BYREF) && v->pvarVal) v = v->pvarVal;
    VARIANT out;
    std::memcpy(&out, v, sizeof out);
    if (!(v->vt & VT_BYREF)) return out;
    VARTYPE base = VARTYPE(v->vt & ~VT_BYREF);
    VariantInit(&out);
    if (!v->byref) {  // a reference to nothing has no value
        KO_ASSERT(false);
        return out;
    }
    switch (base) {
    // Signed and unsigned types of one width share a member, since only the bits are copied and vt
    // tells how to read them.
    case VT_I1: case VT_UI1: out.bVal = *v->pbVal; break;
    case VT_I2: case VT_UI2: case VT_BOOL: out.uiVal = *v->puiVal; break;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_ERROR: out.ulVal = *v->pulVal; break;
    case VT_R4: out.fltVal = *v->pfltVal; break;
    case VT_R8: out.dblVal = *v->pdblVal; break;
    case VT_CY: out.cyVal = *v->pcyVal; break;
    case VT_DATE: out.date = *v->pdate; break;
    case VT_DECIMAL: std::memcpy(&out.decVal, v->pdecVal, sizeof(DECIMAL)); break;
    case VT_BSTR: out.bstrVal = *v->pbstrVal; break;
    case VT_DISPATCH: out.pdispVal = *v->ppdispVal; break;
    case VT_UNKNOWN: out.punkVal = *v->ppunkVal; break;
    case VT_ARRAY: out.parray = *v->pparray; break;
    default:
        KO_ASSERT(false);
        return out;
    }
    // Set last, because a DECIMAL overlays the whole VARIANT and copying one overwrites vt.
    out.vt = base;
    return out;
}

void VariantUtil::SetResourceCollection(NorLib500::SResCollection* collection) {
    // Declared before the lock and therefore destroyed after it: the swap leaves the previous
    // collection in fresh, whose release then runs outside the mutex. NULL empties the global.
    NorLib500::CSmartRefCountPtr<NorLib500::SResCollection> fresh(collection);
    std::lock_guard<std::mutex> lock(g_resourceLock);
    g_resources.swap(fresh);
}

NorLib500::CSmartRefCountPtr<NorLib500::SResCollection> VariantUtil::GetResourceCollection() {
    std::lock_guard<std::mutex> lock(g_resourceLock);
    return g_resources;
}

// Dispatches on the wanted type. LCID 0 selects the neutral forms, and an exception from the
// string classes becomes E_OUTOFMEMORY instead of leaving the method.
HRESULT VariantUtil::StringToFieldValue(VARTYPE type, const wchar_t* valueStr, VARIANT* pFieldVal, LCID lcid) {
    if (valueStr == NULL || pFieldVal == NULL) {
        KO_ASSERT(valueStr != NULL && pFieldVal != NULL);
        return E_POINTER;
    }
    try {
        VARIANT fresh;
        VariantInit(&fresh);
        switch (type) {
        // The text is ignored; the target is merely emptied.
        case VT_EMPTY:
            return replace_value(pFieldVal, fresh);
        case VT_I2:
        case VT_I4:
        case VT_I1:
        case VT_UI1:
        case VT_UI2: {
            LONG lVal = 0;
            HRESULT hr = ParseLong(lcid, valueStr, &lVal);
            if (FAILED(hr)) return hr;
            // Out of range: reported, then cut to the type's width as the stored form has it.
            switch (type) {
            case VT_I2:
                KO_ASSERT(SHRT_MIN <= lVal && lVal <= SHRT_MAX);
                // The cut keeps the low 16 bits, so 70000 is stored as 4464.
                fresh.iVal = static_cast<SHORT>(lVal);
                break;
            case VT_I1:
                KO_ASSERT(SCHAR_MIN <= lVal && lVal <= SCHAR_MAX);
                fresh.cVal = static_cast<CHAR>(static_cast<signed char>(lVal));
                break;
            case VT_UI1:
                KO_ASSERT(lVal <= UCHAR_MAX);
                // The low 8 bits remain: 300 is stored as 44.
                fresh.bVal = static_cast<BYTE>(lVal);
                break;
            case VT_UI2:
                KO_ASSERT(lVal <= USHRT_MAX);
                fresh.uiVal = static_cast<USHORT>(lVal);
                break;
            default:
                fresh.lVal = lVal;
                break;
            }
            fresh.vt = type;
            return replace_value(pFieldVal, fresh);
        }
        case VT_UI4: {
            // Parsed apart from the other integers because the upper half of the range, such as
            // 3000000000, does not fit a LONG.
            ULONG ulVal = 0;
            HRESULT hr = ParseULong(lcid, valueStr, &ulVal);
            if (FAILED(hr)) return hr;
            fresh.ulVal = ulVal;
            fresh.vt = VT_UI4;
            return replace_value(pFieldVal, fresh);
        }
        case VT_R4:
        case VT_R8: {
            double dbVal = 0;
            HRESULT hr = ParseDouble(lcid, valueStr, &dbVal);
            if (FAILED(hr)) return hr;
            // A number too large for a float is stored as an infinity and does not fail: "1e39" as
            // VT_R4 gives infinity.
            if (type == VT_R4) fresh.fltVal = narrow_to_float(dbVal);
            else fresh.dblVal = dbVal;
            fresh.vt = type;
            return replace_value(pFieldVal, fresh);
        }
        case VT_DATE: {
            HRESULT hr = VariantClear(pFieldVal);
            if (FAILED(hr)) return hr;
            pFieldVal->vt = VT_DATE;
            pFieldVal->date = 0;
            return ParseDateTime(lcid, valueStr, &pFieldVal->date);
        }
        case VT_DECIMAL: {
            DECIMAL dec{};
            // The system function needs a real locale, so the neutral form borrows British
            // English, where the decimal point is a dot.
            HRESULT hr = VarDecFromStr(valueStr, lcid ? lcid : LCID_EN_GB, 0, &dec);
            if (FAILED(hr)) return hr;
            fresh.decVal = dec;
            // The type follows the value, as assigning decVal also overwrites vt.
            fresh.vt = VT_DECIMAL;
            return replace_value(pFieldVal, fresh);
        }
        case VT_BSTR: {
            NORLIB_TRACE(0) << L"TO ENHANCE: VariantUtil::StringToFieldValue - for better performance, we should "
                               L"avoid using this function if the field value is a VT_BSTR \n";
            fresh.bstrVal = SysAllocString(valueStr);
            if (!fresh.bstrVal) return E_OUTOFMEMORY;
            fresh.vt = VT_BSTR;
            return replace_value(pFieldVal, fresh);
        }
        case VT_BOOL:
            // TextToBool stores the result itself.
            return TextToBool(valueStr, pFieldVal, lcid);
        default:
            KO_ASSERT(false);
            return S_OK;
        }
    } catch (const std::exception&) {
        return E_OUTOFMEMORY;
    }
}

// Writes *pVal only when a value was found. Neither v nor parsed needs clearing: v is a view of
// the caller's value, and parsed holds at most a plain integer.
HRESULT VariantToLong(const VARIANT& value, LONG* pVal) {
    if (pVal == NULL) {
        KO_ASSERT(pVal != NULL);
        return E_POINTER;
    }
    VARIANT v = DerefVariant(value);
    VARIANT parsed;
    VariantInit(&parsed);
    HRESULT hr = S_OK;
    if (v.vt == VT_BSTR) {
        if (!v.bstrVal) return E_POINTER;
        hr = VariantUtil::StringToFieldValue(VT_I4, v.bstrVal, &parsed, 0);
        // If the text did not parse, v stays a VT_BSTR, reaches the default case below and the
        // parser's failure in hr is answered.
        if (parsed.vt == VT_I4) v = parsed;
    }
    switch (v.vt) {
    case VT_I4: *pVal = v.lVal; break;
    case VT_I2: *pVal = v.iVal; break;
    case VT_I1: *pVal = static_cast<signed char>(v.cVal); break;
    case VT_UI4: *pVal = LONG(v.ulVal); break;
    case VT_INT: *pVal = v.intVal; break;
    case VT_UI2: *pVal = v.uiVal; break;
    case VT_UI1: *pVal = v.bVal; break;
    // Any nonzero boolVal gives -1, the value of VARIANT_TRUE.
    case VT_BOOL: *pVal = v.boolVal ? -1 : 0; break;
    case VT_R4:
    case VT_R8:
    case VT_DECIMAL: {
        // For a DECIMAL this first value means nothing; VarR8FromDec replaces it before use.
        double d = v.vt == VT_R4 ? double(v.fltVal) : v.dblVal;
        if (v.vt == VT_DECIMAL) {
            hr = VarR8FromDec(&v.decVal, &d);
            if (FAILED(hr)) return hr;
        }
        // Beyond the 32-bit range there is no truncated value to answer.
        LONG l;
        if (!truncate_to_long(d, l)) return DISP_E_OVERFLOW;
        *pVal = l;
        break;
    }
    // No value counts as zero, whereas a NULL string was refused above with E_POINTER.
    case VT_EMPTY:
    case VT_NULL: *pVal = 0; break;
    default:
        KO_ASSERT(false);
        return hr;
    }
    return S_OK;
}

// Follows the same path as VariantToLong, but reads texts as VT_R8 and needs no range check, since
// a double holds each 32-bit integer exactly.
HRESULT VariantToDouble(const VARIANT& value, double* pVal) {
    if (pVal == NULL) {
        KO_ASSERT(pVal != NULL);
        return E_POINTER;
    }
    VARIANT v = DerefVariant(value);
    VARIANT parsed;
    VariantInit(&parsed);
    HRESULT hr = S_OK;
    if (v.vt == VT_BSTR) {
        if (!v.bstrVal) return E_POINTER;
        hr = VariantUtil::StringToFieldValue(VT_R8, v.bstrVal, &parsed, 0);
        if (parsed.vt == VT_R8) v = parsed;
    }
    switch (v.vt) {
    case VT_I1: *pVal = static_cast<signed char>(v.cVal); break;
    case VT_I2: *pVal = v.iVal; break;
    case VT_I4: *pVal = v.lVal; break;
    case VT_INT: *pVal = v.intVal; break;
    case VT_UI1: *pVal = v.bVal; break;
    case VT_UI2: *pVal = v.uiVal; break;
    case VT_UI4: *pVal = v.ulVal; break;
    case VT_BOOL: *pVal = v.boolVal ? -1.0 : 0.0; break;
    case VT_R4: *pVal = v.fltVal; break;
    case VT_R8: *pVal = v.dblVal; break;
    case VT_DECIMAL: {
        double d = 0;
        hr = VarR8FromDec(&v.decVal, &d);
        if (FAILED(hr)) return hr;
        *pVal = d;
        break;
    }
    case VT_EMPTY:
    case VT_NULL: *pVal = 0; break;
    default:
        KO_ASSERT(false);
        return hr;
    }
    return S_OK;
}

bool VariantEquals(const VARIANT& a, const VARIANT& b) {
    VARIANT x = DerefVariant(a);
    VARIANT y = DerefVariant(b);
    // Comes before the type test so that a VT_DISPATCH can equal a VT_UNKNOWN. Both pointers
    // occupy the same storage, and an IDispatch is an IUnknown, so punkVal serves for either.
    if (is_object(x.vt) && is_object(y.vt)) return objects_equal(x.punkVal, y.punkVal);
    if (x.vt == y.vt) {
        switch (x.vt) {
        case VT_EMPTY:
        case VT_NULL: return true;
        case VT_I1:
        // Within one type equal bits mean equal values, so the unsigned member serves both signs.
        case VT_UI1: return x.bVal == y.bVal;
        case VT_I2:
        case VT_UI2:
        case VT_BOOL: return x.uiVal == y.uiVal;
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
        case VT_ERROR: return x.ulVal == y.ulVal;
        // Floating-point rules apply here and below: NaN differs even from itself, and 0.0 equals
        // -0.0.
        case VT_R4: return x.fltVal == y.fltVal;
        case VT_R8:
        // A DATE is a double in the same storage.
        case VT_DATE: return x.dblVal == y.dblVal;
        case VT_CY: return x.cyVal.int64 == y.cyVal.int64;
        case VT_I8:
        case VT_UI8: return x.ullVal == y.ullVal;
        case VT_DECIMAL:
            // Compared as stored, scale included: 10 with scale 1 differs from 1 with scale 0.
            return x.decVal.signscale == y.decVal.signscale && x.decVal.Hi32 == y.decVal.Hi32 &&
                   x.decVal.Lo64 == y.decVal.Lo64;
        case VT_BSTR: return strings_equal(x.bstrVal, y.bstrVal);
        default:
            KO_ASSERT(false);
            return false;
        }
    }
    // Different types are equal only as numbers: VT_I4 5 equals VT_R8 5.0, but the text "5" equals
    // neither.
    if (!IsNumericVariantType(x.vt) || !IsNumericVariantType(y.vt)) return false;
    double dx = 0, dy = 0;
    // Compared exactly, without tolerance: 0.1 as VT_R4 widens to about 0.1000000015 and differs
    // from 0.1 as VT_R8.
    return SUCCEEDED(VariantToDouble(x, &dx)) && SUCCEEDED(VariantToDouble(y, &dy)) && dx == dy;
}
