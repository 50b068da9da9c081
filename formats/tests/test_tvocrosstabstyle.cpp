// The cross-tab style: eight one-byte flags and two colours, in an order of their own on both
// persistence paths and in copies.
#include "textformats_test_support.h"

namespace {

using CrossTabStyleTest = TextFormatsTest;
using RegisteredCrossTabStyleTest = RegisteredTextFormatsTest;

// Accessors of one flag.
struct FlagProperty {
    const char* name;
    // The same text as name but in wide characters, for the lookups in the XML; name is for the
    // failure messages.
    const wchar_t* element;
    HRESULT (STDMETHODCALLTYPE ITVOCrossTabStyle::*get)(VARIANT_BOOL*);
    HRESULT (STDMETHODCALLTYPE ITVOCrossTabStyle::*put)(VARIANT_BOOL);
};
// Row i belongs to bit i of Style::flags, from RepeatRowLabels at 0x01 to ShowGrid at 0x80.
// Reordering the rows would change the meaning of the flag numbers in the tests, such as 0xA5 or
// 0x81.
const FlagProperty kFlags[] = {
    {"RepeatRowLabels", L"RepeatRowLabels", &ITVOCrossTabStyle::get_EnableRepeatRowLabels,
     &ITVOCrossTabStyle::put_EnableRepeatRowLabels},
    {"SuppressColumnGrandTotals", L"SuppressColumnGrandTotals", &ITVOCrossTabStyle::get_EnableSuppressColumnGrandTotals,
     &ITVOCrossTabStyle::put_EnableSuppressColumnGrandTotals},
    {"SuppressRowGrandTotals", L"SuppressRowGrandTotals", &ITVOCrossTabStyle::get_EnableSuppressRowGrandTotals,
     &ITVOCrossTabStyle::put_EnableSuppressRowGrandTotals},
    {"KeepColumnsTogether", L"KeepColumnsTogether", &ITVOCrossTabStyle::get_EnableKeepColumnsTogether,
     &ITVOCrossTabStyle::put_EnableKeepColumnsTogether},
    {"SuppressEmptyColumns", L"SuppressEmptyColumns", &ITVOCrossTabStyle::get_EnableSuppressEmptyColumns,
     &ITVOCrossTabStyle::put_EnableSuppressEmptyColumns},
    {"SuppressEmptyRows", L"SuppressEmptyRows", &ITVOCrossTabStyle::get_EnableSuppressEmptyRows,
     &ITVOCrossTabStyle::put_EnableSuppressEmptyRows},
    {"ShowCellMargins", L"ShowCellMargins", &ITVOCrossTabStyle::get_EnableShowCellMargins,
     &ITVOCrossTabStyle::put_EnableShowCellMargins},
    {"ShowGrid", L"ShowGrid", &ITVOCrossTabStyle::get_EnableShowGrid, &ITVOCrossTabStyle::put_EnableShowGrid},
};

// The order both paths have to write: first the two colours, column before row, then the flags in
// the order of kFlags.
const std::vector<std::wstring> kElements = {
    L"ColumnGrandTotalColor", L"RowGrandTotalColor", L"RepeatRowLabels",  L"SuppressColumnGrandTotals",
    L"SuppressRowGrandTotals", L"KeepColumnsTogether", L"SuppressEmptyColumns", L"SuppressEmptyRows",
    L"ShowCellMargins",        L"ShowGrid"};

struct Style {
    OLE_COLOR column, row;
    unsigned flags;  // bit i: kFlags[i]
};

// Reads the whole style through its getters and packs the eight flags into one number, the reverse
// of Make, so a test can compare a style with a single expected value.
Style StyleOf(ITVOCrossTabStyle* s) {
    Style v{};
    EXPECT_EQ(s->get_ColumnGrandTotalColor(&v.column), S_OK);
    EXPECT_EQ(s->get_RowGrandTotalColor(&v.row), S_OK);
    unsigned bit = 1;
    for (const FlagProperty& f : kFlags) {
        // 7 is neither VARIANT_TRUE nor VARIANT_FALSE, so a getter that answers S_OK without
        // writing fails the check below.
        VARIANT_BOOL b = 7;
        EXPECT_EQ((s->*f.get)(&b), S_OK);
        EXPECT_TRUE(b == VARIANT_TRUE || b == VARIANT_FALSE) << f.name << " answers " << b;
        if (b) v.flags |= bit;
        // Shifts also when the flag is off, which keeps the bit in step with the row of kFlags.
        bit <<= 1;
    }
    return v;
}

void ExpectStyle(ITVOCrossTabStyle* s, const Style& want, const char* what = "") {
    const Style v = StyleOf(s);
    EXPECT_EQ(v.column, want.column) << what;
    EXPECT_EQ(v.row, want.row) << what;
    EXPECT_EQ(v.flags, want.flags) << what;
}

CComPtr<ITVOCrossTabStyle> Make(const Style& v) {
    CComPtr<ITVOCrossTabStyle> s = TextFormatsTest::Create<ITVOCrossTabStyle>(CLSID_CrossTabStyle);
    if (!s) return s;
    EXPECT_EQ(s->put_ColumnGrandTotalColor(v.column), S_OK);
    EXPECT_EQ(s->put_RowGrandTotalColor(v.row), S_OK);
    unsigned bit = 1;
    for (const FlagProperty& f : kFlags) {
        // Passes 1 and not VARIANT_TRUE, so the tests built on Make also depend on the setter
        // turning a non-zero value into the VARIANT_TRUE that StyleOf insists on.
        EXPECT_EQ((s->*f.put)(v.flags & bit ? 1 : 0), S_OK);
        bit <<= 1;
    }
    return s;
}

// The row colour has its top bit set, which makes its saved text negative. 0xA5 is binary
// 10100101, so bits 0, 2, 5 and 7 are on: RepeatRowLabels, SuppressRowGrandTotals,
// SuppressEmptyRows and ShowGrid.
const Style kPopulated = {0x00FF8040, 0x80000005, 0xA5};

TEST_F(CrossTabStyleTest, NewStyleIsAllZeroAndHasItsInterfaceMap) {
    CComPtr<ITVOCrossTabStyle> s = Create<ITVOCrossTabStyle>(CLSID_CrossTabStyle);
    ASSERT_TRUE(s);
    ExpectStyle(s, {0, 0, 0});
    CComBSTR name;
    EXPECT_EQ(s->get_ClassName(&name), S_OK);
    EXPECT_STREQ(name, L"VireoRuvozov.CrossTabStyle");
    EXPECT_EQ(SupportedIIDs(s), (std::vector<IID>{IID_ITVOCrossTabStyle, IID_IDispatch, IID_IVOSAXEventHandler,
                                                  IID_IVOXmlSerialize, IID_ISPersistXml, IID_IMarshal, IID_ITVOObject}));
    for (const IID* iid : {&IID_ISupportErrorInfo, &IID_ISPersistXmlContentReference}) {
        CComPtr<IUnknown> none;
        EXPECT_EQ(s->QueryInterface(*iid, reinterpret_cast<void**>(&none)), E_NOINTERFACE);
    }
    OLE_COLOR* noColor = nullptr;
    EXPECT_EQ(s->get_ColumnGrandTotalColor(noColor), E_POINTER);
    EXPECT_EQ(s->get_RowGrandTotalColor(noColor), E_POINTER);
    for (const FlagProperty& f : kFlags) EXPECT_EQ((s.p->*f.get)(nullptr), E_POINTER) << f.name;
}

TEST_F(RegisteredCrossTabStyleTest, RegisteredWithoutProgId) {
    EXPECT_EQ(ClassOfProgId(L"CrossTabStyle"), GUID_NULL);
    EXPECT_TRUE(Create<ITVOCrossTabStyle>(CLSID_CrossTabStyle));
}

// A flag takes any non-zero value as true and answers VARIANT_TRUE; a colour is any value.
TEST_F(CrossTabStyleTest, FlagsStoreTruthAndColoursAnyValue) {
    CComPtr<ITVOCrossTabStyle> s = Create<ITVOCrossTabStyle>(CLSID_CrossTabStyle);
    // VARIANT_FALSE comes last, so each flag is also cleared after having been set. The expected
    // flags of 0 at the end of the test rely on this.
    const VARIANT_BOOL kGiven[] = {1, -2, VARIANT_TRUE, VARIANT_FALSE};
    for (const FlagProperty& f : kFlags) {
        for (const VARIANT_BOOL given : kGiven) {
            EXPECT_EQ((s.p->*f.put)(given), S_OK);
            VARIANT_BOOL b = 7;
            EXPECT_EQ((s.p->*f.get)(&b), S_OK);
            EXPECT_EQ(b, given ? VARIANT_TRUE : VARIANT_FALSE) << f.name << " given " << given;
        }
    }
    EXPECT_EQ(s->put_RowGrandTotalColor(255), S_OK);
    // The full 32 bits are kept: the value is neither cut to three colour bytes nor refused.
    EXPECT_EQ(s->put_ColumnGrandTotalColor(0xFFFFFFFF), S_OK);
    ExpectStyle(s, {0xFFFFFFFF, 255, 0});
}

TEST_F(CrossTabStyleTest, DomPathWritesEveryMemberInItsOrder) {
    // The all-zero style has to write the same ten elements as the filled one, so
    // PersistFlagOmitEmpty drops neither a colour of 0 nor a false flag.
    for (const Style& v : {Style{0, 0, 0}, kPopulated}) {
        CComPtr<IXMLDOMElement> root = NewRoot();
        ASSERT_EQ(SaveInto(Make(v), root, PersistFlagOmitEmpty), S_OK);
        EXPECT_EQ(VersionOf(root), L"2");
        EXPECT_EQ(ChildNames(root), kElements);
    }
    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(SaveInto(Make(kPopulated), root), S_OK);
    // 0x00FF8040 in decimal: 255 * 65536 + 128 * 256 + 64 = 16744512.
    EXPECT_EQ(ChildText(root, L"ColumnGrandTotalColor"), L"16744512");
    // 0x80000005 is 2147483653 unsigned; less 4294967296 it becomes -2147483643. The load below
    // has to turn the negative text back into the same colour.
    EXPECT_EQ(ChildText(root, L"RowGrandTotalColor"), L"-2147483643");  // signed 32 bits
    for (size_t i = 0; i < std::size(kFlags); ++i)
        EXPECT_EQ(ChildText(root, kFlags[i].element), (kPopulated.flags >> i) & 1 ? L"true" : L"false")
            << kFlags[i].name;

    // The eight flags start on, so the four that are off in kPopulated have to be cleared by the
    // load.
    CComPtr<ITVOCrossTabStyle> loaded = Make({1, 2, 0xFF});
    ASSERT_EQ(LoadFrom(loaded, Parse(XmlOf(root))), S_OK);
    ExpectStyle(loaded, kPopulated);
    EXPECT_TRUE(EqualObjects<ITVOCrossTabStyle>(loaded, Make(kPopulated)));

    // Missing elements load 0 and false; only "true", in any case, is true.
    CComPtr<ITVOCrossTabStyle> partial = Make({1, 2, 0xFF});
    ASSERT_EQ(LoadFrom(partial, Element(L"<RowGrandTotalColor>-1</RowGrandTotalColor><ShowGrid>TRUE</ShowGrid>"
                                        L"<ShowCellMargins>1</ShowCellMargins>")),
              S_OK);
    // The missing column colour becomes 0, and the text -1 gives 0xFFFFFFFF. Of the flags only
    // ShowGrid, bit 7, is on, since the digit 1 for ShowCellMargins loads as false.
    ExpectStyle(partial, {0, 0xFFFFFFFF, 0x80});
    // A colour that is no number fails the load, unlike a flag, where a text other than "true" is
    // taken as false.
    EXPECT_TRUE(FAILED(LoadFrom(partial, Element(L"<RowGrandTotalColor>red</RowGrandTotalColor>"))));
}

TEST_F(CrossTabStyleTest, SaxPathWritesEveryMemberInItsOrderAndKeepsWhatDoesNotArrive) {
    const std::wstring xml = SaxSave(Make(kPopulated));
    size_t at = 0;
    for (const std::wstring& element : kElements) {
        // The search starts at the previous hit, so an element written too early is not found. The
        // brackets make the whole name match, not a part of a longer one.
        const size_t found = xml.find(L"<" + element + L">", at);
        ASSERT_NE(found, std::wstring::npos) << Narrow(element) << " in " << Narrow(xml);
        at = found;
    }
    // 0x5A is the bitwise opposite of 0xA5, so the load has to change each of the eight flags.
    CComPtr<ITVOCrossTabStyle> loaded = Make({7, 7, 0x5A});
    ASSERT_EQ(SaxLoad(xml, loaded), S_OK);
    ExpectStyle(loaded, kPopulated);

    CComPtr<ITVOCrossTabStyle> kept = Make({7, 8, 0x01});
    ASSERT_EQ(SaxLoad(SaxText(L"CrossTabStyle", L"<RowGrandTotalColor>9</RowGrandTotalColor><ShowGrid>true</ShowGrid>"),
                      kept),
              S_OK);
    // The column colour 7 and RepeatRowLabels have no element and stay. The row colour goes from 8
    // to 9, and ShowGrid adds 0x80 to 0x01, which gives 0x81.
    ExpectStyle(kept, {7, 9, 0x81});
}

TEST_F(CrossTabStyleTest, CopyAndCompareTakeEveryMember) {
    CComPtr<ITVOCrossTabStyle> source = Make(kPopulated);
    // The style has only plain values and no child objects, so the deep flag must make no
    // difference to the result.
    for (VARIANT_BOOL deep : {VARIANT_FALSE, VARIANT_TRUE}) {
        CComPtr<ITVOCrossTabStyle> target = Make({1, 1, 0x5A});
        ASSERT_EQ(source->CopyTo(target, deep), S_OK);
        ExpectStyle(target, kPopulated);
    }
    CComPtr<ITVOCrossTabStyle> clone;
    ASSERT_EQ(source->Clone(VARIANT_FALSE, &clone), S_OK);
    EXPECT_FALSE(SameObject(clone, source));
    EXPECT_TRUE(EqualObjects<ITVOCrossTabStyle>(clone, source));

    EXPECT_TRUE(EqualObjects<ITVOCrossTabStyle>(Make({0, 0, 0}), Create<ITVOCrossTabStyle>(CLSID_CrossTabStyle)));
    // These two lines change one colour at a time, so a compare that left out either colour would
    // fail here.
    EXPECT_FALSE(EqualObjects<ITVOCrossTabStyle>(source, Make({kPopulated.column + 1, kPopulated.row, kPopulated.flags})));
    EXPECT_FALSE(EqualObjects<ITVOCrossTabStyle>(source, Make({kPopulated.column, 0, kPopulated.flags})));
    for (size_t i = 0; i < std::size(kFlags); ++i) {
        // The XOR flips a single flag: 0xA5 becomes 0xA4 for i = 0 and 0xA7 for i = 1. One
        // differing flag has to be enough, whether it is on in the source or in the other style.
        CComPtr<ITVOCrossTabStyle> other = Make({kPopulated.column, kPopulated.row, kPopulated.flags ^ (1u << i)});
        EXPECT_FALSE(EqualObjects<ITVOCrossTabStyle>(source, other)) << kFlags[i].name;
        EXPECT_FALSE(EqualObjects<ITVOCrossTabStyle>(other, source)) << kFlags[i].name;
    }
    EXPECT_EQ(source->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
}

}  // namespace
