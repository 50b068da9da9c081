// The DOM's direct lookups must answer what a walk through the node interfaces answers.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/internal/xmldom_direct.h"
#include "xmldom_test_util.h"

namespace {

// The first child element named `name`, found through firstChild / nextSibling / tagName.
Ptr<IXMLDOMElement> walk_find(IXMLDOMNode* parent, const wchar_t* name) {
    Ptr<IXMLDOMNode> child;
    // SUCCEEDED also takes S_FALSE, the answer when there is no first child; the pointer is then
    // null, the loop does not run and the result is empty. The checks here are EXPECT, since
    // ASSERT can only be used in functions that return void.
    EXPECT_TRUE(SUCCEEDED(parent->get_firstChild(child.out())));
    while (child) {
        DOMNodeType type = NODE_INVALID;
        EXPECT_EQ(child->get_nodeType(&type), S_OK);
        if (type == NODE_ELEMENT) {
            Ptr<IXMLDOMElement> e = child.as<IXMLDOMElement>();
            Bstr tag;
            EXPECT_EQ(e->get_tagName(tag.out()), S_OK);
            // The match is exact: case, prefix and length all count. Text, comments and processing
            // instructions were passed over above, so a name such as `#text` or `pi` finds
            // nothing.
            if (tag.str() == name) return e;
        }
        Ptr<IXMLDOMNode> next;
        EXPECT_TRUE(SUCCEEDED(child->get_nextSibling(next.out())));
        child = next;
    }
    return Ptr<IXMLDOMElement>();
}

// The first child's data when it is text or CDATA, through the interfaces.
bool walk_text(IXMLDOMNode* node, std::wstring& data) {
    Ptr<IXMLDOMNode> child;
    EXPECT_TRUE(SUCCEEDED(node->get_firstChild(child.out())));
    // Every false return leaves data as the caller set it, so an empty string passed in stays the
    // expected value.
    if (!child) return false;
    DOMNodeType type = NODE_INVALID;
    EXPECT_EQ(child->get_nodeType(&type), S_OK);
    // Only the first child decides. In `<m><!--x-->three</m>` the comment comes first, so the
    // result is false although text follows.
    if (type != NODE_TEXT && type != NODE_CDATA_SECTION) return false;
    Ptr<IXMLDOMText> text = child.as<IXMLDOMText>();
    Bstr b;
    EXPECT_EQ(text->get_data(b.out()), S_OK);
    data = b.str();
    return true;
}

// COM promises the same IUnknown pointer for every interface of one object, so two results are
// equal exactly when both came from the same node. Null maps to null, which lets two failed
// searches compare equal. The reference is given back at once: the result is for comparing only
// and does not keep the node alive.
IUnknown* identity(IUnknown* p) {
    if (!p) return nullptr;
    IUnknown* u = nullptr;
    EXPECT_EQ(p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&u)), S_OK);
    u->Release();
    return u;
}

TEST(XmlDomLookup, FindChildElementAgreesWithAWalk) {
    Ptr<IXMLDOMDocument> d = new_document();
    // The root mixes every kind of child with two direct `a` elements and a third, id 3, inside
    // `x:b`. That last one is not a direct child of the root and must not be found from there.
    ASSERT_TRUE(load_xml(d.get(),
                         L"<r xmlns:x='urn:x'>text<!--a--><?pi a?><a id='1'/><x:a/><ab/><a id='2'/>"
                         L"<![CDATA[b]]><\u00e9l\u00e8ve/><A/><x:b><a id='3'/></x:b></r>"));
    Ptr<IXMLDOMElement> root = root_of(d.get());
    // Beside names that exist, the list has near misses: the accented tag one character short and
    // one too long, `a` with a trailing space, `b` that occurs only as CDATA content, and the
    // empty name.
    const wchar_t* names[] = {L"a", L"x:a", L"ab", L"b", L"x:b", L"A", L"\u00e9l\u00e8ve", L"\u00e9l\u00e8v",
                              L"\u00e9l\u00e8vee", L"", L"#text", L"#comment", L"pi", L"r", L"a "};
    // The document's only element child is `r`, so `r` is found there and nowhere under the root,
    // while the other names give S_FALSE.
    for (IXMLDOMNode* parent : {static_cast<IXMLDOMNode*>(root.get()), static_cast<IXMLDOMNode*>(d.get())}) {
        for (const wchar_t* name : names) {
            Ptr<IXMLDOMElement> expected = walk_find(parent, name);
            Ptr<IXMLDOMElement> found;
            HRESULT hr = XmlDomFindChildElement(parent, name, found.out());
            // S_FALSE is a success code, so the exact value is compared; SUCCEEDED could not tell
            // a hit from a miss.
            EXPECT_EQ(hr, expected ? S_OK : S_FALSE) << name;
            EXPECT_EQ(identity(found.get()), identity(expected.get())) << name;
        }
    }
    Ptr<IXMLDOMElement> first;
    ASSERT_EQ(XmlDomFindChildElement(root.get(), L"a", first.out()), S_OK);
    Bstr id(L"id");
    VARIANT v;
    v.vt = VT_EMPTY;
    ASSERT_EQ(first->getAttribute(id, &v), S_OK);
    // A fixed expected value, so that a mistake shared by the walk and the lookup would still
    // show.
    EXPECT_EQ(std::wstring(v.bstrVal), L"1");
    VariantClear(&v);

    Ptr<IXMLDOMElement> out;
    EXPECT_EQ(XmlDomFindChildElement(nullptr, L"a", out.out()), E_POINTER);
    EXPECT_EQ(XmlDomFindChildElement(root.get(), nullptr, out.out()), E_POINTER);
    EXPECT_EQ(XmlDomFindChildElement(root.get(), L"a", nullptr), E_POINTER);
}

// Look-ups in the order of the children are answered from where the last one ended: runs with
// repeated names, gaps, missing names, several parents in turn and more names than the run keeps
// must still find the first element of each name.
TEST(XmlDomLookup, FindChildElementInAnyOrderAgreesWithAWalk) {
    // The `a` inside `p` has its own id, so a result taken from the wrong parent is a different
    // node. `n7` occurs among the numbered elements and again at the very end.
    std::wstring xml = L"<r><p><a id='p1'/><q/></p><a id='1'/><b id='2'/><!--c--><a id='3'/><c id='4'/><b id='5'/>";
    for (int k = 0; k < 60; ++k) xml += L"<n" + std::to_wstring(k) + L" id='n" + std::to_wstring(k) + L"'/>";
    xml += L"<d id='6'/><n7 id='again'/></r>";
    Ptr<IXMLDOMDocument> d = new_document();
    ASSERT_TRUE(load_xml(d.get(), xml.c_str()));
    Ptr<IXMLDOMElement> root = root_of(d.get());
    Ptr<IXMLDOMElement> p = walk_find(root.get(), L"p");
    ASSERT_TRUE(p);
    std::vector<std::wstring> all;
    for (int k = 0; k < 60; ++k) all.push_back(L"n" + std::to_wstring(k));
    // This follows the children from the left, repeats included. The second `a` is asked when the
    // next `a` ahead is id 3, yet the answer must be id 1. Likewise `n7` after `d` must go back to
    // the early one, not take the neighbour with id `again`.
    std::vector<std::wstring> inOrder = {L"p", L"a", L"b", L"a", L"c", L"b"};
    inOrder.insert(inOrder.end(), all.begin(), all.end());
    inOrder.push_back(L"d");
    inOrder.push_back(L"n7");
    // `x` and `zz` do not exist, `n3` then `n2` steps backwards, `n59` jumps ahead and the last
    // `a` returns to the start.
    std::vector<std::wstring> gaps = {L"p", L"x", L"a", L"c", L"zz", L"b", L"d", L"n3", L"n2", L"n59", L"a"};
    std::vector<std::wstring> reversed(inOrder.rbegin(), inOrder.rend());
    const std::vector<std::vector<std::wstring>> sequences = {inOrder, gaps, reversed, all};
    for (const auto& sequence : sequences) {
        ASSERT_TRUE(load_xml(d.get(), xml.c_str()));  // a fresh tree: no run left from before
        // Both pointers must be fetched again after the load, as the old ones refer to nodes of
        // the previous tree.
        root = root_of(d.get());
        p = walk_find(root.get(), L"p");
        for (const std::wstring& name : sequence) {
            // Another parent in between, as a member object's own members are read.
            for (IXMLDOMNode* parent : {static_cast<IXMLDOMNode*>(root.get()), static_cast<IXMLDOMNode*>(p.get())}) {
                Ptr<IXMLDOMElement> expected = walk_find(parent, name.c_str());
                Ptr<IXMLDOMElement> found;
                HRESULT hr = XmlDomFindChildElement(parent, name.c_str(), found.out());
                EXPECT_EQ(hr, expected ? S_OK : S_FALSE) << std::string(name.begin(), name.end());
                EXPECT_EQ(identity(found.get()), identity(expected.get())) << std::string(name.begin(), name.end());
            }
        }
    }
}

// A name read in order is compared with the next element's tag many characters at a time: every
// length, a name that is a prefix of the tag or the other way round, one that differs in its last
// character or holds a character beyond ASCII, each asked from ordinary memory and from the end of
// a page whose next page cannot be read, must find what a walk finds.
TEST(XmlDomLookup, NamesOfEveryLengthAndPlaceAgreeWithAWalk) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    auto* guarded = static_cast<char*>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(guarded, MAP_FAILED);
    // Reading even one byte past the first page now faults, so a comparison that loads beyond the
    // terminator stops the test.
    ASSERT_EQ(mprotect(guarded + page, page, PROT_NONE), 0);
    struct Pair {
        std::wstring tag, name;
    };
    std::vector<Pair> pairs;
    // Tags grow from 1 to 40 characters; n = 4 gives `nbcd`. The leading `n` keeps the name legal,
    // since XML names cannot start with a digit, dot or hyphen.
    for (size_t n = 1; n <= 40; ++n) {
        std::wstring tag = L"n";
        for (size_t i = 1; i < n; ++i) tag += wchar_t(L"abcdefghijklmnopqrstuvwxyz0123456789_.-"[i % 39]);
        pairs.push_back({tag, tag});
        pairs.push_back({tag, tag + L"z"});
        // At n = 1 the shortened name would be empty, which cannot be an element's tag.
        if (n > 1) pairs.push_back({tag, tag.substr(0, n - 1)});
        std::wstring last = tag;
        // Choosing `r` when the tag already ends in `q` guarantees that the two names differ.
        last.back() = last.back() == L'q' ? L'r' : L'q';
        pairs.push_back({tag, last});
        // First, middle and last position; for n = 1 all three are 0 and the same pairs simply
        // repeat. The accented letter may start an XML name, so position 0 stays well formed.
        for (size_t at : {size_t(0), n / 2, n - 1}) {
            std::wstring wide = tag;
            wide[at] = L'\u00e9';
            pairs.push_back({tag, wide});
            pairs.push_back({wide, wide});
        }
    }
    Ptr<IXMLDOMDocument> d = new_document();
    for (const Pair& p : pairs) {
        const std::string trace(p.tag.begin(), p.tag.end());
        SCOPED_TRACE(trace);
        std::wstring xml = L"<r><" + p.tag + L">1</" + p.tag + L">";
        // The tag under test comes first with text 1, and a differing name follows with text 2. A
        // false match on the first element therefore reads 1 where 2 is expected.
        if (p.name != p.tag) xml += L"<" + p.name + L">2</" + p.name + L">";
        xml += L"</r>";
        const size_t bytes = (p.name.size() + 1) * sizeof(wchar_t);
        // The terminator is the last character of the readable page. With a 4-byte wchar_t and a
        // 4096-byte page, a 3-character name takes 16 bytes and starts at offset 4080.
        auto* atEnd = reinterpret_cast<wchar_t*>(guarded + page - bytes);
        std::memcpy(atEnd, p.name.c_str(), bytes);
        for (const wchar_t* name : {p.name.c_str(), static_cast<const wchar_t*>(atEnd)}) {
            ASSERT_TRUE(load_xml(d.get(), xml.c_str()));  // a fresh tree: the run starts at the first child
            Ptr<IXMLDOMElement> root = root_of(d.get());
            XmlDomChildText text{};
            ASSERT_EQ(XmlDomReadChildText(root.get(), name, nullptr, &text), S_OK);
            EXPECT_STREQ(text.text, p.name == p.tag ? "1" : "2");
            // Loaded again so that the element lookup also begins on a fresh tree, not where the
            // text read ended.
            ASSERT_TRUE(load_xml(d.get(), xml.c_str()));
            root = root_of(d.get());
            Ptr<IXMLDOMElement> expected = walk_find(root.get(), name);
            ASSERT_TRUE(expected);
            Ptr<IXMLDOMElement> found;
            ASSERT_EQ(XmlDomFindChildElement(root.get(), name, found.out()), S_OK);
            EXPECT_EQ(identity(found.get()), identity(expected.get()));
        }
    }
    munmap(guarded, 2 * page);
}

TEST(XmlDomLookup, FindChildElementFollowsChanges) {
    Ptr<IXMLDOMDocument> d = new_document();
    ASSERT_TRUE(load_xml(d.get(), L"<r><a/><b/></r>"));
    Ptr<IXMLDOMElement> root = root_of(d.get());
    Ptr<IXMLDOMElement> a;
    ASSERT_EQ(XmlDomFindChildElement(root.get(), L"a", a.out()), S_OK);
    // The pointer `a` keeps the removed element alive for the second half of the test.
    ASSERT_EQ(root->removeChild(a.get(), nullptr), S_OK);
    Ptr<IXMLDOMElement> none;
    EXPECT_EQ(XmlDomFindChildElement(root.get(), L"a", none.out()), S_FALSE);
    EXPECT_FALSE(none);
    // A detached element still has its own children to search.
    Ptr<IXMLDOMElement> b;
    ASSERT_EQ(XmlDomFindChildElement(root.get(), L"b", b.out()), S_OK);
    // A node has one parent, so appending `b` here also takes it out of the root; the checks below
    // look for it in both places.
    ASSERT_EQ(a->appendChild(b.get(), nullptr), S_OK);
    Ptr<IXMLDOMElement> again;
    EXPECT_EQ(XmlDomFindChildElement(a.get(), L"b", again.out()), S_OK);
    EXPECT_EQ(identity(again.get()), identity(b.get()));
    EXPECT_EQ(XmlDomFindChildElement(root.get(), L"b", none.out()), S_FALSE);
}

TEST(XmlDomLookup, FindChildElementSeesEachChangeOfTheChildren) {
    Ptr<IXMLDOMDocument> d = new_document();
    ASSERT_TRUE(load_xml(d.get(), L"<r><a id='1'/><c/><a id='2'/></r>"));
    Ptr<IXMLDOMElement> root = root_of(d.get());
    // Gives the id of the first child element with this name, `-` when there is none and `?` when
    // the id is not a string. It captures root by reference, so once root is reassigned after the
    // reload it searches the new tree.
    auto id_of = [&](const wchar_t* name) {
        Ptr<IXMLDOMElement> e;
        HRESULT hr = XmlDomFindChildElement(root.get(), name, e.out());
        EXPECT_EQ(hr == S_OK, bool(e));
        if (!e) return std::wstring(L"-");
        Bstr id(L"id");
        VARIANT v;
        v.vt = VT_EMPTY;
        e->getAttribute(id, &v);
        std::wstring s = v.vt == VT_BSTR ? std::wstring(v.bstrVal) : L"?";
        VariantClear(&v);
        return s;
    };
    EXPECT_EQ(id_of(L"a"), L"1");
    {
        Ptr<IXMLDOMElement> first = walk_find(root.get(), L"a");
        ASSERT_EQ(root->removeChild(first.get(), nullptr), S_OK);
    }
    EXPECT_EQ(id_of(L"a"), L"2");
    Bstr text(L"plain");
    // Setting the text replaces all children with a text node, so names found a moment ago must
    // now be missing.
    ASSERT_EQ(root->put_text(text), S_OK);
    EXPECT_EQ(id_of(L"a"), L"-");
    EXPECT_EQ(id_of(L"c"), L"-");
    // The first pass checks that an earlier miss is not kept once an `a` exists. The second
    // appends id 4 behind id 3, and the answer must stay 3.
    for (const wchar_t* id : {L"3", L"4"}) {
        Ptr<IXMLDOMElement> a;
        Bstr name(L"a");
        ASSERT_EQ(d->createElement(name, a.out()), S_OK);
        Bstr key(L"id"), value(id);
        VARIANT v;
        v.vt = VT_BSTR;
        // The variant only borrows the string that `value` owns, so it is not cleared here.
        v.bstrVal = value;
        ASSERT_EQ(a->setAttribute(key, v), S_OK);
        ASSERT_EQ(root->appendChild(a.get(), nullptr), S_OK);
        EXPECT_EQ(id_of(L"a"), L"3");
    }
    // A new document load leaves no answer of the old tree behind.
    ASSERT_TRUE(load_xml(d.get(), L"<r><a id='5'/></r>"));
    root = root_of(d.get());
    EXPECT_EQ(id_of(L"a"), L"5");
}

TEST(XmlDomLookup, FirstTextDataAgreesWithAWalk) {
    Ptr<IXMLDOMDocument> d = new_document();
    // One element for each kind of first child: text, CDATA, comment, element, none and processing
    // instruction. Only `t` and `c` have data to give; `m` and `e` hold text, but not in first
    // place.
    ASSERT_TRUE(load_xml(d.get(),
                         L"<r><t>one \u00e9</t><c><![CDATA[<two>]]></c><m><!--x-->three</m><e><x/>four</e>"
                         L"<n/><p><?pi five?></p></r>"));
    Ptr<IXMLDOMElement> root = root_of(d.get());
    for (const wchar_t* name : {L"t", L"c", L"m", L"e", L"n", L"p"}) {
        Ptr<IXMLDOMElement> e = walk_find(root.get(), name);
        ASSERT_TRUE(e) << name;
        std::wstring expected;
        bool has = walk_text(e.get(), expected);
        Bstr data;
        HRESULT hr = XmlDomFirstTextData(e.get(), data.out());
        EXPECT_EQ(hr, has ? S_OK : S_FALSE) << name;
        // A miss must leave the output null, not an empty string.
        EXPECT_EQ(data.get() != nullptr, has) << name;
        EXPECT_EQ(data.str(), expected) << name;
    }
    Bstr data;
    // The document's first child is the element `r`, so this is a miss, not an error.
    EXPECT_EQ(XmlDomFirstTextData(d.get(), data.out()), S_FALSE);
    EXPECT_EQ(XmlDomFirstTextData(nullptr, data.out()), E_POINTER);
    EXPECT_EQ(XmlDomFirstTextData(root.get(), nullptr), E_POINTER);
}

}  // namespace
