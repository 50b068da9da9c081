// Serialising XML DOM nodes: to wide text for get_xml, to UTF-8 files for save.
// Escapes so that a load gives back exactly what was held: line ends and tabs in attributes,
// carriage returns in text and characters XML cannot carry are written as references.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/internal/bstr_resize.h"
#include "text_internal.h"
#include "xmldom_internal.h"

// The block loads below read whole blocks within a page, past the end of a text where it ends
// inside one: no fault, but outside the allocation that the address checker watches.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NO_SANITIZE_ADDRESS __attribute__((no_sanitize_address))
#endif
#endif
#if !defined(NO_SANITIZE_ADDRESS) && defined(__SANITIZE_ADDRESS__)
#define NO_SANITIZE_ADDRESS __attribute__((no_sanitize_address))
#endif
#if !defined(NO_SANITIZE_ADDRESS)
#define NO_SANITIZE_ADDRESS
#endif

namespace xmldom {

namespace {

// Characters that both forms of text take as they are: printable ASCII but for the markup
// characters; kAttribute marks those that an attribute value takes (no '"' there).
constexpr unsigned char kText = 1, kAttribute = 2;
constexpr auto kPlain = [] {
    std::array<unsigned char, 256> t{};
    for (unsigned c = 0x20; c < 0x80; ++c) t[c] = kText | kAttribute;
    t['&'] = t['<'] = t['>'] = 0;
    t['"'] = kText;
    return t;
}();

// Text for get_xml, written straight into the BSTR that is handed out: each UTF-8 piece of the
// tree is widened as it is copied, so the text is neither held twice nor copied whole. Bytes
// that are no UTF-8 become U+FFFD, as widening each piece on its own makes them. The string
// grows by doubling, in place where the allocator can.
class WideSink {
public:
    static constexpr bool kFile = false;
    // A first capacity that cannot be had is only a hint: the string then starts small.
    explicit WideSink(size_t capacity) {
        if (capacity <= 4096 || capacity > std::numeric_limits<UINT>::max() / sizeof(wchar_t) ||
            !SysResizeStringLen(&out_, UINT(capacity)))
            grow(4096);
        else
            capacity_ = capacity;
    }
    ~WideSink() { SysFreeString(out_); }
    WideSink(const WideSink&) = delete;
    WideSink& operator=(const WideSink&) = delete;

    // Inline: the names and short pieces of every element come here, a call each would cost more.
    void ascii(const char* s, size_t n) {
        wchar_t* d = room(n);
        for (size_t i = 0; i < n; ++i) d[i] = wchar_t(static_cast<unsigned char>(s[i]));
        used_ += n;
    }
    void ascii(const char* s) { ascii(s, std::strlen(s)); }
    void text(const char* s, size_t n) {
        const auto* p = reinterpret_cast<const unsigned char*>(s);
        size_t i = 0;
        while (i < n) {
            const size_t run = ascii_prefix(s + i, n - i);
            widen_ascii(s + i, run, room(run));
            used_ += run;
            i += run;
            if (i < n) i += one(p + i, n - i);
        }
    }
    // A NUL-terminated text, measured as it is copied.
    NO_SANITIZE_ADDRESS void text(const char* s) {
        const auto* u = reinterpret_cast<const unsigned char*>(s);
        for (;;) {
#if defined(__SSE2__)
            // Sixteen at a time: a run ends at a NUL or a byte of 0x80 or more, both not above 0
            // as signed bytes.
            while (in_page(u)) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u));
                const unsigned stop = ~unsigned(_mm_movemask_epi8(_mm_cmpgt_epi8(v, _mm_setzero_si128()))) & 0xFFFF;
                const size_t k = stop ? size_t(__builtin_ctz(stop)) : 16;
                widen16(v, room(16));
                used_ += k;
                u += k;
                if (k < 16) break;
            }
#endif
            wchar_t* d = room(16);
            size_t k = 0;
            // Below 0x80 and not NUL: one unsigned compare.
            for (; k < 16 && static_cast<unsigned char>(u[k] - 1) < 0x7F; ++k) d[k] = wchar_t(u[k]);
            used_ += k;
            u += k;
            if (k == 16) continue;
            if (!*u) return;
            u += one(u, 4);
        }
    }
    // The text escaped as escaped() below escapes it. Most texts are short and plain, which the
    // first block holds whole: those are written here, the rest by escaped_text.
    NO_SANITIZE_ADDRESS void escaped(const char* s, bool attribute) {
#if defined(__SSE2__)
        const auto* u = reinterpret_cast<const unsigned char*>(s);
        if (in_page(u)) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u));
            const unsigned stop = plain_stop(v, attribute);
            if (stop) {
                const size_t k = size_t(__builtin_ctz(stop));
                if (u[k] == 0) {
                    widen16(v, room(16));
                    used_ += k;
                    return;
                }
            }
        }
#endif
        escaped_text(s, attribute);
    }
    // The same, with the check of its UTF-8 in the same pass.
    [[gnu::noinline]] NO_SANITIZE_ADDRESS void escaped_text(const char* s, bool attribute) {
        const auto* u = reinterpret_cast<const unsigned char*>(s);
        const unsigned char plain = attribute ? kAttribute : kText;
        for (;;) {
#if defined(__SSE2__)
            // Sixteen at a time (see plain_stop).
            bool stopped = false;
            while (!stopped && in_page(u)) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u));
                const unsigned stop = plain_stop(v, attribute);
                const size_t k = stop ? size_t(__builtin_ctz(stop)) : 16;
                widen16(v, room(16));
                used_ += k;
                u += k;
                stopped = k < 16;
            }
            if (!stopped) {
#endif
                wchar_t* d = room(16);
                size_t k = 0;
                for (; k < 16 && (kPlain[u[k]] & plain); ++k) d[k] = wchar_t(u[k]);
                used_ += k;
                u += k;
                if (k == 16) continue;
#if defined(__SSE2__)
            }
#endif
            const unsigned char c = *u;
            if (c == 0) return;
            if (c >= 0x80) {
                if (c == 0xEF && u[1] == 0xBF && (u[2] == 0xBE || u[2] == 0xBF)) {  // no XML characters
                    ascii(u[2] == 0xBE ? "&#xFFFE;" : "&#xFFFF;", 8);
                    u += 3;
                    continue;
                }
                u += one(u, 4);
                continue;
            }
            switch (c) {
            case '&': ascii("&amp;", 5); break;
            case '<': ascii("&lt;", 4); break;
            case '>': ascii("&gt;", 4); break;
            case '"': ascii("&quot;", 6); break;
            case '\t': attribute ? ascii("&#9;", 4) : ascii("\t", 1); break;
            case '\n': attribute ? ascii("&#10;", 5) : ascii("\n", 1); break;
            case '\r': ascii("&#13;", 5); break;
            default: {
                char buf[16];
                int n = std::snprintf(buf, sizeof buf, "&#x%X;", unsigned(c));
                ascii(buf, size_t(n));
                break;
            }
            }
            ++u;
        }
    }
    // Where the next character goes, and a copy of the n characters written from there on.
    size_t mark() const { return used_; }
    void repeat(size_t at, size_t n, const char*) {
        wchar_t* d = room(n + 4);
        const wchar_t* from = out_ + at;
#if defined(__SSE2__)
        // Four at a time: the last step may copy up to three more, into room the string has.
        for (size_t i = 0; i < n; i += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
#else
        for (size_t i = 0; i < n; ++i) d[i] = from[i];
#endif
        used_ += n;
    }
    // The text written, handed over; NULL when it cannot be shrunk to its length.
    BSTR take() {
        if (!SysResizeStringLen(&out_, UINT(used_))) return nullptr;
        return std::exchange(out_, nullptr);
    }

private:
#if defined(__SSE2__)
    // A bit for each of the sixteen bytes that ends a run of plain text: a markup character ('"'
    // only in an attribute), a control character or NUL, or a byte of 0x80 or more (negative as
    // signed, so not above 0x1F).
    static unsigned plain_stop(__m128i v, bool attribute) {
        const __m128i amp = _mm_set1_epi8('&'), lt = _mm_set1_epi8('<'), gt = _mm_set1_epi8('>'),
                      quot = _mm_set1_epi8(attribute ? '"' : '&'), space = _mm_set1_epi8(0x1F);
        const __m128i markup = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, amp), _mm_cmpeq_epi8(v, lt)),
                                            _mm_or_si128(_mm_cmpeq_epi8(v, gt), _mm_cmpeq_epi8(v, quot)));
        const __m128i ok = _mm_andnot_si128(markup, _mm_cmpgt_epi8(v, space));
        return ~unsigned(_mm_movemask_epi8(ok)) & 0xFFFF;
    }
    // Whether sixteen bytes from p lie in p's page: reading them then cannot fault, though it
    // may read past the end of the text (which the loops above never use).
    static bool in_page(const unsigned char* p) { return (reinterpret_cast<uintptr_t>(p) & 4095) <= 4096 - 16; }
#endif
    wchar_t* room(size_t n) {
        if (capacity_ - used_ < n) grow(std::max(capacity_ * 2, used_ + n));
        return out_ + used_;
    }
    void grow(size_t capacity) {
        if (capacity > std::numeric_limits<UINT>::max() / sizeof(wchar_t) || !SysResizeStringLen(&out_, UINT(capacity)))
            throw std::bad_alloc();
        capacity_ = capacity;
    }
    // One character of valid UTF-8, anything else as U+FFFD; answers the bytes used. The text
    // ends at a NUL, which no sequence holds, so reading on to n bytes is safe there.
    size_t one(const unsigned char* p, size_t n) {
        size_t used;
        const uint32_t c = platform::internal::decode_utf8_one(p, n, used);
        *room(1) = wchar_t(c);
        ++used_;
        return used;
    }

    BSTR out_ = nullptr;
    size_t capacity_ = 0;
    size_t used_ = 0;
};

class FileSink {
public:
    static constexpr bool kFile = true;
    explicit FileSink(std::FILE* f) : f_(f) {}
    void ascii(const char* s, size_t n) { text(s, n); }
    void ascii(const char* s) { text(s, std::strlen(s)); }
    void text(const char* s, size_t n) {
        if (used_ + n > sizeof buf_) {
            flush();
            if (n > sizeof buf_) {
                if (std::fwrite(s, 1, n, f_) != n) failed_ = true;
                return;
            }
        }
        std::memcpy(buf_ + used_, s, n);
        used_ += n;
    }
    void text(const char* s) { text(s, std::strlen(s)); }
    // What was written has gone to the file: a name is written again from its text.
    size_t mark() const { return 0; }
    void repeat(size_t, size_t, const char* name) { text(name); }
    void flush() {
        if (used_ && std::fwrite(buf_, 1, used_, f_) != used_) failed_ = true;
        used_ = 0;
    }
    bool failed() const { return failed_; }

private:
    std::FILE* f_;
    char buf_[1 << 16];
    size_t used_ = 0;
    bool failed_ = false;
};

template <class S>
void reference(S& s, uint32_t c) {
    char buf[16];
    int n = std::snprintf(buf, sizeof buf, "&#x%X;", unsigned(c));
    s.ascii(buf, size_t(n));
}

template <class S>
void escaped(S& s, const char* p, bool attribute) {
    if constexpr (requires { s.escaped(p, attribute); }) {
        s.escaped(p, attribute);
        return;
    }
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    const unsigned char* run = u;
    auto flush = [&] {
        if (u > run) s.text(reinterpret_cast<const char*>(run), size_t(u - run));
    };
    for (;;) {
        unsigned char c = *u;
        if (c == 0) break;
        if (c >= 0x20 && c != '&' && c != '<' && c != '>' && c != 0xEF && !(attribute && c == '"')) {
            ++u;
            continue;
        }
        if (c == 0xEF) {  // U+FFFE and U+FFFF are no XML characters
            if (u[1] == 0xBF && (u[2] == 0xBE || u[2] == 0xBF)) {
                flush();
                reference(s, u[2] == 0xBE ? 0xFFFE : 0xFFFF);
                u += 3;
                run = u;
            } else {
                ++u;
            }
            continue;
        }
        flush();
        switch (c) {
        case '&': s.ascii("&amp;", 5); break;
        case '<': s.ascii("&lt;", 4); break;
        case '>': s.ascii("&gt;", 4); break;
        case '"': s.ascii("&quot;", 6); break;
        case '\t': attribute ? s.ascii("&#9;", 4) : s.ascii("\t", 1); break;
        case '\n': attribute ? s.ascii("&#10;", 5) : s.ascii("\n", 1); break;
        case '\r': s.ascii("&#13;", 5); break;
        default: reference(s, c); break;
        }
        ++u;
        run = u;
    }
    flush();
}

template <class S>
void attributes(S& s, pugi::xml_attribute a, bool declaration) {
    for (; present(a); a = a.next_attribute()) {
        const char* name = a.name();
        const char* value = a.value();
        if (declaration && std::strcmp(name, "encoding") == 0) {
            if (!S::kFile) continue;  // wide text has no byte encoding
            value = "UTF-8";
        }
        s.ascii(" ", 1);
        s.text(name);
        s.ascii("=\"", 2);
        escaped(s, value, true);
        s.ascii("\"", 1);
    }
}

// Writes a node other than an element.
template <class S>
void leaf(S& s, pugi::xml_node n, pugi::xml_node_type type) {
    switch (type) {
    case pugi::node_pcdata:
        escaped(s, n.value(), false);
        return;
    case pugi::node_cdata: {
        // "]]>" cannot stand inside a section: split it over two.
        s.ascii("<![CDATA[", 9);
        const char* v = n.value();
        while (const char* end = std::strstr(v, "]]>")) {
            s.text(v, size_t(end - v));
            s.ascii("]]]]><![CDATA[>", 15);
            v = end + 3;
        }
        s.text(v);
        s.ascii("]]>", 3);
        return;
    }
    case pugi::node_comment:
        s.ascii("<!--", 4);
        s.text(n.value());
        s.ascii("-->", 3);
        return;
    case pugi::node_pi:
        s.ascii("<?", 2);
        s.text(n.name());
        if (*n.value()) {
            s.ascii(" ", 1);
            s.text(n.value());
        }
        s.ascii("?>", 2);
        return;
    case pugi::node_declaration:
        s.ascii("<?xml", 5);
        attributes(s, n.first_attribute(), true);
        s.ascii("?>", 2);
        return;
    case pugi::node_doctype:
        s.ascii("<!DOCTYPE ", 10);
        s.text(n.value());
        s.ascii(">", 1);
        return;
    default:
        return;
    }
}

// The elements open above the node being written, with where each one's name was written: the
// end tag copies it from there rather than reading the name again.
struct OpenElement {
    Raw* node;
    const char* name;
    size_t at, size;
};

template <class S>
void subtree(S& s, Raw* top) {
    std::vector<OpenElement> open;
    open.reserve(32);
    Raw* cur = top;
    for (;;) {
        const pugi::xml_node n = handle(cur);
        const pugi::xml_node_type type = n.type();
        if (type == pugi::node_element) {
            s.ascii("<", 1);
            const char* name = n.name();
            const size_t at = s.mark();
            s.text(name);
            const size_t size = s.mark() - at;
            attributes(s, n.first_attribute(), false);
            if (Raw* first = raw(n.first_child())) {
                s.ascii(">", 1);
                open.push_back(OpenElement{cur, name, at, size});
                cur = first;
                continue;
            }
            s.ascii("/>", 2);
        } else {
            leaf(s, n, type);
        }
        for (;;) {
            if (cur == top) return;
            if (Raw* next = raw(handle(cur).next_sibling())) {
                cur = next;
                break;
            }
            const OpenElement& o = open.back();
            cur = o.node;
            s.ascii("</", 2);
            s.repeat(o.at, o.size, o.name);
            s.ascii(">", 1);
            open.pop_back();
        }
    }
}

template <class S>
void write(S& s, Tree* tree, Raw* n) {
    if (pugi::xml_node(n).type() != pugi::node_document) {
        subtree(s, n);
        return;
    }
    for (Raw* c = tree->first_child_of(n); c; c = tree->next_of(c)) {
        subtree(s, c);
        s.ascii("\n", 1);
    }
}

DWORD error_of_errno(int e, DWORD otherwise) {
    switch (e) {
    case ENOENT: return ERROR_PATH_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ENOMEM: return ERROR_OUTOFMEMORY;
    default: return otherwise;
    }
}

}  // namespace

BSTR to_xml(Tree* tree, Raw* n) {
    // The whole document's text is about as large as the tree's hint says (a little more for
    // escapes, less where nodes went); a string far too large is cut back at the end.
    const pugi::xml_node node(n);
    const bool whole = node.type() == pugi::node_document || node.parent().type() == pugi::node_document;
    WideSink s(whole ? tree->text_hint + 64 : 0);
    write(s, tree, n);
    return s.take();
}

HRESULT save_to_file(Tree* tree, const char* path) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return HRESULT_FROM_WIN32(error_of_errno(errno, ERROR_CANTWRITE));
    auto sink = std::make_unique<FileSink>(f);
    write(*sink, tree, tree->root());
    sink->flush();
    bool failed = sink->failed();
    int e = errno;
    if (std::fclose(f) != 0 && !failed) {
        failed = true;
        e = errno;
    }
    return failed ? HRESULT_FROM_WIN32(error_of_errno(e, ERROR_CANTWRITE)) : S_OK;
}

}  // namespace xmldom
