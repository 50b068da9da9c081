// The font: defaults set at construction, the Bold/Weight coupling of the setters, the size as two
// 32-bit halves on both paths, its own dispatch answers, and a copy that carries Bold and Weight
// as held.
#include <climits>
#include <functional>

#include "object_formats_test_support.h"
#include "platform/oleauto.h"

namespace object_formats_test {
namespace {

using FontTest = ObjectFormatsTest;
using I = ITVOFont;
using FlagGet = HRESULT (STDMETHODCALLTYPE I::*)(VARIANT_BOOL*);
using FlagPut = HRESULT (STDMETHODCALLTYPE I::*)(VARIANT_BOOL);

// Ties a flag's getter and setter together as pointers to interface members, so one loop can run
// the same check over the four flags instead of repeating it by hand.
struct FlagMember {
    const wchar_t* element;
    FlagGet get;
    FlagPut put;
};
// The order here is also the index order of Values::flags: 0 is Bold, 1 Italic, 2 Underline, 3
// Strikethrough. BoldOf reads index 0 and DomSaveAndMissingElements reads index 1, so a reordering
// must be carried into both.
const FlagMember kFlags[] = {
    {L"Bold", &I::get_Bold, &I::put_Bold},
    {L"Italic", &I::get_Italic, &I::put_Italic},
    {L"Underline", &I::get_Underline, &I::put_Underline},
    {L"Strikethrough", &I::get_Strikethrough, &I::put_Strikethrough},
};

// A snapshot of a font as its getters report it. The defaulted operator== compares the fields one
// by one, so a new property counts in these comparisons only once it has a field here and is read
// in ValuesOf.
struct Values {
    std::wstring name;
    LONGLONG size = 0;
    std::vector<VARIANT_BOOL> flags;
    SHORT weight = 0, charset = 0;
    bool operator==(const Values&) const = default;
};
// Reads through the public getters alone. The checks are EXPECT, not ASSERT, so a failing getter
// marks the test as failed and the snapshot is still returned. The pointer must not be null.
Values ValuesOf(I* f) {
    Values v;
    CComBSTR name;
    EXPECT_EQ(f->get_Name(&name), S_OK);
    v.name = Text(name);
    CY size{};
    EXPECT_EQ(f->get_Size(&size), S_OK);
    v.size = size.int64;
    for (const FlagMember& m : kFlags) {
        // The start value is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a getter that
        // returns S_OK without writing its result shows up in the later comparison.
        VARIANT_BOOL b = 0x1234;
        const FlagGet get = m.get;
        EXPECT_EQ((f->*get)(&b), S_OK);
        v.flags.push_back(b);
    }
    EXPECT_EQ(f->get_Weight(&v.weight), S_OK);
    EXPECT_EQ(f->get_Charset(&v.charset), S_OK);
    return v;
}
// CY counts in ten-thousandths, so Cy(125000) stands for 12.5 and Cy(100000) for 10.
CY Cy(LONGLONG v) {
    CY c;
    c.int64 = v;
    return c;
}
// Takes the whole snapshot to get one flag, so a failure in another getter is reported here as
// well.
VARIANT_BOOL BoldOf(I* f) { return ValuesOf(f).flags[0]; }

CComPtr<I> NewFont() { return LoadedModuleTest::Create<I>(CLSID_Font); }

// Moves the members away from their defaults. Bold has no call of its own: put_Weight(900) turns
// it on. Underline is put as 1 while its neighbours get VARIANT_TRUE, so the tests that use this
// font also cover a true value that is not -1.
CComPtr<I> ChangedFont() {
    CComPtr<I> f = NewFont();
    EXPECT_EQ(f->put_Name(CComBSTR(L"Courier New")), S_OK);
    EXPECT_EQ(f->put_Size(Cy(125000)), S_OK);
    EXPECT_EQ(f->put_Italic(VARIANT_TRUE), S_OK);
    EXPECT_EQ(f->put_Underline(1), S_OK);
    EXPECT_EQ(f->put_Strikethrough(VARIANT_TRUE), S_OK);
    EXPECT_EQ(f->put_Weight(900), S_OK);
    EXPECT_EQ(f->put_Charset(238), S_OK);
    return f;
}

// A font loaded from a DOM element that holds Bold and Weight apart from the setters' coupling.
CComPtr<I> LoadedBoldWeight500(FontTest& test) {
    CComPtr<I> f = NewFont();
    // The setters cannot leave a font in this state: put_Weight(500) clears Bold, and
    // put_Bold(VARIANT_TRUE) lifts 500 to 700. Loading is the way to get it, which is why the copy
    // tests start from XML.
    EXPECT_EQ(test.LoadFromText(f, L"<Root><Name>Arial</Name><Size.Low>100000</Size.Low><Size.High>0</Size.High>"
                                   L"<Bold>true</Bold><Weight>500</Weight><Charset>1</Charset></Root>"),
              S_OK);
    return f;
}

TEST_F(FontTest, NewFontHasItsDefaultsAndAnswersItsInterfaces) {
    CComPtr<I> f = NewFont();
    ASSERT_TRUE(f);
    const Values v = ValuesOf(f);
    EXPECT_EQ(v.name, L"Arial");
    EXPECT_EQ(v.size, 100000);
    // The parentheses matter: they build four elements that are all VARIANT_FALSE, while braces
    // would build a list of two, 4 and 0.
    EXPECT_EQ(v.flags, (std::vector<VARIANT_BOOL>(4, VARIANT_FALSE)));
    EXPECT_EQ(v.weight, 400);
    EXPECT_EQ(v.charset, 1);
    EXPECT_EQ(f->get_Name(nullptr), E_POINTER);
    EXPECT_EQ(f->get_Size(nullptr), E_POINTER);
    for (const FlagMember& m : kFlags) {
        const FlagGet get = m.get;
        EXPECT_EQ((f->*get)(nullptr), E_POINTER);
    }
    EXPECT_EQ(f->get_Weight(nullptr), E_POINTER);
    EXPECT_EQ(f->get_Charset(nullptr), E_POINTER);
    EXPECT_EQ(SupportedIIDs(f), StandardIIDs<I>());
    CComBSTR name;
    EXPECT_EQ(f->get_ClassName(&name), S_OK);
    EXPECT_STREQ(name, L"VireoRuvozov.Font");
    // Cloned, a font runs the same construction and then takes the source's members.
    CComPtr<I> clone;
    ASSERT_EQ(f->Clone(VARIANT_TRUE, &clone), S_OK);
    EXPECT_EQ(ValuesOf(clone), v);
    CComPtr<I> byProgId = CreatedByProgId<I>(L"VireoRuvozov.Font", CLSID_Font);
    ASSERT_TRUE(byProgId);
    EXPECT_EQ(ValuesOf(byProgId), v);
}

TEST_F(FontTest, SettersCoupleBoldAndWeight) {
    // One setter call on a font whose weight was put first, with the Bold and Weight expected
    // afterwards.
    struct Case {
        const char* what;
        SHORT weightBefore;
        std::function<void(I*)> put;
        VARIANT_BOOL bold;
        SHORT weight;
    };
    // The border lies at 700: a weight of 699 clears Bold and 700 sets it. Turning Bold on raises
    // 400 to 700 but leaves 900 alone; turning it off drops 700 and 900 to 400 but leaves 300
    // alone. The weights -5 and 32767 are stored as given, so no range is enforced.
    const Case cases[] = {
        {"bold lifts 400", 400, [](I* f) { f->put_Bold(VARIANT_TRUE); }, VARIANT_TRUE, 700},
        {"bold as 1", 400, [](I* f) { f->put_Bold(1); }, VARIANT_TRUE, 700},
        {"bold keeps 900", 900, [](I* f) { f->put_Bold(VARIANT_TRUE); }, VARIANT_TRUE, 900},
        {"not bold drops 700", 700, [](I* f) { f->put_Bold(VARIANT_FALSE); }, VARIANT_FALSE, 400},
        {"not bold drops 900", 900, [](I* f) { f->put_Bold(VARIANT_FALSE); }, VARIANT_FALSE, 400},
        {"not bold keeps 300", 300, [](I* f) { f->put_Bold(VARIANT_FALSE); }, VARIANT_FALSE, 300},
        {"weight 700", 400, [](I* f) { f->put_Weight(700); }, VARIANT_TRUE, 700},
        {"weight 699", 900, [](I* f) { f->put_Weight(699); }, VARIANT_FALSE, 699},
        {"weight -5", 900, [](I* f) { f->put_Weight(-5); }, VARIANT_FALSE, -5},
        {"weight 32767", 400, [](I* f) { f->put_Weight(32767); }, VARIANT_TRUE, 32767},
    };
    for (const Case& c : cases) {
        CComPtr<I> f = NewFont();
        // This call already goes through the coupling, so a case that starts at 900 starts bold
        // and one that starts at 300 or 400 does not.
        EXPECT_EQ(f->put_Weight(c.weightBefore), S_OK);
        c.put(f);
        EXPECT_EQ(BoldOf(f), c.bold) << c.what;
        EXPECT_EQ(ValuesOf(f).weight, c.weight) << c.what;
    }
    // The other flags store 1 or 0 and answer VARIANT_TRUE or VARIANT_FALSE.
    CComPtr<I> f = NewFont();
    for (const FlagMember& m : kFlags) {
        const FlagPut put = m.put;
        // -2 is neither 1 nor VARIANT_TRUE, so this shows that the setters test for nonzero rather
        // than for one particular value.
        EXPECT_EQ((f->*put)(-2), S_OK);
    }
    EXPECT_EQ(ValuesOf(f).flags, (std::vector<VARIANT_BOOL>(4, VARIANT_TRUE)));
    // Negative sizes and charsets are accepted and come back unchanged.
    EXPECT_EQ(f->put_Size(Cy(-7)), S_OK);
    EXPECT_EQ(f->put_Charset(-1), S_OK);
    EXPECT_EQ(ValuesOf(f).size, -7);
    EXPECT_EQ(ValuesOf(f).charset, -1);
    // A null name is accepted and stays distinct from an empty one when read: it shows as "(null)"
    // here, but a DOM load without a Name element shows "".
    EXPECT_EQ(f->put_Name(nullptr), S_OK);
    EXPECT_EQ(ValuesOf(f).name, L"(null)");
}

TEST_F(FontTest, CompareTakesEveryMember) {
    // One change made to the second of two equal fonts, and whether the two still compare as equal
    // afterwards.
    struct Case {
        const char* what;
        std::function<void(I*)> change;
        bool equal;
    };
    // Names compare with case, so capitals alone make a difference. Adding 1 << 32 to the size
    // leaves the lower half at 125000, which a comparison of that half alone would miss. Clearing
    // Bold also drops the weight from 900 to 400, so that case differs in two members. The last
    // case puts -1 where ChangedFont put 1; both are stored alike, so the fonts stay equal.
    const Case cases[] = {
        {"Name", [](I* f) { f->put_Name(CComBSTR(L"Arial")); }, false},
        {"Name in capitals", [](I* f) { f->put_Name(CComBSTR(L"COURIER NEW")); }, false},
        {"Size by one ten-thousandth", [](I* f) { f->put_Size(Cy(125001)); }, false},
        {"Size in its upper half", [](I* f) { f->put_Size(Cy(125000 + (LONGLONG(1) << 32))); }, false},
        {"Italic", [](I* f) { f->put_Italic(VARIANT_FALSE); }, false},
        {"Underline", [](I* f) { f->put_Underline(VARIANT_FALSE); }, false},
        {"Strikethrough", [](I* f) { f->put_Strikethrough(VARIANT_FALSE); }, false},
        {"Weight", [](I* f) { f->put_Weight(901); }, false},
        {"Bold", [](I* f) { f->put_Bold(VARIANT_FALSE); }, false},
        {"Charset", [](I* f) { f->put_Charset(0); }, false},
        {"Underline as -1", [](I* f) { f->put_Underline(VARIANT_TRUE); }, true},
    };
    for (const Case& c : cases) {
        CComPtr<I> a = ChangedFont(), b = ChangedFont();
        c.change(b);
        EXPECT_EQ(Equal<I>(a, b), c.equal) << c.what;
        // Asked in the other direction too, since the answer must not depend on which font is the
        // caller.
        EXPECT_EQ(Equal<I>(b, a), c.equal) << c.what;
    }
    CComPtr<I> a = NewFont(), b = NewFont();
    // For Equals a null name and an empty one are the same, although the getter tells them apart.
    EXPECT_EQ(a->put_Name(nullptr), S_OK);
    EXPECT_EQ(b->put_Name(CComBSTR(L"")), S_OK);
    EXPECT_TRUE(Equal<I>(a, b));
    VARIANT_BOOL equal = VARIANT_TRUE;
    EXPECT_EQ(a->Equals(a, nullptr), E_POINTER);  // also for the font itself
    EXPECT_EQ(a->Equals(a, &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);
    EXPECT_EQ(a->Equals(nullptr, &equal), E_POINTER);
    // Copying a font onto itself is allowed and succeeds, while a null target is refused.
    EXPECT_EQ(a->CopyTo(a, VARIANT_TRUE), S_OK);
    EXPECT_EQ(a->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
    ExpectContentReference<I>(ChangedFont(), Create<ITVOBorder>(CLSID_Border));
}

// Mend: a copy carries Bold and Weight as the source holds them, so that a loaded font clones
// into an equal one; callers' setters keep the coupling.
TEST_F(FontTest, CopyCarriesBoldAndWeightAsHeld) {
    CComPtr<I> loaded = LoadedBoldWeight500(*this);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(BoldOf(loaded), VARIANT_TRUE);
    EXPECT_EQ(ValuesOf(loaded).weight, 500);
    // Depth makes no difference to a font's copy: both values must give the same members.
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        CComPtr<I> target = NewFont();
        ASSERT_EQ(loaded->CopyTo(target, deep), S_OK);
        EXPECT_EQ(ValuesOf(target), ValuesOf(loaded));
        EXPECT_TRUE(Equal<I>(target, loaded));
        CComPtr<I> clone;
        ASSERT_EQ(loaded->Clone(deep, &clone), S_OK);
        EXPECT_EQ(BoldOf(clone), VARIANT_TRUE);
        EXPECT_EQ(ValuesOf(clone).weight, 500);
        EXPECT_TRUE(Equal<I>(clone, loaded));
        // Through the generic face too.
        CComPtr<ITVOObject> object;
        // Code that knows the object only as ITVOObject calls Clone and Equals through this
        // interface, and it must get the held Bold and Weight just the same.
        ASSERT_EQ(loaded->QueryInterface(IID_ITVOObject, reinterpret_cast<void**>(&object)), S_OK);
        CComPtr<ITVOObject> objectClone;
        ASSERT_EQ(object->Clone(deep, &objectClone), S_OK);
        // Starts as VARIANT_FALSE, so an Equals that wrote nothing could not pass.
        VARIANT_BOOL equal = VARIANT_FALSE;
        EXPECT_EQ(objectClone->Equals(object, &equal), S_OK);
        EXPECT_EQ(equal, VARIANT_TRUE);
    }
    // Not bold with a bold weight likewise.
    CComPtr<I> light = NewFont();
    // The opposite mismatch: put_Weight(900) would have turned Bold on, but loading leaves it off,
    // and the clone must not correct it.
    ASSERT_EQ(LoadFromText(light, L"<Root><Bold>false</Bold><Weight>900</Weight></Root>"), S_OK);
    CComPtr<I> lightClone;
    ASSERT_EQ(light->Clone(VARIANT_TRUE, &lightClone), S_OK);
    EXPECT_EQ(BoldOf(lightClone), VARIANT_FALSE);
    EXPECT_EQ(ValuesOf(lightClone).weight, 900);
    // The setters still couple on the clone.
    CComPtr<I> clone;
    ASSERT_EQ(loaded->Clone(VARIANT_TRUE, &clone), S_OK);
    // The clone is already bold, yet the call still lifts 500 to 700: the coupling acts on the
    // weight even when the flag itself does not change.
    EXPECT_EQ(clone->put_Bold(VARIANT_TRUE), S_OK);
    EXPECT_EQ(ValuesOf(clone).weight, 700);
}

// ---------------------------------------------------------------- persistence

TEST_F(FontTest, SizeIsSavedAsItsTwoHalvesOnBothPaths) {
    struct Case {
        LONGLONG size;
        const wchar_t* low;
        const wchar_t* high;
    };
    // Each half is written as a signed 32-bit decimal. For -125000 the upper half is -1. For
    // 0x80000000 the lower half prints as -2147483648 and the upper is 0. In the case with 3
    // above, the lower half 0xFFFFFFFF prints as -1; on loading it must be joined without its
    // sign, or the sign bits would overwrite the 3.
    const Case cases[] = {
        {100000, L"100000", L"0"},
        {125000, L"125000", L"0"},  // 12.5 points
        {-125000, L"-125000", L"-1"},
        {LONGLONG(0x7FFFFFFF) + 1, L"-2147483648", L"0"},
        {(LONGLONG(3) << 32) | 0xFFFFFFFFLL, L"-1", L"3"},
        {LLONG_MIN, L"0", L"-2147483648"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        CComPtr<I> f = NewFont();
        EXPECT_EQ(f->put_Size(Cy(c.size)), S_OK);
        CComPtr<IXMLDOMElement> root = NewRoot();
        ASSERT_EQ(SaveInto(f, root), S_OK);
        EXPECT_EQ(ChildText(root, L"Size.Low"), c.low);
        EXPECT_EQ(ChildText(root, L"Size.High"), c.high);
        const std::wstring sax = SaxSave(f);
        EXPECT_NE(sax.find(std::wstring(L"<Size.Low>") + c.low + L"</Size.Low>"), std::wstring::npos) << Narrow(sax);
        EXPECT_NE(sax.find(std::wstring(L"<Size.High>") + c.high + L"</Size.High>"), std::wstring::npos);
        CComPtr<I> viaDom = NewFont(), viaSax = NewFont();
        // The saved element is turned into text and parsed again, so the loaded font depends on
        // the written XML alone.
        ASSERT_EQ(LoadFrom(viaDom, Parse(XmlOf(root))), S_OK);
        ASSERT_EQ(SaxLoad(sax, viaSax), S_OK);
        EXPECT_EQ(ValuesOf(viaDom).size, c.size);
        EXPECT_EQ(ValuesOf(viaSax).size, c.size);
    }
    // One half alone: the DOM path gives 0 to the missing one, the SAX path keeps it.
    const std::wstring body = L"<Size.High>1</Size.High>";
    CComPtr<I> viaDom = NewFont(), viaSax = NewFont();
    // The DOM path gives 1 << 32 = 4294967296, because the missing lower half replaces the default
    // with 0. The SAX path leaves the lower half from construction in place and gives 4294967296 +
    // 100000.
    ASSERT_EQ(LoadFromText(viaDom, L"<Root>" + body + L"</Root>"), S_OK);
    ASSERT_EQ(SaxLoad(SaxDocument(L"VireoRuvozov.Font", body), viaSax), S_OK);
    EXPECT_EQ(ValuesOf(viaDom).size, LONGLONG(1) << 32);
    EXPECT_EQ(ValuesOf(viaSax).size, (LONGLONG(1) << 32) + 100000);
}

TEST_F(FontTest, DomSaveAndMissingElements) {
    CComPtr<I> f = ChangedFont();
    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(SaveInto(f, root), S_OK);
    EXPECT_EQ(VersionOf(root), L"2");
    // The comparison covers the order of the elements as well as their names.
    EXPECT_EQ(ChildNames(root), (std::vector<std::wstring>{L"Name", L"Size.Low", L"Size.High", L"Bold", L"Italic",
                                                           L"Underline", L"Strikethrough", L"Weight", L"Charset"}));
    EXPECT_EQ(ChildText(root, L"Name"), L"Courier New");
    EXPECT_EQ(ChildText(root, L"Bold"), L"true");
    EXPECT_EQ(ChildText(root, L"Underline"), L"true");
    EXPECT_EQ(ChildText(root, L"Weight"), L"900");
    EXPECT_EQ(ChildText(root, L"Charset"), L"238");
    EXPECT_EQ(f->put_Name(nullptr), S_OK);
    CComPtr<IXMLDOMElement> omitted = NewRoot();
    // With this flag a null name produces no element at all, which ChildText reports as
    // "(missing)".
    ASSERT_EQ(SaveInto(f, omitted, PersistFlagOmitEmpty), S_OK);
    EXPECT_EQ(ChildText(omitted, L"Name"), L"(missing)");

    // Missing elements: 0 and an empty name on the DOM path, kept on the SAX path.
    const std::wstring body = L"<Italic>true</Italic>";
    CComPtr<I> viaDom = NewFont(), viaSax = NewFont();
    ASSERT_EQ(LoadFromText(viaDom, L"<Root>" + body + L"</Root>"), S_OK);
    ASSERT_EQ(SaxLoad(SaxDocument(L"VireoRuvozov.Font", body), viaSax), S_OK);
    const Values dom = ValuesOf(viaDom), sax = ValuesOf(viaSax);
    EXPECT_EQ(dom.name, L"");
    EXPECT_EQ(dom.charset, 0);
    EXPECT_EQ(dom.weight, 0);
    EXPECT_EQ(dom.size, 0);
    // Index 1 is Italic, the one flag the document sets.
    EXPECT_EQ(dom.flags, (std::vector<VARIANT_BOOL>{VARIANT_FALSE, VARIANT_TRUE, VARIANT_FALSE, VARIANT_FALSE}));
    EXPECT_EQ(sax.name, L"Arial");
    EXPECT_EQ(sax.charset, 1);
    EXPECT_EQ(sax.weight, 400);
    EXPECT_EQ(sax.flags[1], VARIANT_TRUE);

    CComPtr<I> bad = NewFont();
    // 99999 does not fit a SHORT, whose largest value is 32767, so the load fails. Name comes
    // earlier and has been taken by then: a failed load is not rolled back and leaves the font
    // partly changed.
    EXPECT_TRUE(FAILED(LoadFromText(bad, L"<Root><Name>Tahoma</Name><Weight>99999</Weight></Root>")));
    EXPECT_EQ(ValuesOf(bad).name, L"Tahoma");
}

TEST_F(FontTest, BothPathsRoundTripEveryMember) {
    CComPtr<I> source = ChangedFont();
    CComPtr<I> viaDom = NewFont(), viaSax = NewFont(), across = NewFont();
    ASSERT_EQ(DomRoundTrip(source, viaDom), S_OK);
    ASSERT_EQ(SaxRoundTrip(source, viaSax), S_OK);
    // Saves the font that came through SAX by the DOM path, so a value that one format writes and
    // the other cannot read would be noticed.
    ASSERT_EQ(DomRoundTrip(viaSax, across), S_OK);
    for (I* loaded : {viaDom.p, viaSax.p, across.p}) {
        EXPECT_EQ(ValuesOf(loaded), ValuesOf(source));
        EXPECT_TRUE(Equal<I>(loaded, source));
    }
    const std::wstring xml = SaxSave(source);
    // The fragments end with the "<" of the closing tag, so "900" cannot match the start of a
    // longer number.
    EXPECT_TRUE(InOrder(xml, {L"<Name>Courier New<", L"<Size.Low>125000<", L"<Size.High>0<", L"<Bold>true<",
                              L"<Italic>true<", L"<Underline>true<", L"<Strikethrough>true<", L"<Weight>900<",
                              L"<Charset>238<"}))
        << Narrow(xml);
    // The text must be identical after passing through both formats, not merely load as an equal
    // font.
    EXPECT_EQ(SaxSave(across), xml);
    // Loading takes Bold and Weight apart on the SAX path too.
    CComPtr<I> apart = NewFont();
    ASSERT_EQ(SaxLoad(SaxDocument(L"VireoRuvozov.Font", L"<Bold>true</Bold><Weight>500</Weight>"), apart), S_OK);
    EXPECT_EQ(BoldOf(apart), VARIANT_TRUE);
    EXPECT_EQ(ValuesOf(apart).weight, 500);
}

// ---------------------------------------------------------------- dispatch

TEST_F(FontTest, DispatchAnswersOnlyThePropertiesByDispid) {
    CComPtr<I> f = ChangedFont();
    CComPtr<IDispatch> dispatch;
    ASSERT_EQ(f->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
    UINT count = 7;
    // Type information and name lookup are both refused, so a caller has to know the DISPIDs. The
    // refused calls leave info and id as they were.
    EXPECT_EQ(dispatch->GetTypeInfoCount(&count), E_FAIL);
    ITypeInfo* info = nullptr;
    EXPECT_EQ(dispatch->GetTypeInfo(0, 0, &info), E_FAIL);
    EXPECT_EQ(info, nullptr);
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"Name")};
    DISPID id = 12345;
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), E_FAIL);
    EXPECT_EQ(id, 12345);

    // Reads a property by DISPID without arguments, handing back the raw HRESULT so that refusals
    // can be told apart.
    auto get = [&](DISPID dispid, VARIANT* result) {
        DISPPARAMS none{};
        return dispatch->Invoke(dispid, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, result, nullptr, nullptr);
    };
    // These get E_NOTIMPL, unlike 100 further down, which fails with another code. DISPID 1 lies
    // between the working 0 and 2, so the accepted numbers are not one unbroken run.
    for (DISPID refused : {DISPID(-1), DISPID(-4), DISPID(1), DISPID(9), DISPID(99), DISPID(101), DISPID(1001),
                           DISPID(1002), DISPID(1003), DISPID(1004)}) {
        CComVariant result;
        EXPECT_EQ(get(refused, &result), E_NOTIMPL) << refused;
    }
    CComVariant name;
    // DISPID 0 is DISPID_VALUE in Automation, which makes Name the default property.
    ASSERT_EQ(get(0, &name), S_OK);
    ASSERT_EQ(name.vt, VT_BSTR);
    EXPECT_STREQ(name.bstrVal, L"Courier New");
    CComVariant weight, size;
    ASSERT_EQ(get(7, &weight), S_OK);
    EXPECT_EQ(weight.vt, VT_I2);
    EXPECT_EQ(weight.iVal, 900);
    // Over dispatch the size travels as one 64-bit VT_CY value; the split into halves belongs to
    // the saved form.
    ASSERT_EQ(get(2, &size), S_OK);
    EXPECT_EQ(size.vt, VT_CY);
    EXPECT_EQ(size.cyVal.int64, 125000);
    // 100 names no member: the type information refuses it.
    CComVariant none;
    const HRESULT hr = get(100, &none);
    EXPECT_TRUE(FAILED(hr));
    EXPECT_NE(hr, E_NOTIMPL);
    // A put through Invoke reaches the coupled setter.
    CComVariant bold(VARIANT_FALSE);
    // Automation requires the new value of a property put to be a named argument with this DISPID,
    // hence one argument and one named argument below.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS put{&bold, &named, 1, 1};
    EXPECT_EQ(dispatch->Invoke(3, IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr), S_OK);
    // The weight falls from 900 to 400 although only DISPID 3 was put, which a plain store of the
    // flag would not do.
    EXPECT_EQ(ValuesOf(f).weight, 400);
}

}  // namespace
}  // namespace object_formats_test
