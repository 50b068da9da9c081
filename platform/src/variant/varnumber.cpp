// Number texts and exact decimal arithmetic behind every conversion of this library.
#include <charconv>
#include <cmath>
#include <limits>

#include "oleaut_internal.h"

namespace platform::oleaut {
namespace {

constexpr LocaleInfo kEnUs{LCID_EN_US, L'.', L',', false, true};
constexpr LocaleInfo kEnGb{LCID_EN_GB, L'.', L',', true, false};

bool is_digit(wchar_t c) { return c >= L'0' && c <= L'9'; }

using u128 = unsigned __int128;

// This is 79228162514264337593543950335, which has 29 digits, so some 29-digit numbers fit in a
// DECIMAL and others do not.
constexpr u128 kMax96 = (u128(1) << 96) - 1;

// Digits (at most 39) as one unsigned 128-bit number.
u128 digits_value(const std::string& digits) {
    // No digits give 0, in line with zero being held as an empty digit string.
    u128 v = 0;
    for (char c : digits) v = v * 10 + u128(c - '0');
    return v;
}

std::string u128_digits(u128 v) {
    // Zero becomes an empty string rather than "0", the form used for zero throughout these
    // conversions.
    if (v == 0) return {};
    char buf[48];
    char* p = buf + sizeof buf;
    while (v) {
        *--p = char('0' + int(v % 10));
        v /= 10;
    }
    return std::string(p, buf + sizeof buf);
}

// How many digits stand before the decimal point (may be zero or negative).
int64_t magnitude(const DecimalNumber& n) { return int64_t(n.digits.size()) + n.exponent; }

void strip_leading_zeros(std::string& s) {
    size_t k = s.find_first_not_of('0');
    // A string of zeros alone becomes empty, which marks the number as zero.
    s.erase(0, k == std::string::npos ? s.size() : k);
}

std::string ascii_exponent_text(const DecimalNumber& n) {
    std::string text = n.negative ? "-" : "";
    text += n.digits;
    text += 'e';
    text += std::to_string(n.exponent);
    return text;
}

template <class F>
HRESULT decimal_to_binary(const DecimalNumber& n, F& out, int64_t maxMagnitude, int64_t minMagnitude) {
    if (n.is_zero()) {
        out = n.negative ? -F(0) : F(0);
        return S_OK;
    }
    int64_t mag = magnitude(n);
    // The limits lie slightly outside what the type can hold and settle hopeless cases without
    // parsing. The largest double has magnitude 309 against a limit of 310; near the edge
    // from_chars decides.
    if (mag > maxMagnitude) return DISP_E_OVERFLOW;
    if (mag < minMagnitude) {
        out = n.negative ? -F(0) : F(0);
        return S_OK;
    }
    std::string text = ascii_exponent_text(n);
    F v{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec == std::errc::result_out_of_range) {
        // from_chars reports overflow and underflow with the same code, so the magnitude tells
        // them apart: large numbers fail, while tiny ones become a zero that keeps its sign.
        if (mag > 0) return DISP_E_OVERFLOW;
        out = n.negative ? -F(0) : F(0);
        return S_OK;
    }
    if (ec != std::errc() || end != text.data() + text.size()) return DISP_E_TYPEMISMATCH;
    if (std::isinf(v)) return DISP_E_OVERFLOW;
    out = v;
    return S_OK;
}

// The digits and decimal exponent of a shortest round-trip scientific text ("1.25e-07").
DecimalNumber from_scientific(const char* begin, const char* end) {
    DecimalNumber n;
    const char* p = begin;
    if (p < end && *p == '-') {
        n.negative = true;
        ++p;
    }
    int64_t count = 0;
    for (; p < end && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') {
            n.digits += *p;
            ++count;
        }
    int exp10 = 0;
    // from_chars does not accept a leading plus sign, so "e+15" has to be read from the digit
    // onward.
    if (p < end) std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exp10);
    // The digits are read as one whole number, so each one after the point lowers the exponent.
    // "1.25e-07" gives 125 with exponent -7 - 2 = -9.
    n.exponent = int64_t(exp10) - (count - 1);
    strip_leading_zeros(n.digits);
    while (!n.digits.empty() && n.digits.back() == '0') {
        n.digits.pop_back();
        ++n.exponent;
    }
    if (n.digits.empty()) {
        n.negative = false;
        n.exponent = 0;
    }
    return n;
}

template <class F>
std::wstring format_real(F v, wchar_t decimal, int precision) {
    if (std::isnan(v)) return L"NaN";
    if (std::isinf(v)) return v < 0 ? L"-Infinity" : L"Infinity";
    if (v == 0) return L"0";
    char buf[64];
    // This gives the shortest text that reads back as the same F. A float is therefore formatted
    // as a float, and 0.1f prints as 0.1 without the noise of widening to double.
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    DecimalNumber n = from_scientific(buf, res.ptr);
    int64_t x = magnitude(n) - 1;  // exponent of the leading digit
    // precision only selects the notation and does not round digits. At 15, 0.0001 (x = -4) prints
    // in fixed form, while 0.00001 becomes 1E-05 and 1e15 becomes 1E+15.
    if (x < -4 || x >= precision) {
        std::wstring out = n.negative ? L"-" : L"";
        out += wchar_t(n.digits[0]);
        if (n.digits.size() > 1) {
            out += decimal;
            for (size_t i = 1; i < n.digits.size(); ++i) out += wchar_t(n.digits[i]);
        }
        out += L'E';
        out += x < 0 ? L'-' : L'+';
        int64_t ax = x < 0 ? -x : x;
        if (ax < 10) out += L'0';
        for (wchar_t c : std::to_wstring(ax)) out += c;
        return out;
    }
    return format_fixed(n, decimal);
}

}  // namespace

const LocaleInfo* find_locale(LCID lcid) {
    // Only the low 16 bits, the language identifier, are compared, so sort order bits in the upper
    // half make no difference. An unknown language yields null, which callers must test.
    switch (lcid & 0xFFFFu) {
    case LOCALE_NEUTRAL:
    case LOCALE_USER_DEFAULT:
    case LOCALE_SYSTEM_DEFAULT:
    case 0x007F:  // the invariant locale
    case LCID_EN_US:
        return &kEnUs;
    case LCID_EN_GB:
        return &kEnGb;
    default:
        return nullptr;
    }
}

std::wstring_view trim(std::wstring_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

HRESULT make_bstr(std::wstring_view text, BSTR* out) {
    *out = SysAllocStringLen(text.data(), UINT(text.size()));
    // On success the caller owns the new string; on failure *out is null.
    return *out ? S_OK : E_OUTOFMEMORY;
}

bool equals_no_case(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    // Going through upper case and then lower case lets two characters match when they share an
    // upper-case form but differ in lower case.
    for (size_t i = 0; i < a.size(); ++i)
        if (PlatformToLowerW(PlatformToUpperW(a[i])) != PlatformToLowerW(PlatformToUpperW(b[i]))) return false;
    return true;
}

// Collects the digits from both sides of the point into one string and keeps the scale in the
// exponent, so no precision is lost. "-1,234.50e2" gives digits 123450 with exponent -2 + 2 = 0.
// out is written only on success.
HRESULT parse_number(std::wstring_view text, const LocaleInfo& loc, DecimalNumber& out) {
    std::wstring_view s = trim(text);
    size_t i = 0, n = s.size();
    DecimalNumber r;
    if (i < n && (s[i] == L'+' || s[i] == L'-')) {
        r.negative = s[i] == L'-';
        ++i;
    }
    bool any = false;
    int64_t exp = 0;
    while (i < n) {
        if (is_digit(s[i])) {
            r.digits += char(s[i]);
            any = true;
            ++i;
        } else if (s[i] == loc.thousands && any && i + 1 < n && is_digit(s[i + 1])) {
            ++i;
        } else {
            break;
        }
    }
    if (i < n && s[i] == loc.decimal) {
        ++i;
        while (i < n && is_digit(s[i])) {
            r.digits += char(s[i]);
            --exp;
            any = true;
            ++i;
        }
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, while "." alone does
    // not.
    if (!any) return DISP_E_TYPEMISMATCH;
    if (i < n && (s[i] == L'e' || s[i] == L'E')) {
        ++i;
        bool eneg = false;
        if (i < n && (s[i] == L'+' || s[i] == L'-')) {
            eneg = s[i] == L'-';
            ++i;
        }
        if (i >= n || !is_digit(s[i])) return DISP_E_TYPEMISMATCH;
        int64_t e = 0;
        while (i < n && is_digit(s[i])) {
            // Once the limit is reached, further digits are consumed but no longer added, so a
            // very long exponent cannot overflow e.
            if (e < kExponentLimit) e = e * 10 + (s[i] - L'0');
            ++i;
        }
        exp += eneg ? -e : e;
    }
    if (i != n) return DISP_E_TYPEMISMATCH;
    strip_leading_zeros(r.digits);
    if (r.digits.empty()) r.negative = false;
    r.exponent = exp;
    out = std::move(r);
    return S_OK;
}

// Rounds half to even on the decimal digits and returns a number whose exponent is exactly the one
// asked for, which lets callers read the digits as a scaled integer.
DecimalNumber round_to_exponent(const DecimalNumber& n, int64_t exponent) {
    DecimalNumber r;
    r.exponent = exponent;
    if (n.is_zero()) return r;
    if (exponent <= n.exponent) {
        r.negative = n.negative;
        r.digits = n.digits;
        // The padding grows with the exponent, so the integer, currency and DECIMAL conversions
        // check the magnitude before calling.
        r.digits.append(size_t(n.exponent - exponent), '0');
        return r;
    }
    int64_t drop = exponent - n.exponent;
    int64_t len = int64_t(n.digits.size());
    // Here the value is below a tenth of the target unit, so it rounds to zero. When drop equals
    // len, kept is empty and the first dropped digit still decides: 0.7 becomes 1.
    if (drop > len) return r;
    std::string kept = n.digits.substr(0, size_t(len - drop));
    std::string_view dropped(n.digits.data() + (len - drop), size_t(drop));
    bool up;
    if (dropped[0] > '5') {
        up = true;
    } else if (dropped[0] < '5') {
        up = false;
    } else {
        bool rest = dropped.find_first_not_of('0', 1) != std::string_view::npos;
        // An exact half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4, and 0.5 with nothing
        // kept gives 0. Any later non-zero digit, as in 2.51, rounds up.
        up = rest || (!kept.empty() && ((kept.back() - '0') & 1));
    }
    if (up) {
        size_t k = kept.size();
        while (k > 0 && kept[k - 1] == '9') kept[--k] = '0';
        // The carry ran through every kept digit, or nothing was kept. 9.5 turns "9" into "0" and
        // then into "10".
        if (k == 0) kept.insert(kept.begin(), '1');
        else ++kept[k - 1];
    }
    strip_leading_zeros(kept);
    r.digits = std::move(kept);
    // A negative number that rounds to nothing loses its sign, so -0.4 passes as 0 even in the
    // unsigned conversion.
    r.negative = !r.digits.empty() && n.negative;
    return r;
}

HRESULT decimal_to_i64(const DecimalNumber& n, int64_t lo, int64_t hi, int64_t& out) {
    if (magnitude(n) > 20) return DISP_E_OVERFLOW;
    DecimalNumber r = round_to_exponent(n, 0);
    if (r.digits.size() > 20) return DISP_E_OVERFLOW;
    u128 v = digits_value(r.digits);
    if (r.negative) {
        // lo must not be positive. Negating it in 128 bits keeps the smallest int64_t valid, whose
        // magnitude of 2^63 does not fit in 64 signed bits.
        if (v > u128(-(__int128)lo)) return DISP_E_OVERFLOW;
        out = int64_t(-(__int128)v);
    } else {
        if (v > u128(hi)) return DISP_E_OVERFLOW;
        out = int64_t(v);
    }
    return S_OK;
}

HRESULT decimal_to_u64(const DecimalNumber& n, uint64_t hi, uint64_t& out) {
    if (magnitude(n) > 21) return DISP_E_OVERFLOW;
    DecimalNumber r = round_to_exponent(n, 0);
    if (r.digits.size() > 21) return DISP_E_OVERFLOW;
    u128 v = digits_value(r.digits);
    if (r.negative || v > u128(hi)) return DISP_E_OVERFLOW;
    out = uint64_t(v);
    return S_OK;
}

HRESULT decimal_to_double(const DecimalNumber& n, double& out) { return decimal_to_binary(n, out, 310, -330); }

HRESULT decimal_to_float(const DecimalNumber& n, float& out) { return decimal_to_binary(n, out, 40, -50); }

HRESULT decimal_to_cy(const DecimalNumber& n, CY& out) {
    if (magnitude(n) > 16) return DISP_E_OVERFLOW;
    // CY holds ten-thousandths, so rounding to exponent -4 yields its integer directly: 1.23455
    // gives 12346, that is 1.2346.
    DecimalNumber r = round_to_exponent(n, -4);
    if (r.digits.size() > 20) return DISP_E_OVERFLOW;
    u128 v = digits_value(r.digits);
    constexpr u128 kMaxPos = u128(std::numeric_limits<int64_t>::max());
    if (r.negative) {
        // The negative side reaches one unit further than the positive one, as in any two's
        // complement integer.
        if (v > kMaxPos + 1) return DISP_E_OVERFLOW;
        out.int64 = int64_t(-(__int128)v);
    } else {
        if (v > kMaxPos) return DISP_E_OVERFLOW;
        out.int64 = int64_t(v);
    }
    return S_OK;
}

HRESULT decimal_to_dec(const DecimalNumber& n, DECIMAL& out) {
    if (magnitude(n) > 29) return DISP_E_OVERFLOW;
    int64_t scale = n.exponent < 0 ? -n.exponent : 0;
    if (scale > 28) scale = 28;
    DecimalNumber r = round_to_exponent(n, -scale);
    // Gives up decimal places until the number fits in 96 bits, and fails only when none are left.
    // The length test must come first because digits_value cannot hold arbitrarily long strings.
    while (r.digits.size() > 29 || digits_value(r.digits) > kMax96) {
        if (scale == 0) return DISP_E_OVERFLOW;
        --scale;
        r = round_to_exponent(r, -scale);
    }
    u128 v = digits_value(r.digits);
    DECIMAL d{};
    d.scale = BYTE(scale);
    d.sign = r.negative ? DECIMAL_NEG : 0;
    d.Lo64 = uint64_t(v);
    d.Hi32 = ULONG(v >> 64);
    out = d;
    return S_OK;
}

DecimalNumber decimal_from_u64(uint64_t v) {
    DecimalNumber n;
    n.digits = u128_digits(v);
    return n;
}

DecimalNumber decimal_from_i64(int64_t v) {
    // Negating in unsigned arithmetic is defined for the smallest int64_t too, where -v would
    // overflow.
    uint64_t mag = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
    DecimalNumber n = decimal_from_u64(mag);
    n.negative = v < 0;
    return n;
}

DecimalNumber decimal_from_cy(CY cy) {
    DecimalNumber n = decimal_from_i64(cy.int64);
    n.exponent = -4;
    return n;
}

HRESULT decimal_from_dec(const DECIMAL& d, DecimalNumber& out) {
    if (d.scale > 28 || (d.sign != 0 && d.sign != DECIMAL_NEG)) return E_INVALIDARG;
    u128 v = (u128(d.Hi32) << 64) | u128(d.Lo64);
    DecimalNumber n;
    n.digits = u128_digits(v);
    n.negative = !n.digits.empty() && d.sign == DECIMAL_NEG;
    // Trailing zeros are kept, so 150 at scale 2 stays 150 with exponent -2 and format_fixed
    // prints it as 1.50.
    n.exponent = -int64_t(d.scale);
    out = std::move(n);
    return S_OK;
}

HRESULT decimal_from_double(double v, DecimalNumber& out) {
    if (!std::isfinite(v)) return DISP_E_OVERFLOW;
    char buf[64];
    // The shortest round-trip digits are used, not the exact binary expansion, so 0.1 becomes 1
    // with exponent -1.
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    out = from_scientific(buf, res.ptr);
    return S_OK;
}

std::wstring format_fixed(const DecimalNumber& n, wchar_t decimal) {
    std::wstring out;
    if (n.negative && !n.is_zero()) out += L'-';
    std::wstring digits(n.digits.begin(), n.digits.end());
    if (n.exponent >= 0) {
        if (digits.empty()) return L"0";
        out += digits;
        out.append(size_t(n.exponent), L'0');
        return out;
    }
    size_t k = size_t(-n.exponent);
    // Splits the digits k places from the right: 125 with exponent -2 gives 1.25. With too few
    // digits, zeros fill the gap after the point, so 5 with exponent -2 gives 0.05.
    if (digits.size() > k) {
        out.append(digits, 0, digits.size() - k);
        out += decimal;
        out.append(digits, digits.size() - k, k);
    } else {
        out += L'0';
        out += decimal;
        out.append(k - digits.size(), L'0');
        out += digits;
    }
    return out;
}

std::wstring format_double(double v, wchar_t decimal) { return format_real(v, decimal, 15); }

std::wstring format_float(float v, wchar_t decimal) { return format_real(v, decimal, 7); }

double round_half_even(double v) {
    if (!std::isfinite(v)) return v;
    double f = std::floor(v);
    double d = v - f;
    if (d > 0.5) return f + 1;
    if (d < 0.5) return f;
    // floor goes downward for negatives as well, so the even test works on both sides of zero: 2.5
    // gives 2, while -2.5 has floor -3, which is odd, and gives -2.
    return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

HRESULT double_to_i64(double v, int64_t lo, int64_t hi, int64_t& out) {
    if (std::isnan(v)) return DISP_E_OVERFLOW;
    double r = round_half_even(v);
    // Tested before the cast, which is undefined outside the range. The upper bound is exclusive
    // because 2^63 is a double but the largest int64_t is not.
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) return DISP_E_OVERFLOW;
    int64_t i = int64_t(r);
    if (i < lo || i > hi) return DISP_E_OVERFLOW;
    out = i;
    return S_OK;
}

HRESULT double_to_u64(double v, uint64_t hi, uint64_t& out) {
    if (std::isnan(v)) return DISP_E_OVERFLOW;
    double r = round_half_even(v);
    // The test follows rounding, so -0.5 is accepted as 0 while -0.6 becomes -1 and overflows.
    if (!(r >= 0 && r < 18446744073709551616.0)) return DISP_E_OVERFLOW;
    uint64_t u = uint64_t(r);
    if (u > hi) return DISP_E_OVERFLOW;
    out = u;
    return S_OK;
}

}  // namespace platform::oleaut
