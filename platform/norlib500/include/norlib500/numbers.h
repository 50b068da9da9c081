// Number parsing. Both forms take the whole text: blanks (space, tab) around the number are
// skipped, anything else before or after it fails. Integers are an optional sign and decimal
// digits; doubles add an optional fraction and exponent ("-2.5", ".5", "1E+20"). Out-of-range
// values fail. On failure the output is left as it was.
#pragma once

#include "norlib500/swcharstring.h"

namespace NorLib500 {

// Locale-neutral: "." is the decimal separator, no thousands separators.
class NORLIB_API NeutralString {
public:
    static bool ToNumber(const SWCharString& text, LONG& value);
    static bool ToNumber(const SWCharString& text, ULONG& value);
    static bool ToNumber(const SWCharString& text, double& value);
};

// In a locale's conventions: its decimal separator, and its thousands separator between groups
// of three digits of the integer part ("1,234,567.5" in English). Known: English (every
// sub-language, 0x0409 and 0x0809 among them), German (Germany, Austria), French (France,
// Belgium), Spanish (Spain), Italian (Italy) and Dutch (Netherlands, Belgium);
// LOCALE_USER_DEFAULT and LOCALE_SYSTEM_DEFAULT read as English (United States), LCID 0 as
// neutral. Any other locale fails.
class NORLIB_API SStringConvByLocale {
public:
    static bool FromString(const SWCharString& text, LCID lcid, LONG& value);
    static bool FromString(const SWCharString& text, LCID lcid, ULONG& value);
    static bool FromString(const SWCharString& text, LCID lcid, double& value);
};

}  // namespace NorLib500
