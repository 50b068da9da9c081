// Serialising XML DOM nodes: to wide text for get_xml, to UTF-8 files for save.
// Escapes so that a load gives back exactly what was held: line ends and tabs in attributes,
// carriage returns in text and characters XML cannot carry are written as references.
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
// characters as widening each piece on its own would.
class Utf8Sink {
public:
    static constexpr bool kFile = false;
    void ascii(const char* s, size_t n) { out.append(s, n); }
    void ascii(const char* s) { ascii(s, std::strlen(s)); }
    void text(const char* s, size_t n) {
        const auto* p = reinterpret_cast<const unsigned char*>(s);
        size_t i = 0;
        while (i < n && p[i] < 0x80) ++i;
        out.append(s, i);
        while (i < n) {
            if (p[i] < 0x80) {
                out += s[i++];
                continue;
            }
            size_t used;
            platform::internal::decode_utf8_one(p + i, n - i, used);
            if (used == 1)
                out.append("\xEF\xBF\xBD", 3);
            else
                out.append(s + i, used);
            i += used;
        }
    }
    void text(const char* s) { text(s, std::strlen(s)); }
    std::string out;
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

// Writes the start of a node; true when its children follow.
template <class S>
bool open(S& s, pugi::xml_node n) {
    switch (n.type()) {
    case pugi::node_element:
        s.ascii("<", 1);
        s.text(n.name());
        attributes(s, n, false);
        if (!n.first_child()) {
            s.ascii("/>", 2);
            return false;
        }
        s.ascii(">", 1);
        return true;
    case pugi::node_pcdata:
        escaped(s, n.value(), false);
        return false;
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
        return false;
    }
    case pugi::node_comment:
        s.ascii("<!--", 4);
        s.text(n.value());
        s.ascii("-->", 3);
        return false;
    case pugi::node_pi:
        s.ascii("<?", 2);
        s.text(n.name());
        if (*n.value()) {
            s.ascii(" ", 1);
            s.text(n.value());
        }
        s.ascii("?>", 2);
        return false;
    case pugi::node_declaration:
        s.ascii("<?xml", 5);
        attributes(s, n, true);
        s.ascii("?>", 2);
        return false;
    case pugi::node_doctype:
        s.ascii("<!DOCTYPE ", 10);
        s.text(n.value());
        s.ascii(">", 1);
        return false;
    default:
        return false;
    }
}

template <class S>
void subtree(S& s, Raw* top) {
    Raw* cur = top;
    for (;;) {
        if (open(s, N(cur))) {
            cur = N(cur).first_child().internal_object();
            continue;
        }
        while (cur != top && !N(cur).next_sibling()) {
            cur = N(cur).parent().internal_object();
            s.ascii("</", 2);
            s.text(N(cur).name());
            s.ascii(">", 1);
        }
        if (cur == top) return;
        cur = N(cur).next_sibling().internal_object();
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
    return std::move(s.out);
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
