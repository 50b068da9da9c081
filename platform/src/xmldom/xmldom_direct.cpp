// The DOM's private entry points for member reads, and the fast forms of the conversions of
// their texts. A fast form takes only texts whose value it knows to be exactly that of the
// VARIANT conversion; everything else goes the full way.
#include "platform/internal/xmldom_direct.h"

#include <charconv>
#include <cstring>

#include "../variant/oleaut_internal.h"
#include "platform/oleauto.h"
#include "xmldom_internal.h"

namespace {

inline pugi::xml_node N(xmldom::Raw* n) { return pugi::xml_node(n); }

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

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
    DataRef d(data_of(parent));
    if (!d.p) return E_NOINTERFACE;
    Tree& tree = *d.p->tree;
    Raw* child = find_child_element(tree, d.p->node, name);
    if (!child) return S_FALSE;
    if (Raw* first = tree.first_child_of(child)) {
        pugi::xml_node n = N(first);
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
            out->text = n.value();
            out->size = std::strlen(out->text);
        }
    }
    // The first attribute of the name, as attribute() finds it, compared without a UTF-8 copy
    // of the name.
    if (nilAttribute)
        for (pugi::xml_attribute a = N(child).first_attribute(); a; a = a.next_attribute())
            if (utf8_equals(a.name(), nilAttribute)) {
                const char* v = a.value();
                out->nil = XmlTextIsTrue(v, std::strlen(v));
                break;
            }
    return S_OK;
}

STDAPI XmlDomReadAttributes(IXMLDOMNode* element, const wchar_t* const* names, ULONG count, XmlDomText* values) {
    using namespace xmldom;
    if (!element || (count && (!names || !values))) return E_POINTER;
    for (ULONG k = 0; k < count; ++k) {
        if (!names[k]) return E_POINTER;
        values[k] = XmlDomText{nullptr, 0};
    }
    DataRef d(data_of(element));
    if (!d.p) return E_NOINTERFACE;
    pugi::xml_node n = N(d.p->node);
    if (n.type() != pugi::node_element) return E_INVALIDARG;
    ULONG left = count;
    for (pugi::xml_attribute a = n.first_attribute(); a && left; a = a.next_attribute()) {
        const char* name = a.name();
        const auto lead = static_cast<unsigned char>(*name);
        for (ULONG k = 0; k < count; ++k)
            if (!values[k].text && (lead >= 0x80 || wchar_t(lead) == names[k][0]) && utf8_equals(name, names[k])) {
                values[k].text = a.value();
                values[k].size = std::strlen(values[k].text);
                --left;
                break;
            }
    }
    return S_OK;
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
    if (dot && is_plain_decimal(text, size, vt == VT_R8)) {
        const char* end = text + size;
        if (vt == VT_R8) {
            double v = 0;
            auto r = std::from_chars(text, end, v);
            if (r.ec == std::errc() && r.ptr == end) {
                VariantClear(out);
                out->vt = VT_R8;
                out->dblVal = v == 0 ? 0.0 : v;  // the conversion knows no negative zero
                return S_OK;
            }
        } else {
            int64_t v = 0;
            auto r = std::from_chars(text, end, v);
            const int64_t lo = vt == VT_I2 ? INT16_MIN : INT32_MIN, hi = vt == VT_I2 ? INT16_MAX : INT32_MAX;
            if (r.ec == std::errc() && r.ptr == end && v >= lo && v <= hi) {
                VariantClear(out);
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

STDAPI XmlDomAppendTextElement(IXMLDOMNode* parent, const wchar_t* name, const wchar_t* text,
                               const wchar_t* nilAttribute) {
    using namespace xmldom;
    if (!parent || !name || (!text && !nilAttribute)) return E_POINTER;
    DataRef d(data_of(parent));
    if (!d.p) return E_NOINTERFACE;
    pugi::xml_node p = N(d.p->node);
    if (p.type() != pugi::node_element || !d.p->doc || d.p->tree != d.p->doc->tree || !is_xml_name(name) ||
        (!text && !is_xml_name(nilAttribute)))
        return S_FALSE;
    try {
        // Every conversion before the tree changes, so that a failure leaves it as it was.
        Utf8Arg tag(name);
        Utf8Arg data(text ? text : nilAttribute);
        pugi::xml_node child = p.append_child(pugi::node_element);
        if (!child) return E_OUTOFMEMORY;
        bool ok = child.set_name(tag.c_str());
        if (ok && !text) {
            pugi::xml_attribute a = child.append_attribute(data.c_str());
            ok = a && a.set_value("true");
        } else if (ok && !data.empty()) {
            pugi::xml_node t = child.append_child(pugi::node_pcdata);
            ok = t && t.set_value(data.c_str(), data.size());
        }
        if (!ok) {
            p.remove_child(child);
            return E_OUTOFMEMORY;
        }
        d.p->tree->touch();
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

STDAPI XmlDomElementLevel(IXMLDOMNode* node, LONG* level) {
    using namespace xmldom;
    if (!node || !level) return E_POINTER;
    *level = 0;
    DataRef d(data_of(node));
    if (!d.p) return E_NOINTERFACE;
    if (static_cast<const NodeData*>(d.p->doc) == d.p) return S_OK;  // the document has no parent
    Tree& tree = *d.p->tree;
    LONG count = 0;
    for (Raw* n = d.p->node; n; n = tree.parent_of(n)) {
        const Tree::Level* known = nullptr;
        for (const Tree::Level& l : tree.levels)
            if (l.node == n && l.stamp == tree.stamp) known = &l;
        if (known) {
            count += known->level;
            break;
        }
        if (N(n).type() == pugi::node_element) ++count;
    }
    tree.levels[tree.next_level++ % std::size(tree.levels)] = Tree::Level{d.p->node, tree.stamp, count};
    *level = count;
    return S_OK;
}
