// DATE values: days since 30 December 1899, the fraction the time of day. Before that day the
// fraction still counts forward in time while the value counts away from zero (-1.25 is
// 29 December 1899, 06:00).
#include <cmath>
#include <string>
#include <vector>

#include "oleaut_internal.h"

namespace platform::oleaut {
namespace {

// Days since 1 January 1970 of a proleptic Gregorian date.
int64_t days_from_civil(int64_t y, int64_t m, int64_t d) {
    // January and February count as the last months of the previous year, so a leap day ends the
    // shifted year and the month formula below needs no leap test.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted down first. That makes era a
    // true floor and keeps yoe within 0 to 399.
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A 400-year era has 146097 days. For 1 January 1970 the shifted year is 1969, giving era 4
    // and doe 135080, and 4 * 146097 + 135080 - 719468 is 0.
    return era * 146097 + doe - 719468;
}

void civil_from_days(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    // The leap days already passed in the era are taken out before dividing by 365. Without this
    // the last day of the era, doe 146096, would give year 400 instead of 399.
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts from March as 0, so 10 and 11 are January and February. Those belong to the next
    // calendar year, which is why y gains one when m is 1 or 2.
    m = mp < 10 ? mp + 3 : mp - 9;
    y = yoe + era * 400 + (m <= 2);
}

// Evaluates to -25569. Adding it to a DATE serial gives days since 1970, and subtracting it goes
// the other way.
const int64_t kEpoch = days_from_civil(1899, 12, 30);

bool leap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int64_t y, int64_t m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m indexes the table directly, so it must be 1 to 12. join_date tests the month before the
    // day for this reason.
    return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

struct DateParts {
    int64_t year, month, day, hour, minute, second, dayOfWeek;
    int64_t serial;  // day number, 0 for 30 December 1899
    int64_t seconds;  // time of day in seconds
};

// Returns false for non-finite values and for dates outside the accepted range. The year test
// comes last, so p may already be partly filled on failure and must be ignored then.
bool split_date(double date, DateParts& p) {
    if (!std::isfinite(date) || !date_in_range(date)) return false;
    double whole = std::trunc(date);
    int64_t serial = int64_t(whole);
    // The fraction is made positive because it counts forward in time on both sides of the epoch.
    // For -1.25, whole is -1 and the fraction 0.25 gives 21600 seconds, 06:00 on day -1.
    int64_t secs = std::llround(std::fabs(date - whole) * 86400.0);
    // Rounding to whole seconds can reach a full day: 0.9999999 gives 86400, which becomes
    // midnight of serial 1. Adding one is also right for negative serials, since the carry moves
    // forward in time.
    if (secs >= 86400) {
        secs -= 86400;
        ++serial;
    }
    int64_t days = serial + kEpoch;
    civil_from_days(days, p.year, p.month, p.day);
    if (p.year < 100 || p.year > 9999) return false;
    p.serial = serial;
    p.seconds = secs;
    p.hour = secs / 3600;
    p.minute = secs / 60 % 60;
    p.second = secs % 60;
    int64_t dow = (days + 4) % 7;  // 1 January 1970 was a Thursday
    // The remainder is negative for most days before 1970, so it is moved into 0 to 6 with Sunday
    // as 0. Serial 0 gives -25565 % 7 = -1, hence 6, a Saturday.
    p.dayOfWeek = dow < 0 ? dow + 7 : dow;
    return true;
}

// Checks each field against the calendar and the clock, and writes out only when all of them pass.
// Callers rely on this as their range check.
bool join_date(int64_t y, int64_t mo, int64_t d, int64_t h, int64_t mi, int64_t s, double& out) {
    if (y < 100 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > days_in_month(y, mo)) return false;
    if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return false;
    int64_t serial = days_from_civil(y, mo, d) - kEpoch;
    double t = double(h * 3600 + mi * 60 + s) / 86400.0;
    // Before the epoch the time is subtracted, the mirror of split_date. 29 December 1899 06:00
    // has serial -1 and t 0.25, so the result is -1.25 and not -0.75.
    out = serial >= 0 ? double(serial) + t : double(serial) - t;
    return true;
}

// ---------------------------------------------------------------- date texts

struct Token {
    enum Kind { Number, Word, Separator } kind = Number;
    int64_t value = 0;
    int digits = 0;
    wchar_t sep = 0;
    std::wstring word;
};

bool is_letter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

bool tokenize(std::wstring_view s, std::vector<Token>& out) {
    size_t i = 0;
    while (i < s.size()) {
        wchar_t c = s[i];
        if (is_space(c)) {
            ++i;
        } else if (c >= L'0' && c <= L'9') {
            Token t;
            t.kind = Token::Number;
            while (i < s.size() && s[i] >= L'0' && s[i] <= L'9') {
                // Accumulation stops after nine digits so a long run cannot overflow value, while
                // digits keeps counting so that the run is rejected below.
                if (t.digits < 9) t.value = t.value * 10 + (s[i] - L'0');
                ++t.digits;
                ++i;
            }
            if (t.digits > 9) return false;
            out.push_back(t);
        } else if (is_letter(c)) {
            Token t;
            t.kind = Token::Word;
            while (i < s.size() && is_letter(s[i])) t.word += s[i++];
            out.push_back(t);
        } else if (c == L'/' || c == L'-' || c == L'.' || c == L':' || c == L',') {
            Token t;
            t.kind = Token::Separator;
            t.sep = c;
            out.push_back(t);
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

const wchar_t* const kMonthNames[] = {L"January", L"February", L"March",     L"April",   L"May",      L"June",
                                      L"July",    L"August",   L"September", L"October", L"November", L"December"};

// 1..12 for a month name or its first three letters ("Sept" too), 0 otherwise.
int month_of(const std::wstring& w) {
    for (int m = 0; m < 12; ++m) {
        std::wstring_view full = kMonthNames[m];
        if (equals_no_case(w, full) || (w.size() == 3 && equals_no_case(w, full.substr(0, 3)))) return m + 1;
    }
    if (equals_no_case(w, L"Sept")) return 9;
    return 0;
}

int64_t full_year(const Token& t) {
    // The number of digits typed decides, not the value. "29" becomes 2029 and "30" becomes 1930,
    // but "029" stays 29, which join_date then refuses.
    if (t.digits > 2) return t.value;
    return t.value < 30 ? 2000 + t.value : 1900 + t.value;
}

// Makes one pass over the tokens, taking out the time, the AM/PM mark and the month name and
// collecting the remaining numbers in dateNums. Their meaning is settled only after the loop, when
// it is known whether a month was named.
HRESULT parse_date_text(std::wstring_view text, const LocaleInfo& loc, ULONG flags, double& out) {
    std::vector<Token> toks;
    if (!tokenize(text, toks) || toks.empty()) return DISP_E_TYPEMISMATCH;

    int meridiem = 0;  // 1 AM, 2 PM
    int monthName = 0;
    bool haveTime = false;
    int64_t hour = 0, minute = 0, second = 0;
    std::vector<Token> dateNums;
    size_t dateSeps = 0;

    for (size_t i = 0; i < toks.size(); ++i) {
        const Token& t = toks[i];
        if (t.kind == Token::Word) {
            if (equals_no_case(t.word, L"AM") || equals_no_case(t.word, L"A")) {
                if (meridiem) return DISP_E_TYPEMISMATCH;
                meridiem = 1;
            } else if (equals_no_case(t.word, L"PM") || equals_no_case(t.word, L"P")) {
                if (meridiem) return DISP_E_TYPEMISMATCH;
                meridiem = 2;
            } else if (equals_no_case(t.word, L"T") && !haveTime) {
                // the separator of "2024-03-05T14:07:09"
            } else if (int m = month_of(t.word); m && !monthName) {
                monthName = m;
            } else {
                return DISP_E_TYPEMISMATCH;
            }
            continue;
        }
        if (t.kind == Token::Separator) {
            // Separators between date numbers are only counted. The order and the digit counts of
            // the numbers decide how the date is read.
            ++dateSeps;
            continue;
        }
        // A number opens the time when a colon follows it, or when an AM/PM word does, as in "2
        // PM". Only the first such number counts.
        bool startsTime = i + 1 < toks.size() && toks[i + 1].kind == Token::Separator && toks[i + 1].sep == L':';
        bool hourOnly = i + 1 < toks.size() && toks[i + 1].kind == Token::Word &&
                        (equals_no_case(toks[i + 1].word, L"AM") || equals_no_case(toks[i + 1].word, L"PM") ||
                         equals_no_case(toks[i + 1].word, L"A") || equals_no_case(toks[i + 1].word, L"P"));
        if (!haveTime && (startsTime || hourOnly)) {
            haveTime = true;
            hour = t.value;
            if (startsTime) {
                if (i + 2 >= toks.size() || toks[i + 2].kind != Token::Number) return DISP_E_TYPEMISMATCH;
                minute = toks[i + 2].value;
                // Leaves i on the minute token, so the loop's own increment moves past it. The
                // seconds below advance in the same way.
                i += 2;
                if (i + 2 < toks.size() && toks[i + 1].kind == Token::Separator && toks[i + 1].sep == L':') {
                    if (toks[i + 2].kind != Token::Number) return DISP_E_TYPEMISMATCH;
                    second = toks[i + 2].value;
                    i += 2;
                    // Fractions of a second are read and dropped, as dates keep whole seconds.
                    if (i + 2 < toks.size() && toks[i + 1].kind == Token::Separator && toks[i + 1].sep == L'.' &&
                        toks[i + 2].kind == Token::Number)
                        i += 2;
                }
            }
            continue;
        }
        dateNums.push_back(t);
    }

    if (meridiem) {
        if (!haveTime || hour > 12) return DISP_E_TYPEMISMATCH;
        // 12 is the odd one out on the twelve-hour clock: 12 PM stays 12 and 12 AM becomes 0,
        // while 2 PM becomes 14.
        if (meridiem == 2 && hour < 12) hour += 12;
        if (meridiem == 1 && hour == 12) hour = 0;
    }

    bool haveDate = monthName || !dateNums.empty();
    // A text with a time alone keeps the epoch date, so "06:00" yields 0.25.
    int64_t y = 1899, mo = 12, d = 30;
    if (monthName) {
        if (dateNums.size() != 2) return DISP_E_TYPEMISMATCH;
        const Token& a = dateNums[0];
        const Token& b = dateNums[1];
        mo = monthName;
        // With a named month the two numbers are day and year. The year comes first only if it
        // alone has more than two digits, as in "2024 March 5"; otherwise "5 March 2024" and
        // "March 5, 2024" both read day, then year.
        if (a.digits > 2 && b.digits <= 2) {
            y = full_year(a);
            d = b.value;
        } else {
            d = a.value;
            y = full_year(b);
        }
    } else if (haveDate) {
        if (dateNums.size() != 3) return DISP_E_TYPEMISMATCH;
        const Token& a = dateNums[0];
        const Token& b = dateNums[1];
        const Token& c = dateNums[2];
        // More than two digits in front mean year, month, day whatever the locale, so "2024-03-05"
        // is 5 March everywhere.
        if (a.digits > 2) {
            y = a.value;
            mo = b.value;
            d = c.value;
        } else {
            if (loc.dayFirst) {
                d = a.value;
                mo = b.value;
            } else {
                mo = a.value;
                d = b.value;
            }
            // A first or second number that cannot be the month is taken as the day.
            if (mo > 12 && d <= 12) std::swap(mo, d);
            y = full_year(c);
        }
    } else if (dateSeps > 0 && !haveTime) {
        return DISP_E_TYPEMISMATCH;
    }
    if (!haveDate && !haveTime) return DISP_E_TYPEMISMATCH;

    // The flags are applied before join_date, so the replaced half takes valid default values and
    // only the kept half is checked.
    if (flags & VAR_TIMEVALUEONLY) y = 1899, mo = 12, d = 30;
    if (flags & VAR_DATEVALUEONLY) hour = minute = second = 0;
    if (!join_date(y, mo, d, hour, minute, second, out)) return DISP_E_TYPEMISMATCH;
    return S_OK;
}

void append_number(std::wstring& s, int64_t v, int width) {
    std::wstring n = std::to_wstring(v);
    if (int(n.size()) < width) s.append(size_t(width) - n.size(), L'0');
    s += n;
}

}  // namespace

HRESULT date_from_text(std::wstring_view text, LCID lcid, ULONG flags, double& out) {
    const LocaleInfo* loc = find_locale(lcid);
    if (!loc) return DISP_E_UNKNOWNLCID;
    return parse_date_text(text, *loc, flags, out);
}

HRESULT date_to_text(double date, LCID lcid, ULONG flags, std::wstring& out) {
    const LocaleInfo* loc = find_locale(lcid);
    if (!loc) return DISP_E_UNKNOWNLCID;
    DateParts p;
    if (!split_date(date, p)) return E_INVALIDARG;
    // Serial 0 stands for "no date", so its date is left out unless VAR_DATEVALUEONLY asks for it.
    // Midnight is likewise left out when a date is shown: 2.0 prints only a date, 0.0 only a time.
    bool showDate = !(flags & VAR_TIMEVALUEONLY) && (p.serial != 0 || (flags & VAR_DATEVALUEONLY));
    bool showTime = !(flags & VAR_DATEVALUEONLY) && (p.seconds != 0 || !showDate);
    std::wstring s;
    if (showDate) {
        if (loc->dayFirst) {
            append_number(s, p.day, 2);
            s += L'/';
            append_number(s, p.month, 2);
        } else {
            append_number(s, p.month, 1);
            s += L'/';
            append_number(s, p.day, 1);
        }
        s += L'/';
        append_number(s, p.year, 4);
    }
    if (showTime) {
        if (showDate) s += L' ';
        int64_t h = p.hour;
        if (loc->twelveHour) {
            // Hours 0 and 12 both print as 12; the suffix, chosen from the 24-hour value, tells
            // them apart.
            int64_t h12 = h % 12 == 0 ? 12 : h % 12;
            append_number(s, h12, 1);
        } else {
            append_number(s, h, 2);
        }
        s += L':';
        append_number(s, p.minute, 2);
        s += L':';
        append_number(s, p.second, 2);
        if (loc->twelveHour) s += h < 12 ? L" AM" : L" PM";
    }
    out = std::move(s);
    return S_OK;
}

}  // namespace platform::oleaut

using namespace platform::oleaut;

STDAPI_(INT) SystemTimeToVariantTime(SYSTEMTIME* lpSystemTime, DOUBLE* pvtime) {
    if (!lpSystemTime || !pvtime) return FALSE;
    const SYSTEMTIME& st = *lpSystemTime;
    // Milliseconds are range checked but do not enter the result, which holds whole seconds.
    if (st.wMilliseconds > 999) return FALSE;
    double d;
    if (!join_date(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, d)) return FALSE;
    *pvtime = d;
    return TRUE;
}

STDAPI_(INT) VariantTimeToSystemTime(DOUBLE vtime, SYSTEMTIME* lpSystemTime) {
    if (!lpSystemTime) return FALSE;
    DateParts p;
    if (!split_date(vtime, p)) return FALSE;
    // The casts to WORD lose nothing, because split_date limits the year to 100 to 9999 and yields
    // small non-negative values for the other fields.
    lpSystemTime->wYear = WORD(p.year);
    lpSystemTime->wMonth = WORD(p.month);
    lpSystemTime->wDayOfWeek = WORD(p.dayOfWeek);
    lpSystemTime->wDay = WORD(p.day);
    lpSystemTime->wHour = WORD(p.hour);
    lpSystemTime->wMinute = WORD(p.minute);
    lpSystemTime->wSecond = WORD(p.second);
    lpSystemTime->wMilliseconds = 0;
    return TRUE;
}

STDAPI VarDateFromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, DATE* pdateOut) {
    if (!pdateOut) return E_INVALIDARG;
    if (!strIn) return DISP_E_TYPEMISMATCH;
    // The result is written only on success, since join_date at the end of the path is the sole
    // writer.
    return date_from_text(strIn, lcid, dwFlags, *pdateOut);
}

STDAPI VarBstrFromDate(DATE dateIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut) {
    if (!pbstrOut) return E_INVALIDARG;
    std::wstring text;
    HRESULT hr = date_to_text(dateIn, lcid, dwFlags, text);
    if (FAILED(hr)) return hr;
    return make_bstr(text, pbstrOut);
}
