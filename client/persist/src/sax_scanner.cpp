// The checks follow what the platform's XML DOM refuses, so that a text passes here exactly when
// the DOM would load it; the reader asks the DOM itself for the reason of a refusal.
#include "sax_scanner.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <unordered_map>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "sax_internal.h"

namespace sax {

namespace {

// What each ASCII character is to the parser: 1 white space, 2 first of a name, 4 in a name.
constexpr auto kClasses = [] {
    struct Table {
        unsigned char c[128] = {};
    } t;
    t.c[int(' ')] = t.c[int('\t')] = t.c[int('\r')] = t.c[int('\n')] = 1;
    for (int c = 'a'; c <= 'z'; ++c) t.c[c] = 6;
    for (int c = 'A'; c <= 'Z'; ++c) t.c[c] = 6;
    t.c[int('_')] = t.c[int(':')] = 6;
    for (int c = '0'; c <= '9'; ++c) t.c[c] = 4;
    t.c[int('-')] = t.c[int('.')] = 4;
    return t;
}();
inline bool IsSpace(wchar_t c) { return uint32_t(c) < 128 && (kClasses.c[c] & 1); }
// The parser's first character of a name; every character beyond ASCII passes.
inline bool IsNameStart(wchar_t c) { return uint32_t(c) >= 128 || (kClasses.c[c] & 2); }
inline bool IsNameChar(wchar_t c) { return uint32_t(c) >= 128 || (kClasses.c[c] & 4); }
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

// Whether sixteen characters are all tab, line ends or from U+0020 below the surrogates, four at
// a time in vector registers.
inline bool PlainBlock(const wchar_t* p) {
    static_assert(sizeof(wchar_t) == 4);
    typedef uint32_t Four __attribute__((vector_size(16)));
    Four odd = {0, 0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        Four c;
        std::memcpy(&c, p + 4 * k, sizeof c);
        odd |= (c - 0x20u >= 0xD7E0u) & (c != 9u) & (c != 10u) & (c != 13u);
    }
    return (odd[0] | odd[1] | odd[2] | odd[3]) == 0;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define SAX_SCANNER_AVX2 1
// How many leading characters of p[0, n) are plain, in blocks of 32 with eight to a register, on
// processors that have AVX2; the rest is for PlainBlock and the close look.
__attribute__((target("avx2"))) size_t PlainPrefixAvx2(const wchar_t* p, size_t n) {
    static_assert(sizeof(wchar_t) == 4);
    const __m256i k20 = _mm256_set1_epi32(0x20), kRange = _mm256_set1_epi32(0xD7E0 - 1);
    const __m256i k9 = _mm256_set1_epi32(9), k10 = _mm256_set1_epi32(10), k13 = _mm256_set1_epi32(13);
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        __m256i odd = _mm256_setzero_si256();
        for (int k = 0; k < 4; ++k) {
            const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 8 * k));
            const __m256i d = _mm256_sub_epi32(c, k20);
            // d above kRange (unsigned): outside U+0020 up to the surrogates.
            const __m256i outside = _mm256_xor_si256(_mm256_cmpeq_epi32(_mm256_min_epu32(d, kRange), d),
                                                     _mm256_set1_epi32(-1));
            const __m256i lineOrTab = _mm256_or_si256(_mm256_cmpeq_epi32(c, k9),
                                                      _mm256_or_si256(_mm256_cmpeq_epi32(c, k10), _mm256_cmpeq_epi32(c, k13)));
            odd = _mm256_or_si256(odd, _mm256_andnot_si256(lineOrTab, outside));
        }
        if (!_mm256_testz_si256(odd, odd)) break;
    }
    return i;
}


// Where the first character that is not white space stands from pos on, looked for eight at a
// time; n when there is none.
__attribute__((target("avx2"))) size_t SpaceEndAvx2(const wchar_t* t, size_t pos, size_t n) {
    const __m256i kSpace = _mm256_set1_epi32(' '), kTab = _mm256_set1_epi32('\t'), kLf = _mm256_set1_epi32('\n');
    const __m256i kCr = _mm256_set1_epi32('\r');
    for (; pos + 8 <= n; pos += 8) {
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + pos));
        const __m256i space = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi32(c, kSpace), _mm256_cmpeq_epi32(c, kTab)),
                                              _mm256_or_si256(_mm256_cmpeq_epi32(c, kLf), _mm256_cmpeq_epi32(c, kCr)));
        const unsigned mask = ~unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(space))) & 0xFFu;
        if (mask) return pos + size_t(__builtin_ctz(mask));
    }
    while (pos < n && IsSpace(t[pos])) ++pos;
    return pos;
}

// Where the first "<" stands from pos on (n when there is none), looked for eight at a time;
// *odd tells whether a character before it is "&", a carriage return or one from U+D800 on.
__attribute__((target("avx2"))) size_t TextEndAvx2(const wchar_t* t, size_t pos, size_t n, bool* odd) {
    const __m256i kLt = _mm256_set1_epi32('<'), kAmp = _mm256_set1_epi32('&'), kCr = _mm256_set1_epi32('\r');
    const __m256i kHigh = _mm256_set1_epi32(0xD800 - 1);
    unsigned seen = 0;
    for (; pos + 8 <= n; pos += 8) {
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + pos));
        const unsigned lt = unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(c, kLt))));
        const __m256i special = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi32(c, kAmp), _mm256_cmpeq_epi32(c, kCr)),
                                                _mm256_cmpgt_epi32(c, kHigh));
        const unsigned marks = unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(special)));
        if (lt) {
            seen |= marks & ((lt & (0u - lt)) - 1);
            *odd = seen != 0;
            return pos + size_t(__builtin_ctz(lt));
        }
        seen |= marks;
    }
    for (; pos < n && t[pos] != L'<'; ++pos) seen |= t[pos] == L'&' || t[pos] == L'\r' || uint32_t(t[pos]) >= 0xD800;
    *odd = seen != 0;
    return pos;
}
#endif

// Where the first "<" stands from pos on (n when there is none); *odd as TextEndAvx2 answers it.
size_t TextEnd(const wchar_t* t, size_t pos, size_t n, bool* odd) {
#ifdef SAX_SCANNER_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) return TextEndAvx2(t, pos, n, odd);
#endif
    bool seen = false;
    for (; pos < n && t[pos] != L'<'; ++pos) seen |= t[pos] == L'&' || t[pos] == L'\r' || uint32_t(t[pos]) >= 0xD800;
    *odd = seen;
    return pos;
}

// Where the first character that is not white space stands from pos on; n when none.
size_t SpaceEnd(const wchar_t* t, size_t pos, size_t n) {
    if (pos < n && !IsSpace(t[pos])) return pos;  // a value right after its start tag
#ifdef SAX_SCANNER_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) return SpaceEndAvx2(t, pos, n);
#endif
    while (pos < n && IsSpace(t[pos])) ++pos;
    return pos;
}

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

size_t Scanner::NameEnd(size_t pos, bool* wide) const {
    // Names are short: one look per character beats vector registers here. The NUL after the
    // text ends a name there.
    bool seen = false;
    for (;; ++pos) {
        const uint32_t c = uint32_t(t_[pos]);
        if (c < 128) {
            if (!(kClasses.c[c] & 4)) break;
        } else {
            seen |= c >= 0xD800;
        }
    }
    if (wide) *wide = seen;
    return pos;
}

size_t Scanner::SkipSpace(size_t pos) const {
    while (pos < n_ && IsSpace(t_[pos])) ++pos;
    return pos;
}

size_t Scanner::Attributes(size_t pos, bool declaration, bool* empty, std::vector<Attribute>* attributes) const {
    *empty = false;
    if (pos >= n_) return 0;
    if (!declaration) {
        if (t_[pos] == L'>') return pos + 1;
        if (t_[pos] == L'/') {
            *empty = true;
            return pos + 1 < n_ && t_[pos + 1] == L'>' ? pos + 2 : 0;
        }
    }
    if (!IsSpace(t_[pos])) return 0;
    for (;;) {
        pos = SkipSpace(pos);
        if (pos >= n_) return 0;
        const wchar_t c = t_[pos];
        if (IsNameStart(c)) {
            const size_t nameEnd = NameEnd(pos);
            size_t p = SkipSpace(nameEnd);
            if (p >= n_ || t_[p] != L'=') return 0;
            p = SkipSpace(p + 1);
            if (p >= n_ || (t_[p] != L'"' && t_[p] != L'\'')) return 0;
            const wchar_t quote = t_[p];
            const wchar_t* close = std::wmemchr(t_ + p + 1, quote, n_ - p - 1);
            if (!close) return 0;
            const size_t valueEnd = size_t(close - t_);
            if (attributes)
                attributes->push_back({std::wstring_view(t_ + pos, nameEnd - pos),
                                       std::wstring_view(t_ + p + 1, valueEnd - p - 1)});
            pos = valueEnd + 1;
            if (pos < n_ && IsNameStart(t_[pos])) return 0;  // a space must part attributes
            continue;
        }
        if (declaration) return c == L'?' && pos + 1 < n_ && t_[pos + 1] == L'>' ? pos + 2 : 0;
        if (c == L'/') {
            *empty = true;
            return pos + 1 < n_ && t_[pos + 1] == L'>' ? pos + 2 : 0;
        }
        return c == L'>' ? pos + 1 : 0;
    }
}

size_t Scanner::Find(size_t from, wchar_t a, wchar_t b, wchar_t c) const {
    for (size_t i = from; i + 2 < n_; ++i) {
        const wchar_t* hit = std::wmemchr(t_ + i, a, n_ - 2 - i);
        if (!hit) break;
        i = size_t(hit - t_);
        if (t_[i + 1] == b && t_[i + 2] == c) return i + 3;
    }
    return kNone;
}

Scanner::Token Scanner::Read(size_t pos, std::vector<Attribute>* attributes) const {
    Token token;
    token.next = n_;
    if (pos >= n_) return token;
    const wchar_t* p = t_ + pos;
    if (*p != L'<') {
        const wchar_t* lt = std::wmemchr(p, L'<', n_ - pos);
        const size_t end = lt ? size_t(lt - t_) : n_;
        token.type = Token::Text;
        token.text = std::wstring_view(p, end - pos);
        token.next = end;
        return token;
    }
    size_t next = kNone;
    const wchar_t c = pos + 1 < n_ ? p[1] : L'\0';
    if (IsNameStart(c)) {
        token.type = Token::Start;
        const size_t nameEnd = NameEnd(pos + 1, &token.wide);
        token.name = std::wstring_view(p + 1, nameEnd - pos - 1);
        if (attributes) attributes->clear();
        next = Attributes(nameEnd, false, &token.empty, attributes);
        if (!next) next = kNone;
    } else if (c == L'/') {
        token.type = Token::End;
        const size_t nameEnd = NameEnd(pos + 2);
        token.name = std::wstring_view(p + 2, nameEnd - pos - 2);
        const size_t close = SkipSpace(nameEnd);
        if (close < n_ && t_[close] == L'>') next = close + 1;
    } else if (c == L'!') {
        static constexpr wchar_t kCData[] = L"[CDATA[";
        if (pos + 3 < n_ && p[2] == L'-' && p[3] == L'-') {
            token.type = Token::Other;
            next = Find(pos + 4, L'-', L'-', L'>');
        } else if (n_ - pos >= 9 && std::wmemcmp(p + 2, kCData, 7) == 0) {
            token.type = Token::CData;
            next = Find(pos + 9, L']', L']', L'>');
            if (next != kNone) token.text = std::wstring_view(p + 9, next - pos - 12);
        }
    } else if (c == L'?') {
        token.type = Token::Other;
        const size_t nameEnd = NameEnd(pos + 2);
        const std::wstring_view target(p + 2, nameEnd - pos - 2);
        const bool declaration = target.size() == 3 && (target[0] | 0x20) == L'x' && (target[1] | 0x20) == L'm' &&
                                 (target[2] | 0x20) == L'l' && nameEnd < n_ && (IsSpace(t_[nameEnd]) || t_[nameEnd] == L'?');
        if (declaration && t_[nameEnd] != L'?') {
            bool empty = false;
            next = Attributes(nameEnd, true, &empty, nullptr);
            if (!next) next = kNone;
        } else {
            next = FindPair(pos + 2, L'?', L'>');
        }
    }
    if (next == kNone) {
        token.type = Token::Done;  // malformed
        return token;
    }
    token.next = next;
    return token;
}

size_t Scanner::FindPair(size_t from, wchar_t a, wchar_t b) const {
    for (size_t i = from; i + 1 < n_; ++i) {
        const wchar_t* hit = std::wmemchr(t_ + i, a, n_ - 1 - i);
        if (!hit) break;
        i = size_t(hit - t_);
        if (t_[i + 1] == b) return i + 2;
    }
    return kNone;
}

bool Scanner::CheckCharacters() const {
    // Blocks of plain characters (tab, line ends and everything from U+0020 below the
    // surrogates) pass with one look each; a block with anything else is looked at closely.
    constexpr size_t kBlock = 16;
    size_t i = 0;
#ifdef SAX_SCANNER_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
#endif
    while (i < n_) {
#ifdef SAX_SCANNER_AVX2
        if (avx2 && i + 32 <= n_) {
            const size_t plain = PlainPrefixAvx2(t_ + i, n_ - i);
            i += plain;
            if (plain) continue;
        }
#endif
        if (i + kBlock <= n_ && PlainBlock(t_ + i)) {
            i += kBlock;
            continue;
        }
        const size_t end = std::min(n_, i + kBlock);
        while (i < end) {
            const uint32_t c = uint32_t(t_[i]);
            if (c >= 0x20 && c < 0xD800) {
                ++i;
                continue;
            }
            if (c < 0x20) {
                if (c != L'\t' && c != L'\n' && c != L'\r') return false;
                ++i;
                continue;
            }
            if (IsHigh(c) && i + 1 < n_ && IsLow(uint32_t(t_[i + 1]))) {
                i += 2;
                continue;
            }
            if (c <= 0xDFFF || c == 0xFFFE || c == 0xFFFF || c > 0x10FFFF) return false;
            ++i;
        }
    }
    return true;
}

bool Scanner::CheckReferences(std::wstring_view raw) const {
    for (size_t i = raw.find(L'&'); i != std::wstring_view::npos; i = raw.find(L'&', i + 1)) {
        uint32_t code = 0;
        if (!Reference(raw, i, &code)) return false;
    }
    return true;
}

namespace {

// The levels that objects span, for Scanner::TooDeepObject.
class ObjectNesting {
public:
    // Ids below dense are kept in a vector: a save numbers its objects from 1 on.
    explicit ObjectNesting(size_t dense) : dense_(dense) {}

    // A start tag at level (the root's 1).
    void Start(LONG level, const std::vector<Scanner::Attribute>& attributes) {
        int64_t id = 0, ref = 0;
        bool object = false;
        // The names compared in place: a library comparison costs more than these few letters.
        for (const Scanner::Attribute& a : attributes) {
            const std::wstring_view n = a.name;
            if (n.size() == 2 && n[0] == L'i' && n[1] == L'd') id = Number(a.raw);
            else if (n.size() == 3 && n[0] == L'r' && n[1] == L'e' && n[2] == L'f') ref = Number(a.raw);
            else if (n.size() == 4 && n[0] == L't' && n[1] == L'y' && n[2] == L'p' && n[3] == L'e') object = true;
        }
        LONG reach = level + (object ? Scanner::kObjectLevels : 0);
        if (ref)
            if (const LONG height = Height(ref)) reach = std::max(reach, level - 1 + height);
        open_.push_back({level, reach, id});
    }
    // The element opened last ends; answers the deepest level it reached.
    LONG End() {
        const Open e = open_.back();
        open_.pop_back();
        if (e.id) Keep(e.id, e.reach - e.level + 1);
        if (!open_.empty()) open_.back().reach = std::max(open_.back().reach, e.reach);
        return e.reach;
    }
    LONG Reach() const { return open_.back().reach; }

private:
    struct Open {
        LONG level, reach;
        int64_t id;
    };
    static int64_t Number(std::wstring_view raw) {
        std::wstring scratch;
        int64_t v = 0;
        return ParseInt(Scanner::AttributeValue(raw, scratch), 1, INT32_MAX, &v) ? v : 0;
    }
    // The first height kept for an id stays (heights are at least 1; 0 is none).
    void Keep(int64_t id, LONG height) {
        if (uint64_t(id) < dense_) {
            if (size_t(id) >= byId_.size()) byId_.resize(std::min(dense_, std::max(size_t(id) + 1, 2 * byId_.size())), 0);
            if (!byId_[size_t(id)]) byId_[size_t(id)] = height;
            return;
        }
        heights_.emplace(id, height);
    }
    LONG Height(int64_t id) const {
        if (uint64_t(id) < dense_) return size_t(id) < byId_.size() ? byId_[size_t(id)] : 0;
        auto found = heights_.find(id);
        return found == heights_.end() ? 0 : found->second;
    }

    std::vector<Open> open_;
    size_t dense_;
    std::vector<LONG> byId_;                     // of the objects with an id that ended
    std::unordered_map<int64_t, LONG> heights_;  // the others
};

}  // namespace

bool Scanner::Check() {
    items_.clear();
    if (n_ == 0 || !CheckCharacters()) return false;
    // Items hold positions in 32 bits.
    if (n_ > UINT32_MAX) throw std::bad_alloc();
    struct Open {
        std::wstring_view name;
        size_t item;     // its start item
        size_t content;  // its first content item
    };
    std::vector<Open> open;
    std::vector<Attribute> attributes;
    ObjectNesting nesting(n_ / 16);
    items_.reserve(n_ / 32 + 16);
    tooDeep_ = kNone;
    bool haveRoot = false;
    // White space recorded as the first item of the open element's content: taken back when
    // anything follows it there.
    bool white = false;
    auto push = [&](const Item& item) {
        if (white) {
            items_.pop_back();
            white = false;
        }
        items_.push_back(item);
    };
    auto close = [&] {
        items_[open.back().item].link = uint32_t(items_.size());
        if (white) {
            Item& text = items_.back();
            if (IsPlainText(std::wstring_view(t_ + text.at, text.size))) text.bits |= kPlain;
            white = false;
        }
        open.pop_back();
        nesting.End();
    };
    size_t pos = 0;
    while (pos < n_) {
        const bool top = open.empty();
        if (t_[pos] == L'<' && pos + 1 < n_ && t_[pos + 1] == L'?') {
            const size_t nameEnd = NameEnd(pos + 2);
            if (nameEnd == pos + 2 || !IsNameStart(t_[pos + 2]) || nameEnd >= n_) return false;
            const std::wstring_view target(t_ + pos + 2, nameEnd - pos - 2);
            const bool xml = target.size() == 3 && (target[0] | 0x20) == L'x' && (target[1] | 0x20) == L'm' &&
                             (target[2] | 0x20) == L'l';
            const wchar_t after = t_[nameEnd];
            if (after == L'?') {
                if (nameEnd + 1 >= n_ || t_[nameEnd + 1] != L'>') return false;
            } else if (!IsSpace(after)) {
                return false;
            }
            if (xml && (!top || pos != 0)) return false;  // a declaration stands first, at the top
        }
        if (!top && t_[pos] == L'<' && pos + 1 < n_ && t_[pos + 1] == L'/') {
            // An end tag must name the element opened last.
            const std::wstring_view expected = open.back().name;
            const size_t after = pos + 2 + expected.size();
            if (after > n_ || std::wmemcmp(t_ + pos + 2, expected.data(), expected.size()) != 0 ||
                (after < n_ && IsNameChar(t_[after])))
                return false;
            const size_t end = SkipSpace(after);
            if (end >= n_ || t_[end] != L'>') return false;
            close();
            pos = end + 1;
            continue;
        }
        if (t_[pos] != L'<') {
            // Text, up to the next tag: mostly white space before one, else a short value.
            const size_t dark = SpaceEnd(t_, pos, n_);
            if (dark == n_ || t_[dark] == L'<') {
                if (!top && items_.size() == open.back().content) {
                    // Mostly taken back: whether it is plain is looked at when its element ends.
                    items_.push_back({uint32_t(pos), uint32_t(dark - pos), 0, kTextItem});
                    white = true;
                }
                pos = dark;
                continue;
            }
            if (top) return false;
            bool odd = false;
            const size_t end = TextEnd(t_, pos, n_, &odd);
            const std::wstring_view text(t_ + pos, end - pos);
            if (odd && !CheckReferences(text)) return false;
            push({uint32_t(pos), uint32_t(text.size()), 0, kTextItem | (!odd || IsPlainText(text) ? kPlain : 0)});
            pos = end;
            continue;
        }
        const Token token = Read(pos, &attributes);
        switch (token.type) {
            case Token::Done:
            case Token::Text: return false;
            case Token::CData:
                if (top) return false;
                push({uint32_t(token.text.data() - t_), uint32_t(token.text.size()), 0, kCDataItem});
                break;
            case Token::Other:
                if (!top) push({uint32_t(pos), 0, 0, kOtherItem});
                break;
            case Token::Start: {
                if (top) {
                    if (haveRoot) return false;
                    haveRoot = true;
                }
                if (LONG(open.size()) + 1 > maxDepth_) return false;
                for (size_t i = 0; i < attributes.size(); ++i) {
                    if (!CheckReferences(attributes[i].raw)) return false;
                    for (size_t j = i + 1; j < attributes.size(); ++j)
                        if (attributes[i].name == attributes[j].name) return false;
                }
                nesting.Start(LONG(open.size()) + 1, attributes);
                if (nesting.Reach() > maxDepth_ && tooDeep_ == kNone) tooDeep_ = pos;
                const bool pair = token.wide && std::any_of(token.name.begin(), token.name.end(), [](wchar_t c) { return IsHigh(uint32_t(c)); });
                push({uint32_t(pos + 1), uint32_t(token.name.size()), 0,
                      kStartItem | (token.empty ? kEmpty : 0) | (pair ? kPair : 0)});
                const size_t item = items_.size() - 1;
                if (top) rootItem_ = item;
                for (const Attribute& a : attributes)
                    items_.push_back({uint32_t(a.name.data() - t_), uint32_t(a.raw.size()), uint32_t(a.raw.data() - t_), kAttributeItem});
                if (token.empty) {
                    items_[item].link = uint32_t(items_.size());
                    nesting.End();
                } else {
                    open.push_back({token.name, item, items_.size()});
                }
                break;
            }
            case Token::End:
                if (top || open.back().name != token.name) return false;
                close();
                break;
        }
        pos = token.next;
    }
    return haveRoot && open.empty();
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

bool Scanner::IsWhiteSpaceOnly(std::wstring_view raw) {
    return std::all_of(raw.begin(), raw.end(), IsSpace);
}

}  // namespace sax
