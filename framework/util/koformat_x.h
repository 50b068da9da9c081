// Parsers of number and date texts: locale-neutral with LCID 0, otherwise in the locale's
// conventions. Each answers S_OK with the value set, or a failure with the output untouched.
#pragma once

#include <cstdint>

#include "koassert_x.h"
#include "norlib500/numbers.h"
#include "norlib500/swcharstring.h"
#include "platform/oleauto.h"

namespace koformat_detail {

template <class T>
HRESULT parse_number(LCID lcid, const wchar_t* text, T* out) {
    T value{};
    NorLib500::SWCharString s(text);
    bool ok = lcid == 0 ? NorLib500::NeutralString::ToNumber(s, value)
                        : NorLib500::SStringConvByLocale::FromString(s, lcid, value);
    if (!ok) return E_FAIL;
    *out = value;
    return S_OK;
}

enum class FieldScan { None, OutOfRange, Ok };

// One field of the date form: spaces, then digits (with a sign where `signedField`), at most
// 65535 in magnitude.
inline FieldScan scan_field(const wchar_t*& p, bool signedField, int64_t& out) {
    const wchar_t* q = p;
    while (*q == L' ' || *q == L'\t' || *q == L'\n' || *q == L'\r' || *q == L'\v' || *q == L'\f') ++q;
    bool negative = false;
    if (*q == L'+' || *q == L'-') {
        negative = *q == L'-';
        ++q;
    }
    if (*q < L'0' || *q > L'9') return FieldScan::None;
    int64_t v = 0;
    while (*q >= L'0' && *q <= L'9') {
        if (v <= 0xFFFF) v = v * 10 + (*q - L'0');
        ++q;
    }
    p = q;
    if (v > 0xFFFF || (negative && !signedField)) return FieldScan::OutOfRange;
    out = negative ? -v : v;
    return FieldScan::Ok;
}

}  // namespace koformat_detail

inline HRESULT ParseLong(LCID lcid, const wchar_t* text, LONG* plVal) {
    if (plVal == NULL) {
        KO_ASSERT(plVal != NULL);
        return E_POINTER;
    }
    return koformat_detail::parse_number(lcid, text, plVal);
}

inline HRESULT ParseULong(LCID lcid, const wchar_t* text, ULONG* pulVal) {
    if (pulVal == NULL) {
        KO_ASSERT(pulVal != NULL);
        return E_POINTER;
    }
    return koformat_detail::parse_number(lcid, text, pulVal);
}

inline HRESULT ParseDouble(LCID lcid, const wchar_t* text, double* pdbVal) {
    if (pdbVal == NULL) {
        KO_ASSERT(pdbVal != NULL);
        return E_POINTER;
    }
    return koformat_detail::parse_number(lcid, text, pdbVal);
}

// The date form "%d-%u-%uT%u:%u:%u.%u" (year, month, day, hour, minute, second, milliseconds);
// fields from the first that does not scan on stay 0. Only the neutral form is known.
inline HRESULT ParseDateTime(LCID lcid, const wchar_t* text, DATE* pdateVal) {
    if (pdateVal == NULL) {
        KO_ASSERT(pdateVal != NULL);
        return E_POINTER;
    }
    if (lcid != 0) return E_NOTIMPL;
    if (!text) return E_FAIL;
    const wchar_t* p = text;
    while (*p == L' ' || *p == L'\t' || *p == L'\n' || *p == L'\r' || *p == L'\v' || *p == L'\f') ++p;
    if (*p == 0) return E_FAIL;  // the text ended before the first field

    static const wchar_t kSeparators[] = {0, L'-', L'-', L'T', L':', L':', L'.'};
    int64_t fields[7] = {};
    for (int i = 0; i < 7; ++i) {
        if (i > 0) {
            if (*p != kSeparators[i]) break;
            ++p;
        }
        int64_t v = 0;
        koformat_detail::FieldScan scanned = koformat_detail::scan_field(p, i == 0, v);
        if (scanned == koformat_detail::FieldScan::None) break;
        // A field that does not fit a SYSTEMTIME field is no date, rather than one cut to 16 bits.
        if (scanned == koformat_detail::FieldScan::OutOfRange) return E_FAIL;
        fields[i] = v;
    }
    if (fields[0] < 0) return E_FAIL;
    SYSTEMTIME st{};
    st.wYear = WORD(fields[0]);
    st.wMonth = WORD(fields[1]);
    st.wDay = WORD(fields[2]);
    st.wHour = WORD(fields[3]);
    st.wMinute = WORD(fields[4]);
    st.wSecond = WORD(fields[5]);
    st.wMilliseconds = WORD(fields[6]);
    DATE d;
    if (!SystemTimeToVariantTime(&st, &d)) return E_FAIL;
    *pdateVal = d;
    return S_OK;
}
