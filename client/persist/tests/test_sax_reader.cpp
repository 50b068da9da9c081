// The SAX reader: the events it hands each object, and what it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/xmldom.h"
#include "sax_test_util.h"

using namespace saxplatformtest;

namespace {

using Kinds = std::map<std::wstring, std::pair<HRESULT, ValueKind>>;

// Loads xml into a new test object with the given kinds; answers the HRESULT, fills the log.
struct Reading {
    // Must be declared before factory, whose initialiser copies this pointer.
    std::shared_ptr<Script> script = std::make_shared<Script>();
    TestFactory factory{script};
    // Stands until the constructor body has run the load.
    HRESULT hr = E_FAIL;

    Reading(const std::wstring& xml, Kinds kinds) {
        script->kinds = std::move(kinds);
        // The root is made here and not by the factory, so it is #1 and does not appear in
        // factory.requests. The Ref adopts its first count and drops it when the constructor ends;
        // the log stays readable through script.
        Ref<IVOSAXEventHandler> root(static_cast<IVOSAXEventHandler*>(new TestObject(script)));
        hr = SaxLoadObjectInto(xml.c_str(), root.get(), nullptr, &factory);
    }
};

// One object receives one element of each simple kind, and the whole log is compared, so a
// missing, extra or misplaced event fails the test.
TEST(SAXReader, EventsOfOneObject) {
    Bstr scrambled;
    // An encrypted string has to arrive in its scrambled form; plain text under that kind is
    // refused, as the table of bad values further down shows.
    ASSERT_EQ(SaxScrambleString(L"pw", 2, scrambled.out()), S_OK);
    const std::wstring xml = L"<?xml version='1.0'?><Root type='Test.Object' xmlns:vos='urn:x'>"
                             L"<Count> 7 </Count><Big>4294967295</Big><Ratio>-0.5</Ratio><On>true</On><Off>0</Off>"
                             L"<Name>a&amp;b</Name><Empty/><Nothing nil='true'/><Escaped enc='escaped'>x\\x1;\\\\</Escaped>"
                             L"<Password>" + scrambled.str() + L"</Password>"
                             L"<Unknown><Count>1</Count></Unknown>"
                             L"<!-- comments and --><?pi instructions?>"
                             L"<List><Item>1</Item><Item>2</Item></List>"
                             L"<Wrapper><Key>k</Key><Value>v</Value></Wrapper>"
                             L"<Tag vt='5'>2.5</Tag><NoTag vt='13' nil='true'/>"
                             L"</Root>";
    // Unknown is left out on purpose, so the object answers S_FALSE for it. List has no value of
    // its own, but its kind of ValueKindNone with S_OK lets the reader go on to List/Item.
    Reading r(xml, {{L"Count", {S_OK, ValueKindLong}},
                    {L"Big", {S_OK, ValueKindULong}},
                    {L"Ratio", {S_OK, ValueKindDouble}},
                    {L"On", {S_OK, ValueKindBool}},
                    {L"Off", {S_OK, ValueKindBool}},
                    {L"Name", {S_OK, ValueKindString}},
                    {L"Empty", {S_OK, ValueKindString}},
                    {L"Nothing", {S_OK, ValueKindString}},
                    {L"Escaped", {S_OK, ValueKindString}},
                    {L"Password", {S_OK, ValueKindEncryptedString}},
                    {L"List", {S_OK, ValueKindNone}},
                    {L"List/Item", {S_OK, ValueKindLong}},
                    {L"Wrapper", {S_OK, ValueKindString}},  // a string kind on an element of elements
                    {L"Wrapper/Key", {S_OK, ValueKindString}},
                    {L"Wrapper/Value", {S_OK, ValueKindString}},
                    {L"Tag", {S_OK, ValueKindVariant}},
                    {L"NoTag", {S_OK, ValueKindVariant}}});
    ASSERT_EQ(r.hr, S_OK) << Narrow(ErrorDescription());
    // Points to watch when changing this: " 7 " arrives as 7, a skipped element gets no End event,
    // and Wrapper gets no String event although its kind is a string, because it holds elements.
    // Comments and processing instructions leave no trace.
    EXPECT_EQ(r.script->log,
              (std::vector<std::wstring>{
                  L"#1 Start()",
                  L"#1 Start(Count)", L"#1 Long(Count=7)", L"#1 End(Count)",
                  L"#1 Start(Big)", L"#1 ULong(Big=4294967295)", L"#1 End(Big)",
                  L"#1 Start(Ratio)", L"#1 Double(Ratio=-0.500000)", L"#1 End(Ratio)",
                  L"#1 Start(On)", L"#1 Bool(On=-1)", L"#1 End(On)",
                  L"#1 Start(Off)", L"#1 Bool(Off=0)", L"#1 End(Off)",
                  L"#1 Start(Name)", L"#1 String(Name='a&b')", L"#1 End(Name)",
                  L"#1 Start(Empty)", L"#1 String(Empty='')", L"#1 End(Empty)",
                  L"#1 Start(Nothing)", L"#1 String(Nothing=null)", L"#1 End(Nothing)",
                  L"#1 Start(Escaped)", std::wstring(L"#1 String(Escaped='x\x01\\')"), L"#1 End(Escaped)",
                  L"#1 Start(Password)", L"#1 String(Password='pw')", L"#1 End(Password)",
                  L"#1 Start(Unknown)",  // answered S_FALSE: nothing inside is reported
                  L"#1 Start(List)", L"#1 Start(List/Item)", L"#1 Long(List/Item=1)", L"#1 End(List/Item)",
                  L"#1 Start(List/Item)", L"#1 Long(List/Item=2)", L"#1 End(List/Item)", L"#1 End(List)",
                  L"#1 Start(Wrapper)", L"#1 Start(Wrapper/Key)", L"#1 String(Wrapper/Key='k')", L"#1 End(Wrapper/Key)",
                  L"#1 Start(Wrapper/Value)", L"#1 String(Wrapper/Value='v')", L"#1 End(Wrapper/Value)",
                  L"#1 End(Wrapper)",
                  L"#1 Start(Tag)", L"#1 Variant(Tag=5:2.5)", L"#1 End(Tag)",
                  L"#1 Start(NoTag)", L"#1 Variant(NoTag=13:null)", L"#1 End(NoTag)",
                  L"#1 End()"}));
}

// Covers an object in place, a reference to it, a nil object and an object inside a VARIANT.
TEST(SAXReader, ChildObjectsAreLoadedBeforeTheyAreHandedOver) {
    const std::wstring xml = L"<Root type='Test.Object'>"
                             L"<Child type='Test.Object' version='2' id='5'><Count>1</Count></Child>"
                             L"<Same ref='5'/>"
                             L"<None nil='true'/>"
                             L"<Held vt='13' type='Test.Object'><Count>2</Count></Held>"
                             L"</Root>";
    // All objects share this map, and paths start anew in each object. Count therefore matches
    // inside Child and inside Held, where it is "Count" and not "Child/Count".
    Reading r(xml, {{L"Child", {S_OK, ValueKindObject}},
                    {L"Same", {S_OK, ValueKindObject}},
                    {L"None", {S_OK, ValueKindObject}},
                    {L"Held", {S_OK, ValueKindVariant}},
                    {L"Count", {S_OK, ValueKindLong}}});
    ASSERT_EQ(r.hr, S_OK) << Narrow(ErrorDescription());
    // Two requests for five places: the root was supplied, Same reuses the object with id 5, and
    // None is null. Held has no version attribute, which reaches the factory as a null version and
    // is recorded as "-".
    EXPECT_EQ(r.factory.requests, (std::vector<std::wstring>{L"Test.Object/2", L"Test.Object/-"}));
    // The child's own End() comes before the parent's Object or Variant event, so a parent
    // receives a child that is already filled. Held is logged as 13 without ":null", which shows
    // that the VARIANT holds an object.
    EXPECT_EQ(r.script->log,
              (std::vector<std::wstring>{
                  L"#1 Start()", L"#1 Start(Child)", L"#2 Start()", L"#2 Start(Count)", L"#2 Long(Count=1)",
                  L"#2 End(Count)", L"#2 End()", L"#1 Object(Child=#2)", L"#1 End(Child)", L"#1 Start(Same)",
                  L"#1 Object(Same=#2)", L"#1 End(Same)", L"#1 Start(None)", L"#1 Object(None=null)", L"#1 End(None)",
                  L"#1 Start(Held)", L"#3 Start()", L"#3 Start(Count)", L"#3 Long(Count=2)", L"#3 End(Count)",
                  L"#3 End()", L"#1 Variant(Held=13)", L"#1 End(Held)", L"#1 End()"}));
}

// Relies on the default element pairs being in force; PairsAreTheCallers, which changes them, puts
// them back at its end.
TEST(SAXReader, PairsComeInTheirOrder) {
    // Both pairs stand in the wrong order: AreaType comes before AreaPairType with X between them,
    // and Value comes before ID one level down.
    const std::wstring xml = L"<Root><AreaType>t</AreaType><X>1</X><AreaPairType>p</AreaPairType>"
                             L"<Formula><Value>v</Value><ID>i</ID></Formula></Root>";
    Reading r(xml, {{L"AreaType", {S_OK, ValueKindString}},
                    {L"AreaPairType", {S_OK, ValueKindString}},
                    {L"X", {S_OK, ValueKindLong}},
                    {L"Formula", {S_OK, ValueKindNone}},
                    {L"Formula/ID", {S_OK, ValueKindString}},
                    {L"Formula/Value", {S_OK, ValueKindString}}});
    ASSERT_EQ(r.hr, S_OK);
    std::vector<std::wstring> values;
    // Start and End events are dropped, because the order of the values alone is of interest.
    for (const auto& event : r.script->log)
        if (event.find(L"String(") != std::wstring::npos || event.find(L"Long(") != std::wstring::npos)
            values.push_back(event);
    // AreaPairType is brought forward ahead of AreaType, while X keeps its place after AreaType.
    // Within Formula, ID now comes before Value.
    EXPECT_EQ(values, (std::vector<std::wstring>{L"#1 String(AreaPairType='p')", L"#1 String(AreaType='t')",
                                                 L"#1 Long(X=1)", L"#1 String(Formula/ID='i')",
                                                 L"#1 String(Formula/Value='v')"}));
}

TEST(SAXReader, VariantsOfEveryType) {
    // Each case loads one V element as a VARIANT and compares the type number and the text that
    // TestObject::VariantValue logs for it.
    const struct {
        const wchar_t* element;
        // What the event must begin with after "V=". The entry "1)" includes the closing bracket,
        // so it demands that no text follows the type. Currency is written as a whole number of
        // ten-thousandths: 15000 under vt 6 is 1.5.
        const wchar_t* logged;
    } cases[] = {
        {L"<V vt='0'/>", L"0:"},
        {L"<V vt='1'/>", L"1)"},
        {L"<V vt='2'>-32768</V>", L"2:-32768"},
        {L"<V vt='3'>2147483647</V>", L"3:2147483647"},
        {L"<V vt='4'>1.5</V>", L"4:1.5"},
        {L"<V vt='6'>15000</V>", L"6:1.5"},
        {L"<V vt='8'>text</V>", L"8:text"},
        {L"<V vt='8' nil='true'/>", L"8:"},
        {L"<V vt='11'>false</V>", L"11:False"},
        {L"<V vt='14'>-1.50</V>", L"14:-1.5"},
        {L"<V vt='16'>-128</V>", L"16:-128"},
        {L"<V vt='17'>255</V>", L"17:255"},
        {L"<V vt='18'>65535</V>", L"18:65535"},
        {L"<V vt='19'>4294967295</V>", L"19:4294967295"},
        {L"<V vt='9' nil='true'/>", L"9:null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.element));
        Reading r(std::wstring(L"<Root>") + c.element + L"</Root>", {{L"V", {S_OK, ValueKindVariant}}});
        ASSERT_EQ(r.hr, S_OK) << Narrow(ErrorDescription());
        // The five events are Start(), Start(V), Variant, End(V) and End(), which is why index 2
        // below is the value.
        ASSERT_EQ(r.script->log.size(), 5u);
        const std::wstring& logged = r.script->log[2];
        // rfind with position 0 can match at the beginning only, so this is a prefix test.
        EXPECT_EQ(logged.rfind(L"#1 Variant(V=" + std::wstring(c.logged), 0), 0u) << Narrow(logged);
    }
}

// The types and values that the DOM form cannot carry are refused as its save refuses them, and
// no value reaches the handler.
TEST(SAXReader, VariantsThatTheDomFormCannotCarry) {
    // The escapes cover a number past the last code point, 0x10FFFF, a lone surrogate, and a
    // surrogate pair written as two escapes, which is refused too instead of being joined.
    const struct {
        const wchar_t* element;
        HRESULT hr;
    } cases[] = {
        {L"<V vt='10'>-2147467259</V>", DISP_E_TYPEMISMATCH},
        {L"<V vt='22'>-1</V>", E_UNEXPECTED},
        {L"<V vt='23'>1</V>", E_UNEXPECTED},
        {L"<V vt='20'>-9223372036854775808</V>", E_UNEXPECTED},
        {L"<V vt='21'>18446744073709551615</V>", E_UNEXPECTED},
        {L"<V vt='7'>1e39</V>", DISP_E_OVERFLOW},
        {L"<V vt='7'>-1e39</V>", DISP_E_OVERFLOW},
        {L"<V vt='8' enc='escaped'>a\\x110000;</V>", XML_E_INVALID_CHARACTER},
        {L"<V vt='8' enc='escaped'>\\xDC00;</V>", XML_E_INVALID_CHARACTER},
        {L"<V vt='8' enc='escaped'>\\xD83D;\\xDE00;</V>", XML_E_INVALID_CHARACTER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.element));
        Reading r(std::wstring(L"<Root>") + c.element + L"</Root>", {{L"V", {S_OK, ValueKindVariant}}});
        EXPECT_EQ(r.hr, c.hr) << Narrow(ErrorDescription());
        // Still finds the description, because the line above fetches it only when its comparison
        // fails.
        EXPECT_FALSE(ErrorDescription().empty());
        // The Start events are allowed to be there; what must be absent is a Variant event with a
        // half-read value.
        for (const std::wstring& event : r.script->log) EXPECT_EQ(event.find(L"Variant("), std::wstring::npos);
    }
}

// Whatever the text, the reader answers a failure with error information, never a crash.
TEST(SAXReader, MalformedText) {
    // 300 nested elements, for the refusal of text that is too deep.
    std::wstring deep;
    for (int i = 0; i < 300; ++i) deep += L"<L>";
    for (int i = 0; i < 300; ++i) deep += L"</L>";
    const struct {
        const char* label;
        std::wstring xml;
        HRESULT hr;  // S_FALSE: any failure
    } cases[] = {
        {"empty", L"", S_FALSE},
        {"no element", L"<?xml version='1.0'?>", S_FALSE},
        {"unclosed", L"<Root><Count>1</Count>", S_FALSE},
        {"mismatched end", L"<Root></Other>", XML_E_TAG_MISMATCH},
        {"two roots", L"<Root/><Root/>", XML_E_MULTIPLE_ROOTS},
        {"document type", L"<!DOCTYPE Root [<!ENTITY e 'x'>]><Root>&e;</Root>", XML_E_DTD_PROHIBITED},
        {"unknown entity", L"<Root>&e;</Root>", XML_E_UNDEFINED_ENTITY},
        {"duplicate attribute", L"<Root a='1' a='2'/>", XML_E_DUPLICATE_ATTRIBUTE},
        {"too deep", deep, XML_E_TOO_DEEP},
        {"text outside", L"<Root/>text", S_FALSE},
        {"one character outside", L"<Root/>x", XML_E_TEXT_AT_TOP_LEVEL},
        {"broken markup", L"<Root><</Root>", S_FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Reading r(c.xml, {{L"L", {S_OK, ValueKindNone}}});
        // S_FALSE can serve as the wildcard because it is a success code, so no case could expect
        // it as its failure.
        if (c.hr == S_FALSE)
            EXPECT_TRUE(FAILED(r.hr));
        else
            EXPECT_EQ(r.hr, c.hr);
        EXPECT_FALSE(ErrorDescription().empty());
        // Not even the root's Start() is logged. In the "unclosed" case Count is complete before
        // the text breaks off, yet nothing is reported, so the whole text has to be checked before
        // the first event goes out.
        EXPECT_TRUE(r.script->log.empty());
    }
}

// The text is well formed in every case here; what fails is turning the element E into the kind
// that the handler asked for.
TEST(SAXReader, TextThatIsNoValueOfItsKind) {
    Bstr scrambled;
    // Scrambling accepts a lone surrogate, so it is the reader that has to refuse it after
    // unscrambling.
    ASSERT_EQ(SaxScrambleString(L"a\xD800", 2, scrambled.out()), S_OK);
    // Kept in a named string because the table below stores a pointer into it.
    const std::wstring noCharacterScrambled = L"<E>" + scrambled.str() + L"</E>";
    // Several cases sit just past a limit: 2147483648 is one above the largest LONG, 2^96 is one
    // above the largest DECIMAL, which has 96 bits, and 29 decimal places are one more than the 28
    // a DECIMAL can have.
    const struct {
        const char* label;
        const wchar_t* element;
        // What the handler answers for E. The last two cases cast plain integers to get kinds that
        // do not exist, so the reader has to check the answer of the handler as well as the text.
        ValueKind kind;
        HRESULT hr;
    } cases[] = {
        {"word for a long", L"<E>seven</E>", ValueKindLong, SAX_E_BADVALUE},
        {"long out of range", L"<E>2147483648</E>", ValueKindLong, SAX_E_BADVALUE},
        {"empty long", L"<E/>", ValueKindLong, SAX_E_BADVALUE},
        {"nil long", L"<E nil='true'/>", ValueKindLong, SAX_E_BADVALUE},
        {"negative unsigned", L"<E>-1</E>", ValueKindULong, SAX_E_BADVALUE},
        {"hexadecimal", L"<E>0x10</E>", ValueKindLong, SAX_E_BADVALUE},
        {"decimal comma", L"<E>1,5</E>", ValueKindDouble, SAX_E_BADVALUE},
        {"double overflow", L"<E>1e999</E>", ValueKindDouble, SAX_E_BADVALUE},
        {"hex float", L"<E>0x1p3</E>", ValueKindDouble, SAX_E_BADVALUE},
        {"NaN", L"<E>NaN</E>", ValueKindDouble, SAX_E_BADVALUE},
        {"infinity", L"<E>-INF</E>", ValueKindDouble, SAX_E_BADVALUE},
        {"VARIANT infinity", L"<E vt='5'>INF</E>", ValueKindVariant, SAX_E_BADVALUE},
        {"VARIANT float NaN", L"<E vt='4'>NaN</E>", ValueKindVariant, SAX_E_BADVALUE},
        {"word for a boolean", L"<E>yes</E>", ValueKindBool, SAX_E_BADVALUE},
        {"unknown text form", L"<E enc='rot13'>x</E>", ValueKindString, SAX_E_BADVALUE},
        {"broken escape", L"<E enc='escaped'>a\\q</E>", ValueKindString, SAX_E_BADVALUE},
        {"unfinished escape", L"<E enc='escaped'>a\\x41</E>", ValueKindString, SAX_E_BADVALUE},
        // No text of the DOM form carries a code point that is no character.
        {"escape of a lone surrogate", L"<E enc='escaped'>a\\xD800;</E>", ValueKindString, XML_E_INVALID_CHARACTER},
        {"escape above U+10FFFF", L"<E enc='escaped'>\\x110000;</E>", ValueKindString, XML_E_INVALID_CHARACTER},
        {"scrambled lone surrogate", noCharacterScrambled.c_str(), ValueKindEncryptedString, XML_E_INVALID_CHARACTER},
        {"plain text for a scrambled one", L"<E>secret</E>", ValueKindEncryptedString, SAX_E_BADVALUE},
        {"VARIANT without type", L"<E>1</E>", ValueKindVariant, SAX_E_BADVALUE},
        {"VARIANT of an unknown type", L"<E vt='999'>1</E>", ValueKindVariant, SAX_E_BADVALUE},
        {"VARIANT I2 out of range", L"<E vt='2'>70000</E>", ValueKindVariant, SAX_E_BADVALUE},
        {"VARIANT holding elements", L"<E vt='3'><X/></E>", ValueKindVariant, SAX_E_BADVALUE},
        {"VARIANT empty with text", L"<E vt='0'>x</E>", ValueKindVariant, SAX_E_BADVALUE},
        {"DECIMAL with 29 places", L"<E vt='14'>0.00000000000000000000000000001</E>", ValueKindVariant, SAX_E_BADVALUE},
        {"DECIMAL of 2^96", L"<E vt='14'>79228162514264337593543950336</E>", ValueKindVariant, SAX_E_BADVALUE},
        {"object without type", L"<E/>", ValueKindObject, SAX_E_NOTYPE},
        {"reference to nothing", L"<E ref='4'/>", ValueKindObject, SAX_E_BADREFERENCE},
        {"reference that is no id", L"<E ref='x'/>", ValueKindObject, SAX_E_BADVALUE},
        {"id that is no number", L"<E type='Test.Object' id='-3'/>", ValueKindObject, SAX_E_BADVALUE},
        {"class nobody makes", L"<E type='Other.Thing'/>", ValueKindObject, CLASS_E_CLASSNOTAVAILABLE},
        {"object that cannot be read", L"<E type='Test.Plain'/>", ValueKindObject, E_NOINTERFACE},
        {"kind that does not exist", L"<E/>", ValueKind(1), SAX_E_BADKIND},
        {"kind far out", L"<E/>", ValueKind(77), SAX_E_BADKIND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Reading r(std::wstring(L"<Root>") + c.element + L"</Root>", {{L"E", {S_OK, c.kind}}});
        EXPECT_EQ(r.hr, c.hr);
        // The description names the place from the document's root, as in 'Root/E', whereas the
        // handler is given the path without the root's name.
        EXPECT_NE(ErrorDescription().find(L"'Root/E'"), std::wstring::npos);
    }
}

TEST(SAXReader, ReferencesAndIds) {
    // An id can be referred to once its object has been read to the end. From inside that object,
    // or from inside the root, the reference is refused, and so is a second use of an id.
    const struct {
        const char* label;
        const wchar_t* xml;
        HRESULT hr;
    } cases[] = {
        {"reference to an object being read", L"<Root><E type='Test.Object' id='2'><E ref='2'/></E></Root>",
         SAX_E_BADREFERENCE},
        {"reference to the root being read", L"<Root id='1'><E ref='1'/></Root>", SAX_E_BADREFERENCE},
        {"id used twice", L"<Root><E type='Test.Object' id='2'/><E type='Test.Object' id='2'/></Root>",
         SAX_E_BADREFERENCE},
        {"reference after the object", L"<Root><E type='Test.Object' id='2'/><E ref='2'/></Root>", S_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // One entry for E is enough for both levels, since the inner E is again "E" for the object
        // that contains it.
        Reading r(c.xml, {{L"E", {S_OK, ValueKindObject}}});
        EXPECT_EQ(r.hr, c.hr) << Narrow(ErrorDescription());
    }
}

TEST(SAXReader, TheHandlersAnswersEndTheLoad) {
    {
        // A failure from StartElement comes back unchanged and stops the load at once: no value
        // and no End for E, and F is not reached.
        Reading r(L"<Root><E>1</E><F>2</F></Root>", {{L"E", {E_ACCESSDENIED, ValueKindLong}}, {L"F", {S_OK, ValueKindLong}}});
        EXPECT_EQ(r.hr, E_ACCESSDENIED);
        EXPECT_EQ(r.script->log, (std::vector<std::wstring>{L"#1 Start()", L"#1 Start(E)"}));
    }
    {
        // Built by hand because Reading takes the kinds but not the answers of the value
        // callbacks.
        auto script = std::make_shared<Script>();
        script->kinds = {{L"E", {S_OK, ValueKindLong}}};
        script->valueResults = {{L"E", E_UNEXPECTED}};
        TestFactory factory(script);
        Ref<IVOSAXEventHandler> root(static_cast<IVOSAXEventHandler*>(new TestObject(script)));
        // Here StartElement agrees and LongValue refuses. The load returns the handler's own code,
        // and the description says that the value was refused.
        EXPECT_EQ(SaxLoadObjectInto(L"<Root><E>1</E></Root>", root.get(), nullptr, &factory), E_UNEXPECTED);
        EXPECT_NE(ErrorDescription().find(L"refused the value"), std::wstring::npos);
    }
}

// Unlike SaxLoadObjectInto, this entry point is given no object, so the root element has to name a
// class that the factory can make.
TEST(SAXReader, LoadObjectCreatesTheRoot) {
    auto script = std::make_shared<Script>();
    script->kinds = {{L"Count", {S_OK, ValueKindLong}}};
    TestFactory factory(script);
    Ref<IVOXmlSerialize> object;
    ASSERT_EQ(SaxLoadObject(L"<Doc type='Test.Object' version='7'><Count>3</Count></Doc>", nullptr, &factory,
                            IID_IVOXmlSerialize, object.out_void()),
              S_OK);
    // The version attribute of the root is passed on to the factory as written.
    EXPECT_EQ(factory.requests, (std::vector<std::wstring>{L"Test.Object/7"}));
    // The factory made just this one object, so the root is #1, and its closing event is the last
    // in the log.
    EXPECT_EQ(script->log.back(), L"#1 End()");
    const struct {
        const char* label;
        const wchar_t* xml;
        HRESULT hr;
    } cases[] = {
        {"root without type", L"<Doc/>", SAX_E_NOTYPE},
        {"nil root", L"<Doc nil='true'/>", E_INVALIDARG},
        {"reference as root", L"<Doc ref='1'/>", SAX_E_BADREFERENCE},
        {"class outside the model's prefix without a factory", L"<Doc type='Test.Object'/>", CLASS_E_CLASSNOTAVAILABLE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new Ref for each case, as out_void does not release what a Ref already holds.
        Ref<IUnknown> none;
        // The label decides whether a factory is passed. Changing the words "without a factory" in
        // the table changes what the case tests: the same class was created above when the factory
        // was there.
        const bool withFactory = std::string(c.label).find("without a factory") == std::string::npos;
        EXPECT_EQ(SaxLoadObject(c.xml, nullptr, withFactory ? &factory : nullptr, IID_IUnknown, none.out_void()), c.hr);
        // The out pointer must be null after a failure.
        EXPECT_FALSE(none);
    }
    Ref<IUnknown> none;
    // Null arguments in turn: no text and no handler answer E_INVALIDARG, no place for the result
    // answers E_POINTER.
    EXPECT_EQ(SaxLoadObject(nullptr, nullptr, nullptr, IID_IUnknown, none.out_void()), E_INVALIDARG);
    EXPECT_EQ(SaxLoadObject(L"<Doc/>", nullptr, nullptr, IID_IUnknown, nullptr), E_POINTER);
    EXPECT_EQ(SaxLoadObjectInto(L"<Doc/>", nullptr, nullptr, nullptr), E_INVALIDARG);
}

// What the writer writes, the reader reads.
TEST(SAXReader, ReadsWhatTheWriterWrote) {
    auto script = std::make_shared<Script>();
    // The name must begin with "Test.", because the saved document is loaded below through
    // TestFactory, which refuses other classes.
    script->className = L"Test.Object";
    // Chosen from what plain XML text would change or could not hold: outer spaces, a control
    // character, CR LF, markup characters and the backslash that starts an escape. The password
    // has a character outside ASCII.
    Bstr text(std::wstring(L" \x01\r\n<&>\\ ")), password(L"p\u00E9");
    // The body captures the strings above by reference and runs during SaxSaveObject, while they
    // are still alive.
    Ref<IVOXmlSerialize> object(static_cast<IVOXmlSerialize*>(new TestObject(script, [&](XmlWriter* w, PersistenceContext*) {
        w->WriteString(L"S", text.get(), nullptr, 0);
        w->WriteEncryptedString(L"P", password.get(), nullptr, 0);
        // The log prints six decimals, so this value shows up as 0.000000 below. The line proves
        // that the text is accepted as a double, not that all its digits survive.
        w->WriteDouble(L"D", 1e-300, nullptr, 0);
        w->StartElement(L"C", nullptr, 0);
        w->WriteLong(L"I", -1, nullptr, 0);
        return w->EndElement(L"C", nullptr);
    })));
    Bstr xml;
    ASSERT_EQ(SaxSaveObject(object.get(), L"Doc", nullptr, xml.out()), S_OK);
    script->kinds = {{L"S", {S_OK, ValueKindString}},
                     {L"P", {S_OK, ValueKindEncryptedString}},
                     {L"D", {S_OK, ValueKindDouble}},
                     {L"C", {S_OK, ValueKindNone}},
                     {L"C/I", {S_OK, ValueKindLong}}};
    // Shares the script with the object that was saved. That one is #1, so the object made on
    // loading is #2, which the filter below looks for.
    TestFactory factory(script);
    Ref<IUnknown> loaded;
    ASSERT_EQ(SaxLoadObject(xml.get(), nullptr, &factory, IID_IUnknown, loaded.out_void()), S_OK)
        << Narrow(ErrorDescription());
    std::vector<std::wstring> values;
    // Keeps the value events of #2 by dropping its Start and End events.
    for (const auto& event : script->log)
        if (event.rfind(L"#2 Start", 0) != 0 && event.rfind(L"#2 End", 0) != 0 && event.rfind(L"#2", 0) == 0)
            values.push_back(event);
    EXPECT_EQ(values, (std::vector<std::wstring>{L"#2 String(S=' \x01\r\n<&>\\ ')", L"#2 String(P='p\u00E9')",
                                                 L"#2 Double(D=0.000000)", L"#2 Long(C/I=-1)"}));
}

}  // namespace

namespace {

// What the platform's DOM answers for a text: S_OK or its parse error code.
HRESULT DomVerdict(const std::wstring& xml) {
    Ref<IXMLDOMDocument> document;
    if (FAILED(CreateXmlDocument(document.out()))) return E_FAIL;
    Bstr text(xml.c_str());
    VARIANT_BOOL ok = VARIANT_FALSE;
    // Malformed text does not make this call fail: loadXML then answers S_FALSE, a success code,
    // and sets ok to false. The reason is read from the parse error below.
    if (FAILED(document->loadXML(text.get(), &ok))) return E_FAIL;
    if (ok) return S_OK;
    Ref<IXMLDOMParseError> error;
    LONG code = 0;
    if (SUCCEEDED(document->get_parseError(error.out())) && error) error->get_errorCode(&code);
    return HRESULT(code);
}

// The text of the root's first element child as the DOM holds it: its text and CDATA children
// joined.
std::wstring DomText(const std::wstring& xml) {
    Ref<IXMLDOMDocument> document;
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so cannot
    // stand in a function that returns a string.
    EXPECT_EQ(CreateXmlDocument(document.out()), S_OK);
    Bstr text(xml.c_str());
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(document->loadXML(text.get(), &ok), S_OK);
    Ref<IXMLDOMElement> root;
    EXPECT_EQ(document->get_documentElement(root.out()), S_OK);
    Ref<IXMLDOMNode> element, child;
    // Expects the element to follow the root's start tag directly, as in <Root><Name>, with no
    // comment or other node before it.
    EXPECT_EQ(root->get_firstChild(element.out()), S_OK);
    std::wstring joined;
    // An element without children yields a null child, so the loop is skipped and the text is
    // empty.
    element->get_firstChild(child.out());
    while (child) {
        DOMNodeType type = NODE_INVALID;
        child->get_nodeType(&type);
        // Comments and processing instructions are passed over and the text on both sides is
        // joined: a<!-- c -->b gives ab.
        if (type == NODE_TEXT || type == NODE_CDATA_SECTION) {
            Bstr part;
            child->get_text(part.out());
            // Without this test a null text would add the word <null>, which is what Bstr::str
            // gives for it.
            if (part.get()) joined += part.str();
        }
        // A new Ref in each round, since out() would overwrite a held pointer without releasing
        // it.
        Ref<IXMLDOMNode> next;
        child->get_nextSibling(next.out());
        child = std::move(next);
    }
    return joined;
}

}  // namespace

// The reader refuses exactly the texts that the DOM refuses, with the DOM's code: a table of
// the corners of the grammar, and every one-character change of a few documents.
TEST(SAXReader, RefusesWhatTheDomRefuses) {
    // The table holds no expected answers. Each text is also given to the DOM, and its verdict is
    // the expectation, so a new corner can be added by writing down the text alone.
    std::vector<std::wstring> texts = {
        L"<R/>", L" <R/> ", L"\xFEFF<R/>", L"<?xml version='1.0'?><R/>", L" <?xml version='1.0'?><R/>",
        L"<?xml?><R/>", L"<?XML version='1.0'?><R/>", L"<?xml-stylesheet href='a'?><R/>", L"<R><?xml v='1'?></R>",
        L"<?pi?><R/>", L"<?pi x?><R/>", L"<?pi<R/>", L"<?1pi ?><R/>", L"<!-- c --><R/><!-- d -->", L"<!-- c <R/>",
        L"<R><![CDATA[x]]></R>", L"<![CDATA[x]]><R/>", L"<R><![CDATA[x]></R>", L"<!DOCTYPE R><R/>",
        L"<!ELEMENT R><R/>", L"<R a='1'b='2'/>", L"<R a='1' b='2'/>", L"<R a = \"1\" />", L"<R a='1'/ >",
        L"<R a/>", L"<R a=1/>", L"<R a='x&lt;y'/>", L"<R a='x&bogus;y'/>", L"<R a='<'/>", L"<R a='x&#0;'/>",
        L"<R>&#x41;&#65;&lt;&gt;&amp;&apos;&quot;</R>", L"<R>&#X41;</R>", L"<R>&#xD800;</R>", L"<R>&#1114112;</R>",
        L"<R>&#1;</R>", L"<R>& </R>", L"<R>&amp</R>", L"<R></R >", L"<R></R x>", L"<R></ R>", L"<R></>",
        L"<R><A></B></R>", L"<R/><!-- -->x", L"x<R/>", L"<R/>&amp;", L"<R/><R/>", L"", L"   ", L"<!-- -->",
        L"< R/>", L"<1R/>", L"<R\x01/>", L"<R>\x1F</R>", L"<R>\xFFFE</R>", L"<R>\xD800</R>", L"<R>\xD83D\xDE00</R>",
        L"<R>\xDE00\xD83D</R>", L"<R>\x110000</R>", L"<R>]]></R>", L"<R>a>b</R>", L"<R\xE9 \xE9='1'/>",
        L"<R:x a:b='1'/>", L"<R a='1' a='2'/>", L"<R a='1' A='2'/>", L"<R><A/><A/></R>", L"<R",
        L"<R>", L"<R/", L"<R a='1", L"<R><!-- x --></R>", L"<R><!--></R>", L"<R><!---->--></R>",
    };
    std::wstring deep;
    // Nests 256 elements, and the text pushed last wraps them in one more, so depths of 256 and
    // 257 are compared with the DOM.
    for (int i = 0; i < 256; ++i) deep += L"<L>";
    for (int i = 0; i < 256; ++i) deep += L"</L>";
    texts.push_back(deep);
    texts.push_back(L"<R>" + deep + L"</R>");
    // An element that holds a value alone, and what keeps one from being taken as that; names
    // of attributes that share an initial, or not, given twice or not.
    for (const wchar_t* text :
         {L"<A>v</A>", L"<A>v</A><B/>", L"<R><A>v</A>", L"<R><A>v</A ></R>", L"<R><A>v</B></R>", L"<R><A>v</AB></R>",
          L"<R><AB>v</A></R>", L"<R><A>v<B/></A></R>", L"<R><A>v&amp;</A></R>", L"<R><A>v&x;</A></R>",
          L"<R><A>v\r\n</A></R>", L"<R><A>\x01</A></R>", L"<R><A> v</A></R>", L"<R><A>v</A", L"<R><A>v</",
          L"<R><A a='1' q='2' a='3'/></R>", L"<R><A a='1' q='2' A='3'/></R>", L"<R><A ab='1' ba='2' ab='3'/></R>",
          L"<R><A x='1' y='2' z='3'/></R>", L"<R><A xy='1' x='2' xyz='3'/></R>"})
        texts.push_back(text);
    // Small well-formed documents that between them use a declaration, both kinds of quotes,
    // comments, references, CDATA, an instruction, empty elements and a line break, so that a
    // single change can hit each of these.
    const std::wstring seeds[] = {
        L"<?xml version='1.0'?><R a='1'><!-- c --><B x=\"&amp;\">t&lt;<![CDATA[c]]></B><?p d?><E/></R>",
        L"<R><A>1</A>\r\n<B n='true'/></R>",
    };
    // Characters that carry meaning in markup, with a letter and a space to split or lengthen
    // names.
    const wchar_t inserts[] = L"<>/?!-=&;'\"[]x :#";
    for (const std::wstring& seed : seeds) {
        // Runs one step past the last character so that insertion at the very end is covered;
        // deletion is guarded because nothing stands there. A seed of 3 characters would give 3
        // deletions and 4 times 17 insertions, 71 texts in all.
        for (size_t i = 0; i <= seed.size(); ++i) {
            if (i < seed.size()) texts.push_back(seed.substr(0, i) + seed.substr(i + 1));
            for (const wchar_t* c = inserts; *c; ++c) texts.push_back(seed.substr(0, i) + *c + seed.substr(i));
        }
    }
    for (const std::wstring& xml : texts) {
        SCOPED_TRACE(Narrow(xml));
        // With no kinds listed, the root accepts itself and every child is answered S_FALSE. No
        // value is converted, so a failure can come from the text alone.
        Reading r(xml, {});
        const HRESULT expected = DomVerdict(xml);
        // Compares the code itself and not just success or failure, so the reader must also pick
        // the same reason as the DOM.
        EXPECT_EQ(r.hr, expected) << Narrow(ErrorDescription());
    }
}

// A value reaches its handler as the DOM would give the element's text: references replaced,
// line ends as one, CDATA joined, white space alone kept only as the element's one child, a
// UTF-16 pair as one character.
TEST(SAXReader, TextsAreThoseOfTheDom) {
    // Contents for the element Name, all well formed. White space appears alone and next to CDATA,
    // comments, instructions and references, since it depends on those neighbours whether it is
    // kept.
    const wchar_t* contents[] = {
        L"plain", L"a&amp;b&#x41;&#66;&lt;", L"a\r\nb\rc\nd", L"  ", L" \r\n ", L"<![CDATA[ x ]]>",
        L"a<![CDATA[<b>\r\n]]>c", L"  <![CDATA[x]]>  ", L"a<!-- c -->b", L" <!-- c --> ", L"<?p i?> ",
        L" <?p i?>", L"\xD83D\xDE00", L"&#1;", L"", L"<!-- c -->  ", L"  <!-- c -->", L"\r", L"\t\r\n",
        L"<![CDATA[]]>  ", L"  &amp;", L"a\xD83D\xDE00&lt;",
    };
    for (const wchar_t* content : contents) {
        const std::wstring xml = std::wstring(L"<Root><Name>") + content + L"</Name></Root>";
        SCOPED_TRACE(Narrow(xml));
        Reading r(xml, {{L"Name", {S_OK, ValueKindString}}});
        ASSERT_EQ(r.hr, S_OK) << Narrow(ErrorDescription());
        // The expectation comes from DomText. For a&amp;b&#x41;&#66;&lt; that is a&bAB<, and a CR
        // LF or a lone CR becomes one LF.
        const std::wstring expected = L"#1 String(Name='" + DomText(xml) + L"')";
        // Searches for the complete event, quotes included, so a lost or extra space at either end
        // would not match.
        EXPECT_NE(std::find(r.script->log.begin(), r.script->log.end(), expected), r.script->log.end());
    }
}

// The reader looks at runs of characters several at a time: a character that the DOM refuses,
// or one that changes how a value reads, at every place of a run of white space, a value, an
// attribute value, a name or a comment, of lengths around those blocks, gets the DOM's answer,
// and a value reaches its handler as the DOM reads it.
TEST(SAXReader, EveryPlaceOfARunIsLookedAt) {
    // Each shape puts a run of one repeated character into a different part of the grammar; one
    // place of that run is then replaced by a probe.
    const struct {
        const wchar_t* before;
        wchar_t fill;
        const wchar_t* after;
        bool value;  // the run is Name's text
    } shapes[] = {
        {L"<Root>", L' ', L"<Name>v</Name></Root>", false},
        {L"<Root><Name>", L'a', L"</Name></Root>", true},
        {L"<Root><Name>", L' ', L"x</Name></Root>", true},
        {L"<Root><Name a=\"", L'a', L"\"/></Root>", false},
        {L"<Root><N", L'n', L"/></Root>", false},
        {L"<Root><!--", L'c', L"--></Root>", false},
        {L"<Root/>", L' ', L"", false},
    };
    // Harmless characters, markup, control characters, halves of a surrogate pair in both roles, a
    // whole pair, and values that are no XML character. The last is built from a number because it
    // lies beyond the last code point.
    const std::wstring probes[] = {L"x",   L"\x01", L"\x7F",   L"\r",     L"\t",           L"&amp;",
                                   L"&",   L"<",    L"\xD800", L"\xDE00", L"\xD83D\xDE00", L"\xFFFE",
                                   L"\xE9", std::wstring(1, wchar_t(0x110000))};
    // Chosen around 8 and 16, one below and one above each, with longer runs that need several
    // blocks and some that leave a remainder.
    const size_t lengths[] = {1, 2, 7, 8, 9, 15, 16, 17, 24, 33};
    // The lengths add up to 132 places, so 7 shapes and 14 probes give 12,936 texts. A further
    // length adds 98 texts for every place it has.
    for (const auto& shape : shapes)
        for (size_t length : lengths)
            for (size_t at = 0; at < length; ++at)
                for (const std::wstring& probe : probes) {
                    std::wstring run(length, shape.fill);
                    // Replaces one character, but the probe may be longer, so the run can grow:
                    // length 8, place 3 and &amp; give aaa&amp;aaaa.
                    run.replace(at, 1, probe);
                    const std::wstring xml = shape.before + run + shape.after;
                    SCOPED_TRACE(Narrow(xml));
                    Reading r(xml, {{L"Name", {S_OK, ValueKindString}}});
                    // ASSERT ends the test at the first difference, which keeps one fault from
                    // printing thousands of failures. The trace holds the text, though Narrow
                    // shows characters outside ASCII as '?'.
                    ASSERT_EQ(r.hr, DomVerdict(xml)) << Narrow(ErrorDescription());
                    // Some probes make the text malformed, and then there is no value to compare.
                    if (shape.value && r.hr == S_OK) {
                        const std::wstring expected = L"#1 String(Name='" + DomText(xml) + L"')";
                        ASSERT_NE(std::find(r.script->log.begin(), r.script->log.end(), expected), r.script->log.end());
                    }
                }
    // An end tag whose name differs from its start tag's at one place, or runs on.
    for (size_t length : lengths)
        for (size_t at = 0; at <= length; ++at)
            for (const std::wstring& probe : probes) {
                // A leading N stands before the run, so place at is character 1 + at of the name.
                // For length 2 the start tag is Nnn; probe x at place 1 makes the end tag Nnx, and
                // at place 2 it makes Nnnx.
                const std::wstring name = L"N" + std::wstring(length, L'n');
                std::wstring other = name;
                if (at < length) other.replace(1 + at, 1, probe);
                else other += probe;
                const std::wstring xml = L"<Root><" + name + L">v</" + other + L"></Root>";
                SCOPED_TRACE(Narrow(xml));
                Reading r(xml, {});
                // Not every case is a mismatch: a tab after the full name is white space that an
                // end tag may have. The DOM's verdict decides here too.
                ASSERT_EQ(r.hr, DomVerdict(xml)) << Narrow(ErrorDescription());
            }
}

// A name holding a UTF-16 pair reaches the handler with the pair as one character, in the
// paths below it too.
TEST(SAXReader, NamesJoinUtf16Pairs) {
    const std::wstring xml = L"<Root><N\xD83D\xDE00><V>v</V></N\xD83D\xDE00><W>w</W></Root>";
    // The pair D83D DE00 joins as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. This needs a wchar_t
    // that can hold the value in one unit.
    const std::wstring joined = std::wstring(L"N") + wchar_t(0x1F600);
    // The kinds are listed under the joined name. If the reader passed the pair on as two
    // characters, the lookup would miss and the element would be skipped with S_FALSE.
    Reading r(xml, {{joined, {S_OK, ValueKindNone}}, {joined + L"/V", {S_OK, ValueKindString}}, {L"W", {S_OK, ValueKindString}}});
    ASSERT_EQ(r.hr, S_OK) << Narrow(ErrorDescription());
    // W comes after the element with the pair, and its path must again be plain "W", with nothing
    // of the earlier name left in front.
    for (const std::wstring& expected : {L"#1 Start(" + joined + L")", L"#1 String(" + joined + L"/V='v')", std::wstring(L"#1 String(W='w')")})
        EXPECT_NE(std::find(r.script->log.begin(), r.script->log.end(), expected), r.script->log.end()) << Narrow(expected);
}

// The pairs come from the caller: none keeps the document's order, others are honoured, and the
// default comes back.
TEST(SAXReader, PairsAreTheCallers) {
    const std::wstring xml = L"<Root><B>b</B><A>a</A><AreaType>t</AreaType><AreaPairType>p</AreaPairType></Root>";
    const Kinds kinds = {{L"A", {S_OK, ValueKindString}},
                         {L"B", {S_OK, ValueKindString}},
                         {L"AreaType", {S_OK, ValueKindString}},
                         {L"AreaPairType", {S_OK, ValueKindString}}};
    // Loads the same document each time and returns the element names in the order in which their
    // values arrived, so that only the pairs in force can change the result.
    auto values = [&] {
        Reading r(xml, kinds);
        EXPECT_EQ(r.hr, S_OK);
        std::vector<std::wstring> found;
        // Takes the name out of an event such as "#1 String(A='a')": the part before the name is
        // 10 characters long, which holds while the object's number has one digit.
        for (const auto& event : r.script->log)
            if (event.find(L"String(") != std::wstring::npos) found.push_back(event.substr(10, event.find(L'=') - 10));
        return found;
    };
    // A null list with a count of zero is allowed and switches reordering off; further down, null
    // with a count of one is refused.
    ASSERT_EQ(SaxSetElementPairs(nullptr, 0), S_OK);
    EXPECT_EQ(values(), (std::vector<std::wstring>{L"B", L"A", L"AreaType", L"AreaPairType"}));
    // The first name of a pair goes before the second. The document has B before A, so these two
    // change places.
    const SaxElementPair mine[] = {{L"A", L"B"}};
    ASSERT_EQ(SaxSetElementPairs(mine, 1), S_OK);
    // The new list replaces the old one and does not add to it: AreaType stays ahead of
    // AreaPairType here.
    EXPECT_EQ(values(), (std::vector<std::wstring>{L"A", L"B", L"AreaType", L"AreaPairType"}));
    const SaxElementPair empty[] = {{L"", L"B"}};
    EXPECT_EQ(SaxSetElementPairs(empty, 1), E_INVALIDARG);
    EXPECT_EQ(SaxSetElementPairs(nullptr, 1), E_POINTER);
    ULONG count = 0;
    const SaxElementPair* model = nullptr;
    // The pairs are set for the process and not for one load, so the default list has to be put
    // back for tests that run later, such as PairsComeInTheirOrder.
    ASSERT_EQ(SaxDefaultElementPairs(&model, &count), S_OK);
    ASSERT_EQ(SaxSetElementPairs(model, count), S_OK);
    EXPECT_EQ(values(), (std::vector<std::wstring>{L"B", L"A", L"AreaPairType", L"AreaType"}));
}

namespace {

// The events of one kind ("Object(", "String(" ...) in a log, in order.
std::vector<std::wstring> EventsOf(const std::vector<std::wstring>& log, const wchar_t* kind) {
    // Looks for kind anywhere in the event. Callers pass it with a leading space, as in " Long(",
    // because otherwise "Long(" would match "ULong(" too.
    std::vector<std::wstring> found;
    for (const auto& event : log)
        if (event.find(kind) != std::wstring::npos) found.push_back(event);
    return found;
}

}  // namespace

// The reader's own attributes are known by their whole names, with white space around "=", and
// their values are read as the DOM gives them: references replaced, and trimmed where they are a
// flag, a number or a class (a version is taken as it stands).
TEST(SAXReader, OwnAttributesAreReadAsTheDomGivesThem) {
    // Each case checks three things together: the result, what the factory was asked for and which
    // objects the root received. That tells an attribute that was ignored from one that was
    // misread.
    const struct {
        const char* label;
        const wchar_t* content;
        HRESULT hr;
        // An empty list in a failing case means that the factory was not asked. A bad id, for
        // example, is refused before an object is made for it.
        std::vector<std::wstring> requests;
        // Numbers start at #2 because the root is #1. The three references in the id case all show
        // #2, so no second object was made. 'True' is not nil, since the comparison respects case.
        std::vector<std::wstring> objects;  // the Object events
    } cases[] = {
        {"nil", L"<E nil='true'/>", S_OK, {}, {L"#1 Object(E=null)"}},
        {"nil with white space", L"<E nil = ' true\t'/>", S_OK, {}, {L"#1 Object(E=null)"}},
        {"nil through a reference", L"<E nil='&#116;rue'/>", S_OK, {}, {L"#1 Object(E=null)"}},
        {"nil in another case", L"<E nil='True' type='Test.Object'/>", S_OK, {L"Test.Object/-"}, {L"#1 Object(E=#2)"}},
        {"a longer name than nil", L"<E nils='true' type='Test.Object'/>", S_OK, {L"Test.Object/-"}, {L"#1 Object(E=#2)"}},
        {"a prefixed nil", L"<E x:nil='true' xmlns:x='urn:x' type='Test.Object'/>", S_OK, {L"Test.Object/-"},
         {L"#1 Object(E=#2)"}},
        {"type trimmed", L"<E type=' Test.Object\n'/>", S_OK, {L"Test.Object/-"}, {L"#1 Object(E=#2)"}},
        {"type and version through references", L"<E type='Test&#46;Object' version='&#50;'/>", S_OK,
         {L"Test.Object/2"}, {L"#1 Object(E=#2)"}},
        {"version as it stands", L"<E type='Test.Object' version=' 2 '/>", S_OK, {L"Test.Object/ 2 "},
         {L"#1 Object(E=#2)"}},
        {"names that only begin like the reader's", L"<E types='Test.X' versions='3' vt2='1' ids='4' type='Test.Object'/>",
         S_OK, {L"Test.Object/-"}, {L"#1 Object(E=#2)"}},
        {"a type of white space", L"<E type=' '/>", SAX_E_NOTYPE, {}, {}},
        {"types is no type", L"<E types='Test.Object'/>", SAX_E_NOTYPE, {}, {}},
        {"one class, written alike and not",
         L"<E type='Test.Object' version='2'/><E type='Test.Object' version='2'/><E type='Test&#46;Object' version='2'/>"
         L"<E type='Test.Object'/><E type='Test.Object' version='3'/><E type='Test.Object' version=''/>",
         S_OK, {L"Test.Object/2", L"Test.Object/2", L"Test.Object/2", L"Test.Object/-", L"Test.Object/3", L"Test.Object/"},
         {L"#1 Object(E=#2)", L"#1 Object(E=#3)", L"#1 Object(E=#4)", L"#1 Object(E=#5)", L"#1 Object(E=#6)",
          L"#1 Object(E=#7)"}},
        {"id and reference through references and white space",
         L"<E type='Test.Object' id=' &#50;\r\n'/><F ref='2 '/><F ref='&#x32;'/>", S_OK, {L"Test.Object/-"},
         {L"#1 Object(E=#2)", L"#1 Object(F=#2)", L"#1 Object(F=#2)"}},
        {"id of white space and digits", L"<E type='Test.Object' id='2 2'/>", SAX_E_BADVALUE, {}, {}},
        {"id zero", L"<E type='Test.Object' id='0'/>", SAX_E_BADVALUE, {}, {}},
        {"id above the range", L"<E type='Test.Object' id='2147483648'/>", SAX_E_BADVALUE, {}, {}},
        {"reference through a reference to nothing", L"<F ref='&#51;'/>", SAX_E_BADREFERENCE, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // E and F are both listed as objects, so a case can hold a reference beside the element
        // that it points to.
        Reading r(std::wstring(L"<Root>") + c.content + L"</Root>",
                  {{L"E", {S_OK, ValueKindObject}}, {L"F", {S_OK, ValueKindObject}}});
        EXPECT_EQ(r.hr, c.hr) << Narrow(ErrorDescription());
        EXPECT_EQ(r.factory.requests, c.requests);
        EXPECT_EQ(EventsOf(r.script->log, L" Object("), c.objects);
    }
}

// Every string value reaches its handler with its own length, whatever came before it, and
// every path with the names above it, however long they grow.
TEST(SAXReader, ValuesAndPathsOfAnyLength) {
    // Far apart in length, so that values of 300, 2, 0, 3, 1000 and 1 characters follow one
    // another. A length or a remainder carried over from the value before would show in the next
    // event.
    const std::wstring longText(300, L'x'), longerText(1000, L'y');
    const std::wstring xml = L"<Root><S>" + longText + L"</S><S>ab</S><S/><S enc='escaped'>a\\x0;b</S><S>" + longerText +
                             L"</S><S>c</S></Root>";
    Reading r(xml, {{L"S", {S_OK, ValueKindString}}});
    ASSERT_EQ(r.hr, S_OK) << Narrow(ErrorDescription());
    // The event with the embedded zero is built with its length of 18, because a plain literal
    // would end at the zero.
    EXPECT_EQ(EventsOf(r.script->log, L" String("),
              (std::vector<std::wstring>{L"#1 String(S='" + longText + L"')", L"#1 String(S='ab')", L"#1 String(S='')",
                                         std::wstring(L"#1 String(S='a\0b')", 18), L"#1 String(S='" + longerText + L"')",
                                         L"#1 String(S='c')"}));

    // Long names make the deepest path, a/b/c/V, 394 characters long. V then appears at every
    // level on the way back up, so each path must be cut to the right length again.
    const std::wstring a(120, L'a'), b(130, L'b'), c(140, L'c');
    const std::wstring nested = L"<Root><" + a + L"><" + b + L"><V>1</V><" + c + L"><V>2</V></" + c + L"><V>3</V></" + b +
                                L"><O type='Test.Object'><" + c + L"><V>4</V></" + c + L"></O><V>5</V></" + a +
                                L"><V>6</V></Root>";
    // The entries that begin with c belong to the object in O, whose paths start over. In the root
    // the same element has the names a and b in front of it.
    Reading n(nested, {{a, {S_OK, ValueKindNone}},
                       {a + L"/" + b, {S_OK, ValueKindNone}},
                       {a + L"/" + b + L"/V", {S_OK, ValueKindLong}},
                       {a + L"/" + b + L"/" + c, {S_OK, ValueKindNone}},
                       {a + L"/" + b + L"/" + c + L"/V", {S_OK, ValueKindLong}},
                       {a + L"/O", {S_OK, ValueKindObject}},
                       {c, {S_OK, ValueKindNone}},
                       {c + L"/V", {S_OK, ValueKindLong}},
                       {a + L"/V", {S_OK, ValueKindLong}},
                       {L"V", {S_OK, ValueKindLong}}});
    ASSERT_EQ(n.hr, S_OK) << Narrow(ErrorDescription());
    // Value 4 goes to #2 under the short path c/V, and value 5 returns to #1 with the prefix a
    // alone, so the nested object must not disturb its parent's path.
    EXPECT_EQ(EventsOf(n.script->log, L" Long("),
              (std::vector<std::wstring>{L"#1 Long(" + a + L"/" + b + L"/V=1)", L"#1 Long(" + a + L"/" + b + L"/" + c + L"/V=2)",
                                         L"#1 Long(" + a + L"/" + b + L"/V=3)", L"#2 Long(" + c + L"/V=4)",
                                         L"#1 Long(" + a + L"/V=5)", L"#1 Long(V=6)"}));
}

// A name that ends right before the shortest tail a text can have still reaches its handler
// whole, from a text in a block of exactly its size (where a sanitizer sees any read beyond it).
TEST(SAXReader, NamesRightBeforeTheEndOfTheText) {
    // Lengths from 1 to 17 pass 8 and 16, the block sizes that a reader of several characters at a
    // time is likely to meet.
    for (size_t length = 1; length <= 17; ++length) {
        const std::wstring name(length, L'n');
        // In the first text the name is followed by just "/></R>". In the second the root has the
        // same name, and its end tag leaves one character after the name.
        for (const std::wstring& xml : {L"<R><" + name + L"/></R>", L"<" + name + L"><" + name + L"/></" + name + L">"}) {
            SCOPED_TRACE(Narrow(xml));
            // Sized for the text and its closing zero. A std::wstring may own spare room behind
            // its text, where a read too far would go unnoticed.
            std::unique_ptr<wchar_t[]> exact(new wchar_t[xml.size() + 1]);
            std::copy(xml.c_str(), xml.c_str() + xml.size() + 1, exact.get());
            // Reading is not used here because it passes on the buffer of its own string argument,
            // and this test needs the exact block to reach the reader.
            auto script = std::make_shared<Script>();
            script->kinds = {{name, {S_OK, ValueKindString}}};
            TestFactory factory(script);
            Ref<IVOSAXEventHandler> root(static_cast<IVOSAXEventHandler*>(new TestObject(script)));
            ASSERT_EQ(SaxLoadObjectInto(exact.get(), root.get(), nullptr, &factory), S_OK) << Narrow(ErrorDescription());
            EXPECT_EQ(EventsOf(script->log, L" String("), (std::vector<std::wstring>{L"#1 String(" + name + L"='')"}));
        }
    }
}
