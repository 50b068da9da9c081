/*
 * Turns text into LONG, ULONG or double under a fixed table of separators, without asking the
 * system for its regional settings. A locale is first mapped to its separators; scan then checks
 * the grammar and splits the text into a sign and plain ASCII digit runs, which std::from_chars
 * converts. The integer converters allow no fraction or exponent, while the double one rebuilds a
 * canonical text from the pieces. When a conversion fails, the caller's value is left as it was.
 */
#include "norlib500/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace NorLib500 {

namespace {

struct Conventions {
    wchar_t decimal;
    wchar_t thousands[3];  // accepted group separators; 0 ends the list
};

// With no group separators, "1,234" is refused here instead of being read as 1234.
constexpr Conventions kNeutral{L'.', {0, 0, 0}};
constexpr Conventions kEnglish{L'.', {L',', 0, 0}};
constexpr Conventions kCommaDecimal{L',', {L'.', 0, 0}};
// French groups with a (narrow) no-break space; a plain space is what people type.
constexpr Conventions kFrench{L',', {0x00A0, 0x202F, L' '}};

// Null means the separators are not known, and FromString then answers false. English is matched
// by language, so 0x0809 is found; the others are matched by the whole LCID, so 0x0407 is found
// but Swiss German 0x0807 is not.
const Conventions* conventionsOf(LCID lcid) {
    if (lcid == 0) return &kNeutral;
    if (lcid == LOCALE_USER_DEFAULT || lcid == LOCALE_SYSTEM_DEFAULT) return &kEnglish;
    if ((lcid & 0x3FF) == 0x09) return &kEnglish;
    switch (lcid) {
    case 0x0407: case 0x0C07:           // German (Germany, Austria)
    case 0x0C0A: case 0x040A:           // Spanish (Spain)
    case 0x0410:                        // Italian (Italy)
    case 0x0413: case 0x0813:           // Dutch (Netherlands, Belgium)
        return &kCommaDecimal;
    case 0x040C: case 0x080C:           // French (France, Belgium)
        return &kFrench;
    default:
        return nullptr;
    }
}

// Unused slots hold 0 and are passed over, so a NUL inside the text is not taken for a separator.
bool isThousands(const Conventions& c, wchar_t ch) {
    for (wchar_t t : c.thousands)
        if (t && t == ch) return true;
    return false;
}

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t'; }
bool isDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// The number in canonical ASCII form ("-1234.5e+20"), or false when the text is not one.
struct Scanned {
    bool negative = false;
    std::string integer;   // digits without separators
    std::string fraction;
    std::string exponent;  // with its sign, empty when none
};

// Appends to out, so it needs a fresh Scanned. The whole text must be used up: a remainder, such
// as the ".5" of "12.5" read as an integer, gives false.
bool scan(const std::wstring& text, const Conventions& conv, bool allowFraction, Scanned& out) {
    size_t b = 0, e = text.size();
    while (b < e && isBlank(text[b])) ++b;
    while (e > b && isBlank(text[e - 1])) --e;
    if (b < e && (text[b] == L'+' || text[b] == L'-')) out.negative = text[b++] == L'-';

    // Integer part, grouped or not: groups after the first have exactly three digits.
    size_t groupLen = 0;
    bool grouped = false;
    // A separator counts only between digits. In English "1,234,567" passes, but in "1234,567" the
    // first group is too long, so the loop stops at the comma and the final check fails.
    while (b < e) {
        if (isDigit(text[b])) {
            out.integer += char(text[b++]);
            ++groupLen;
        } else if (isThousands(conv, text[b]) && groupLen > 0 && (grouped ? groupLen == 3 : groupLen <= 3) &&
                   b + 1 < e && isDigit(text[b + 1])) {
            grouped = true;
            groupLen = 0;
            ++b;
        } else {
            break;
        }
    }
    // The loop checks a group when the next separator comes, so the last group is checked here:
    // "1,23" and "1,2345" both fail.
    if (grouped && groupLen != 3) return false;

    if (allowFraction && b < e && text[b] == conv.decimal) {
        ++b;
        while (b < e && isDigit(text[b])) out.fraction += char(text[b++]);
    }
    // One side of the decimal sign is enough: "5." and ".5" pass, a lone "." or "-" does not.
    if (out.integer.empty() && out.fraction.empty()) return false;

    if (allowFraction && b < e && (text[b] == L'e' || text[b] == L'E')) {
        ++b;
        out.exponent.push_back('+');
        if (b < e && (text[b] == L'+' || text[b] == L'-')) out.exponent[0] = char(text[b++]);
        const size_t digits = b;
        while (b < e && isDigit(text[b])) out.exponent += char(text[b++]);
        if (b == digits) return false;
    }
    return b == e;
}

bool toLong(const std::wstring& text, const Conventions& conv, LONG& value) {
    Scanned s;
    if (!scan(text, conv, false, s)) return false;
    int64_t v = 0;
    auto [p, ec] = std::from_chars(s.integer.data(), s.integer.data() + s.integer.size(), v);
    if (ec != std::errc() || p != s.integer.data() + s.integer.size()) return false;
    // Only digits were parsed, so v is not negative and the negation cannot overflow. Doing it
    // before the range check lets the lowest LONG through, whose magnitude is one above the
    // highest.
    if (s.negative) v = -v;
    if (v < std::numeric_limits<LONG>::min() || v > std::numeric_limits<LONG>::max()) return false;
    value = LONG(v);
    return true;
}

bool toULong(const std::wstring& text, const Conventions& conv, ULONG& value) {
    Scanned s;
    // A minus sign is refused even for zero, so "-0" fails.
    if (!scan(text, conv, false, s) || s.negative) return false;
    uint64_t v = 0;
    auto [p, ec] = std::from_chars(s.integer.data(), s.integer.data() + s.integer.size(), v);
    if (ec != std::errc() || p != s.integer.data() + s.integer.size()) return false;
    if (v > std::numeric_limits<ULONG>::max()) return false;
    value = ULONG(v);
    return true;
}

// Decimal exponent of the leading significant digit, saturated; decides overflow or underflow.
int64_t magnitude(const Scanned& s) {
    int64_t exp = 0;
    for (size_t i = 1; i < s.exponent.size(); ++i) {
        exp = exp * 10 + (s.exponent[i] - '0');
        // Stopping here keeps exp far inside int64_t however many exponent digits follow.
        if (exp > 1000000000) break;
    }
    if (!s.exponent.empty() && s.exponent[0] == '-') exp = -exp;
    size_t lead = s.integer.find_first_not_of('0');
    if (lead != std::string::npos) return int64_t(s.integer.size() - lead) + exp;
    size_t fracLead = s.fraction.find_first_not_of('0');
    if (fracLead == std::string::npos) return std::numeric_limits<int32_t>::min();  // zero
    return -int64_t(fracLead) + exp;
}

bool toDouble(const std::wstring& text, const Conventions& conv, double& value) {
    Scanned s;
    if (!scan(text, conv, true, s)) return false;
    std::string canon = s.integer.empty() ? "0" : s.integer;
    if (!s.fraction.empty()) canon += "." + s.fraction;
    if (!s.exponent.empty()) canon += "e" + s.exponent;
    double v = 0;
    auto [p, ec] = std::from_chars(canon.data(), canon.data() + canon.size(), v);
    if (p != canon.data() + canon.size()) return false;
    if (ec == std::errc::result_out_of_range) {
        // from_chars reports both directions with the same error. 1e400 has magnitude 401 and is
        // refused; 1e-400 has -399 and becomes zero.
        if (magnitude(s) > 0) return false;  // too large
        v = 0.0;                              // too small: rounds to zero
    } else if (ec != std::errc() || !std::isfinite(v)) {
        return false;
    }
    value = s.negative ? -v : v;
    return true;
}

}  // namespace

bool NeutralString::ToNumber(const SWCharString& text, LONG& value) { return toLong(text.str(), kNeutral, value); }
bool NeutralString::ToNumber(const SWCharString& text, ULONG& value) { return toULong(text.str(), kNeutral, value); }
bool NeutralString::ToNumber(const SWCharString& text, double& value) { return toDouble(text.str(), kNeutral, value); }

bool SStringConvByLocale::FromString(const SWCharString& text, LCID lcid, LONG& value) {
    const Conventions* c = conventionsOf(lcid);
    return c && toLong(text.str(), *c, value);
}

bool SStringConvByLocale::FromString(const SWCharString& text, LCID lcid, ULONG& value) {
    const Conventions* c = conventionsOf(lcid);
    return c && toULong(text.str(), *c, value);
}

bool SStringConvByLocale::FromString(const SWCharString& text, LCID lcid, double& value) {
    const Conventions* c = conventionsOf(lcid);
    return c && toDouble(text.str(), *c, value);
}

}  // namespace NorLib500
