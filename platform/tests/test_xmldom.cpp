// The XML DOM: building trees, attributes, walks, node lists, text, identity and lifetime.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "xmldom_test_util.h"

namespace {

// A failed creation is reported and execution continues, because ASSERT cannot be used in a
// function that returns a value. The caller then holds an empty pointer.
Ptr<IXMLDOMElement> create_element(IXMLDOMDocument* d, const wchar_t* name) {
    Ptr<IXMLDOMElement> e;
    Bstr n(name);
    EXPECT_EQ(d->createElement(n, e.out()), S_OK) << name;
    return e;
}

Ptr<IXMLDOMText> create_text(IXMLDOMDocument* d, const std::wstring& data) {
    Ptr<IXMLDOMText> t;
    Bstr b(data);
    EXPECT_EQ(d->createTextNode(b, t.out()), S_OK);
    return t;
}

// ASSERT returns only from this helper, so a failed append is reported but the calling test
// carries on with the child missing.
void append(IXMLDOMNode* parent, IXMLDOMNode* child) { ASSERT_EQ(parent->appendChild(child, nullptr), S_OK); }

void set_attribute(IXMLDOMElement* e, const wchar_t* name, const std::wstring& value) {
    Bstr n(name), v(value);
    ASSERT_EQ(e->setAttribute(n, bstr_variant(v)), S_OK);
}

// An absent attribute and an empty one both return an empty string; callers that must tell them
// apart pass hr_out, which is S_FALSE for the absent one. The string belongs to the caller of
// getAttribute, so it is copied by its stored length and then freed.
std::wstring attribute(IXMLDOMElement* e, const wchar_t* name, HRESULT* hr_out = nullptr) {
    Bstr n(name);
    VARIANT v;
    v.vt = VT_EMPTY;
    HRESULT hr = e->getAttribute(n, &v);
    if (hr_out) *hr_out = hr;
    std::wstring s;
    if (v.vt == VT_BSTR) {
        s.assign(v.bstrVal, SysStringLen(v.bstrVal));
        SysFreeString(v.bstrVal);
    }
    return s;
}

// Writes a member the way the persistence helpers do: a child element with one text node.
Ptr<IXMLDOMElement> add_value(IXMLDOMDocument* d, IXMLDOMNode* parent, const wchar_t* name, const std::wstring& text) {
    auto e = create_element(d, name);
    // Empty text still makes a text node. Such an element is written with a start and an end tag,
    // not in the short form of an element without children.
    auto t = create_text(d, text);
    append(e.get(), t.get());
    append(parent, e.get());
    return e;
}

std::string temp_path(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string("tabulon_xmldom_") + name)).string();
}

// Turns each byte into one wide character, which is right for ASCII only. It is used for file
// paths here, not for document text.
std::wstring widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

HRESULT save_to(IXMLDOMDocument* d, const std::string& path) {
    Bstr p(widen(path));
    return d->save(bstr_variant(p));
}

// Success is reported twice, by the HRESULT and by the flag, and the two must agree. The result is
// returned and not asserted, so the caller decides whether a failed load ends the test.
bool load_from(IXMLDOMDocument* d, const std::string& path) {
    Bstr p(widen(path));
    VARIANT_BOOL ok = VARIANT_FALSE;
    HRESULT hr = d->load(bstr_variant(p), &ok);
    EXPECT_EQ(hr == S_OK, ok == VARIANT_TRUE);
    return hr == S_OK;
}

}  // namespace

TEST(XmlDom, BuildsSerialisesSavesAndReloads) {
    auto d = new_document();
    auto root = create_element(d.get(), L"Report");
    set_attribute(root.get(), L"version", L"2");
    // The prefix is accepted although no xmlns declaration for it exists in the tree; the name is
    // stored and written as it is given.
    set_attribute(root.get(), L"xsi:type", L"VireoRuvozov.Border");
    ASSERT_EQ(d->appendChild(root.get(), nullptr), S_OK);
    add_value(d.get(), root.get(), L"Name", L"Sales");
    auto nil = create_element(d.get(), L"Remote");
    set_attribute(nil.get(), L"xsi:nil", L"true");
    append(root.get(), nil.get());
    add_value(d.get(), root.get(), L"Empty", L"");

    // The part that is the same before and after the reload. Only the form of the last element
    // differs, so each check adds its own ending. The document's text also has a line feed after
    // the root, which the element's own text lacks.
    const std::wstring head =
        L"<Report version=\"2\" xsi:type=\"VireoRuvozov.Border\"><Name>Sales</Name><Remote xsi:nil=\"true\"/>";
    EXPECT_EQ(xml_of(root.get()), head + L"<Empty></Empty></Report>");
    EXPECT_EQ(xml_of(d.get()), head + L"<Empty></Empty></Report>\n");

    std::string path = temp_path("roundtrip.xml");
    ASSERT_EQ(save_to(d.get(), path), S_OK);
    auto again = new_document();
    ASSERT_TRUE(load_from(again.get(), path));
    // An empty text node is written as an empty element, which reads back without children.
    EXPECT_EQ(xml_of(again.get()), head + L"<Empty/></Report>\n");
    auto reloaded = root_of(again.get());
    Ptr<IXMLDOMNode> name;
    ASSERT_EQ(reloaded->get_firstChild(name.out()), S_OK);
    EXPECT_EQ(text_of(name.get()), L"Sales");
    std::remove(path.c_str());
}

TEST(XmlDom, TextAndAttributesSurviveEscapingAndReload) {
    // Each value would be damaged by writing it raw or by escaping it twice. A raw carriage return
    // would be turned into a line feed by an XML parser, and raw tabs and line feeds in an
    // attribute into spaces. "&amp; already escaped" must come back with its entity text and not
    // as a lone ampersand.
    const std::wstring values[] = {
        L"plain",
        L"a & b < c > d",
        L"quote \" and apostrophe '",
        L"]]> ends nothing",
        L"tab\tnew line\ncarriage return\r\nend",
        L"  leading and trailing spaces  ",
        L"   ",
        L"\u00e9t\u00e9 \u20ac \u4e2d\u6587 \U0001F600",
        L"control \x01 and \x1f",
        L"&amp; already escaped",
    };
    for (const auto& value : values) {
        auto d = new_document();
        auto root = create_element(d.get(), L"r");
        append(d.get(), root.get());
        set_attribute(root.get(), L"a", value);
        // The value goes into a child of its own, so that even the one made only of spaces is the
        // content of an element and not space between elements. The text of the root is then
        // exactly this value.
        add_value(d.get(), root.get(), L"v", value);

        // The string and the file are separate ways out and in, and both must keep the value. The
        // source document is only read, so it serves both passes.
        for (bool through_file : {false, true}) {
            auto again = new_document();
            if (through_file) {
                std::string path = temp_path("escape.xml");
                ASSERT_EQ(save_to(d.get(), path), S_OK);
                ASSERT_TRUE(load_from(again.get(), path));
                std::remove(path.c_str());
            } else {
                ASSERT_TRUE(load_xml(again.get(), xml_of(d.get()))) << parse_error_of(again.get()).code;
            }
            auto r = root_of(again.get());
            ASSERT_TRUE(r);
            EXPECT_EQ(attribute(r.get(), L"a"), value);
            EXPECT_EQ(text_of(r.get()), value);
        }
    }
}

// A character and how it is written in a text and in an attribute value.
struct SerialisedForms {
    const wchar_t* value;
    const wchar_t* as_text;
    const wchar_t* as_attribute;
};

TEST(XmlDom, SerialisedFormsOfSpecialCharacters) {
    // Attributes need more references than texts. The value is written between double quotes, so
    // only that quote is escaped, and tab and line feed would otherwise be read back as spaces. A
    // carriage return takes a reference in both places. Characters that XML does not allow, such
    // as U+0001 and U+FFFE, are written as hexadecimal references.
    const SerialisedForms cases[] = {
        {L"<&>", L"&lt;&amp;&gt;", L"&lt;&amp;&gt;"},
        {L"\"'", L"\"'", L"&quot;'"},
        {L"a\tb\nc\rd", L"a\tb\nc&#13;d", L"a&#9;b&#10;c&#13;d"},
        {L"\x01", L"&#x1;", L"&#x1;"},
        {L"\uFFFE", L"&#xFFFE;", L"&#xFFFE;"},
        {L"\u00e9", L"\u00e9", L"\u00e9"},
    };
    for (const auto& c : cases) {
        auto d = new_document();
        auto e = create_element(d.get(), L"e");
        set_attribute(e.get(), L"a", c.value);
        auto t = create_text(d.get(), c.value);
        append(e.get(), t.get());
        // The text node is serialised alone as well as inside its element, so escaping must not
        // depend on where serialisation starts.
        EXPECT_EQ(xml_of(t.get()), c.as_text);
        EXPECT_EQ(xml_of(e.get()), std::wstring(L"<e a=\"") + c.as_attribute + L"\">" + c.as_text + L"</e>");
    }
}

// Each UTF-8 piece of the tree is widened as it is written: characters of several bytes next to
// each other in adjacent nodes, in names and around references must come back unchanged.
TEST(XmlDom, SerialisedTextOutsideAscii) {
    auto d = new_document();
    auto e = create_element(d.get(), L"\u00e9l\u00e8ve");
    set_attribute(e.get(), L"\u00e0", L"\U00010348\u00e9\"\u4e2d");
    // The pieces put a two-byte character next to a four-byte one across a node boundary, and
    // three-byte and two-byte ones on either side of a reference. Neighbouring text nodes are
    // written without anything between them.
    for (const wchar_t* piece : {L"a\u00e9", L"\U00010348b", L"\u4e2d\uFFFE\u00e9", L"&\u00e9<"}) {
        auto t = create_text(d.get(), piece);
        append(e.get(), t.get());
    }
    EXPECT_EQ(xml_of(e.get()), L"<\u00e9l\u00e8ve \u00e0=\"\U00010348\u00e9&quot;\u4e2d\">a\u00e9\U00010348b"
                               L"\u4e2d&#xFFFE;\u00e9&amp;\u00e9&lt;</\u00e9l\u00e8ve>");
}

// A text is narrowed for its parse many characters a step up to its first one outside ASCII:
// one at every place of a step, and past it, reads back as it was.
TEST(XmlDom, LoadedTextWithOneCharacterOutsideAsciiAnywhere) {
    const std::wstring filler(80, L'x');
    // The upper bound is included: with 80 fillers the character is tried at 81 places, the last
    // one after the whole run. The two characters take two and four bytes in UTF-8.
    for (size_t at = 0; at <= filler.size(); ++at) {
        for (const wchar_t* odd : {L"\u00e9", L"\U00010348"}) {
            std::wstring text = filler;
            text.insert(at, odd);
            auto d = new_document();
            ASSERT_TRUE(load_xml(d.get(), L"<r>" + text + L"</r>")) << at;
            EXPECT_EQ(text_of(root_of(d.get()).get()), text) << at;
        }
    }
}

// Names, texts and attribute values are copied sixteen bytes at a time where that can be done:
// a character that takes a reference or is no ASCII must be found at every place of a run, and
// the run on either side of it kept whole.
TEST(XmlDom, SerialisedSpecialCharactersAtEveryPlaceOfARun) {
    const SerialisedForms cases[] = {
        {L"<", L"&lt;", L"&lt;"},           {L">", L"&gt;", L"&gt;"},
        {L"&", L"&amp;", L"&amp;"},         {L"\"", L"\"", L"&quot;"},
        {L"\t", L"\t", L"&#9;"},            {L"\r", L"&#13;", L"&#13;"},
        {L"\x01", L"&#x1;", L"&#x1;"},      {L"\x1f", L"&#x1F;", L"&#x1F;"},
        {L"\x7f", L"\x7f", L"\x7f"},        {L"\u00e9", L"\u00e9", L"\u00e9"},
        {L"\uFFFF", L"&#xFFFF;", L"&#xFFFF;"}, {L"\U00010348", L"\U00010348", L"\U00010348"},
    };
    for (const auto& c : cases)
        for (size_t before = 0; before < 40; ++before) {
            // Up to 39 characters before the special one move it across more than two blocks of
            // sixteen bytes. The tail repeats with a period of 19, so its length also shifts
            // against the block borders: 20 before gives 1 after, 35 before gives 16 after.
            const std::wstring head(before, L'x'), tail(before % 19, L'y');
            auto d = new_document();
            // A name cannot hold the special characters, so it gets an accented letter at the same
            // place. That still breaks the ASCII run inside the name.
            auto e = create_element(d.get(), (L"n" + head + L"\u00e9" + tail).c_str());
            set_attribute(e.get(), L"a", head + c.value + tail);
            auto t = create_text(d.get(), (head + c.value + tail).c_str());
            append(e.get(), t.get());
            const std::wstring name = L"n" + head + L"\u00e9" + tail;
            EXPECT_EQ(xml_of(e.get()), L"<" + name + L" a=\"" + head + c.as_attribute + tail + L"\">" + head +
                                           c.as_text + tail + L"</" + name + L">")
                << "case " << (&c - cases) << ", " << before << " before";
        }
}

TEST(XmlDom, AttributesThroughVariants) {
    auto d = new_document();
    auto e = create_element(d.get(), L"e");

    struct Case {
        const wchar_t* name;
        VARIANT value;
        HRESULT hr;
        const wchar_t* text;  // nullptr: not set
    };
    Bstr str(L"text");
    VARIANT v_str = bstr_variant(str);
    // A null BSTR counts as an empty string, so it creates an attribute with an empty value and is
    // not treated as missing.
    VARIANT v_null_str = bstr_variant(nullptr);
    VARIANT v_i4;
    v_i4.vt = VT_I4;
    v_i4.lVal = -42;
    VARIANT v_i2;
    v_i2.vt = VT_I2;
    v_i2.iVal = 7;
    VARIANT v_r8;
    v_r8.vt = VT_R8;
    v_r8.dblVal = 2.5;
    VARIANT v_empty;
    v_empty.vt = VT_EMPTY;
    // A by-reference string needs the address of a BSTR variable, so the pointer is kept in a
    // local that outlives the calls.
    BSTR by_ref_target = str.get();
    VARIANT v_ref;
    v_ref.vt = VT_BSTR | VT_BYREF;
    v_ref.pbstrVal = &by_ref_target;
    VARIANT v_null;
    v_null.vt = VT_NULL;
    // VT_EMPTY gives an empty attribute while VT_NULL is refused as a type mismatch. Prefixed
    // names and xmlns:vos go in like other names. A name is refused when it is empty, starts with
    // a digit or contains a space.
    const Case cases[] = {
        {L"s", v_str, S_OK, L"text"},
        {L"nullstring", v_null_str, S_OK, L""},
        {L"i4", v_i4, S_OK, L"-42"},
        {L"i2", v_i2, S_OK, L"7"},
        {L"r8", v_r8, S_OK, L"2.5"},
        {L"empty", v_empty, S_OK, L""},
        {L"byref", v_ref, S_OK, L"text"},
        {L"xsi:type", v_str, S_OK, L"text"},
        {L"xmlns:vos", v_str, S_OK, L"text"},
        {L"null", v_null, DISP_E_TYPEMISMATCH, nullptr},
        {L"", v_str, E_INVALIDARG, nullptr},
        {L"1a", v_str, E_INVALIDARG, nullptr},
        {L"a b", v_str, E_INVALIDARG, nullptr},
    };
    for (const auto& c : cases) {
        Bstr name(c.name);
        EXPECT_EQ(e->setAttribute(name, c.value), c.hr) << c.name;
        // The empty name was refused above and is not looked up. The other refused names are, and
        // must be reported as absent with S_FALSE.
        if (!*c.name) continue;
        HRESULT hr;
        std::wstring got = attribute(e.get(), c.name, &hr);
        if (c.text) {
            EXPECT_EQ(hr, S_OK) << c.name;
            EXPECT_EQ(got, c.text) << c.name;
        } else {
            EXPECT_EQ(hr, S_FALSE) << c.name;
        }
    }
    EXPECT_EQ(e->setAttribute(nullptr, v_str), E_INVALIDARG);

    // Setting again replaces the value in place.
    set_attribute(e.get(), L"s", L"second");
    EXPECT_EQ(attribute(e.get(), L"s"), L"second");
    // The leading space ties the match to the attribute named exactly s, because other names on
    // this element also end in that letter or contain it.
    EXPECT_NE(xml_of(e.get()).find(L" s=\"second\""), std::wstring::npos);
    EXPECT_EQ(xml_of(e.get()).find(L" s=\"text\""), std::wstring::npos);

    // Absent: VT_NULL and S_FALSE; names are exact.
    Bstr absent(L"S");
    VARIANT out;
    // Set to another type beforehand, so that VT_NULL afterwards must have been written by the
    // call.
    out.vt = VT_I4;
    EXPECT_EQ(e->getAttribute(absent, &out), S_FALSE);
    EXPECT_EQ(out.vt, VT_NULL);
    EXPECT_EQ(e->getAttribute(absent, nullptr), E_POINTER);
    EXPECT_EQ(e->getAttribute(nullptr, &out), E_INVALIDARG);

    Bstr gone(L"i4");
    EXPECT_EQ(e->removeAttribute(gone), S_OK);
    // Removing an absent attribute is no error; S_FALSE tells the caller that nothing changed.
    EXPECT_EQ(e->removeAttribute(gone), S_FALSE);
}

TEST(XmlDom, ChildAndSiblingWalks) {
    auto d = new_document();
    ASSERT_TRUE(load_xml(d.get(), L"<r><a/>text<b>x</b><!--c--><?p d?></r>"));
    auto r = root_of(d.get());

    std::vector<std::wstring> forward, backward;
    Ptr<IXMLDOMNode> n;
    ASSERT_EQ(r->get_firstChild(n.out()), S_OK);
    while (n) {
        Bstr name;
        n->get_nodeName(name.out());
        forward.push_back(name.str());
        // The next node goes into its own pointer, so n is still held while it is asked for its
        // sibling. At the end next is empty, which ends the loop after the assignment.
        Ptr<IXMLDOMNode> next;
        HRESULT hr = n->get_nextSibling(next.out());
        EXPECT_EQ(hr, next ? S_OK : S_FALSE);
        n = next;
    }
    ASSERT_EQ(r->get_lastChild(n.out()), S_OK);
    while (n) {
        Bstr name;
        n->get_nodeName(name.out());
        // Inserting at the front turns the backward walk into document order, so both walks can be
        // compared with one list.
        backward.insert(backward.begin(), name.str());
        Ptr<IXMLDOMNode> previous;
        n->get_previousSibling(previous.out());
        n = previous;
    }
    const std::vector<std::wstring> expected = {L"a", L"#text", L"b", L"#comment", L"p"};
    EXPECT_EQ(forward, expected);
    EXPECT_EQ(backward, expected);

    Ptr<IXMLDOMNode> none;
    Ptr<IXMLDOMNode> a;
    r->get_firstChild(a.out());
    // An empty result is S_FALSE with no node, not an error. Callers that test with SUCCEEDED
    // alone would take it for a hit.
    EXPECT_EQ(a->get_firstChild(none.out()), S_FALSE);
    EXPECT_FALSE(none);
    EXPECT_EQ(a->get_lastChild(none.out()), S_FALSE);
    Ptr<IXMLDOMNode> parent;
    ASSERT_EQ(a->get_parentNode(parent.out()), S_OK);
    EXPECT_EQ(identity(parent.get()), identity(r.get()));
    EXPECT_EQ(d->get_parentNode(parent.out()), S_FALSE);
    EXPECT_FALSE(parent);
    // The root's siblings are the document's other top-level nodes: none here.
    EXPECT_EQ(r->get_nextSibling(none.out()), S_FALSE);
    EXPECT_EQ(r->get_previousSibling(none.out()), S_FALSE);
}

TEST(XmlDom, NodeTypesAndNames) {
    auto d = new_document();
    ASSERT_TRUE(load_xml(d.get(), L"<?xml version=\"1.0\"?><!--top--><r>t<![CDATA[c<>]]><!--in--><?go now?><e/></r>"));
    struct Expect {
        DOMNodeType type;
        const wchar_t* name;
        const wchar_t* text;
    };
    // The XML declaration appears as a processing instruction named xml. The text of r joins its
    // text and CDATA children and leaves out the comment and the instruction, although each of
    // those gives its own content when asked directly.
    const Expect top[] = {{NODE_PROCESSING_INSTRUCTION, L"xml", L"version=\"1.0\""},
                          {NODE_COMMENT, L"#comment", L"top"},
                          {NODE_ELEMENT, L"r", L"tc<>"}};
    const Expect inner[] = {{NODE_TEXT, L"#text", L"t"},
                            {NODE_CDATA_SECTION, L"#cdata-section", L"c<>"},
                            {NODE_COMMENT, L"#comment", L"in"},
                            {NODE_PROCESSING_INSTRUCTION, L"go", L"now"},
                            {NODE_ELEMENT, L"e", L""}};
    // An ASSERT in this lambda leaves only the lambda, so a mismatch in one call does not stop the
    // next. The length is asserted first because the loop indexes the expected array by it.
    auto check = [](IXMLDOMNode* parent, const Expect* e, size_t count) {
        Ptr<IXMLDOMNodeList> list;
        ASSERT_EQ(parent->get_childNodes(list.out()), S_OK);
        LONG length = 0;
        list->get_length(&length);
        ASSERT_EQ(size_t(length), count);
        for (size_t i = 0; i < count; ++i) {
            Ptr<IXMLDOMNode> n;
            ASSERT_EQ(list->get_item(LONG(i), n.out()), S_OK);
            DOMNodeType type;
            n->get_nodeType(&type);
            Bstr name;
            n->get_nodeName(name.out());
            EXPECT_EQ(type, e[i].type) << i;
            EXPECT_EQ(name.str(), e[i].name) << i;
            EXPECT_EQ(text_of(n.get()), e[i].text) << i;
            // The interfaces a node answers for must match its type. Text and CDATA nodes give
            // both the text and the character data interface; a comment gives only the second.
            EXPECT_EQ(bool(n.as<IXMLDOMElement>()), type == NODE_ELEMENT) << i;
            EXPECT_EQ(bool(n.as<IXMLDOMText>()), type == NODE_TEXT || type == NODE_CDATA_SECTION) << i;
            EXPECT_EQ(bool(n.as<IXMLDOMCharacterData>()), type == NODE_TEXT || type == NODE_CDATA_SECTION || type == NODE_COMMENT) << i;
            EXPECT_FALSE(n.as<IXMLDOMDocument>()) << i;
        }
    };
    check(d.get(), top, 3);
    check(root_of(d.get()).get(), inner, 5);
    DOMNodeType type;
    d->get_nodeType(&type);
    EXPECT_EQ(type, NODE_DOCUMENT);
    Bstr name;
    d->get_nodeName(name.out());
    EXPECT_EQ(name.str(), L"#document");
}

TEST(XmlDom, NodeListsAreLive) {
    auto d = new_document();
    ASSERT_TRUE(load_xml(d.get(), L"<r><i n=\"0\"/><i n=\"1\"/><i n=\"2\"/></r>"));
    auto r = root_of(d.get());
    Ptr<IXMLDOMNodeList> list;
    ASSERT_EQ(r->get_childNodes(list.out()), S_OK);
    LONG length = 0;
    ASSERT_EQ(list->get_length(&length), S_OK);
    EXPECT_EQ(length, 3);

    Ptr<IXMLDOMNode> item;
    // The order jumps back, goes forward and repeats an index, so a list that remembers its last
    // position must not return a stale or shifted item.
    for (LONG i : {2, 0, 1, 1, 2}) {  // backwards and forwards
        ASSERT_EQ(list->get_item(i, item.out()), S_OK);
        EXPECT_EQ(attribute(item.as<IXMLDOMElement>().get(), L"n"), std::to_wstring(i));
    }
    // An index outside the list, negative ones included, ends in S_FALSE and an empty item, as the
    // end of a walk does.
    for (LONG bad : {-1, 3, 1000}) {
        EXPECT_EQ(list->get_item(bad, item.out()), S_FALSE) << bad;
        EXPECT_FALSE(item);
    }
    EXPECT_EQ(list->get_item(0, nullptr), E_POINTER);
    EXPECT_EQ(list->get_length(nullptr), E_POINTER);

    // Counts all three nodes although get_item was called before, so access by index does not move
    // the position of nextNode.
    int seen = 0;
    while (list->nextNode(item.out()) == S_OK) ++seen;
    EXPECT_EQ(seen, 3);
    EXPECT_FALSE(item);

    // A change shows in the list at once.
    auto extra = create_element(d.get(), L"i");
    set_attribute(extra.get(), L"n", L"3");
    append(r.get(), extra.get());
    list->get_length(&length);
    EXPECT_EQ(length, 4);
    // The walk had already reached its end. A node added behind that point is what nextNode
    // returns next, without a reset.
    ASSERT_EQ(list->nextNode(item.out()), S_OK);
    EXPECT_EQ(identity(item.get()), identity(extra.get()));
    Ptr<IXMLDOMNode> first;
    r->get_firstChild(first.out());
    ASSERT_EQ(r->removeChild(first.get(), nullptr), S_OK);
    list->get_length(&length);
    EXPECT_EQ(length, 3);
    // Goes back to before the first child. The node with n=0 has been removed by now, so the walk
    // starts at n=1.
    list->reset();
    ASSERT_EQ(list->nextNode(item.out()), S_OK);
    EXPECT_EQ(attribute(item.as<IXMLDOMElement>().get(), L"n"), L"1");

    // A text node has an empty list.
    Ptr<IXMLDOMText> t = create_text(d.get(), L"x");
    Ptr<IXMLDOMNodeList> none;
    ASSERT_EQ(t->get_childNodes(none.out()), S_OK);
    none->get_length(&length);
    EXPECT_EQ(length, 0);
}

TEST(XmlDom, WhitespaceBetweenElementsIsDroppedContentIsKept) {
    const std::wstring text = L"<r>\n  <a>  </a>\n  <b> x </b>\n  <c>\n</c>\n</r>";
    struct Case {
        bool preserve;
        // With whitespace kept, the root has its three elements and four runs of space around
        // them, 7 children in all. Without it only the 3 elements remain.
        LONG root_children;
    } cases[] = {{false, 3}, {true, 7}};
    for (const auto& c : cases) {
        auto d = new_document();
        // Has to be set before the load, since the choice takes effect while the text is parsed.
        ASSERT_EQ(d->put_preserveWhiteSpace(c.preserve ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
        ASSERT_TRUE(load_xml(d.get(), text));
        auto r = root_of(d.get());
        Ptr<IXMLDOMNodeList> list;
        r->get_childNodes(list.out());
        LONG n = 0;
        list->get_length(&n);
        EXPECT_EQ(n, c.root_children) << c.preserve;
        // The same contents are expected in both modes: spaces that are all an element contains
        // are its value and must not be dropped with the indentation.
        const std::pair<const wchar_t*, const wchar_t*> contents[] = {{L"a", L"  "}, {L"b", L" x "}, {L"c", L"\n"}};
        for (auto [name, content] : contents) {
            for (LONG i = 0; i < n; ++i) {
                Ptr<IXMLDOMNode> item;
                list->get_item(i, item.out());
                Bstr nm;
                item->get_nodeName(nm.out());
                if (nm.str() == name) {
                    EXPECT_EQ(text_of(item.get()), content) << name;
                }
            }
        }
    }
}

TEST(XmlDom, CreateElementNames) {
    auto d = new_document();
    // Colons, underscores, digits and hyphens are valid inside a name, but a digit or a hyphen
    // cannot start one. Markup characters are refused, so that a created element can be written as
    // it is named.
    const std::pair<const wchar_t*, HRESULT> cases[] = {
        {L"Name", S_OK},        {L"xsi:type", S_OK},  {L"_x-1.2", S_OK}, {L"\u00e9l\u00e9ment", S_OK},
        {L"", E_INVALIDARG},    {L"1a", E_INVALIDARG}, {L"a b", E_INVALIDARG}, {L"<a>", E_INVALIDARG},
        {L"-a", E_INVALIDARG},  {L"a&", E_INVALIDARG},
    };
    for (auto [name, hr] : cases) {
        Ptr<IXMLDOMElement> e;
        Bstr n(name);
        EXPECT_EQ(d->createElement(n, e.out()), hr) << name;
        EXPECT_EQ(bool(e), hr == S_OK) << name;
        if (e) {
            Bstr tag;
            e->get_tagName(tag.out());
            EXPECT_EQ(tag.str(), name);
        }
    }
    Ptr<IXMLDOMElement> e;
    EXPECT_EQ(d->createElement(nullptr, e.out()), E_INVALIDARG);
    EXPECT_EQ(d->createElement(Bstr(L"a"), nullptr), E_POINTER);
    // Both arguments are null and the missing output decides the result; null text alone is
    // accepted below.
    EXPECT_EQ(d->createTextNode(nullptr, nullptr), E_POINTER);
    Ptr<IXMLDOMText> t;
    ASSERT_EQ(d->createTextNode(nullptr, t.out()), S_OK);  // NULL text is an empty one
    Bstr data;
    t->get_data(data.out());
    EXPECT_EQ(data.str(), L"");
}

TEST(XmlDom, NullOutPointers) {
    auto d = new_document();
    ASSERT_TRUE(load_xml(d.get(), L"<r>t</r>"));
    auto r = root_of(d.get());
    // Borrowed from r, which stays alive for the whole test. The root has no siblings, yet the
    // sibling getters must answer E_POINTER and not S_FALSE: the output pointer is checked before
    // the tree is looked at.
    IXMLDOMNode* n = r.get();
    EXPECT_EQ(n->get_nodeName(nullptr), E_POINTER);
    EXPECT_EQ(n->get_nodeType(nullptr), E_POINTER);
    EXPECT_EQ(n->get_parentNode(nullptr), E_POINTER);
    EXPECT_EQ(n->get_childNodes(nullptr), E_POINTER);
    EXPECT_EQ(n->get_firstChild(nullptr), E_POINTER);
    EXPECT_EQ(n->get_lastChild(nullptr), E_POINTER);
    EXPECT_EQ(n->get_previousSibling(nullptr), E_POINTER);
    EXPECT_EQ(n->get_nextSibling(nullptr), E_POINTER);
    EXPECT_EQ(n->get_ownerDocument(nullptr), E_POINTER);
    EXPECT_EQ(n->get_text(nullptr), E_POINTER);
    EXPECT_EQ(n->get_xml(nullptr), E_POINTER);
    EXPECT_EQ(r->get_tagName(nullptr), E_POINTER);
    EXPECT_EQ(n->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    EXPECT_EQ(d->get_documentElement(nullptr), E_POINTER);
    EXPECT_EQ(d->get_parseError(nullptr), E_POINTER);
    EXPECT_EQ(d->loadXML(Bstr(L"<a/>"), nullptr), E_POINTER);
    EXPECT_EQ(d->get_preserveWhiteSpace(nullptr), E_POINTER);
    EXPECT_EQ(d->get_maxElementDepth(nullptr), E_POINTER);
    Ptr<IXMLDOMNode> t;
    r->get_firstChild(t.out());
    auto text = t.as<IXMLDOMText>();
    EXPECT_EQ(text->get_data(nullptr), E_POINTER);
    EXPECT_EQ(text->get_length(nullptr), E_POINTER);
    EXPECT_EQ(CreateXmlDocument(nullptr), E_POINTER);
}

TEST(XmlDom, AppendChildRules) {
    auto d = new_document();
    auto other = new_document();
    auto root = create_element(d.get(), L"r");
    auto child = create_element(d.get(), L"c");
    auto text = create_text(d.get(), L"t");
    auto foreign = create_element(other.get(), L"f");
    // The root has to be in place first, or the case that adds a second root would succeed and the
    // rules after it would be tested on another tree.
    ASSERT_EQ(d->appendChild(root.get(), nullptr), S_OK);

    // Bad children give E_INVALIDARG, while a parent that cannot have children gives E_FAIL.
    // Appending the present root again is allowed, because it leaves the document with a single
    // root.
    struct Case {
        const char* what;
        IXMLDOMNode* parent;
        IXMLDOMNode* child;
        HRESULT hr;
    } cases[] = {
        {"null child", root.get(), nullptr, E_INVALIDARG},
        {"other document", root.get(), foreign.get(), E_INVALIDARG},
        {"itself", root.get(), root.get(), E_INVALIDARG},
        {"a document", root.get(), d.get(), E_INVALIDARG},
        {"second root", d.get(), child.get(), E_INVALIDARG},
        {"text at top", d.get(), text.get(), E_INVALIDARG},
        {"below a text node", text.get(), child.get(), E_FAIL},
        {"the root again", d.get(), root.get(), S_OK},
    };
    for (const auto& c : cases) {
        Ptr<IXMLDOMNode> out;
        EXPECT_EQ(c.parent->appendChild(c.child, out.out()), c.hr) << c.what;
        // The output is filled only on success, so a refused append must not hand back the child.
        EXPECT_EQ(bool(out), c.hr == S_OK) << c.what;
    }

    // An ancestor cannot go below its descendant; a node moves when appended elsewhere.
    append(root.get(), child.get());
    auto grandchild = create_element(d.get(), L"g");
    append(child.get(), grandchild.get());
    // Accepting this would make child its own ancestor and close a loop in the tree.
    EXPECT_EQ(grandchild->appendChild(child.get(), nullptr), E_INVALIDARG);
    Ptr<IXMLDOMNode> out;
    // The node is moved and not copied: it leaves child, which is written empty afterwards, and
    // becomes the last child of the root.
    ASSERT_EQ(root->appendChild(grandchild.get(), out.out()), S_OK);
    EXPECT_EQ(identity(out.get()), identity(grandchild.get()));
    EXPECT_EQ(xml_of(root.get()), L"<r><c/><g/></r>");
}

TEST(XmlDom, RemoveChildKeepsTheNodeUsable) {
    auto d = new_document();
    ASSERT_TRUE(load_xml(d.get(), L"<r><a><x/></a><b/></r>"));
    auto r = root_of(d.get());
    // Fetched before anything is removed, since later steps ask the detached nodes themselves
    // about their relations.
    Ptr<IXMLDOMNode> a, b, x;
    r->get_firstChild(a.out());
    a->get_nextSibling(b.out());
    a->get_firstChild(x.out());

    // x is a grandchild of r. Only a direct child can be removed, so being somewhere below is not
    // enough.
    EXPECT_EQ(r->removeChild(x.get(), nullptr), E_INVALIDARG);  // not its child
    EXPECT_EQ(r->removeChild(nullptr, nullptr), E_INVALIDARG);
    Ptr<IXMLDOMNode> removed;
    ASSERT_EQ(r->removeChild(a.get(), removed.out()), S_OK);
    EXPECT_EQ(identity(removed.get()), identity(a.get()));
    EXPECT_EQ(xml_of(r.get()), L"<r><b/></r>");

    // Detached: no parent, no siblings, its own subtree intact.
    Ptr<IXMLDOMNode> n;
    EXPECT_EQ(a->get_parentNode(n.out()), S_FALSE);
    EXPECT_EQ(a->get_nextSibling(n.out()), S_FALSE);
    EXPECT_EQ(xml_of(a.get()), L"<a><x/></a>");
    Ptr<IXMLDOMNode> xp;
    // Detaching cuts only the link above a. Links inside the subtree stay, so x still finds a as
    // its parent.
    ASSERT_EQ(x->get_parentNode(xp.out()), S_OK);
    EXPECT_EQ(identity(xp.get()), identity(a.get()));

    // A removed node can be put back anywhere in its document, here under its former sibling, and
    // takes its subtree along.
    ASSERT_EQ(b->appendChild(a.get(), nullptr), S_OK);
    EXPECT_EQ(xml_of(r.get()), L"<r><b><a><x/></a></b></r>");
}

// New and removed nodes are held out of sight, in a place a document gets when it first needs
// one: a loaded document's children, first its declaration, are the same before and after.
TEST(XmlDom, ParkedNodesStayOutOfSight) {
    auto fresh = new_document();
    Ptr<IXMLDOMNode> none;
    EXPECT_EQ(fresh->get_firstChild(none.out()), S_FALSE);
    // The element now belongs to the document without being in its tree, so the document must
    // still look empty from both ends and in its text.
    auto made = create_element(fresh.get(), L"made");
    EXPECT_EQ(fresh->get_firstChild(none.out()), S_FALSE);
    EXPECT_EQ(fresh->get_lastChild(none.out()), S_FALSE);
    EXPECT_EQ(xml_of(fresh.get()), L"");

    auto d = new_document();
    ASSERT_TRUE(load_xml(d.get(), L"<?xml version=\"1.0\"?><r><a/></r>"));
    const std::wstring before = xml_of(d.get());
    auto parked = create_element(d.get(), L"parked");
    auto r = root_of(d.get());
    Ptr<IXMLDOMNode> a, first, previous;
    r->get_firstChild(a.out());
    // Now one node that was never attached and one that was taken out are held at the same time.
    ASSERT_EQ(r->removeChild(a.get(), nullptr), S_OK);
    ASSERT_EQ(d->get_firstChild(first.out()), S_OK);
    DOMNodeType type = NODE_INVALID;
    first->get_nodeType(&type);
    // The declaration must still be first. A holding place that showed up among the top-level
    // nodes would appear here, as a previous sibling below, or in the document's text.
    EXPECT_EQ(type, NODE_PROCESSING_INSTRUCTION);
    EXPECT_EQ(first->get_previousSibling(previous.out()), S_FALSE);
    EXPECT_EQ(xml_of(d.get()), L"<?xml version=\"1.0\"?>\n<r/>\n") << before;
    // Both nodes return to the tree in the order they are appended, not in the order they were
    // created or removed.
    ASSERT_EQ(r->appendChild(parked.get(), nullptr), S_OK);
    ASSERT_EQ(r->appendChild(a.get(), nullptr), S_OK);
    EXPECT_EQ(xml_of(r.get()), L"<r><parked/><a/></r>");
}

TEST(XmlDom, TextOfNodes) {
    auto d = new_document();
    ASSERT_TRUE(load_xml(d.get(), L"<r>one<a>two<b>three</b></a><![CDATA[four]]><!--not text--></r>"));
    auto r = root_of(d.get());
    // The text is joined in document order through all levels with no separators. CDATA counts and
    // the comment does not.
    EXPECT_EQ(text_of(r.get()), L"onetwothreefour");
    EXPECT_EQ(text_of(d.get()), L"onetwothreefour");

    // put_text replaces an element's children; a held child lives on, detached.
    Ptr<IXMLDOMNode> one, a;
    r->get_firstChild(one.out());
    one->get_nextSibling(a.out());
    // The string is taken as plain text and not parsed, so its angle brackets are escaped on
    // writing and no element named text appears.
    ASSERT_EQ(r->put_text(Bstr(L"new <text>")), S_OK);
    EXPECT_EQ(xml_of(r.get()), L"<r>new &lt;text&gt;</r>");
    EXPECT_EQ(xml_of(a.get()), L"<a>two<b>three</b></a>");
    // Null text removes the children and leaves no empty text node behind, so the element is
    // written in its short form.
    ASSERT_EQ(r->put_text(nullptr), S_OK);
    EXPECT_EQ(xml_of(r.get()), L"<r/>");

    auto t = create_text(d.get(), L"abc");
    LONG length = 0;
    t->get_length(&length);
    EXPECT_EQ(length, 3);
    ASSERT_EQ(t->put_data(Bstr(L"\u00e9\U0001F600")), S_OK);
    t->get_length(&length);
    // The length counts characters and not UTF-8 bytes: the accented letter and the emoji make 2,
    // though they take six bytes in UTF-8.
    EXPECT_EQ(length, 2);
    Bstr data;
    t->get_data(data.out());
    EXPECT_EQ(data.str(), L"\u00e9\U0001F600");
    // A document has no text of its own to replace, so the call fails, although reading its text
    // works.
    EXPECT_EQ(d->put_text(Bstr(L"x")), E_FAIL);
}

TEST(XmlDom, DocumentElement) {
    auto d = new_document();
    Ptr<IXMLDOMElement> e;
    EXPECT_EQ(d->get_documentElement(e.out()), S_FALSE);
    EXPECT_FALSE(e);
    EXPECT_EQ(d->putref_documentElement(nullptr), E_INVALIDARG);

    auto first = create_element(d.get(), L"first");
    ASSERT_EQ(d->putref_documentElement(first.get()), S_OK);
    auto second = create_element(d.get(), L"second");
    // Unlike appendChild, which refuses a second root, this takes the present root out and puts
    // the new one in its place.
    ASSERT_EQ(d->putref_documentElement(second.get()), S_OK);
    EXPECT_EQ(xml_of(d.get()), L"<second/>\n");
    Ptr<IXMLDOMNode> parent;
    EXPECT_EQ(first->get_parentNode(parent.out()), S_FALSE);  // replaced: detached
    ASSERT_EQ(d->get_documentElement(e.out()), S_OK);
    EXPECT_EQ(identity(e.get()), identity(second.get()));

    auto other = new_document();
    auto foreign = create_element(other.get(), L"f");
    EXPECT_EQ(d->putref_documentElement(foreign.get()), E_INVALIDARG);
}

TEST(XmlDom, OneWrapperPerNode) {
    auto d = new_document();
    ASSERT_TRUE(load_xml(d.get(), L"<r><a/><b/></r>"));
    auto r1 = root_of(d.get());
    auto r2 = root_of(d.get());
    // Two separate requests give the very same interface pointer, while both references are held.
    // Callers can therefore compare nodes by pointer.
    EXPECT_EQ(r1.get(), r2.get());

    // The same node is reached as first child, as list item and as previous sibling. Different
    // interfaces may have different addresses, so identity is what is compared, following the COM
    // rule that one object has one IUnknown.
    Ptr<IXMLDOMNode> via_first, via_list, via_sibling, b;
    r1->get_firstChild(via_first.out());
    Ptr<IXMLDOMNodeList> list;
    r1->get_childNodes(list.out());
    list->get_item(0, via_list.out());
    list->get_item(1, b.out());
    b->get_previousSibling(via_sibling.out());
    EXPECT_EQ(identity(via_first.get()), identity(via_list.get()));
    EXPECT_EQ(identity(via_first.get()), identity(via_sibling.get()));
    EXPECT_EQ(identity(via_first.as<IXMLDOMElement>().get()), identity(via_first.get()));

    Ptr<IXMLDOMNode> doc_as_parent;
    r1->get_parentNode(doc_as_parent.out());
    EXPECT_EQ(identity(doc_as_parent.get()), identity(d.get()));
    Ptr<IXMLDOMDocument> owner;
    ASSERT_EQ(via_first->get_ownerDocument(owner.out()), S_OK);
    EXPECT_EQ(identity(owner.get()), identity(d.get()));
    // A document is the owner of its nodes but has none itself, so the answer is S_FALSE and an
    // empty pointer.
    EXPECT_EQ(d->get_ownerDocument(owner.out()), S_FALSE);
    EXPECT_FALSE(owner);
}

TEST(XmlDom, NodesKeepTheirDocumentAlive) {
    Ptr<IXMLDOMNode> leaf;
    Ptr<IXMLDOMElement> detached;
    {
        // Everything but leaf and detached is released at the end of this block. One is a node
        // inside the tree, the other never was in it, and both must keep the document's storage
        // alive.
        auto d = new_document();
        ASSERT_TRUE(load_xml(d.get(), L"<r><a><b>deep</b></a></r>"));
        auto r = root_of(d.get());
        Ptr<IXMLDOMNode> a;
        r->get_firstChild(a.out());
        a->get_firstChild(leaf.out());
        detached = create_element(d.get(), L"loose");
        auto t = create_text(d.get(), L"in loose");
        append(detached.get(), t.get());
    }
    // The document and every other wrapper are gone from the caller's hands.
    EXPECT_EQ(text_of(leaf.get()), L"deep");
    Ptr<IXMLDOMNode> up, top;
    // These parents lost their last outside reference with the block, so the way up has to be
    // found again from the tree itself.
    ASSERT_EQ(leaf->get_parentNode(up.out()), S_OK);
    ASSERT_EQ(up->get_parentNode(top.out()), S_OK);
    EXPECT_EQ(xml_of(top.get()), L"<r><a><b>deep</b></a></r>");
    Ptr<IXMLDOMDocument> owner;
    // The document can be obtained again from a node after the caller released it, and still has
    // its full content.
    ASSERT_EQ(leaf->get_ownerDocument(owner.out()), S_OK);
    EXPECT_EQ(xml_of(owner.get()), L"<r><a><b>deep</b></a></r>\n");
    EXPECT_EQ(xml_of(detached.get()), L"<loose>in loose</loose>");
    // Releasing the last references frees everything (checked by the leak sanitizer).
}

TEST(XmlDom, DetachedSubtreesLiveWhileAnyNodeInThemIsHeld) {
    auto d = new_document();
    Ptr<IXMLDOMNode> inner;
    {
        auto outer = create_element(d.get(), L"outer");
        auto middle = create_element(d.get(), L"middle");
        append(outer.get(), middle.get());
        add_value(d.get(), middle.get(), L"leaf", L"kept");
        // Points at the leaf element, two levels below the top of a subtree that never was in the
        // document. After the block this is the only reference into it.
        middle->get_firstChild(inner.out());
        // Nodes never appended anywhere, dropped at once.
        for (int i = 0; i < 100; ++i) create_element(d.get(), L"dropped");
    }
    // Only a node deep inside the detached subtree is held: its ancestors are still there.
    Ptr<IXMLDOMNode> middle, outer, none;
    ASSERT_EQ(inner->get_parentNode(middle.out()), S_OK);
    ASSERT_EQ(middle->get_parentNode(outer.out()), S_OK);
    EXPECT_EQ(outer->get_parentNode(none.out()), S_FALSE);
    EXPECT_EQ(xml_of(outer.get()), L"<outer><middle><leaf>kept</leaf></middle></outer>");
    // Releasing the inner references must not cut those nodes out. They are part of the subtree
    // that outer still holds, as the text after the append shows.
    middle.reset();
    inner.reset();
    // Appended after all, the subtree is part of the document.
    ASSERT_EQ(d->appendChild(outer.get(), nullptr), S_OK);
    EXPECT_EQ(xml_of(d.get()), L"<outer><middle><leaf>kept</leaf></middle></outer>\n");
}

TEST(XmlDom, ReloadDetachesOldNodes) {
    auto d = new_document();
    ASSERT_TRUE(load_xml(d.get(), L"<old><kid/></old>"));
    auto old_root = root_of(d.get());
    Ptr<IXMLDOMNode> kid;
    old_root->get_firstChild(kid.out());
    // A second load replaces the whole content while old_root and kid are still held from the
    // first.
    ASSERT_TRUE(load_xml(d.get(), L"<new/>"));

    EXPECT_EQ(xml_of(d.get()), L"<new/>\n");
    Ptr<IXMLDOMNode> parent;
    EXPECT_EQ(old_root->get_parentNode(parent.out()), S_FALSE);
    // The old tree is detached as a unit: its root loses the document as parent, but kid keeps its
    // own.
    ASSERT_EQ(kid->get_parentNode(parent.out()), S_OK);
    EXPECT_EQ(identity(parent.get()), identity(old_root.get()));
    // Old and new nodes belong to different generations and cannot be mixed.
    auto fresh = root_of(d.get());
    // Both nodes came from the same document object, so comparing documents alone would not refuse
    // this.
    EXPECT_EQ(fresh->appendChild(kid.get(), nullptr), E_INVALIDARG);
    EXPECT_EQ(xml_of(old_root.get()), L"<old><kid/></old>");
}

TEST(XmlDom, BuildingLargeTreesStaysLinear) {
    // A node list walked by index, as collections are read, and a wide document.
    auto d = new_document();
    auto root = create_element(d.get(), L"items");
    append(d.get(), root.get());
    // No time is measured. At 20000 items, work that grew with the square of the count, such as a
    // search from the first child for each index, would show as a very slow run.
    const int count = 20000;
    for (int i = 0; i < count; ++i) add_value(d.get(), root.get(), L"item", std::to_wstring(i));
    auto again = new_document();
    ASSERT_TRUE(load_xml(again.get(), xml_of(d.get())));
    Ptr<IXMLDOMNodeList> list;
    // The pointer to the root is gone at the end of this statement, so the list has to keep its
    // parent node alive by itself.
    root_of(again.get())->get_childNodes(list.out());
    LONG length = 0;
    list->get_length(&length);
    ASSERT_EQ(length, count);
    for (LONG i = 0; i < length; ++i) {
        Ptr<IXMLDOMNode> item;
        ASSERT_EQ(list->get_item(i, item.out()), S_OK);
        Ptr<IXMLDOMNode> text;
        item->get_firstChild(text.out());
        Bstr data;
        text.as<IXMLDOMText>()->get_data(data.out());
        // ASSERT stops at the first wrong item, so one shift in the list is not reported thousands
        // of times.
        ASSERT_EQ(data.str(), std::to_wstring(i));
    }
}

TEST(XmlDom, ClassFactory) {
    Ptr<IClassFactory> f;
    ASSERT_EQ(XmlDomGetClassObject(CLSID_XmlDocument, IID_IClassFactory, reinterpret_cast<void**>(f.out())), S_OK);
    Ptr<IXMLDOMDocument> d;
    ASSERT_EQ(f->CreateInstance(nullptr, IID_IXMLDOMDocument, reinterpret_cast<void**>(d.out())), S_OK);
    EXPECT_TRUE(load_xml(d.get(), L"<a/>"));
    Ptr<IUnknown> aggregate;
    // A non-null first argument asks for aggregation, which the factory refuses whatever object is
    // passed; d only serves as some valid outer object.
    EXPECT_EQ(f->CreateInstance(d.get(), IID_IUnknown, reinterpret_cast<void**>(aggregate.out())), CLASS_E_NOAGGREGATION);
    void* none = nullptr;
    // IID_IUnknown stands in the place of the class identifier and names no class the module
    // offers, so the request fails before a factory is made.
    EXPECT_EQ(XmlDomGetClassObject(IID_IUnknown, IID_IClassFactory, &none), CLASS_E_CLASSNOTAVAILABLE);
}
