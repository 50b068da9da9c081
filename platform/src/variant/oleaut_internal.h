// Pieces shared by the VARIANT, number, currency, decimal and date conversions of this library.
// Not installed: nothing outside platform/src sees these.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/oleauto.h"

namespace platform::oleaut {

// The conventions of one supported locale.
struct LocaleInfo {
    LCID lcid;
    wchar_t decimal;
    wchar_t thousands;
    bool dayFirst;    // short date d/M/y rather than M/d/y
    bool twelveHour;  // time with AM/PM
};

// The locale an LCID names, or nullptr when this platform does not know it. The sort-order bits
// are ignored; neutral, user default and system default answer en-US.
const LocaleInfo* find_locale(LCID lcid);

// An exact decimal value: (negative ? -1 : 1) * digits * 10^exponent. `digits` holds ASCII digits
// without leading zeros (empty for zero); trailing zeros are kept, so a scale survives.
struct DecimalNumber {
    bool negative = false;
    std::string digits;
    int64_t exponent = 0;

    bool is_zero() const { return digits.empty(); }
};

// Written exponents beyond this are only ever overflow or zero; capping keeps the arithmetic small.
constexpr int64_t kExponentLimit = 1000000;

// Text to number: spaces around, a sign, thousands separators between integer digits, a decimal
// point and an exponent ("1E+20", "2.5e-3"); nothing else. DISP_E_TYPEMISMATCH otherwise.
HRESULT parse_number(std::wstring_view text, const LocaleInfo& loc, DecimalNumber& out);

// The value rounded half to even at 10^exponent (the result's exponent is `exponent`).
DecimalNumber round_to_exponent(const DecimalNumber& n, int64_t exponent);

// Exact conversions with half-even rounding; DISP_E_OVERFLOW when the value does not fit.
HRESULT decimal_to_i64(const DecimalNumber& n, int64_t lo, int64_t hi, int64_t& out);
HRESULT decimal_to_u64(const DecimalNumber& n, uint64_t hi, uint64_t& out);
HRESULT decimal_to_double(const DecimalNumber& n, double& out);
HRESULT decimal_to_float(const DecimalNumber& n, float& out);
HRESULT decimal_to_cy(const DecimalNumber& n, CY& out);
HRESULT decimal_to_dec(const DecimalNumber& n, DECIMAL& out);

DecimalNumber decimal_from_i64(int64_t v);
DecimalNumber decimal_from_u64(uint64_t v);
DecimalNumber decimal_from_cy(CY cy);
// E_INVALIDARG for a scale above 28 or a sign other than 0 and DECIMAL_NEG.
HRESULT decimal_from_dec(const DECIMAL& d, DecimalNumber& out);
// The shortest decimal text that reads back to the same double; DISP_E_OVERFLOW for NaN, infinities.
HRESULT decimal_from_double(double v, DecimalNumber& out);

// Fixed text: digits with a decimal point where the exponent puts it, no grouping.
std::wstring format_fixed(const DecimalNumber& n, wchar_t decimal);
// Shortest round-trip text of a double (precision 15 decides between fixed and "1E+20" forms) or
// of a float (precision 7).
std::wstring format_double(double v, wchar_t decimal);
std::wstring format_float(float v, wchar_t decimal);

// Half-even rounding of a double to an integral double; NaN stays NaN.
double round_half_even(double v);

// Double to integer with half-even rounding and a range check.
HRESULT double_to_i64(double v, int64_t lo, int64_t hi, int64_t& out);
HRESULT double_to_u64(double v, uint64_t hi, uint64_t& out);

// The OLE date range: 1 January 100 to 31 December 9999.
constexpr double kMinDate = -657434.0;
constexpr double kMaxDateExclusive = 2958466.0;
inline bool date_in_range(double d) { return d > kMinDate - 1.0 && d < kMaxDateExclusive; }

// Date texts in the locale's short date and long time forms, and the ISO-like forms.
HRESULT date_from_text(std::wstring_view text, LCID lcid, ULONG flags, double& out);
HRESULT date_to_text(double date, LCID lcid, ULONG flags, std::wstring& out);

// A VARTYPE that a VARIANT may carry.
bool is_valid_vartype(VARTYPE vt);
// A copy of a BSTR with its exact byte length; NULL stays NULL.
HRESULT copy_bstr(BSTR from, BSTR* to);

// The value of a by-value VARIANT as type vt into out (which must hold nothing). `flags` are
// VARIANT_... flags; `depth` counts the value properties already followed.
HRESULT convert_value(VARIANT& out, const VARIANT& src, LCID lcid, USHORT flags, VARTYPE vt, int depth = 0);
// Text to a by-value VARIANT of type vt; `dateFlags` are VAR_... flags for date texts.
HRESULT text_to_value(std::wstring_view text, LCID lcid, USHORT flags, ULONG dateFlags, VARTYPE vt, VARIANT& out);
// A by-value scalar VARIANT as text.
HRESULT value_to_text(const VARIANT& v, LCID lcid, USHORT flags, ULONG dateFlags, std::wstring& out);

// A new BSTR of the text, E_OUTOFMEMORY when it cannot be had.
HRESULT make_bstr(std::wstring_view text, BSTR* out);

// The shared words of booleans in the locales this platform knows.
inline constexpr std::wstring_view kTrueWord = L"True";
inline constexpr std::wstring_view kFalseWord = L"False";

// Case-insensitive equality of two texts with the platform's fixed case folding.
bool equals_no_case(std::wstring_view a, std::wstring_view b);

// Spaces a number or date text may carry around it.
inline bool is_space(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == 0xA0; }
std::wstring_view trim(std::wstring_view s);

}  // namespace platform::oleaut
