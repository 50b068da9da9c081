// Internals of the XML DOM: the tree behind a document, node wrappers and the text helpers
// they share. Nodes live in a pugixml document; wrappers are made on demand, one per node.
#pragma once

#include <pugixml.hpp>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <atomic>
#include <bit>
#include <cstring>
#include <cwchar>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/internal/pointer_table.h"
#include "platform/xmldom.h"

namespace xmldom {

using Raw = pugi::xml_node_struct;

// pugixml's node handle keeps its node's address as a member that it leaves to classes made from
// it: through that, a node and its handle convert into each other inline, not by a call into
// the library each way.
// (A handle made afresh would be a call as well: a copy of an empty one is not.)
class NodeHandle : public pugi::xml_node {
public:
    static pugi::xml_node of(Raw* n) {
        pugi::xml_node h = none_;
        h.*(&NodeHandle::_root) = n;
        return h;
    }
    static Raw* raw(const pugi::xml_node& h) { return h.*(&NodeHandle::_root); }

private:
    static const pugi::xml_node none_;
};
// Handles and the pointers behind them without a call into pugixml, whose accessors are out of
// line. An attribute handle keeps its pointer to itself; it is that one pointer alone.
inline pugi::xml_node handle(Raw* n) { return NodeHandle::of(n); }
inline Raw* raw(const pugi::xml_node& n) { return NodeHandle::raw(n); }
static_assert(std::is_trivially_copyable_v<pugi::xml_attribute> && sizeof(pugi::xml_attribute) == sizeof(void*));
inline bool present(pugi::xml_attribute a) { return std::bit_cast<void*>(a) != nullptr; }

// out[i] = s[i] for n ASCII bytes.
void widen_ascii(const char* s, size_t n, wchar_t* out);
#if defined(__SSE2__)
// The sixteen bytes of v as sixteen characters at d.
inline void widen16(__m128i v, wchar_t* d) {
    static_assert(sizeof(wchar_t) == 4);
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = _mm_unpacklo_epi8(v, zero), hi = _mm_unpackhi_epi8(v, zero);
    auto* o = reinterpret_cast<__m128i*>(d);
    _mm_storeu_si128(o, _mm_unpacklo_epi16(lo, zero));
    _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(lo, zero));
    _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(hi, zero));
    _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(hi, zero));
}
#endif

class Document;
struct NodeData;
struct Tree;

// Every change of a node's children takes a fresh stamp, so a node list can tell whether what
// it cached is still true.
uint64_t next_stamp();

// Node -> wrapper: looked up on every step of a walk.
class WrapperMap {
public:
    NodeData* find(const Raw* key) const {
        NodeData* const* known = table_.find(key);
        return known ? *known : nullptr;
    }
    bool contains(const Raw* key) const { return table_.contains(key); }
    // The key must not be present; throws std::bad_alloc when the table cannot grow.
    void insert(const Raw* key, NodeData* value) { table_.insert(key, value); }
    void erase(const Raw* key) { table_.erase(key); }
    size_t size() const { return table_.size(); }
    bool empty() const { return table_.empty(); }
    template <class F>
    void for_each_key(F f) const {
        table_.for_each_key(f);
    }

private:
    platform::internal::PointerTable<const Raw*, NodeData*> table_;
};

// Finds element children by tag where a reader's member cursor (see find_member) cannot tell:
// an index of the children of a few recently searched parents, by a hash of their tag, so that
// the children are not walked again for each look-up.
class ChildIndex {
public:
    enum Found { kNotAscii = -1, kNone = 0, kFound = 1 };
    // The first element child of `parent` whose tag is `name` (non-empty): kFound and *found set,
    // kNone, or kNotAscii when the name is not ASCII and the caller must look. Nodes are kept as
    // pugixml's handles, which are used without a call to make them.
    Found find(const Tree& tree, Raw* parent, const wchar_t* name, pugi::xml_node* found);

private:
    struct Child {
        uint32_t hash;
        bool first;  // no earlier child has the same hash
        pugi::xml_node node;
    };
    // Which parent an entry serves, apart from the entries so that looking for one passes a few
    // lines of memory.
    struct SlotKey {
        Raw* parent = nullptr;
        uint64_t stamp = 0;
        uint64_t used = 0;  // the least recently used slot makes room
    };
    struct Entry {
        size_t next = 0;    // the child after the last one found
        std::vector<Child> elements;  // in document order
    };
    pugi::xml_node indexed(const Tree& tree, Raw* parent, const wchar_t* name, uint32_t hash);
    Entry* entry(const Tree& tree, Raw* parent);
    static void mark_firsts(std::vector<Child>& elements, std::vector<uint32_t>& scratch);
    // The slot of parent among the keys: the one it has (fresh false), or the least recently
    // used one, taken over for it (fresh true); last is the slot used before.
    template <size_t N>
    size_t slot_for(SlotKey (&keys)[N], size_t& last, const Tree& tree, Raw* parent, bool& fresh);

    static constexpr size_t kEntries = 16;
    SlotKey entry_keys_[kEntries];
    Entry entries_[kEntries];
    size_t last_entry_ = 0;
    uint64_t clock_ = 0;
    std::vector<uint32_t> scratch_;
};

// The names a save passes are mostly the same literals again and again: the plain ASCII ones
// met lately that were found to be XML names, by the address of their text, each confirmed by
// its characters before it is used, so one cache serves every tree: a thread keeps one from its
// first change in place on (see thread_name_cache).
class NameCache {
public:
    static constexpr size_t kLongest = 23;

    // Copies the checked name of s (kLongest + 1 bytes, NUL included) into out; its size, or
    // -1 when s is not known.
    ptrdiff_t find(const wchar_t* s, char* out) const {
        const Entry& e = entries_[slot(s)];
        if (e.key != s || !same(s, e)) return -1;
        std::memcpy(out, e.narrow, kLongest + 1);
        return ptrdiff_t(e.size);
    }
    // Keeps s, a plain ASCII XML name of size characters (at most kLongest), narrowed.
    void add(const wchar_t* s, const char* narrow, size_t size) {
        Entry& e = entries_[slot(s)];
        e.key = s;
        e.size = uint32_t(size);
        widen_ascii(narrow, size + 1, e.wide);
        std::memcpy(e.narrow, narrow, size + 1);
    }

private:
    struct Entry {
        const wchar_t* key = nullptr;
        uint32_t size = 0;
        wchar_t wide[kLongest + 1];
        char narrow[kLongest + 1];
    };
    // Room for every member name of the model, whose saves pass a few hundred.
    static constexpr unsigned kBits = 10;
    static constexpr size_t kEntries = size_t(1) << kBits;
    // Whether s holds the entry's name, its NUL included: eight characters a step where all that
    // the entry can hold lies in s's page (read past s's end then, though never used).
    __attribute__((no_sanitize_address)) static bool same(const wchar_t* s, const Entry& e) {
        const size_t n = size_t(e.size) + 1;
#if defined(__SSE2__)
        static_assert(sizeof(wchar_t) == 4 && (kLongest + 1) % 8 == 0);
        if ((reinterpret_cast<uintptr_t>(s) & 4095) <= 4096 - sizeof e.wide) {
            for (size_t i = 0; i < n; i += 8) {
                const auto* a = reinterpret_cast<const __m128i*>(s + i);
                const auto* b = reinterpret_cast<const __m128i*>(e.wide + i);
                const uint32_t equal =
                    uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_loadu_si128(a), _mm_loadu_si128(b)))) |
                    uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_loadu_si128(a + 1), _mm_loadu_si128(b + 1)))) << 16;
                const uint32_t wanted = n - i >= 8 ? 0xFFFFFFFFu : (1u << (4 * (n - i))) - 1;
                if ((equal & wanted) != wanted) return false;
            }
            return true;
        }
#endif
        for (size_t i = 0; i < n; ++i)
            if (s[i] != e.wide[i]) return false;
        return true;
    }
    static size_t slot(const wchar_t* s) {
        return size_t((uint64_t(reinterpret_cast<uintptr_t>(s)) * 0x9E3779B97F4A7C15u) >> (64 - kBits));
    }
    Entry entries_[kEntries];
};

// The calling thread's cache of names; throws std::bad_alloc when it cannot be made.
NameCache& thread_name_cache();

// One generation of a document's nodes. A load gives the document a new tree; wrappers of the
// old one keep it alive and see their nodes as detached.
struct Tree {
    Tree();
    ~Tree();
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    void add_ref() { refs.fetch_add(1, std::memory_order_relaxed); }
    void release() {
        if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }

    Raw* root() const { return NodeHandle::raw(doc); }
    // Hidden first child of the root that holds nodes outside the tree, new ones and removed
    // ones: made when the first is parked (a tree that is only read never needs it); NULL where
    // memory runs out.
    Raw* parking_node();
    // Nodes whose children are not part of any tree the caller can see.
    bool is_container(const Raw* n) const { return n == parking || (n == root() && !current); }

    Raw* parent_of(Raw* n) const;
    Raw* first_child_of(Raw* n) const;
    Raw* last_child_of(Raw* n) const;
    Raw* next_of(Raw* n) const;
    Raw* previous_of(Raw* n) const;

    bool subtree_has_wrappers(Raw* top) const;
    // Takes a node out of the tree: freed when nothing refers into it, else parked.
    void detach(Raw* n);
    // After a wrapper went away: frees its detached subtree when nothing else refers into it.
    void collect(Raw* n);
    void touch() { stamp = next_stamp(); }

    std::atomic<LONG> refs{1};
    pugi::xml_document doc;
    Raw* parking = nullptr;
    bool current = true;
    uint64_t stamp;
    WrapperMap wrappers;
    // The node wrappers in the table (the document's own entry aside): while there are any they
    // hold one reference to the tree and one to its document.
    size_t node_wrappers = 0;
    ChildIndex child_index;
    // The element levels asked for last (see XmlDomElementLevel): a load asks for nested
    // elements one after the other, whose chains up meet a recent one soon.
    struct Level {
        Raw* node = nullptr;
        uint64_t stamp = 0;
        LONG level = 0;
    };
    Level levels[8];
    unsigned next_level = 0;
    // About how many characters the changes in place added to the text of the tree: the text
    // of the whole document starts that large. Only a hint, so the COM calls do not keep it.
    size_t text_hint = 0;
    // Every attribute of the element that XmlDomAppendElement made last, while the tree's stamp
    // stays: a save sets a few on each element it makes, found here without a search by name.
    // Whatever else changes that element's attributes forgets them.
    struct NewAttributes {
        static constexpr size_t kCount = 4, kLongest = 23;
        Raw* node = nullptr;
        uint64_t stamp = 0;
        size_t count = 0;
        size_t sizes[kCount];
        char names[kCount][kLongest + 1];
        pugi::xml_attribute attributes[kCount];
    };
    NewAttributes new_attributes;
    void forget_attributes(const Raw* n) {
        if (new_attributes.node == n) new_attributes.node = nullptr;
    }
    // The memory of the element wrappers that went last, for the next ones made: a load makes and
    // drops one for every object it reads, while those of the objects around it live. Freed with
    // the tree.
    static constexpr size_t kSpareElements = 8;
    void* spare_elements[kSpareElements] = {};
    size_t spare_count = 0;
};

// What every wrapper knows about its node. Found through the private interface below.
struct NodeData {
    Raw* node = nullptr;
    Tree* tree = nullptr;     // held by wrappers
    Document* doc = nullptr;  // held by wrappers; the document itself does not hold itself
    IXMLDOMNode* self = nullptr;
    // The node's element level (see XmlDomElementLevel) while the tree's stamp is level_stamp:
    // the elements a load reads stand below elements whose wrappers it holds.
    uint64_t level_stamp = 0;
    LONG level = 0;
    // Where the reads of the node's members by name left off (see find_member): a load reads
    // them mostly in the order they were written, through the wrapper it holds.
    struct MemberCursor {
        uint64_t stamp = 0;   // of the tree when the run began: a change of it ends the run
        Raw* last = nullptr;  // the last element found; NULL before the first
        uint32_t count = 0;   // the elements passed, first to last
        bool live = false;    // the run is unbroken
        uint64_t seen = 0;    // a bit per fingerprint passed, for a quick "not there"
        uint32_t prints[32];  // those fingerprints
    } members;
};

// How many wrappers (the documents' included) have gone so far: while it stays, every wrapper
// seen before is still the object it was. In line: every direct read looks at it.
inline std::atomic<uint64_t> g_wrappers_gone{0};
inline std::atomic<uint64_t>& wrappers_gone() { return g_wrappers_gone; }

// Answers the wrapper's NodeData without a reference (only our own wrappers know it, and they
// are asked by our own code, whose caller's reference keeps the wrapper for the call): no atomic
// count for every look behind an interface pointer.
inline constexpr IID IID_XmlNodeData = make_guid("8b78950a-1209-4b96-ba50-b4ea575a6d13");

// The wrapper of a node (new or existing, AddRef'd); NULL for a hidden node or on failure.
IXMLDOMNode* wrap(Document* doc, Tree* tree, Raw* n);
// Our own NodeData behind an interface pointer, or NULL; borrowed for as long as the caller
// holds p.
NodeData* data_of(IUnknown* p);

// The first element child of parent whose tag is name, as a handle: false when there is none.
bool find_child_node(Tree& tree, Raw* parent, const wchar_t* name, pugi::xml_node* found);
// The same for the node of a wrapper, through its member cursor.
bool find_member(NodeData& d, const wchar_t* name, pugi::xml_node* found);

// ---------------------------------------------------------------- text
// Characters are UTF-32 in wchar_t; code points that are no characters become U+FFFD on the
// way in. Input strings end at their first NUL.
void append_utf8(std::string& out, const wchar_t* s, size_t n);
// Decodes valid UTF-8 (anything else as U+FFFD).
BSTR bstr_from_utf8(const char* s, size_t n);
inline BSTR bstr_from_utf8(const char* s) { return bstr_from_utf8(s, std::strlen(s)); }
std::wstring wide_from_utf8(const char* s, size_t n);
// Runs of plain ASCII, sixteen characters at a time where the processor allows.
// The count of leading bytes below 0x80.
size_t ascii_prefix(const char* s, size_t n);
// Narrows the leading ASCII characters of s into out; answers how many (all before the first
// character of 0x80 or more, or all n).
size_t narrow_ascii(const wchar_t* s, size_t n, char* out);
LONG count_code_points(const char* s, size_t n);
// Whether UTF-8 `s` reads as the wide `w` (both up to their NUL), decoding as bstr_from_utf8 does.
bool utf8_equals(const char* s, const wchar_t* w);

// A wide argument as UTF-8, on the stack when short.
class Utf8Arg {
public:
    explicit Utf8Arg(const wchar_t* s);
    const char* c_str() const { return heap_.empty() ? small_ : heap_.c_str(); }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

private:
    char small_[256];
    std::string heap_;
    size_t size_ = 0;
};

bool is_xml_name(const wchar_t* s);

// ---------------------------------------------------------------- serialising
// The node as XML text; the document with each top-level node on a line of its own. Throws
// std::bad_alloc, answers NULL when the finished text cannot be handed out.
BSTR to_xml(Tree* tree, Raw* n);
// Writes the whole document as UTF-8 to a file; answers an HRESULT.
HRESULT save_to_file(Tree* tree, const char* path);

// ---------------------------------------------------------------- loading
struct ParseInfo {
    LONG code = 0;
    std::wstring reason;
    std::wstring src;
    std::wstring url;
    LONG line = 0;
    LONG linepos = 0;
    LONG filepos = 0;
};

struct ParseOptions {
    bool preserve_whitespace = false;
    LONG max_depth = kXmlDefaultMaxElementDepth;
};

// Reproduces the text being parsed, for the position of an error (the parse works in place).
struct TextSource {
    virtual std::string text() const = 0;

protected:
    ~TextSource() = default;
};

// Parses the `size` bytes of a buffer of size + 1 bytes allocated with pugixml's allocation
// function, which it takes over in every case. Answers the new tree, or NULL with `info` filled.
Tree* parse_owned(char* buffer, size_t size, const TextSource& source, const ParseOptions& options,
                  ParseInfo& info);

// The text of a file as UTF-8, converting from what its byte order mark or declaration says.
// Answers S_OK, or fills `info` and answers its code.
HRESULT read_file_utf8(const char* path, std::string& out, ParseInfo& info);

// ---------------------------------------------------------------- objects
HRESULT new_parse_error(const ParseInfo& info, IXMLDOMParseError** out);
HRESULT new_node_list(NodeData* parent, IXMLDOMNodeList** out);

// The IXMLDOMNode calls, shared by every kind of wrapper.
HRESULT node_name(NodeData& d, BSTR* out);
HRESULT node_type(NodeData& d, DOMNodeType* out);
HRESULT node_parent(NodeData& d, IXMLDOMNode** out);
HRESULT node_children(NodeData& d, IXMLDOMNodeList** out);
HRESULT node_first(NodeData& d, IXMLDOMNode** out);
HRESULT node_last(NodeData& d, IXMLDOMNode** out);
HRESULT node_previous(NodeData& d, IXMLDOMNode** out);
HRESULT node_next(NodeData& d, IXMLDOMNode** out);
HRESULT node_owner(NodeData& d, IXMLDOMDocument** out);
HRESULT node_append(NodeData& d, IXMLDOMNode* child, IXMLDOMNode** out);
HRESULT node_remove(NodeData& d, IXMLDOMNode* child, IXMLDOMNode** out);
HRESULT node_get_text(NodeData& d, BSTR* out);
HRESULT node_put_text(NodeData& d, BSTR text);
HRESULT node_xml(NodeData& d, BSTR* out);

// IUnknown and IXMLDOMNode for a wrapper whose most derived interface is Itf.
template <class Itf>
class NodeImpl : public Itf, public NodeData {
public:
    NodeImpl() { self = this; }
    NodeImpl(const NodeImpl&) = delete;
    NodeImpl& operator=(const NodeImpl&) = delete;

    STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (iid == IID_XmlNodeData) {
            *ppv = static_cast<NodeData*>(this);
            return S_OK;  // borrowed (see IID_XmlNodeData)
        }
        if (iid == IID_IUnknown || iid == IID_IXMLDOMNode || answers(iid)) {
            *ppv = static_cast<Itf*>(this);
        } else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
    STDMETHODIMP_(ULONG) Release() override {
        // The only reference (a save's new elements mostly): no other holder can count with it,
        // so it goes without an interlocked step.
        ULONG left = refs_.load(std::memory_order_acquire) == 1 ? 0 : refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) {
            wrappers_gone().fetch_add(1, std::memory_order_relaxed);
            destroy();
        }
        return left;
    }

    STDMETHODIMP get_nodeName(BSTR* out) override { return node_name(*this, out); }
    STDMETHODIMP get_nodeType(DOMNodeType* out) override { return node_type(*this, out); }
    STDMETHODIMP get_parentNode(IXMLDOMNode** out) override { return node_parent(*this, out); }
    STDMETHODIMP get_childNodes(IXMLDOMNodeList** out) override { return node_children(*this, out); }
    STDMETHODIMP get_firstChild(IXMLDOMNode** out) override { return node_first(*this, out); }
    STDMETHODIMP get_lastChild(IXMLDOMNode** out) override { return node_last(*this, out); }
    STDMETHODIMP get_previousSibling(IXMLDOMNode** out) override { return node_previous(*this, out); }
    STDMETHODIMP get_nextSibling(IXMLDOMNode** out) override { return node_next(*this, out); }
    STDMETHODIMP get_ownerDocument(IXMLDOMDocument** out) override { return node_owner(*this, out); }
    STDMETHODIMP appendChild(IXMLDOMNode* child, IXMLDOMNode** out) override { return node_append(*this, child, out); }
    STDMETHODIMP removeChild(IXMLDOMNode* child, IXMLDOMNode** out) override { return node_remove(*this, child, out); }
    STDMETHODIMP get_text(BSTR* out) override { return node_get_text(*this, out); }
    STDMETHODIMP put_text(BSTR text) override { return node_put_text(*this, text); }
    STDMETHODIMP get_xml(BSTR* out) override { return node_xml(*this, out); }

protected:
    virtual ~NodeImpl() = default;
    // Interfaces beyond IUnknown and IXMLDOMNode.
    virtual bool answers(REFIID iid) const = 0;
    virtual void destroy() = 0;

private:
    std::atomic<ULONG> refs_{1};
};

class Document final : public NodeImpl<IXMLDOMDocument> {
public:
    Document();

    STDMETHODIMP get_documentElement(IXMLDOMElement** out) override;
    STDMETHODIMP putref_documentElement(IXMLDOMElement* element) override;
    STDMETHODIMP createElement(BSTR name, IXMLDOMElement** out) override;
    STDMETHODIMP createTextNode(BSTR data, IXMLDOMText** out) override;
    STDMETHODIMP loadXML(BSTR text, VARIANT_BOOL* ok) override;
    STDMETHODIMP load(VARIANT source, VARIANT_BOOL* ok) override;
    STDMETHODIMP save(VARIANT destination) override;
    STDMETHODIMP get_parseError(IXMLDOMParseError** out) override;
    STDMETHODIMP get_preserveWhiteSpace(VARIANT_BOOL* out) override;
    STDMETHODIMP put_preserveWhiteSpace(VARIANT_BOOL value) override;
    STDMETHODIMP get_maxElementDepth(LONG* out) override;
    STDMETHODIMP put_maxElementDepth(LONG value) override;

private:
    ~Document() override;
    bool answers(REFIID iid) const override { return iid == IID_IXMLDOMDocument; }
    void destroy() override { delete this; }
    // Makes `fresh` the document's tree; wrappers of the old one keep it as long as they live.
    void adopt(Tree* fresh);
    HRESULT finish_load(Tree* fresh, VARIANT_BOOL* ok);

    ParseOptions options_;
    ParseInfo last_error_;
};

}  // namespace xmldom
