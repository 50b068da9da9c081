// Another DOM: the nodes of one of our documents behind wrappers of their own that forward the
// DOM interfaces and answer nothing else, so that every read and write of the persistence code
// goes the COM way, as it goes for another implementation. What the record writes and reads that
// way must be what it writes and reads through our own DOM's shortcuts.
#include "xml_dom_test_support.h"

#include <atomic>

namespace xmltest {

namespace {

// Gives a new wrapper with one reference that belongs to the caller; the wrapper adds its own
// reference to inner and does not take over the caller's. Nodes are wrapped on their way out of
// the inner document by Out and unwrapped on their way in by Unwrap. It is declared ahead because
// Out needs it, while the wrapper classes it creates need Out.
IXMLDOMNode* Wrap(IXMLDOMNode* inner);

// What every wrapper holds: the node it stands for.
struct Foreign {
    virtual IXMLDOMNode* Inner() = 0;

protected:
    // Protected and not virtual, so that no wrapper can be deleted through this base; Release
    // alone ends its life.
    ~Foreign() = default;
};

// The node a wrapper stands for, or the node itself.
IXMLDOMNode* Unwrap(IXMLDOMNode* node) {
    auto* foreign = dynamic_cast<Foreign*>(node);
    return foreign ? foreign->Inner() : node;
}

template <class I>
HRESULT Out(HRESULT hr, IXMLDOMNode* inner, I** out) {
    // Callers hand a null output pointer on to the inner call, so there is no node to release here
    // and the inner result stands as it is.
    if (!out) return hr;
    *out = inner ? static_cast<I*>(Wrap(inner)) : nullptr;
    if (inner) inner->Release();
    return hr;
}

// IUnknown for a wrapper whose interface is Itf; it answers IUnknown and what Answers takes.
template <class Itf>
class Unknown : public Itf {
public:
    // Every accepted interface is answered with the same pointer, which works because Itf derives
    // from all of them. It also gives each wrapper one stable IUnknown.
    STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (iid != IID_IUnknown && !Answers(iid)) return E_NOINTERFACE;
        *ppv = static_cast<Itf*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override {
        // The count is copied first, since refs_ is gone after the deletion.
        const ULONG left = --refs_;
        if (!left) delete this;
        return left;
    }

protected:
    virtual ~Unknown() = default;
    virtual bool Answers(REFIID iid) const = 0;

private:
    // Starts at 1 for the creator, who must therefore attach the pointer or hand it on without
    // another AddRef.
    std::atomic<ULONG> refs_{1};
};

// Forwards what all nodes have in common. Names, types and texts pass straight through, while
// every node that comes back is wrapped, so a caller walking the tree never leaves the wrappers.
template <class Itf>
class Node : public Unknown<Itf>, public Foreign {
public:
    explicit Node(IXMLDOMNode* inner) : inner_(inner) {}
    IXMLDOMNode* Inner() override { return inner_; }

    STDMETHODIMP get_nodeName(BSTR* out) override { return inner_->get_nodeName(out); }
    STDMETHODIMP get_nodeType(DOMNodeType* out) override { return inner_->get_nodeType(out); }
    STDMETHODIMP get_parentNode(IXMLDOMNode** out) override { return Step(&IXMLDOMNode::get_parentNode, out); }
    STDMETHODIMP get_childNodes(IXMLDOMNodeList** out) override;
    STDMETHODIMP get_firstChild(IXMLDOMNode** out) override { return Step(&IXMLDOMNode::get_firstChild, out); }
    STDMETHODIMP get_lastChild(IXMLDOMNode** out) override { return Step(&IXMLDOMNode::get_lastChild, out); }
    STDMETHODIMP get_previousSibling(IXMLDOMNode** out) override { return Step(&IXMLDOMNode::get_previousSibling, out); }
    STDMETHODIMP get_nextSibling(IXMLDOMNode** out) override { return Step(&IXMLDOMNode::get_nextSibling, out); }
    STDMETHODIMP get_ownerDocument(IXMLDOMDocument** out) override {
        IXMLDOMDocument* inner = nullptr;
        // A null output pointer is passed on as null, so the caller gets the inner node's own
        // answer to it.
        const HRESULT hr = inner_->get_ownerDocument(out ? &inner : nullptr);
        return Out(hr, inner, out);
    }
    STDMETHODIMP appendChild(IXMLDOMNode* child, IXMLDOMNode** out) override {
        IXMLDOMNode* inner = nullptr;
        // The inner document must get its own node, not the wrapper, as the child to insert.
        const HRESULT hr = inner_->appendChild(Unwrap(child), out ? &inner : nullptr);
        return Out(hr, inner, out);
    }
    STDMETHODIMP removeChild(IXMLDOMNode* child, IXMLDOMNode** out) override {
        IXMLDOMNode* inner = nullptr;
        const HRESULT hr = inner_->removeChild(Unwrap(child), out ? &inner : nullptr);
        return Out(hr, inner, out);
    }
    STDMETHODIMP get_text(BSTR* out) override { return inner_->get_text(out); }
    STDMETHODIMP put_text(BSTR text) override { return inner_->put_text(text); }
    STDMETHODIMP get_xml(BSTR* out) override { return inner_->get_xml(out); }

protected:
    bool Answers(REFIID iid) const final { return iid == IID_IXMLDOMNode || Also(iid); }
    // Interfaces beyond IXMLDOMNode.
    virtual bool Also(REFIID iid) const = 0;
    // Asks the inner node for a further interface; the pointer stays empty if the node does not
    // have it.
    template <class I>
    CComPtr<I> As() const {
        CComPtr<I> p;
        inner_->QueryInterface(::uuidof<I>(), reinterpret_cast<void**>(&p));
        return p;
    }

    CComPtr<IXMLDOMNode> inner_;

private:
    // Shared by the navigation getters, which differ only in the method called. The raw pointer is
    // used because the smart pointer has no ->* operator.
    HRESULT Step(HRESULT (STDMETHODCALLTYPE IXMLDOMNode::*step)(IXMLDOMNode**), IXMLDOMNode** out) {
        IXMLDOMNode* inner = nullptr;
        const HRESULT hr = (inner_.p->*step)(out ? &inner : nullptr);
        return Out(hr, inner, out);
    }
};

// The calls use the result of As without a test, which holds because Wrap makes this class for
// element nodes only.
class Element final : public Node<IXMLDOMElement> {
public:
    using Node::Node;
    STDMETHODIMP get_tagName(BSTR* out) override { return As<IXMLDOMElement>()->get_tagName(out); }
    STDMETHODIMP getAttribute(BSTR name, VARIANT* value) override { return As<IXMLDOMElement>()->getAttribute(name, value); }
    STDMETHODIMP setAttribute(BSTR name, VARIANT value) override { return As<IXMLDOMElement>()->setAttribute(name, value); }
    STDMETHODIMP removeAttribute(BSTR name) override { return As<IXMLDOMElement>()->removeAttribute(name); }

private:
    bool Also(REFIID iid) const override { return iid == IID_IXMLDOMElement; }
};

// Stands for text, CDATA sections and comments alike, so it works through IXMLDOMCharacterData,
// which the three share.
class Text final : public Node<IXMLDOMText> {
public:
    using Node::Node;
    STDMETHODIMP get_data(BSTR* out) override { return As<IXMLDOMCharacterData>()->get_data(out); }
    STDMETHODIMP put_data(BSTR data) override { return As<IXMLDOMCharacterData>()->put_data(data); }
    STDMETHODIMP get_length(LONG* out) override { return As<IXMLDOMCharacterData>()->get_length(out); }

private:
    bool Also(REFIID iid) const override {
        if (iid == IID_IXMLDOMCharacterData) return true;
        // Asks the inner node, so a wrapped comment does not pass for a text node when its inner
        // node is none.
        return iid == IID_IXMLDOMText && As<IXMLDOMText>();
    }
};

class Document final : public Node<IXMLDOMDocument> {
public:
    using Node::Node;
    STDMETHODIMP get_documentElement(IXMLDOMElement** out) override {
        IXMLDOMElement* inner = nullptr;
        const HRESULT hr = D()->get_documentElement(out ? &inner : nullptr);
        return Out(hr, inner, out);
    }
    STDMETHODIMP putref_documentElement(IXMLDOMElement* element) override {
        // The downcast holds because the argument is an element, and so is the node its wrapper
        // stands for.
        return D()->putref_documentElement(static_cast<IXMLDOMElement*>(Unwrap(element)));
    }
    STDMETHODIMP createElement(BSTR name, IXMLDOMElement** out) override {
        IXMLDOMElement* inner = nullptr;
        const HRESULT hr = D()->createElement(name, out ? &inner : nullptr);
        return Out(hr, inner, out);
    }
    STDMETHODIMP createTextNode(BSTR data, IXMLDOMText** out) override {
        IXMLDOMText* inner = nullptr;
        const HRESULT hr = D()->createTextNode(data, out ? &inner : nullptr);
        return Out(hr, inner, out);
    }
    STDMETHODIMP loadXML(BSTR text, VARIANT_BOOL* ok) override { return D()->loadXML(text, ok); }
    STDMETHODIMP load(VARIANT source, VARIANT_BOOL* ok) override { return D()->load(source, ok); }
    STDMETHODIMP save(VARIANT destination) override { return D()->save(destination); }
    // A parse error is not a node, so it is handed out unwrapped.
    STDMETHODIMP get_parseError(IXMLDOMParseError** out) override { return D()->get_parseError(out); }
    STDMETHODIMP get_preserveWhiteSpace(VARIANT_BOOL* out) override { return D()->get_preserveWhiteSpace(out); }
    STDMETHODIMP put_preserveWhiteSpace(VARIANT_BOOL value) override { return D()->put_preserveWhiteSpace(value); }
    STDMETHODIMP get_maxElementDepth(LONG* out) override { return D()->get_maxElementDepth(out); }
    STDMETHODIMP put_maxElementDepth(LONG value) override { return D()->put_maxElementDepth(value); }

private:
    CComPtr<IXMLDOMDocument> D() const { return As<IXMLDOMDocument>(); }
    bool Also(REFIID iid) const override { return iid == IID_IXMLDOMDocument; }
};

// For the remaining node types; it answers nothing beyond IXMLDOMNode.
class Other final : public Node<IXMLDOMNode> {
public:
    using Node::Node;

private:
    bool Also(REFIID) const override { return false; }
};

// Wraps the items only as they are asked for. The position of nextNode is kept by the inner list.
class List final : public Unknown<IXMLDOMNodeList> {
public:
    explicit List(IXMLDOMNodeList* inner) : inner_(inner) {}
    STDMETHODIMP get_item(LONG index, IXMLDOMNode** out) override {
        IXMLDOMNode* inner = nullptr;
        const HRESULT hr = inner_->get_item(index, out ? &inner : nullptr);
        return Out(hr, inner, out);
    }
    STDMETHODIMP get_length(LONG* out) override { return inner_->get_length(out); }
    STDMETHODIMP nextNode(IXMLDOMNode** out) override {
        IXMLDOMNode* inner = nullptr;
        const HRESULT hr = inner_->nextNode(out ? &inner : nullptr);
        return Out(hr, inner, out);
    }
    STDMETHODIMP reset() override { return inner_->reset(); }

private:
    bool Answers(REFIID iid) const override { return iid == IID_IXMLDOMNodeList; }
    CComPtr<IXMLDOMNodeList> inner_;
};

// Defined down here because it creates a List, which must be a complete class by then. The new
// list's first reference goes to the caller.
template <class Itf>
STDMETHODIMP Node<Itf>::get_childNodes(IXMLDOMNodeList** out) {
    if (!out) return inner_->get_childNodes(nullptr);
    CComPtr<IXMLDOMNodeList> inner;
    const HRESULT hr = inner_->get_childNodes(&inner);
    *out = inner ? new List(inner) : nullptr;
    return hr;
}

// No wrapper is remembered: reaching the same node twice gives two wrappers with different
// identities, so they cannot be compared by pointer.
IXMLDOMNode* Wrap(IXMLDOMNode* inner) {
    // If the type cannot be read, this value leads to the plain wrapper of the default case.
    DOMNodeType type = NODE_INVALID;
    inner->get_nodeType(&type);
    switch (type) {
    case NODE_ELEMENT: return static_cast<IXMLDOMElement*>(new Element(inner));
    case NODE_TEXT:
    case NODE_CDATA_SECTION:
    case NODE_COMMENT: return static_cast<IXMLDOMText*>(new Text(inner));
    case NODE_DOCUMENT: return static_cast<IXMLDOMDocument*>(new Document(inner));
    default: return new Other(inner);
    }
}

}  // namespace

}  // namespace xmltest

namespace {

using namespace xmltest;

// Attach takes over the reference that the wrapper is born with; an assignment would add a second
// one and leak it.
CComPtr<IXMLDOMElement> AsForeign(IXMLDOMElement* ours) {
    CComPtr<IXMLDOMElement> foreign;
    foreign.Attach(static_cast<IXMLDOMElement*>(Wrap(ours)));
    return foreign;
}

// Fills the record with values that are easily lost in writing or reading: limits, characters that
// need escaping, empty and null members, and an object held twice.
CComPtr<ITestRecord> FullRecord() {
    CComObject<CTestRecord>* p = nullptr;
    CComPtr<ITestRecord> record = CTestRecord::Make(&p);
    // Markup characters, a character outside ASCII and one that takes a surrogate pair in UTF-16.
    p->m_name = L"Name <&> \u00e9\U0001F600";
    p->m_note = L"";
    // The smallest 32-bit value, written as a difference because 2147483648 alone does not fit
    // into an int.
    p->m_count = -2147483647 - 1;
    p->m_small = 32767;
    // The sum is not exactly the double 0.3, so a reader that gets only a few digits would give a
    // different value.
    p->m_ratio = 0.1 + 0.2;
    p->m_flag = true;
    p->m_enabled = VARIANT_TRUE;
    p->m_lineStyle = 3;
    p->m_reportStyle = 259;
    p->m_areaKind = 5;
    p->m_plain = L"plain";
    p->m_typed = CComVariant(-42.0);
    p->m_password = L"pw";
    CComObject<CTestRecord>* child = nullptr;
    p->m_child = CTestRecord::Make(&child);
    child->m_ratio = 1e15;
    child->m_lineStyle = 12345;  // no tag: the map's default
    // The same object under two members, which gives the content references something to refer to.
    p->m_other = p->m_child;
    CComPtr<ITestLeaf> leaf;
    CTestLeaf::CreateInstance(&leaf);
    leaf->put_Value(-7);
    p->m_leaf = leaf;
    for (int i = 0; i < 2; ++i) p->m_items.push_back(CTestRecord::Make());
    // A null entry after two objects, so an empty place in the list takes part as well.
    p->m_items.push_back(nullptr);
    p->m_formulas[2] = CTestRecord::Make();
    return record;
}

TEST(XmlDomForeign, AnotherDomGetsAndGivesWhatOursDoes) {
    RegisterTestClasses();
    CComPtr<ITestRecord> record = FullRecord();
    CComQIPtr<ISPersistXml> persist(record);
    for (ULONG flags : {ULONG(0), ULONG(PersistFlagOmitEmpty), ULONG(PersistFlagContentReference | PersistFlagVersionKnown)}) {
        SCOPED_TRACE(flags);
        // Two equal, empty roots: one is written directly and the other through its wrapper. Their
        // texts are then both taken from our own DOM and can be compared as strings.
        CComPtr<IXMLDOMElement> ours = NewRoot(L"Record"), behind = NewRoot(L"Record");
        CComPtr<IXMLDOMElement> foreign = AsForeign(behind);
        // Each call gets a new context, so ids start over and the numbers written on the two ways
        // agree.
        ASSERT_EQ(persist->Save(ours, TRUE, NewContext(flags)), S_OK);
        ASSERT_EQ(persist->Save(foreign, TRUE, NewContext(flags)), S_OK);
        EXPECT_EQ(XmlOf(behind), XmlOf(ours));

        // Read back the COM way and through our DOM: the same record.
        CComPtr<ITestRecord> viaCom = CTestRecord::Make(), viaOurs = CTestRecord::Make();
        // Both records are read from the same element, so a difference between them can only come
        // from the way of reading.
        ASSERT_EQ(CComQIPtr<ISPersistXml>(viaCom)->Load(AsForeign(ours), NewContext()), S_OK);
        ASSERT_EQ(CComQIPtr<ISPersistXml>(viaOurs)->Load(ours, NewContext()), S_OK);
        VARIANT_BOOL equal = VARIANT_FALSE;
        EXPECT_EQ(viaOurs->Equals(viaCom, &equal), S_OK);
        EXPECT_EQ(equal, VARIANT_TRUE);
        // Both read the same, to the last member: they write the same text again.
        CComPtr<IXMLDOMElement> fromCom = NewRoot(L"Record"), fromOurs = NewRoot(L"Record");
        // Both are written through our DOM this time, which leaves the reading as the only thing
        // that differs.
        ASSERT_EQ(CComQIPtr<ISPersistXml>(viaCom)->Save(fromCom, TRUE, NewContext(flags)), S_OK);
        ASSERT_EQ(CComQIPtr<ISPersistXml>(viaOurs)->Save(fromOurs, TRUE, NewContext(flags)), S_OK);
        EXPECT_EQ(XmlOf(fromCom), XmlOf(fromOurs));
    }
}

}  // namespace
