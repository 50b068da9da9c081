// Print options: defaults, checks, the display-driver rule, copy, compare, both persistence
// paths and the transfers to and from printer and page settings.
#include "printsetup_test_support.h"

namespace printsetup_test {
namespace {

class PrintOptionsTest : public PrintSetupTest {
protected:
    // Extends the base list instead of replacing it, because these tests also create page margins
    // and printer settings.
    std::vector<const CLSID*> Classes() const override {
        std::vector<const CLSID*> classes = PrintSetupTest::Classes();
        classes.push_back(&CLSID_PrintOptions);
        return classes;
    }
};

using I = ITVOPrintOptions;

CComPtr<I> NewOptions() { return Create<I>(CLSID_PrintOptions); }

// The string members, read and written through their properties.
struct StringMember {
    // FilledOptions builds its text from this name, such as "myPortName". Every string member thus
    // gets its own value, and two mixed-up members would be noticed.
    const wchar_t* name;
    const wchar_t* start;  // NULL: unset
    HRESULT (STDMETHODCALLTYPE I::*get)(BSTR*);
    HRESULT (STDMETHODCALLTYPE I::*put)(BSTR);
};

// Two tests pick rows by index: kStrings[0] as the saved driver name and kStrings[3] as the saved
// paper name. Reordering the table would make them read other members.
const StringMember kStrings[] = {
    {L"SavedDriverName", nullptr, &I::get_SavedDriverName, &I::put_SavedDriverName},
    {L"SavedPrinterName", nullptr, &I::get_SavedPrinterName, &I::put_SavedPrinterName},
    {L"SavedPortName", nullptr, &I::get_SavedPortName, &I::put_SavedPortName},
    {L"SavedPaperName", L"voPaperSizeDefault", &I::get_SavedPaperName, &I::put_SavedPaperName},
    {L"DriverName", nullptr, &I::get_DriverName, &I::put_DriverName},
    {L"PrinterName", nullptr, &I::get_PrinterName, &I::put_PrinterName},
    {L"PortName", nullptr, &I::get_PortName, &I::put_PortName},
};

// The integer, enum and VARIANT_BOOL members, read and written as LONG.
struct ValueMember {
    // Also the key by which ValueNamed finds the row, so it has to be unique in the table.
    const wchar_t* name;
    LONG start;
    LONG other;  // a value with a tag, different from start
    // The properties have different C++ types, so their member pointers cannot share one field
    // type. Wrapping them in functions that take LONG lets one loop run over them all.
    std::function<HRESULT(I*, LONG*)> get;
    std::function<HRESULT(I*, LONG)> put;
};

// Builds a table row from a typed getter and setter. E is deduced from both, so a pair with
// different property types does not compile.
template <class E>
ValueMember Value(const wchar_t* name, LONG start, LONG other, HRESULT (STDMETHODCALLTYPE I::*get)(E*),
                  HRESULT (STDMETHODCALLTYPE I::*put)(E)) {
    return {name, start, other,
            [get](I* o, LONG* out) {
                // The property is read into its own type first and then widened to LONG. A null
                // out is passed on as null, so the tests reach the property's own E_POINTER answer
                // and not one made up here.
                E value{};
                HRESULT hr = (o->*get)(out ? &value : nullptr);
                if (out) *out = LONG(value);
                return hr;
            },
            [put](I* o, LONG value) { return (o->*put)(static_cast<E>(value)); }};
}

// Built once, on first use, and kept until the program ends. The references that ValueNamed hands
// out therefore stay valid.
const std::vector<ValueMember>& Values() {
    static const std::vector<ValueMember> values = {
        Value(L"PageContentWidth", 0, 100, &I::get_PageContentWidth, &I::put_PageContentWidth),
        Value(L"PageContentHeight", 0, 200, &I::get_PageContentHeight, &I::put_PageContentHeight),
        Value(L"PaperOrientation", 1, 2, &I::get_PaperOrientation, &I::put_PaperOrientation),
        Value(L"PaperSize", 0, 9, &I::get_PaperSize, &I::put_PaperSize),
        Value(L"PaperSource", 15, 7, &I::get_PaperSource, &I::put_PaperSource),
        Value(L"PrinterDuplex", 0, 2, &I::get_PrinterDuplex, &I::put_PrinterDuplex),
        Value(L"DissociatePageSizeAndPrinterPaperSize", 0, -1, &I::get_DissociatePageSizeAndPrinterPaperSize,
              &I::put_DissociatePageSizeAndPrinterPaperSize),
    };
    return values;
}

// Searches by text, not by pointer. An unknown name throws, so a misspelt member in a test cannot
// pass unnoticed.
const ValueMember& ValueNamed(const wchar_t* name) {
    for (const ValueMember& v : Values())
        if (std::wcscmp(v.name, name) == 0) return v;
    throw std::logic_error("no such value");
}

// A failing getter is recorded under the member's name, but the test goes on with the value
// returned.
LONG Get(I* o, const wchar_t* name) {
    LONG value = -12345;
    EXPECT_EQ(ValueNamed(name).get(o, &value), S_OK) << name;
    return value;
}
void Put(I* o, const wchar_t* name, LONG value) { EXPECT_EQ(ValueNamed(name).put(o, value), S_OK) << name; }

// The returned CComBSTR owns the string. Tests that have to tell unset from empty look at m_str
// for null, because the compare of the options treats the two as equal.
CComBSTR Text(I* o, const StringMember& s) {
    CComBSTR value;
    EXPECT_EQ((o->*s.get)(&value), S_OK) << s.name;
    return value;
}

// Unlike the formulas getter of the page margins, this one creates nothing. Null means that no
// margins are held, and asking again does not change the object.
CComPtr<ITVOPageMargins> MarginsOf(I* o) {
    CComPtr<ITVOPageMargins> m;
    EXPECT_EQ(o->get_PageMargins(&m), S_OK);
    return m;
}

// Only Left is set and the rest stay 0. One margin is enough to make two objects equal or
// different.
CComPtr<ITVOPageMargins> NewMargins(LONG left) {
    CComPtr<ITVOPageMargins> m = Create<ITVOPageMargins>(CLSID_PageMargins);
    EXPECT_EQ(m->put_Left(left), S_OK);
    return m;
}

// Every member changed from its start.
CComPtr<I> FilledOptions(bool withMargins) {
    CComPtr<I> o = NewOptions();
    for (const StringMember& s : kStrings) {
        // The raw pointer o.p is needed because CComPtr has no ->* operator for member pointers.
        EXPECT_EQ((o.p->*s.put)(CComBSTR((std::wstring(L"my") + s.name).c_str())), S_OK) << s.name;
    }
    // Every "other" value is non-zero, which CompareFindsEachDifference relies on when it sets one
    // member back to 0.
    for (const ValueMember& v : Values()) Put(o, v.name, v.other);
    if (withMargins) {
        EXPECT_EQ(o->put_PageMargins(NewMargins(360)), S_OK);
    }
    return o;
}

// Compares by COM identity. Only the IUnknown pointers that QueryInterface returns are sure to
// match for one object; pointers to different interfaces of it may differ. Two nulls count as the
// same, and a null never matches an object.
bool SameObject(IUnknown* a, IUnknown* b) {
    CComPtr<IUnknown> ua, ub;
    if (a) a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ua));
    if (b) b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ub));
    return ua == ub;
}

// ---------------------------------------------------------------- defaults and checks

TEST_F(PrintOptionsTest, StartsWithItsDefaultsAndNoMargins) {
    CComPtr<I> o = NewOptions();
    for (const StringMember& s : kStrings) {
        CComBSTR value = Text(o, s);
        // An unset string has to come back as a null BSTR. A plain text compare would not state
        // the difference from an empty one, so m_str is checked directly.
        if (s.start) {
            EXPECT_STREQ(value, s.start) << s.name;
        } else {
            EXPECT_EQ(value.m_str, nullptr) << s.name;
        }
        EXPECT_EQ((o.p->*s.get)(nullptr), E_POINTER) << s.name;
    }
    for (const ValueMember& v : Values()) {
        EXPECT_EQ(Get(o, v.name), v.start) << v.name;
        EXPECT_EQ(v.get(o, nullptr), E_POINTER) << v.name;
    }
    EXPECT_EQ(MarginsOf(o), nullptr);
    EXPECT_EQ(MarginsOf(o), nullptr);  // the getter created none
    EXPECT_EQ(o->get_PageMargins(nullptr), E_POINTER);
    com_test::ExpectClassName(o, L"VireoRuvozov.PrintOptions");
}

TEST_F(PrintOptionsTest, SettersStoreWhatTheyAreGiven) {
    CComPtr<I> o = NewOptions();
    for (const StringMember& s : kStrings) {
        EXPECT_EQ((o.p->*s.put)(CComBSTR(L"Hall 2")), S_OK) << s.name;
        EXPECT_STREQ(Text(o, s), L"Hall 2") << s.name;
        // Null is a legal value and clears the member. It reads back as null, not as an empty
        // string.
        EXPECT_EQ((o.p->*s.put)(nullptr), S_OK) << s.name;
        EXPECT_EQ(Text(o, s).m_str, nullptr) << s.name;
    }
    // No range checks; the flag keeps the very value it was given.
    for (const ValueMember& v : Values())
        for (LONG value : {LONG(1), LONG(-7), LONG(256), LONG(30000)}) {
            // Enum members take numbers outside their tags as well, such as -7. The largest value,
            // 30000, still fits the 16 bits of a VARIANT_BOOL; a value above 32767 would be
            // changed by the cast in Value before it reached the flag.
            Put(o, v.name, value);
            EXPECT_EQ(Get(o, v.name), value) << v.name;
        }
    CComPtr<ITVOPageMargins> m = NewMargins(10);
    EXPECT_EQ(o->put_PageMargins(m), S_OK);
    EXPECT_TRUE(SameObject(MarginsOf(o), m));
    // Putting the object that is already held is a case of its own and has to leave it held.
    EXPECT_EQ(o->put_PageMargins(m), S_OK);
    EXPECT_TRUE(SameObject(MarginsOf(o), m));
    EXPECT_EQ(o->put_PageMargins(nullptr), S_OK);
    EXPECT_EQ(MarginsOf(o), nullptr);
}

TEST_F(PrintOptionsTest, DriverNameSpellsTheDisplayDriverOneWay) {
    struct Case {
        const wchar_t* given;
        const wchar_t* stored;  // NULL: NULL
    };
    // The rule applies when the whole name is "display" in any mix of case. One character more or
    // less, even a space at either end, leaves the name as given: "display1" stays "display1".
    // Empty and null pass through and stay distinct from each other.
    const Case cases[] = {
        {L"display", L"DISPLAY"},   {L"Display", L"DISPLAY"},   {L"dIsPlAy", L"DISPLAY"},
        {L"DISPLAY", L"DISPLAY"},   {L"display1", L"display1"}, {L"display ", L"display "},
        {L" display", L" display"}, {L"displa", L"displa"},     {L"winspool", L"winspool"},
        {L"", L""},                 {nullptr, nullptr},
    };
    for (const Case& c : cases) {
        CComPtr<I> o = NewOptions();
        EXPECT_EQ(o->put_DriverName(c.given ? CComBSTR(c.given) : CComBSTR()), S_OK);
        CComBSTR stored;
        EXPECT_EQ(o->get_DriverName(&stored), S_OK);
        if (c.stored) {
            EXPECT_STREQ(stored, c.stored) << (c.given ? c.given : L"(null)");
        } else {
            EXPECT_EQ(stored.m_str, nullptr);
        }
    }
    // Only the driver name has the rule.
    CComPtr<I> o = NewOptions();
    EXPECT_EQ(o->put_SavedDriverName(CComBSTR(L"display")), S_OK);
    // Row 0 is the saved driver name, which keeps its lower case.
    EXPECT_STREQ(Text(o, kStrings[0]), L"display");
}

TEST_F(PrintOptionsTest, AnswersItsInterfacesInOrder) {
    CComPtr<I> o = NewOptions();
    // Order counts, as the vectors are compared by position. Compared with the page margins,
    // ISPersistXmlContentReference is absent, and the query after this confirms it with
    // E_NOINTERFACE.
    EXPECT_EQ(SupportedIIDs(o), (std::vector<IID>{IID_ITVOPrintOptions, IID_IDispatch, IID_ISupportErrorInfo,
                                                  IID_IVOSAXEventHandler, IID_IVOXmlSerialize, IID_ISPersistXml,
                                                  IID_IMarshal, IID_ITVOObject}));
    CComPtr<ISPersistXmlContentReference> ref;
    EXPECT_EQ(o->QueryInterface(IID_ISPersistXmlContentReference, reinterpret_cast<void**>(&ref)), E_NOINTERFACE);
    com_test::ExpectErrorInfoOnlyFor(o, IID_ITVOPrintOptions, {&IID_ITVOPageMargins, &IID_IDispatch});
}

// ---------------------------------------------------------------- copy and compare

TEST_F(PrintOptionsTest, CopyCarriesEveryMemberAndTheMarginsByDepth) {
    // Both depths carry all strings and values alike. They differ only in the margins: a deep copy
    // gives the target an equal object of its own, while a shallow one shares the source's.
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        CComPtr<I> source = FilledOptions(true);
        CComPtr<I> target = NewOptions();
        ASSERT_EQ(source->CopyTo(target, deep), S_OK);
        for (const StringMember& s : kStrings) EXPECT_STREQ(Text(target, s), Text(source, s)) << s.name;
        for (const ValueMember& v : Values()) EXPECT_EQ(Get(target, v.name), Get(source, v.name)) << v.name;
        CComPtr<ITVOPageMargins> mine = MarginsOf(source), theirs = MarginsOf(target);
        // Ends the test when the margins are missing, because the checks after it need an object
        // on both sides.
        ASSERT_NE(theirs, nullptr);
        EXPECT_EQ(SameObject(mine, theirs), deep == VARIANT_FALSE);
        EXPECT_TRUE(Equal<ITVOPageMargins>(mine, theirs));
        EXPECT_TRUE(Equal<I>(source, target));
    }
    // No margins on the source clears the target's.
    CComPtr<I> target = FilledOptions(true);
    ASSERT_EQ(NewOptions()->CopyTo(target, VARIANT_TRUE), S_OK);
    EXPECT_EQ(MarginsOf(target), nullptr);

    CComPtr<I> clone;
    CComPtr<I> source = FilledOptions(true);
    ASSERT_EQ(source->Clone(VARIANT_TRUE, &clone), S_OK);
    EXPECT_TRUE(Equal<I>(clone, source));
}

TEST_F(PrintOptionsTest, CopyPassesTheDriverNameThroughTheRuleAndTheFlagAsTrue) {
    CComPtr<I> source = NewOptions();
    // Loaded as read, so the source holds a lower-case display driver.
    ASSERT_EQ(DomLoad(source, Parse(L"<Root><DriverName>display</DriverName></Root>")), S_OK);
    // The setter keeps the 1 as it is, but the copy hands the flag on as VARIANT_TRUE, which is
    // -1. The driver name changes on the way too, since the target receives it through the
    // display-driver rule.
    Put(source, L"DissociatePageSizeAndPrinterPaperSize", 1);
    EXPECT_EQ(Get(source, L"DissociatePageSizeAndPrinterPaperSize"), 1);
    CComPtr<I> target = NewOptions();
    ASSERT_EQ(source->CopyTo(target, VARIANT_TRUE), S_OK);
    CComBSTR driver;
    EXPECT_EQ(target->get_DriverName(&driver), S_OK);
    EXPECT_STREQ(driver, L"DISPLAY");
    EXPECT_EQ(Get(target, L"DissociatePageSizeAndPrinterPaperSize"), -1);
}

TEST_F(PrintOptionsTest, CompareFindsEachDifference) {
    for (const StringMember& s : kStrings) {
        // Without margins and otherwise filled alike, the two objects differ in just the one
        // member under test.
        CComPtr<I> a = FilledOptions(false), b = FilledOptions(false);
        EXPECT_EQ((b.p->*s.put)(CComBSTR(L"other")), S_OK);
        EXPECT_FALSE(Equal<I>(a, b)) << s.name;
        // Case matters.
        EXPECT_EQ((a.p->*s.put)(CComBSTR(L"OTHER")), S_OK);
        EXPECT_FALSE(Equal<I>(a, b)) << s.name;
    }
    for (const ValueMember& v : Values()) {
        CComPtr<I> a = FilledOptions(false), b = FilledOptions(false);
        Put(b, v.name, 0);  // every filled value is non-zero
        EXPECT_FALSE(Equal<I>(a, b)) << v.name;
    }
    struct Case {
        const char* name;
        std::function<void(I*, I*)> setUp;
        bool equal;
    };
    // These rows fix what counts as equal. The flag is compared as true or false, so 1 matches -1.
    // Margins are compared by content, so two objects with Left 5 match. Having margins at all
    // counts too: an object with zero margins is not equal to none.
    const Case cases[] = {
        {"new ones", [](I*, I*) {}, true},
        {"NULL equals empty", [](I*, I* b) { b->put_PortName(CComBSTR(L"")); }, true},
        {"flag 1 equals -1",
         [](I* a, I* b) {
             Put(a, L"DissociatePageSizeAndPrinterPaperSize", 1);
             Put(b, L"DissociatePageSizeAndPrinterPaperSize", -1);
         },
         true},
        {"one side has margins", [](I* a, I*) { a->put_PageMargins(NewMargins(0)); }, false},
        {"equal margins",
         [](I* a, I* b) {
             a->put_PageMargins(NewMargins(5));
             b->put_PageMargins(NewMargins(5));
         },
         true},
        {"different margins",
         [](I* a, I* b) {
             a->put_PageMargins(NewMargins(5));
             b->put_PageMargins(NewMargins(6));
         },
         false},
    };
    for (const Case& c : cases) {
        // Each case gets a new pair, as setUp changes the objects. Comparing from both sides
        // catches a check that looks only at its own members, for example when just a has margins.
        CComPtr<I> a = NewOptions(), b = NewOptions();
        c.setUp(a, b);
        EXPECT_EQ(Equal<I>(a, b), c.equal) << c.name;
        EXPECT_EQ(Equal<I>(b, a), c.equal) << c.name;
    }
    // Comparing creates no margins.
    CComPtr<I> a = NewOptions(), b = NewOptions();
    EXPECT_TRUE(Equal<I>(a, b));
    EXPECT_EQ(MarginsOf(a), nullptr);

    com_test::ExpectCompareRefusesNull(a, b);
    EXPECT_EQ(a->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
}

// ---------------------------------------------------------------- DOM path

TEST_F(PrintOptionsTest, DomSavesANewObjectWithTags) {
    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(DomSave(NewOptions(), root), S_OK);
    EXPECT_EQ(xml_test::VersionOf(root), L"2");
    // Enum values are saved as tag names and not as numbers: the starting orientation 1 becomes
    // "Portrait" and the starting source 15 becomes "FormSource". The flag is saved as "false",
    // and an unset string reads back as empty text.
    const std::pair<const wchar_t*, const wchar_t*> expected[] = {
        {L"SavedDriverName", L""},
        {L"SavedPaperName", L"voPaperSizeDefault"},
        {L"DriverName", L""},
        {L"PageContentWidth", L"0"},
        {L"PaperOrientation", L"Portrait"},
        {L"PaperSize", L"Default"},
        {L"PaperSource", L"FormSource"},
        {L"PrinterDuplex", L"Default"},
        {L"DissociatePageSizeAndPrinterPaperSize", L"false"},
    };
    for (const auto& [name, text] : expected) EXPECT_EQ(ChildText(root, name), text) << name;
    // The margins element is written even though the new object holds no margins.
    EXPECT_EQ(Children(root, L"PageMargins").size(), 1u);
}

TEST_F(PrintOptionsTest, DomRoundTripKeepsEveryMember) {
    for (bool withMargins : {true, false}) {
        CComPtr<I> source = FilledOptions(withMargins);
        // A 1 is true but not the usual VARIANT_TRUE. The XML carries only the truth value, so it
        // comes back as -1, and the objects still compare equal because the flag is compared by
        // truth.
        Put(source, L"DissociatePageSizeAndPrinterPaperSize", 1);
        // Starts with margins, so the round without margins in the source also shows that the load
        // drops the ones held.
        CComPtr<I> loaded = FilledOptions(true);
        ASSERT_EQ(DomRoundTrip(source, loaded), S_OK);
        for (const StringMember& s : kStrings) EXPECT_STREQ(Text(loaded, s), Text(source, s)) << s.name;
        EXPECT_EQ(Get(loaded, L"DissociatePageSizeAndPrinterPaperSize"), -1);
        EXPECT_TRUE(Equal<I>(loaded, source));
        EXPECT_EQ(MarginsOf(loaded) != nullptr, withMargins);
    }
}

TEST_F(PrintOptionsTest, DomLoadSetsMissingMembersAndKeepsUnknownTags) {
    CComPtr<I> o = FilledOptions(true);
    // The load stores the driver name as read, bypassing the setter's rule, so "display" stays in
    // lower case. What a missing element does depends on the kind of member: a string becomes
    // empty, a number becomes 0 and the margins are dropped, but an enum keeps its value. The flag
    // accepts "TRUE" in capitals.
    ASSERT_EQ(DomLoad(o, Parse(L"<Root><DriverName>display</DriverName>"
                                L"<PaperSize>NoSuchPaper</PaperSize>"
                                L"<DissociatePageSizeAndPrinterPaperSize>TRUE</DissociatePageSizeAndPrinterPaperSize>"
                                L"</Root>")),
              S_OK);
    CComBSTR driver;
    EXPECT_EQ(o->get_DriverName(&driver), S_OK);
    EXPECT_STREQ(driver, L"display");
    EXPECT_STREQ(Text(o, kStrings[3]), L"");  // missing string reads empty
    EXPECT_EQ(MarginsOf(o), nullptr);
    EXPECT_EQ(Get(o, L"PageContentWidth"), 0);
    EXPECT_EQ(Get(o, L"PaperSize"), 9);         // unknown tag keeps the member
    EXPECT_EQ(Get(o, L"PaperOrientation"), 2);  // missing tag too
    EXPECT_EQ(Get(o, L"DissociatePageSizeAndPrinterPaperSize"), -1);

    // A number that cannot be read ends the load; what came before keeps its new value.
    CComPtr<I> bad = FilledOptions(false);
    // The port name is read before the content width, so it is already stored when "wide" ends the
    // load.
    EXPECT_TRUE(FAILED(DomLoad(bad, Parse(L"<Root><PortName>LPT9</PortName>"
                                          L"<PageContentWidth>wide</PageContentWidth></Root>"))));
    CComBSTR port;
    EXPECT_EQ(bad->get_PortName(&port), S_OK);
    EXPECT_STREQ(port, L"LPT9");
}

// ---------------------------------------------------------------- SAX path

TEST_F(PrintOptionsTest, SaxRoundTripKeepsEveryMember) {
    for (bool withMargins : {true, false}) {
        CComPtr<I> source = FilledOptions(withMargins);
        const std::wstring xml = SaxSave(source);
        // The filled orientation is 2, which has to appear as its tag and not as a number.
        EXPECT_NE(xml.find(L"<PaperOrientation>Landscape</PaperOrientation>"), std::wstring::npos)
            << std::string(xml.begin(), xml.end());
        // Starts from the defaults, all of which differ from the filled values, so each member has
        // to arrive through the XML.
        CComPtr<I> loaded = NewOptions();
        ASSERT_EQ(SaxLoad(xml, loaded), S_OK) << std::string(xml.begin(), xml.end());
        for (const StringMember& s : kStrings) EXPECT_STREQ(Text(loaded, s), Text(source, s)) << s.name;
        // An exact match works for the flag here, because the filled value is already -1.
        for (const ValueMember& v : Values()) EXPECT_EQ(Get(loaded, v.name), Get(source, v.name)) << v.name;
        EXPECT_EQ(MarginsOf(loaded) != nullptr, withMargins);
        EXPECT_TRUE(Equal<I>(loaded, source));
    }
}

// Members without an element keep their values: the width stays 100 and the margins stay held,
// where the DOM load would give 0 and none. The driver name is stored as read on this path too, in
// lower case.
TEST_F(PrintOptionsTest, SaxLoadSetsOnlyWhatArrives) {
    CComPtr<I> o = FilledOptions(true);
    ASSERT_EQ(SaxLoad(L"<Object type=\"VireoRuvozov.PrintOptions\" version=\"2\">"
                      L"<DriverName>display</DriverName><PageContentHeight>7</PageContentHeight></Object>",
                      o),
              S_OK);
    CComBSTR driver;
    EXPECT_EQ(o->get_DriverName(&driver), S_OK);
    EXPECT_STREQ(driver, L"display");
    EXPECT_EQ(Get(o, L"PageContentHeight"), 7);
    EXPECT_EQ(Get(o, L"PageContentWidth"), 100);
    EXPECT_NE(MarginsOf(o), nullptr);
}

// ---------------------------------------------------------------- transfers

CComPtr<ITVOPelmPrinterSettings> NewPrinter() { return Create<ITVOPelmPrinterSettings>(CLSID_PelmPrinterSettings); }
CComPtr<ITVOPelmPageSettings> NewPage() { return Create<ITVOPelmPageSettings>(CLSID_PelmPageSettings); }

TEST_F(PrintOptionsTest, CopyToSettingsHandsOverPaperPrinterAndSharedMargins) {
    CComPtr<I> o = FilledOptions(true);
    // The paper size 256 is handed to the page settings like any other. Only the transfer in the
    // other direction treats it specially.
    Put(o, L"PaperSize", 256);
    CComPtr<ITVOPelmPrinterSettings> printer = NewPrinter();
    CComPtr<ITVOPelmPageSettings> page = NewPage();
    // The options hold 100 and 200 as content size. The page has to keep its 11 and 22, which
    // shows that this transfer does not carry the content size.
    ASSERT_EQ(page->put_PageContentWidth(11), S_OK);
    ASSERT_EQ(page->put_PageContentHeight(22), S_OK);
    // The method takes the address of each interface pointer, so it could exchange the objects.
    // Plain copies are passed and then compared with the originals to show that the given objects
    // are filled and not replaced. The CComPtr variables keep the references.
    ITVOPelmPrinterSettings* printerIn = printer;
    ITVOPelmPageSettings* pageIn = page;
    ASSERT_EQ(o->CopyToPrinterSettingsAndPageSettings(&printerIn, &pageIn), S_OK);
    EXPECT_EQ(printerIn, printer.p);
    EXPECT_EQ(pageIn, page.p);

    CComBSTR name;
    EXPECT_EQ(printer->get_PrinterName(&name), S_OK);
    EXPECT_STREQ(name, L"myPrinterName");
    VoPrinterDuplexEnum duplex{};
    EXPECT_EQ(printer->get_PrinterDuplex(&duplex), S_OK);
    EXPECT_EQ(LONG(duplex), 2);
    VoPaperOrientationEnum orientation{};
    VoPaperSizeEnum size{};
    VoPaperSourceEnum source{};
    LONG width = 0, height = 0;
    EXPECT_EQ(page->get_PaperOrientation(&orientation), S_OK);
    EXPECT_EQ(page->get_PaperSize(&size), S_OK);
    EXPECT_EQ(page->get_PaperSource(&source), S_OK);
    EXPECT_EQ(page->get_PageContentWidth(&width), S_OK);
    EXPECT_EQ(page->get_PageContentHeight(&height), S_OK);
    EXPECT_EQ(LONG(orientation), 2);
    EXPECT_EQ(LONG(size), 256);
    EXPECT_EQ(LONG(source), 7);
    EXPECT_EQ(width, 11);
    EXPECT_EQ(height, 22);
    CComPtr<ITVOPageMargins> margins;
    EXPECT_EQ(page->get_PageMargins(&margins), S_OK);
    // The page receives the options' own margins object and not a copy, so later changes to it
    // show on both sides.
    EXPECT_TRUE(SameObject(margins, MarginsOf(o)));

    // Without margins of its own the options clear the page settings'.
    CComPtr<I> bare = NewOptions();
    ASSERT_EQ(bare->CopyToPrinterSettingsAndPageSettings(&printerIn, &pageIn), S_OK);
    // The pointer has to be empty before its address is passed again. The getter would otherwise
    // overwrite it without a release and leak the reference, and the & operator of CComPtr asserts
    // on this in debug builds.
    margins.Release();
    EXPECT_EQ(page->get_PageMargins(&margins), S_OK);
    EXPECT_EQ(margins, nullptr);
}

TEST_F(PrintOptionsTest, CopyFromSettingsTurnsLandscapeAndKeepsAUserPaperSize) {
    struct Case {
        const char* name;
        LONG orientation, size;
        LONG width, height;  // expected
        LONG paperSize;      // expected
    };
    // The page is always 100 wide and 200 high. Only orientation 2 swaps the two, giving 200 by
    // 100; orientation 0 is treated like portrait. A page size of 256 leaves the options' own size
    // of 70 in place, and both rules can apply together, as in the last row.
    const Case cases[] = {
        {"portrait", 1, 9, 100, 200, 9},
        {"landscape swaps", 2, 9, 200, 100, 9},
        {"other orientation", 0, 5, 100, 200, 5},
        {"user paper keeps ours", 1, 256, 100, 200, 70},
        {"landscape user paper", 2, 256, 200, 100, 70},
    };
    for (const Case& c : cases) {
        CComPtr<ITVOPelmPrinterSettings> printer = NewPrinter();
        ASSERT_EQ(printer->put_PrinterName(CComBSTR(L"Hall")), S_OK);
        ASSERT_EQ(printer->put_PrinterDuplex(static_cast<VoPrinterDuplexEnum>(3)), S_OK);
        CComPtr<ITVOPelmPageSettings> page = NewPage();
        ASSERT_EQ(page->put_PaperOrientation(static_cast<VoPaperOrientationEnum>(c.orientation)), S_OK);
        ASSERT_EQ(page->put_PaperSize(static_cast<VoPaperSizeEnum>(c.size)), S_OK);
        ASSERT_EQ(page->put_PaperSource(static_cast<VoPaperSourceEnum>(4)), S_OK);
        ASSERT_EQ(page->put_PageContentWidth(100), S_OK);
        ASSERT_EQ(page->put_PageContentHeight(200), S_OK);
        CComPtr<ITVOPageMargins> margins = NewMargins(42);
        ASSERT_EQ(page->put_PageMargins(margins), S_OK);

        CComPtr<I> o = FilledOptions(true);
        // 70 occurs in no row as a page size, so finding it afterwards proves that the options
        // kept their own value.
        Put(o, L"PaperSize", 70);
        ASSERT_EQ(o->CopyFromPrinterSettingsAndPageSettings(printer, page), S_OK) << c.name;
        EXPECT_EQ(Get(o, L"PrinterDuplex"), 3) << c.name;
        EXPECT_EQ(Get(o, L"PaperOrientation"), c.orientation) << c.name;
        EXPECT_EQ(Get(o, L"PaperSize"), c.paperSize) << c.name;
        EXPECT_EQ(Get(o, L"PageContentWidth"), c.width) << c.name;
        EXPECT_EQ(Get(o, L"PageContentHeight"), c.height) << c.name;
        EXPECT_EQ(Get(o, L"PaperSource"), 4) << c.name;
        // The margins are taken over by reference in this direction as well, replacing the ones
        // the options held.
        EXPECT_TRUE(SameObject(MarginsOf(o), margins)) << c.name;
        CComBSTR printerName, driver;
        EXPECT_EQ(o->get_PrinterName(&printerName), S_OK);
        EXPECT_STREQ(printerName, L"Hall");
        // Untouched by the transfer.
        EXPECT_EQ(o->get_DriverName(&driver), S_OK);
        EXPECT_STREQ(driver, L"myDriverName");
        // FilledOptions set the flag to -1, and it is still there.
        EXPECT_EQ(Get(o, L"DissociatePageSizeAndPrinterPaperSize"), -1);
    }
}

TEST_F(PrintOptionsTest, SettingsRoundTripThroughTheOptions) {
    CComPtr<ITVOPelmPrinterSettings> printer = NewPrinter();
    ASSERT_EQ(printer->put_PrinterName(CComBSTR(L"Office")), S_OK);
    ASSERT_EQ(printer->put_PrinterDuplex(static_cast<VoPrinterDuplexEnum>(2)), S_OK);
    // The content size is left at its start, because the way back does not carry it and the final
    // compare would fail otherwise. The paper size is 9 for a similar reason: with 256 the new
    // options would keep their own 0 and hand that on.
    CComPtr<ITVOPelmPageSettings> page = NewPage();
    ASSERT_EQ(page->put_PaperOrientation(static_cast<VoPaperOrientationEnum>(2)), S_OK);
    ASSERT_EQ(page->put_PaperSize(static_cast<VoPaperSizeEnum>(9)), S_OK);
    ASSERT_EQ(page->put_PaperSource(static_cast<VoPaperSourceEnum>(7)), S_OK);
    ASSERT_EQ(page->put_PageMargins(NewMargins(360)), S_OK);

    CComPtr<I> o = NewOptions();
    ASSERT_EQ(o->CopyFromPrinterSettingsAndPageSettings(printer, page), S_OK);
    CComPtr<ITVOPelmPrinterSettings> printerBack = NewPrinter();
    CComPtr<ITVOPelmPageSettings> pageBack = NewPage();
    ITVOPelmPrinterSettings* printerIn = printerBack;
    ITVOPelmPageSettings* pageIn = pageBack;
    ASSERT_EQ(o->CopyToPrinterSettingsAndPageSettings(&printerIn, &pageIn), S_OK);
    EXPECT_TRUE(Equal<ITVOPelmPrinterSettings>(printerBack, printer));
    EXPECT_TRUE(Equal<ITVOPelmPageSettings>(pageBack, page));
}

// Printer settings whose printer name can be neither read nor written.
class RefusingPrinter final : public ITVOPelmPrinterSettings {
public:
    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_ITVOPelmPrinterSettings) {
            *ppv = static_cast<ITVOPelmPrinterSettings*>(this);
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    // The object lives on the test's stack and nothing deletes it, so the counts are fixed
    // answers. QueryInterface can therefore hand out the pointer without counting a reference.
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    STDMETHOD(GetTypeInfoCount)(UINT*) override { return E_NOTIMPL; }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
    STDMETHOD(Clone)(VARIANT_BOOL, ITVOPelmPrinterSettings**) override { return E_NOTIMPL; }
    STDMETHOD(CopyTo)(ITVOPelmPrinterSettings*, VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHOD(Equals)(ITVOPelmPrinterSettings*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(get_ClassName)(BSTR*) override { return E_NOTIMPL; }
    // Reading and writing the name fail with a code that nothing else in this class returns. When
    // a transfer answers E_ACCESSDENIED, the failure is known to come from the name.
    STDMETHOD(get_PrinterName)(BSTR*) override { return E_ACCESSDENIED; }
    STDMETHOD(put_PrinterName)(BSTR) override { return E_ACCESSDENIED; }
    // Succeeds with a value different from the 2 in FilledOptions, so a test can see that the
    // duplex was taken over before the name failed.
    STDMETHOD(get_PrinterDuplex)(VoPrinterDuplexEnum* out) override {
        *out = static_cast<VoPrinterDuplexEnum>(3);
        return S_OK;
    }
    STDMETHOD(put_PrinterDuplex)(VoPrinterDuplexEnum value) override {
        duplex = LONG(value);
        return S_OK;
    }
    // Stays -1 until a transfer writes the duplex, which shows how far the transfer got.
    LONG duplex = -1;
};

// GetErrorInfo also takes the error object off the thread. A true answer is therefore good for one
// failure only, and a second call without a new error gives false.
bool ThreadHasErrorInfo() {
    CComPtr<IErrorInfo> info;
    return GetErrorInfo(0, &info) == S_OK && info;
}

TEST_F(PrintOptionsTest, TransfersStopAtTheFirstFailingCallAndReportIt) {
    CComPtr<I> o = FilledOptions(true);
    RefusingPrinter refusing;
    ITVOPelmPrinterSettings* printerIn = &refusing;
    CComPtr<ITVOPelmPageSettings> page = NewPage();
    ITVOPelmPageSettings* pageIn = page;
    // Clears whatever earlier calls left on the thread, so the error info found next has to come
    // from the transfer.
    SetErrorInfo(0, nullptr);
    // The duplex goes out first, then the name, then the page members. The failure at the name
    // thus leaves the 2 in the printer and the page at its starting orientation of 1.
    EXPECT_EQ(o->CopyToPrinterSettingsAndPageSettings(&printerIn, &pageIn), E_ACCESSDENIED);
    EXPECT_TRUE(ThreadHasErrorInfo());
    EXPECT_EQ(refusing.duplex, 2);  // the step before the failure kept its effect
    VoPaperOrientationEnum orientation{};
    EXPECT_EQ(page->get_PaperOrientation(&orientation), S_OK);
    EXPECT_EQ(LONG(orientation), 1);  // the steps after it were not taken

    // The same order applies inwards: the duplex 3 is stored, then the name fails. The options
    // keep their old name and their orientation of 2, although the page has 1.
    EXPECT_EQ(o->CopyFromPrinterSettingsAndPageSettings(&refusing, page), E_ACCESSDENIED);
    EXPECT_TRUE(ThreadHasErrorInfo());
    EXPECT_EQ(Get(o, L"PrinterDuplex"), 3);
    CComBSTR name;
    EXPECT_EQ(o->get_PrinterName(&name), S_OK);
    EXPECT_STREQ(name, L"myPrinterName");
    EXPECT_EQ(Get(o, L"PaperOrientation"), 2);
}

TEST_F(PrintOptionsTest, TransfersRefuseMissingSettings) {
    CComPtr<I> o = FilledOptions(true);
    CComPtr<ITVOPelmPrinterSettings> printer = NewPrinter();
    CComPtr<ITVOPelmPageSettings> page = NewPage();
    ITVOPelmPrinterSettings* printerIn = printer;
    ITVOPelmPageSettings* pageIn = page;
    // These cover the second way of missing settings: the address is valid, but the pointer behind
    // it is null. Both ways answer E_POINTER, and the method creates no object to fill the gap.
    ITVOPelmPrinterSettings* noPrinter = nullptr;
    ITVOPelmPageSettings* noPage = nullptr;
    EXPECT_EQ(o->CopyToPrinterSettingsAndPageSettings(nullptr, &pageIn), E_POINTER);
    EXPECT_EQ(o->CopyToPrinterSettingsAndPageSettings(&printerIn, nullptr), E_POINTER);
    EXPECT_EQ(o->CopyToPrinterSettingsAndPageSettings(&noPrinter, &pageIn), E_POINTER);
    EXPECT_EQ(o->CopyToPrinterSettingsAndPageSettings(&printerIn, &noPage), E_POINTER);
    EXPECT_EQ(noPrinter, nullptr);
    EXPECT_EQ(noPage, nullptr);
    EXPECT_EQ(o->CopyFromPrinterSettingsAndPageSettings(nullptr, page), E_POINTER);
    EXPECT_EQ(o->CopyFromPrinterSettingsAndPageSettings(printer, nullptr), E_POINTER);
    // Nothing was half done.
    CComBSTR name;
    // A transfer that began before checking both arguments would have left "myPrinterName" in the
    // printer or a new duplex in the options. The null name and the unchanged 2 show that the
    // arguments are checked first.
    EXPECT_EQ(printer->get_PrinterName(&name), S_OK);
    EXPECT_EQ(name.m_str, nullptr);
    EXPECT_EQ(Get(o, L"PrinterDuplex"), 2);
}

}  // namespace
}  // namespace printsetup_test
