// The XML DOM document: creating nodes, the document element, loading and saving, and the
// creation functions with the class factory.
#include <new>

#include "xmldom_internal.h"

namespace xmldom {

namespace {

// Wide text as UTF-8 for the parser. Code points that are no characters become a byte that is
// never UTF-8, so the scan reports them at their own position.
inline bool is_pair(const wchar_t* s, size_t i, size_t n) {
    // Unsigned subtraction turns each range test into one comparison, since values below the range
    // wrap to huge numbers. A high surrogate that is the last character counts as lone, and s[n]
    // is not read.
    return uint32_t(s[i]) - 0xD800 < 0x400 && i + 1 < n && uint32_t(s[i + 1]) - 0xDC00 < 0x400;
}

// Must agree byte for byte with encode_for_parse, which writes into a buffer of this size without
// checking bounds. It starts at one byte per character and adds what the longer forms need.
size_t utf8_size_for_parse(const wchar_t* s, size_t n) {
    size_t size = n;
    uint32_t surrogates = 0;
    auto extra = [&](uint32_t c) {
        // The sums give 1, 2, 3 or 4 bytes. 0xE9 adds one for 2 bytes and 0x20AC adds two for 3,
        // while 0x110000 adds three, takes three off again and keeps 1 for its marker byte.
        size += size_t(c >= 0x80) + size_t(c >= 0x800) + size_t(c >= 0x10000) - 3 * size_t(c > 0x10FFFF);
        surrogates |= uint32_t(c - 0xD800 < 0x800);
    };
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        // A bit at or above 0x80 in one of the eight characters survives the OR, so a single
        // comparison clears the whole block.
        uint32_t any = 0;
        for (size_t k = 0; k < 8; ++k) any |= uint32_t(s[i + k]);
        if (any < 0x80) continue;  // plain ASCII: one byte each
        for (size_t k = 0; k < 8; ++k) extra(uint32_t(s[i + k]));
    }
    for (; i < n; ++i) extra(uint32_t(s[i]));
    if (!surrogates) return size;
    // Surrogates were counted as three bytes each: a pair takes four, a lone one a single byte.
    for (i = 0; i < n; ++i) {
        if (uint32_t(s[i]) - 0xD800 >= 0x800) continue;
        size -= 2;
        // Skips the low half, which would otherwise be taken for a lone surrogate and lose another
        // two bytes: a pair goes from 6 to 4, not to 2.
        if (is_pair(s, i, n)) ++i;
    }
    return size;
}

// Writes no terminator and expects out to hold utf8_size_for_parse(s, n) bytes. The ASCII run is
// tried again after each character encoded singly, so mixed text returns to the fast path.
void encode_for_parse(const wchar_t* s, size_t n, char* out) {
    size_t o = 0;
    for (size_t i = 0; i < n; ++i) {
        // Runs of ASCII eight at a time.
        while (i + 8 <= n) {
            uint32_t any = 0;
            for (size_t k = 0; k < 8; ++k) any |= uint32_t(s[i + k]);
            if (any >= 0x80) break;
            for (size_t k = 0; k < 8; ++k) out[o + k] = char(s[i + k]);
            i += 8;
            o += 8;
        }
        // The run above may have consumed the last characters, and reading s[i] would then go past
        // the end.
        if (i >= n) break;
        uint32_t c = uint32_t(s[i]);
        if (c < 0x80) {
            out[o++] = char(c);
            continue;
        }
        if (is_pair(s, i, n)) {
            // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which takes
            // the four-byte branch below.
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(s[i + 1]) - 0xDC00);
            ++i;
        }
        // Surrogates that reach this test are lone ones, because a pair was already combined into
        // a value of 0x10000 or more.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out[o++] = char(0xFF);
        } else if (c < 0x800) {
            out[o++] = char(0xC0 | (c >> 6));
            out[o++] = char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out[o++] = char(0xE0 | (c >> 12));
            out[o++] = char(0x80 | ((c >> 6) & 0x3F));
            out[o++] = char(0x80 | (c & 0x3F));
        } else {
            out[o++] = char(0xF0 | (c >> 18));
            out[o++] = char(0x80 | ((c >> 12) & 0x3F));
            out[o++] = char(0x80 | ((c >> 6) & 0x3F));
            out[o++] = char(0x80 | (c & 0x3F));
        }
    }
}

// Encodes the text again only when asked for it, as the parse overwrites its own buffer. Sharing
// the encoder with loadXML keeps byte offsets in both the same. It borrows the characters, which
// must outlive it.
class WideSource final : public TextSource {
public:
    WideSource(const wchar_t* s, size_t n) : s_(s), n_(n) {}
    std::string text() const override {
        std::string out(utf8_size_for_parse(s_, n_), '\0');
        encode_for_parse(s_, n_, out.data());
        return out;
    }

private:
    const wchar_t* s_;
    size_t n_;
};

class StringSource final : public TextSource {
public:
    explicit StringSource(const std::string& s) : s_(s) {}
    std::string text() const override { return s_; }

private:
    // A reference, not a copy: the string must live until the parse has returned, as the local
    // text in load does.
    const std::string& s_;
};

// One byte more than the text, for the terminator that parse_owned puts behind it.
char* parser_buffer(size_t size) { return static_cast<char*>(pugi::get_memory_allocation_function()(size + 1)); }

// Accepts a string or a reference to one and returns a pointer borrowed from the VARIANT. Other
// types give NULL, which load and save refuse together with an empty path.
const wchar_t* path_of(const VARIANT& v) {
    if (v.vt == VT_BSTR) return v.bstrVal;
    if (v.vt == (VT_BSTR | VT_BYREF) && v.pbstrVal) return *v.pbstrVal;
    return nullptr;
}

}  // namespace

Document::Document() {
    doc = this;
    tree = new Tree();
    node = tree->root();
    try {
        // The document is registered as the wrapper of its root, so a look-up of the root node
        // finds this object.
        tree->wrappers.insert(node, this);
    } catch (...) {
        // A constructor that throws does not run its destructor, so the reference from new Tree()
        // has to be given back here.
        tree->release();
        throw;
    }
}

Document::~Document() {
    // The tree can outlive this object if others still hold it, and its table must not keep a
    // pointer to a destroyed document.
    tree->wrappers.erase(tree->root());
    tree->release();
}

void Document::adopt(Tree* fresh) {
    Tree* old = tree;
    fresh->wrappers.insert(fresh->root(), this);  // may throw: then nothing has changed
    old->wrappers.erase(old->root());
    // From here is_container treats the old root as hidden, so nodes still held from the old tree
    // appear detached.
    old->current = false;
    // The new stamp invalidates what node lists and cursors cached about the old tree.
    old->touch();
    tree = fresh;
    node = fresh->root();
    // Comes last because this may be the final reference, and the old tree is used up to this
    // point.
    old->release();
}

// Common end of load and loadXML. It takes over the caller's reference to fresh and expects
// last_error_ to describe this load. Text that does not parse is no COM error: it gives S_FALSE
// with *ok false.
HRESULT Document::finish_load(Tree* fresh, VARIANT_BOOL* ok) {
    try {
        if (!fresh) fresh = new Tree();  // a failed load leaves the document empty
        adopt(fresh);
    } catch (const std::bad_alloc&) {
        // adopt throws only before it changes anything, so fresh still belongs to this call and
        // the document keeps its old tree.
        if (fresh) fresh->release();
        return E_OUTOFMEMORY;
    }
    bool success = last_error_.code == 0;
    *ok = success ? VARIANT_TRUE : VARIANT_FALSE;
    return success ? S_OK : S_FALSE;
}

STDMETHODIMP Document::get_documentElement(IXMLDOMElement** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Comments or instructions may stand before the element, so the top-level nodes are walked
    // until the first element. With none, the answer is S_FALSE and NULL.
    for (Raw* c = tree->first_child_of(node); c; c = tree->next_of(c)) {
        if (handle(c).type() != pugi::node_element) continue;
        IXMLDOMNode* w = wrap(this, tree, c);
        if (!w) return E_OUTOFMEMORY;
        *out = static_cast<IXMLDOMElement*>(w);
        return S_OK;
    }
    return S_FALSE;
}

STDMETHODIMP Document::putref_documentElement(IXMLDOMElement* element) {
    NodeData* e = data_of(element);
    if (!e) return E_INVALIDARG;
    HRESULT hr = S_OK;
    // The tree check also refuses elements obtained before the last load: their document is the
    // same but they belong to an older tree.
    if (e->doc != this || e->tree != tree || handle(e->node).type() != pugi::node_element) {
        hr = E_INVALIDARG;
    } else {
        Raw* old = nullptr;
        for (Raw* c = tree->first_child_of(node); c && !old; c = tree->next_of(c))
            if (handle(c).type() == pugi::node_element) old = c;
        // Setting the present document element again changes nothing and leaves the stamp alone.
        if (old != e->node) {
            try {
                // The new element is moved before the old one is detached. It may be a descendant
                // of the old one and would otherwise leave the tree with it; the old one also
                // marks the position to insert at.
                bool moved = old ? bool(handle(node).insert_move_before(handle(e->node), handle(old)))
                                  : bool(handle(node).append_move(handle(e->node)));
                if (!moved) hr = E_OUTOFMEMORY;
                else if (old) tree->detach(old);
                tree->touch();
            } catch (const std::bad_alloc&) {
                hr = E_OUTOFMEMORY;
            }
        }
    }
    return hr;
}

namespace {

// A new node of the kind given, parked in the tree until it is inserted; fill names it or gives
// it its text. NULL, with nothing left parked, where memory runs out.
template <class Fill>
IXMLDOMNode* new_parked_node(Document* doc, Tree* tree, pugi::xml_node_type type, Fill fill) {
    // If the parking node cannot be made, this is an empty handle. append_child on it gives an
    // empty node, which the next check turns into NULL.
    pugi::xml_node parking = handle(tree->parking_node());
    pugi::xml_node n = parking.append_child(type);
    if (!n) return nullptr;
    IXMLDOMNode* w = fill(n) ? wrap(doc, tree, n.internal_object()) : nullptr;
    if (!w) parking.remove_child(n);
    return w;
}

}  // namespace

STDMETHODIMP Document::createElement(BSTR name, IXMLDOMElement** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The name is checked before a node is made, so a bad one is told apart from lack of memory,
    // the other failure here.
    if (!is_xml_name(name)) return E_INVALIDARG;
    try {
        Utf8Arg tag(name);
        IXMLDOMNode* w = new_parked_node(this, tree, pugi::node_element,
                                         [&](pugi::xml_node n) { return n.set_name(tag.c_str()); });
        if (!w) return E_OUTOFMEMORY;
        *out = static_cast<IXMLDOMElement*>(w);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

STDMETHODIMP Document::createTextNode(BSTR data, IXMLDOMText** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    try {
        Utf8Arg text(data);
        IXMLDOMNode* w = new_parked_node(this, tree, pugi::node_pcdata,
                                         [&](pugi::xml_node n) { return n.set_value(text.c_str(), text.size()); });
        if (!w) return E_OUTOFMEMORY;
        *out = static_cast<IXMLDOMText*>(static_cast<IXMLDOMCharacterData*>(w));
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// Running out of memory before finish_load keeps the current tree, whereas text that does not
// parse replaces it with an empty one.
STDMETHODIMP Document::loadXML(BSTR text, VARIANT_BOOL* ok) {
    if (!ok) return E_POINTER;
    *ok = VARIANT_FALSE;
    // The whole string: a NUL inside it is a character the parser refuses, not the end.
    const wchar_t* s = text ? text : L"";
    size_t n = SysStringLen(text);
    // The mark is dropped from s itself, so WideSource leaves it out too and error positions count
    // from the character after it.
    if (n && s[0] == 0xFEFF) {  // a byte order mark carried over into the string
        ++s;
        --n;
    }
    // Most texts are ASCII: narrowed in one pass into a buffer of their length; from the first
    // other character on, the rest is measured and encoded.
    size_t size = n;
    char* buffer = parser_buffer(size);
    if (!buffer) return E_OUTOFMEMORY;
    const size_t ascii = narrow_ascii(s, n, buffer);
    if (ascii < n) {
        // For <a>é</a>, 8 characters, ascii is 3 and the remaining 5 characters need 6 bytes, so
        // size becomes 9.
        size = ascii + utf8_size_for_parse(s + ascii, n - ascii);
        char* grown = parser_buffer(size);
        if (!grown) {
            pugi::get_memory_deallocation_function()(buffer);
            return E_OUTOFMEMORY;
        }
        std::memcpy(grown, buffer, ascii);
        pugi::get_memory_deallocation_function()(buffer);
        buffer = grown;
        encode_for_parse(s + ascii, n - ascii, buffer + ascii);
    }
    Tree* fresh = nullptr;
    try {
        // parse_owned takes the buffer over in every case, so neither the catch below nor a failed
        // parse may free it.
        fresh = parse_owned(buffer, size, WideSource(s, n), options_, last_error_);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return finish_load(fresh, ok);
}

STDMETHODIMP Document::load(VARIANT source, VARIANT_BOOL* ok) {
    if (!ok) return E_POINTER;
    *ok = VARIANT_FALSE;
    const wchar_t* path = path_of(source);
    if (!path || !*path) return E_INVALIDARG;
    Tree* fresh = nullptr;
    try {
        Utf8Arg file(path);
        std::string text;
        // When the file cannot be read, fresh stays NULL and last_error_ holds the reason, so
        // finish_load empties the document and answers S_FALSE.
        if (SUCCEEDED(read_file_utf8(file.c_str(), text, last_error_))) {
            char* buffer = parser_buffer(text.size());
            if (!buffer) return E_OUTOFMEMORY;
            std::memcpy(buffer, text.data(), text.size());
            fresh = parse_owned(buffer, text.size(), StringSource(text), options_, last_error_);
        }
        last_error_.url = path;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return finish_load(fresh, ok);
}

// Failures come back only as the HRESULT; last_error_ keeps describing the last load.
STDMETHODIMP Document::save(VARIANT destination) {
    const wchar_t* path = path_of(destination);
    if (!path || !*path) return E_INVALIDARG;
    try {
        Utf8Arg file(path);
        return save_to_file(tree, file.c_str());
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

STDMETHODIMP Document::get_parseError(IXMLDOMParseError** out) { return new_parse_error(last_error_, out); }

STDMETHODIMP Document::get_preserveWhiteSpace(VARIANT_BOOL* out) {
    if (!out) return E_POINTER;
    *out = options_.preserve_whitespace ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP Document::put_preserveWhiteSpace(VARIANT_BOOL value) {
    // Whatever is not zero counts as true, so a caller passing 1 gets the same as VARIANT_TRUE,
    // which is -1. It applies from the next load on; the present tree stays as it is.
    options_.preserve_whitespace = value != VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP Document::get_maxElementDepth(LONG* out) {
    if (!out) return E_POINTER;
    *out = options_.max_depth;
    return S_OK;
}

STDMETHODIMP Document::put_maxElementDepth(LONG value) {
    // A limit below 1 would not even allow a document element. Like the whitespace option, an
    // accepted value is used by later loads only.
    if (value < 1) return E_INVALIDARG;
    options_.max_depth = value;
    return S_OK;
}

// ---------------------------------------------------------------- creation

namespace {

class Factory final : public IClassFactory {
public:
    // Hands out the pointer without AddRef, which is fine because the counts here are constants
    // and the object is static.
    STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *ppv = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // One static instance for the life of the library.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }

    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        IXMLDOMDocument* d = nullptr;
        HRESULT hr = CreateXmlDocument(&d);
        if (FAILED(hr)) return hr;
        hr = d->QueryInterface(iid, ppv);
        // Drops the reference from creation. If QueryInterface succeeded, the caller's reference
        // remains (1, 2, then 1); if it failed, the count reaches 0 and the document is destroyed.
        d->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

Factory g_factory;

}  // namespace

}  // namespace xmldom

// A new document starts with a count of 1, and that reference passes to the caller without a
// further AddRef.
STDAPI CreateXmlDocument(IXMLDOMDocument** document) {
    if (!document) return E_POINTER;
    try {
        *document = new xmldom::Document();
    } catch (const std::bad_alloc&) {
        *document = nullptr;
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

STDAPI XmlDomGetClassObject(REFCLSID clsid, REFIID iid, void** factory) {
    if (!factory) return E_POINTER;
    *factory = nullptr;
    if (clsid != CLSID_XmlDocument) return CLASS_E_CLASSNOTAVAILABLE;
    return xmldom::g_factory.QueryInterface(iid, factory);
}
