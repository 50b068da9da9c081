// Serialising XML DOM nodes: to wide text for get_xml, to UTF-8 files for save.
// Escapes so that a load gives back exactly what was held: line ends and tabs in attributes,
// carriage returns in text and characters XML cannot carry are written as references.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "text_internal.h"
#include "xmldom_internal.h"

namespace xmldom {

namespace {

inline pugi::xml_node N(Raw* n) { return pugi::xml_node(n); }

// Text for get_xml, built as UTF-8 (a quarter of the wide size) and widened once at the end.
// Bytes that are no UTF-8 are written as U+FFFD here, so that widening the whole gives the same
// characters as widening each piece on its own would. Pieces are copied in one pass with their
// check, into a buffer that grows by doubling.
class Utf8Sink {
public:
    static constexpr bool kFile = false;
    Utf8Sink() { out_.resize(4096); }

    void ascii(const char* s, size_t n) {
        char* d = room(n);
        for (size_t i = 0; i < n; ++i) d[i] = s[i];
        used_ += n;
    }
    void ascii(const char* s) { ascii(s, std::strlen(s)); }
    void text(const char* s, size_t n) {
        const auto* p = reinterpret_cast<const unsigned char*>(s);
        size_t i = ascii_prefix(s, n);
        std::memcpy(room(i), s, i);
        used_ += i;
        while (i < n) {
            if (p[i] < 0x80) {
                *room(1) = s[i++];
                ++used_;
                continue;
            }
            i += utf8_one(p + i, n - i);
        }
    }
    // A NUL-terminated text, measured as it is copied.
    void text(const char* s) {
        for (;;) {
            char* d = room(64);
            for (size_t k = 0; k < 64; ++k) {
                const char c = s[k];
                if (!c) {
                    used_ += k;
                    return;
                }
                if (static_cast<unsigned char>(c) >= 0x80) {
                    used_ += k;
                    text(s + k, std::strlen(s + k));
                    return;
                }
                d[k] = c;
            }
            used_ += 64;
            s += 64;
        }
    }
    // The text escaped as escaped() below escapes it, with the check of its UTF-8 in the same pass.
    void escaped_text(const char* s, bool attribute) {
        const auto* u = reinterpret_cast<const unsigned char*>(s);
        for (;;) {
            char* d = room(64);
            size_t k = 0;
            for (; k < 64; ++k) {
                const unsigned char c = u[k];
                if (c >= 0x20 && c < 0x80 && c != '&' && c != '<' && c != '>' && !(attribute && c == '"')) {
                    d[k] = char(c);
                    continue;
                }
                break;
            }
            used_ += k;
            u += k;
            if (k == 64) continue;
            const unsigned char c = *u;
            if (c == 0) return;
            if (c >= 0x80) {
                if (c == 0xEF && u[1] == 0xBF && (u[2] == 0xBE || u[2] == 0xBF)) {  // no XML characters
                    ascii(u[2] == 0xBE ? "&#xFFFE;" : "&#xFFFF;", 8);
                    u += 3;
                    continue;
                }
                u += utf8_one(u, 4);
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
    std::string take() {
        out_.resize(used_);
        return std::move(out_);
    }

private:
    char* room(size_t n) {
        if (out_.size() - used_ < n) out_.resize(std::max(out_.size() * 2, used_ + n));
        return out_.data() + used_;
    }
    // One character of valid UTF-8 as it is, anything else as U+FFFD; answers the bytes used.
    // The text ends at a NUL, which no sequence holds, so reading on to n bytes is safe there.
    size_t utf8_one(const unsigned char* p, size_t n) {
        size_t used;
        platform::internal::decode_utf8_one(p, n, used);
        if (used == 1) ascii("\xEF\xBF\xBD", 3);
        else ascii(reinterpret_cast<const char*>(p), used);
        return used;
    }

    std::string out_;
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
    if constexpr (requires { s.escaped_text(p, attribute); }) {
        s.escaped_text(p, attribute);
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
void attributes(S& s, pugi::xml_node n, bool declaration) {
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        const char* value = a.value();
        if (declaration && std::strcmp(a.name(), "encoding") == 0) {
            if (!S::kFile) continue;  // wide text has no byte encoding
            value = "UTF-8";
        }
        s.ascii(" ", 1);
        s.text(a.name());
        s.ascii("=\"", 2);
        escaped(s, value, true);
        s.ascii("\"", 1);
    }
}

// Writes the start of a node; its first child when its children follow, else NULL.
template <class S>
Raw* open(S& s, pugi::xml_node n) {
    switch (n.type()) {
    case pugi::node_element: {
        s.ascii("<", 1);
        s.text(n.name());
        if (n.first_attribute()) attributes(s, n, false);
        Raw* first = n.first_child().internal_object();
        if (!first) {
            s.ascii("/>", 2);
            return nullptr;
        }
        s.ascii(">", 1);
        return first;
    }
    case pugi::node_pcdata:
        escaped(s, n.value(), false);
        return nullptr;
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
        return nullptr;
    }
    case pugi::node_comment:
        s.ascii("<!--", 4);
        s.text(n.value());
        s.ascii("-->", 3);
        return nullptr;
    case pugi::node_pi:
        s.ascii("<?", 2);
        s.text(n.name());
        if (*n.value()) {
            s.ascii(" ", 1);
            s.text(n.value());
        }
        s.ascii("?>", 2);
        return nullptr;
    case pugi::node_declaration:
        s.ascii("<?xml", 5);
        attributes(s, n, true);
        s.ascii("?>", 2);
        return nullptr;
    case pugi::node_doctype:
        s.ascii("<!DOCTYPE ", 10);
        s.text(n.value());
        s.ascii(">", 1);
        return nullptr;
    default:
        return nullptr;
    }
}

template <class S>
void subtree(S& s, Raw* top) {
    Raw* cur = top;
    for (;;) {
        if (Raw* first = open(s, N(cur))) {
            cur = first;
            continue;
        }
        for (;;) {
            if (cur == top) return;
            if (Raw* next = N(cur).next_sibling().internal_object()) {
                cur = next;
                break;
            }
            cur = N(cur).parent().internal_object();
            s.ascii("</", 2);
            s.text(N(cur).name());
            s.ascii(">", 1);
        }
    }
}

template <class S>
void write(S& s, Tree* tree, Raw* n) {
    if (N(n).type() != pugi::node_document) {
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

std::string to_xml_utf8(Tree* tree, Raw* n) {
    Utf8Sink s;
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
