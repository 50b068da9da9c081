// Objects written with the persist library's SAX writer and read back with its reader.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <string>

#include "persist/persistcontext.h"
#include "platform/xmldom.h"
#include "persist/saxpersist.h"
#include "sax_test_support.h"

using namespace saxtest;

namespace {

std::string N(const std::wstring& s) {
    std::string out;
    for (wchar_t c : s) out += (c > 0 && c < 0x7F) ? char(c) : '?';
    return out;
}

// Saves under a root element named Node. A failed save is recorded without ending the test,
// because gtest's ASSERT macros need a function that returns void; the caller then gets whatever
// text there is, or an empty string when there is none.
std::wstring Save(IUnknown* object, PersistenceContext* context = nullptr) {
    CComBSTR xml;
    const HRESULT hr = SaxSaveObject(object, L"Node", context, &xml);
    EXPECT_EQ(hr, S_OK);
    return xml ? std::wstring(xml, xml.Length()) : std::wstring();
}

// On failure this records the error and still returns, with an empty pointer if nothing was
// loaded. That is why callers test the result with ASSERT_TRUE before they use it.
CComPtr<ISAXTestNode> Load(const std::wstring& xml, PersistenceContext* context = nullptr,
                           PersistObjectFactory* factory = nullptr) {
    CComPtr<ISAXTestNode> node;
    // The reader gets a zero-terminated pointer. A raw NUL in the XML would end the text there, so
    // strings with an embedded NUL can come back only if the writer gave the NUL some other form.
    const HRESULT hr = SaxLoadObject(xml.c_str(), context, factory, IID_ISAXTestNode, reinterpret_cast<void**>(&node));
    EXPECT_EQ(hr, S_OK) << N(xml);
    return node;
}

CComPtr<ISAXTestNode> ThroughXml(ISAXTestNode* node) { return Load(Save(node)); }

// The VARIANT holds a reference of its own, which CComVariant's destructor releases; without the
// AddRef the object would lose one that belongs to somebody else. A null p gives VT_UNKNOWN with a
// null pointer, which is not the same value as VT_EMPTY.
CComVariant Object(IUnknown* p) {
    CComVariant v;
    v.vt = VT_UNKNOWN;
    v.punkVal = p;
    if (p) p->AddRef();
    return v;
}

// Sets the type tag and copies the raw bytes of the value, without conversion. The caller must
// pick a T as wide as vt demands and no wider than the 8 bytes of llVal: Typed<short>(VT_I2,
// -32768) fills two bytes.
template <class T>
CComVariant Typed(VARTYPE vt, T value) {
    CComVariant v;
    v.vt = vt;
    // The value members of the VARIANT's union share one address, so bytes written at llVal are
    // what iVal, fltVal or date read afterwards.
    std::memcpy(&v.llVal, &value, sizeof value);
    return v;
}

// Builds a graph without cycles, since the save refuses those, in which objects are shared. The
// child is reached through m_child, m_link, m_kids[2], a VARIANT in m_values and a map entry; the
// grandchild through the child, m_tag and m_objects. AnObjectReachedTwiceIsReadAsOne depends on
// these places.
CComPtr<ISAXTestNode> FullNode() {
    CComPtr<ISAXTestNode> node = NewNode();
    CSAXTestNode* n = node->Self();
    n->m_rootValue = -17;
    n->m_rootList = {1, 2, 3};
    n->m_baseName = L"base";
    // Both "Shared" elements reach the base part's member (its entry comes first), so only the
    // values 0 and 0 survive the round trip.
    n->m_shared = 0;
    // The integers sit at the ends of their ranges, so a step through a narrower type or one of
    // the wrong sign changes them: 4294967295 passed through a signed 32-bit value would become
    // -1.
    n->m_i8 = -128;
    n->m_i16 = -32768;
    n->m_i32 = std::numeric_limits<int>::min();
    n->m_u8 = 255;
    n->m_u16 = 65535;
    n->m_u32 = 4294967295u;
    // 0.1 has no exact binary form, so the text must carry enough digits to give back the very
    // same double.
    n->m_ratio = 0.1;
    n->m_flag = true;
    // Reading a true flag stores 1 in this 32-bit member, so another non-zero value such as 2
    // would not come back equal.
    n->m_wideFlag = 1;
    n->m_visible = VARIANT_TRUE;
    n->m_ownShared = 0;
    n->m_name = L"a <name> & \"more\"";
    n->m_password = L"s3cr3t pass";
    // The enum members need values that have a text. A line style without a tag, such as 7, is
    // written as null and would be lost, and so would a stray bit in the flag set.
    n->m_lineStyle = 4;
    n->m_flags = 6;
    n->m_reportStyle = 259;
    n->m_areaKind = 7;
    n->m_declaresNamespace = true;
    n->m_numbers = {0, -1, 2147483647};
    // A text, a NULL string and an empty string are three different cases for a string vector.
    n->m_labels.emplace_back(L"first");
    n->m_labels.emplace_back();
    n->m_labels.emplace_back(L"");

    CComPtr<ISAXTestNode> child = NewNode();
    child->Self()->m_name = L"child";
    child->Self()->m_i32 = 7;
    child->Self()->m_areaKind = 1;
    child->Self()->m_declaresNamespace = true;
    CComPtr<ISAXTestNode> grandchild = NewNode();
    grandchild->Self()->m_ratio = -2.5;
    child->Self()->m_child = grandchild;
    n->m_child = child;
    n->m_link = child;  // the same object twice

    CComPtr<CSAXTestFormulas> formulas = NewFormulas();
    // Kind 3 goes in before kind 0, although the collection is written in ascending order of kind.
    formulas->put_InternalItem(3, NewFormula(L"{Table.Field} > 3"));
    formulas->put_InternalItem(0, NewFormula(L"true"));
    n->m_formulas = formulas;

    n->m_tag = Object(grandchild);
    n->m_values.push_back(Typed<signed char>(VT_I1, -5));
    n->m_values.push_back(Typed<unsigned char>(VT_UI1, 255));
    n->m_values.push_back(Typed<short>(VT_I2, std::numeric_limits<short>::min()));
    n->m_values.push_back(Typed<float>(VT_R4, 1.1f));
    n->m_values.push_back(Typed<double>(VT_DATE, 45000.75));
    // VT_CY counts ten-thousandths, so this is -12345.6789.
    n->m_values.push_back(Typed<long long>(VT_CY, -123456789));
    n->m_values.push_back(Typed<ULONG>(VT_UI4, ULONG(4294967295u)));
    n->m_values.push_back(Typed<VARIANT_BOOL>(VT_BOOL, VARIANT_TRUE));
    n->m_values.push_back(Typed<unsigned short>(VT_UI2, 65535));
    // The hexadecimal escape ends before the "w", which is no hex digit, so the string holds the
    // control character 0x01 followed by "with control".
    n->m_values.emplace_back(L"text\x01with control");
    CComVariant nullString;
    nullString.vt = VT_BSTR;
    nullString.bstrVal = nullptr;
    n->m_values.push_back(nullString);
    n->m_values.emplace_back();
    CComVariant null;
    null.vt = VT_NULL;
    n->m_values.push_back(null);
    CComVariant decimal;
    DECIMAL d{};
    d.scale = 4;
    d.sign = DECIMAL_NEG;
    d.Hi32 = 0xFFFFFFFF;
    d.Lo64 = 0xFFFFFFFFFFFFFFFFull;
    decimal.decVal = d;
    // The type tag shares its storage with the first word of the DECIMAL, which is zero in d. It
    // must be set after decVal, or the copy would turn the VARIANT back into VT_EMPTY. With all 96
    // bits set and a scale of 4 the value is -7922816251426433759354395.0335.
    decimal.vt = VT_DECIMAL;
    n->m_values.push_back(decimal);
    n->m_values.push_back(Object(child));
    n->m_values.push_back(Object(nullptr));

    n->m_kids.push_back(NewNode());
    // An empty slot has to keep its place, or the child that follows would move from index 2 to
    // index 1.
    n->m_kids.emplace_back();
    n->m_kids.push_back(child);
    n->m_kids[0]->Self()->m_name = L"kid";
    n->m_items.push_back(NewNode());
    n->m_objects[CComBSTR(L"second")] = CComPtr<IUnknown>(NewNode());
    n->m_objects[CComBSTR(L"first")] = CComPtr<IUnknown>(grandchild);
    n->m_variants[CComBSTR(L"number")] = 12.5;
    n->m_variants[CComBSTR(L"object")] = Object(child);
    n->m_texts[CComBSTR(L"key")] = L"value";
    // "key" sorts before "Other" in the locale's order but after it by code point, so the order of
    // the map matters for the text.
    n->m_texts[CComBSTR(L"Other")] = L"";
    return node;
}

// The classes must be registered before a load, because the reader creates by ProgID what no
// factory supplies. SetUp runs again for each test, so registering has to bear repetition.
class SAXRoundTrip : public ::testing::Test {
protected:
    void SetUp() override { RegisterSAXTestClasses(); }
};

TEST_F(SAXRoundTrip, EveryMemberComesBackEqual) {
    CComPtr<ISAXTestNode> original = FullNode();
    const std::wstring xml = Save(original);
    CComPtr<ISAXTestNode> loaded = Load(xml);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(NodesEqual(original->Self(), loaded->Self())) << N(xml);
    // Written again, the loaded object gives the same text.
    loaded->Self()->m_declaresNamespace = true;
    // Comparing the texts as well covers the order of elements and the numbering of objects, which
    // a comparison of members need not notice.
    EXPECT_EQ(Save(loaded), xml);
}

TEST_F(SAXRoundTrip, AnObjectReachedTwiceIsReadAsOne) {
    CComPtr<ISAXTestNode> loaded = ThroughXml(FullNode());
    ASSERT_TRUE(loaded);
    CSAXTestNode* n = loaded->Self();
    ASSERT_TRUE(n->m_child);
    // Pointers are compared, not contents, so a reader that made a separate copy at each mention
    // would fail here even with equal members.
    EXPECT_EQ(n->m_link.p, n->m_child.p);
    EXPECT_EQ(NodeOf(n->m_kids[2]), n->m_child->Self());
    ASSERT_EQ(n->m_tag.vt, VT_UNKNOWN);
    EXPECT_EQ(NodeOf(n->m_tag.punkVal), n->m_child->Self()->m_child->Self());
}

TEST_F(SAXRoundTrip, TheFormOfTheText) {
    CComPtr<ISAXTestNode> node = NewNode();
    node->Self()->m_areaKind = 2;
    node->Self()->m_declaresNamespace = true;
    node->Self()->m_password = L"pw";
    const std::wstring xml = Save(node);
    // Searching backwards from position 0 can match at the very start alone, so this tests a
    // prefix: the result is 0 or npos.
    EXPECT_EQ(xml.rfind(L"<?xml version=\"1.0\"?>\n<Node type=\"VireoRuvozov.SAXTestNode\" version=\"2\" id=\"1\" "
                        L"xmlns:vos=\"urn:vireo-reports:schemas\">",
                        0),
              0u)
        << N(xml);
    EXPECT_NE(xml.find(L"\n  <AreaPairType>vos:Page</AreaPairType>\n  <AreaType>vos:Header</AreaType>"), std::wstring::npos);
    EXPECT_NE(xml.find(L"<Name nil=\"true\"/>"), std::wstring::npos);
    EXPECT_NE(xml.find(L"<Numbers/>"), std::wstring::npos);
    // The closing bracket ties the search to the end of an element's text, so a chance "pw"
    // elsewhere does not count.
    EXPECT_EQ(xml.find(L"pw<"), std::wstring::npos);  // the password is not there in plain text
    EXPECT_EQ(xml.find(L"Skipped"), std::wstring::npos);
    // The ending is 8 characters long, counting the newline. A shorter text would make the
    // subtraction wrap around and substr throw.
    EXPECT_EQ(xml.substr(xml.size() - 8), L"</Node>\n");
}

TEST_F(SAXRoundTrip, Strings) {
    // These are texts that XML tends to change or forbid: blanks at the edges, a carriage return
    // that parsers normalize to a line feed, markup, and characters that XML 1.0 does not allow.
    // The backslash case merely looks like an escape. The NUL case needs its explicit length of
    // 10, or the string would stop after "nul".
    const std::wstring cases[] = {
        L"",
        L"   ",
        L" padded ",
        L"line\nbreak",
        L"carriage\rreturn\r\n",
        L"tab\there",
        L"<&>\"']]>",
        L"back\\slash \\x41;",
        std::wstring(L"nul\0inside", 10),
        std::wstring(1, wchar_t(0x01)) + L"control" + wchar_t(0x1F),
        std::wstring(1, wchar_t(0xFFFE)),
        std::wstring(1, wchar_t(0x10FFFF)),
        L"\U0001F600 \u00E9\u4E2D",
    };
    for (const std::wstring& s : cases) {
        SCOPED_TRACE(N(s));
        CComPtr<ISAXTestNode> node = NewNode();
        // Attach hands the new BSTR to the member. Allocating by length keeps what follows an
        // embedded NUL, and it makes a real empty string, not a NULL one, out of the empty case.
        node->Self()->m_name.Attach(SysAllocStringLen(s.data(), UINT(s.size())));
        node->Self()->m_password.Attach(SysAllocStringLen(s.data(), UINT(s.size())));
        node->Self()->m_labels.emplace_back(int(s.size()), s.data());
        node->Self()->m_texts[CComBSTR(L"k")].Attach(SysAllocStringLen(s.data(), UINT(s.size())));
        CComPtr<ISAXTestNode> loaded = ThroughXml(node);
        ASSERT_TRUE(loaded);
        EXPECT_TRUE(NodesEqual(node->Self(), loaded->Self()));
    }
}

// A code point that is no character has no text in the DOM form, so the SAX save refuses it in
// every kind of string member too.
TEST_F(SAXRoundTrip, StringsWithCodePointsThatAreNoCharactersAreRefused) {
    // 0xD800 is half of a surrogate pair standing alone, and 0x110000 is one past the last code
    // point, 0x10FFFF, which the Strings test takes through unchanged.
    const std::wstring bad[] = {std::wstring(1, wchar_t(0xD800)) + L"lone surrogate", std::wstring(1, wchar_t(0x110000))};
    // Each setter takes over the BSTR it is given. Attach keeps it, while the label vector makes a
    // copy and so has to free the original.
    const std::function<void(CSAXTestNode*, BSTR)> members[] = {
        [](CSAXTestNode* n, BSTR s) { n->m_name.Attach(s); },
        [](CSAXTestNode* n, BSTR s) { n->m_password.Attach(s); },
        [](CSAXTestNode* n, BSTR s) { n->m_labels.emplace_back(s); SysFreeString(s); },
        [](CSAXTestNode* n, BSTR s) { n->m_texts[CComBSTR(L"k")].Attach(s); },
    };
    for (const std::wstring& s : bad) {
        for (size_t m = 0; m < std::size(members); ++m) {
            SCOPED_TRACE(testing::Message() << N(s) << " in member " << m);
            CComPtr<ISAXTestNode> node = NewNode();
            members[m](node->Self(), SysAllocStringLen(s.data(), UINT(s.size())));
            CComBSTR xml;
            EXPECT_EQ(SaxSaveObject(node, L"Node", nullptr, &xml), XML_E_INVALID_CHARACTER);
        }
    }
}

TEST_F(SAXRoundTrip, Numbers) {
    // The list covers a negative zero, a magnitude near the upper limit of double and 5e-324, the
    // smallest positive double.
    const double doubles[] = {0.0,
                              -0.0,
                              0.1,
                              -1e308,
                              5e-324,
                              123456789.123456789};
    for (double d : doubles) {
        SCOPED_TRACE(d);
        CComPtr<ISAXTestNode> node = NewNode();
        node->Self()->m_ratio = d;
        // The value goes in again as a VARIANT, and as a float where that stays finite: 5e-324
        // becomes 0 and is stored, while -1e308 lies beyond the float range and is left out.
        node->Self()->m_values.push_back(Typed<double>(VT_R8, d));
        // Beyond the float range it would be an infinity, which is refused (below).
        if (std::isfinite(float(d))) node->Self()->m_values.push_back(Typed<float>(VT_R4, float(d)));
        CComPtr<ISAXTestNode> loaded = ThroughXml(node);
        ASSERT_TRUE(loaded);
        EXPECT_TRUE(NodesEqual(node->Self(), loaded->Self()));
    }
}

// No number text reads back as a NaN or an infinity, so saving refuses them as members and in
// VARIANTs.
TEST_F(SAXRoundTrip, NaNAndInfinitiesAreRefused) {
    const double specials[] = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()};
    for (double d : specials) {
        SCOPED_TRACE(d);
        // One place holds the special value per pass, so a refusal can be blamed on that place.
        for (int where = 0; where < 3; ++where) {
            CComPtr<ISAXTestNode> node = NewNode();
            if (where == 0) node->Self()->m_ratio = d;
            if (where == 1) node->Self()->m_values.push_back(Typed<double>(VT_R8, d));
            if (where == 2) node->Self()->m_values.push_back(Typed<float>(VT_R4, float(d)));
            CComBSTR xml;
            EXPECT_EQ(SaxSaveObject(node, L"Node", nullptr, &xml), DISP_E_OVERFLOW) << where;
        }
    }
}

TEST_F(SAXRoundTrip, ThroughAPersistenceContextAndItsFactory) {
    CComPtr<PersistObjectFactory> factory;
    ASSERT_EQ(CreatePersistObjectFactory(nullptr, &factory), S_OK);
    CComPtr<PersistenceContext> context;
    ASSERT_EQ(CreatePersistenceContext(0, factory, &context), S_OK);
    CComPtr<ISAXTestNode> original = FullNode();
    // The load gets no factory of its own, just the context, so the factory available to it is the
    // one the context was created with.
    CComPtr<ISAXTestNode> loaded = Load(Save(original, context), context);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(NodesEqual(original->Self(), loaded->Self()));
}

// A factory of the test's own: it is asked first, for every object.
class CountingFactory : public PersistObjectFactory {
public:
    // No AddRef here: the object lives on the test's stack and the counts below are fixed, so
    // Release never destroys it.
    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override {
        *ppv = (riid == IID_IUnknown || riid == IID_PersistObjectFactory) ? this : nullptr;
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    STDMETHOD(CreateObject)(BSTR type, BSTR version, REFIID riid, void** object) override {
        // The request is recorded before the factory decides, so declined and failed ones are
        // listed too. A missing version shows as "-".
        requests.push_back(std::wstring(type) + L"/" + (version ? version : L"-"));
        if (answer != S_OK) return answer;
        // With this code the factory declines the class and the reader goes on to the ProgID. The
        // order matters: a failure set in answer comes first and applies to every class.
        if (std::wstring(type) != L"VireoRuvozov.SAXTestNode") return CLASS_E_CLASSNOTAVAILABLE;
        CComPtr<ISAXTestNode> node = NewNode();
        node->Self()->m_name = L"made by the factory";
        return node->QueryInterface(riid, object);
    }
    std::vector<std::wstring> requests;
    HRESULT answer = S_OK;
};

// Four objects are saved, so four requests are expected in document order: the node, its child,
// the formula collection and the formula in it.
TEST_F(SAXRoundTrip, TheCallersFactoryFirstThenProgIDs) {
    CComPtr<ISAXTestNode> original = NewNode();
    original->Self()->m_child = NewNode();
    CComPtr<CSAXTestFormulas> formulas = NewFormulas();
    formulas->put_InternalItem(1, NewFormula(L"f"));
    original->Self()->m_formulas = formulas;
    const std::wstring xml = Save(original);

    CountingFactory factory;
    CComPtr<ISAXTestNode> loaded = Load(xml, nullptr, &factory);
    ASSERT_TRUE(loaded);
    // The formulas classes are no business of the factory: they come through their ProgIDs.
    EXPECT_EQ(factory.requests,
              (std::vector<std::wstring>{L"VireoRuvozov.SAXTestNode/2", L"VireoRuvozov.SAXTestNode/2",
                                         L"VireoRuvozov.SAXTestFormulas/2", L"VireoRuvozov.SAXTestFormula/2"}));
    ASSERT_TRUE(loaded->Self()->m_formulas);
    // What the factory set is overwritten by what arrives: the names were written as nil.
    EXPECT_FALSE(loaded->Self()->m_name);
    ASSERT_TRUE(loaded->Self()->m_child);
    EXPECT_FALSE(loaded->Self()->m_child->Self()->m_name);

    // Any other failure of the factory ends the load with its code.
    factory.answer = E_ACCESSDENIED;
    CComPtr<ISAXTestNode> refused;
    EXPECT_EQ(SaxLoadObject(xml.c_str(), nullptr, &factory, IID_ISAXTestNode, reinterpret_cast<void**>(&refused)),
              E_ACCESSDENIED);
    EXPECT_FALSE(refused);
}

// The root needs no type, as its object already exists. Members that the text does not mention
// keep their values, the Int32 inside the unknown element must not reach the node's own, and
// Numbers is emptied before it is filled: {5, 6} becomes {1}, not {5, 6, 1}.
TEST_F(SAXRoundTrip, LoadingIntoAnObjectSetsWhatArrives) {
    CComPtr<ISAXTestNode> target = NewNode();
    CSAXTestNode* t = target->Self();
    t->m_i32 = 99;
    t->m_name = L"kept";
    t->m_numbers = {5, 6};
    const std::wstring xml =
        L"<X><Int16>-3</Int16><Numbers><Number>1</Number></Numbers><Unknown><Int32>1</Int32></Unknown></X>";
    ASSERT_EQ(SaxLoadObjectInto(xml.c_str(), target, nullptr, nullptr), S_OK);
    EXPECT_EQ(t->m_i16, -3);
    EXPECT_EQ(t->m_i32, 99);
    EXPECT_EQ(std::wstring(t->m_name), L"kept");
    EXPECT_EQ(t->m_numbers, (std::vector<int>{1}));
}

// The reader hands over an "AreaPairType" before an "AreaType" and an "ID" before a "Value",
// whatever the order in the text; a formula whose id names no kind is skipped.
TEST_F(SAXRoundTrip, PairsArriveInTheirOrder) {
    // The area type comes first with another member between it and its pair, and the first formula
    // has its value ahead of its id. Handed over in text order, neither would be stored, since
    // both need their partner beforehand.
    const std::wstring xml =
        L"<Node type='VireoRuvozov.SAXTestNode'>"
        L"<AreaType>vos:Footer</AreaType><Int32>5</Int32><AreaPairType>vos:Page</AreaPairType>"
        L"<ConditionFormulas type='VireoRuvozov.SAXTestFormulas'>"
        L"<Formula><Value type='VireoRuvozov.SAXTestFormula'><Text>top</Text></Value><ID>TopLineStyle</ID></Formula>"
        L"<Formula><ID>NoSuchKind</ID><Value type='VireoRuvozov.SAXTestFormula'><Text>stray</Text></Value></Formula>"
        L"<Formula><ID>LeftLineStyle</ID><Value nil='true'/></Formula>"
        L"</ConditionFormulas></Node>";
    CComPtr<ISAXTestNode> loaded = Load(xml);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->Self()->m_areaKind, 7);
    EXPECT_EQ(loaded->Self()->m_i32, 5);
    // The cast relies on the ProgID in the text naming this class. A null pointer stays null
    // through it, so the check on the next line still works.
    auto* formulas = static_cast<CSAXTestFormulas*>(loaded->Self()->m_formulas.p);
    ASSERT_NE(formulas, nullptr);
    ASSERT_EQ(formulas->m_formulas.size(), 1u);
    EXPECT_EQ(formulas->m_formulas.begin()->first, 2);
    EXPECT_EQ(std::wstring(static_cast<CSAXTestFormula*>(formulas->m_formulas.begin()->second.p)->m_text), L"top");
}

// Text that the handler's members cannot take ends the load with the handler's code.
TEST_F(SAXRoundTrip, WhatTheObjectRefuses) {
    // The refusals arise at different depths: at the root, in a member, and in a vector item two
    // elements down. 4294967296 is one more than an unsigned 32-bit member can hold.
    const struct {
        const char* label;
        const wchar_t* xml;
        HRESULT hr;
    } cases[] = {
        {"child of another class", L"<N type='VireoRuvozov.SAXTestNode'><Child type='VireoRuvozov.SAXTestFormula'/></N>",
         E_NOINTERFACE},
        {"class without ProgID prefix", L"<N type='Outside.Thing'/>", CLASS_E_CLASSNOTAVAILABLE},
        {"class that reads nothing", L"<N type='VireoRuvozov.SAXTestNode'><Kids><Kid type='VireoRuvozov.Missing'/></Kids></N>",
         CLASS_E_CLASSNOTAVAILABLE},
        {"number out of range", L"<N type='VireoRuvozov.SAXTestNode'><UInt32>4294967296</UInt32></N>", SAX_E_BADVALUE},
        {"scrambled text that is none", L"<N type='VireoRuvozov.SAXTestNode'><Password>plain</Password></N>",
         SAX_E_BADVALUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CComPtr<ISAXTestNode> node;
        EXPECT_EQ(SaxLoadObject(c.xml, nullptr, nullptr, IID_ISAXTestNode, reinterpret_cast<void**>(&node)), c.hr);
        // A load that fails part of the way hands out no half-filled object.
        EXPECT_FALSE(node);
    }
}

// The node holds the child and the child's vector holds the node. Sharing alone is no cycle:
// FullNode uses one child in several places and is written.
TEST_F(SAXRoundTrip, AnObjectInsideItselfIsNotWritten) {
    CComPtr<ISAXTestNode> node = NewNode();
    CComPtr<ISAXTestNode> child = NewNode();
    node->Self()->m_child = child;
    child->Self()->m_kids.push_back(node);
    CComBSTR xml;
    EXPECT_EQ(SaxSaveObject(node, nullptr, nullptr, &xml), SAX_E_CYCLE);
    EXPECT_FALSE(xml);
    child->Self()->m_kids.clear();  // lets both go
}

}  // namespace
