// The tab stop: its alignment and offset, kept as given, persisted alignment first.
#include "textformats_test_support.h"

namespace {

using TabStopTest = TextFormatsTest;
using RegisteredTabStopTest = RegisteredTextFormatsTest;

// Sets both members through the public setters and checks each result. The alignment arrives as a
// plain LONG and is cast, so callers can pass numbers that have no named alignment, such as 12.
// When creation fails the empty pointer is returned before a setter is called on it.
CComPtr<ITVOTabStop> Make(LONG offset, LONG alignment) {
    CComPtr<ITVOTabStop> t = TextFormatsTest::Create<ITVOTabStop>(CLSID_TabStop);
    if (!t) return t;
    EXPECT_EQ(t->put_XOffset(offset), S_OK);
    EXPECT_EQ(t->put_Alignment(VoAlignmentEnum(alignment)), S_OK);
    return t;
}

// Reads both members back through the getters. The offset starts at -99, a value these cases do
// not expect, so a getter that answers S_OK without writing is noticed. The text in what is added
// only to the value checks, to name the table row that failed.
void ExpectTabStop(ITVOTabStop* t, LONG offset, LONG alignment, const char* what = "") {
    LONG x = -99;
    VoAlignmentEnum a{};
    EXPECT_EQ(t->get_XOffset(&x), S_OK);
    EXPECT_EQ(t->get_Alignment(&a), S_OK);
    EXPECT_EQ(x, offset) << what;
    EXPECT_EQ(LONG(a), alignment) << what;
}

TEST_F(TabStopTest, NewTabStopHasItsDefaultsAndItsInterfaceMap) {
    CComPtr<ITVOTabStop> t = Create<ITVOTabStop>(CLSID_TabStop);
    ASSERT_TRUE(t);
    ExpectTabStop(t, 0, voAlignmentDefault);
    CComBSTR name;
    EXPECT_EQ(t->get_ClassName(&name), S_OK);
    EXPECT_STREQ(name, L"VireoRuvozov.TabStop");
    // Vectors are compared, so the order and number of the interfaces count as well as their
    // presence. A change in the order of the interface map fails here.
    EXPECT_EQ(SupportedIIDs(t), (std::vector<IID>{IID_ITVOTabStop, IID_IDispatch, IID_IVOSAXEventHandler,
                                                  IID_IVOXmlSerialize, IID_ISPersistXml, IID_IMarshal, IID_ITVOObject}));
    for (const IID* iid : {&IID_ISupportErrorInfo, &IID_ISPersistXmlContentReference}) {
        CComPtr<IUnknown> none;
        EXPECT_EQ(t->QueryInterface(*iid, reinterpret_cast<void**>(&none)), E_NOINTERFACE);
    }
    EXPECT_EQ(t->get_XOffset(nullptr), E_POINTER);
    EXPECT_EQ(t->get_Alignment(nullptr), E_POINTER);
}

TEST_F(RegisteredTabStopTest, ProgIdCreatesTheTabStop) {
    EXPECT_EQ(ClassOfProgId(L"TabStop"), CLSID_TabStop);
    // Creation uses the class that the ProgID lookup returned rather than the constant, so lookup
    // and creation are exercised together.
    CComPtr<ITVOTabStop> t = Create<ITVOTabStop>(ClassOfProgId(L"TabStop"));
    ASSERT_TRUE(t);
    ExpectTabStop(t, 0, 0);
}

TEST_F(TabStopTest, SettersStoreAnyValue) {
    CComPtr<ITVOTabStop> t = Create<ITVOTabStop>(CLSID_TabStop);
    // Each pair is written over the one before on the same object. The alignments 12 and -1 and
    // the largest LONG are accepted with S_OK and read back unchanged: the setters neither clamp
    // nor validate.
    const LONG kValues[][2] = {{-1440, voAlignmentRight}, {2147483647, 12}, {0, -1}, {720, voAlignmentDecimal}};
    for (const auto& v : kValues) {
        EXPECT_EQ(t->put_XOffset(v[0]), S_OK);
        EXPECT_EQ(t->put_Alignment(VoAlignmentEnum(v[1])), S_OK);
        ExpectTabStop(t, v[0], v[1]);
    }
}

TEST_F(TabStopTest, DomPathWritesTheAlignmentFirstAsItsTag) {
    // For each alignment, the text expected from a plain save and from one that omits empty
    // values. 12 has no tag: the plain save still has the Alignment element, which reads as (nil),
    // while the omitting save reads as (missing).
    const struct {
        LONG alignment;
        const wchar_t* written;
        const wchar_t* omitting;
    } kCases[] = {
        {0, L"Default", L"Default"},
        {1, L"Left", L"Left"},
        {2, L"HorizontalCenter", L"HorizontalCenter"},
        {3, L"Right", L"Right"},
        {4, L"Justified", L"Justified"},
        {5, L"Decimal", L"Decimal"},
        {6, L"Top", L"Top"},
        {7, L"VerticalCenter", L"VerticalCenter"},
        {8, L"Bottom", L"Bottom"},
        {12, L"(nil)", L"(missing)"},
    };
    for (const auto& c : kCases) {
        CComPtr<ITVOTabStop> t = Make(-30, c.alignment);
        CComPtr<IXMLDOMElement> plain = NewRoot(), omitting = NewRoot();
        ASSERT_EQ(SaveInto(t, plain), S_OK);
        ASSERT_EQ(SaveInto(t, omitting, PersistFlagOmitEmpty), S_OK);
        EXPECT_EQ(VersionOf(plain), L"2");
        EXPECT_EQ(ChildNames(plain), (std::vector<std::wstring>{L"Alignment", L"XOffset"}));
        EXPECT_EQ(ChildText(plain, L"Alignment"), c.written) << c.alignment;
        EXPECT_EQ(ChildText(omitting, L"Alignment"), c.omitting) << c.alignment;
        EXPECT_EQ(ChildText(plain, L"XOffset"), L"-30");
        // Every tag reads back as its value.
        if (c.alignment <= 8) {
            // The target starts at offset 1 and alignment 12, which differ from what is expected
            // in each round, so a load that changes nothing would fail. 12 itself is left out of
            // this step because it is written without a tag that could be read back.
            CComPtr<ITVOTabStop> loaded = Make(1, 12);
            ASSERT_EQ(LoadFrom(loaded, Parse(XmlOf(plain))), S_OK);
            ExpectTabStop(loaded, -30, c.alignment);
        }
    }
    // Each body is loaded over a tab stop holding offset 55 and alignment 7. The members differ
    // when nothing usable arrives: a missing offset becomes 0, while a missing or unknown
    // alignment keeps 7. Tags are case sensitive, so "right" gives 90 and 7, not 90 and 3.
    const struct {
        const char* what;
        const wchar_t* body;
        LONG offset, alignment;
    } kLoads[] = {
        {"tag", L"<Alignment>Right</Alignment><XOffset>90</XOffset>", 90, 3},
        {"tag in other letter case", L"<Alignment>right</Alignment><XOffset>90</XOffset>", 90, 7},
        {"nothing: offset 0, alignment kept", L"", 0, 7},
        {"unknown tag", L"<Alignment>Middle</Alignment>", 0, 7},
    };
    for (const auto& c : kLoads) {
        CComPtr<ITVOTabStop> t = Make(55, 7);
        ASSERT_EQ(LoadFrom(t, Element(c.body)), S_OK) << c.what;
        ExpectTabStop(t, c.offset, c.alignment, c.what);
    }
    // Text that is not a number in the offset fails the whole load, unlike an unknown alignment
    // tag, which is passed over with S_OK.
    EXPECT_TRUE(FAILED(LoadFrom(Make(1, 1), Element(L"<XOffset>far</XOffset>"))));
}

TEST_F(TabStopTest, SaxPathWritesTheAlignmentFirstAndKeepsWhatDoesNotArrive) {
    CComPtr<ITVOTabStop> source = Make(-1440, voAlignmentJustified);
    const std::wstring xml = SaxSave(source);
    const size_t alignment = xml.find(L"<Alignment>Justified</Alignment>");
    ASSERT_NE(alignment, std::wstring::npos) << Narrow(xml);
    EXPECT_LT(alignment, xml.find(L"<XOffset>-1440</XOffset>"));
    CComPtr<ITVOTabStop> loaded = Make(3, 3);
    ASSERT_EQ(SaxLoad(xml, loaded), S_OK);
    EXPECT_TRUE(EqualObjects<ITVOTabStop>(loaded, source));

    // On this path a missing offset keeps its old value: 33 survives a document with only an
    // alignment, where the DOM path would set 0. The second load goes into the same object and
    // changes the offset to -2, leaving the alignment alone.
    CComPtr<ITVOTabStop> kept = Make(33, voAlignmentBottom);
    ASSERT_EQ(SaxLoad(SaxText(L"TabStop", L"<Alignment>bottom</Alignment>"), kept), S_OK);
    ExpectTabStop(kept, 33, voAlignmentBottom);
    ASSERT_EQ(SaxLoad(SaxText(L"TabStop", L"<XOffset>-2</XOffset>"), kept), S_OK);
    ExpectTabStop(kept, -2, voAlignmentBottom);
}

TEST_F(TabStopTest, CopyAndCompareTakeBothMembersExactly) {
    // Alignment 12 has no tag, so it would not survive a trip through the persisted text; the
    // copies have to take the number itself. Shallow and deep copies give the same result.
    CComPtr<ITVOTabStop> source = Make(-720, 12);
    for (VARIANT_BOOL deep : {VARIANT_FALSE, VARIANT_TRUE}) {
        CComPtr<ITVOTabStop> target = Make(1, 1);
        ASSERT_EQ(source->CopyTo(target, deep), S_OK);
        ExpectTabStop(target, -720, 12);
    }
    CComPtr<ITVOTabStop> clone;
    ASSERT_EQ(source->Clone(VARIANT_TRUE, &clone), S_OK);
    EXPECT_FALSE(SameObject(clone, source));
    EXPECT_TRUE(EqualObjects<ITVOTabStop>(clone, source));
    // A tab stop explicitly set to 0 and 0 equals an untouched one, since the compare looks at
    // values and not at whether a setter was called.
    EXPECT_TRUE(EqualObjects<ITVOTabStop>(Make(0, 0), Create<ITVOTabStop>(CLSID_TabStop)));
    // Each of these pairs differs by one in a single member, so both members must take part in the
    // compare. The last one swaps the sides of the alignment case.
    EXPECT_FALSE(EqualObjects<ITVOTabStop>(source, Make(-721, 12)));
    EXPECT_FALSE(EqualObjects<ITVOTabStop>(source, Make(-720, 11)));
    EXPECT_FALSE(EqualObjects<ITVOTabStop>(Make(-720, 11), source));
    EXPECT_EQ(source->CopyTo(nullptr, VARIANT_FALSE), E_POINTER);
    VARIANT_BOOL equal = VARIANT_FALSE;
    EXPECT_EQ(source->Equals(nullptr, &equal), E_POINTER);
}

}  // namespace
