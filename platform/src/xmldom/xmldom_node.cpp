// Node wrappers of the XML DOM and the tree they share: navigation, changes of children,
// elements with their attributes, text nodes, node lists.
#include <algorithm>
#include <new>

#include "platform/unknown_impl.h"
#include "xmldom_internal.h"

namespace xmldom {

const pugi::xml_node NodeHandle::none_;

// A thread's first call refills at once, as next and end both start at 0. If the counter is 0,
// that call gets 1 to 4096 (end is 4097), and the next block starts at 4097 whichever thread takes
// it. Relaxed order is enough because only the uniqueness of the numbers matters.
uint64_t next_stamp() {
    // Each thread takes the stamps in blocks, so that a save that adds a node a step pays one
    // shared count for every block rather than for every node; every stamp is still handed out
    // once (they are only ever compared for equality), and none is 0.
    constexpr uint64_t kBlock = 4096;
    static std::atomic<uint64_t> counter{0};
    thread_local uint64_t next [[gnu::tls_model("initial-exec")]] = 0;
    thread_local uint64_t end [[gnu::tls_model("initial-exec")]] = 0;
    if (next == end) {
        next = counter.fetch_add(kBlock, std::memory_order_relaxed) + 1;
        end = next + kBlock;
    }
    return next++;
}

// ---------------------------------------------------------------- tree

Tree::Tree() : stamp(next_stamp()) {}

// The spare blocks are raw memory whose wrappers were already destroyed in free_wrapper, so they
// are released without running a destructor.
Tree::~Tree() {
    for (size_t i = 0; i < spare_count; ++i) ::operator delete(spare_elements[i]);
}

// The parking node is an element put in front of the document's other children on first need. It
// must stay first: the navigation methods hide it by testing one end of the sibling list only.
Raw* Tree::parking_node() {
    if (!parking) parking = raw(doc.prepend_child(pugi::node_element));
    return parking;
}

// A node hung directly below a container is reported as having no parent. node_remove relies on
// this: it compares the result with its own node and so refuses such a child.
Raw* Tree::parent_of(Raw* n) const {
    Raw* p = raw(handle(n).parent());
    return (!p || is_container(p)) ? nullptr : p;
}

Raw* Tree::first_child_of(Raw* n) const {
    if (is_container(n)) return nullptr;
    Raw* c = raw(handle(n).first_child());
    if (c && c == parking) c = raw(handle(c).next_sibling());
    return c;
}

Raw* Tree::last_child_of(Raw* n) const {
    if (is_container(n)) return nullptr;
    Raw* c = raw(handle(n).last_child());
    // As the parking node comes first, finding it last means that it is the only child, so there
    // is nothing visible to return.
    return c == parking ? nullptr : c;
}

Raw* Tree::next_of(Raw* n) const {
    Raw* p = raw(handle(n).parent());
    // Nodes below a container have nothing in common but the place they were hung on, so they are
    // not shown as each other's siblings.
    if (!p || is_container(p)) return nullptr;
    return raw(handle(n).next_sibling());
}

Raw* Tree::previous_of(Raw* n) const {
    Raw* p = raw(handle(n).parent());
    if (!p || is_container(p)) return nullptr;
    Raw* s = raw(handle(n).previous_sibling());
    return s == parking ? nullptr : s;
}

// Tells whether a wrapper still points into the subtree of top, top included. detach and collect
// free nodes on a false answer, so a missed wrapper would be left with a dangling node.
bool Tree::subtree_has_wrappers(Raw* top) const {
    if (wrappers.empty()) return false;
    if (wrappers.contains(top)) return true;
    // With few wrappers it is cheaper to climb from each wrapped node and see whether the way up
    // meets top. That cost depends on depth, not on how large the subtree is.
    if (wrappers.size() <= 32) {
        bool found = false;
        wrappers.for_each_key([&](const Raw* key) {
            for (Raw* p = const_cast<Raw*>(key); p && !found; p = raw(handle(p).parent()))
                if (p == top) found = true;
        });
        return found;
    }
    // With many wrappers, the subtree is walked in document order and each node looked up, without
    // recursion, so deep nesting uses no stack.
    Raw* cur = top;
    for (;;) {
        if (wrappers.contains(cur)) return true;
        if (Raw* c = raw(handle(cur).first_child())) {
            cur = c;
            continue;
        }
        while (cur != top && !handle(cur).next_sibling()) cur = raw(handle(cur).parent());
        // Climbing back to top means that all below it has been seen. The test must come before
        // the step to the next sibling, which would otherwise leave the subtree.
        if (cur == top) return false;
        cur = raw(handle(cur).next_sibling());
    }
}

// A subtree that a wrapper still points into is moved below the parking node, which keeps its
// memory alive until collect finds the last wrapper gone. With no wrapper in it, it is freed here.
void Tree::detach(Raw* n) {
    if (subtree_has_wrappers(n)) handle(parking_node()).append_move(handle(n));
    else handle(n).parent().remove_child(handle(n));
    touch();
}

// Called when the wrapper of n has gone and has left the table. A detached subtree is freed as a
// whole: with wrappers on a parked a and its child b, dropping a's frees nothing, and dropping b's
// then frees both.
void Tree::collect(Raw* n) {
    if (!parking || !handle(parking).first_child()) return;
    Raw* top = n;
    for (;;) {
        Raw* p = raw(handle(top).parent());
        if (!p || p == root()) return;  // in the tree, or below an old tree's root
        if (p == parking) break;
        top = p;
    }
    if (!subtree_has_wrappers(top)) {
        handle(parking).remove_child(handle(top));
        touch();  // the freed nodes' addresses may come back as new nodes
    }
}

namespace {

// Of a tag as pugixml holds it (UTF-8) or of a name asked for (wide): the low byte of each unit,
// so that an ASCII name hashes alike in both.
template <class C>
uint32_t tag_hash(const C* s) {
    // The unsigned product simply wraps. Two names with the same hash do no harm, since indexed()
    // compares the names themselves after a hash match.
    uint32_t h = 2166136261u;
    for (; *s; ++s) h = (h ^ uint8_t(*s)) * 16777619u;
    return h;
}

}  // namespace

// Clears first on each element that has an earlier one with the same hash; entry() sets it to true
// beforehand. Hashes are compared, not names, so a collision may clear it needlessly. That only
// costs a scan in indexed(), while a flag still set proves that no earlier sibling has the name.
void ChildIndex::mark_firsts(std::vector<Child>& elements, std::vector<uint32_t>& scratch) {
    const size_t n = elements.size();
    // Comparing all pairs takes at most 496 steps for 32 elements and needs no extra memory.
    if (n <= 32) {
        for (size_t i = 1; i < n; ++i)
            for (size_t j = 0; j < i; ++j)
                if (elements[j].hash == elements[i].hash) {
                    elements[i].first = false;
                    break;
                }
        return;
    }
    // Many children (a collection's items): the hashes that occur more than once, sorted.
    scratch.clear();
    for (const Child& c : elements) scratch.push_back(c.hash);
    std::sort(scratch.begin(), scratch.end());
    size_t kept = 0;
    // Keeps one copy of each repeated hash, in place: sorted 3 5 5 5 9 9 becomes 5 9. The write
    // position never passes the read position, so no unread value is lost.
    for (size_t i = 1; i < n; ++i)
        if (scratch[i] == scratch[i - 1] && (kept == 0 || scratch[kept - 1] != scratch[i])) scratch[kept++] = scratch[i];
    scratch.resize(kept);
    if (scratch.empty()) return;
    for (size_t i = 0; i < n; ++i) {
        // Only elements with a repeated hash need the search for an earlier twin. In a collection
        // whose items all share one name, that search ends at the first item, so the pass stays
        // short.
        if (!std::binary_search(scratch.begin(), scratch.end(), elements[i].hash)) continue;
        for (size_t j = 0; j < i; ++j)
            if (elements[j].hash == elements[i].hash) {
                elements[i].first = false;
                break;
            }
    }
}

// Finds the slot of a parent, trying the one used last before the others; on a miss it takes over
// the slot with the lowest use count. The stamp is part of the key because a changed tree may have
// other children below the same address. fresh tells the caller that the slot must be filled.
template <size_t N>
size_t ChildIndex::slot_for(SlotKey (&keys)[N], size_t& last, const Tree& tree, Raw* parent, bool& fresh) {
    fresh = false;
    if (keys[last].parent == parent && keys[last].stamp == tree.stamp) return last;
    size_t oldest = 0;
    for (size_t k = 0; k < N; ++k) {
        if (keys[k].parent == parent && keys[k].stamp == tree.stamp) return last = k;
        if (keys[k].used < keys[oldest].used) oldest = k;
    }
    fresh = true;
    keys[oldest].parent = parent;
    keys[oldest].stamp = tree.stamp;
    return last = oldest;
}

ChildIndex::Entry* ChildIndex::entry(const Tree& tree, Raw* parent) {
    bool fresh;
    const size_t slot = slot_for(entry_keys_, last_entry_, tree, parent, fresh);
    Entry* e = &entries_[slot];
    if (fresh) {
        // Filling the list can throw std::bad_alloc. With the parent cleared until the end, a
        // half-filled list cannot be taken for a complete one by a later look-up.
        entry_keys_[slot].parent = nullptr;  // until its children are listed
        e->next = 0;
        e->elements.clear();
        Raw* first = tree.first_child_of(parent);
        pugi::xml_node c = handle(first);
        for (pugi::xml_node_type t; (t = c.type()) != pugi::node_null; c = c.next_sibling())
            if (t == pugi::node_element) e->elements.push_back(Child{tag_hash(c.name()), true, c});
        mark_firsts(e->elements, scratch_);
        entry_keys_[slot].parent = parent;
    }
    // The rising clock gives the most recently used slot the highest number, which is what
    // slot_for compares when it has to evict one.
    entry_keys_[slot].used = ++clock_;
    return e;
}

// Returns the first child element of that name. A cursor remembers the element after the last hit,
// so a caller reading children in document order finds each with one comparison.
pugi::xml_node ChildIndex::indexed(const Tree& tree, Raw* parent, const wchar_t* name, uint32_t h) {
    Entry* e = entry(tree, parent);
    if (e->next < e->elements.size()) {
        const Child& c = e->elements[e->next];
        // Without the test of first, a later namesake at the cursor would be returned. For
        // children a, b, a, asking for a, b and a again leaves the cursor on the second a; its
        // flag is clear, so the scan below returns the first one.
        if (c.hash == h && c.first && utf8_equals(c.node.name(), name)) {
            ++e->next;
            return c.node;
        }
    }
    for (size_t k = 0; k < e->elements.size(); ++k) {
        const Child& c = e->elements[k];
        if (c.hash == h && utf8_equals(c.node.name(), name)) {
            e->next = k + 1;
            return c.node;
        }
    }
    return handle(nullptr);
}

// Empty and non-ASCII names are left to the caller, as the low-byte hash of a wide name matches
// that of the UTF-8 name for ASCII only.
ChildIndex::Found ChildIndex::find(const Tree& tree, Raw* parent, const wchar_t* name, pugi::xml_node* found) {
    if (!*name) return kNotAscii;
    uint32_t wide = 0;
    // OR-ing the units together lets one test cover them all: the result reaches 0x80 exactly when
    // some unit does. For 0x6E and 0xE9 it is 0xEF, so the name is turned down.
    for (const wchar_t* s = name; *s; ++s) wide |= uint32_t(*s);
    if (wide >= 0x80) return kNotAscii;
    *found = indexed(tree, parent, name, tag_hash(name));
    return found->type() == pugi::node_null ? kNone : kFound;
}

// ---------------------------------------------------------------- wrappers

namespace {

// Base of the node wrappers other than the document. Construction takes no references and
// registers nothing; attach() does both and destroy() undoes them, so a wrapper that was never
// attached can simply be deleted.
template <class Itf>
class Wrapper : public NodeImpl<Itf> {
public:
    Wrapper(Document* d, Tree* t, Raw* n) {
        this->node = n;
        this->tree = t;
        this->doc = d;
    }
    // Registers the wrapper once it is fully built. The wrappers of a tree hold it and its
    // document together, by one reference each, taken by the first and dropped by the last: they
    // are counted with the table of wrappers, which is only ever changed by one caller at a time.
    void attach() {
        Tree* t = this->tree;
        // The insert may throw, so it precedes the counting: on failure no count or reference has
        // changed and make() only has to delete the wrapper.
        t->wrappers.insert(this->node, this);
        if (t->node_wrappers++ == 0) {
            t->add_ref();
            this->doc->AddRef();
        }
    }

protected:
    // The order matters. The members are copied first because free_wrapper ends this object's
    // life; the table entry goes before collect, which would otherwise find this wrapper and keep
    // the nodes; and the references are dropped last, as collect and free_wrapper still use the
    // tree.
    void destroy() override {
        Tree* t = this->tree;
        Document* d = this->doc;
        Raw* n = this->node;
        t->wrappers.erase(n);
        free_wrapper(t);
        t->collect(n);
        if (--t->node_wrappers == 0) {
            d->Release();
            t->release();
        }
    }
    // Deletes the wrapper, which the tree t no longer knows.
    virtual void free_wrapper(Tree* t) { delete this; }
};

class Element final : public Wrapper<IXMLDOMElement> {
public:
    using Wrapper::Wrapper;

    // Made in the tree's spare memory when it has some.
    static Element* make(Document* d, Tree* t, Raw* n) {
        // The spare blocks came from this same allocation with this same size, and the class is
        // final, so each fits a new element wrapper. A null result is passed on by make() as a
        // failure.
        void* block = t->spare_count ? t->spare_elements[--t->spare_count] : ::operator new(sizeof(Element), std::nothrow);
        return block ? new (block) Element(d, t, n) : nullptr;
    }

    STDMETHODIMP get_tagName(BSTR* out) override { return node_name(*this, out); }

    STDMETHODIMP getAttribute(BSTR name, VARIANT* value) override {
        if (!value) return E_POINTER;
        // Set before the other checks, so that the caller has a valid VARIANT to clear even on
        // S_FALSE or an error. The type becomes VT_BSTR only once the string exists.
        value->vt = VT_NULL;
        if (!name || !*name) return E_INVALIDARG;
        try {
            Utf8Arg key(name);
            pugi::xml_attribute a = handle(node).attribute(key.c_str());
            if (!a) return S_FALSE;
            BSTR text = bstr_from_utf8(a.value());
            if (!text) return E_OUTOFMEMORY;
            value->vt = VT_BSTR;
            value->bstrVal = text;
            return S_OK;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

    STDMETHODIMP setAttribute(BSTR name, VARIANT value) override {
        if (!is_xml_name(name)) return E_INVALIDARG;
        VARIANT converted;
        // VT_EMPTY marks that nothing was converted. Strings from the caller are used where they
        // are and stay the caller's; only a converted value is ours to clear.
        converted.vt = VT_EMPTY;
        const wchar_t* text = nullptr;
        if (value.vt == VT_BSTR) {
            text = value.bstrVal;
        } else if (value.vt == (VT_BSTR | VT_BYREF) && value.pbstrVal) {
            text = *value.pbstrVal;
        } else {
            // Other types become text here, such as a VT_I4 of 42 the string "42". A failed
            // conversion returns before the element is touched.
            HRESULT hr = VariantChangeType(&converted, &value, 0, VT_BSTR);
            if (FAILED(hr)) return hr;
            text = converted.bstrVal;
        }
        HRESULT hr = S_OK;
        try {
            Utf8Arg key(name);
            Utf8Arg data(text);
            pugi::xml_node el = handle(node);
            // Both arguments have been converted to UTF-8 by now, so running out of memory there
            // leaves the attributes unchanged.
            tree->forget_attributes(node);
            pugi::xml_attribute a = el.attribute(key.c_str());
            if (!a) a = el.append_attribute(key.c_str());
            if (!a || !a.set_value(data.c_str(), data.size())) hr = E_OUTOFMEMORY;
        } catch (const std::bad_alloc&) {
            hr = E_OUTOFMEMORY;
        }
        // Reached after success and after a caught exception alike, so the converted string is
        // freed on both ways out.
        if (converted.vt != VT_EMPTY) VariantClear(&converted);
        return hr;
    }

    STDMETHODIMP removeAttribute(BSTR name) override {
        if (!name || !*name) return E_INVALIDARG;
        try {
            Utf8Arg key(name);
            tree->forget_attributes(node);
            return handle(node).remove_attribute(key.c_str()) ? S_OK : S_FALSE;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

private:
    bool answers(REFIID iid) const override { return iid == IID_IXMLDOMElement; }
    // The memory stays for the tree's next element wrapper (see make).
    void free_wrapper(Tree* t) override {
        // The address is saved and the destructor run by hand, which leaves a bare block to keep.
        // No member may be used after that, which is why the tree comes in as an argument. Beyond
        // kSpareElements blocks the memory is given back.
        void* const block = this;
        this->~Element();
        if (t->spare_count < Tree::kSpareElements) t->spare_elements[t->spare_count++] = block;
        else ::operator delete(block);
    }
};

// Text, CDATA sections and comments.
class CharData final : public Wrapper<IXMLDOMText> {
public:
    using Wrapper::Wrapper;

    STDMETHODIMP get_data(BSTR* out) override {
        if (!out) return E_POINTER;
        *out = bstr_from_utf8(handle(node).value());
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    STDMETHODIMP put_data(BSTR data) override { return node_put_text(*this, data); }
    STDMETHODIMP get_length(LONG* out) override {
        if (!out) return E_POINTER;
        const char* v = handle(node).value();
        *out = count_code_points(v, std::strlen(v));
        return S_OK;
    }

private:
    // Comments share this class but are not text nodes: they answer for IXMLDOMCharacterData and
    // refuse IXMLDOMText.
    bool answers(REFIID iid) const override {
        if (iid == IID_IXMLDOMCharacterData) return true;
        return iid == IID_IXMLDOMText && handle(node).type() != pugi::node_comment;
    }
};

// Processing instructions and the declaration.
class OtherNode final : public Wrapper<IXMLDOMNode> {
public:
    using Wrapper::Wrapper;

private:
    bool answers(REFIID) const override { return false; }
};

template <class W>
IXMLDOMNode* make(Document* doc, Tree* tree, Raw* n) {
    W* w;
    if constexpr (std::is_same_v<W, Element>) w = Element::make(doc, tree, n);
    else w = new (std::nothrow) W(doc, tree, n);
    if (!w) return nullptr;
    try {
        w->attach();
    } catch (const std::bad_alloc&) {
        delete w;  // never registered: nothing else to undo
        return nullptr;
    }
    return w;
}

// Hands out the wrapper of n: S_FALSE and NULL when there is none.
HRESULT give(NodeData& d, Raw* n, IXMLDOMNode** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!n) return S_FALSE;
    *out = wrap(d.doc, d.tree, n);
    if (*out) return S_OK;
    // wrap() returns null for a container as well as for failed memory; a container counts as no
    // node at all.
    return d.tree->is_container(n) ? S_FALSE : E_OUTOFMEMORY;
}

// The document is a NodeData itself, so the cast compares the addresses of the same base on both
// sides.
bool is_document(const NodeData& d) { return static_cast<const NodeData*>(d.doc) == &d; }

}  // namespace

IXMLDOMNode* wrap(Document* doc, Tree* tree, Raw* n) {
    if (!n || tree->is_container(n)) return nullptr;
    // A node has at most one wrapper at a time, so asking twice gives the same pointer, with one
    // more reference for the new holder.
    if (NodeData* known = tree->wrappers.find(n)) {
        known->self->AddRef();
        return known->self;
    }
    switch (handle(n).type()) {
    case pugi::node_element:
        return make<Element>(doc, tree, n);
    case pugi::node_pcdata:
    case pugi::node_cdata:
    case pugi::node_comment:
        return make<CharData>(doc, tree, n);
    case pugi::node_pi:
    case pugi::node_declaration:
    case pugi::node_doctype:
        return make<OtherNode>(doc, tree, n);
    default:
        return nullptr;  // a document root is wrapped by its document only
    }
}

// An object that does not know this interface id gives null, which node_append and node_remove
// report as E_INVALIDARG.
NodeData* data_of(IUnknown* p) {
    void* out = nullptr;
    if (!p || FAILED(p->QueryInterface(IID_XmlNodeData, &out))) return nullptr;
    return static_cast<NodeData*>(out);
}

// ---------------------------------------------------------------- IXMLDOMNode

HRESULT node_name(NodeData& d, BSTR* out) {
    if (!out) return E_POINTER;
    pugi::xml_node n = handle(d.node);
    const char* name;
    switch (n.type()) {
    case pugi::node_element:
    case pugi::node_pi:
    case pugi::node_declaration: name = n.name(); break;
    case pugi::node_pcdata: name = "#text"; break;
    case pugi::node_cdata: name = "#cdata-section"; break;
    case pugi::node_comment: name = "#comment"; break;
    case pugi::node_document: name = "#document"; break;
    // pugixml keeps the text of a doctype as the node's value and gives it no name.
    case pugi::node_doctype: name = n.value(); break;
    default: name = ""; break;
    }
    *out = bstr_from_utf8(name);
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT node_type(NodeData& d, DOMNodeType* out) {
    if (!out) return E_POINTER;
    switch (handle(d.node).type()) {
    case pugi::node_element: *out = NODE_ELEMENT; break;
    case pugi::node_pcdata: *out = NODE_TEXT; break;
    case pugi::node_cdata: *out = NODE_CDATA_SECTION; break;
    case pugi::node_comment: *out = NODE_COMMENT; break;
    case pugi::node_pi:
    case pugi::node_declaration: *out = NODE_PROCESSING_INSTRUCTION; break;
    case pugi::node_document: *out = NODE_DOCUMENT; break;
    case pugi::node_doctype: *out = NODE_DOCUMENT_TYPE; break;
    default: *out = NODE_INVALID; break;
    }
    return S_OK;
}

HRESULT node_parent(NodeData& d, IXMLDOMNode** out) {
    if (!out) return E_POINTER;
    if (is_document(d)) {
        *out = nullptr;
        return S_FALSE;
    }
    return give(d, d.tree->parent_of(d.node), out);
}

HRESULT node_children(NodeData& d, IXMLDOMNodeList** out) { return new_node_list(&d, out); }
HRESULT node_first(NodeData& d, IXMLDOMNode** out) { return give(d, d.tree->first_child_of(d.node), out); }
HRESULT node_last(NodeData& d, IXMLDOMNode** out) { return give(d, d.tree->last_child_of(d.node), out); }
HRESULT node_previous(NodeData& d, IXMLDOMNode** out) { return give(d, d.tree->previous_of(d.node), out); }
HRESULT node_next(NodeData& d, IXMLDOMNode** out) { return give(d, d.tree->next_of(d.node), out); }

HRESULT node_owner(NodeData& d, IXMLDOMDocument** out) {
    if (!out) return E_POINTER;
    Document* const doc = d.doc;
    if (is_document(d) || !doc) {
        *out = nullptr;
        return S_FALSE;
    }
    *out = doc;
    doc->AddRef();
    return S_OK;
}

// All checks come before the move, so a refused call leaves the tree as it was.
HRESULT node_append(NodeData& d, IXMLDOMNode* child, IXMLDOMNode** out) {
    if (out) *out = nullptr;
    NodeData* const c = data_of(child);
    if (!c) return E_INVALIDARG;
    // Both must match: a wrapper can still belong to a tree its document no longer uses, and
    // pugixml moves nodes only within one document.
    if (c->doc != d.doc || c->tree != d.tree) return E_INVALIDARG;
    Tree* t = d.tree;
    pugi::xml_node parent = handle(d.node);
    pugi::xml_node moved = handle(c->node);
    if (parent.type() != pugi::node_element && parent.type() != pugi::node_document) return E_FAIL;
    switch (moved.type()) {
    case pugi::node_element:
        if (parent.type() == pugi::node_document) {
            // The walk goes through the tree's own navigation because the parking node is an
            // element too and would count as a second root. Skipping the child itself allows the
            // present root to be moved to the end.
            for (Raw* k = t->first_child_of(d.node); k; k = t->next_of(k))
                if (handle(k).type() == pugi::node_element && k != c->node) return E_INVALIDARG;  // one root only
        }
        break;
    case pugi::node_pcdata:
    case pugi::node_cdata:
        if (parent.type() == pugi::node_document) return E_INVALIDARG;
        break;
    case pugi::node_comment:
    case pugi::node_pi:
        break;
    default:
        return E_INVALIDARG;  // documents, the declaration
    }
    // The climb starts at the new parent itself, so appending a node to itself is refused as well
    // as appending it to a descendant.
    for (Raw* p = d.node; p; p = raw(handle(p).parent()))
        if (p == c->node) return E_INVALIDARG;  // would hang a node below itself
    // The move relinks the node without copying it, so wrappers in its subtree stay valid. It also
    // takes the node from its former place, whether in the document or below the parking node.
    if (!parent.append_move(moved)) return E_OUTOFMEMORY;
    t->touch();
    if (out) {
        *out = c->self;
        c->self->AddRef();
    }
    return S_OK;
}

HRESULT node_remove(NodeData& d, IXMLDOMNode* child, IXMLDOMNode** out) {
    if (out) *out = nullptr;
    NodeData* const c = data_of(child);
    if (!c) return E_INVALIDARG;
    if (c->doc != d.doc || c->tree != d.tree || d.tree->parent_of(c->node) != d.node) return E_INVALIDARG;
    if (handle(c->node).type() == pugi::node_declaration || handle(c->node).type() == pugi::node_doctype) return E_FAIL;
    // The child has a wrapper, the one passed in, so it is parked without asking
    // subtree_has_wrappers. collect frees it when the last wrapper in its subtree goes, unless it
    // was appended again.
    if (!handle(d.tree->parking_node()).append_move(handle(c->node))) return E_OUTOFMEMORY;
    d.tree->touch();
    if (out) {
        *out = c->self;
        c->self->AddRef();
    }
    return S_OK;
}

HRESULT node_get_text(NodeData& d, BSTR* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    pugi::xml_node n = handle(d.node);
    try {
        switch (n.type()) {
        case pugi::node_element:
        case pugi::node_document: {
            // Common case first: an element holding one text node.
            pugi::xml_node only = n.first_child();
            // An empty element or one with a single text node needs no joined string, so its value
            // is converted directly.
            if (n.type() == pugi::node_element && (!only || (only.type() == pugi::node_pcdata && !only.next_sibling()))) {
                *out = bstr_from_utf8(only ? only.value() : "");
                break;
            }
            std::string text;
            Raw* top = d.node;
            // Starting with first_child_of keeps parked text out of a document's result. Further
            // down plain pugixml steps will do, as the parking node occurs only directly below the
            // root.
            Raw* cur = d.tree->first_child_of(top);
            while (cur) {
                pugi::xml_node k = handle(cur);
                // Only text and CDATA contribute, at any depth and in document order: an element a
                // holding x, a child b holding y, a comment and z gives xyz.
                if (k.type() == pugi::node_pcdata || k.type() == pugi::node_cdata) text += k.value();
                if (Raw* c = raw(k.first_child())) {
                    cur = c;
                    continue;
                }
                while (cur != top && !handle(cur).next_sibling()) cur = raw(handle(cur).parent());
                cur = cur == top ? nullptr : raw(handle(cur).next_sibling());
            }
            *out = bstr_from_utf8(text.data(), text.size());
            break;
        }
        // The declaration's text is rebuilt from its attributes, for example version="1.0"
        // encoding="UTF-8", with one space between them.
        case pugi::node_declaration: {
            std::string text;
            for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
                if (!text.empty()) text += ' ';
                text.append(a.name()).append("=\"").append(a.value()).append("\"");
            }
            *out = bstr_from_utf8(text.data(), text.size());
            break;
        }
        default:
            *out = bstr_from_utf8(n.value());
            break;
        }
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT node_put_text(NodeData& d, BSTR text) {
    pugi::xml_node n = handle(d.node);
    try {
        // Converted before any child is removed, so that a failure here leaves the old content in
        // place.
        Utf8Arg value(text);
        switch (n.type()) {
        case pugi::node_element: {
            while (Raw* c = raw(n.first_child())) d.tree->detach(c);
            // Empty text leaves the element without children rather than with an empty text node.
            if (!value.empty()) {
                pugi::xml_node t = n.append_child(pugi::node_pcdata);
                if (!t || !t.set_value(value.c_str(), value.size())) return E_OUTOFMEMORY;
            }
            // Needed even though detach touches the tree: the text node was added after that, and
            // an element without children never reached detach.
            d.tree->touch();
            return S_OK;
        }
        // The stamp stays as it is, since node lists and the child index depend on which nodes
        // there are and in what order, not on their values.
        case pugi::node_pcdata:
        case pugi::node_cdata:
        case pugi::node_comment:
        case pugi::node_pi:
            return n.set_value(value.c_str(), value.size()) ? S_OK : E_OUTOFMEMORY;
        default:
            return E_FAIL;  // the document, the declaration
        }
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT node_xml(NodeData& d, BSTR* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    try {
        *out = to_xml(d.tree, d.node);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return *out ? S_OK : E_OUTOFMEMORY;
}

// ---------------------------------------------------------------- node list

namespace {

// A live view of a node's children that remembers where the last look-up ended, so walking the
// list by index costs one step per item while nothing changes.
class NodeList : public IXMLDOMNodeList {
public:
    using Interfaces = InterfaceList<IXMLDOMNodeList>;

    // The reference keeps the parent's data and node alive for as long as the list exists; the
    // destructor gives it back.
    explicit NodeList(NodeData* parent) : parent_(parent) { parent_->self->AddRef(); }

    STDMETHODIMP get_item(LONG index, IXMLDOMNode** out) override { return give(*parent_, item(index), out); }

    STDMETHODIMP get_length(LONG* out) override {
        if (!out) return E_POINTER;
        refresh();
        if (length_ < 0) {
            LONG n = 0;
            for (Raw* c = parent_->tree->first_child_of(parent_->node); c; c = parent_->tree->next_of(c)) ++n;
            length_ = n;
        }
        *out = length_;
        return S_OK;
    }

    STDMETHODIMP nextNode(IXMLDOMNode** out) override {
        if (!out) return E_POINTER;
        HRESULT hr = give(*parent_, item(next_), out);
        // Moves on only after a node was handed out, so a call at the end or one short of memory
        // can be repeated. The position is an index, not a node: if a is read from a, b, c and
        // then removed, the next call gives index 1 of b, c, which is c.
        if (hr == S_OK) ++next_;
        return hr;
    }

    STDMETHODIMP reset() override {
        next_ = 0;
        return S_OK;
    }

protected:
    ~NodeList() { parent_->self->Release(); }

private:

    // Drops what was remembered when the parent has another tree or the tree has changed. at_node_
    // may point to freed memory by then, so each look-up has to call this first.
    void refresh() {
        Tree* t = parent_->tree;
        if (t == tree_ && t->stamp == stamp_) return;
        tree_ = t;
        stamp_ = t->stamp;
        length_ = -1;
        at_index_ = -1;
        at_node_ = nullptr;
    }

    Raw* item(LONG index) {
        refresh();
        if (index < 0 || (length_ >= 0 && index >= length_)) return nullptr;
        Tree* t = parent_->tree;
        Raw* n;
        LONG k;
        // Walks on from the remembered node when the index is not before it: from 5 to 7 takes two
        // steps, while 3 starts again at the first child.
        if (at_index_ >= 0 && index >= at_index_) {
            n = at_node_;
            k = at_index_;
        } else {
            n = t->first_child_of(parent_->node);
            k = 0;
        }
        while (n && k < index) {
            n = t->next_of(n);
            ++k;
        }
        // A look-up past the end keeps the earlier spot, so the next one can still start from
        // there.
        if (n) {
            at_index_ = index;
            at_node_ = n;
        }
        return n;
    }

    NodeData* parent_;
    Tree* tree_ = nullptr;
    uint64_t stamp_ = 0;
    // Here -1 means not counted yet, and in at_index_ that no node is remembered; at_node_ is
    // valid only while at_index_ is 0 or more.
    LONG length_ = -1;
    LONG at_index_ = -1;
    Raw* at_node_ = nullptr;
    LONG next_ = 0;
};

}  // namespace

// Asks the index first. A name it cannot handle, or a lack of memory while it builds its list,
// leads to the plain walk below, which needs no list of its own.
bool find_child_node(Tree& t, Raw* parent, const wchar_t* name, pugi::xml_node* found) {
    try {
        const ChildIndex::Found known = t.child_index.find(t, parent, name, found);
        if (known != ChildIndex::kNotAscii) return known == ChildIndex::kFound;
    } catch (const std::bad_alloc&) {
    }
    // The siblings of a visible first child are all visible: only the root's first is hidden.
    for (Raw* c = t.first_child_of(parent); c; c = raw(handle(c).next_sibling()))
        if (handle(c).type() == pugi::node_element && utf8_equals(handle(c).name(), name)) {
            *found = handle(c);
            return true;
        }
    return false;
}

HRESULT new_node_list(NodeData* parent, IXMLDOMNodeList** out) {
    if (!out) return E_POINTER;
    *out = new (std::nothrow) UnknownImpl<NodeList>(parent);
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace xmldom

// Reads the text of the first child without making a wrapper for it. Only that child counts: if an
// element or comment comes before the text, the result is S_FALSE with a null string.
STDAPI XmlDomFirstTextData(IXMLDOMNode* node, BSTR* data) {
    using namespace xmldom;
    if (!data) return E_POINTER;
    *data = nullptr;
    if (!node) return E_POINTER;
    NodeData* const d = data_of(node);
    if (!d) return E_NOINTERFACE;
    Raw* c = d->tree->first_child_of(d->node);
    if (!c) return S_FALSE;
    pugi::xml_node n = handle(c);
    if (n.type() != pugi::node_pcdata && n.type() != pugi::node_cdata) return S_FALSE;
    *data = bstr_from_utf8(n.value());
    return *data ? S_OK : E_OUTOFMEMORY;
}
