// The object format: defaults, setters, the lazily created formula collection, copy and compare
// in the element order, and both persistence paths.
#include <functional>

#include "object_formats_test_support.h"

namespace object_formats_test {
namespace {

using ObjectFormatTest = ObjectFormatsTest;
using I = ITVOObjectFormat;
using FlagGet = HRESULT (STDMETHODCALLTYPE I::*)(VARIANT_BOOL*);
using FlagPut = HRESULT (STDMETHODCALLTYPE I::*)(VARIANT_BOOL);
using TextGet = HRESULT (STDMETHODCALLTYPE I::*)(BSTR*);
using TextPut = HRESULT (STDMETHODCALLTYPE I::*)(BSTR);

// Ties a saved element name to its getter and setter, so one loop can cover all the switches. The
// byDefault value serves both as the expected state of a new object and as the text, true or
// false, that its first save must write.
struct Switch {
    const wchar_t* element;
    FlagGet get;
    FlagPut put;
    bool byDefault;
};
// In the order of the saved elements.
const Switch kSwitches[] = {
    {L"CanGrow", &I::get_EnableCanGrow, &I::put_EnableCanGrow, false},
    {L"Suppress", &I::get_EnableSuppress, &I::put_EnableSuppress, false},
    {L"CloseAtPageBreak", &I::get_EnableCloseAtPageBreak, &I::put_EnableCloseAtPageBreak, true},
    {L"KeepTogether", &I::get_EnableKeepTogether, &I::put_EnableKeepTogether, true},
};
// The same pairing for texts. There is no default here, because a new format answers NULL for all
// three.
struct TextMember {
    const wchar_t* element;
    TextGet get;
    TextPut put;
};
// The positions matter: ChangedFormat and the compare test pick entries by index, 0 for the tool
// tip, 1 for the CSS class and 2 for the hyperlink text. A new entry belongs at the end unless
// those uses are changed too.
const TextMember kTexts[] = {
    {L"ToolTipText", &I::get_ToolTipText, &I::put_ToolTipText},
    {L"CssClass", &I::get_CssClass, &I::put_CssClass},
    {L"HyperlinkText", &I::get_HyperlinkText, &I::put_HyperlinkText},
};

// Every member but the collection, as the getters answer them.
struct Values {
    // Raw VARIANT_BOOL values in the order of kSwitches, so a getter that answered 1 would differ
    // from one that answered VARIANT_TRUE, which is -1.
    std::vector<VARIANT_BOOL> switches;
    // Follows kTexts. A NULL string is held as "(null)" and so stays apart from an empty one,
    // which makes this comparison stricter than the object's own compare, where the two are equal.
    std::vector<std::wstring> texts;
    // Plain LONGs rather than enumerations, so that values outside an enumeration, such as 42 or
    // -3, can be held and compared.
    LONG horizontal = 0, vertical = 0, hyperlink = 0, rotation = 0;
    // Compares member by member, so a field added to this struct takes part without further
    // change, provided ValuesOf fills it.
    bool operator==(const Values&) const = default;
};
// Reads through the public getters only and leaves out the formula collection, because asking for
// that would create it and change the object under test.
Values ValuesOf(I* f) {
    Values v;
    for (const Switch& s : kSwitches) {
        // Neither VARIANT_TRUE nor VARIANT_FALSE, so a getter that reports S_OK without writing
        // its result shows up as a wrong value.
        VARIANT_BOOL b = 0x1234;
        const FlagGet get = s.get;
        EXPECT_EQ((f->*get)(&b), S_OK);
        v.switches.push_back(b);
    }
    for (const TextMember& t : kTexts) {
        // Declared inside the loop because taking the address of a CComBSTR does not free what it
        // holds; one string shared by all passes would leak the earlier texts.
        CComBSTR text;
        const TextGet get = t.get;
        EXPECT_EQ((f->*get)(&text), S_OK);
        v.texts.push_back(Text(text));
    }
    VoAlignmentEnum a{};
    EXPECT_EQ(f->get_HorizontalAlignment(&a), S_OK);
    v.horizontal = a;
    EXPECT_EQ(f->get_VerticalAlignment(&a), S_OK);
    v.vertical = a;
    VoHyperlinkTypeEnum h{};
    EXPECT_EQ(f->get_HyperlinkType(&h), S_OK);
    v.hyperlink = h;
    VoTextRotationAngleEnum r{};
    EXPECT_EQ(f->get_TextRotationAngle(&r), S_OK);
    v.rotation = r;
    return v;
}
// Hands the value on unchanged, so callers can give 1 or -2 and see what the setter makes of it.
void SetSwitch(I* f, const Switch& s, VARIANT_BOOL v) {
    const FlagPut put = s.put;
    EXPECT_EQ((f->*put)(v), S_OK);
}
// A null text reaches the setter as a NULL BSTR, while L"" becomes an allocated empty string;
// tests rely on that difference.
void SetText(I* f, const TextMember& t, const wchar_t* text) {
    const TextPut put = t.put;
    CComBSTR value(text);  // the setter copies: the caller keeps its string
    EXPECT_EQ((f->*put)(value), S_OK);
}

CComPtr<I> NewFormat() { return LoadedModuleTest::Create<I>(CLSID_ObjectFormat); }

// A format with every member away from its default.
CComPtr<I> ChangedFormat() {
    CComPtr<I> f = NewFormat();
    // Inverts each default: CanGrow and Suppress become true, CloseAtPageBreak and KeepTogether
    // become false.
    for (const Switch& s : kSwitches) SetSwitch(f, s, s.byDefault ? VARIANT_FALSE : VARIANT_TRUE);
    // The angle brackets here and the ampersand in the hyperlink text below have to be escaped in
    // XML, so the round trips also prove that escaping and unescaping match.
    SetText(f, kTexts[0], L"Order <number>");
    SetText(f, kTexts[1], L"amount");
    SetText(f, kTexts[2], L"https://example.org/?a=1&b=2");
    EXPECT_EQ(f->put_HorizontalAlignment(voAlignmentRight), S_OK);
    EXPECT_EQ(f->put_VerticalAlignment(voAlignmentBottom), S_OK);
    EXPECT_EQ(f->put_HyperlinkType(voHyperlinkTypeVireoReport), S_OK);
    EXPECT_EQ(f->put_TextRotationAngle(voRotationAngleRotate270), S_OK);
    return f;
}

// Goes through the getter, which creates the collection when there is none. Call HoldsFormulas
// first wherever the test is about whether one is held.
CComPtr<ITVOObjectFormatConditionFormulas> FormulasOf(I* f) { return ChildOf(f, &I::get_ConditionFormulas); }
bool HoldsFormulas(I* f) { return HoldsChild(f, CLSID_ObjectFormat, &I::get_ConditionFormulas); }

TEST_F(ObjectFormatTest, NewFormatHasItsDefaultsAndAnswersItsInterfaces) {
    CComPtr<I> f = NewFormat();
    ASSERT_TRUE(f);
    const Values v = ValuesOf(f);
    for (size_t i = 0; i < std::size(kSwitches); ++i)
        EXPECT_EQ(v.switches[i], kSwitches[i].byDefault ? VARIANT_TRUE : VARIANT_FALSE) << Narrow(kSwitches[i].element);
    EXPECT_EQ(v.texts, (std::vector<std::wstring>{L"(null)", L"(null)", L"(null)"}));
    EXPECT_EQ(v.horizontal, 0);
    // This 6 and the one for the hyperlink type belong to different enumerations: a save of a new
    // format writes the first as Top and the second as Undefined.
    EXPECT_EQ(v.vertical, 6);
    EXPECT_EQ(v.hyperlink, 6);
    EXPECT_EQ(v.rotation, 0);
    EXPECT_FALSE(HoldsFormulas(NewFormat()));
    for (const Switch& s : kSwitches) {
        const FlagGet get = s.get;
        EXPECT_EQ((f->*get)(nullptr), E_POINTER);
    }
    for (const TextMember& t : kTexts) {
        const TextGet get = t.get;
        EXPECT_EQ((f->*get)(nullptr), E_POINTER);
    }
    EXPECT_EQ(f->get_HorizontalAlignment(nullptr), E_POINTER);
    EXPECT_EQ(f->get_VerticalAlignment(nullptr), E_POINTER);
    EXPECT_EQ(f->get_HyperlinkType(nullptr), E_POINTER);
    EXPECT_EQ(f->get_TextRotationAngle(nullptr), E_POINTER);
    EXPECT_EQ(SupportedIIDs(f), StandardIIDs<I>());
    CComPtr<ISupportErrorInfo> support;
    // The object does not offer rich error information, which fits the failed collection get in a
    // later test that leaves no error object behind.
    EXPECT_EQ(f->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)), E_NOINTERFACE);
    CComBSTR name;
    EXPECT_EQ(f->get_ClassName(&name), S_OK);
    EXPECT_STREQ(name, L"VireoRuvozov.ObjectFormat");
    CComPtr<I> byProgId = CreatedByProgId<I>(L"VireoRuvozov.ObjectFormat", CLSID_ObjectFormat);
    ASSERT_TRUE(byProgId);
    EXPECT_EQ(ValuesOf(byProgId), v);
}

TEST_F(ObjectFormatTest, SettersStoreWithoutChecks) {
    CComPtr<I> f = NewFormat();
    for (const Switch& s : kSwitches) {
        // Non-zero counts as true, whatever the bits: 1 and -2 must both read back as -1. Storing
        // the value as given would fail for both, and testing only the lowest bit would fail for
        // -2.
        for (VARIANT_BOOL given : {VARIANT_BOOL(1), VARIANT_BOOL(-2), VARIANT_FALSE, VARIANT_TRUE}) {
            SetSwitch(f, s, given);
            VARIANT_BOOL got = 0x1234;
            const FlagGet get = s.get;
            EXPECT_EQ((f->*get)(&got), S_OK);
            EXPECT_EQ(got, given ? VARIANT_TRUE : VARIANT_FALSE) << Narrow(s.element);
        }
    }
    EXPECT_EQ(f->put_HorizontalAlignment(static_cast<VoAlignmentEnum>(42)), S_OK);
    EXPECT_EQ(f->put_VerticalAlignment(static_cast<VoAlignmentEnum>(-3)), S_OK);
    EXPECT_EQ(f->put_HyperlinkType(static_cast<VoHyperlinkTypeEnum>(42)), S_OK);
    EXPECT_EQ(f->put_TextRotationAngle(static_cast<VoTextRotationAngleEnum>(9)), S_OK);
    const Values v = ValuesOf(f);
    EXPECT_EQ(v.horizontal, 42);
    EXPECT_EQ(v.vertical, -3);
    EXPECT_EQ(v.hyperlink, 42);
    EXPECT_EQ(v.rotation, 9);
    // Texts: a copy up to the first NUL, the empty string kept apart from NULL.
    for (const TextMember& t : kTexts) {
        // Five characters with a NUL in the middle; the length prefix of the BSTR covers all five,
        // yet only the two before the NUL are kept.
        CComBSTR withNul(5, L"ab\0cd");
        const TextPut put = t.put;
        EXPECT_EQ((f->*put)(withNul), S_OK);
        BSTR got = nullptr;
        const TextGet get = t.get;
        ASSERT_EQ((f->*get)(&got), S_OK);
        // The getter must give out a string of its own, not the one passed to the setter, since
        // the caller frees it below.
        EXPECT_NE(got, withNul.m_str);
        EXPECT_EQ(Text(got), L"ab");
        SysFreeString(got);
        SetText(f, t, L"");
        // The subtraction gives the index of the text, for example 1 for CssClass. It works only
        // because t is a reference into kTexts; a loop over copies would break it.
        EXPECT_EQ(ValuesOf(f).texts[&t - kTexts], L"");
        SetText(f, t, nullptr);
        EXPECT_EQ(ValuesOf(f).texts[&t - kTexts], L"(null)");
    }
}

TEST_F(ObjectFormatTest, FormulaCollectionIsCreatedOnFirstGetAndFailsWithoutErrorInfo) {
    CComPtr<I> f = NewFormat();
    // Even this refused call creates the collection: the check on the next line finds it held
    // before any successful get.
    EXPECT_EQ(f->get_ConditionFormulas(nullptr), E_POINTER);
    EXPECT_TRUE(HoldsFormulas(f));
    CComPtr<ITVOObjectFormatConditionFormulas> first = FormulasOf(f);
    EXPECT_EQ(CountOf(first), 0);
    // Putting NULL drops the held collection, and the next get makes a new one.
    EXPECT_EQ(f->put_ConditionFormulas(nullptr), S_OK);
    CComPtr<ITVOObjectFormatConditionFormulas> fresh = FormulasOf(f);
    // Comparing addresses is sound here because first still holds a reference, so the old
    // collection's memory cannot be reused for the new one.
    EXPECT_TRUE(fresh && fresh != first);

    CComPtr<I> lacking = NewFormat();
    Revoke(CLSID_ObjectFormatConditionFormulas);
    // Clears what earlier calls on this thread may have left, so that the GetErrorInfo check below
    // sees only what the failing get does.
    SetErrorInfo(0, nullptr);
    CComPtr<ITVOObjectFormatConditionFormulas> c;
    const HRESULT hr = lacking->get_ConditionFormulas(&c);
    EXPECT_TRUE(FAILED(hr));
    EXPECT_FALSE(c);
    CComPtr<IErrorInfo> info;
    EXPECT_NE(GetErrorInfo(0, &info), S_OK);
    // A second attempt must fail with the same code, so the failure was not remembered as an empty
    // success.
    EXPECT_EQ(lacking->get_ConditionFormulas(&c), hr);
}

TEST_F(ObjectFormatTest, CompareTakesEveryMember) {
    struct Case {
        const char* what;
        std::function<void(I*)> change;
        bool equal;
    };
    // Each change is applied to one of two equal objects from ChangedFormat. The first case stays
    // equal because CanGrow is already true there and 1 is normalised to the same value; the
    // capitals case shows that texts are compared with their case.
    std::vector<Case> cases = {
        {"a switch as 1", [](I* f) { SetSwitch(f, kSwitches[0], 1); }, true},
        {"HorizontalAlignment", [](I* f) { f->put_HorizontalAlignment(voAlignmentLeft); }, false},
        {"VerticalAlignment", [](I* f) { f->put_VerticalAlignment(voAlignmentTop); }, false},
        {"HyperlinkType", [](I* f) { f->put_HyperlinkType(voHyperlinkTypeEmail); }, false},
        {"TextRotationAngle", [](I* f) { f->put_TextRotationAngle(voRotationAngleRotate90); }, false},
        {"CssClass in capitals", [](I* f) { SetText(f, kTexts[1], L"AMOUNT"); }, false},
        {"a formula", [](I* f) { FormulasOf(f)->put_InternalItem(voObjectFormatConditionFormulaTypeEnableSuppress, NewFormula(L"1")); }, false},
    };
    // Sets the default back, which differs from ChangedFormat because that inverted it.
    for (const Switch& s : kSwitches)
        cases.push_back({"a switch", [s](I* f) { SetSwitch(f, s, s.byDefault ? VARIANT_TRUE : VARIANT_FALSE); }, false});
    for (const TextMember& t : kTexts) cases.push_back({"a text", [t](I* f) { SetText(f, t, L"other"); }, false});
    for (const Case& c : cases) {
        // A new pair for each case keeps the changes from adding up, and comparing in both
        // directions checks that the result is symmetric.
        CComPtr<I> a = ChangedFormat(), b = ChangedFormat();
        c.change(b);
        EXPECT_EQ(Equal<I>(a, b), c.equal) << c.what;
        EXPECT_EQ(Equal<I>(b, a), c.equal) << c.what;
    }
    // NULL and empty texts compare equal; comparing creates a collection on both sides.
    CComPtr<I> a = NewFormat(), b = NewFormat();
    for (const TextMember& t : kTexts) SetText(b, t, L"");
    EXPECT_TRUE(Equal<I>(a, b));
    EXPECT_TRUE(HoldsFormulas(a));
    EXPECT_TRUE(HoldsFormulas(b));
}

TEST_F(ObjectFormatTest, CopyAndClonePassEveryMemberAndTheCollectionAsHeld) {
    for (bool holds : {true, false}) {
        for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
            SCOPED_TRACE(std::string(holds ? "held " : "none ") + (deep ? "deep" : "shallow"));
            CComPtr<I> source = ChangedFormat();
            // A value that has no tag and would be lost in a save must still pass through copy and
            // clone.
            EXPECT_EQ(source->put_HyperlinkType(static_cast<VoHyperlinkTypeEnum>(42)), S_OK);
            CComPtr<ITVOObjectFormatConditionFormulas> held;
            if (holds) {
                held = FormulasOf(source);
                EXPECT_EQ(held->put_InternalItem(voObjectFormatConditionFormulaTypeHyperlink, NewFormula(L"{t.url}")),
                          S_OK);
            }
            CComPtr<I> target = NewFormat();
            // Gives the target a collection beforehand, so that copying from a source without one
            // has to remove it rather than merely leave nothing there.
            FormulasOf(target);
            ASSERT_EQ(source->CopyTo(target, deep), S_OK);
            EXPECT_EQ(ValuesOf(target), ValuesOf(source));
            // Must come before the calls to FormulasOf and Equal below, since both would create a
            // missing collection and hide the result.
            EXPECT_EQ(HoldsFormulas(target), holds);
            if (holds) {
                // A deep copy gets a collection of its own; a shallow one shares the very same
                // object with the source.
                EXPECT_EQ(FormulasOf(target) == held, deep == VARIANT_FALSE);
            }
            EXPECT_TRUE(Equal<I>(source, target));
            CComPtr<I> clone;
            ASSERT_EQ(source->Clone(deep, &clone), S_OK);
            EXPECT_TRUE(Equal<I>(clone, source));
        }
    }
    ExpectContentReference<I>(ChangedFormat(), Create<ITVOBorder>(CLSID_Border));
}

// ---------------------------------------------------------------- persistence

TEST_F(ObjectFormatTest, DomSaveWritesTheElementsInTheirOrder) {
    CComPtr<I> f = NewFormat();
    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(SaveInto(f, root), S_OK);
    EXPECT_EQ(VersionOf(root), L"2");
    // Twelve elements, with ConditionFormulas between CssClass and HyperlinkText. It is written
    // although this format was never asked for its collection.
    EXPECT_EQ(ChildNames(root),
              (std::vector<std::wstring>{L"CanGrow", L"Suppress", L"CloseAtPageBreak", L"KeepTogether",
                                         L"HorizontalAlignment", L"VerticalAlignment", L"ToolTipText", L"CssClass",
                                         L"ConditionFormulas", L"HyperlinkText", L"HyperlinkType",
                                         L"TextRotationAngle"}));
    for (const Switch& s : kSwitches) EXPECT_EQ(ChildText(root, s.element), s.byDefault ? L"true" : L"false");
    EXPECT_EQ(ChildText(root, L"HorizontalAlignment"), L"Default");
    EXPECT_EQ(ChildText(root, L"VerticalAlignment"), L"Top");
    EXPECT_EQ(ChildText(root, L"ToolTipText"), L"(nil)");
    EXPECT_EQ(ChildText(root, L"HyperlinkType"), L"Undefined");
    EXPECT_EQ(ChildText(root, L"TextRotationAngle"), L"Rotate0");
    CComPtr<IXMLDOMElement> omitted = NewRoot();
    ASSERT_EQ(SaveInto(f, omitted, PersistFlagOmitEmpty), S_OK);
    // Eight of the twelve remain: the three NULL texts and the formula collection are left out,
    // while switches and enumerations are written even at their defaults.
    EXPECT_EQ(ChildNames(omitted),
              (std::vector<std::wstring>{L"CanGrow", L"Suppress", L"CloseAtPageBreak", L"KeepTogether",
                                         L"HorizontalAlignment", L"VerticalAlignment", L"HyperlinkType",
                                         L"TextRotationAngle"}));

    // A hyperlink type without a tag: a NULL string, and a later load keeps what the loader had.
    EXPECT_EQ(f->put_HyperlinkType(static_cast<VoHyperlinkTypeEnum>(42)), S_OK);
    for (ULONG flags : {0u, ULONG(PersistFlagOmitEmpty)}) {
        CComPtr<IXMLDOMElement> element = NewRoot();
        ASSERT_EQ(SaveInto(f, element, flags), S_OK);
        EXPECT_EQ(ChildText(element, L"HyperlinkType"), flags ? L"(missing)" : L"(nil)");
        CComPtr<I> loaded = NewFormat();
        // Html, value 2, is not the default of 6, so the final check can tell a kept value from a
        // reset one. It holds both for the nil element and for the missing one.
        EXPECT_EQ(loaded->put_HyperlinkType(voHyperlinkTypeHtml), S_OK);
        ASSERT_EQ(LoadFrom(loaded, Parse(XmlOf(element))), S_OK);
        EXPECT_EQ(ValuesOf(loaded).hyperlink, 2);
    }
}

TEST_F(ObjectFormatTest, MissingElementsLoadFalseAndEmptyOnTheDomPathAndKeepOnTheSaxPath) {
    // Only three elements, and the rotation tag is deliberately in the wrong case, so one body
    // shows missing, known and unknown content on both paths.
    const std::wstring body =
        L"<Suppress>true</Suppress><HyperlinkType>VireoReport</HyperlinkType><TextRotationAngle>rotate90</TextRotationAngle>";
    CComPtr<I> viaDom = NewFormat(), viaSax = NewFormat();
    ASSERT_EQ(LoadFrom(viaDom, Parse(L"<Root>" + body + L"</Root>")), S_OK);
    ASSERT_EQ(SaxLoad(SaxDocument(L"VireoRuvozov.ObjectFormat", body), viaSax), S_OK);
    const Values dom = ValuesOf(viaDom), sax = ValuesOf(viaSax);
    // DOM: a missing switch is false, also one that is true by default; a missing text is empty.
    EXPECT_EQ(dom.switches, (std::vector<VARIANT_BOOL>{VARIANT_FALSE, VARIANT_TRUE, VARIANT_FALSE, VARIANT_FALSE}));
    // Empty, not NULL: the DOM load replaces the NULL that a new format starts with.
    EXPECT_EQ(dom.texts, (std::vector<std::wstring>{L"", L"", L""}));
    // SAX: what does not arrive keeps its value.
    EXPECT_EQ(dom.vertical, 6);
    EXPECT_EQ(dom.hyperlink, 3);
    EXPECT_EQ(dom.rotation, 0);  // tags are compared with their case
    EXPECT_EQ(sax.hyperlink, 3);
    EXPECT_EQ(sax.rotation, 0);
    // Index 3 is KeepTogether, true by default and absent from the body, so the SAX load leaves it
    // true where the DOM load made it false.
    EXPECT_EQ(sax.switches[3], VARIANT_TRUE);
    EXPECT_EQ(sax.texts, (std::vector<std::wstring>{L"(null)", L"(null)", L"(null)"}));
}

TEST_F(ObjectFormatTest, BothPathsRoundTripEveryMember) {
    CComPtr<I> source = ChangedFormat();
    EXPECT_EQ(FormulasOf(source)->put_InternalItem(voObjectFormatConditionFormulaTypeToolTipText, NewFormula(L"'tip'")),
              S_OK);
    CComPtr<I> viaDom = NewFormat(), viaSax = NewFormat(), across = NewFormat();
    ASSERT_EQ(DomRoundTrip(source, viaDom), S_OK);
    ASSERT_EQ(SaxRoundTrip(source, viaSax), S_OK);
    // Saves by DOM what was loaded by SAX, so a difference between the two paths would surface in
    // this third object.
    ASSERT_EQ(DomRoundTrip(viaSax, across), S_OK);
    for (I* loaded : {viaDom.p, viaSax.p, across.p}) {
        EXPECT_EQ(ValuesOf(loaded), ValuesOf(source));
        EXPECT_TRUE(Equal<I>(loaded, source));
    }
    const std::wstring xml = SaxSave(source);
    // The tool tip and hyperlink markers stop at the opening tag, as their contents are escaped in
    // the output, and the ConditionFormulas marker stops before the bracket, so anything may
    // follow the name.
    EXPECT_TRUE(InOrder(xml, {L"<CanGrow>true<", L"<Suppress>true<", L"<CloseAtPageBreak>false<",
                              L"<KeepTogether>false<", L"<HorizontalAlignment>Right<", L"<VerticalAlignment>Bottom<",
                              L"<ToolTipText>", L"<CssClass>amount<", L"<ConditionFormulas", L"<HyperlinkText>",
                              L"<HyperlinkType>VireoReport<", L"<TextRotationAngle>Rotate270<"}))
        << Narrow(xml);
    // After a pass through SAX and then DOM, the text must be identical to the first save, formula
    // included.
    EXPECT_EQ(SaxSave(across), xml);
}

}  // namespace
}  // namespace object_formats_test
