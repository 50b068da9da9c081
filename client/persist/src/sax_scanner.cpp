// The checks follow what the platform's XML DOM refuses, so that a text passes here exactly when
// the DOM would load it; the reader asks the DOM itself for the reason of a refusal.
#include "sax_scanner.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <unordered_map>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "sax_internal.h"

namespace sax {

namespace {

inline bool IsSpace(wchar_t c) {
    constexpr uint64_t kSpaces = (1ull << ' ') | (1ull << '\t') | (1ull << '\r') | (1ull << '\n');
    return uint32_t(c) <= 32 && ((1ull << c) & kSpaces);
}
// The parser's first character of a name; every character beyond ASCII passes.
inline bool IsNameStart(wchar_t c) { return uint32_t(c) >= 128 || (kAsciiName.c[c] & kNameStart); }
inline bool IsNameChar(wchar_t c) { return uint32_t(c) >= 128 || (kAsciiName.c[c] & kNameChar); }
inline bool IsHigh(uint32_t c) { return c - 0xD800 < 0x400; }
inline bool IsLow(uint32_t c) { return c - 0xDC00 < 0x400; }

// The character reference or predefined entity at raw[i] == '&': its code point and length; 0
// for anything else.
size_t Reference(std::wstring_view raw, size_t i, uint32_t* code) {
    std::wstring_view rest = raw.substr(i + 1);
    static constexpr struct {
        std::wstring_view name;
        wchar_t c;
    } kEntities[] = {{L"lt;", L'<'}, {L"gt;", L'>'}, {L"amp;", L'&'}, {L"apos;", L'\''}, {L"quot;", L'"'}};
    for (const auto& e : kEntities)
        if (rest.starts_with(e.name)) {
            *code = uint32_t(e.c);
            return e.name.size() + 1;
        }
    if (rest.empty() || rest[0] != L'#') return 0;
    size_t j = 1;
    const bool hex = j < rest.size() && rest[j] == L'x';
    if (hex) ++j;
    uint32_t v = 0;
    size_t digits = 0;
    for (; j < rest.size(); ++j, ++digits) {
        const wchar_t c = rest[j];
        uint32_t d;
        if (c >= L'0' && c <= L'9') d = uint32_t(c - L'0');
        else if (hex && c >= L'a' && c <= L'f') d = uint32_t(c - L'a' + 10);
        else if (hex && c >= L'A' && c <= L'F') d = uint32_t(c - L'A' + 10);
        else break;
        v = std::min<uint32_t>(v * (hex ? 16 : 10) + d, 0x110000);
    }
    if (digits == 0 || j >= rest.size() || rest[j] != L';') return 0;
    if (v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
    *code = v;
    return j + 2;
}

// Appends raw[i], joining a UTF-16 pair; answers the units used.
inline size_t AppendOne(std::wstring& out, std::wstring_view raw, size_t i) {
    const uint32_t c = uint32_t(raw[i]);
    if (IsHigh(c) && i + 1 < raw.size() && IsLow(uint32_t(raw[i + 1]))) {
        out += wchar_t(0x10000 + ((c - 0xD800) << 10) + (uint32_t(raw[i + 1]) - 0xDC00));
        return 2;
    }
    out += wchar_t(c);
    return 1;
}

// Appends raw with references replaced and line ends as eol; in attribute values every white
// space character counts as a space.
void Decode(std::wstring& out, std::wstring_view raw, bool references, bool attribute) {
    size_t i = 0;
    while (i < raw.size()) {
        // The plain stretch up to the next character that needs a look.
        size_t j = i;
        while (j < raw.size()) {
            const wchar_t c = raw[j];
            if (c == L'&' || c == L'\r' || (attribute && (c == L'\n' || c == L'\t')) || IsHigh(uint32_t(c))) break;
            ++j;
        }
        out.append(raw.data() + i, j - i);
        i = j;
        if (i >= raw.size()) break;
        const wchar_t c = raw[i];
        if (c == L'\r') {
            out += attribute ? L' ' : L'\n';
            i += (i + 1 < raw.size() && raw[i + 1] == L'\n') ? 2 : 1;
        } else if (c == L'\n' || c == L'\t') {
            out += L' ';
            ++i;
        } else if (c == L'&' && references) {
            uint32_t code = 0;
            const size_t used = Reference(raw, i, &code);
            if (used) {
                out += wchar_t(code);
                i += used;
            } else {
                out += c;
                ++i;
            }
        } else {
            i += AppendOne(out, raw, i);
        }
    }
}

// ---------------------------------------------------------------- the check pass

// What the check gathers of the characters it passes.
constexpr unsigned kDark = 1;  // one that is no white space
constexpr unsigned kLook = 2;  // one that needs a close look: a control character but tab and
                               // line feed, or one from U+D800 on
constexpr unsigned kAmp = 4;   // "&": references to check, and no plain text

// White space but the carriage return, as bits by code.
constexpr uint64_t kWhiteNoReturn = (1ull << ' ') | (1ull << '\n') | (1ull << '\t');

// kDark and kLook of each ASCII character.
constexpr auto kRunClasses = [] {
    struct Table {
        unsigned char c[128] = {};
    } t;
    for (int c = 0; c < 0x20; ++c) t.c[c] = kLook;
    t.c[int('\t')] = t.c[int('\n')] = 0;
    for (int c = 0x21; c < 128; ++c) t.c[c] = kDark;
    t.c[int('&')] = kDark | kAmp;
    return t;
}();
inline unsigned RunClass(uint32_t c) { return c < 128 ? kRunClasses.c[c] : c >= 0xD800 ? kDark | kLook : kDark; }

// One look per character, for processors without AVX2.
struct ScalarOps {
    // Where stop stands from pos on (n when nowhere); *flags gathers kDark, kLook and kAmp of the
    // characters before it.
    static size_t End(const wchar_t* t, size_t pos, size_t n, wchar_t stop, unsigned* flags) {
        unsigned f = 0;
        for (; pos < n && t[pos] != stop; ++pos) f |= RunClass(uint32_t(t[pos]));
        *flags = f;
        return pos;
    }
    // Where the text run at pos ends: as End with stop "<".
    static size_t TextEnd(const wchar_t* t, size_t pos, size_t n, unsigned* flags) { return End(t, pos, n, L'<', flags); }
    // Whether the size characters at a and b are the same; b + size stands before a + size, and
    // that at most at the text's end.
    static bool Same(const wchar_t* a, const wchar_t* b, size_t size, const wchar_t*) {
        for (size_t i = 0; i < size; ++i)
            if (a[i] != b[i]) return false;
        return true;
    }
    // How many of the characters of t[a, b) from a on are tab, line ends or from U+0020 below the
    // surrogates.
    static size_t PlainPrefix(const wchar_t*, size_t, size_t) { return 0; }
    // Past the name that starts at pos; *wide: whether it holds a character from U+D800 on. The
    // NUL after the text ends a name there.
    static size_t NameEnd(const wchar_t* t, size_t pos, size_t, bool* wide) {
        bool seen = false;
        for (; IsNameChar(t[pos]); ++pos) seen |= uint32_t(t[pos]) >= 0xD800;
        *wide = seen;
        return pos;
    }
};

#if defined(__x86_64__) && defined(__GNUC__)
#define SAX_SCANNER_AVX2 1
// Eight lanes of constants, read from memory where the vector code needs them: set up in
// registers, they would cost more than the few blocks that a run of characters mostly takes.
struct alignas(32) Lanes {
    uint32_t v[8];
};
constexpr Lanes Splat(uint32_t x) { return {{x, x, x, x, x, x, x, x}}; }
// The constants, by their places in kLanes. The sign bit of kLaneControls << c is bit 31 - c of
// kLaneControls: set for the control characters but tab and line feed (and carriage return, for
// kLaneLineControls); a shift by 32 or more clears the lane. kLaneNameWords holds bit c % 32 of word
// c / 32 for the ASCII characters of names.
enum LaneConstant {
    kLaneControls,
    kLaneLineControls,
    kLaneSurrogates,
    kLaneAmp,
    kLaneSpace,
    kLaneLineFeed,
    kLaneTab,
    kLaneSpace16,
    kLaneLineFeed16,
    kLaneTab16,
    kLane31,
    kLane3,
    kLaneLt,
    kLaneQuote,
    kLaneApostrophe,
    kLaneNameWords,
    kLaneCount
};
struct LaneConstants {
    Lanes lanes[kLaneCount];
};
constexpr LaneConstants kLanes = [] {
    LaneConstants k = {};
    k.lanes[kLaneControls] = Splat(~((1u << (31 - 9)) | (1u << (31 - 10))));
    k.lanes[kLaneLineControls] = Splat(~((1u << (31 - 9)) | (1u << (31 - 10)) | (1u << (31 - 13))));
    k.lanes[kLaneSurrogates] = Splat(0xD800);
    k.lanes[kLaneAmp] = Splat('&');
    k.lanes[kLaneSpace] = Splat(' ');
    k.lanes[kLaneLineFeed] = Splat('\n');
    k.lanes[kLaneTab] = Splat('\t');
    k.lanes[kLaneSpace16] = Splat(0x10001u * ' ');
    k.lanes[kLaneLineFeed16] = Splat(0x10001u * '\n');
    k.lanes[kLaneTab16] = Splat(0x10001u * '\t');
    k.lanes[kLane31] = Splat(31);
    k.lanes[kLane3] = Splat(3);
    k.lanes[kLaneLt] = Splat('<');
    k.lanes[kLaneQuote] = Splat('"');
    k.lanes[kLaneApostrophe] = Splat('\'');
    for (int c = 0; c < 128; ++c)
        if (kAsciiName.c[c] & kNameChar) k.lanes[kLaneNameWords].v[c / 32] |= 1u << (c % 32);
    return k;
}();
// kLanes, as the compiler cannot see through: it reads each constant from memory instead of
// building it anew in a register after every call.
inline const Lanes* Constants() {
    const Lanes* k = kLanes.lanes;
    asm("" : "+r"(k));
    return k;
}

// Eight characters to a register. Inlined into the check's AVX2 copy (CheckAvx2).
struct Avx2Ops {
    __attribute__((target("avx2"))) static inline __m256i Load(const Lanes* k, LaneConstant which) {
        return _mm256_load_si256(reinterpret_cast<const __m256i*>(k[which].v));
    }
    __attribute__((target("avx2"))) static inline __m256i Load(const wchar_t* p) {
        static_assert(sizeof(wchar_t) == 4);
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    __attribute__((target("avx2"))) static inline unsigned Mask(__m256i lanes) {
        return unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(lanes)));
    }
    // The lanes of c that need a close look, in their sign bits.
    __attribute__((target("avx2"))) static inline __m256i Look(const Lanes* k, __m256i c) {
        const __m256i controls = _mm256_sllv_epi32(Load(k, kLaneControls), c);
        const __m256i high = _mm256_cmpeq_epi32(_mm256_max_epu32(c, Load(k, kLaneSurrogates)), c);
        return _mm256_or_si256(controls, high);
    }
    // As ScalarOps::End but for kDark, which it leaves out; kLook alone when a character before
    // stop needs a look (the caller looks at the whole run again then).
    __attribute__((target("avx2"))) static inline size_t End(const wchar_t* t, size_t pos, size_t n, wchar_t stop,
                                                             unsigned* flags) {
        const Lanes* k = Constants();
        const LaneConstant stops = stop == L'<' ? kLaneLt : stop == L'"' ? kLaneQuote : kLaneApostrophe;
        for (; pos + 8 <= n; pos += 8) {
            const __m256i c = Load(t + pos);
            const __m256i amp = _mm256_cmpeq_epi32(c, Load(k, kLaneAmp));
            if (const unsigned marks = Mask(_mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi32(c, Load(k, stops)), amp), Look(k, c)))) {
                const unsigned first = unsigned(__builtin_ctz(marks));
                const wchar_t mark = t[pos + first];
                if (mark == stop) {
                    *flags = 0;
                    return pos + first;
                }
                if (mark == L'&') return EndAfterAmp(t, pos, n, stop, flags);
                *flags = kLook;
                return pos;
            }
        }
        return ScalarOps::End(t, pos, n, stop, flags);
    }
    // End from a block that holds "&" on: the rest of a run with references.
    __attribute__((target("avx2"))) static size_t EndAfterAmp(const wchar_t* t, size_t pos, size_t n, wchar_t stop,
                                                              unsigned* flags) {
        const Lanes* k = Constants();
        const LaneConstant stops = stop == L'<' ? kLaneLt : stop == L'"' ? kLaneQuote : kLaneApostrophe;
        unsigned amps = 0;
        for (; pos + 8 <= n; pos += 8) {
            const __m256i c = Load(t + pos);
            const unsigned amp = Mask(_mm256_cmpeq_epi32(c, Load(k, kLaneAmp)));
            if (const unsigned marks = Mask(_mm256_or_si256(_mm256_cmpeq_epi32(c, Load(k, stops)), Look(k, c)))) {
                const unsigned first = unsigned(__builtin_ctz(marks));
                if (t[pos + first] != stop) {
                    *flags = kLook;
                    return pos;
                }
                *flags = amps | (amp & ((1u << first) - 1)) ? kAmp : 0;
                return pos + first;
            }
            amps |= amp;
        }
        pos = ScalarOps::End(t, pos, n, stop, flags);
        *flags = (*flags & ~kDark) | (amps ? kAmp : 0);
        return pos;
    }
    // As ScalarOps::TextEnd. Most runs are white space alone, before a tag, or a value right after
    // its start tag: white space is passed first, the rest looked at as End looks at it.
    __attribute__((target("avx2"))) static inline size_t TextEnd(const wchar_t* t, size_t pos, size_t n, unsigned* flags) {
        if (const uint32_t first = uint32_t(t[pos]); first <= 32 && ((1ull << first) & kWhiteNoReturn)) {
            const Lanes* k = Constants();
            // Sixteen at a time, narrowed to 16 bits (with saturation, which keeps white space
            // what it is): indentation is mostly longer than eight.
            bool passed = false;
            for (; pos + 16 <= n; pos += 16) {
                const __m256i c = _mm256_permute4x64_epi64(_mm256_packus_epi32(Load(t + pos), Load(t + pos + 8)), 0xD8);
                const unsigned white = unsigned(_mm256_movemask_epi8(_mm256_or_si256(
                    _mm256_or_si256(_mm256_cmpeq_epi16(c, Load(k, kLaneSpace16)), _mm256_cmpeq_epi16(c, Load(k, kLaneLineFeed16))),
                    _mm256_cmpeq_epi16(c, Load(k, kLaneTab16)))));
                if (white != ~0u) {
                    pos += size_t(__builtin_ctz(~white)) / 2;
                    passed = true;
                    break;
                }
            }
            for (; !passed; pos += 8) {
                if (pos + 8 > n) {
                    while (pos < n && (t[pos] == L' ' || t[pos] == L'\n' || t[pos] == L'\t')) ++pos;
                    break;
                }
                const __m256i c = Load(t + pos);
                const unsigned white = Mask(_mm256_or_si256(
                    _mm256_or_si256(_mm256_cmpeq_epi32(c, Load(k, kLaneSpace)), _mm256_cmpeq_epi32(c, Load(k, kLaneLineFeed))),
                    _mm256_cmpeq_epi32(c, Load(k, kLaneTab))));
                if (white != 0xFFu) {
                    pos += size_t(__builtin_ctz(~white));
                    break;
                }
            }
            if (pos == n || t[pos] == L'<') {
                *flags = 0;
                return pos;
            }
        }
        // From a character that is no white space on, but for a carriage return or one that
        // End has looked at closely then.
        pos = End(t, pos, n, L'<', flags);
        *flags |= kDark;
        return pos;
    }
    // As ScalarOps::Same; end is the text's end.
    __attribute__((target("avx2"))) static inline bool Same(const wchar_t* a, const wchar_t* b, size_t size,
                                                            const wchar_t* end) {
        if (size <= 16 && a + 16 <= end) {
            // Sixteen at once, the lanes beyond size left out: names are mostly shorter, and
            // one branch is taken the same way whatever their length.
            const unsigned same = Mask(_mm256_cmpeq_epi32(Load(a), Load(b))) | Mask(_mm256_cmpeq_epi32(Load(a + 8), Load(b + 8))) << 8;
            const unsigned want = (1u << size) - 1;
            return (same & want) == want;
        }
        size_t i = 0;
        for (; i + 8 <= size; i += 8)
            if (Mask(_mm256_cmpeq_epi32(Load(a + i), Load(b + i))) != 0xFFu) return false;
        if (i == size) return true;
        if (a + i + 8 <= end) {
            // Eight at once, the lanes beyond size left out.
            const unsigned want = (1u << (size - i)) - 1;
            return (Mask(_mm256_cmpeq_epi32(Load(a + i), Load(b + i))) & want) == want;
        }
        return ScalarOps::Same(a + i, b + i, size - i, end);
    }
    // As ScalarOps::NameEnd; n is the text's end.
    __attribute__((target("avx2"))) static inline size_t NameEnd(const wchar_t* t, size_t pos, size_t n, bool* wide) {
        const Lanes* k = Constants();
        unsigned beyond = 0;
        const size_t start = pos;
        for (; pos + 8 <= n; pos += 8) {
            const __m256i c = Load(t + pos);
            const __m256i word = _mm256_srli_epi32(c, 5);
            // Bit c % 32 of its word, moved to the sign bit; every character from 128 on is in.
            const __m256i bit = _mm256_sllv_epi32(_mm256_permutevar8x32_epi32(Load(k, kLaneNameWords), word),
                                                  _mm256_sub_epi32(Load(k, kLane31), _mm256_and_si256(c, Load(k, kLane31))));
            const __m256i high = _mm256_cmpgt_epi32(word, Load(k, kLane3));
            const unsigned in = Mask(_mm256_or_si256(bit, high));
            beyond |= Mask(high);
            if (in != 0xFFu) {
                const size_t end = pos + size_t(__builtin_ctz(~in));
                *wide = beyond && std::any_of(t + start, t + end, [](wchar_t c) { return uint32_t(c) >= 0xD800; });
                return end;
            }
        }
        bool seen = false;
        pos = ScalarOps::NameEnd(t, pos, n, &seen);
        *wide = seen || (beyond && std::any_of(t + start, t + pos, [](wchar_t c) { return uint32_t(c) >= 0xD800; }));
        return pos;
    }
    // As ScalarOps::PlainPrefix.
    __attribute__((target("avx2"))) static size_t PlainPrefix(const wchar_t* t, size_t a, size_t b) {
        const Lanes* k = Constants();
        size_t i = a;
        for (; i + 8 <= b; i += 8) {
            const __m256i c = Load(t + i);
            const __m256i odd = _mm256_or_si256(_mm256_sllv_epi32(Load(k, kLaneLineControls), c),
                                                _mm256_cmpeq_epi32(_mm256_max_epu32(c, Load(k, kLaneSurrogates)), c));
            if (const unsigned marks = Mask(odd)) return i - a + size_t(__builtin_ctz(marks));
        }
        return i - a;
    }
};
#endif

bool NeedsDecoding(std::wstring_view raw) {
    // Without an early way out, so that the loop vectorises: values are short.
    bool needs = false;
    for (wchar_t c : raw)
        needs |= (c == L'&') | (c == L'\r') | (c == L'\n') | (c == L'\t') | (uint32_t(c) - 0xD800 < 0x400);
    return needs;
}

}  // namespace

void Scanner::LineColumn(size_t pos, LONG* line, LONG* column) const {
    LONG l = 1;
    size_t start = 0;
    for (size_t i = 0; i < pos && i < n_; ++i)
        if (t_[i] == L'\n') {
            ++l;
            start = i + 1;
        }
    *line = l;
    *column = LONG(std::min(pos, n_) - start + 1);
}

Scanner::Scanner(const wchar_t* text, size_t size, LONG maxDepth) : t_(text), n_(size), maxDepth_(maxDepth) {
    if (n_ && t_[0] == 0xFEFF) {
        ++t_;
        --n_;
    }
}

namespace {

inline size_t SkipSpace(const wchar_t* t, size_t pos) {
    while (IsSpace(t[pos])) ++pos;  // the NUL after the text is none
    return pos;
}

// Where the marker abc (ab) found in t[from, n) ends; kNone when there is none.
size_t Find(const wchar_t* t, size_t n, size_t from, wchar_t a, wchar_t b, wchar_t c) {
    for (size_t i = from; i + 2 < n; ++i) {
        const wchar_t* hit = std::wmemchr(t + i, a, n - 2 - i);
        if (!hit) break;
        i = size_t(hit - t);
        if (t[i + 1] == b && t[i + 2] == c) return i + 3;
    }
    return Scanner::kNone;
}
size_t FindPair(const wchar_t* t, size_t n, size_t from, wchar_t a, wchar_t b) {
    for (size_t i = from; i + 1 < n; ++i) {
        const wchar_t* hit = std::wmemchr(t + i, a, n - 1 - i);
        if (!hit) break;
        i = size_t(hit - t);
        if (t[i + 1] == b) return i + 2;
    }
    return Scanner::kNone;
}

// Passes the character at t[*i] (two for a UTF-16 pair; n is the text's end); false for one
// that XML does not allow.
inline bool PassCharacter(const wchar_t* t, size_t* i, size_t n) {
    const uint32_t c = uint32_t(t[*i]);
    if (c >= 0x20 && c < 0xD800) {
        ++*i;
        return true;
    }
    if (c < 0x20) {
        ++*i;
        return c == L'\t' || c == L'\n' || c == L'\r';
    }
    if (IsHigh(c) && *i + 1 < n && IsLow(uint32_t(t[*i + 1]))) {
        *i += 2;
        return true;
    }
    ++*i;
    return !(c <= 0xDFFF || c == 0xFFFE || c == 0xFFFF || c > 0x10FFFF);
}

bool CheckReferences(std::wstring_view raw) {
    for (size_t i = raw.find(L'&'); i != std::wstring_view::npos; i = raw.find(L'&', i + 1)) {
        uint32_t code = 0;
        if (!Reference(raw, i, &code)) return false;
    }
    return true;
}

// An id or ref attribute's number, as ParseInt reads it; 0 for none.
int64_t ParsedNumber(std::wstring_view raw) {
    std::wstring scratch;
    int64_t v = 0;
    return ParseInt(Scanner::AttributeValue(raw, scratch), 1, INT32_MAX, &v) ? v : 0;
}
inline int64_t Number(std::wstring_view raw) {
    if (!raw.empty() && raw.size() <= 9) {
        // Digits alone, as a save writes them.
        int64_t v = 0;
        size_t i = 0;
        for (; i < raw.size() && raw[i] >= L'0' && raw[i] <= L'9'; ++i) v = v * 10 + (raw[i] - L'0');
        if (i == raw.size()) return v;
    }
    return ParsedNumber(raw);
}

// The heights of the objects with an id that ended, for Scanner::TooDeepObject.
class Heights {
public:
    // Ids below dense are kept in a vector: a save numbers its objects from 1 on.
    explicit Heights(size_t dense) : dense_(dense) {}

    // The first height kept for an id stays (heights are at least 1; 0 is none).
    void Keep(int64_t id, LONG height) {
        if (uint64_t(id) < byId_.size()) {
            if (!byId_[size_t(id)]) byId_[size_t(id)] = height;
            return;
        }
        KeepBeyond(id, height);
    }
    LONG Height(int64_t id) const {
        if (uint64_t(id) < dense_) return size_t(id) < byId_.size() ? byId_[size_t(id)] : 0;
        auto found = heights_.find(id);
        return found == heights_.end() ? 0 : found->second;
    }

private:
    void KeepBeyond(int64_t id, LONG height) {
        if (uint64_t(id) < dense_) {
            if (size_t(id) >= byId_.size()) byId_.resize(std::min(dense_, std::max(size_t(id) + 1, 2 * byId_.size())), 0);
            if (!byId_[size_t(id)]) byId_[size_t(id)] = height;
            return;
        }
        heights_.emplace(id, height);
    }

    size_t dense_;
    std::vector<LONG> byId_;
    std::unordered_map<int64_t, LONG> heights_;
};

#define SAX_INLINE __attribute__((always_inline)) inline

// One pass over the text that checks it and records its items; Ops scans runs of characters.
template <class Ops>
class Checker {
public:
    Checker(const wchar_t* t, size_t n, LONG maxDepth, Scanner::ItemVector& items)
        : t_(t), n_(n), maxDepth_(maxDepth), items_(items), heights_(n / 16) {
        // About an item for every sixteen characters: a second block and a copy would cost more.
        items_.clear();
        items_.resize(n / 16 + 16);
        first_ = next_ = items_.data();
        end_ = first_ + items_.size();
    }
    // The items recorded, to the vector's size.
    void Finish() { items_.resize(Count()); }

    size_t tooDeep = Scanner::kNone;
    size_t rootItem = 0;

    SAX_INLINE bool Run() {
        open_.reserve(64);
        // Below the root: what the root reaches goes there, so that an element that ends need
        // not ask whether it has a parent.
        open_.push_back({0, 0, 0, 0, 0});
        size_t pos = 0;
        while (pos < n_) {
            if (t_[pos] != L'<') {
                if (!Text(&pos)) return false;
                if (pos == n_) break;
            }
            // A tag: the text before one ends there.
            bool ok;
            const wchar_t c = t_[pos + 1];  // the NUL after the text at worst
            if (c == L'/') ok = EndTag(&pos);
            else if (IsNameStart(c)) ok = StartTag(&pos);
            else if (c == L'!') ok = (pos = Bang(pos)) != kFail;
            else if (c == L'?') ok = (pos = Instruction(pos)) != kFail;
            else ok = false;
            if (!ok) return false;
        }
        return haveRoot_ && !depth_;
    }

private:
    using Item = Scanner::Item;
    // What Bang and Instruction answer for a malformed text, in place of where it goes on.
    static constexpr size_t kFail = Scanner::kNone;
    struct Open {
        uint32_t nameAt, nameSize;
        uint32_t item;  // its start item
        LONG reach;     // the deepest level it reaches, with the objects it holds or refers to
        int64_t id;
    };

    // The items are written in place, next_ past the last one; when the vector is full it
    // doubles, copying only the items written.
    size_t Count() const { return size_t(next_ - first_); }
    SAX_INLINE void Add(const Item& item) {
        if (next_ == end_) [[unlikely]] Grow();
        *next_++ = item;
    }
    __attribute__((noinline)) void Grow() {
        const size_t count = Count(), size = items_.size();
        items_.resize(count);
        items_.resize(2 * size);
        first_ = items_.data();
        next_ = first_ + count;
        end_ = first_ + items_.size();
    }
    // An item of an element's content: white space recorded as its first item goes.
    SAX_INLINE void Push(const Item& item) {
        fresh_ = false;
        if (white_) {
            --next_;
            white_ = false;
        }
        Add(item);
    }

    // An element at level ended: its height is kept under its id, its parent reaches as deep.
    SAX_INLINE void Ended(LONG level, LONG reach, int64_t id) {
        if (id) heights_.Keep(id, reach - level + 1);
        open_.back().reach = std::max(open_.back().reach, reach);
    }

    // Whether t_[a, b) holds only characters that XML allows.
    bool Valid(size_t a, size_t b) const {
        size_t i = a + Ops::PlainPrefix(t_, a, b);
        while (i < b)
            if (!PassCharacter(t_, &i, n_)) return false;
        return true;
    }

    // The close look at a run up to stop: where stop stands (n_ when nowhere), or kNone when a
    // character of XML is missing; *flags: kDark, and kAmp for "&", a carriage return or a
    // character from U+D800 on (whatever may keep it from being plain text).
    size_t LookEnd(size_t pos, wchar_t stop, unsigned* flags) const {
        unsigned f = 0;
        while (pos < n_ && t_[pos] != stop) {
            const uint32_t c = uint32_t(t_[pos]);
            f |= (IsSpace(wchar_t(c)) ? 0 : kDark) | (c == L'&' || c == L'\r' || c >= 0xD800 ? kAmp : 0);
            if (!PassCharacter(t_, &pos, n_)) return Scanner::kNone;
        }
        *flags = f;
        return pos;
    }

    // Text, up to the next tag: mostly white space before one, else a short value.
    SAX_INLINE bool Text(size_t* at) {
        const size_t pos = *at;
        unsigned flags = 0;
        size_t end = Ops::TextEnd(t_, pos, n_, &flags);
        const bool looked = flags & kLook;
        if (looked) {
            end = LookEnd(pos, L'<', &flags);
            if (end == Scanner::kNone) return false;
        }
        const bool top = !depth_;
        const std::wstring_view text(t_ + pos, end - pos);
        // Whether it reads as it stands: "&" says no, and otherwise only a close look can.
        const bool plain = !(flags & kAmp) || (looked && Scanner::IsPlainText(text));
        if (!(flags & kDark)) {
            // Kept only as an element's whole content.
            if (fresh_) {
                Add({uint32_t(pos), uint32_t(end - pos), 0, Scanner::kTextItem | (plain ? Scanner::kPlain : 0)});
                white_ = true;
                fresh_ = false;
            }
        } else {
            if (top) return false;
            if ((flags & kAmp) && !CheckReferences(text)) return false;
            Push({uint32_t(pos), uint32_t(end - pos), 0, Scanner::kTextItem | (plain ? Scanner::kPlain : 0)});
        }
        *at = end;
        return true;
    }

    // The attribute name="value" at pos, its name and value checked (references aside): where it
    // ends (after the quote), 0 for a malformed one.
    SAX_INLINE size_t Attribute(size_t pos, size_t* nameEnd, size_t* valueAt, size_t* valueEnd, unsigned* flags) const {
        bool wide = false;
        *nameEnd = Ops::NameEnd(t_, pos, n_, &wide);
        if (wide && !Valid(pos, *nameEnd)) return 0;
        size_t p = *nameEnd;
        if (t_[p] != L'=') {
            p = SkipSpace(t_, p);
            if (t_[p] != L'=') return 0;
        }
        p = SkipSpace(t_, p + 1);
        const wchar_t quote = t_[p];
        if (quote != L'"' && quote != L'\'') return 0;
        *valueAt = ++p;
        size_t end = Ops::End(t_, p, n_, quote, flags);
        if (*flags & kLook) end = LookEnd(p, quote, flags);
        if (end >= n_) return 0;  // no closing quote, or a character XML does not allow
        *valueEnd = end;
        return end + 1;
    }

    SAX_INLINE bool StartTag(size_t* at) {
        const size_t pos = *at;
        const bool top = !depth_;
        if (top) {
            if (haveRoot_) return false;
            haveRoot_ = true;
        }
        const LONG level = depth_ + 1;
        if (level > maxDepth_) return false;
        bool wide = false;
        const size_t nameEnd = Ops::NameEnd(t_, pos + 1, n_, &wide);
        uint32_t bits = Scanner::kStartItem;
        if (wide) {
            if (!Valid(pos + 1, nameEnd)) return false;
            if (std::any_of(t_ + pos + 1, t_ + nameEnd, [](wchar_t c) { return IsHigh(uint32_t(c)); })) bits |= Scanner::kPair;
        }
        Push({uint32_t(pos + 1), uint32_t(nameEnd - pos - 1), 0, bits});
        const size_t item = Count() - 1;
        if (top) rootItem = item;

        int64_t id = 0, ref = 0;
        bool object = false;
        size_t attributes = 0;
        uint32_t initials = 0;  // bit c % 32 of each attribute name's first character c
        size_t p = nameEnd;
        wchar_t c = t_[p];
        if (c != L'>' && c != L'/') {
            if (!IsSpace(c)) return false;
            for (;;) {
                p = SkipSpace(t_, p);
                c = t_[p];
                if (!IsNameStart(c)) break;  // the NUL after the text is none
                size_t nameAfter = 0, valueAt = 0, valueEnd = 0;
                unsigned flags = 0;
                const size_t next = Attribute(p, &nameAfter, &valueAt, &valueEnd, &flags);
                if (!next) return false;
                const std::wstring_view raw(t_ + valueAt, valueEnd - valueAt);
                if ((flags & kAmp) && !CheckReferences(raw)) return false;
                // No name twice: an earlier name is the same when it holds these characters and
                // ends after them. The earlier names are looked at only when one starts with a
                // character of the same bit in initials (mostly none does).
                const size_t size = nameAfter - p;
                const uint32_t initial = 1u << (uint32_t(t_[p]) & 31);
                if (initials & initial)
                    for (size_t i = item + 1; i < item + 1 + attributes; ++i) {
                        const wchar_t* other = t_ + first_[i].at;
                        if (other[0] == t_[p] && !IsNameChar(other[size]) && Ops::Same(t_ + p, other, size, t_ + n_)) return false;
                    }
                initials |= initial;
                // The names compared in place: a library comparison costs more than these few letters.
                const wchar_t* name = t_ + p;
                if (size == 2 && name[0] == L'i' && name[1] == L'd') id = Number(raw);
                else if (size == 3 && name[0] == L'r' && name[1] == L'e' && name[2] == L'f') ref = Number(raw);
                else if (size == 4 && name[0] == L't' && name[1] == L'y' && name[2] == L'p' && name[3] == L'e') object = true;
                Add({uint32_t(p), uint32_t(valueEnd - valueAt), uint32_t(valueAt), Scanner::kAttributeItem});
                ++attributes;
                p = next;
                c = t_[p];
                if (c == L'>' || c == L'/') break;
                if (!IsSpace(c)) return false;  // a space must part attributes
            }
        }
        bool empty = false;
        if (c == L'/') {
            if (t_[p + 1] != L'>') return false;
            empty = true;
            p += 2;
        } else if (c == L'>') {
            ++p;
        } else {
            return false;
        }

        // An object ("type") spans kObjectLevels below it; a reference to one read before spans
        // as much as that did.
        LONG reach = level + (object ? Scanner::kObjectLevels : 0);
        if (ref)
            if (const LONG height = heights_.Height(ref)) reach = std::max(reach, level - 1 + height);
        if (reach > maxDepth_ && tooDeep == Scanner::kNone) tooDeep = pos;
        if (empty) {
            first_[item].bits |= Scanner::kEmpty;
            first_[item].link = uint32_t(Count());
            Ended(level, reach, id);
        } else if (const size_t end = ValueElementEnd(p, pos + 1, nameEnd - pos - 1)) {
            Add({uint32_t(p), uint32_t(end - p), 0, Scanner::kTextItem | Scanner::kPlain});
            first_[item].link = uint32_t(Count());
            Ended(level, reach, id);
            p = end + 3 + (nameEnd - pos - 1);
        } else {
            open_.push_back({uint32_t(pos + 1), uint32_t(nameEnd - pos - 1), uint32_t(item), reach, id});
            ++depth_;
            fresh_ = true;
        }
        *at = p;
        return true;
    }

    // Most elements hold a value alone, "<name>value</name>": where the plain text from pos on
    // ends when the element's end tag follows it at once, with ">" right after the name; 0 for
    // any other content, which the element's items take in their turn then.
    SAX_INLINE size_t ValueElementEnd(size_t pos, size_t nameAt, size_t nameSize) const {
        const wchar_t first = t_[pos];
        if (first == L'<' || first == L' ' || first == L'\n' || first == L'\t') return 0;
        unsigned flags = 0;
        const size_t end = Ops::End(t_, pos, n_, L'<', &flags);
        if ((flags & (kLook | kAmp)) || end >= n_ || t_[end + 1] != L'/') return 0;
        const size_t after = end + 2 + nameSize;
        if (after > n_ || !Ops::Same(t_ + end + 2, t_ + nameAt, nameSize, t_ + n_) || t_[after] != L'>') return 0;
        return end;
    }

    // An end tag must name the element opened last.
    SAX_INLINE bool EndTag(size_t* at) {
        if (!depth_) return false;
        const size_t pos = *at;
        const Open& e = open_.back();
        const size_t after = pos + 2 + e.nameSize;
        if (after > n_ || !Ops::Same(t_ + pos + 2, t_ + e.nameAt, e.nameSize, t_ + n_)) return false;
        size_t end = after;
        if (t_[after] != L'>') {
            if (IsNameChar(t_[after])) return false;
            end = SkipSpace(t_, after);
            if (t_[end] != L'>') return false;
        }
        first_[e.item].link = uint32_t(Count());
        white_ = false;
        fresh_ = false;
        const LONG reach = e.reach;
        const int64_t id = e.id;
        open_.pop_back();
        Ended(depth_--, reach, id);
        *at = end + 1;
        return true;
    }

    // A comment or a CDATA section.
    size_t Bang(size_t pos) {
        const bool top = !depth_;
        if (pos + 3 < n_ && t_[pos + 2] == L'-' && t_[pos + 3] == L'-') {
            const size_t next = Find(t_, n_, pos + 4, L'-', L'-', L'>');
            if (next == Scanner::kNone || !Valid(pos + 4, next)) return kFail;
            if (!top) Push({uint32_t(pos), 0, 0, Scanner::kOtherItem});
            return next;
        }
        static constexpr wchar_t kCData[] = L"[CDATA[";
        if (top || n_ - pos < 9 || std::wmemcmp(t_ + pos + 2, kCData, 7) != 0) return kFail;
        const size_t next = Find(t_, n_, pos + 9, L']', L']', L'>');
        if (next == Scanner::kNone || !Valid(pos + 9, next)) return kFail;
        Push({uint32_t(pos + 9), uint32_t(next - pos - 12), 0, Scanner::kCDataItem});
        return next;
    }

    // A processing instruction or the XML declaration.
    size_t Instruction(size_t pos) {
        const bool top = !depth_;
        bool wide = false;
        const size_t nameEnd = Ops::NameEnd(t_, pos + 2, n_, &wide);
        if (nameEnd == pos + 2 || !IsNameStart(t_[pos + 2]) || nameEnd >= n_) return kFail;
        const std::wstring_view target(t_ + pos + 2, nameEnd - pos - 2);
        const bool xml = target.size() == 3 && (target[0] | 0x20) == L'x' && (target[1] | 0x20) == L'm' &&
                         (target[2] | 0x20) == L'l';
        const wchar_t after = t_[nameEnd];
        if (after == L'?') {
            if (t_[nameEnd + 1] != L'>') return kFail;
        } else if (!IsSpace(after)) {
            return kFail;
        }
        size_t next = 0;
        if (xml && (!top || pos != 0)) return kFail;  // a declaration stands first, at the top
        if (xml && after != L'?') {
            // Its attributes, up to "?>".
            size_t p = nameEnd;
            for (;;) {
                p = SkipSpace(t_, p);
                if (!IsNameStart(t_[p])) break;
                size_t nameAfter = 0, valueAt = 0, valueEnd = 0;
                unsigned flags = 0;
                p = Attribute(p, &nameAfter, &valueAt, &valueEnd, &flags);
                if (!p || IsNameStart(t_[p])) return kFail;  // a space must part attributes
            }
            if (t_[p] != L'?' || t_[p + 1] != L'>') return kFail;
            next = p + 2;
        } else {
            next = FindPair(t_, n_, pos + 2, L'?', L'>');
            if (next == Scanner::kNone || !Valid(pos + 2, next)) return kFail;
        }
        if (!top) Push({uint32_t(pos), 0, 0, Scanner::kOtherItem});
        return next;
    }

    const wchar_t* t_;
    size_t n_;
    LONG maxDepth_;
    Scanner::ItemVector& items_;
    Scanner::Item* first_;
    Scanner::Item* next_;
    Scanner::Item* end_;
    std::vector<Open> open_;
    LONG depth_ = 0;  // open_.size() - 1
    Heights heights_;
    bool haveRoot_ = false;
    // White space recorded as the first item of the open element's content: taken back when
    // anything follows it there.
    bool white_ = false;
    // The open element has no content item yet.
    bool fresh_ = false;
};

#ifdef SAX_SCANNER_AVX2
__attribute__((target("avx2"))) bool CheckAvx2(Checker<Avx2Ops>& checker) { return checker.Run(); }
#endif
bool CheckScalar(Checker<ScalarOps>& checker) { return checker.Run(); }

}  // namespace

bool Scanner::Check() {
    items_.clear();
    tooDeep_ = kNone;
    if (n_ == 0) return false;
    // Items hold positions in 32 bits.
    if (n_ > UINT32_MAX) throw std::bad_alloc();
    auto run = [this](auto& checker, auto check) {
        const bool ok = check(checker);
        checker.Finish();
        tooDeep_ = checker.tooDeep;
        rootItem_ = checker.rootItem;
        return ok;
    };
#ifdef SAX_SCANNER_AVX2
    // TABULON_SAX_SCALAR set takes the scalar copy on any machine, so that its tests run on one
    // with AVX2 as well.
    static const bool avx2 = __builtin_cpu_supports("avx2") && !std::getenv("TABULON_SAX_SCALAR");
    if (avx2) {
        Checker<Avx2Ops> checker(t_, n_, maxDepth_, items_);
        return run(checker, CheckAvx2);
    }
#endif
    Checker<ScalarOps> checker(t_, n_, maxDepth_, items_);
    return run(checker, CheckScalar);
}

std::wstring_view Scanner::AttributeValue(std::wstring_view raw, std::wstring& scratch) {
    if (!NeedsDecoding(raw)) return raw;
    scratch.clear();
    Decode(scratch, raw, true, true);
    return scratch;
}

void Scanner::AppendText(std::wstring& out, std::wstring_view raw) { Decode(out, raw, true, false); }

void Scanner::AppendCData(std::wstring& out, std::wstring_view raw) { Decode(out, raw, false, false); }

void Scanner::AppendName(std::wstring& out, std::wstring_view raw) {
    // Below the surrogates (one look at the largest character, which vectorises), or without
    // a high one.
    uint32_t top = 0;
    for (wchar_t c : raw) top = std::max(top, uint32_t(c));
    if (top < 0xD800 || std::none_of(raw.begin(), raw.end(), [](wchar_t c) { return IsHigh(uint32_t(c)); })) {
        out.append(raw);
        return;
    }
    for (size_t i = 0; i < raw.size();) i += AppendOne(out, raw, i);
}

bool Scanner::IsPlainText(std::wstring_view raw) {
    uint32_t top = 0;
    bool special = false;
    for (wchar_t c : raw) {
        top = std::max(top, uint32_t(c));
        special |= (c == L'&') | (c == L'\r');
    }
    if (top < 0xD800) return !special;
    for (wchar_t c : raw)
        if (c == L'&' || c == L'\r' || IsHigh(uint32_t(c))) return false;
    return true;
}

}  // namespace sax
