// The DOM's private entry points for member reads, and the fast forms of the conversions of
// their texts. A fast form takes only texts whose value it knows to be exactly that of the
// VARIANT conversion; everything else goes the full way.
#include "platform/internal/xmldom_direct.h"

#include <array>
#include <charconv>
#include <cstring>
#include <cwchar>
#include <string>

#include "../variant/oleaut_internal.h"
#include "platform/oleauto.h"
#include "xmldom_internal.h"

namespace xmldom {

NameCache& thread_name_cache() {
    // Initial-exec, as t_known: the pointer alone lives in the thread's block.
    thread_local std::unique_ptr<NameCache> cache [[gnu::tls_model("initial-exec")]];
    if (!cache) cache = std::make_unique<NameCache>();
    return *cache;
}

namespace {

// How a wide name asked for compares with a tag of the tree.
enum class NameMatch { kSame, kOther, kNotAscii };

// Compares the wide name with the UTF-8 tag (NULL: none) and measures the name, in one pass:
// kNotAscii when the name holds a character beyond ASCII, else its size in *size. Sixteen
// characters a step where both texts have the block in their pages (read past their ends then,
// though never used).
__attribute__((no_sanitize_address)) NameMatch match_name(const wchar_t* name, const unsigned char* tag, size_t* size) {
    size_t i = 0;
    bool same = tag != nullptr;
#if defined(__SSE2__)
    static_assert(sizeof(wchar_t) == 4);
    const __m128i zero = _mm_setzero_si128();
    const __m128i high = _mm_set1_epi32(~0x7F);
    for (;;) {
        if ((reinterpret_cast<uintptr_t>(name + i) & 4095) > 4096 - 16 * sizeof(wchar_t)) break;
        if (same && (reinterpret_cast<uintptr_t>(tag + i) & 4095) > 4096 - 16) break;
        const auto* w = reinterpret_cast<const __m128i*>(name + i);
        const __m128i w0 = _mm_loadu_si128(w), w1 = _mm_loadu_si128(w + 1);
        const __m128i w2 = _mm_loadu_si128(w + 2), w3 = _mm_loadu_si128(w + 3);
        // A bit per character below 0x80 (NUL included), and the characters narrowed: exact for those.
        const unsigned ascii = unsigned(_mm_movemask_epi8(
            _mm_packs_epi16(_mm_packs_epi32(_mm_cmpeq_epi32(_mm_and_si128(w0, high), zero),
                                            _mm_cmpeq_epi32(_mm_and_si128(w1, high), zero)),
                            _mm_packs_epi32(_mm_cmpeq_epi32(_mm_and_si128(w2, high), zero),
                                            _mm_cmpeq_epi32(_mm_and_si128(w3, high), zero)))));
        const __m128i narrow = _mm_packus_epi16(_mm_packs_epi32(w0, w1), _mm_packs_epi32(w2, w3));
        const unsigned nul = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(narrow, zero))) & ascii;
        const unsigned end = nul ? unsigned(__builtin_ctz(nul)) : 16;
        const unsigned before = (1u << end) - 1;
        if ((ascii & before) != before) return NameMatch::kNotAscii;
        if (same) {
            // The tag's NUL stands where the name's does.
            const unsigned wanted = nul ? (before << 1) | 1 : 0xFFFFu;
            const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tag + i));
            same = (unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(narrow, t))) & wanted) == wanted;
        }
        if (nul) {
            *size = i + end;
            return same ? NameMatch::kSame : NameMatch::kOther;
        }
        i += 16;
    }
#endif
    for (;; ++i) {
        const uint32_t c = uint32_t(name[i]);
        if (c >= 0x80) return NameMatch::kNotAscii;
        same = same && tag[i] == c;  // stops reading the tag at its end, whose NUL differs
        if (!c) {
            *size = i;
            return same ? NameMatch::kSame : NameMatch::kOther;
        }
    }
}

// Whether the UTF-8 s is the ASCII w.
inline bool ascii_equals(const char* s, const wchar_t* w) {
    for (;; ++s, ++w) {
        if (wchar_t(static_cast<unsigned char>(*s)) != *w) return false;
        if (!*w) return true;
    }
}

// Equal ASCII names have equal fingerprints: their length and three of their characters. Unlike
// the tag hash it needs no pass of its own, so a name read in order costs one compare.
inline uint32_t fingerprint(const wchar_t* s, size_t n) {
    return (uint32_t(n) << 24) ^ uint32_t(s[0]) ^ (uint32_t(s[n - 1]) << 8) ^ (uint32_t(s[n / 2]) << 16);
}

// Of the 64 bits of a cursor's set: few of the fingerprints passed share one.
inline unsigned fingerprint_slot(uint32_t print) { return unsigned((print * 0x9E3779B97F4A7C15ull) >> 58); }

// find_member, in line in the member reads.
[[gnu::always_inline]] inline bool find_member_here(NodeData& d, const wchar_t* name, pugi::xml_node* found) {
    Tree& t = *d.tree;
    NodeData::MemberCursor& c = d.members;
    if (c.stamp != t.stamp) {
        c.stamp = t.stamp;
        c.last = nullptr;
        c.count = 0;
        c.live = true;
        c.seen = 0;
    }
    if (c.live && *name) {
        // The element after the last one found: the first of its name when no element passed
        // has that name.
        pugi::xml_node next = c.last ? handle(c.last).next_sibling() : handle(t.first_child_of(d.node));
        pugi::xml_node_type type;
        while ((type = next.type()) != pugi::node_null && type != pugi::node_element) next = next.next_sibling();
        const auto* tag = type != pugi::node_null ? reinterpret_cast<const unsigned char*>(next.name()) : nullptr;
        size_t n = 0;
        const NameMatch match = match_name(name, tag, &n);
        if (match != NameMatch::kNotAscii) {
            const uint32_t print = fingerprint(name, n);
            const uint64_t bit = uint64_t(1) << fingerprint_slot(print);
            bool passed = false;
            if (c.seen & bit) {
                // The same name again (a check for the element before its read): the last one found.
                if (c.prints[c.count - 1] == print && ascii_equals(handle(c.last).name(), name)) {
                    *found = handle(c.last);
                    return true;
                }
                for (uint32_t k = 0; k < c.count && !passed; ++k) passed = c.prints[k] == print;
            }
            if (match == NameMatch::kSame && !passed) {
                if (c.count == std::size(c.prints)) {
                    c.live = false;  // too many to tell: the tree's index answers from here on
                } else {
                    c.prints[c.count++] = print;
                    c.seen |= bit;
                    c.last = raw(next);
                }
                *found = next;
                return true;
            }
        }
    }
    // Out of order, missing, passed before or not ASCII: the cursor stays where it was.
    return find_child_node(t, d.node, name, found);
}

}  // namespace

bool find_member(NodeData& d, const wchar_t* name, pugi::xml_node* found) { return find_member_here(d, name, found); }

}  // namespace xmldom

namespace {

using xmldom::handle;
using xmldom::raw;

// The node a thread asked about last, found again without a query while no wrapper has gone
// since: member reads and writes ask about the same element many times in a row.
struct KnownNode {
    IUnknown* node = nullptr;
    xmldom::NodeData* data = nullptr;
    uint64_t gone = 0;
    int element = -1;  // whether the node is an element (a node's type stays): -1 not asked yet
};
// Initial-exec: one load from the thread pointer, no call per member read (the library is a
// load-time dependency of everything that uses it, and this is a few bytes).
thread_local KnownNode t_known [[gnu::tls_model("initial-exec")]];

// Our NodeData of p, or NULL when p is no node of ours. No reference is taken: the caller's own
// reference to p keeps it for the call.
xmldom::NodeData* node_data(IUnknown* p) {
    KnownNode& k = t_known;
    const uint64_t gone = xmldom::wrappers_gone().load(std::memory_order_relaxed);
    if (p && k.node == p && k.gone == gone) return k.data;
    xmldom::NodeData* const d = xmldom::data_of(p);
    if (!d) return nullptr;
    k = KnownNode{p, d, gone};
    return d;
}

// Whether the node of d, just answered by node_data, is an element: asked of the tree once for
// the node a thread keeps asking about.
bool is_element(const xmldom::NodeData* d) {
    KnownNode& k = t_known;
    if (k.data != d) return handle(d->node).type() == pugi::node_element;
    if (k.element < 0) k.element = handle(d->node).type() == pugi::node_element;
    return k.element != 0;
}

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The top bit of the lowest zero byte of w (a borrow reaches only the bytes above it); 0: none.
inline uint64_t lowest_zero_byte(uint64_t w) { return (w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull; }

// The size of a text of the tree, which is mostly short (a number, "true"): those are measured
// eight bytes at once without a branch per character where the eight lie in the text's page
// (read past its end then, though never used), longer ones (class names, strings) by the library.
__attribute__((no_sanitize_address)) inline size_t text_size(const char* s) {
    if ((reinterpret_cast<uintptr_t>(s) & 4095) <= 4096 - 8) {
        uint64_t w;
        std::memcpy(&w, s, sizeof w);
        if (const uint64_t zero = lowest_zero_byte(w)) return size_t(__builtin_ctzll(zero)) / 8;
        return 8 + std::strlen(s + 8);
    }
    for (size_t i = 0; i < 8; ++i)
        if (!s[i]) return i;
    return 8 + std::strlen(s + 8);
}

// "-"? digits ("." digits)?, short enough that neither overflow nor underflow is possible.
bool is_plain_decimal(const char* s, size_t n, bool fraction) {
    if (n == 0 || n > 30) return false;
    size_t i = s[0] == '-' ? 1 : 0;
    const size_t first = i;
    while (i < n && is_digit(s[i])) ++i;
    if (i == first) return false;
    if (i == n) return true;
    if (!fraction || s[i] != '.') return false;
    const size_t point = ++i;
    while (i < n && is_digit(s[i])) ++i;
    return i == n && i > point;
}

HRESULT convert_fully(const char* text, size_t size, LCID lcid, VARTYPE vt, VARIANT* out) {
    VARIANT source;
    source.vt = VT_BSTR;
    HRESULT hr = XmlDomTextToBstr(text, size, &source.bstrVal);
    if (FAILED(hr)) return hr;
    VARIANT converted;
    VariantInit(&converted);
    hr = VariantChangeTypeEx(&converted, &source, lcid, 0, vt);
    VariantClear(&source);
    if (FAILED(hr)) return hr;
    VariantClear(out);
    *out = converted;
    return S_OK;
}

}  // namespace

STDAPI XmlDomReadChildText(IXMLDOMNode* parent, const wchar_t* name, const wchar_t* nilAttribute,
                           XmlDomChildText* out) {
    using namespace xmldom;
    if (!out || !parent || !name) return E_POINTER;
    *out = XmlDomChildText{nullptr, 0, false};
    NodeData* const data = node_data(parent);
    if (!data) return E_NOINTERFACE;
    pugi::xml_node child = handle(nullptr);
    if (!find_member_here(*data, name, &child)) return S_FALSE;
    // A child element found is neither the parking node nor the root: its first child is the plain one.
    const pugi::xml_node first = child.first_child();
    const pugi::xml_node_type type = first.type();
    if (type == pugi::node_pcdata || type == pugi::node_cdata) {
        out->text = first.value();
        out->size = text_size(out->text);
    }
    // The first attribute of the name, as attribute() finds it, compared without a UTF-8 copy
    // of the name. A text says what the element holds whatever its nil flag.
    if (nilAttribute && (!out->text || out->size == 0))
        for (pugi::xml_attribute a = child.first_attribute(); present(a); a = a.next_attribute()) {
            if (utf8_equals(a.name(), nilAttribute)) {
                const char* v = a.value();
                out->nil = XmlTextIsTrue(v, text_size(v));
                break;
            }
        }
    return S_OK;
}

STDAPI XmlDomFindChildElement(IXMLDOMNode* parent, const wchar_t* name, IXMLDOMElement** out) {
    using namespace xmldom;
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!parent || !name) return E_POINTER;
    NodeData* const d = node_data(parent);
    if (!d) return E_NOINTERFACE;
    pugi::xml_node child = handle(nullptr);
    if (!find_member(*d, name, &child)) return S_FALSE;
    IXMLDOMNode* found = wrap(d->doc, d->tree, raw(child));
    if (!found) return E_OUTOFMEMORY;
    // An element's wrapper is an Element, whose node interface is its element interface.
    *out = static_cast<IXMLDOMElement*>(found);
    return S_OK;
}

namespace {

// The values of the element's attributes of the names asked for, in one pass over them; same(a, b)
// tells whether the attribute name a is the name b.
template <class Char, class Same>
HRESULT read_attributes(IXMLDOMNode* element, const Char* const* names, ULONG count, XmlDomText* values, Same same) {
    using namespace xmldom;
    if (!element || (count && (!names || !values))) return E_POINTER;
    for (ULONG k = 0; k < count; ++k) {
        if (!names[k]) return E_POINTER;
        values[k] = XmlDomText{nullptr, 0};
    }
    NodeData* const data = node_data(element);
    if (!data) return E_NOINTERFACE;
    pugi::xml_node n = handle(data->node);
    if (n.type() != pugi::node_element) return E_INVALIDARG;
    ULONG left = count;
    for (pugi::xml_attribute a = n.first_attribute(); left && present(a); a = a.next_attribute()) {
        const char* name = a.name();
        for (ULONG k = 0; k < count; ++k)
            if (!values[k].text && same(name, names[k])) {
                values[k].text = a.value();
                values[k].size = text_size(values[k].text);
                --left;
                break;
            }
    }
    return S_OK;
}

}  // namespace

STDAPI XmlDomReadAttributes(IXMLDOMNode* element, const wchar_t* const* names, ULONG count, XmlDomText* values) {
    // The names asked for are mostly ASCII, and attribute names mostly differ in their first
    // characters: those are compared in place, the rest decoded.
    return read_attributes(element, names, count, values, [](const char* utf8, const wchar_t* w) {
        const auto* u = reinterpret_cast<const unsigned char*>(utf8);
        for (;; ++u, ++w) {
            if (*u >= 0x80 || uint32_t(*w) >= 0x80) return xmldom::utf8_equals(reinterpret_cast<const char*>(u), w);
            if (wchar_t(*u) != *w) return false;
            if (!*u) return true;
        }
    });
}

STDAPI XmlDomReadAttributesUtf8(IXMLDOMNode* element, const char* const* names, ULONG count, XmlDomText* values) {
    return read_attributes(element, names, count, values, [](const char* a, const char* b) {
        for (;; ++a, ++b) {
            if (*a != *b) return false;
            if (!*a) return true;
        }
    });
}

STDAPI XmlDomTextToBstr(const char* text, size_t size, BSTR* out) {
    if (!out) return E_POINTER;
    *out = xmldom::bstr_from_utf8(text ? text : "", text ? size : 0);
    return *out ? S_OK : E_OUTOFMEMORY;
}

STDAPI XmlTextToNumber(const char* text, size_t size, LCID lcid, VARTYPE vt, VARIANT* out) {
    if (!out || (!text && size)) return E_POINTER;
    if (vt != VT_I2 && vt != VT_I4 && vt != VT_R8) return E_INVALIDARG;
    if (!text) text = "";
    // Every locale the conversion knows has '.' for its decimal point; a plain text has no digit
    // grouping, sign other than '-', exponent or space, which all take the full way.
    const platform::oleaut::LocaleInfo* locale = platform::oleaut::find_locale(lcid);
    const bool dot = locale && locale->decimal == L'.';
    // Most numbers are short integers: read in the pass that checks them, no overflow possible.
    LONG v = 0;
    if (dot && vt != VT_R8 && XmlTextToShortInteger(text, size, &v)) {
        VARIANT value;
        if (!XmlShortIntegerToVariant(v, vt, &value))
            return convert_fully(text, size, lcid, vt, out);  // out of range: the conversion's own answer
        if (out->vt != VT_EMPTY) VariantClear(out);
        *out = value;
        return S_OK;
    }
    if (dot && is_plain_decimal(text, size, vt == VT_R8)) {
        const char* end = text + size;
        if (vt == VT_R8) {
            double v = 0;
            auto r = std::from_chars(text, end, v);
            if (r.ec == std::errc() && r.ptr == end) {
                if (out->vt != VT_EMPTY) VariantClear(out);
                out->vt = VT_R8;
                out->dblVal = v == 0 ? 0.0 : v;  // the conversion knows no negative zero
                return S_OK;
            }
        } else {
            int64_t v = 0;
            auto r = std::from_chars(text, end, v);
            const int64_t lo = vt == VT_I2 ? INT16_MIN : INT32_MIN, hi = vt == VT_I2 ? INT16_MAX : INT32_MAX;
            if (r.ec == std::errc() && r.ptr == end && v >= lo && v <= hi) {
                if (out->vt != VT_EMPTY) VariantClear(out);
                out->vt = vt;
                if (vt == VT_I2) out->iVal = SHORT(v);
                else out->lVal = LONG(v);
                return S_OK;
            }
        }
    }
    return convert_fully(text, size, lcid, vt, out);
}

STDAPI_(BOOL) XmlTextIsTrue(const char* text, size_t size) {
    if (!text) return FALSE;
    bool ascii = true;
    for (size_t i = 0; i < size && ascii; ++i) ascii = static_cast<unsigned char>(text[i]) < 0x80;
    if (ascii) {
        if (size != 4) return FALSE;
        static constexpr char kTrue[] = "true";
        for (size_t i = 0; i < 4; ++i) {
            char c = text[i];
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
            if (c != kTrue[i]) return FALSE;
        }
        return TRUE;
    }
    BSTR wide = nullptr;
    if (FAILED(XmlDomTextToBstr(text, size, &wide))) return FALSE;
    const BOOL yes = _wcsicmp(wide, L"true") == 0;
    SysFreeString(wide);
    return yes;
}

namespace {

// The ASCII characters of XML names: kNameStart may begin one, kNameChar follow.
constexpr unsigned char kNameStart = 1, kNameChar = 2;
constexpr auto kAsciiName = [] {
    std::array<unsigned char, 128> t{};
    for (unsigned c = 0; c < 128; ++c) {
        const bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
        if (start) t[c] = kNameStart | kNameChar;
        else if ((c >= '0' && c <= '9') || c == '-' || c == '.') t[c] = kNameChar;
    }
    return t;
}();


// A name as the DOM stores it: plain ASCII names that are XML names are narrowed in the same
// pass that checks them; anything else takes the general check and conversion.
class NameArg {
public:
    NameArg(const wchar_t* s, xmldom::NameCache& cache) {
        if (!s) {
            valid_ = false;
            return;
        }
        if (const ptrdiff_t known = cache.find(s, small_); known >= 0) {
            size_ = size_t(known);
            valid_ = true;
            return;
        }
        if (uint32_t(s[0]) < 128 && (kAsciiName[s[0]] & kNameStart)) {
            size_t i = 0;
            for (; i + 1 < sizeof small_; ++i) {
                const uint32_t c = uint32_t(s[i]);
                if (c >= 128 || !(kAsciiName[c] & kNameChar)) break;
                small_[i] = char(c);
            }
            if (!s[i]) {
                small_[i] = 0;
                size_ = i;
                valid_ = true;
                if (i <= xmldom::NameCache::kLongest) cache.add(s, small_, i);
                return;
            }
        }
        valid_ = xmldom::is_xml_name(s);
        if (valid_) {
            xmldom::append_utf8(heap_, s, std::wcslen(s));
            size_ = heap_.size();
            wide_ = true;
        }
    }
    bool valid() const { return valid_; }
    const char* c_str() const { return wide_ ? heap_.c_str() : small_; }
    size_t size() const { return size_; }

private:
    char small_[64];
    std::string heap_;
    size_t size_ = 0;
    bool valid_ = false;
    bool wide_ = false;
};

// The parent for a new child made in place: an element of its document's current tree.
xmldom::NodeData* appendable(xmldom::NodeData* d) {
    if (!d || !is_element(d) || !d->doc || d->tree != d->doc->tree) return nullptr;
    return d;
}

// Appends the element with its one text (UTF-8, none when empty) or, for a NULL text, the nil
// attribute. Every conversion is made before: a failure leaves the tree as it was.
HRESULT append_text_element(xmldom::NodeData& d, const NameArg& tag, const char* text, size_t size,
                            const char* nil) {
    using xmldom::present;
    pugi::xml_node p = xmldom::handle(d.node);
    pugi::xml_node child = p.append_child(pugi::node_element);
    if (!raw(child)) return E_OUTOFMEMORY;
    bool ok = child.set_name(tag.c_str());
    if (ok && !text) {
        pugi::xml_attribute a = child.append_attribute(nil);
        ok = present(a) && a.set_value("true");
    } else if (ok && size) {
        pugi::xml_node t = child.append_child(pugi::node_pcdata);
        ok = raw(t) && t.set_value(text, size);
    }
    if (!ok) {
        p.remove_child(child);
        return E_OUTOFMEMORY;
    }
    d.tree->touch();
    // "<tag>text</tag>", or "<tag nil="true"/>".
    d.tree->text_hint += text ? 2 * tag.size() + 5 + size : tag.size() + (nil ? std::strlen(nil) : 0) + 12;
    return S_OK;
}

}  // namespace

namespace {

// Runs make(parent's data, the name) for a parent of ours that takes new children in place and a
// name that is an XML name; S_FALSE otherwise, for the COM calls to answer.
template <class Make>
HRESULT append_in_place(IXMLDOMNode* parent, const wchar_t* name, Make make) {
    using namespace xmldom;
    NodeData* const data = node_data(parent);
    if (!data) return E_NOINTERFACE;
    if (!appendable(data)) return S_FALSE;
    try {
        NameArg tag(name, xmldom::thread_name_cache());
        if (!tag.valid()) return S_FALSE;
        return make(*data, tag);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace

STDAPI XmlDomAppendTextElement(IXMLDOMNode* parent, const wchar_t* name, const wchar_t* text,
                               const wchar_t* nilAttribute) {
    if (!parent || !name || (!text && !nilAttribute)) return E_POINTER;
    return append_in_place(parent, name, [&](xmldom::NodeData& data, const NameArg& tag) {
        if (!text) {
            NameArg nil(nilAttribute, xmldom::thread_name_cache());
            if (!nil.valid()) return S_FALSE;
            return append_text_element(data, tag, nullptr, 0, nil.c_str());
        }
        xmldom::Utf8Arg value(text);
        return append_text_element(data, tag, value.c_str(), value.size(), nullptr);
    });
}

STDAPI XmlDomAppendTextElementUtf8(IXMLDOMNode* parent, const wchar_t* name, const char* text, size_t size) {
    if (!parent || !name || !text) return E_POINTER;
    return append_in_place(parent, name, [&](xmldom::NodeData& data, const NameArg& tag) {
        return append_text_element(data, tag, text, size, nullptr);
    });
}

STDAPI XmlDomAppendElement(IXMLDOMNode* parent, const wchar_t* name, IXMLDOMElement** out) {
    using namespace xmldom;
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!parent || !name) return E_POINTER;
    return append_in_place(parent, name, [&](NodeData& data, const NameArg& tag) -> HRESULT {
        pugi::xml_node p = handle(data.node);
        pugi::xml_node child = p.append_child(pugi::node_element);
        if (!raw(child)) return E_OUTOFMEMORY;
        IXMLDOMNode* w = child.set_name(tag.c_str()) ? wrap(data.doc, data.tree, raw(child)) : nullptr;
        if (!w) {
            p.remove_child(child);
            return E_OUTOFMEMORY;
        }
        data.tree->touch();
        data.tree->new_attributes.node = raw(child);  // a new element has none
        data.tree->new_attributes.stamp = data.tree->stamp;
        data.tree->new_attributes.count = 0;
        data.tree->text_hint += 2 * tag.size() + 5;  // "<tag></tag>"
        // An element's wrapper is an Element, whose node interface is its element interface.
        *out = static_cast<IXMLDOMElement*>(w);
        return S_OK;
    });
}

STDAPI XmlDomElementOf(IUnknown* node, IXMLDOMElement** element) {
    using namespace xmldom;
    if (!element) return E_POINTER;
    *element = nullptr;
    if (!node) return S_FALSE;
    NodeData* const data = node_data(node);
    if (!data) return E_NOINTERFACE;
    if (!is_element(data)) return S_FALSE;
    // An element's wrapper is an Element, whose node interface is its element interface.
    *element = static_cast<IXMLDOMElement*>(data->self);
    return S_OK;
}

namespace {

HRESULT set_attribute(IXMLDOMNode* element, const wchar_t* name, const char* value, size_t size) {
    using namespace xmldom;
    NodeData* const data = node_data(element);
    if (!data) return E_NOINTERFACE;
    if (!is_element(data)) return E_NOINTERFACE;  // only elements have attributes
    pugi::xml_node el = handle(data->node);
    Tree& tree = *data->tree;
    NameArg key(name, thread_name_cache());
    if (!key.valid()) return E_INVALIDARG;
    Tree::NewAttributes& known = tree.new_attributes;
    const bool all_known = known.node == data->node && known.stamp == tree.stamp;
    pugi::xml_attribute a = std::bit_cast<pugi::xml_attribute>(static_cast<void*>(nullptr));
    if (all_known) {
        for (size_t i = 0; i < known.count; ++i)
            if (known.sizes[i] == key.size() && std::memcmp(known.names[i], key.c_str(), key.size()) == 0) {
                a = known.attributes[i];
                break;
            }
    } else {
        a = el.attribute(key.c_str());
    }
    if (!present(a)) {
        a = el.append_attribute(key.c_str());
        if (all_known && present(a)) {
            if (known.count < Tree::NewAttributes::kCount && key.size() <= Tree::NewAttributes::kLongest) {
                known.sizes[known.count] = key.size();
                std::memcpy(known.names[known.count], key.c_str(), key.size());
                known.attributes[known.count++] = a;
            } else {
                known.node = nullptr;  // no longer all of them
            }
        }
    }
    if (!present(a) || !a.set_value(value, size)) return E_OUTOFMEMORY;
    tree.text_hint += key.size() + size + 4;  // ' name="value"'
    return S_OK;
}

}  // namespace

STDAPI XmlDomSetAttribute(IXMLDOMNode* element, const wchar_t* name, const wchar_t* value) {
    if (!element) return E_POINTER;
    try {
        xmldom::Utf8Arg data(value);
        return set_attribute(element, name, data.c_str(), data.size());
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

STDAPI XmlDomSetAttributeUtf8(IXMLDOMNode* element, const wchar_t* name, const char* value, size_t size) {
    if (!element || !value) return E_POINTER;
    try {
        return set_attribute(element, name, value, size);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

STDAPI XmlDomElementLevel(IXMLDOMNode* node, LONG* level) {
    using namespace xmldom;
    if (!node || !level) return E_POINTER;
    *level = 0;
    NodeData* const data = node_data(node);
    if (!data) return E_NOINTERFACE;
    if (static_cast<const NodeData*>(data->doc) == data) return S_OK;  // the document has no parent
    Tree& tree = *data->tree;
    LONG count = 0;
    for (Raw* n = data->node; n; n = tree.parent_of(n)) {
        const NodeData* wrapper = n == data->node ? data : tree.wrappers.find(n);
        if (wrapper && wrapper->level_stamp == tree.stamp) {
            count += wrapper->level;
            break;
        }
        const Tree::Level* known = nullptr;
        for (const Tree::Level& l : tree.levels)
            if (l.node == n && l.stamp == tree.stamp) known = &l;
        if (known) {
            count += known->level;
            break;
        }
        if (handle(n).type() == pugi::node_element) ++count;
    }
    tree.levels[tree.next_level++ % std::size(tree.levels)] = Tree::Level{data->node, tree.stamp, count};
    data->level_stamp = tree.stamp;
    data->level = count;
    *level = count;
    return S_OK;
}

STDAPI XmlDomNextChildElement(IXMLDOMNode* parent, IXMLDOMNode* after, const wchar_t* name, IXMLDOMElement** out) {
    using namespace xmldom;
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!parent || !name) return E_POINTER;
    NodeData* const data = node_data(parent);
    if (!data) return E_NOINTERFACE;
    Tree& tree = *data->tree;
    Raw* c = nullptr;
    if (after) {
        NodeData* const a = data_of(after);
        if (!a) return E_NOINTERFACE;
        if (a->tree != &tree || tree.parent_of(a->node) != data->node) return E_INVALIDARG;
        c = raw(handle(a->node).next_sibling());
    } else {
        c = tree.first_child_of(data->node);
    }
    // The siblings of a visible child are all visible: only the root's first is hidden.
    for (; c; c = raw(handle(c).next_sibling()))
        if (handle(c).type() == pugi::node_element && utf8_equals(handle(c).name(), name)) break;
    if (!c) return S_FALSE;
    IXMLDOMNode* found = wrap(data->doc, &tree, c);
    if (!found) return E_OUTOFMEMORY;
    // An element's wrapper is an Element, whose node interface is its element interface.
    *out = static_cast<IXMLDOMElement*>(found);
    return S_OK;
}
