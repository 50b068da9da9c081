/*
 * Checks how OLE dates convert to and from calendar fields and text. A date is a double: its whole
 * part counts days from 30 December 1899 and the size of its fraction is the time of day. The
 * tests loop over tables of cases and name the current row with SCOPED_TRACE, so a failure inside
 * a loop can be traced to its input. Joined dates and texts made without flags are fed back
 * through the opposite conversion, and several refusals are checked against a preset value that
 * must survive. The last test takes the same route through VariantChangeTypeEx, where the text
 * from the first call is the input of the second.
 */
#include <cmath>

#include "variant_test_util.h"

namespace {

// 14:07:09 as a fraction of a day: 50829 seconds of 86400, about 0.5883. Added to a day number it
// gives that time on that day, which holds for days from 0 upwards; on negative days the fraction
// has to be subtracted.
constexpr double kTime140709 = (14 * 3600 + 7 * 60 + 9) / 86400.0;

// Builds the fields without checking them, so that out-of-range values such as month 13 or hour 24
// reach the conversion. wDayOfWeek stays 0 from the initialiser, even for 5 March 2024, a Tuesday,
// so the joins must succeed without a correct weekday.
SYSTEMTIME st(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    SYSTEMTIME t{};
    t.wYear = WORD(y);
    t.wMonth = WORD(mo);
    t.wDay = WORD(d);
    t.wHour = WORD(h);
    t.wMinute = WORD(mi);
    t.wSecond = WORD(s);
    t.wMilliseconds = WORD(ms);
    return t;
}

struct JoinCase {
    SYSTEMTIME time;
    bool ok;
    double date;
};

// The refused rows each break one limit: a month or day outside the calendar, 29 February in 2023
// and 1900, hour 24, minute or second 60, millisecond 1000, or a year outside 100 to 9999. 1900 is
// no leap year, so 28 February is 60 and 1 March is 61 with no gap between them.
const JoinCase kJoinCases[] = {
    {st(1899, 12, 30), true, 0},
    {st(1899, 12, 30, 6), true, 0.25},
    {st(1899, 12, 29), true, -1},
    {st(1899, 12, 29, 6), true, -1.25},  // before the epoch the time counts away from zero
    {st(1899, 12, 29, 18), true, -1.75},
    {st(1900, 1, 1), true, 2},
    {st(1900, 2, 28), true, 60},
    {st(1900, 3, 1), true, 61},
    {st(2000, 2, 29), true, 36585},
    {st(2024, 3, 5, 14, 7, 9), true, 45356 + kTime140709},
    {st(2024, 3, 5, 14, 7, 9, 999), true, 45356 + kTime140709},  // milliseconds are dropped
    {st(1800, 1, 1, 12), true, -36522.5},
    {st(100, 1, 1), true, -657434},
    {st(9999, 12, 31, 23, 59, 59), true, 2958465 + 86399 / 86400.0},
    {st(2024, 0, 5), false, 0},
    {st(2024, 13, 5), false, 0},
    {st(2024, 3, 0), false, 0},
    {st(2023, 2, 29), false, 0},
    {st(1900, 2, 29), false, 0},
    {st(2024, 4, 31), false, 0},
    {st(2024, 3, 5, 24), false, 0},
    {st(2024, 3, 5, 0, 60), false, 0},
    {st(2024, 3, 5, 0, 0, 60), false, 0},
    {st(2024, 3, 5, 0, 0, 0, 1000), false, 0},
    {st(99, 12, 31), false, 0},
    {st(10000, 1, 1), false, 0},
    {st(0, 0, 0), false, 0},
};

}  // namespace

TEST(VarDate, SystemTimeToVariantTime) {
    for (const JoinCase& c : kJoinCases) {
        SYSTEMTIME t = c.time;
        // No accepted row expects -12345, so finding it after a refusal shows that the output was
        // not written.
        double d = -12345;
        SCOPED_TRACE(std::to_string(t.wYear) + "-" + std::to_string(t.wMonth) + "-" + std::to_string(t.wDay) + " " +
                     std::to_string(t.wHour) + ":" + std::to_string(t.wMinute) + ":" + std::to_string(t.wSecond));
        EXPECT_EQ(SystemTimeToVariantTime(&t, &d), c.ok ? TRUE : FALSE);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(d, c.date);
            // and back again, with the milliseconds cleared
            SYSTEMTIME back{};
            // Reads the computed date and not the one in the table, so the pair of calls is tested
            // as a round trip. ASSERT leaves the whole test here, because the fields compared
            // below mean nothing after a failure.
            ASSERT_EQ(VariantTimeToSystemTime(d, &back), TRUE);
            EXPECT_EQ(back.wYear, t.wYear);
            EXPECT_EQ(back.wMonth, t.wMonth);
            EXPECT_EQ(back.wDay, t.wDay);
            EXPECT_EQ(back.wHour, t.wHour);
            EXPECT_EQ(back.wMinute, t.wMinute);
            EXPECT_EQ(back.wSecond, t.wSecond);
            EXPECT_EQ(back.wMilliseconds, 0);
        } else {
            EXPECT_EQ(d, -12345) << "a refused date leaves the output";
        }
    }
    EXPECT_EQ(SystemTimeToVariantTime(nullptr, nullptr), FALSE);
}

TEST(VarDate, VariantTimeToSystemTime) {
    // The fraction counts forward in the day whatever the sign: -0.25 and 0.25 are both 06:00 on
    // 30 December 1899. Rounding to a second can carry into the day: 0.9999999 of a day is
    // 86399.99 seconds, which becomes 86400, so 45356.9999999 is midnight on 6 March. For
    // -1.9999999 the carry goes from 29 to 30 December, towards zero. The weekday counts from
    // Sunday as 0.
    struct SplitCase {
        double date;
        bool ok;
        int y, mo, d, h, mi, s, dow;
    } cases[] = {
        {0, true, 1899, 12, 30, 0, 0, 0, 6},
        {-0.25, true, 1899, 12, 30, 6, 0, 0, 6},
        {-1.25, true, 1899, 12, 29, 6, 0, 0, 5},
        {45356 + kTime140709, true, 2024, 3, 5, 14, 7, 9, 2},
        {45356 + 86399.4 / 86400, true, 2024, 3, 5, 23, 59, 59, 2},  // rounded to the nearest second
        {45356.9999999, true, 2024, 3, 6, 0, 0, 0, 3},
        {-1.9999999, true, 1899, 12, 30, 0, 0, 0, 6},
        {-36522.5, true, 1800, 1, 1, 12, 0, 0, 3},
        {-657434.5, true, 100, 1, 1, 12, 0, 0, 5},
        {2958465.5, true, 9999, 12, 31, 12, 0, 0, 5},
        {-657435.0, false, 0, 0, 0, 0, 0, 0, 0},
        {2958466.0, false, 0, 0, 0, 0, 0, 0, 0},
        {NAN, false, 0, 0, 0, 0, 0, 0, 0},
        {INFINITY, false, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const SplitCase& c : cases) {
        SYSTEMTIME t{};
        SCOPED_TRACE(c.date);
        ASSERT_EQ(VariantTimeToSystemTime(c.date, &t), c.ok ? TRUE : FALSE);
        if (!c.ok) continue;
        EXPECT_EQ(t.wYear, c.y);
        EXPECT_EQ(t.wMonth, c.mo);
        EXPECT_EQ(t.wDay, c.d);
        EXPECT_EQ(t.wHour, c.h);
        EXPECT_EQ(t.wMinute, c.mi);
        EXPECT_EQ(t.wSecond, c.s);
        EXPECT_EQ(t.wDayOfWeek, c.dow);
    }
}

TEST(VarDate, TextsOfTheLocales) {
    const double march5 = 45356;
    const double withTime = 45356 + kTime140709;
    // Without flags, a zero time leaves only the date in the text and day 0 leaves only the time.
    // The value 0 is both, and is written as midnight. The two flags force one half, whatever the
    // other holds.
    struct TextCase {
        double date;
        LCID lcid;
        ULONG flags;
        const wchar_t* text;
    } cases[] = {
        {withTime, LCID_EN_US, 0, L"3/5/2024 2:07:09 PM"},
        {withTime, LCID_EN_GB, 0, L"05/03/2024 14:07:09"},
        {withTime, LOCALE_NEUTRAL, 0, L"3/5/2024 2:07:09 PM"},
        {withTime, LOCALE_USER_DEFAULT, 0, L"3/5/2024 2:07:09 PM"},
        {march5, LCID_EN_GB, 0, L"05/03/2024"},
        {march5, LCID_EN_US, 0, L"3/5/2024"},
        {kTime140709, LCID_EN_GB, 0, L"14:07:09"},
        {0, LCID_EN_US, 0, L"12:00:00 AM"},
        {0, LCID_EN_GB, 0, L"00:00:00"},
        {0.5, LCID_EN_US, 0, L"12:00:00 PM"},
        {withTime, LCID_EN_GB, VAR_DATEVALUEONLY, L"05/03/2024"},
        {withTime, LCID_EN_GB, VAR_TIMEVALUEONLY, L"14:07:09"},
        {-1.25, LCID_EN_GB, 0, L"29/12/1899 06:00:00"},
        {-657434, LCID_EN_GB, 0, L"01/01/0100"},
    };
    for (const TextCase& c : cases) {
        BSTR b = nullptr;
        SCOPED_TRACE(narrow(c.text, wcslen(c.text)));
        ASSERT_EQ(VarBstrFromDate(c.date, c.lcid, c.flags, &b), S_OK);
        EXPECT_STREQ(b, c.text);
        SysFreeString(b);
        // A text made with a flag has lost half of the value, so it cannot give the date back. The
        // tolerance of 1e-9 day is under a tenth of a millisecond, far less than a second of error
        // in the parse.
        if (c.flags == 0) {  // and read back in the same locale
            DATE back = -1;
            ASSERT_EQ(VarDateFromStr(c.text, c.lcid, 0, &back), S_OK);
            EXPECT_NEAR(back, c.date, 1e-9);
        }
    }
    // Starts as null so that the last check can show that neither refusal stored a string. 3e6
    // lies past 2958465, the last day of year 9999.
    BSTR b = nullptr;
    EXPECT_EQ(VarBstrFromDate(3e6, LCID_EN_GB, 0, &b), E_INVALIDARG);
    EXPECT_EQ(VarBstrFromDate(0, 0x0407, 0, &b), DISP_E_UNKNOWNLCID);
    EXPECT_EQ(b, nullptr);
}

TEST(VarDate, ReadingDateTexts) {
    const double march5 = 45356;
    const double withTime = 45356 + kTime140709;
    // Texts that start with a four-digit year mean the same in both locales, while 3/5/2024 and
    // 5/3/2024 depend on the LCID for the order of day and month. Two-digit years split between
    // centuries: 24 is read as 2024 and 99 as 1999. Fractions of a second are accepted and
    // dropped. A bare number, a date without a year and trailing characters are refused.
    struct ParseCase {
        const wchar_t* text;
        LCID lcid;
        HRESULT hr;
        double date;
    } cases[] = {
        {L"2024-03-05", LCID_EN_GB, S_OK, march5},
        {L"2024-3-5", LCID_EN_US, S_OK, march5},
        {L"2024-03-05T14:07:09", LCID_EN_GB, S_OK, withTime},
        {L"2024-03-05 14:07:09.250", LCID_EN_US, S_OK, withTime},
        {L"2024/03/05 2:07:09 pm", LCID_EN_GB, S_OK, withTime},
        {L"3/5/2024", LCID_EN_US, S_OK, march5},
        {L"5/3/2024", LCID_EN_GB, S_OK, march5},
        {L"05.03.2024", LCID_EN_GB, S_OK, march5},
        {L"13/3/2024", LCID_EN_US, S_OK, 45364},  // no 13th month: the day came first
        {L"3/5/24", LCID_EN_US, S_OK, march5},
        {L"3/5/99", LCID_EN_US, S_OK, 36224},
        {L"5 March 2024", LCID_EN_GB, S_OK, march5},
        {L"March 5, 2024", LCID_EN_US, S_OK, march5},
        {L"5-Mar-2024 14:07", LCID_EN_GB, S_OK, 45356 + (14 * 60 + 7) / 1440.0},
        {L"  14:07:09  ", LCID_EN_GB, S_OK, kTime140709},
        {L"2 PM", LCID_EN_US, S_OK, 14 / 24.0},
        {L"12:30 AM", LCID_EN_US, S_OK, 0.5 / 24},
        {L"2024-02-30", LCID_EN_GB, DISP_E_TYPEMISMATCH, 0},
        {L"2024-03-05 25:00", LCID_EN_GB, DISP_E_TYPEMISMATCH, 0},
        {L"13:00 PM", LCID_EN_US, DISP_E_TYPEMISMATCH, 0},
        {L"3/5", LCID_EN_US, DISP_E_TYPEMISMATCH, 0},
        {L"45356", LCID_EN_US, DISP_E_TYPEMISMATCH, 0},
        {L"yesterday", LCID_EN_US, DISP_E_TYPEMISMATCH, 0},
        {L"2024-03-05x", LCID_EN_US, DISP_E_TYPEMISMATCH, 0},
        {L"", LCID_EN_US, DISP_E_TYPEMISMATCH, 0},
        {L"2024-03-05", 0x0407, DISP_E_UNKNOWNLCID, 0},
    };
    for (const ParseCase& c : cases) {
        DATE d = -1;
        SCOPED_TRACE(narrow(c.text, wcslen(c.text)));
        EXPECT_EQ(hr_text(VarDateFromStr(c.text, c.lcid, 0, &d)), hr_text(c.hr));
        // No row expects -1, so a failed parse that still wrote a date would show here.
        if (SUCCEEDED(c.hr)) EXPECT_NEAR(d, c.date, 1e-9);
        else EXPECT_EQ(d, -1);
    }
    DATE d;
    // The flags pick a half of a text that holds both: the first call gives exactly 45356, the
    // second only the fraction, with day 0.
    EXPECT_EQ(VarDateFromStr(L"2024-03-05T14:07:09", LCID_EN_GB, VAR_DATEVALUEONLY, &d), S_OK);
    EXPECT_EQ(d, march5);
    EXPECT_EQ(VarDateFromStr(L"2024-03-05T14:07:09", LCID_EN_GB, VAR_TIMEVALUEONLY, &d), S_OK);
    EXPECT_NEAR(d, kTime140709, 1e-12);
    EXPECT_EQ(VarDateFromStr(nullptr, LCID_EN_GB, 0, &d), DISP_E_TYPEMISMATCH);
}

TEST(VarDate, ThroughVariantChangeType) {
    Var date(DT(45356 + kTime140709)), text, back;
    ASSERT_EQ(VariantChangeTypeEx(&text.v, &date.v, LCID_EN_GB, 0, VT_BSTR), S_OK);
    EXPECT_STREQ(text.v.bstrVal, L"05/03/2024 14:07:09");
    ASSERT_EQ(VariantChangeTypeEx(&back.v, &text.v, LCID_EN_GB, 0, VT_DATE), S_OK);
    // The text carries whole seconds, and reading it may end in a slightly different double than
    // the sum it came from. A bitwise match or a difference below 1e-9 day is therefore accepted.
    EXPECT_TRUE(same_value(back.v, date.v) || std::fabs(back.v.date - date.v.date) < 1e-9);
    Var bad(S(L"not a date")), out;
    EXPECT_EQ(VariantChangeTypeEx(&out.v, &bad.v, LCID_EN_GB, 0, VT_DATE), DISP_E_TYPEMISMATCH);
}
