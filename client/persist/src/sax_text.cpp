/*
 * Turns values into the characters of XML text and back: it checks names, escapes strings, formats
 * and parses numbers, and scrambles short strings. The writers copy runs of plain characters whole
 * and stop only where one needs a reference or the backslash form; the plain variants give up at a
 * character XML cannot carry, and DecodeEscapedForm reads the backslash form back. The parsers
 * trim their text, demand that all of it be used and set their output only on success. The
 * scramble key is the one piece of changing state kept here, and a mutex guards it. The exported
 * functions at the end wrap the scrambling and turn a failed allocation into an HRESULT.
 */
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

#include "platform/errorinfo.h"
#include "sax_internal.h"

namespace sax {

// Does not return: the Failure it throws carries both the HRESULT and the message that Report
// publishes.
void Fail(HRESULT hr, std::wstring what) { throw Failure{hr, std::move(what)}; }

// Publishing the message is best effort: when no error object can be made, the caller still gets
// the HRESULT of the failure.
HRESULT Report(const Failure& failure) noexcept {
    ICreateErrorInfo* create = nullptr;
    if (SUCCEEDED(CreateErrorInfo(&create)) && create) {
        // Copies, because the setters take pointers to non-const characters.
        std::wstring description = failure.what;
        std::wstring source = L"persist";
        create->SetDescription(description.data());
        create->SetSource(source.data());
        IErrorInfo* info = nullptr;
        if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info))) && info) {
            SetErrorInfo(0, info);
            // SetErrorInfo keeps a reference of its own, so the one from QueryInterface is given
            // back here.
            info->Release();
        }
        create->Release();
    }
    return failure.hr;
}

// ---------------------------------------------------------------- XML text

bool IsXmlChar(uint32_t c) noexcept {
    // Of the controls only tab, line feed and carriage return pass. The surrogate range, 0xFFFE
    // and 0xFFFF fall between the ranges and are refused.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

namespace {

// The colon is left out on purpose of the namespace rules: IsNCName thereby refuses it, and
// IsQualifiedName has to split at it first.
bool IsNameStart(uint32_t c) noexcept {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(uint32_t c) noexcept {
    return IsNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Each wchar_t is taken as one whole character, so a UTF-16 pair left as two units is refused: no
// range above holds a surrogate. An empty name is refused too.
bool IsNCName(const wchar_t* s, size_t n) noexcept {
    if (n == 0 || !IsNameStart(uint32_t(s[0]))) return false;
    for (size_t i = 1; i < n; ++i)
        if (!IsNameChar(uint32_t(s[i]))) return false;
    return true;
}

// XML's four white space characters and no others; a no-break space, for one, counts as content.
bool IsWhite(wchar_t c) noexcept { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

void AppendHex(TextBuffer& out, uint32_t v) {
    char buffer[16];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v, 16);
    for (const char* p = buffer; p != r.ptr; ++p) out.Append(wchar_t(*p));
}

// Widens byte by byte, which is right for the ASCII that to_chars produces.
std::wstring Widen(const char* begin, const char* end) { return std::wstring(begin, end); }

// The text as ASCII for the number parsers; false for any other character.
// Printable ASCII into buffer (a number's text is short); false for anything else or too long.
template <size_t N>
bool Narrow(std::wstring_view text, char (&buffer)[N], size_t* size) {
    // A text of exactly N characters still fits, since no terminator is written; callers work with
    // the size instead.
    if (text.size() > N) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        // wchar_t may be signed, so this refuses negative values along with NUL; otherwise the
        // cast to char below would cut them to something that looks valid.
        if (c <= 0 || c > 0x7E) return false;
        buffer[i] = char(c);
    }
    *size = text.size();
    return true;
}

// A name with a character beyond ASCII: by the full rules.
[[gnu::noinline]] size_t WideNameLength(const wchar_t* name) noexcept {
    // Starts over from the first character, whatever the ASCII loop had already accepted. As no
    // valid name is empty, 0 can stand for "not a name".
    const size_t n = std::wcslen(name);
    return IsNCName(name, n) ? n : 0;
}

}  // namespace

// Measures and checks in one pass, so that a caller needs no wcslen of its own. The result is 0
// for null, for an empty name and for an invalid one.
size_t PlainNameLength(const wchar_t* name) noexcept {
    if (!name) return 0;
    const uint32_t first = uint32_t(name[0]);
    // Must come before the lookup: the table is indexed only below 128. A negative wchar_t becomes
    // a large value here and goes the same way.
    if (first >= 128) return WideNameLength(name);
    if (!(kAsciiName.c[first] & kNCNameStart)) return 0;  // the empty name too
    size_t n = 1;
    for (;; ++n) {
        const uint32_t c = uint32_t(name[n]);
        if (c == 0) return n;
        if (c >= 128) return WideNameLength(name);
        if (!(kAsciiName.c[c] & kNCNameChar)) return 0;
    }
}

bool IsPlainName(const wchar_t* name) noexcept { return PlainNameLength(name) != 0; }

bool IsQualifiedName(const wchar_t* name) noexcept {
    if (!name) return false;
    const size_t n = std::wcslen(name);
    const wchar_t* colon = std::wcschr(name, L':');
    if (!colon) return IsNCName(name, n);
    const size_t prefix = size_t(colon - name);
    // For "a:b" n is 3 and prefix 1, leaving one character on each side. "a:" and ":b" fail on
    // their empty part, and "a:b:c" fails because the part after the first colon holds another.
    return IsNCName(name, prefix) && IsNCName(colon + 1, n - prefix - 1);
}

bool NeedsEscapedForm(const wchar_t* s, size_t n) noexcept {
    for (size_t i = 0; i < n; ++i) {
        const uint32_t c = uint32_t(s[i]);
        // One unsigned comparison tests both bounds: a tab gives 9 - 0x20, which wraps to
        // 0xFFFFFFE9 and so falls through to the full test, while 0x20 to 0xD7FF go on at once.
        if (c - 0x20u <= 0xD7FFu - 0x20u) continue;
        if (!IsXmlChar(c)) return true;
    }
    return false;
}

namespace {

// Characters written as they are: ASCII by a table (1 plain in content, 2 in an attribute value),
// the rest by range.
constexpr auto kPlainAscii = [] {
    struct Table {
        unsigned char c[128] = {};
    } t;
    // Everything starts as plain in both places; the controls below 0x20 stay 0 unless set further
    // down, so that they stop a run.
    for (int c = 0x20; c < 128; ++c) t.c[c] = 3;
    t.c[int('&')] = t.c[int('<')] = 0;
    // Neither needs changing in an attribute value. In content both must stop the run: '>' is
    // written as a reference, and a backslash is doubled when the escaped form is in use.
    t.c[int('>')] = t.c[int('\\')] = 2;
    // A quote would end an attribute value but means nothing in content.
    t.c[int('"')] = 1;
    // Content keeps these as they are; in an attribute value a reader would turn them into spaces,
    // so there they are written as references.
    t.c[int('\t')] = t.c[int('\n')] = 1;
    return t;
}();
inline bool PlainInContent(wchar_t c) noexcept {
    const uint32_t u = uint32_t(c);
    if (u < 128) return kPlainAscii.c[u] & 1;
    return u <= 0xD7FF || IsXmlChar(u);
}
inline bool PlainInAttribute(wchar_t c) noexcept {
    const uint32_t u = uint32_t(c);
    if (u < 128) return kPlainAscii.c[u] & 2;
    return u <= 0xD7FF || (u >= 0xE000 && IsXmlChar(u));
}

}  // namespace

namespace {

// Appends s as element content; with kPlainOnly, stops and answers false at the first character
// that needs the escaped form.
template <bool kPlainOnly>
bool AppendContentOf(TextBuffer& out, const wchar_t* s, size_t n, bool escapedForm) {
    // Each round appends the longest plain run from i in one call, then deals with the single
    // character that ended it.
    size_t i = 0;
    for (;;) {
        size_t run = i;
        while (run < n && PlainInContent(s[run])) ++run;
        out.Append(s + i, run - i);
        if (run == n) return true;
        const wchar_t c = s[run];
        switch (c) {
            case L'&': out.Append(L"&amp;", 5); break;
            case L'<': out.Append(L"&lt;", 4); break;
            case L'>': out.Append(L"&gt;", 4); break;
            case L'\r': out.Append(L"&#13;", 5); break;  // a literal one would come back as a line feed
            case L'\\':
                // The escaped form gives the backslash a meaning, so a literal one is doubled
                // there. In plain text it has none and stays single.
                if (escapedForm)
                    out.Append(L"\\\\", 2);
                else
                    out.Append(L'\\');
                break;
            default:
                // What was appended before this character stays in out, so a caller that starts
                // again in the escaped form has to drop it first.
                if constexpr (kPlainOnly) return false;
                // U+0001 becomes \x1; with the semicolon as the end mark, because the digits have
                // no fixed width.
                out.Append(L"\\x", 2);
                AppendHex(out, uint32_t(c));
                out.Append(L';');
        }
        i = run + 1;
    }
}

}  // namespace

// escapedForm decides only how a backslash is written; a character XML refuses gets the \x form
// either way. It should therefore agree with what NeedsEscapedForm says of the same text.
void AppendContent(TextBuffer& out, const wchar_t* s, size_t n, bool escapedForm) {
    AppendContentOf<false>(out, s, n, escapedForm);
}

namespace {

#if defined(__SSE2__)
// Whether all four characters are content written as they are (no escaped form asked for).
inline bool PlainContentBlock(__m128i c) noexcept {
    // The comparisons are signed, so a value with its top bit set counts as negative and fails.
    // Characters from 0xE000 up fail as well, although many are plain: they merely take the slower
    // path, which decides them exactly.
    const __m128i inRange =
        _mm_and_si128(_mm_cmpgt_epi32(c, _mm_set1_epi32(0x1F)), _mm_cmplt_epi32(c, _mm_set1_epi32(0xD800)));
    const __m128i markup = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi32(c, _mm_set1_epi32('&')), _mm_cmpeq_epi32(c, _mm_set1_epi32('<'))),
        _mm_cmpeq_epi32(c, _mm_set1_epi32('>')));
    const __m128i space =
        _mm_or_si128(_mm_cmpeq_epi32(c, _mm_set1_epi32('\t')), _mm_cmpeq_epi32(c, _mm_set1_epi32('\n')));
    // Tab and line feed lie below the range and are added back after markup is taken out. The mask
    // has one bit for each of the four characters, hence 0xF for all.
    return _mm_movemask_ps(_mm_castsi128_ps(_mm_or_si128(_mm_andnot_si128(markup, inRange), space))) == 0xF;
}

// Copies the blocks of four characters of s (n >= 4) that need nothing to p as they are, the last
// one overlapping: n when that was all of s, else how many went before the first block that needs
// something.
size_t CopyPlainBlocks(wchar_t* p, const wchar_t* s, size_t n) noexcept {
    size_t i = 0;
    // Strictly less, so that one block is always left for the overlapping step. With n = 10 the
    // loop copies from 0 and 4, and the last block starts at 6, storing characters 6 and 7 a
    // second time with the same values.
    for (; i + 4 < n; i += 4) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        if (!PlainContentBlock(c)) return i;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), c);
    }
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + n - 4));
    // Some of the last four may be plain, but only i characters are reported, and the caller goes
    // through the rest one by one.
    if (!PlainContentBlock(c)) return i;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + n - 4), c);
    return n;
}
#endif

}  // namespace

// Returns the number of characters written, or SIZE_MAX when one needs the escaped form; what p
// holds is then of no use. The longest replacement has five characters, so p needs room for 5 * n.
size_t PutPlainContent(wchar_t* p, const wchar_t* s, size_t n) noexcept {
    size_t i = 0;
#if defined(__SSE2__)
    // Blocks are copied one to one, so i counts both what was read and what was written, and the
    // loop below can carry on from p + i.
    if (n >= 4 && (i = CopyPlainBlocks(p, s, n)) == n) return n;
#endif
    wchar_t* q = p + i;
    auto put = [&q](const wchar_t* text, size_t length) {
        for (size_t k = 0; k < length; ++k) q[k] = text[k];
        q += length;
    };
    for (; i < n; ++i) {
        const wchar_t c = s[i];
        if (PlainInContent(c)) {
            *q++ = c;
            continue;
        }
        switch (c) {
            case L'&': put(L"&amp;", 5); break;
            case L'<': put(L"&lt;", 4); break;
            case L'>': put(L"&gt;", 4); break;
            case L'\r': put(L"&#13;", 5); break;
            // Lands here because the table does not count a backslash as plain in content; without
            // the escaped form it is written as it is.
            case L'\\': *q++ = c; break;
            default: return SIZE_MAX;
        }
    }
    return size_t(q - p);
}

bool AppendPlainContent(TextBuffer& out, const wchar_t* s, size_t n) {
#if defined(__SSE2__)
    if (n >= 4) {
        // Room is asked for all n characters since the last block may be stored up to the end, but
        // only the i that CopyPlainBlocks vouches for are committed. The remainder is appended
        // after them.
        const size_t i = CopyPlainBlocks(out.Room(n), s, n);
        out.Commit(i);
        return i == n || AppendContentOf<true>(out, s + i, n - i, false);
    }
#endif
    return AppendContentOf<true>(out, s, n, false);
}

// Writes the value without its quotes, up to the terminating NUL. There is no escaped form for
// attributes: a character XML cannot carry ends the call with false, and what was appended before
// it stays in out.
bool AppendAttributeValue(TextBuffer& out, const wchar_t* s) {
    for (;;) {
        const wchar_t* run = s;
        while (*run && PlainInAttribute(*run)) ++run;
        out.Append(s, size_t(run - s));
        if (!*run) return true;
        switch (*run) {
            case L'&': out.Append(L"&amp;", 5); break;
            case L'<': out.Append(L"&lt;", 4); break;
            case L'"': out.Append(L"&quot;", 6); break;
            // As literals, this and the two line end characters would be read back as spaces.
            case L'\t': out.Append(L"&#9;", 4); break;
            case L'\n': out.Append(L"&#10;", 5); break;
            case L'\r': out.Append(L"&#13;", 5); break;
            default: return false;
        }
        s = run + 1;
    }
}

// True when some unit is a surrogate or beyond 0x10FFFF. This is narrower than NeedsEscapedForm:
// U+0001 is a character, though XML refuses it. DecodeEscapedForm applies the same test to the
// numbers it reads.
bool HoldsNoCharacter(const wchar_t* s, size_t n) noexcept {
    for (size_t i = 0; i < n; ++i) {
        const uint32_t c = uint32_t(s[i]);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return true;
    }
    return false;
}

HRESULT UncarriedVariantType(VARTYPE vt) noexcept {
    // The DOM form names no such type; VT_ERROR fails already in its conversion to text.
    return vt == VT_ERROR ? DISP_E_TYPEMISMATCH : E_UNEXPECTED;
}

// Undoes what AppendContent writes with escapedForm: a\x1;b gives three characters, the middle one
// U+0001, and a doubled backslash gives one. On Malformed out is left alone; in the other two
// cases it is set.
EscapedForm DecodeEscapedForm(std::wstring_view in, std::wstring* out) {
    std::wstring text;
    text.reserve(in.size());
    bool character = true;
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != L'\\') {
            text += in[i];
            continue;
        }
        // A backslash must be followed by something; one at the very end is malformed.
        if (++i >= in.size()) return EscapedForm::Malformed;
        if (in[i] == L'\\') {
            text += L'\\';
            continue;
        }
        if (in[i] != L'x') return EscapedForm::Malformed;
        const size_t start = ++i;
        uint64_t v = 0;
        while (i < in.size() && in[i] != L';') {
            const wchar_t h = in[i];
            int digit = (h >= L'0' && h <= L'9') ? h - L'0'
                      : (h >= L'a' && h <= L'f') ? h - L'a' + 10
                      : (h >= L'A' && h <= L'F') ? h - L'A' + 10
                                                   : -1;
            // Eight digits at most, so v cannot exceed 0xFFFFFFFF and the cast to uint32_t below
            // loses nothing.
            if (digit < 0 || i - start >= 8) return EscapedForm::Malformed;
            v = v * 16 + uint64_t(digit);
            ++i;
        }
        // Either the text ended before the semicolon or there was no digit, as in "\x;". Otherwise
        // i rests on the semicolon, and the outer loop steps over it.
        if (i >= in.size() || i == start) return EscapedForm::Malformed;
        // Only noted: the unit is still appended, so the caller gets the full string and can
        // decide what NoCharacter means for it.
        if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) character = false;
        text += wchar_t(uint32_t(v));
    }
    *out = std::move(text);
    return character ? EscapedForm::Read : EscapedForm::NoCharacter;
}

namespace {

inline std::wstring_view Trimmed(std::wstring_view s) {
    // Mostly a value without white space around it.
    if (s.empty() || (!IsWhite(s.front()) && !IsWhite(s.back()))) return s;
    // For white space alone b runs up to e and the result is an empty view. The result always
    // points into the caller's text.
    size_t b = 0, e = s.size();
    while (b < e && IsWhite(s[b])) ++b;
    while (e > b && IsWhite(s[e - 1])) --e;
    return s.substr(b, e - b);
}

}  // namespace

std::wstring_view Trim(std::wstring_view s) { return Trimmed(s); }

// ---------------------------------------------------------------- values

std::wstring FormatInt(int64_t v) {
    // Ample for a sign and 19 digits. to_chars writes no terminator, so its end pointer gives the
    // length.
    char buffer[32];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return Widen(buffer, r.ptr);
}

std::wstring FormatUInt(uint64_t v) {
    char buffer[32];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return Widen(buffer, r.ptr);
}

namespace {

// Returns the count of digits and sign. out must have room for kIntDigits characters even when the
// number is short, because whole blocks are stored.
template <class Integer>
size_t FormatDigitsTo(Integer v, wchar_t* out) noexcept {
    // The third block below writes out[16] to out[23].
    static_assert(kIntDigits >= 24);
    // Zeroed, because the blocks also read bytes past the last digit.
    char buffer[32] = {};
    auto r = std::to_chars(buffer, buffer + kIntDigits, v);
    const size_t n = size_t(r.ptr - buffer);
#if defined(__SSE2__)
    // Widened sixteen or twenty-four at a time: out has room for kIntDigits.
    auto widen8 = [](const char* from, wchar_t* to) {
        // Interleaving with zero twice turns eight bytes into eight 32-bit characters: first to 16
        // bits each, then the lower and upper four to 32.
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from));
        const __m128i shorts = _mm_unpacklo_epi8(bytes, _mm_setzero_si128());
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi16(shorts, _mm_setzero_si128()));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 4), _mm_unpackhi_epi16(shorts, _mm_setzero_si128()));
    };
    widen8(buffer, out);
    widen8(buffer + 8, out + 8);
    // Needed only for the longest values: the smallest int64_t and the largest uint64_t both take
    // 20 characters.
    if (n > 16) widen8(buffer + 16, out + 16);
#else
    for (size_t i = 0; i < n; ++i) out[i] = wchar_t(buffer[i]);
#endif
    return n;
}

}  // namespace

size_t FormatIntTo(int64_t v, wchar_t* out) noexcept { return FormatDigitsTo(v, out); }
size_t FormatUIntTo(uint64_t v, wchar_t* out) noexcept { return FormatDigitsTo(v, out); }

// The shortest text that reads back as the same double, whatever the locale: 0.1 gives "0.1". An
// infinity or NaN comes out as a word, which ParseDouble refuses.
std::wstring FormatDouble(double v) {
    char buffer[64];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return Widen(buffer, r.ptr);
}

// Uses the float overload on purpose: 0.1f gives "0.1", while widened to double first it would
// give 0.10000000149011612.
std::wstring FormatFloat(float v) {
    char buffer[64];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return Widen(buffer, r.ptr);
}

// Goes to calendar fields and back, so the result is the date as those fields can hold it. False
// when either conversion refuses the value; the second runs only after the first has succeeded.
bool DateToTheSecond(double date, double* out) noexcept {
    SYSTEMTIME calendar{};
    return VariantTimeToSystemTime(date, &calendar) && SystemTimeToVariantTime(&calendar, out);
}

bool FormatDecimal(const DECIMAL& d, std::wstring* out) {
    if (d.scale > 28) return false;
    // The 96-bit magnitude joined into one integer, so that digits can be split off by plain
    // division.
    unsigned __int128 m = (static_cast<unsigned __int128>(d.Hi32) << 64) | d.Lo64;
    std::wstring digits;
    // Runs at least once, so that zero gives "0".
    do {
        digits.insert(digits.begin(), wchar_t(L'0' + int(m % 10)));
        m /= 10;
    } while (m);
    while (digits.size() <= d.scale) digits.insert(digits.begin(), L'0');
    // The padding above leaves at least one digit before the point: magnitude 5 with scale 2
    // becomes "005", then "0.05". Trailing zeros are kept, so 150 with scale 2 gives "1.50" and
    // the scale survives a round trip.
    if (d.scale) digits.insert(digits.end() - d.scale, L'.');
    if (d.sign & DECIMAL_NEG) digits.insert(digits.begin(), L'-');
    *out = std::move(digits);
    return true;
}

namespace {

// Up to 18 decimal digits, the whole of text: what a document mostly carries, read without a
// copy; false for anything else, which the general form reads.
bool ShortDigits(std::wstring_view text, uint64_t* out) noexcept {
    // Eighteen digits stay below 10^18, which fits in int64_t with either sign, so neither the
    // loop nor the caller's negation can overflow.
    if (text.empty() || text.size() > 18) return false;
    uint64_t v = 0;
    for (wchar_t c : text) {
        // A character below '0' wraps to a large number, so one comparison refuses both sides.
        const uint32_t d = uint32_t(c) - uint32_t(L'0');
        if (d > 9) return false;
        v = v * 10 + d;
    }
    *out = v;
    return true;
}

// What the short forms of ParseInt and ParseUInt do not take: a copy as ASCII for from_chars.
// text comes trimmed.
[[gnu::noinline]] bool ParseLongInt(std::wstring_view text, int64_t min, int64_t max, int64_t* out) {
    char s[64];
    size_t n = 0;
    if (!Narrow(text, s, &n) || n == 0) return false;
    const char* b = s;
    // from_chars accepts a minus but no plus, so a plus is stepped over here.
    if (*b == '+') ++b;
    // Refuses a lone "+" and a minus after a plus, as in "+-5", which from_chars would otherwise
    // read as -5.
    if (b == s + n || (*b == '-' && b != s)) return false;
    int64_t v = 0;
    auto r = std::from_chars(b, s + n, v);
    // Fails on a value outside int64_t, on anything left over after the digits, and on the
    // caller's own limits.
    if (r.ec != std::errc() || r.ptr != s + n || v < min || v > max) return false;
    *out = v;
    return true;
}

[[gnu::noinline]] bool ParseLongUInt(std::wstring_view text, uint64_t max, uint64_t* out) {
    char s[64];
    size_t n = 0;
    if (!Narrow(text, s, &n) || n == 0) return false;
    const char* b = s;
    if (*b == '+') ++b;
    // No minus at all for an unsigned value, not even "-0".
    if (b == s + n || *b == '-') return false;
    uint64_t v = 0;
    auto r = std::from_chars(b, s + n, v);
    if (r.ec != std::errc() || r.ptr != s + n || v > max) return false;
    *out = v;
    return true;
}

}  // namespace

// " -42 " is trimmed, its 42 read by ShortDigits, negated and held against min and max. A sign
// alone or a longer number falls through to ParseLongInt, which gets the trimmed text with its
// sign.
bool ParseInt(std::wstring_view text, int64_t min, int64_t max, int64_t* out) {
    const std::wstring_view t = Trimmed(text);
    const bool negative = !t.empty() && t[0] == L'-';
    const size_t sign = !t.empty() && (t[0] == L'-' || t[0] == L'+') ? 1 : 0;
    uint64_t digits = 0;
    if (ShortDigits(t.substr(sign), &digits)) {
        const int64_t v = negative ? -int64_t(digits) : int64_t(digits);
        // Final: the digits were read in full, so the long form could only come to the same
        // answer.
        if (v < min || v > max) return false;
        *out = v;
        return true;
    }
    return ParseLongInt(t, min, max, out);
}

// A minus is not skipped here, so such a text fails ShortDigits and is refused by ParseLongUInt.
bool ParseUInt(std::wstring_view text, uint64_t max, uint64_t* out) {
    const std::wstring_view t = Trimmed(text);
    const size_t sign = !t.empty() && t[0] == L'+' ? 1 : 0;
    uint64_t v = 0;
    if (ShortDigits(t.substr(sign), &v)) {
        if (v > max) return false;
        *out = v;
        return true;
    }
    return ParseLongUInt(t, max, out);
}

namespace {

template <class F>
bool ParseFloating(std::wstring_view text, F* out) {
    const std::wstring_view t = Trim(text);
    // Longer texts go through a string of their own: from_chars reads any number of digits.
    char small[128];
    std::string large;
    size_t n = 0;
    const char* s = small;
    // Narrow fails for a text that is too long as well as for one with a foreign character; the
    // loop below tells the two apart.
    if (!Narrow(t, small, &n)) {
        large.reserve(t.size());
        for (wchar_t c : t) {
            if (c <= 0 || c > 0x7E) return false;
            large.push_back(char(c));
        }
        // s now points into large, which must not change or go away until from_chars is done.
        s = large.data();
        n = large.size();
    }
    if (n == 0) return false;
    const char* b = s;
    if (*b == '+') ++b;
    // Only plain numbers: from_chars would also read "nan" and "inf", which no document carries.
    for (const char* p = b; p < s + n; ++p)
        if (!((*p >= '0' && *p <= '9') || *p == '.' || *p == 'e' || *p == 'E' || *p == '-' || *p == '+')) return false;
    F v{};
    // Reads straight into F, so a float is rounded once and not by way of a double. A number out
    // of range, such as 1e999, is an error and not an infinity.
    auto r = std::from_chars(b, s + n, v);
    if (r.ec != std::errc() || r.ptr != s + n) return false;
    *out = v;
    return true;
}

}  // namespace

bool ParseDouble(std::wstring_view text, double* out) { return ParseFloating(text, out); }
bool ParseFloat(std::wstring_view text, float* out) { return ParseFloating(text, out); }

// Case counts: "true", "1", "false" and "0" are read, "True" is not.
bool ParseBool(std::wstring_view text, bool* out) {
    const std::wstring_view t = Trimmed(text);
    const size_t n = t.size();
    if ((n == 4 && t[0] == L't' && t[1] == L'r' && t[2] == L'u' && t[3] == L'e') || (n == 1 && t[0] == L'1')) {
        *out = true;
        return true;
    }
    if ((n == 5 && t[0] == L'f' && t[1] == L'a' && t[2] == L'l' && t[3] == L's' && t[4] == L'e') || (n == 1 && t[0] == L'0')) {
        *out = false;
        return true;
    }
    return false;
}

// Reads exactly or not at all: "-1.50" gives magnitude 150, scale 2 and the sign. There is no
// exponent form, and nothing is rounded.
bool ParseDecimal(std::wstring_view text, DECIMAL* out) {
    const std::wstring_view t = Trim(text);
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == L'-' || t[i] == L'+')) negative = t[i++] == L'-';
    unsigned __int128 m = 0;
    const unsigned __int128 limit = static_cast<unsigned __int128>(1) << 96;
    // -1 until a point is seen, which is also how a second point is caught.
    int scale = -1;
    size_t digits = 0;
    for (; i < t.size(); ++i) {
        if (t[i] == L'.') {
            if (scale >= 0) return false;
            scale = 0;
            continue;
        }
        if (t[i] < L'0' || t[i] > L'9') return false;
        m = m * 10 + unsigned(t[i] - L'0');
        // Checked after each digit: m was below 2^96, so ten times that plus nine stays far within
        // 128 bits.
        if (m >= limit) return false;
        ++digits;
        // Counts decimals only once the point has been seen, and refuses a 29th, trailing zeros
        // included.
        if (scale >= 0 && ++scale > 28) return false;
    }
    // Refuses "", "-" and "."; "5." and ".5" both hold a digit and pass.
    if (digits == 0) return false;
    DECIMAL d{};
    d.scale = BYTE(scale < 0 ? 0 : scale);
    d.sign = negative ? DECIMAL_NEG : 0;
    d.Hi32 = ULONG(m >> 64);
    d.Lo64 = ULONGLONG(m);
    *out = d;
    return true;
}

// ---------------------------------------------------------------- scrambling
//
// Form: "1:" then the base64 of the text's characters as 4-byte little-endian units, each byte
// combined with a key stream. It keeps a password from being read at a glance; it is no cipher.

namespace {

constexpr BYTE kBuiltInKey[] = {'V', 'i', 'r', 'e', 'o', 'R', 'u', 'v', 'o', 'z', 'o', 'v', 'S', 'A', 'X', '1'};
constexpr ULONG kMaxKey = 256;
constexpr wchar_t kScramblePrefix[] = L"1:";
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// KeyStorage does not lock by itself: whoever calls it must hold this.
std::mutex g_keyLock;
std::vector<BYTE>& KeyStorage() {
    static std::vector<BYTE> key(std::begin(kBuiltInKey), std::end(kBuiltInKey));
    return key;
}

// Returns a copy, so that the work on the text runs without the lock and one string is handled
// under one key throughout, even when the key is replaced meanwhile.
std::vector<BYTE> CurrentKey() {
    std::lock_guard<std::mutex> lock(g_keyLock);
    return KeyStorage();
}

// The stream depends on the key and the position, not on the data, so applying it a second time
// restores the bytes; Scramble and Unscramble share it for that reason. key must not be empty, as
// its size is a divisor.
void Combine(std::vector<BYTE>& bytes, const std::vector<BYTE>& key) {
    uint32_t state = 0x9E3779B9u;
    for (size_t i = 0; i < bytes.size(); ++i) {
        state = state * 1664525u + 1013904223u + key[i % key.size()];
        bytes[i] ^= BYTE(state >> 24);
    }
}

// -1 for everything else, '=' included; Unscramble deals with padding before it asks.
int Base64Value(wchar_t c) {
    if (c >= L'A' && c <= L'Z') return c - L'A';
    if (c >= L'a' && c <= L'z') return c - L'a' + 26;
    if (c >= L'0' && c <= L'9') return c - L'0' + 52;
    if (c == L'+') return 62;
    if (c == L'/') return 63;
    return -1;
}

}  // namespace

std::wstring Scramble(const wchar_t* s, size_t n) {
    std::vector<BYTE> bytes;
    bytes.reserve(n * 4);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t u = uint32_t(s[i]);
        // Lowest byte first, spelled out by shifts so that the form does not depend on the
        // machine's byte order.
        for (int k = 0; k < 4; ++k) bytes.push_back(BYTE(u >> (8 * k)));
    }
    Combine(bytes, CurrentKey());
    std::wstring out = kScramblePrefix;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Bytes missing from the last group count as zero and show as '='. One character makes 4
        // bytes, thus two groups, the second ending in "=="; an empty text gives the prefix alone.
        const uint32_t a = bytes[i], b = i + 1 < bytes.size() ? bytes[i + 1] : 0, c = i + 2 < bytes.size() ? bytes[i + 2] : 0;
        const uint32_t group = (a << 16) | (b << 8) | c;
        out += wchar_t(kBase64[(group >> 18) & 63]);
        out += wchar_t(kBase64[(group >> 12) & 63]);
        out += i + 1 < bytes.size() ? wchar_t(kBase64[(group >> 6) & 63]) : L'=';
        out += i + 2 < bytes.size() ? wchar_t(kBase64[group & 63]) : L'=';
    }
    return out;
}

bool Unscramble(std::wstring_view text, std::wstring* out) {
    const std::wstring_view t = Trim(text);
    const size_t prefix = std::wcslen(kScramblePrefix);
    // A text shorter than the prefix compares unequal, so it is refused here and the subtraction
    // below cannot wrap.
    if (t.compare(0, prefix, kScramblePrefix) != 0) return false;
    const size_t n = t.size() - prefix;
    if (n % 4 != 0) return false;
    std::vector<BYTE> bytes;
    bytes.reserve(n / 4 * 3);
    for (size_t i = prefix; i < t.size(); i += 4) {
        const bool last = i + 4 == t.size();
        int v[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const wchar_t c = t[i + k];
            // Padding may stand only in the third and fourth place of the last group; anywhere
            // else '=' falls through and is refused as no digit.
            if (c == L'=' && last && k >= 2) {
                v[k] = 0;
                ++padding;
                continue;
            }
            if (padding) return false;  // data after padding
            v[k] = Base64Value(c);
            if (v[k] < 0) return false;
        }
        const uint32_t group = (uint32_t(v[0]) << 18) | (uint32_t(v[1]) << 12) | (uint32_t(v[2]) << 6) | uint32_t(v[3]);
        bytes.push_back(BYTE(group >> 16));
        // One '=' leaves two bytes in the group, two leave one.
        if (padding < 2) bytes.push_back(BYTE(group >> 8));
        if (padding < 1) bytes.push_back(BYTE(group));
    }
    // Each character takes four bytes, so a remainder means the text was cut; the loop below
    // relies on whole units.
    if (bytes.size() % 4 != 0) return false;
    // The form does not say which key was used, so the same key must be set now as when the text
    // was scrambled.
    Combine(bytes, CurrentKey());
    std::wstring plain;
    plain.reserve(bytes.size() / 4);
    for (size_t i = 0; i < bytes.size(); i += 4) {
        const uint32_t u = uint32_t(bytes[i]) | (uint32_t(bytes[i + 1]) << 8) | (uint32_t(bytes[i + 2]) << 16) |
                           (uint32_t(bytes[i + 3]) << 24);
        plain += wchar_t(u);
    }
    *out = std::move(plain);
    return true;
}

}  // namespace sax

STDAPI SaxSetScrambleKey(const BYTE* key, ULONG size) {
    // Checked before the pointer: an oversized key gives E_INVALIDARG even when key is null.
    if (size > sax::kMaxKey) return E_INVALIDARG;
    if (size && !key) return E_POINTER;
    try {
        // Size 0 brings the built-in key back, so the stored key is never empty, as Combine
        // requires. The new key is built before the lock is taken: should that allocation fail,
        // the old key stays, and after the swap the old bytes are freed with the lock already
        // released.
        std::vector<BYTE> next = (key && size) ? std::vector<BYTE>(key, key + size)
                                               : std::vector<BYTE>(std::begin(sax::kBuiltInKey), std::end(sax::kBuiltInKey));
        std::lock_guard<std::mutex> lock(sax::g_keyLock);
        sax::KeyStorage().swap(next);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

STDAPI SaxScrambleString(LPCOLESTR text, UINT length, BSTR* scrambled) {
    if (!scrambled) return E_POINTER;
    *scrambled = nullptr;
    // Null with length 0 counts as an empty text and gives a result.
    if (!text && length) return E_POINTER;
    try {
        const std::wstring s = sax::Scramble(text, length);
        *scrambled = SysAllocStringLen(s.data(), UINT(s.size()));
        return *scrambled ? S_OK : E_OUTOFMEMORY;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// On success the caller owns the string and frees it with SysFreeString; on failure *text is null
// once the pointer itself has been accepted.
STDAPI SaxUnscrambleString(LPCOLESTR scrambled, BSTR* text) {
    if (!text) return E_POINTER;
    *text = nullptr;
    if (!scrambled) return E_POINTER;
    try {
        std::wstring plain;
        if (!sax::Unscramble(scrambled, &plain)) return SAX_E_BADVALUE;
        *text = SysAllocStringLen(plain.data(), UINT(plain.size()));
        // An empty text still gets an allocated string of length 0, so null here means that memory
        // ran out.
        return *text ? S_OK : E_OUTOFMEMORY;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
