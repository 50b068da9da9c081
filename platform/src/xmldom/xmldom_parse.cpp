// Loading XML text into a DOM tree. pugixml parses; around it we refuse what it lets through
// but XML does not allow (bad UTF-8, control characters, unknown entities, document type
// declarations, several roots, duplicate attributes), limit nesting, and turn every failure
// into a reason with line and column.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iterator>
#include <string_view>
#include <unordered_set>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/unknown_impl.h"
#include "xmldom_internal.h"

namespace xmldom {

namespace {

struct Problem {
    size_t offset;
    HRESULT code;
    std::string reason;
};

// A name from the text in quotes for a reason: a long one only by its start, so that a huge
// input does not make a huge message.
std::string quoted(std::string_view name) {
    constexpr size_t kShown = 40;
    size_t k = name.size();
    if (k > kShown) {
        k = kShown;
        while (k > 0 && (static_cast<unsigned char>(name[k]) & 0xC0) == 0x80) --k;  // not inside a character
    }
    std::string out;
    out.reserve(k + 5);
    out.append(1, '\'').append(name.substr(0, k)).append(k < name.size() ? "...'" : "'");
    return out;
}

constexpr unsigned kFlags = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol | pugi::parse_wconv_attribute |
                            pugi::parse_declaration | pugi::parse_pi | pugi::parse_comments | pugi::parse_doctype |
                            pugi::parse_fragment;
// The same structure without touching the text, so node offsets are those of the input.
constexpr unsigned kRawFlags = pugi::parse_cdata | pugi::parse_declaration | pugi::parse_pi | pugi::parse_comments |
                               pugi::parse_doctype | pugi::parse_fragment;

unsigned whitespace_flag(const ParseOptions& o) {
    return o.preserve_whitespace ? pugi::parse_ws_pcdata : pugi::parse_ws_pcdata_single;
}

// ---------------------------------------------------------------- scanning the raw text

// Comments, CDATA sections and processing instructions, where '&' is plain text. Asked about
// increasing offsets only.
class Regions {
public:
    explicit Regions(std::string_view text) : t_(text) {}

    bool inside(size_t i) {
        for (;;) {
            if (have_ && i < end_) return i >= begin_;
            if (!advance()) return false;
        }
    }

private:
    bool advance() {
        while (pos_ < t_.size()) {
            size_t b = t_.find('<', pos_);
            if (b == std::string_view::npos) break;
            std::string_view rest = t_.substr(b);
            size_t e;
            if (rest.starts_with("<!--")) e = close(b + 4, "-->");
            else if (rest.starts_with("<![CDATA[")) e = close(b + 9, "]]>");
            else if (rest.starts_with("<?")) e = close(b + 2, "?>");
            else {
                pos_ = b + 1;
                continue;
            }
            begin_ = b;
            end_ = e;
            pos_ = e;
            have_ = true;
            return true;
        }
        pos_ = t_.size();
        have_ = false;
        return false;
    }
    size_t close(size_t from, std::string_view marker) const {
        size_t e = t_.find(marker, from);
        return e == std::string_view::npos ? t_.size() : e + marker.size();
    }

    std::string_view t_;
    size_t pos_ = 0, begin_ = 0, end_ = 0;
    bool have_ = false;
};

bool is_ref_name_char(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_' || c == ':' || c >= 0x80;
}

// Checks the reference at text[i] == '&'; sets `length` to the bytes it spans.
std::optional<Problem> check_reference(std::string_view t, size_t i, size_t& length) {
    size_t n = t.size();
    size_t j = i + 1;
    length = 1;
    if (j < n && t[j] == '#') {
        ++j;
        bool hex = j < n && t[j] == 'x';
        if (hex) ++j;
        uint32_t v = 0;
        size_t digits = 0;
        for (; j < n; ++j, ++digits) {
            char c = t[j];
            uint32_t d;
            if (c >= '0' && c <= '9') d = uint32_t(c - '0');
            else if (hex && c >= 'a' && c <= 'f') d = uint32_t(c - 'a' + 10);
            else if (hex && c >= 'A' && c <= 'F') d = uint32_t(c - 'A' + 10);
            else break;
            v = std::min<uint32_t>(v * (hex ? 16 : 10) + d, 0x110000);
        }
        if (digits == 0 || j >= n || t[j] != ';')
            return Problem{i, XML_E_BAD_REFERENCE, "Malformed character reference."};
        length = j + 1 - i;
        // References to control characters are accepted so that what we write reads back.
        if (v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
            return Problem{i, XML_E_INVALID_CHARACTER, "Character reference to a code point that is no character."};
        return std::nullopt;
    }
    while (j < n && j - i <= 64 && is_ref_name_char(static_cast<unsigned char>(t[j]))) ++j;
    if (j == i + 1 || j >= n || t[j] != ';')
        return Problem{i, XML_E_BAD_REFERENCE, "'&' must start an entity or character reference (write '&amp;')."};
    length = j + 1 - i;
    std::string_view name = t.substr(i + 1, j - i - 1);
    if (name == "lt" || name == "gt" || name == "amp" || name == "apos" || name == "quot") return std::nullopt;
    return Problem{i, XML_E_UNDEFINED_ENTITY, "Reference to undefined entity " + quoted(name) + "."};
}

// Length of the UTF-8 sequence at s (n bytes left), 0 when it is malformed; sets the code point.
size_t utf8_sequence(const unsigned char* s, size_t n, uint32_t& c) {
    unsigned char b = s[0];
    size_t extra;
    if ((b & 0xE0) == 0xC0) { extra = 1; c = b & 0x1F; }
    else if ((b & 0xF0) == 0xE0) { extra = 2; c = b & 0x0F; }
    else if ((b & 0xF8) == 0xF0) { extra = 3; c = b & 0x07; }
    else return 0;
    if (n <= extra) return 0;
    for (size_t k = 1; k <= extra; ++k) {
        if ((s[k] & 0xC0) != 0x80) return 0;
        c = (c << 6) | (s[k] & 0x3F);
    }
    static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return extra + 1;
}

// Eight plain ASCII bytes that need no look: no byte >= 0x80, < 0x20 or '&'.
inline bool plain8(const unsigned char* p) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    uint64_t w;
    std::memcpy(&w, p, 8);
    if (w & kHigh) return false;
    if ((w - kOnes * 0x20) & ~w & kHigh) return false;
    uint64_t amp = w ^ (kOnes * '&');
    return !((amp - kOnes) & ~amp & kHigh);
}

// The start of the first block of sixty-four bytes from i on that holds a byte below 0x20, one
// of 0x80 or more or '&' (as signed bytes, those of 0x80 and more are below 0x20 too), or where
// the whole blocks end when none does: most of a text needs no look, and is passed a block at
// a time.
#if defined(__x86_64__)
[[gnu::target("avx2")]] size_t skip_plain_blocks_avx2(const unsigned char* p, size_t i, size_t n) {
    const __m256i space = _mm256_set1_epi8(0x20), amp = _mm256_set1_epi8('&');
    for (; i + 64 <= n; i += 64) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32));
        const __m256i look = _mm256_or_si256(_mm256_or_si256(_mm256_cmpgt_epi8(space, a), _mm256_cmpeq_epi8(a, amp)),
                                             _mm256_or_si256(_mm256_cmpgt_epi8(space, b), _mm256_cmpeq_epi8(b, amp)));
        if (!_mm256_testz_si256(look, look)) break;
    }
    return i;
}
#endif

size_t skip_plain_blocks(const unsigned char* p, size_t i, size_t n) {
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) return skip_plain_blocks_avx2(p, i, n);
#endif
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(0x20), amp = _mm_set1_epi8('&');
    for (; i + 64 <= n; i += 64) {
        __m128i look = _mm_setzero_si128();
        for (size_t k = 0; k < 64; k += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + k));
            look = _mm_or_si128(look, _mm_or_si128(_mm_cmplt_epi8(v, space), _mm_cmpeq_epi8(v, amp)));
        }
        if (_mm_movemask_epi8(look)) break;
    }
#endif
    return i;
}

// What the scan saw besides faults, for the parse to leave out what cannot occur: references;
// carriage returns; tabs and line ends before the last '>', beyond which no value reaches.
struct TextSeen {
    bool references = false;
    bool carriage_returns = false;
    size_t first_tab_or_line_end = std::string_view::npos;
};

std::optional<Problem> prescan(std::string_view t, TextSeen& seen) {
    const auto* p = reinterpret_cast<const unsigned char*>(t.data());
    size_t n = t.size();
    Regions regions(t);
    size_t i = 0;
    while (i < n) {
        i = skip_plain_blocks(p, i, n);
#if defined(__SSE2__)
        // Sixteen at a time, on to the first byte that needs a look: as signed bytes, those of
        // 0x80 and more are negative, so one compare finds them with the control characters.
        {
            const __m128i space = _mm_set1_epi8(0x20), amp = _mm_set1_epi8('&');
            for (; i + 16 <= n; i += 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
                const int look = _mm_movemask_epi8(_mm_or_si128(_mm_cmplt_epi8(v, space), _mm_cmpeq_epi8(v, amp)));
                if (look) {
                    i += size_t(__builtin_ctz(unsigned(look)));
                    break;
                }
            }
        }
#endif
        while (i + 8 <= n && plain8(p + i)) i += 8;
        if (i >= n) break;
        unsigned char c = p[i];
        if (c < 0x80) {
            if (c < 0x20) {
                if (c == '\t' || c == '\n' || c == '\r') {
                    seen.first_tab_or_line_end = std::min(seen.first_tab_or_line_end, i);
                    seen.carriage_returns |= c == '\r';
                    ++i;
                    continue;
                }
                char buf[64];
                std::snprintf(buf, sizeof buf, "Invalid character U+%04X: XML does not allow it.", unsigned(c));
                return Problem{i, XML_E_INVALID_CHARACTER, buf};
            }
            if (c == '&') {
                seen.references = true;
                size_t length;
                if (auto bad = check_reference(t, i, length)) {
                    if (!regions.inside(i)) return bad;
                }
                i += length;
                continue;
            }
            ++i;
            continue;
        }
        uint32_t cp;
        size_t len = utf8_sequence(p + i, n - i, cp);
        if (!len) return Problem{i, XML_E_INVALID_UTF8, "Invalid character: the text is not well-formed UTF-8 or holds a lone surrogate."};
        if (cp == 0xFFFE || cp == 0xFFFF) return Problem{i, XML_E_INVALID_CHARACTER, "Invalid character U+FFFE or U+FFFF."};
        i += len;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- nesting and attributes from the raw text

// Of the faults the tree walk finds below the top, only too deep a nesting and a repeated
// attribute can stand in a text that pugixml accepts (it refuses document types and
// declarations there itself). Following the markup of the raw text shows that neither is there
// in less time than visiting every node through pugixml's accessors: only the markup
// characters are looked at, found sixty-four bytes at a time. The answer counts only for a
// text that the parse accepts, and only "shown fine" is relied on; anything this does not
// follow (a document type, a processing instruction named like the declaration, more than
// sixteen attributes) is left to the walk.

bool tag_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Where in sixty-four bytes the characters that shape the markup stand, one bit a byte: '<';
// what ends or continues a start tag ('>' and both quotes); each quote alone.
struct MarkupBits {
    enum Set { kOpen, kInTag, kDouble, kSingle };
    uint64_t of[4];
};

void markup_block(const unsigned char* p, MarkupBits& m) {
    uint64_t lt = 0, gt = 0, dq = 0, sq = 0;
#if defined(__SSE2__)
    for (int k = 0; k < 64; k += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
        lt |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('<'))))) << k;
        gt |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('>'))))) << k;
        dq |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('"'))))) << k;
        sq |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\''))))) << k;
    }
#else
    for (int k = 0; k < 64; ++k) {
        const uint64_t bit = uint64_t(1) << k;
        if (p[k] == '<') lt |= bit;
        else if (p[k] == '>') gt |= bit;
        else if (p[k] == '"') dq |= bit;
        else if (p[k] == '\'') sq |= bit;
    }
#endif
    m.of[MarkupBits::kOpen] = lt;
    m.of[MarkupBits::kInTag] = gt | dq | sq;
    m.of[MarkupBits::kDouble] = dq;
    m.of[MarkupBits::kSingle] = sq;
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] inline uint64_t equal_bits_avx2(__m256i a, __m256i b, char c) {
    const __m256i x = _mm256_set1_epi8(c);
    return uint64_t(uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, x)))) |
           uint64_t(uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, x)))) << 32;
}
// The bits of `blocks` blocks of sixty-four bytes from p.
[[gnu::target("avx2")]] void markup_avx2(const unsigned char* p, size_t blocks, MarkupBits* out) {
    for (size_t k = 0; k < blocks; ++k, p += 64) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        const uint64_t dq = equal_bits_avx2(a, b, '"'), sq = equal_bits_avx2(a, b, '\'');
        out[k].of[MarkupBits::kOpen] = equal_bits_avx2(a, b, '<');
        out[k].of[MarkupBits::kInTag] = equal_bits_avx2(a, b, '>') | dq | sq;
        out[k].of[MarkupBits::kDouble] = dq;
        out[k].of[MarkupBits::kSingle] = sq;
    }
}
#endif

void markup_plain(const unsigned char* p, size_t blocks, MarkupBits* out) {
    for (size_t k = 0; k < blocks; ++k) markup_block(p + 64 * k, out[k]);
}

using FillMarkupBits = void (*)(const unsigned char*, size_t, MarkupBits*);

FillMarkupBits markup_bits_of_blocks() {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2")) return markup_avx2;
#endif
    return markup_plain;
}

// Whether the attributes of one tag (its '<' at `from`), whose values are quoted from open[i]
// to close[i], have different names. Each name stands before "=" and its value, after the space
// that follows the tag's name or the value before.
bool names_differ(const unsigned char* p, size_t from, const size_t* open, const size_t* close, size_t count) {
    const unsigned char* start[16];
    size_t length[16];
    for (size_t a = 0; a < count; ++a) {
        size_t end = open[a];
        while (end > from && tag_space(p[end - 1])) --end;
        if (end <= from || p[end - 1] != '=') return false;  // not a tag that the parse takes
        --end;
        while (end > from && tag_space(p[end - 1])) --end;
        size_t first;
        if (a > 0) {
            first = close[a - 1] + 1;
            while (first < end && tag_space(p[first])) ++first;
        } else {
            first = end;
            while (first > from && !tag_space(p[first - 1])) --first;
        }
        start[a] = p + first;
        length[a] = end - first;
        for (size_t b = 0; b < a; ++b)
            if (length[b] == length[a] && std::memcmp(start[b], start[a], length[a]) == 0) return false;
    }
    return true;
}

bool nesting_and_attributes_fine(std::string_view t, LONG max_depth) {
    static const FillMarkupBits fill = markup_bits_of_blocks();
    const auto* p = reinterpret_cast<const unsigned char*>(t.data());
    const size_t n = t.size();
    // What is looked for next is what the state is named after: '<' in content; in a start
    // tag its '>' or the quote that opens a value; in a value the quote that closes it.
    unsigned state = MarkupBits::kOpen;
    LONG depth = 0;
    size_t tag = 0;  // the '<' of the start tag being read
    size_t open[16], close[16];
    size_t values = 0;
    // A leading declaration has attributes as a start tag does, and nests nothing.
    bool declaration = n > 5 && t.starts_with("<?xml") && tag_space(p[5]);
    size_t from = 0;
    if (declaration) {
        state = MarkupBits::kInTag;
        from = 5;
    }
    // Several blocks' bits at a time, for fewer calls.
    constexpr size_t kBlocks = 8;
    MarkupBits bits[kBlocks];
    while (from < n) {
        const size_t start = from & ~size_t(63);
        const size_t whole = std::min(kBlocks, (n - start) / 64);
        size_t blocks = whole;
        if (whole) fill(p + start, whole, bits);
        if (whole < kBlocks && start + 64 * whole < n) {
            unsigned char tail[64] = {};
            std::memcpy(tail, p + start + 64 * whole, n - start - 64 * whole);
            markup_block(tail, bits[blocks++]);
        }
        uint64_t after = ~uint64_t(0) << (from & 63);
        from = start + 64 * blocks;
        bool skipped = false;  // past a comment or the like: the next bits are read from there
        for (size_t w = 0; w < blocks && !skipped; ++w, after = ~uint64_t(0)) {
            const size_t block = start + 64 * w;
            for (;;) {
                const uint64_t found = bits[w].of[state] & after;
                if (!found) break;
                const unsigned bit = unsigned(__builtin_ctzll(found));
                const size_t k = block + bit;
                after = ~((uint64_t(2) << bit) - 1);  // none left after bit 63
                if (state == MarkupBits::kOpen) {
                    if (k + 1 >= n) return false;
                    const unsigned char next = p[k + 1];
                    if (next == '/') {  // an end tag: no '<' or quote in it
                        --depth;
                        continue;
                    }
                    if (next == '!' || next == '?') {
                        // Comments, CDATA sections and instructions end at their first closing
                        // mark; the scan goes on after it.
                        std::string_view mark;
                        size_t inside;
                        if (t.compare(k, 4, "<!--") == 0) mark = "-->", inside = k + 4;
                        else if (t.compare(k, 9, "<![CDATA[") == 0) mark = "]]>", inside = k + 9;
                        else if (next == '?' && !(k + 4 < n && (p[k + 2] | 0x20) == 'x' && (p[k + 3] | 0x20) == 'm' &&
                                                  (p[k + 4] | 0x20) == 'l'))
                            mark = "?>", inside = k + 2;
                        else return false;
                        const size_t end = t.find(mark, inside);
                        if (end == std::string_view::npos) return false;
                        from = end + mark.size();
                        skipped = true;
                        break;
                    }
                    if (++depth > max_depth) return false;
                    tag = k;
                    values = 0;
                    state = MarkupBits::kInTag;
                } else if (state == MarkupBits::kInTag) {
                    if (p[k] == '>') {
                        if (values > 1 && !names_differ(p, tag, open, close, values)) return false;
                        if (declaration) declaration = false;
                        else if (p[k - 1] == '/') --depth;
                        state = MarkupBits::kOpen;
                        continue;
                    }
                    if (values == std::size(open)) return false;
                    open[values] = k;
                    state = p[k] == '"' ? MarkupBits::kDouble : MarkupBits::kSingle;
                } else {
                    close[values++] = k;
                    state = MarkupBits::kInTag;
                }
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------- pugixml's verdict

// The start of an unfinished construct that begins with `open` and ends with `close`, found
// back from where the parser gave up; `at` itself when there is none.
size_t construct_start(std::string_view t, size_t at, std::string_view open, std::string_view close) {
    size_t start = t.rfind(open, at);
    if (start == std::string_view::npos) return at;
    size_t end = t.find(close, start + open.size());
    return (end == std::string_view::npos || end + close.size() > at) ? start : at;
}

Problem from_status(const pugi::xml_parse_result& r, std::string_view t) {
    size_t at = std::min(size_t(r.offset < 0 ? 0 : r.offset), t.size());
    switch (r.status) {
    case pugi::status_out_of_memory: return {at, E_OUTOFMEMORY, "Out of memory."};
    case pugi::status_unrecognized_tag:
        return {at, XML_E_BAD_MARKUP, "'<' starts no tag, comment, CDATA section or processing instruction."};
    case pugi::status_bad_pi: return {construct_start(t, at, "<?", "?>"), XML_E_BAD_PI, "Malformed processing instruction or XML declaration."};
    case pugi::status_bad_comment: return {construct_start(t, at, "<!--", "-->"), XML_E_BAD_COMMENT, "Malformed comment."};
    case pugi::status_bad_cdata: return {construct_start(t, at, "<![CDATA[", "]]>"), XML_E_BAD_CDATA, "Malformed CDATA section."};
    case pugi::status_bad_doctype: return {at, XML_E_DTD_PROHIBITED, "Document type declarations are not allowed."};
    case pugi::status_bad_pcdata: return {at, XML_E_BAD_TEXT, "Malformed text."};
    case pugi::status_bad_start_element: return {at, XML_E_BAD_START_TAG, "Malformed start tag."};
    case pugi::status_bad_attribute:
        return {at, XML_E_BAD_ATTRIBUTE, "Malformed attribute: a name, '=' and a quoted value are expected."};
    case pugi::status_bad_end_element: return {at, XML_E_BAD_END_TAG, "Malformed end tag."};
    case pugi::status_end_element_mismatch: {
        // Either an end tag that closes nothing open, or the text ended with elements open: the
        // parser then stops on the last character, which may end a good end tag.
        size_t lt = at + 1 < t.size() ? t.rfind('<', at) : std::string_view::npos;
        if (lt != std::string_view::npos && lt + 1 < t.size() && t[lt + 1] == '/') {
            size_t end = lt + 2;
            while (end < t.size() && end - lt < 200 && t[end] != '>' && t[end] != ' ' && t[end] != '\t' &&
                   t[end] != '\r' && t[end] != '\n')
                ++end;
            if (end == lt + 2) return {lt, XML_E_BAD_END_TAG, "Malformed end tag: the name must follow '</'."};
            return {lt, XML_E_TAG_MISMATCH,
                    "End tag '</" + std::string(t.substr(lt + 2, end - lt - 2)) + ">' does not match the open element."};
        }
        return {t.size(), XML_E_UNCLOSED_ELEMENT, "The text ends before every element is closed."};
    }
    default: return {at, XML_E_INTERNAL, std::string("The parser failed: ") + r.description()};
    }
}

// ---------------------------------------------------------------- structure

struct StructureProblem {
    Raw* node;  // NULL: at the end of the text
    HRESULT code;
    std::string reason;
};

bool whitespace_only(const char* s) {
    for (; *s; ++s)
        if (*s != ' ' && *s != '\t' && *s != '\r' && *s != '\n') return false;
    return true;
}

// Whether an element whose first two attributes are given has two of one name.
bool duplicate_attribute(pugi::xml_attribute first, pugi::xml_attribute second, std::string& name) {
    // Up to sixteen names gathered in one pass and compared pairwise; more take a set.
    const char* names[16] = {first.name(), second.name()};
    size_t k = 2;
    pugi::xml_attribute a = second.next_attribute();
    for (; present(a) && k < std::size(names); a = a.next_attribute()) names[k++] = a.name();
    if (!present(a)) {
        for (size_t i = 0; i < k; ++i)
            for (size_t j = i + 1; j < k; ++j)
                if (names[i][0] == names[j][0] && std::strcmp(names[i], names[j]) == 0) {
                    name = names[i];
                    return true;
                }
        return false;
    }
    std::unordered_set<std::string_view> seen;
    for (pugi::xml_attribute b = first; b; b = b.next_attribute())
        if (!seen.insert(b.name()).second) {
            name = b.name();
            return true;
        }
    return false;
}

// The first fault, in document order, that pugixml let through. The nodes at the top are few and
// looked at one by one; below each top-level element pugixml's own walk visits the nodes, which
// costs less than stepping through its node handles. Most nodes there are texts, which need no
// look, and elements with one attribute or none: those take the short way.
class StructureCheck final : public pugi::xml_tree_walker {
public:
    StructureCheck(pugi::xml_node first, LONG max_depth, bool below_top_fine)
        : first_(first), max_depth_(max_depth), below_top_fine_(below_top_fine) {}

    // A node below a top-level element: depth() + 2 is the level of an element.
    bool for_each(pugi::xml_node& cur) override {
        const pugi::xml_node_type type = cur.type();
        if (type == pugi::node_pcdata) return true;
        if (type != pugi::node_element) return other(cur, type, false);
        if (depth() + 2 > max_depth_) return too_deep(cur);
        return attributes_fine(cur);
    }

    // The node at the top; false with the problem set at a fault.
    bool top(pugi::xml_node& cur) {
        const pugi::xml_node_type type = cur.type();
        if (type == pugi::node_pcdata) return whitespace_only(cur.value()) || text_at_top(cur);
        if (type != pugi::node_element) return other(cur, type, true);
        if (have_root) return fault(cur, XML_E_MULTIPLE_ROOTS, "Only one top-level element is allowed.");
        have_root = true;
        if (1 > max_depth_) return too_deep(cur);
        return attributes_fine(cur) && (below_top_fine_ || cur.traverse(*this));
    }

    bool have_root = false;
    std::optional<StructureProblem> problem;

private:
    bool fault(pugi::xml_node& cur, HRESULT code, std::string reason) {
        problem = StructureProblem{NodeHandle::raw(cur), code, std::move(reason)};
        return false;
    }
    bool attributes_fine(pugi::xml_node& cur) {
        const pugi::xml_attribute first = cur.first_attribute();
        if (!present(first)) return true;
        const pugi::xml_attribute second = first.next_attribute();
        return !present(second) || !attributes_fault(cur, first, second);
    }
    [[gnu::noinline]] bool text_at_top(pugi::xml_node& cur) {
        return fault(cur, XML_E_TEXT_AT_TOP_LEVEL, "Text is not allowed outside the root element.");
    }
    [[gnu::noinline]] bool too_deep(pugi::xml_node& cur) {
        return fault(cur, XML_E_TOO_DEEP,
                     "Elements are nested deeper than the allowed " + std::to_string(max_depth_) + " levels.");
    }
    [[gnu::noinline]] bool attributes_fault(pugi::xml_node& cur, pugi::xml_attribute first, pugi::xml_attribute second) {
        std::string name;
        if (!duplicate_attribute(first, second, name)) return false;
        fault(cur, XML_E_DUPLICATE_ATTRIBUTE, "Duplicate attribute " + quoted(name) + ".");
        return true;
    }
    [[gnu::noinline]] bool other(pugi::xml_node& cur, pugi::xml_node_type type, bool top) {
        switch (type) {
        case pugi::node_cdata:
            if (top) return text_at_top(cur);
            break;
        case pugi::node_doctype:
            return fault(cur, XML_E_DTD_PROHIBITED, "Document type declarations are not allowed.");
        case pugi::node_declaration: {
            ptrdiff_t at = cur.offset_debug();
            if (cur != first_ || (at >= 0 && at != 2))
                return fault(cur, XML_E_MISPLACED_DECLARATION,
                             "The XML declaration must stand at the very start of the text.");
            break;
        }
        default:
            break;
        }
        return true;
    }

    pugi::xml_node first_;
    LONG max_depth_;
    bool below_top_fine_;
};

// below_top_fine: the text showed that nothing below the top nests too deep or repeats an
// attribute, so the top-level nodes alone are looked at.
std::optional<StructureProblem> check_structure(pugi::xml_document& doc, LONG max_depth, bool below_top_fine = false) {
    const pugi::xml_node first = doc.first_child();
    StructureCheck check(first, max_depth, below_top_fine);
    for (pugi::xml_node top = first; top; top = top.next_sibling())
        if (!check.top(top)) return check.problem;
    if (!check.have_root) return StructureProblem{nullptr, XML_E_EMPTY_DOCUMENT, "The document has no root element."};
    return std::nullopt;
}

// Where in the input a structural fault stands: the same check on a tree whose node texts still
// point into an untouched copy of the input.
Problem locate(std::string_view t, const ParseOptions& options, const StructureProblem& found) {
    Problem p{0, found.code, found.reason};
    if (!found.node) {
        p.offset = t.size();
        return p;
    }
    pugi::xml_document raw;
    if (!raw.load_buffer(t.data(), t.size(), kRawFlags | whitespace_flag(options), pugi::encoding_utf8)) return p;
    auto again = check_structure(raw, options.max_depth);
    if (!again || !again->node) return p;
    pugi::xml_node n = handle(again->node);
    ptrdiff_t at = n.offset_debug();
    if (at < 0) return p;
    size_t offset = size_t(at);
    switch (n.type()) {
    case pugi::node_pcdata:  // at the text itself, not the line break before it
        while (offset < t.size() && (t[offset] == ' ' || t[offset] == '\t' || t[offset] == '\r' || t[offset] == '\n'))
            ++offset;
        break;
    case pugi::node_cdata:
        offset = t.rfind("<![CDATA[", offset);
        break;
    default:  // at the '<' of the markup
        offset = t.rfind('<', offset);
        break;
    }
    p.offset = offset == std::string_view::npos ? size_t(at) : offset;
    return p;
}

void describe(const Problem& p, std::string_view t, ParseInfo& info) {
    info.code = p.code;
    info.reason = wide_from_utf8(p.reason.data(), p.reason.size());
    size_t at = std::min(p.offset, t.size());
    LONG line = 1;
    size_t line_start = 0;
    for (size_t i = 0; i < at; ++i) {
        char c = t[i];
        if (c == '\n' || (c == '\r' && (i + 1 >= t.size() || t[i + 1] != '\n'))) {
            ++line;
            line_start = i + 1;
        }
    }
    info.line = line;
    info.linepos = count_code_points(t.data() + line_start, at - line_start) + 1;
    info.filepos = count_code_points(t.data(), at);
    size_t line_end = t.find_first_of("\r\n", line_start);
    if (line_end == std::string_view::npos) line_end = t.size();
    auto boundary = [&](size_t k) {
        while (k > line_start && k < t.size() && (static_cast<unsigned char>(t[k]) & 0xC0) == 0x80) --k;
        return k;
    };
    size_t from = boundary(at > line_start + 120 ? at - 120 : line_start);
    size_t to = boundary(std::min(line_end, at + 120));
    if (to < from) to = from;
    info.src = wide_from_utf8(t.data() + from, to - from);
}

void strip_top_whitespace(pugi::xml_document& doc) {
    for (pugi::xml_node c = doc.first_child(); c;) {
        pugi::xml_node next = c.next_sibling();
        if (c.type() == pugi::node_pcdata) doc.remove_child(c);
        c = next;
    }
}

}  // namespace

namespace {

// `lean`: the parse may leave out conversions that the scan showed to have nothing to do.
Tree* parse_buffer(char* buffer, size_t size, const TextSource& source, const ParseOptions& options, ParseInfo& info,
                   bool lean) {
    info = ParseInfo{};
    if (size == 0) {
        pugi::get_memory_deallocation_function()(buffer);
        describe(Problem{0, XML_E_EMPTY_DOCUMENT, "The document has no root element."}, {}, info);
        return nullptr;
    }
    TextSeen seen;
    auto first = prescan(std::string_view(buffer, size), seen);
    // Before the parse changes the text in place.
    const bool below_top_fine = !first && nesting_and_attributes_fine(std::string_view(buffer, size), options.max_depth);
    Tree* tree = nullptr;
    try {
        tree = new Tree();
    } catch (const std::bad_alloc&) {
        pugi::get_memory_deallocation_function()(buffer);
        info.code = E_OUTOFMEMORY;
        info.reason = L"Out of memory.";
        return nullptr;
    }
    // In place, pugixml overwrites the buffer's last byte with its terminator: given one of its
    // own there, it loses none of the text (a character after the root would go unseen).
    buffer[size] = '\0';
    const unsigned all_flags = kFlags | whitespace_flag(options);
    unsigned flags = all_flags;
    if (lean && !first) {
        if (!seen.references) flags &= ~pugi::parse_escapes;
        if (!seen.carriage_returns) flags &= ~pugi::parse_eol;
        const size_t last_close = std::string_view(buffer, size).rfind('>');
        if (seen.first_tab_or_line_end == std::string_view::npos ||
            (last_close != std::string_view::npos && seen.first_tab_or_line_end > last_close))
            flags &= ~pugi::parse_wconv_attribute;
    }
    pugi::xml_parse_result r = tree->doc.load_buffer_inplace_own(buffer, size + 1, flags, pugi::encoding_utf8);
    std::optional<StructureProblem> structure;
    if (r) {
        structure = check_structure(tree->doc, options.max_depth, below_top_fine);
        if (!structure && !first) {
            if (options.preserve_whitespace) strip_top_whitespace(tree->doc);
            return tree;
        }
    }
    tree->release();
    // The parse worked in place, so the error's position is read from a fresh copy.
    std::string original = source.text();
    if (!r && flags != all_flags) {
        // Where a malformed construct is said to end depends on the conversions asked for: the
        // failure is told as the full parse tells it.
        char* again = static_cast<char*>(pugi::get_memory_allocation_function()(original.size() + 1));
        if (!again) {
            info.code = E_OUTOFMEMORY;
            info.reason = L"Out of memory.";
            return nullptr;
        }
        std::memcpy(again, original.data(), original.size());
        return parse_buffer(again, original.size(), source, options, info, false);
    }
    std::optional<Problem> chosen = first;
    std::optional<Problem> other;
    if (!r) other = from_status(r, original);
    else if (structure) other = locate(original, options, *structure);
    if (other && (!chosen || other->offset < chosen->offset)) chosen = other;
    describe(*chosen, original, info);
    return nullptr;
}

}  // namespace

Tree* parse_owned(char* buffer, size_t size, const TextSource& source, const ParseOptions& options, ParseInfo& info) {
    return parse_buffer(buffer, size, source, options, info, true);
}

// ---------------------------------------------------------------- files

namespace {

DWORD read_error_of_errno(int e) {
    switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ENOMEM: return ERROR_OUTOFMEMORY;
    default: return ERROR_CANTREAD;
    }
}

void put_utf8(std::string& out, uint32_t c) {
    wchar_t w = wchar_t(c);
    append_utf8(out, &w, 1);
}

// The encoding named by a leading XML declaration, lower-cased; empty when none is named.
std::string declared_encoding(std::string_view t, size_t& at) {
    at = 0;
    if (!t.starts_with("<?xml") || t.size() < 6 || !(t[5] == ' ' || t[5] == '\t' || t[5] == '\r' || t[5] == '\n'))
        return {};
    size_t end = t.find("?>");
    if (end == std::string_view::npos || end > 1024) return {};
    std::string_view decl = t.substr(0, end);
    size_t k = decl.find("encoding");
    if (k == std::string_view::npos) return {};
    at = k;
    k += 8;
    while (k < decl.size() && (decl[k] == ' ' || decl[k] == '\t' || decl[k] == '\r' || decl[k] == '\n')) ++k;
    if (k >= decl.size() || decl[k] != '=') return {};
    ++k;
    while (k < decl.size() && (decl[k] == ' ' || decl[k] == '\t' || decl[k] == '\r' || decl[k] == '\n')) ++k;
    if (k >= decl.size() || (decl[k] != '"' && decl[k] != '\'')) return {};
    char quote = decl[k++];
    size_t close = decl.find(quote, k);
    if (close == std::string_view::npos) return {};
    std::string name(decl.substr(k, close - k));
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return name;
}

}  // namespace

HRESULT read_file_utf8(const char* path, std::string& out, ParseInfo& info) {
    info = ParseInfo{};
    auto fail = [&](HRESULT code, std::string reason) {
        info.code = code;
        info.reason = wide_from_utf8(reason.data(), reason.size());
        return code;
    };
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        int e = errno;
        return fail(HRESULT_FROM_WIN32(read_error_of_errno(e)), std::string("The file cannot be opened: ") + std::strerror(e) + ".");
    }
    std::string bytes;
    char chunk[1 << 16];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, got);
    bool bad = std::ferror(f) != 0;
    int e = errno;
    std::fclose(f);
    if (bad) return fail(HRESULT_FROM_WIN32(read_error_of_errno(e)), std::string("The file cannot be read: ") + std::strerror(e) + ".");

    auto b = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 3 && b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF) {
        out.assign(bytes, 3);
        return S_OK;
    }
    if (bytes.size() >= 2 && ((b(0) == 0xFF && b(1) == 0xFE) || (b(0) == 0xFE && b(1) == 0xFF))) {
        bool little = b(0) == 0xFF;
        out.clear();
        out.reserve(bytes.size());
        size_t i = 2;
        auto unit = [&](size_t k) { return little ? uint32_t(b(k) | (b(k + 1) << 8)) : uint32_t((b(k) << 8) | b(k + 1)); };
        while (i + 1 < bytes.size()) {
            uint32_t c = unit(i);
            i += 2;
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < bytes.size() && unit(i) >= 0xDC00 && unit(i) <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (unit(i) - 0xDC00);
                i += 2;
            } else if (c >= 0xD800 && c <= 0xDFFF) {
                out += char(0xFF);  // a lone surrogate: left for the scan to report
                continue;
            }
            put_utf8(out, c);
        }
        if (i < bytes.size()) out += char(0xFF);
        return S_OK;
    }
    if (bytes.size() >= 2 && ((b(0) == 0 && b(1) == '<') || (b(0) == '<' && b(1) == 0)))
        return fail(XML_E_UNSUPPORTED_ENCODING, "UTF-16 text needs a byte order mark.");
    size_t at;
    std::string enc = declared_encoding(bytes, at);
    if (enc.empty() || enc == "utf-8" || enc == "utf8") {
        out = std::move(bytes);
        return S_OK;
    }
    if (enc == "iso-8859-1" || enc == "latin1" || enc == "latin-1" || enc == "iso_8859-1" || enc == "l1" ||
        enc == "us-ascii" || enc == "ascii") {
        out.clear();
        out.reserve(bytes.size() + bytes.size() / 8);
        for (char c : bytes) {
            auto u = static_cast<unsigned char>(c);
            if (u < 0x80) out += c;
            else put_utf8(out, u);
        }
        return S_OK;
    }
    HRESULT code = fail(XML_E_UNSUPPORTED_ENCODING, "The encoding " + quoted(enc) + " is not supported.");
    info.line = 1;
    info.linepos = LONG(at) + 1;
    info.filepos = LONG(at);
    return code;
}

// ---------------------------------------------------------------- parse error object

namespace {

class ParseError : public IXMLDOMParseError {
public:
    using Interfaces = InterfaceList<IXMLDOMParseError>;

    explicit ParseError(const ParseInfo& info) : info_(info) {}

    STDMETHODIMP get_errorCode(LONG* out) override { return number(info_.code, out); }
    STDMETHODIMP get_url(BSTR* out) override { return text(info_.url, out); }
    STDMETHODIMP get_reason(BSTR* out) override { return text(info_.reason, out); }
    STDMETHODIMP get_srcText(BSTR* out) override { return text(info_.src, out); }
    STDMETHODIMP get_line(LONG* out) override { return number(info_.line, out); }
    STDMETHODIMP get_linepos(LONG* out) override { return number(info_.linepos, out); }
    STDMETHODIMP get_filepos(LONG* out) override { return number(info_.filepos, out); }

protected:
    ~ParseError() = default;

private:
    static HRESULT number(LONG v, LONG* out) {
        if (!out) return E_POINTER;
        *out = v;
        return S_OK;
    }
    static HRESULT text(const std::wstring& v, BSTR* out) {
        if (!out) return E_POINTER;
        *out = SysAllocStringLen(v.data(), UINT(v.size()));
        return *out ? S_OK : E_OUTOFMEMORY;
    }

    ParseInfo info_;
};

}  // namespace

HRESULT new_parse_error(const ParseInfo& info, IXMLDOMParseError** out) {
    if (!out) return E_POINTER;
    try {
        *out = new UnknownImpl<ParseError>(info);
    } catch (const std::bad_alloc&) {
        *out = nullptr;
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

}  // namespace xmldom
