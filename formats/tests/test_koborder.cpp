// The border: defaults, the switches kept as given, the lazily created formula collection,
// copy, compare and both persistence paths.
#include <functional>

#include "object_formats_test_support.h"

namespace object_formats_test {
namespace {

using BorderTest = ObjectFormatsTest;
using I = ITVOBorder;
using StyleGet = HRESULT (STDMETHODCALLTYPE I::*)(VoLineStyleEnum*);
using StylePut = HRESULT (STDMETHODCALLTYPE I::*)(VoLineStyleEnum);

// Pairs the accessors of one side, so that loops can treat the four sides alike.
struct SideStyle {
    const wchar_t* element;
    StyleGet get;
    StylePut put;
};
// The order is relied on: ValuesOf lists the styles in it, and tests use index 0 for the left
// line.
const SideStyle kStyles[] = {
    {L"LeftLineStyle", &I::get_LeftLineStyle, &I::put_LeftLineStyle},
    {L"RightLineStyle", &I::get_RightLineStyle, &I::put_RightLineStyle},
    {L"TopLineStyle", &I::get_TopLineStyle, &I::put_TopLineStyle},
    {L"BottomLineStyle", &I::get_BottomLineStyle, &I::put_BottomLineStyle},
};

// Every member but the collection, as the getters answer them.
struct Values {
    // One entry per row of kStyles, in that order: left, right, top, bottom.
    std::vector<LONG> styles;
    VARIANT_BOOL shadow = 0, tight = 0;
    OLE_COLOR back = 0, border = 0;
    // Compares the switches as raw 16-bit values, so 1 and VARIANT_TRUE differ here although the
    // border's own Equals takes them as the same. Tests that copy or reload a border therefore set
    // the expected switches to VARIANT_TRUE first.
    bool operator==(const Values&) const = default;
};
// Leaves the formula collection alone, because its getter would create one and so change the
// border being looked at.
Values ValuesOf(I* b) {
    Values v;
    for (const SideStyle& s : kStyles) {
        VoLineStyleEnum style{};
        const StyleGet get = s.get;
        EXPECT_EQ((b->*get)(&style), S_OK);
        v.styles.push_back(LONG(style));
    }
    EXPECT_EQ(b->get_HasDropShadow(&v.shadow), S_OK);
    EXPECT_EQ(b->get_EnableTightHorizontal(&v.tight), S_OK);
    EXPECT_EQ(b->get_BackgroundColor(&v.back), S_OK);
    EXPECT_EQ(b->get_BorderColor(&v.border), S_OK);
    return v;
}
// Takes a LONG and casts it, so that tests can put numbers without a tag, such as 7.
void SetStyle(I* b, const SideStyle& s, LONG style) {
    const StylePut put = s.put;
    EXPECT_EQ((b->*put)(static_cast<VoLineStyleEnum>(style)), S_OK);
}

CComPtr<I> NewBorder() { return LoadedModuleTest::Create<I>(CLSID_Border); }

// A border with every member away from its default; the switches hold 1, as a client may put.
CComPtr<I> ChangedBorder() {
    CComPtr<I> b = NewBorder();
    // Counts up by one per side, giving 1 to 4 for left, right, top and bottom. As all four
    // differ, a mix-up of two sides shows in the compared values.
    LONG style = voLineStyleSingle;
    for (const SideStyle& s : kStyles) SetStyle(b, s, style++);
    EXPECT_EQ(b->put_HasDropShadow(1), S_OK);
    EXPECT_EQ(b->put_EnableTightHorizontal(1), S_OK);
    EXPECT_EQ(b->put_BackgroundColor(0x00C0FFEE), S_OK);
    // The top bit is set, so this colour also shows how a value beyond the signed range is saved.
    EXPECT_EQ(b->put_BorderColor(0x80000001), S_OK);
    return b;
}

// Goes through the getter, which creates the collection if there is none. Calling it therefore
// changes the border, and a test that asks HoldsFormulas must do so first.
CComPtr<ITVOBorderConditionFormulas> FormulasOf(I* b) { return ChildOf(b, &I::get_ConditionFormulas); }
bool HoldsFormulas(I* b) { return HoldsChild(b, CLSID_Border, &I::get_ConditionFormulas); }

TEST_F(BorderTest, NewBorderHasItsDefaultsAndAnswersItsInterfaces) {
    CComPtr<I> b = NewBorder();
    ASSERT_TRUE(b);
    const Values v = ValuesOf(b);
    EXPECT_EQ(v.styles, (std::vector<LONG>{0, 0, 0, 0}));
    EXPECT_EQ(v.shadow, VARIANT_FALSE);
    EXPECT_EQ(v.tight, VARIANT_FALSE);
    // All bits set, unlike the border colour's 0; the DOM test below sees it saved as -1.
    EXPECT_EQ(v.back, 0xFFFFFFFFu);
    EXPECT_EQ(v.border, 0u);
    EXPECT_FALSE(HoldsFormulas(NewBorder()));
    for (const SideStyle& s : kStyles) {
        const StyleGet get = s.get;
        EXPECT_EQ((b->*get)(nullptr), E_POINTER);
    }
    EXPECT_EQ(b->get_HasDropShadow(nullptr), E_POINTER);
    EXPECT_EQ(b->get_EnableTightHorizontal(nullptr), E_POINTER);
    EXPECT_EQ(b->get_BackgroundColor(nullptr), E_POINTER);
    EXPECT_EQ(b->get_BorderColor(nullptr), E_POINTER);
    EXPECT_EQ(SupportedIIDs(b), StandardIIDs<I>());
    CComPtr<ISupportErrorInfo> support;
    EXPECT_EQ(b->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)), E_NOINTERFACE);
    CComBSTR name;
    EXPECT_EQ(b->get_ClassName(&name), S_OK);
    EXPECT_STREQ(name, L"VireoRuvozov.Border");
    CComPtr<I> byProgId = CreatedByProgId<I>(L"VireoRuvozov.Border", CLSID_Border);
    ASSERT_TRUE(byProgId);
    EXPECT_EQ(ValuesOf(byProgId), v);
}

TEST_F(BorderTest, SettersStoreAsGiven) {
    CComPtr<I> b = NewBorder();
    // The switches keep the 16-bit value itself.
    for (VARIANT_BOOL given : {VARIANT_BOOL(1), VARIANT_TRUE, VARIANT_BOOL(-2), VARIANT_FALSE}) {
        EXPECT_EQ(b->put_HasDropShadow(given), S_OK);
        EXPECT_EQ(b->put_EnableTightHorizontal(given), S_OK);
        EXPECT_EQ(ValuesOf(b).shadow, given);
        EXPECT_EQ(ValuesOf(b).tight, given);
    }
    // There is no range check: 7 and -1 are stored just as 4 is.
    for (LONG style : {7L, -1L, 4L}) {
        for (const SideStyle& s : kStyles) SetStyle(b, s, style);
        EXPECT_EQ(ValuesOf(b).styles, (std::vector<LONG>{style, style, style, style}));
    }
    for (OLE_COLOR color : {0u, 0x80000000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(b->put_BackgroundColor(color), S_OK);
        EXPECT_EQ(b->put_BorderColor(color), S_OK);
        EXPECT_EQ(ValuesOf(b).back, color);
        EXPECT_EQ(ValuesOf(b).border, color);
    }
}

TEST_F(BorderTest, FormulaCollectionIsCreatedOnFirstGetAndFailsWithoutErrorInfo) {
    CComPtr<I> b = NewBorder();
    EXPECT_EQ(b->get_ConditionFormulas(nullptr), E_POINTER);
    // The call above returned E_POINTER and still left the border with a collection, so the
    // collection is created before the out pointer is checked.
    EXPECT_TRUE(HoldsFormulas(b));
    CComPtr<ITVOBorderConditionFormulas> first = FormulasOf(b);
    EXPECT_EQ(CountOf(first), 0);
    CComPtr<ITVOBorderConditionFormulas> other = Create<ITVOBorderConditionFormulas>(CLSID_BorderConditionFormulas);
    EXPECT_EQ(b->put_ConditionFormulas(other), S_OK);
    // Compares pointers: the getter gives back the very object that was put, not a copy.
    EXPECT_EQ(FormulasOf(b), other);
    // Putting NULL lets go of the collection, and the next get creates a new one.
    EXPECT_EQ(b->put_ConditionFormulas(nullptr), S_OK);
    CComPtr<ITVOBorderConditionFormulas> fresh = FormulasOf(b);
    // Both earlier collections are still referenced by this test, so the new one cannot happen to
    // have the address of either.
    EXPECT_TRUE(fresh && fresh != other && fresh != first);

    CComPtr<I> lacking = NewBorder();
    // Takes away only the class of the collection. Borders can still be created, but the first get
    // of their formulas has to fail.
    Revoke(CLSID_BorderConditionFormulas);
    // Clears what earlier calls may have left on this thread, so that error info found below could
    // only come from the getter.
    SetErrorInfo(0, nullptr);
    CComPtr<ITVOBorderConditionFormulas> c;
    const HRESULT hr = lacking->get_ConditionFormulas(&c);
    EXPECT_TRUE(FAILED(hr));
    EXPECT_FALSE(c);
    CComPtr<IErrorInfo> info;
    EXPECT_NE(GetErrorInfo(0, &info), S_OK);
    VARIANT_BOOL equal = VARIANT_TRUE;
    EXPECT_EQ(lacking->Equals(NewBorder(), &equal), hr);  // a compare needs both collections
    // Copying succeeds where comparing fails, because it passes on only what is held and does not
    // create a collection.
    EXPECT_EQ(lacking->CopyTo(NewBorder(), VARIANT_TRUE), S_OK);
}

TEST_F(BorderTest, CompareTakesEveryMemberAndSwitchesByTruth) {
    EXPECT_TRUE(Equal<I>(NewBorder(), NewBorder()));
    struct Case {
        const char* what;
        // Applied to one of two borders that are otherwise the same, both made by ChangedBorder.
        std::function<void(I*)> change;
        bool equal;
    };
    // Both borders start with 1 in the switches. VARIANT_TRUE (-1) and -2 are nonzero too and so
    // stay equal to it; only VARIANT_FALSE makes a difference.
    std::vector<Case> cases = {
        {"shadow as VARIANT_TRUE", [](I* b) { b->put_HasDropShadow(VARIANT_TRUE); }, true},
        {"tight as -2", [](I* b) { b->put_EnableTightHorizontal(-2); }, true},
        {"shadow off", [](I* b) { b->put_HasDropShadow(VARIANT_FALSE); }, false},
        {"tight off", [](I* b) { b->put_EnableTightHorizontal(VARIANT_FALSE); }, false},
        {"background", [](I* b) { b->put_BackgroundColor(1); }, false},
        {"border colour", [](I* b) { b->put_BorderColor(1); }, false},
        {"a formula", [](I* b) { FormulasOf(b)->put_InternalItem(voBorderConditionFormulaTypeBackgroundColor, NewFormula(L"1")); }, false},
    };
    // ChangedBorder gives the sides the styles 1 to 4, so 0 is a change on each of them.
    for (const SideStyle& s : kStyles) cases.push_back({"a line style", [s](I* b) { SetStyle(b, s, 0); }, false});
    for (const Case& c : cases) {
        CComPtr<I> a = ChangedBorder(), b = ChangedBorder();
        c.change(b);
        EXPECT_EQ(Equal<I>(a, b), c.equal) << c.what;
        // Compared the other way round as well, since the result must not depend on which border
        // is asked.
        EXPECT_EQ(Equal<I>(b, a), c.equal) << c.what;
    }
    // Comparing creates a collection on both sides.
    CComPtr<I> a = NewBorder(), b = NewBorder();
    EXPECT_TRUE(Equal<I>(a, b));
    EXPECT_TRUE(HoldsFormulas(a));
    EXPECT_TRUE(HoldsFormulas(b));
}

TEST_F(BorderTest, CopyAndCloneWriteSwitchesAsTrueAndPassTheCollectionAsHeld) {
    struct Case {
        const char* name;
        bool sourceHolds;
        VARIANT_BOOL deep;
    };
    const Case cases[] = {
        {"deep", true, VARIANT_TRUE}, {"shallow", true, VARIANT_FALSE},
        {"none held, deep", false, VARIANT_TRUE}, {"none held, shallow", false, VARIANT_FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CComPtr<I> source = ChangedBorder();
        CComPtr<ITVOBorderConditionFormulas> held;
        if (c.sourceHolds) {
            held = FormulasOf(source);
            EXPECT_EQ(held->put_InternalItem(voBorderConditionFormulaTypeBorderColor, NewFormula(L"crRed")), S_OK);
        }
        CComPtr<I> target = NewBorder();
        // Gives the target a collection of its own, so that copying from a source without one has
        // something to take away.
        FormulasOf(target);
        ASSERT_EQ(source->CopyTo(target, c.deep), S_OK);
        Values expected = ValuesOf(source);
        // The source answers 1 for its switches and the copy VARIANT_TRUE; without this the raw
        // compare of Values would fail.
        expected.shadow = expected.tight = VARIANT_TRUE;
        EXPECT_EQ(ValuesOf(target), expected);
        // Has to come before FormulasOf and Equal, which both create a collection where none is
        // held.
        EXPECT_EQ(HoldsFormulas(target), c.sourceHolds);
        if (c.sourceHolds) {
            CComPtr<ITVOBorderConditionFormulas> got = FormulasOf(target);
            // A shallow copy shares the source's collection, the same pointer; a deep one has
            // another object with equal content.
            EXPECT_EQ(got == held, c.deep == VARIANT_FALSE);
            EXPECT_TRUE(Equal<ITVOConditionFormulas>(got, held));
        }
        // From here on the source holds a collection in the "none held" cases too, as the compare
        // creates one. The clone is therefore checked by its values and by equality, not by
        // HoldsFormulas.
        EXPECT_TRUE(Equal<I>(source, target));
        CComPtr<I> clone;
        ASSERT_EQ(source->Clone(c.deep, &clone), S_OK);
        EXPECT_EQ(ValuesOf(clone), expected);
        EXPECT_TRUE(Equal<I>(clone, source));
    }
    ExpectContentReference<I>(ChangedBorder(), Create<ITVOPictureFormat>(CLSID_PictureFormat));
}

// ---------------------------------------------------------------- persistence

TEST_F(BorderTest, DomSaveWritesEveryMemberInOrder) {
    CComPtr<I> b = ChangedBorder();
    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(SaveInto(b, root), S_OK);
    EXPECT_EQ(VersionOf(root), L"2");
    // Some element names differ from the property names: "BackColor" for BackgroundColor and
    // "TightHorizontal" for EnableTightHorizontal. "ConditionFormulas" is written although this
    // border holds no collection.
    EXPECT_EQ(ChildNames(root),
              (std::vector<std::wstring>{L"LeftLineStyle", L"RightLineStyle", L"TopLineStyle", L"BottomLineStyle",
                                         L"HasDropShadow", L"BackColor", L"BorderColor", L"TightHorizontal",
                                         L"ConditionFormulas"}));
    EXPECT_EQ(ChildText(root, L"LeftLineStyle"), L"Single");
    EXPECT_EQ(ChildText(root, L"BottomLineStyle"), L"Dotted");
    EXPECT_EQ(ChildText(root, L"HasDropShadow"), L"true");
    EXPECT_EQ(ChildText(root, L"TightHorizontal"), L"true");
    EXPECT_EQ(ChildText(root, L"BackColor"), L"12648430");
    // Colours are saved as signed 32-bit decimals: 0x80000001 is -2147483648 + 1. The background
    // 0x00C0FFEE has no top bit and stays positive, 12648430.
    EXPECT_EQ(ChildText(root, L"BorderColor"), L"-2147483647");
    CComPtr<IXMLDOMElement> fresh = NewRoot();
    ASSERT_EQ(SaveInto(NewBorder(), fresh), S_OK);
    EXPECT_EQ(ChildText(fresh, L"BackColor"), L"-1");
    EXPECT_EQ(ChildText(fresh, L"HasDropShadow"), L"false");

    // A style without a tag is a NULL string, left out when empty values are.
    SetStyle(b, kStyles[0], 7);
    for (ULONG flags : {0u, ULONG(PersistFlagOmitEmpty)}) {
        CComPtr<IXMLDOMElement> element = NewRoot();
        ASSERT_EQ(SaveInto(b, element, flags), S_OK);
        EXPECT_EQ(ChildText(element, L"LeftLineStyle"), flags ? L"(missing)" : L"(nil)");
        CComPtr<I> loaded = NewBorder();
        // Starts the target at 2, which is neither the default 0 nor the saved 7, so keeping its
        // own value can be told from a reset and from a load of the number.
        SetStyle(loaded, kStyles[0], 2);
        ASSERT_EQ(LoadFrom(loaded, Parse(XmlOf(element))), S_OK);
        EXPECT_EQ(ValuesOf(loaded).styles[0], 2);
    }
}

TEST_F(BorderTest, DomLoadOfMissingElementsGivesZeroAndFalseWhereSaxKeeps) {
    // The elements are not in the order in which a save writes them, and both readers still find
    // them by name.
    const std::wstring body = L"<TopLineStyle>Dotted</TopLineStyle><LeftLineStyle>dotted</LeftLineStyle>";
    CComPtr<I> viaDom = NewBorder(), viaSax = NewBorder();
    for (I* b : {viaDom.p, viaSax.p}) {
        // Set before loading, so that a member absent from the document shows whether it was kept
        // or reset.
        EXPECT_EQ(b->put_HasDropShadow(VARIANT_TRUE), S_OK);
        SetStyle(b, kStyles[0], 3);
    }
    ASSERT_EQ(LoadFrom(viaDom, Parse(L"<Root>" + body + L"</Root>")), S_OK);
    ASSERT_EQ(SaxLoad(SaxDocument(L"VireoRuvozov.Border", body), viaSax), S_OK);
    const Values dom = ValuesOf(viaDom), sax = ValuesOf(viaSax);
    // Left keeps its 3, top takes 4 from "Dotted", and right and bottom have no element and stay
    // at 0.
    EXPECT_EQ(dom.styles, (std::vector<LONG>{3, 0, 4, 0}));  // "dotted" is no tag: kept
    EXPECT_EQ(sax.styles, (std::vector<LONG>{3, 0, 4, 0}));
    EXPECT_EQ(dom.back, 0u);  // a missing "BackColor" loads 0, as the DOM path always has
    EXPECT_EQ(sax.back, 0xFFFFFFFFu);
    EXPECT_EQ(dom.shadow, VARIANT_FALSE);
    EXPECT_EQ(sax.shadow, VARIANT_TRUE);

    CComPtr<I> bad = NewBorder();
    // Text that is no number makes the whole load fail, unlike an unknown style tag, which is
    // passed over.
    EXPECT_TRUE(FAILED(LoadFrom(bad, Parse(L"<Root><BackColor>blue</BackColor></Root>"))));
}

TEST_F(BorderTest, EmptyCollectionIsSavedAsNoneOnBothPaths) {
    // -1 leaves the border without a collection, 0 makes it hold an empty one and 1 puts one
    // formula in it. The first two must give the same saved form.
    for (int formulas : {-1, 0, 1}) {
        SCOPED_TRACE(formulas);
        CComPtr<I> b = NewBorder();
        if (formulas >= 0) {
            CComPtr<ITVOBorderConditionFormulas> held = FormulasOf(b);
            if (formulas) {
                EXPECT_EQ(held->put_InternalItem(0, NewFormula(L"x")), S_OK);
            }
        }
        CComPtr<IXMLDOMElement> root = NewRoot();
        ASSERT_EQ(SaveInto(b, root), S_OK);
        auto element = Children(root, L"ConditionFormulas");
        // Without the flag the element is there in all three cases; only its content tells whether
        // there is a formula.
        ASSERT_EQ(element.size(), 1u);
        CComPtr<IXMLDOMNode> content;
        element[0]->get_firstChild(&content);
        EXPECT_EQ(content != nullptr, formulas == 1);
        CComPtr<IXMLDOMElement> omitted = NewRoot();
        ASSERT_EQ(SaveInto(b, omitted, PersistFlagOmitEmpty), S_OK);
        // With the flag the element itself goes when there is no formula, even if an empty
        // collection is held.
        EXPECT_EQ(Children(omitted, L"ConditionFormulas").size(), formulas == 1 ? 1u : 0u);
        const std::wstring sax = SaxSave(b);
        EXPECT_EQ(sax.find(L"<Formula>") != std::wstring::npos, formulas == 1) << Narrow(sax);
        CComPtr<I> viaDom = NewBorder(), viaSax = NewBorder();
        ASSERT_EQ(LoadFrom(viaDom, Parse(XmlOf(root))), S_OK);
        ASSERT_EQ(SaxLoad(sax, viaSax), S_OK);
        EXPECT_EQ(HoldsFormulas(viaDom), formulas == 1);
        // The count goes through the getter, so 0 covers both a border without a collection and
        // one holding an empty collection.
        EXPECT_EQ(CountOf(FormulasOf(viaSax)), formulas == 1 ? 1 : 0);
    }
}

TEST_F(BorderTest, BothPathsRoundTripEveryMember) {
    CComPtr<I> source = ChangedBorder();
    EXPECT_EQ(FormulasOf(source)->put_InternalItem(voBorderConditionFormulaTypeLeftLineStyle, NewFormula(L"1")), S_OK);
    Values expected = ValuesOf(source);
    expected.shadow = expected.tight = VARIANT_TRUE;  // 1 is carried as true
    CComPtr<I> viaDom = NewBorder(), viaSax = NewBorder(), across = NewBorder();
    ASSERT_EQ(DomRoundTrip(source, viaDom), S_OK);
    ASSERT_EQ(SaxRoundTrip(source, viaSax), S_OK);
    // Takes the border that came through the DOM over the SAX path as well, so a value that one
    // path changes would show against the source.
    ASSERT_EQ(SaxRoundTrip(viaDom, across), S_OK);
    for (I* loaded : {viaDom.p, viaSax.p, across.p}) {
        EXPECT_EQ(ValuesOf(loaded), expected);
        EXPECT_TRUE(Equal<I>(loaded, source));
        EXPECT_EQ(CountOf(FormulasOf(loaded)), 1);
    }
    const std::wstring xml = SaxSave(source);
    EXPECT_TRUE(InOrder(xml, {L"<LeftLineStyle>Single<", L"<RightLineStyle>Double<", L"<TopLineStyle>Dashed<",
                              L"<BottomLineStyle>Dotted<", L"<HasDropShadow>true<", L"<BackColor>12648430<",
                              L"<BorderColor>-2147483647<", L"<TightHorizontal>true<", L"<ConditionFormulas"}))
        << Narrow(xml);
    // The source still holds 1 in its switches and the reloaded border VARIANT_TRUE, but both are
    // written as "true", so the texts can match in full.
    EXPECT_EQ(SaxSave(across), xml);
}

}  // namespace
}  // namespace object_formats_test
