// The DOM's direct member reads against the COM path they stand in for: the same child, text
// and nil flag, and the same values and codes as the VARIANT conversion.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <random>
#include <string>
#include <vector>

#include "platform/internal/xmldom_direct.h"
#include "platform/oleauto.h"
#include "xmldom_test_util.h"

using namespace xmltest;

namespace {

constexpr LCID kGb = 0x0809;

// Through the platform's own code page conversion.
std::string Utf8(const std::wstring& w) {
    if (w.empty()) return std::string();
    const INT n = WideCharToMultiByte(CP_UTF8, 0, w.data(), INT(w.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, w.data(), INT(w.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// The VARIANT path: the text as a BSTR changed to vt.
HRESULT Full(const std::wstring& text, LCID lcid, VARTYPE vt, VARIANT* out) {
    VARIANT source;
    source.vt = VT_BSTR;
    source.bstrVal = SysAllocStringLen(text.data(), UINT(text.size()));
    VariantInit(out);
    const HRESULT hr = VariantChangeTypeEx(out, &source, lcid, 0, vt);
    VariantClear(&source);
    return hr;
}

void ExpectSameConversion(const std::wstring& text, LCID lcid, VARTYPE vt) {
    SCOPED_TRACE(Utf8(text) + " vt " + std::to_string(vt) + " lcid " + std::to_string(lcid));
    VARIANT expected, got;
    const HRESULT want = Full(text, lcid, vt, &expected);
    VariantInit(&got);
    const std::string utf8 = Utf8(text);
    // The in-line reading of short integers answers only texts that the conversion reads as
    // that very number.
    LONG shortValue = 0;
    if (XmlTextToShortInteger(utf8.data(), utf8.size(), &shortValue)) {
        VARIANT asLong;
        VariantInit(&asLong);
        ASSERT_EQ(Full(text, lcid, VT_I4, &asLong), S_OK);
        EXPECT_EQ(asLong.lVal, shortValue);
    }
    const HRESULT hr = XmlTextToNumber(utf8.data(), utf8.size(), lcid, vt, &got);
    ASSERT_EQ(hr, want);
    if (FAILED(hr)) {
        EXPECT_EQ(got.vt, VT_EMPTY);  // untouched
        return;
    }
    ASSERT_EQ(got.vt, expected.vt);
    switch (vt) {
        case VT_I2: EXPECT_EQ(got.iVal, expected.iVal); break;
        case VT_I4: EXPECT_EQ(got.lVal, expected.lVal); break;
        default: EXPECT_EQ(std::bit_cast<uint64_t>(got.dblVal), std::bit_cast<uint64_t>(expected.dblVal)); break;
    }
}

}  // namespace

TEST(XmlDomDirect, NumbersAreThoseOfTheVariantConversion) {
    const wchar_t* texts[] = {
        L"0", L"-0", L"7", L"-7", L"007", L"32767", L"32768", L"-32768", L"-32769", L"2147483647", L"2147483648",
        L"-2147483648", L"-2147483649", L"9999999999", L"-999999999", L"999999999", L"1234567890", L"-1234567890", L"0000000001", L"-00", L"4294967296", L"99999999999999999999", L"0000000000000000000000000000001", L"1.5", L"2.5",
        L"-0.0", L"0.1", L"0.30000000000000004", L"123456789.123456789", L"1e3", L"1E-3", L"+5", L" 5", L"5 ",
        L"1,000", L"1.", L".5", L"-", L"", L"abc", L"NaN", L"inf", L"Infinity", L"&H10", L"1.7976931348623157",
        L"4.9406564584124654", L"\x0661", L"12\x00A0", L"1.2.3", L"--1", L"0x10", L"1234567890123456789012345678901",
    };
    for (const wchar_t* text : texts)
        for (VARTYPE vt : {VARTYPE(VT_I2), VARTYPE(VT_I4), VARTYPE(VT_R8)}) ExpectSameConversion(text, kGb, vt);
    // Doubles as the writers write them, shortest and with all digits.
    std::mt19937_64 random(15);
    for (int i = 0; i < 2000; ++i) {
        const double v = std::ldexp(double(random() >> 11), int(random() % 80) - 60) * ((random() & 1) ? -1 : 1);
        char buffer[64];
        auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed);
        ExpectSameConversion(std::wstring(buffer, r.ptr), kGb, VT_R8);
        std::snprintf(buffer, sizeof buffer, "%.17f", v / 1e6);
        ExpectSameConversion(std::wstring(buffer, buffer + std::strlen(buffer)), kGb, VT_R8);
    }
    ExpectSameConversion(L"1.5", 0x0409, VT_R8);
    ExpectSameConversion(L"1.5", 0x0407, VT_R8);  // a locale the conversion does not know
    VARIANT v;
    VariantInit(&v);
    EXPECT_EQ(XmlTextToNumber("1", 1, kGb, VT_BSTR, &v), E_INVALIDARG);
    EXPECT_EQ(XmlTextToNumber(nullptr, 1, kGb, VT_I4, &v), E_POINTER);
    EXPECT_EQ(XmlTextToNumber("1", 1, kGb, VT_I4, nullptr), E_POINTER);
}

TEST(XmlDomDirect, TrueIsThatOfTheWideComparison) {
    const wchar_t* texts[] = {L"true", L"TRUE", L"True", L"tRuE", L"true ", L" true", L"tru", L"truee", L"1",
                              L"false", L"", L"tr\x00FC" L"e", L"\x0442rue", L"TRUE\x0301"};
    for (const wchar_t* text : texts) {
        SCOPED_TRACE(Utf8(text));
        const std::string utf8 = Utf8(text);
        EXPECT_EQ(bool(XmlTextIsTrue(utf8.data(), utf8.size())), _wcsicmp(text, L"true") == 0);
    }
    EXPECT_FALSE(XmlTextIsTrue(nullptr, 0));
}

// The child, its first text and its nil flag as the COM path finds them.
TEST(XmlDomDirect, ChildTextIsThatOfTheComPath) {
    Ptr<IXMLDOMDocument> d = new_document();
    ASSERT_TRUE(load_xml(d.get(), L"<R xmlns:xsi='urn:x'><A>12</A><B xsi:nil='TRUE'/><C xsi:nil='true'></C>"
                                  L"<D><![CDATA[c d]]></D><E><!-- x -->t</E><F>a&amp;\xE9</F><A>second</A>"
                                  L"<G xsi:nil='false'>g</G><\xE9l\xE9ment>w</\xE9l\xE9ment><H><I/>h</H></R>"));
    Ptr<IXMLDOMElement> root = root_of(d.get());
    const wchar_t* names[] = {L"A", L"B", L"C", L"D", L"E", L"F", L"G", L"\xE9l\xE9ment", L"H", L"Missing"};
    for (const wchar_t* name : names) {
        SCOPED_TRACE(Utf8(name));
        // The COM path.
        Ptr<IXMLDOMElement> child;
        const HRESULT found = XmlDomFindChildElement(root.get(), name, child.out());
        XmlDomChildText direct{};
        ASSERT_EQ(XmlDomReadChildText(root.get(), name, L"xsi:nil", &direct), found);
        if (found != S_OK) {
            EXPECT_EQ(direct.text, nullptr);
            continue;
        }
        Bstr data;
        const HRESULT text = XmlDomFirstTextData(child.get(), data.out());
        ASSERT_EQ(direct.text != nullptr, text == S_OK);
        if (direct.text) {
            EXPECT_EQ(direct.size, std::strlen(direct.text));
            Bstr converted;
            ASSERT_EQ(XmlDomTextToBstr(direct.text, direct.size, converted.out()), S_OK);
            EXPECT_EQ(converted.str(), data.str());
        }
        VARIANT nil;
        VariantInit(&nil);
        Bstr attribute(L"xsi:nil");
        child->getAttribute(attribute.get(), &nil);
        EXPECT_EQ(direct.nil, nil.vt == VT_BSTR && _wcsicmp(nil.bstrVal, L"true") == 0);
        VariantClear(&nil);
    }
    XmlDomChildText direct{};
    EXPECT_EQ(XmlDomReadChildText(root.get(), L"B", nullptr, &direct), S_OK);
    EXPECT_FALSE(direct.nil);
    // A text beside a nil flag is what the element holds: the flag is not looked for.
    ASSERT_TRUE(load_xml(d.get(), L"<R xmlns:xsi='urn:x'><T xsi:nil='true'>t</T><U xsi:nil='true'><![CDATA[]]></U></R>"));
    root = root_of(d.get());
    ASSERT_EQ(XmlDomReadChildText(root.get(), L"T", L"xsi:nil", &direct), S_OK);
    EXPECT_STREQ(direct.text, "t");
    EXPECT_FALSE(direct.nil);
    ASSERT_EQ(XmlDomReadChildText(root.get(), L"U", L"xsi:nil", &direct), S_OK);
    EXPECT_STREQ(direct.text, "");
    EXPECT_TRUE(direct.nil);
    EXPECT_EQ(XmlDomReadChildText(nullptr, L"A", nullptr, &direct), E_POINTER);
    EXPECT_EQ(XmlDomReadChildText(root.get(), nullptr, nullptr, &direct), E_POINTER);
    EXPECT_EQ(XmlDomReadChildText(root.get(), L"A", nullptr, nullptr), E_POINTER);
    Bstr empty;
    EXPECT_EQ(XmlDomTextToBstr(nullptr, 0, empty.out()), S_OK);
    EXPECT_EQ(empty.str(), L"");
}

// A collection's items one after the other: those of the node list, of the name, in order.
TEST(XmlDomDirect, NextChildElementsAreThoseOfTheNodeList) {
    Ptr<IXMLDOMDocument> d = new_document();
    ASSERT_TRUE(load_xml(d.get(), L"<R><I>1</I>t<J><I>in</I></J><I a='2'/><!-- c --><Ix/><I>3</I>"
                                  L"<\xE9>e</\xE9><I><![CDATA[4]]></I></R>"));
    Ptr<IXMLDOMElement> root = root_of(d.get());
    for (const wchar_t* name : {L"I", L"J", L"\xE9", L"Missing"}) {
        SCOPED_TRACE(Utf8(name));
        std::vector<std::wstring> listed;
        Ptr<IXMLDOMNodeList> children;
        ASSERT_EQ(root->get_childNodes(children.out()), S_OK);
        LONG length = 0;
        ASSERT_EQ(children->get_length(&length), S_OK);
        for (LONG i = 0; i < length; ++i) {
            Ptr<IXMLDOMNode> child;
            ASSERT_EQ(children->get_item(i, child.out()), S_OK);
            Bstr tag;
            if (child->get_nodeName(tag.out()) == S_OK && tag.str() == name) listed.push_back(xml_of(child.get()));
        }
        std::vector<std::wstring> walked;
        Ptr<IXMLDOMElement> item;
        HRESULT hr = XmlDomNextChildElement(root.get(), nullptr, name, item.out());
        while (hr == S_OK) {
            walked.push_back(xml_of(item.get()));
            Ptr<IXMLDOMElement> next;
            hr = XmlDomNextChildElement(root.get(), item.get(), name, next.out());
            item = std::move(next);
        }
        EXPECT_EQ(hr, S_FALSE);
        EXPECT_FALSE(item);
        EXPECT_EQ(walked, listed);
    }
    // After a node that is no child of the parent: a grandchild, the parent itself.
    Ptr<IXMLDOMElement> j, inner, none;
    ASSERT_EQ(XmlDomFindChildElement(root.get(), L"J", j.out()), S_OK);
    ASSERT_EQ(XmlDomFindChildElement(j.get(), L"I", inner.out()), S_OK);
    EXPECT_EQ(XmlDomNextChildElement(root.get(), inner.get(), L"I", none.out()), E_INVALIDARG);
    EXPECT_EQ(XmlDomNextChildElement(root.get(), root.get(), L"I", none.out()), E_INVALIDARG);
    EXPECT_EQ(XmlDomNextChildElement(nullptr, nullptr, L"I", none.out()), E_POINTER);
    EXPECT_EQ(XmlDomNextChildElement(root.get(), nullptr, nullptr, none.out()), E_POINTER);
    EXPECT_EQ(XmlDomNextChildElement(root.get(), nullptr, L"I", nullptr), E_POINTER);
    EXPECT_FALSE(none);
}

// Several attributes in one pass, as getAttribute answers each.
TEST(XmlDomDirect, AttributesAreThoseOfGetAttribute) {
    Ptr<IXMLDOMDocument> d = new_document();
    ASSERT_TRUE(load_xml(d.get(), L"<R xsi:type='V.Class' id='7' version='' \xE9='w' enc='a&amp;b'><C/></R>"));
    Ptr<IXMLDOMElement> root = root_of(d.get());
    const wchar_t* names[] = {L"id", L"xsi:type", L"version", L"missing", L"\xE9", L"enc", L"ID"};
    XmlDomText values[std::size(names)];
    ASSERT_EQ(XmlDomReadAttributes(root.get(), names, ULONG(std::size(names)), values), S_OK);
    // The same names as UTF-8 find the same texts.
    std::string utf8[std::size(names)];
    const char* utf8Names[std::size(names)];
    for (size_t k = 0; k < std::size(names); ++k) utf8Names[k] = (utf8[k] = Utf8(names[k])).c_str();
    XmlDomText utf8Values[std::size(names)];
    ASSERT_EQ(XmlDomReadAttributesUtf8(root.get(), utf8Names, ULONG(std::size(names)), utf8Values), S_OK);
    for (size_t k = 0; k < std::size(names); ++k) {
        SCOPED_TRACE(Utf8(names[k]));
        EXPECT_EQ(utf8Values[k].text, values[k].text);
        EXPECT_EQ(utf8Values[k].size, values[k].size);
        VARIANT v;
        VariantInit(&v);
        Bstr name(names[k]);
        root->getAttribute(name.get(), &v);
        ASSERT_EQ(values[k].text != nullptr, v.vt == VT_BSTR);
        if (values[k].text) {
            Bstr text;
            ASSERT_EQ(XmlDomTextToBstr(values[k].text, values[k].size, text.out()), S_OK);
            EXPECT_EQ(text.str(), std::wstring(v.bstrVal, SysStringLen(v.bstrVal)));
        }
        VariantClear(&v);
    }
    Ptr<IXMLDOMNode> text;
    ASSERT_EQ(d->createTextNode(Bstr(L"t").get(), reinterpret_cast<IXMLDOMText**>(text.out())), S_OK);
    EXPECT_EQ(XmlDomReadAttributes(text.get(), names, 1, values), E_INVALIDARG);
    EXPECT_EQ(XmlDomReadAttributes(root.get(), nullptr, 1, values), E_POINTER);
    EXPECT_EQ(XmlDomReadAttributes(root.get(), names, 0, nullptr), S_OK);
    EXPECT_EQ(XmlDomReadAttributesUtf8(text.get(), utf8Names, 1, values), E_INVALIDARG);
    EXPECT_EQ(XmlDomReadAttributesUtf8(root.get(), nullptr, 1, values), E_POINTER);
}

// A member element appended without a wrapper is the one that the COM calls make: the same
// text of the parent, in memory and for a parent that is itself not yet in the tree; what it
// leaves to the COM calls it does not touch.
TEST(XmlDomDirect, AppendedElementIsThatOfTheComCalls) {
    struct Case {
        const wchar_t* name;
        const wchar_t* text;  // NULL: the NULL string
    };
    const Case cases[] = {{L"A", L"12"}, {L"B", L""}, {L"C", nullptr}, {L"D", L"a&<b> \xE9\x4E2D"},
                          {L"\xE9l", L"w"}, {L"E", L"  "}};
    for (bool parked : {false, true}) {
        SCOPED_TRACE(parked ? "parent not yet appended" : "parent in the tree");
        Ptr<IXMLDOMDocument> com = new_document(), direct = new_document();
        ASSERT_TRUE(load_xml(com.get(), L"<R/>"));
        ASSERT_TRUE(load_xml(direct.get(), L"<R/>"));
        Ptr<IXMLDOMElement> comParent = root_of(com.get()), directParent = root_of(direct.get());
        if (parked) {
            comParent.reset();
            directParent.reset();
            ASSERT_EQ(com->createElement(Bstr(L"P").get(), comParent.out()), S_OK);
            ASSERT_EQ(direct->createElement(Bstr(L"P").get(), directParent.out()), S_OK);
        }
        for (const Case& c : cases) {
            Ptr<IXMLDOMElement> child;
            ASSERT_EQ(com->createElement(Bstr(c.name).get(), child.out()), S_OK);
            if (!c.text) {
                VARIANT yes = bstr_variant(SysAllocString(L"true"));
                ASSERT_EQ(child->setAttribute(Bstr(L"xsi:nil").get(), yes), S_OK);
                VariantClear(&yes);
            } else if (*c.text) {
                ASSERT_EQ(child->put_text(Bstr(c.text).get()), S_OK);
            }
            ASSERT_EQ(comParent->appendChild(child.get(), nullptr), S_OK);
            ASSERT_EQ(XmlDomAppendTextElement(directParent.get(), c.name, c.text, L"xsi:nil"), S_OK);
        }
        EXPECT_EQ(xml_of(directParent.get()), xml_of(comParent.get()));
        // The child index sees the new children.
        XmlDomChildText t{};
        ASSERT_EQ(XmlDomReadChildText(directParent.get(), L"D", L"xsi:nil", &t), S_OK);
        ASSERT_NE(t.text, nullptr);
    }
    Ptr<IXMLDOMDocument> d = new_document();
    ASSERT_TRUE(load_xml(d.get(), L"<R>t</R>"));
    Ptr<IXMLDOMElement> root = root_of(d.get());
    const std::wstring before = xml_of(root.get());
    Ptr<IXMLDOMNode> text;
    ASSERT_EQ(root->get_firstChild(text.out()), S_OK);
    EXPECT_EQ(XmlDomAppendTextElement(text.get(), L"A", L"1", L"xsi:nil"), S_FALSE);
    EXPECT_EQ(XmlDomAppendTextElement(d.get(), L"A", L"1", L"xsi:nil"), S_FALSE);
    EXPECT_EQ(XmlDomAppendTextElement(root.get(), L"1A", L"1", L"xsi:nil"), S_FALSE);
    EXPECT_EQ(XmlDomAppendTextElement(root.get(), L"A", nullptr, L"bad name"), S_FALSE);
    EXPECT_EQ(XmlDomAppendTextElement(root.get(), L"A", nullptr, nullptr), E_POINTER);
    EXPECT_EQ(XmlDomAppendTextElement(root.get(), nullptr, L"1", nullptr), E_POINTER);
    EXPECT_EQ(XmlDomAppendTextElement(nullptr, L"A", L"1", nullptr), E_POINTER);
    EXPECT_EQ(xml_of(root.get()), before);
}

// A name found by the address of its text is confirmed by all of its characters, several at a
// step: a buffer that keeps its address but changes one character at any place of a name of any
// length the cache holds (or changes its length) must give the new name.
TEST(XmlDomDirect, NamesAtAKnownAddressAreConfirmedAtEveryPlace) {
    Ptr<IXMLDOMDocument> direct = new_document();
    ASSERT_TRUE(load_xml(direct.get(), L"<R/>"));
    Ptr<IXMLDOMElement> root = root_of(direct.get());
    wchar_t name[32];
    std::wstring expected;
    for (size_t n = 1; n <= 24; ++n)
        for (size_t at = 0; at <= n; ++at) {
            for (size_t i = 0; i < n; ++i) name[i] = L'a';
            name[n] = 0;
            ASSERT_EQ(XmlDomAppendTextElementUtf8(root.get(), name, "1", 1), S_OK);
            expected += L"<" + std::wstring(name) + L">1</" + std::wstring(name) + L">";
            // One character other, or the name one longer, at the same address.
            if (at < n) {
                name[at] = L'b';
            } else {
                name[n] = L'c';
                name[n + 1] = 0;
            }
            ASSERT_EQ(XmlDomAppendTextElementUtf8(root.get(), name, "2", 1), S_OK);
            expected += L"<" + std::wstring(name) + L">2</" + std::wstring(name) + L">";
        }
    EXPECT_EQ(xml_of(root.get()), L"<R>" + expected + L"</R>");
}

// Names are found again by the address of their text, and the text of the whole document starts
// at the size its appends hint: a buffer reused for other names, texts that grow by escapes and
// elements taken out again must all leave the text as the COM calls make it.
TEST(XmlDomDirect, NamesFoundByAddressAndTheSizeHintLeaveTheText) {
    Ptr<IXMLDOMDocument> com = new_document(), direct = new_document();
    ASSERT_TRUE(load_xml(com.get(), L"<R/>"));
    ASSERT_TRUE(load_xml(direct.get(), L"<R/>"));
    Ptr<IXMLDOMElement> comRoot = root_of(com.get()), directRoot = root_of(direct.get());
    wchar_t name[16];
    for (int i = 0; i < 600; ++i) {
        std::swprintf(name, std::size(name), L"N%d", (i * 7) % 300);  // one buffer, many names
        const std::wstring text(size_t(i % 5), L'&');
        Ptr<IXMLDOMElement> child;
        ASSERT_EQ(com->createElement(Bstr(name).get(), child.out()), S_OK);
        if (!text.empty()) {
            ASSERT_EQ(child->put_text(Bstr(text).get()), S_OK);
        }
        ASSERT_EQ(comRoot->appendChild(child.get(), nullptr), S_OK);
        ASSERT_EQ(XmlDomAppendTextElement(directRoot.get(), name, text.c_str(), L"xsi:nil"), S_OK);
    }
    EXPECT_EQ(xml_of(direct.get()), xml_of(com.get()));
    // All but the first taken out: the hint now says far more than the text holds.
    for (;;) {
        Ptr<IXMLDOMNode> first, next;
        ASSERT_EQ(directRoot->get_firstChild(first.out()), S_OK);
        ASSERT_TRUE(SUCCEEDED(first->get_nextSibling(next.out())));
        if (!next) break;
        ASSERT_EQ(directRoot->removeChild(next.get(), nullptr), S_OK);
    }
    EXPECT_EQ(xml_of(direct.get()), L"<R><N0/></R>\n");
}

namespace {

// The new entries that build a tree against the COM calls they stand in for: the same text of
// the whole, the same answers for what they leave to those calls, and nothing changed then.
TEST(XmlDomDirect, ElementsAndAttributesMadeInPlaceAreThoseOfTheComCalls) {
    Ptr<IXMLDOMDocument> com = new_document(), direct = new_document();
    ASSERT_TRUE(load_xml(com.get(), L"<R a='1'/>"));
    ASSERT_TRUE(load_xml(direct.get(), L"<R a='1'/>"));
    Ptr<IXMLDOMElement> comRoot = root_of(com.get()), directRoot = root_of(direct.get());
    struct Attribute {
        const wchar_t* name;
        const wchar_t* value;  // NULL: the NULL string
    };
    // A new one, a replaced one, a NULL and an escaped value, a name beyond the short form.
    const std::wstring longName(80, L'n');
    const Attribute attributes[] = {{L"b", L"x&\"<y\xE9"}, {L"a", L"2"}, {L"xsi:nil", nullptr},
                                    {longName.c_str(), L"long"}, {L"\xE9t", L"\x4E2D"}};
    for (const Attribute& a : attributes) {
        VARIANT v = bstr_variant(a.value ? SysAllocString(a.value) : nullptr);
        ASSERT_EQ(comRoot->setAttribute(Bstr(a.name).get(), v), S_OK);
        VariantClear(&v);
        ASSERT_EQ(XmlDomSetAttribute(directRoot.get(), a.name, a.value), S_OK);
    }
    VARIANT v = bstr_variant(SysAllocString(L"-12"));
    ASSERT_EQ(comRoot->setAttribute(Bstr(L"id").get(), v), S_OK);
    VariantClear(&v);
    ASSERT_EQ(XmlDomSetAttributeUtf8(directRoot.get(), L"id", "-12", 3), S_OK);
    // Children: an element filled after it was appended, and a number text.
    for (const wchar_t* name : {L"E", longName.c_str(), L"\xE9l"}) {
        Ptr<IXMLDOMElement> comChild, directChild;
        ASSERT_EQ(com->createElement(Bstr(name).get(), comChild.out()), S_OK);
        ASSERT_EQ(comChild->put_text(Bstr(L"in").get()), S_OK);
        ASSERT_EQ(comRoot->appendChild(comChild.get(), nullptr), S_OK);
        ASSERT_EQ(XmlDomAppendElement(directRoot.get(), name, directChild.out()), S_OK);
        ASSERT_EQ(directChild->put_text(Bstr(L"in").get()), S_OK);
        Ptr<IXMLDOMNode> parent;
        ASSERT_EQ(directChild->get_parentNode(parent.out()), S_OK);
        Ptr<IXMLDOMElement> found;
        ASSERT_EQ(XmlDomFindChildElement(directRoot.get(), name, found.out()), S_OK);
        EXPECT_EQ(found.get(), directChild.get());
    }
    Ptr<IXMLDOMElement> number;
    ASSERT_EQ(com->createElement(Bstr(L"N").get(), number.out()), S_OK);
    ASSERT_EQ(number->put_text(Bstr(L"0.5").get()), S_OK);
    ASSERT_EQ(comRoot->appendChild(number.get(), nullptr), S_OK);
    ASSERT_EQ(XmlDomAppendTextElementUtf8(directRoot.get(), L"N", "0.5", 3), S_OK);
    ASSERT_EQ(com->createElement(Bstr(L"Empty").get(), number.out()), S_OK);
    ASSERT_EQ(comRoot->appendChild(number.get(), nullptr), S_OK);
    ASSERT_EQ(XmlDomAppendTextElementUtf8(directRoot.get(), L"Empty", "", 0), S_OK);
    EXPECT_EQ(xml_of(directRoot.get()), xml_of(comRoot.get()));

    // What they leave to the COM calls, which then answer the errors.
    const std::wstring before = xml_of(directRoot.get());
    Ptr<IXMLDOMNode> text;
    ASSERT_EQ(directRoot->get_firstChild(text.out()), S_OK);
    Ptr<IXMLDOMElement> none;
    EXPECT_EQ(XmlDomAppendElement(directRoot.get(), L"1A", none.out()), S_FALSE);
    EXPECT_EQ(XmlDomAppendElement(directRoot.get(), L"", none.out()), S_FALSE);
    EXPECT_EQ(XmlDomAppendElement(direct.get(), L"A", none.out()), S_FALSE);
    EXPECT_FALSE(none);
    EXPECT_EQ(XmlDomAppendTextElementUtf8(directRoot.get(), L"a b", "1", 1), S_FALSE);
    EXPECT_EQ(XmlDomSetAttribute(directRoot.get(), L"1a", L"x"), E_INVALIDARG);
    EXPECT_EQ(XmlDomSetAttributeUtf8(directRoot.get(), L"", "x", 1), E_INVALIDARG);
    EXPECT_EQ(XmlDomSetAttribute(direct.get(), L"a", L"x"), E_NOINTERFACE);
    EXPECT_EQ(XmlDomAppendElement(nullptr, L"A", none.out()), E_POINTER);
    EXPECT_EQ(XmlDomAppendElement(directRoot.get(), nullptr, none.out()), E_POINTER);
    EXPECT_EQ(XmlDomAppendElement(directRoot.get(), L"A", nullptr), E_POINTER);
    EXPECT_EQ(XmlDomAppendTextElementUtf8(directRoot.get(), L"A", nullptr, 0), E_POINTER);
    EXPECT_EQ(XmlDomSetAttributeUtf8(directRoot.get(), L"a", nullptr, 0), E_POINTER);
    EXPECT_EQ(XmlDomSetAttribute(nullptr, L"a", L"x"), E_POINTER);
    EXPECT_EQ(xml_of(directRoot.get()), before);
    // An element of an old tree is no parent for new children.
    ASSERT_TRUE(load_xml(direct.get(), L"<S/>"));
    EXPECT_EQ(XmlDomAppendElement(directRoot.get(), L"A", none.out()), S_FALSE);
    EXPECT_EQ(XmlDomAppendTextElementUtf8(directRoot.get(), L"A", "1", 1), S_FALSE);
}

}  // namespace

namespace {

// The attributes set in place on a new element are known without a search by name until
// something else changes them: every mix of those sets with the COM calls, the same names again,
// more of them than are known and names beyond the short ones, gives the text of the COM calls.
TEST(XmlDomDirect, AttributesSetInPlaceOnNewElementsAreThoseOfTheComCalls) {
    enum Kind { kInPlace, kCom, kRemove };
    struct Step {
        Kind kind;
        const wchar_t* name;
        const wchar_t* value;
    };
    const std::wstring longName(30, L'l');
    const std::vector<std::vector<Step>> cases = {
        {{kInPlace, L"a", L"1"}, {kInPlace, L"b", L"2"}, {kInPlace, L"a", L"3"}},
        {{kInPlace, L"a", L"1"}, {kInPlace, L"b", L"2"}, {kInPlace, L"c", L"3"}, {kInPlace, L"d", L"4"},
         {kInPlace, L"e", L"5"}, {kInPlace, L"a", L"6"}, {kInPlace, L"e", L"7"}},
        {{kInPlace, longName.c_str(), L"1"}, {kInPlace, L"b", L"2"}, {kInPlace, longName.c_str(), L"3"}},
        {{kInPlace, L"a", L"1"}, {kCom, L"b", L"2"}, {kInPlace, L"b", L"3"}, {kInPlace, L"a", L"4"}},
        {{kInPlace, L"a", L"1"}, {kRemove, L"a", nullptr}, {kInPlace, L"b", L"2"}, {kInPlace, L"a", L"3"}},
        {{kCom, L"a", L"1"}, {kInPlace, L"a", L"2"}, {kInPlace, L"b", L"3"}},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE("case " + std::to_string(c));
        Ptr<IXMLDOMDocument> com = new_document(), direct = new_document();
        ASSERT_TRUE(load_xml(com.get(), L"<R/>"));
        ASSERT_TRUE(load_xml(direct.get(), L"<R/>"));
        Ptr<IXMLDOMElement> comRoot = root_of(com.get()), directRoot = root_of(direct.get());
        Ptr<IXMLDOMElement> comChild, directChild;
        ASSERT_EQ(com->createElement(Bstr(L"E").get(), comChild.out()), S_OK);
        ASSERT_EQ(comRoot->appendChild(comChild.get(), nullptr), S_OK);
        ASSERT_EQ(XmlDomAppendElement(directRoot.get(), L"E", directChild.out()), S_OK);
        for (const Step& step : cases[c]) {
            if (step.kind == kRemove) {
                ASSERT_EQ(comChild->removeAttribute(Bstr(step.name).get()), S_OK);
                ASSERT_EQ(directChild->removeAttribute(Bstr(step.name).get()), S_OK);
                continue;
            }
            VARIANT v = bstr_variant(SysAllocString(step.value));
            ASSERT_EQ(comChild->setAttribute(Bstr(step.name).get(), v), S_OK);
            if (step.kind == kCom) ASSERT_EQ(directChild->setAttribute(Bstr(step.name).get(), v), S_OK);
            else ASSERT_EQ(XmlDomSetAttribute(directChild.get(), step.name, step.value), S_OK);
            VariantClear(&v);
        }
        EXPECT_EQ(xml_of(directRoot.get()), xml_of(comRoot.get()));
    }
}

// The entries find the node they were asked about last without a query: a wrapper that went
// away and a new one at the same address (which the allocator hands out again) must not be
// taken for each other, nor a node of another document.
TEST(XmlDomDirect, NodesAskedAboutAgainAreTheNodesOfNow) {
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(i);
        const std::wstring text = std::to_wstring(i);
        Ptr<IXMLDOMDocument> d = new_document();
        ASSERT_TRUE(load_xml(d.get(), (L"<R><A>" + text + L"</A></R>").c_str()));
        Ptr<IXMLDOMElement> root = root_of(d.get());
        for (int twice = 0; twice < 2; ++twice) {
            XmlDomChildText t{};
            ASSERT_EQ(XmlDomReadChildText(root.get(), L"A", nullptr, &t), S_OK);
            ASSERT_NE(t.text, nullptr);
            EXPECT_EQ(std::string(t.text, t.size), std::string(text.begin(), text.end()));
        }
        // Another node of the same tree in between, then the first again.
        Ptr<IXMLDOMElement> a;
        ASSERT_EQ(XmlDomFindChildElement(root.get(), L"A", a.out()), S_OK);
        XmlDomChildText none{};
        EXPECT_EQ(XmlDomReadChildText(a.get(), L"A", nullptr, &none), S_FALSE);
        XmlDomChildText again{};
        EXPECT_EQ(XmlDomReadChildText(root.get(), L"A", nullptr, &again), S_OK);
    }
}

}  // namespace

namespace {

// What XmlDomElementLevel stands in for: the elements on the chain of parentNode from n up.
LONG ComLevel(IXMLDOMNode* n) {
    LONG level = 0;
    n->AddRef();
    Ptr<IXMLDOMNode> at(n);
    while (at) {
        DOMNodeType type = NODE_INVALID;
        EXPECT_EQ(at->get_nodeType(&type), S_OK);
        if (type == NODE_ELEMENT) ++level;
        Ptr<IXMLDOMNode> up;
        at->get_parentNode(up.out());
        at = std::move(up);
    }
    return level;
}

Ptr<IXMLDOMElement> Child(IXMLDOMNode* parent, const wchar_t* name) {
    Ptr<IXMLDOMElement> e;
    EXPECT_EQ(XmlDomFindChildElement(parent, name, e.out()), S_OK);
    return e;
}

// A load makes and drops an element wrapper for every object it reads, mostly in the same memory:
// each must answer for its own element, not with the member run, level or attributes of the one
// before, whether the one before went already or is still held.
TEST(XmlDomDirect, ElementWrappersMadeOneAfterAnotherAnswerForTheirOwnElement) {
    Ptr<IXMLDOMDocument> d = new_document();
    ASSERT_TRUE(load_xml(d.get(), L"<R><O n='1'><A>a1</A><B>b1</B></O><O n='2'><B>b2</B><A>a2</A></O>"
                                  L"<P><O n='3'><A>a3</A></O></P><O n='4'><X><A>deep</A></X><B>b4</B></O></R>"));
    Ptr<IXMLDOMElement> root = root_of(d.get());
    struct Case {
        const wchar_t* path[2];  // from the root
        const char* n;
        const char* a;  // NULL: none
        const char* b;
        LONG level;
    };
    const Case cases[] = {{{L"O", nullptr}, "1", "a1", "b1", 2}, {{L"P", L"O"}, "3", "a3", nullptr, 3},
                          {{L"O", nullptr}, "1", "a1", "b1", 2}};
    for (bool holdPrevious : {false, true}) {
        Ptr<IXMLDOMElement> previous;
        for (const Case& c : cases) {
            Ptr<IXMLDOMElement> e = Child(root.get(), c.path[0]);
            if (c.path[1]) e = Child(e.get(), c.path[1]);
            ASSERT_TRUE(e);
            // The members in the order the element does not hold them, then its attribute and level.
            XmlDomChildText b{}, a{};
            EXPECT_EQ(XmlDomReadChildText(e.get(), L"B", nullptr, &b), c.b ? S_OK : S_FALSE);
            if (c.b) {
                EXPECT_STREQ(b.text, c.b);
            }
            EXPECT_EQ(XmlDomReadChildText(e.get(), L"A", nullptr, &a), S_OK);
            EXPECT_STREQ(a.text, c.a);
            const wchar_t* names[] = {L"n"};
            XmlDomText n{};
            ASSERT_EQ(XmlDomReadAttributes(e.get(), names, 1, &n), S_OK);
            EXPECT_STREQ(n.text, c.n);
            LONG level = 0;
            ASSERT_EQ(XmlDomElementLevel(e.get(), &level), S_OK);
            EXPECT_EQ(level, c.level);
            EXPECT_EQ(level, ComLevel(e.get()));
            if (holdPrevious) previous = e;
        }
    }
    // Items one after the other, as a collection reads them, each dropped before the next is read.
    Ptr<IXMLDOMElement> item;
    ASSERT_EQ(XmlDomNextChildElement(root.get(), nullptr, L"O", item.out()), S_OK);
    for (const char* want : {"1", "2", "4"}) {
        ASSERT_TRUE(item);
        const wchar_t* names[] = {L"n"};
        XmlDomText n{};
        ASSERT_EQ(XmlDomReadAttributes(item.get(), names, 1, &n), S_OK);
        EXPECT_STREQ(n.text, want);
        XmlDomChildText a{};
        const HRESULT hr = XmlDomReadChildText(item.get(), L"A", nullptr, &a);
        EXPECT_EQ(hr, std::string(want) == "4" ? S_FALSE : S_OK);
        Ptr<IXMLDOMElement> next;
        XmlDomNextChildElement(root.get(), item.get(), L"O", next.out());
        item = std::move(next);
    }
    EXPECT_FALSE(item);
}

}  // namespace

// Levels are remembered by node and by wrapper: after every change of the tree each is that of
// the tree as it is then.
TEST(XmlDomDirect, ElementLevelsAreThoseOfTheParentChainAfterEachChange) {
    Ptr<IXMLDOMDocument> d = new_document();
    ASSERT_TRUE(load_xml(d.get(), L"<a><b><c><d/></c></b><e><f/></e></a>"));
    Ptr<IXMLDOMElement> a = root_of(d.get());
    Ptr<IXMLDOMElement> b = Child(a.get(), L"b"), e = Child(a.get(), L"e");
    Ptr<IXMLDOMElement> c = Child(b.get(), L"c"), f = Child(e.get(), L"f");
    Ptr<IXMLDOMElement> dd = Child(c.get(), L"d");
    IXMLDOMNode* const nodes[] = {a.get(), b.get(), c.get(), dd.get(), e.get(), f.get()};
    auto expect_levels = [&](const char* when) {
        SCOPED_TRACE(when);
        for (int twice = 0; twice < 2; ++twice)  // the second time from what the first remembered
            for (IXMLDOMNode* n : nodes) {
                LONG level = -1;
                ASSERT_EQ(XmlDomElementLevel(n, &level), S_OK);
                EXPECT_EQ(level, ComLevel(n)) << Utf8(xml_of(n));
            }
    };
    expect_levels("as loaded");
    ASSERT_EQ(f->appendChild(c.get(), nullptr), S_OK);  // c and d two levels deeper
    expect_levels("moved down");
    ASSERT_EQ(a->appendChild(dd.get(), nullptr), S_OK);  // d right below the root
    expect_levels("moved up");
    ASSERT_EQ(e->removeChild(f.get(), nullptr), S_OK);  // f and c out of the tree
    expect_levels("removed");
    LONG level = -1;
    EXPECT_EQ(XmlDomElementLevel(d.get(), &level), S_OK);
    EXPECT_EQ(level, 0);
}
