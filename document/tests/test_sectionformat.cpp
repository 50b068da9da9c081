// The section format: defaults, switches, the lazily created formula collection, copy, compare,
// content references and both persistence paths.
#include <functional>

#include "layout_test_support.h"

namespace layout_test {
namespace {

using SectionFormatTest = LayoutTest;
using I = ITVOSectionFormat;

using Switch = FlagSwitch<I>;
// In the order of the saved elements.
const Switch kSwitches[] = {
    {L"Suppress", &I::get_EnableSuppress, &I::put_EnableSuppress, false},
    {L"NewPageAfter", &I::get_EnableNewPageAfter, &I::put_EnableNewPageAfter, false},
    {L"NewPageBefore", &I::get_EnableNewPageBefore, &I::put_EnableNewPageBefore, false},
    {L"KeepTogether", &I::get_EnableKeepTogether, &I::put_EnableKeepTogether, true},
    {L"PrintAtBottomOfPage", &I::get_EnablePrintAtBottomOfPage, &I::put_EnablePrintAtBottomOfPage, false},
    {L"ResetPageNumberAfter", &I::get_EnableResetPageNumberAfter, &I::put_EnableResetPageNumberAfter, false},
    {L"SuppressIfBlank", &I::get_EnableSuppressIfBlank, &I::put_EnableSuppressIfBlank, false},
    {L"UnderlaySection", &I::get_EnableUnderlaySection, &I::put_EnableUnderlaySection, false},
};

// Every member but the formulas, as the getters answer them.
struct Values {
    // Filled in the order of kSwitches, so an index here is a row there: 2 is NewPageBefore and 3
    // is KeepTogether.
    std::vector<VARIANT_BOOL> switches;
    OLE_COLOR color = 0;
    LONG orientation = 0;
    std::wstring css;  // "(null)" for NULL
    // The defaulted operator also supplies the != that ASSERT_NE uses. It is stricter than the
    // format's own compare, which takes a NULL class name and an empty one as equal, while here
    // "(null)" and "" differ.
    bool operator==(const Values&) const = default;
};
// Reads through the getters and leaves the formulas alone on purpose, since asking for them would
// create the collection and change the object under test.
Values ValuesOf(I* f) {
    Values v;
    for (const Switch& s : kSwitches) v.switches.push_back(SwitchOf(f, s));
    EXPECT_EQ(f->get_BackgroundColor(&v.color), S_OK);
    VoPaperOrientationEnum o{};
    EXPECT_EQ(f->get_PageOrientation(&o), S_OK);
    v.orientation = LONG(o);
    CComBSTR css;
    EXPECT_EQ(f->get_CssClass(&css), S_OK);
    // The NULL check comes first, as a NULL string and an empty one both have length 0 and would
    // otherwise look the same in the result.
    v.css = css ? std::wstring(css, css.Length()) : L"(null)";
    return v;
}

CComPtr<I> NewFormat() { return LoadedModuleTest::Create<I>(CLSID_SectionFormat); }

// A format with every member away from its default.
CComPtr<I> ChangedFormat() {
    // The switches are inverted, so KeepTogether is off and the others are on. No formula
    // collection is created here, and tests that need one ask for it themselves.
    CComPtr<I> f = NewFormat();
    for (const Switch& s : kSwitches) SetSwitch(f, s, s.byDefault ? VARIANT_FALSE : VARIANT_TRUE);
    EXPECT_EQ(f->put_BackgroundColor(0x00FF8040), S_OK);
    EXPECT_EQ(f->put_PageOrientation(voPaperOrientationLandscape), S_OK);
    // The markup characters make the save escape the text and the load restore it. The compare
    // test relies on this exact spelling for its letter case check.
    EXPECT_EQ(f->put_CssClass(CComBSTR(L"Header <b>")), S_OK);
    return f;
}

// Not a plain read: the getter creates the collection when none is held, so after this call the
// format holds one. Use HoldsFormulas first where it matters whether one was there.
CComPtr<ITVOSectionAreaFormatConditionFormulas> FormulasOf(I* f) { return ChildOf(f, &I::get_ConditionFormulas); }

// Whether a collection is held. Leaves f holding a collection.
bool HoldsFormulas(I* f) { return HandsOverItsChild(f, NewFormat().p, &I::get_ConditionFormulas); }

TEST_F(SectionFormatTest, NewFormatHasItsDefaultsAndAnswersItsInterfaces) {
    CComPtr<I> f = NewFormat();
    ASSERT_TRUE(f);
    Values v = ValuesOf(f);
    for (size_t i = 0; i < std::size(kSwitches); ++i)
        EXPECT_EQ(v.switches[i], kSwitches[i].byDefault ? VARIANT_TRUE : VARIANT_FALSE) << kSwitches[i].element;
    EXPECT_EQ(v.color, 0xFFFFFFFFu);
    EXPECT_EQ(v.orientation, 0);
    EXPECT_EQ(v.css, L"(null)");
    // Asked of a separate new format, because the question itself leaves a collection behind and
    // would alter f for the rest of the test.
    EXPECT_FALSE(HoldsFormulas(NewFormat()));

    ExpectSwitchesRefuseNullOut(f.p, kSwitches);
    EXPECT_EQ(f->get_BackgroundColor(nullptr), E_POINTER);
    EXPECT_EQ(f->get_PageOrientation(nullptr), E_POINTER);
    EXPECT_EQ(f->get_CssClass(nullptr), E_POINTER);

    EXPECT_EQ(SupportedIIDs(f), (std::vector<IID>{IID_ITVOSectionFormat, IID_IDispatch, IID_IVOSAXEventHandler,
                                                  IID_IVOXmlSerialize, IID_ISPersistXml,
                                                  IID_ISPersistXmlContentReference, IID_IMarshal, IID_ITVOObject}));
    CComPtr<ISupportErrorInfo> support;
    // A section format doesn't offer rich error information, so callers get only the result code.
    EXPECT_EQ(f->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)), E_NOINTERFACE);
    com_test::ExpectClassName(f, L"VireoRuvozov.SectionFormat");
}

TEST_F(SectionFormatTest, SettersStoreWithoutChecks) {
    CComPtr<I> f = NewFormat();
    ExpectSwitchesStoreAnyFlag(f.p, kSwitches);
    // No range checks on the colour and the orientation.
    for (OLE_COLOR color : {0u, 0x80000000u, 0xFFFFFFFFu, 0x12345678u}) {
        // Values with the high bit set are stored like the others, and the getter returns them bit
        // for bit.
        EXPECT_EQ(f->put_BackgroundColor(color), S_OK);
        EXPECT_EQ(ValuesOf(f).color, color);
    }
    // 7 and -1 have no orientation tag, yet they are stored and returned as they are. What becomes
    // of such a value is decided on saving.
    for (LONG orientation : {2, 7, -1, 0}) {
        EXPECT_EQ(f->put_PageOrientation(static_cast<VoPaperOrientationEnum>(orientation)), S_OK);
        EXPECT_EQ(ValuesOf(f).orientation, orientation);
    }
    // The class name is a copy each way; NULL clears.
    CComBSTR css(L"group-row");
    EXPECT_EQ(f->put_CssClass(css), S_OK);
    // A raw BSTR is used so that its address can be compared with the string passed in. It belongs
    // to the caller and must be freed by hand, after the last comparison.
    BSTR got = nullptr;
    ASSERT_EQ(f->get_CssClass(&got), S_OK);
    EXPECT_NE(got, css.m_str);
    EXPECT_STREQ(got, L"group-row");
    SysFreeString(got);
    EXPECT_EQ(f->put_CssClass(nullptr), S_OK);
    EXPECT_EQ(ValuesOf(f).css, L"(null)");
}

TEST_F(SectionFormatTest, FormulaCollectionIsCreatedOnFirstGetEvenForANullOut) {
    CComPtr<I> f = NewFormat();
    // The getter creates the collection before it looks at the out pointer, so even this refused
    // call changes the format, as the next check shows.
    EXPECT_EQ(f->get_ConditionFormulas(nullptr), E_POINTER);
    EXPECT_TRUE(HoldsFormulas(f));
    ExpectChildKeptReplacedAndRemade(f.p, &I::get_ConditionFormulas, &I::put_ConditionFormulas,
                                     CLSID_SectionAreaFormatConditionFormulas);
}

TEST_F(SectionFormatTest, FailedCreationAnswersItsOwnCodeWithoutErrorInfo) {
    CComPtr<I> f = NewFormat();
    // With the class of the collection revoked, the format itself can still be made, but the first
    // request for its formulas fails. The code of that failure is kept, since the compare below
    // must answer the same one.
    Revoke(CLSID_SectionAreaFormatConditionFormulas);
    const HRESULT hr = ExpectChildCreationFails(f.p, &I::get_ConditionFormulas);

    // A compare needs both collections; a copy passes the missing one on.
    VARIANT_BOOL equal = VARIANT_TRUE;
    // Equals asks both formats for their collections, so it meets the creation failure and passes
    // its code on. CopyTo takes the collection as held, and with none held it has nothing to
    // create.
    EXPECT_EQ(f->Equals(NewFormat(), &equal), hr);
    EXPECT_EQ(f->CopyTo(NewFormat(), VARIANT_TRUE), S_OK);
}

TEST_F(SectionFormatTest, CompareTakesEveryMember) {
    EXPECT_TRUE(Equal<I>(NewFormat(), NewFormat()));
    struct Case {
        const char* what;
        // Applied to only one of two equal formats, so whatever difference the compare reports
        // comes from this change.
        std::function<void(I*)> change;
        bool equal;
    };
    // The starting point is ChangedFormat, so the values have to differ from that one and not from
    // the defaults: portrait instead of landscape, colour 1 instead of 0x00FF8040. Letter case in
    // the class name counts as a difference. The last row changes nothing and shows that the pair
    // is equal to begin with.
    std::vector<Case> cases = {
        {"CssClass", [](I* f) { f->put_CssClass(CComBSTR(L"x")); }, false},
        {"CssClass in other letter case", [](I* f) { f->put_CssClass(CComBSTR(L"HEADER <B>")); }, false},
        {"BackgroundColor", [](I* f) { f->put_BackgroundColor(1); }, false},
        {"PageOrientation", [](I* f) { f->put_PageOrientation(voPaperOrientationPortrait); }, false},
        {"a formula", [](I* f) { FormulasOf(f)->put_InternalItem(voSectionAreaConditionFormulaTypeEnableSuppress, NewFormula(L"1")); }, false},
        {"the same again", [](I*) {}, true},
    };
    // ChangedFormat holds the inverse of the default, so going back to the default is the change:
    // KeepTogether goes from off to on. The row is captured by value because the function is
    // called after this loop has ended.
    for (const Switch& s : kSwitches) {
        cases.push_back({"a switch", [s](I* f) { SetSwitch(f, s, s.byDefault ? VARIANT_TRUE : VARIANT_FALSE); },
                         false});
    }
    for (const Case& c : cases) {
        // A new pair for each case keeps changes from adding up. Comparing both ways round then
        // shows that the result doesn't depend on which format is asked.
        CComPtr<I> a = ChangedFormat(), b = ChangedFormat();
        c.change(b);
        EXPECT_EQ(Equal<I>(a, b), c.equal) << c.what;
        EXPECT_EQ(Equal<I>(b, a), c.equal) << c.what;
    }
    // A NULL class name equals an empty one.
    CComPtr<I> empty = NewFormat();
    EXPECT_EQ(empty->put_CssClass(CComBSTR(L"")), S_OK);
    EXPECT_TRUE(Equal<I>(NewFormat(), empty));
    EXPECT_TRUE(Equal<I>(empty, NewFormat()));

    com_test::ExpectCompareRefusesNull(empty, NewFormat());
    EXPECT_EQ(empty->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
}

TEST_F(SectionFormatTest, CompareCreatesBothCollections) {
    CComPtr<I> a = NewFormat(), b = NewFormat();
    // Comparing has a side effect: two formats without formulas each hold an empty collection
    // afterwards. Code that relies on none being held must check before it compares.
    EXPECT_TRUE(Equal<I>(a, b));
    EXPECT_TRUE(HoldsFormulas(a));
    EXPECT_TRUE(HoldsFormulas(b));
}

TEST_F(SectionFormatTest, CopyPassesEveryMemberAndTheCollectionAsHeld) {
    for (const HeldChildCopy& c : kHeldChildCopies) {
        SCOPED_TRACE(c.name);
        CComPtr<I> source = ChangedFormat();
        // 7 has no tag and wouldn't survive a save, so it shows that a copy passes the raw number
        // and doesn't go through the saved form.
        EXPECT_EQ(source->put_PageOrientation(static_cast<VoPaperOrientationEnum>(7)), S_OK);
        CComPtr<ITVOSectionAreaFormatConditionFormulas> held;
        if (c.sourceHolds) {
            held = FormulasOf(source);
            EXPECT_EQ(held->put_InternalItem(voSectionAreaConditionFormulaTypeEnableKeepTogether, NewFormula(L"{t.a}")),
                      S_OK);
        }
        CComPtr<I> target = NewFormat();
        // The target is given a collection of its own first, so the test can tell whether it is
        // replaced, or dropped when the source holds none.
        CComPtr<ITVOSectionAreaFormatConditionFormulas> targetBefore = FormulasOf(target);
        ASSERT_EQ(source->CopyTo(target, c.deep), S_OK);
        EXPECT_EQ(ValuesOf(target), ValuesOf(source));
        EXPECT_EQ(ValuesOf(target).orientation, 7);
        // A source without a collection leaves the target without one too, in place of the one it
        // had. This has to be asked before anything else requests the target's formulas, since
        // that would create a new one.
        EXPECT_EQ(HoldsFormulas(target), c.sourceHolds);
        if (c.sourceHolds) {
            CComPtr<ITVOSectionAreaFormatConditionFormulas> got = FormulasOf(target);
            EXPECT_NE(got, targetBefore);
            // A shallow copy hands over the very same collection, while a deep one gives the
            // target an equal collection of its own.
            EXPECT_EQ(got == held, c.deep == VARIANT_FALSE);
            EXPECT_TRUE(Equal<ITVOConditionFormulas>(got, held));
            // Shared, a formula added through one shows through the other.
            EXPECT_EQ(held->put_InternalItem(voSectionAreaConditionFormulaTypeEnableSuppress, NewFormula(L"2")), S_OK);
            // The held collection now has two formulas. A deep copy made earlier still has one,
            // and a shared collection has both.
            EXPECT_EQ(CountOf(got), c.deep ? 1 : 2);
        }
        // Only the deep copy of a held collection differs by now, because the source gained a
        // formula after the copy. With none held, the compare creates an empty collection on each
        // side and finds them equal.
        EXPECT_EQ(Equal<I>(source, target), !(c.sourceHolds && c.deep));
    }
}

// A copy onto a format that holds other values replaces each of them, a NULL class name and
// cleared switches included.
TEST_F(SectionFormatTest, CopyOntoAFormatWithOtherValuesReplacesEveryMember) {
    struct Case {
        const char* name;
        // Functions and not finished objects, so that the shallow and the deep pass both start
        // from new formats.
        std::function<CComPtr<I>()> source, target;
    };
    // Differs from ChangedFormat in colour and class name only, so the copy has to replace values
    // that are neither defaults nor already right.
    const auto other = [] {
        CComPtr<I> f = ChangedFormat();
        EXPECT_EQ(f->put_BackgroundColor(0x00123456), S_OK);
        EXPECT_EQ(f->put_CssClass(CComBSTR(L"Other")), S_OK);
        return f;
    };
    const Case cases[] = {
        {"defaults onto a changed format", NewFormat, ChangedFormat},
        {"a changed format onto defaults", ChangedFormat, NewFormat},
        {"a changed format onto another", ChangedFormat, other},
    };
    for (const Case& c : cases) {
        for (VARIANT_BOOL deep : {VARIANT_FALSE, VARIANT_TRUE}) {
            SCOPED_TRACE(std::string(c.name) + (deep ? ", deep" : ", shallow"));
            CComPtr<I> source = c.source(), target = c.target();
            // The copy proves something only if the two differ beforehand, so this condition is
            // checked first.
            ASSERT_NE(ValuesOf(target), ValuesOf(source));
            ASSERT_EQ(source->CopyTo(target, deep), S_OK);
            // This check notices a NULL class name copied as an empty string, which the Equal
            // below would let pass.
            EXPECT_EQ(ValuesOf(target), ValuesOf(source));
            EXPECT_TRUE(Equal<I>(source, target));
        }
    }
}

TEST_F(SectionFormatTest, CloneAndContentReference) {
    CComPtr<I> source = ChangedFormat();
    EXPECT_EQ(FormulasOf(source)->put_InternalItem(voSectionAreaConditionFormulaTypeEnableUnderlaySection,
                                                   NewFormula(L"3")),
              S_OK);
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        CComPtr<I> clone;
        ASSERT_EQ(source->Clone(deep, &clone), S_OK);
        EXPECT_FALSE(SameObject(clone, source));
        EXPECT_TRUE(Equal<I>(clone, source));
        // A shallow clone shares the formula collection with its source, and a deep clone has its
        // own.
        EXPECT_EQ(FormulasOf(clone) == FormulasOf(source), deep == VARIANT_FALSE);
    }

    CComPtr<ISPersistXmlContentReference> ref;
    ASSERT_EQ(source->QueryInterface(IID_ISPersistXmlContentReference, reinterpret_cast<void**>(&ref)), S_OK);
    struct Case {
        const char* name;
        CComPtr<IUnknown> other;
        HRESULT hr;
        VARIANT_BOOL same;
    };
    CComPtr<I> copy;
    ASSERT_EQ(source->Clone(VARIANT_TRUE, &copy), S_OK);
    // Content is compared by value, so a separate but equal format counts as the same. An object
    // of another type is no error: the answer is S_FALSE with the result set to false.
    const Case cases[] = {
        {"equal format", CComPtr<IUnknown>(copy), S_OK, VARIANT_TRUE},
        {"new format", CComPtr<IUnknown>(NewFormat()), S_OK, VARIANT_FALSE},
        {"an area format", CComPtr<IUnknown>(Create<ITVOAreaFormat>(CLSID_AreaFormat)), S_FALSE, VARIANT_FALSE},
    };
    for (const Case& c : cases) {
        // Starts as true, so the false answers must really be written, the one that comes with
        // S_FALSE included.
        VARIANT_BOOL same = VARIANT_TRUE;
        EXPECT_EQ(ref->IsSameContent(c.other, &same), c.hr) << c.name;
        EXPECT_EQ(same, c.same) << c.name;
    }
    CComPtr<IUnknown> cloned;
    // CloneContent answers a plain IUnknown, so the format interface has to be queried from it.
    // The clone is a deep one: it equals the source but has a formula collection of its own.
    ASSERT_EQ(ref->CloneContent(&cloned), S_OK);
    CComPtr<I> clone;
    ASSERT_EQ(cloned->QueryInterface(IID_ITVOSectionFormat, reinterpret_cast<void**>(&clone)), S_OK);
    EXPECT_TRUE(Equal<I>(clone, source));
    EXPECT_NE(FormulasOf(clone), FormulasOf(source));
}

// ---------------------------------------------------------------- DOM path

TEST_F(SectionFormatTest, DomSaveWritesEveryMemberInOrder) {
    CComPtr<I> f = NewFormat();
    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(SaveInto(f, root), S_OK);
    EXPECT_EQ(VersionOf(root), L"2");
    // ConditionFormulas has its place in the order even though no collection is held here.
    EXPECT_EQ(ChildNames(root),
              (std::vector<std::wstring>{L"CssClass", L"BackColor", L"Suppress", L"NewPageAfter", L"NewPageBefore",
                                         L"KeepTogether", L"PrintAtBottomOfPage", L"ResetPageNumberAfter",
                                         L"SuppressIfBlank", L"UnderlaySection", L"ConditionFormulas",
                                         L"PageOrientation"}));
    // A NULL class name is saved as a nil element, which lets a load tell it from an empty one.
    // The default colour 0xFFFFFFFF is written as a signed 32-bit number and so becomes -1.
    EXPECT_EQ(ChildText(root, L"CssClass"), L"(nil)");
    EXPECT_EQ(ChildText(root, L"BackColor"), L"-1");
    for (const Switch& s : kSwitches) EXPECT_EQ(ChildText(root, s.element), s.byDefault ? L"true" : L"false");
    EXPECT_EQ(ChildText(root, L"PageOrientation"), L"Default");

    // An orientation without a tag is a NULL string.
    const struct {
        LONG orientation;
        ULONG flags;
        const wchar_t* written;
    } kCases[] = {
        {1, 0, L"Portrait"}, {2, PersistFlagOmitEmpty, L"Landscape"}, {7, 0, L"(nil)"}, {7, PersistFlagOmitEmpty, L"(missing)"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(f->put_PageOrientation(static_cast<VoPaperOrientationEnum>(c.orientation)), S_OK);
        CComPtr<IXMLDOMElement> element = NewRoot();
        ASSERT_EQ(SaveInto(f, element, c.flags), S_OK);
        EXPECT_EQ(ChildText(element, L"PageOrientation"), c.written) << c.orientation;
    }
}

TEST_F(SectionFormatTest, EmptyCollectionIsSavedAsNoCollectionOnBothPaths) {
    struct Case {
        const char* name;
        int formulas;  // -1: none held
        bool written;
    };
    const Case cases[] = {{"none held", -1, false}, {"empty", 0, false}, {"one formula", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CComPtr<I> f = NewFormat();
        // Asking for the collection is what creates it, so the count of 0 gives a held but empty
        // one, and -1 skips the call and leaves none.
        if (c.formulas >= 0) {
            CComPtr<ITVOSectionAreaFormatConditionFormulas> held = FormulasOf(f);
            for (int i = 0; i < c.formulas; ++i) EXPECT_EQ(held->put_InternalItem(i, NewFormula(L"4")), S_OK);
        }
        CComPtr<IXMLDOMElement> root;
        std::wstring sax;
        // A fatal failure inside the helper returns from the helper only. The wrapper stops this
        // test too, before it uses a root or a text that was never filled.
        ASSERT_NO_FATAL_FAILURE(SaveFormulasBothWays(f, c.written, root, sax));

        // Read back, the collection is held only when it had a formula.
        CComPtr<I> viaDom = NewFormat(), viaSax = NewFormat();
        ASSERT_EQ(LoadFrom(viaDom, Parse(XmlOf(root))), S_OK);
        ASSERT_EQ(SaxLoad(sax, viaSax), S_OK);
        for (I* loaded : {viaDom.p, viaSax.p}) {
            // The order of the two checks matters, because fetching the formulas to count them
            // would create a collection and hide that none was loaded.
            EXPECT_EQ(HoldsFormulas(loaded), c.written);
            EXPECT_EQ(CountOf(FormulasOf(loaded)), c.written ? 1 : 0);
        }
    }
}

TEST_F(SectionFormatTest, DomLoadOfMissingElementsSetsZeroFalseAndEmpty) {
    // Starts from a changed format with a formula, so that values set by the load can be told from
    // values it left alone.
    CComPtr<I> f = ChangedFormat();
    CComPtr<ITVOSectionAreaFormatConditionFormulas> held = FormulasOf(f);
    EXPECT_EQ(held->put_InternalItem(0, NewFormula(L"5")), S_OK);
    ASSERT_EQ(LoadFrom(f, Parse(L"<Root><NewPageBefore>TRUE</NewPageBefore></Root>")), S_OK);
    Values v = ValuesOf(f);
    // Index 2 is NewPageBefore, the one element present, and its upper-case TRUE is accepted. The
    // others turn false, KeepTogether included, although its default is true: a missing element
    // doesn't bring back the default.
    for (size_t i = 0; i < std::size(kSwitches); ++i)
        EXPECT_EQ(v.switches[i], i == 2 ? VARIANT_TRUE : VARIANT_FALSE) << kSwitches[i].element;
    EXPECT_EQ(v.color, 0u);
    EXPECT_EQ(v.css, L"");
    EXPECT_EQ(v.orientation, 2);  // no text: kept
    // The missing element also drops the collection the format held before the load.
    EXPECT_FALSE(HoldsFormulas(f));
}

TEST_F(SectionFormatTest, OrientationLoadsOnlyFromAnExactTagOnBothPaths) {
    struct Case {
        const char* what;
        const wchar_t* element;  // nullptr: none
        // The starting value 1 is none of the loadable results 0 and 2, so a tag that was ignored
        // can be told from one that was read. Letter case counts, and the number 2 is not taken as
        // Landscape.
        LONG loaded;             // from a value of 1 before the load
    };
    const Case cases[] = {
        {"Landscape", L"<PageOrientation>Landscape</PageOrientation>", 2},
        {"Default", L"<PageOrientation>Default</PageOrientation>", 0},
        {"lower case", L"<PageOrientation>landscape</PageOrientation>", 1},
        {"no tag", L"<PageOrientation>Sideways</PageOrientation>", 1},
        {"a number", L"<PageOrientation>2</PageOrientation>", 1},
        {"missing", nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring body = c.element ? c.element : L"";
        CComPtr<I> viaDom = NewFormat(), viaSax = NewFormat();
        for (I* f : {viaDom.p, viaSax.p}) EXPECT_EQ(f->put_PageOrientation(voPaperOrientationPortrait), S_OK);
        ASSERT_EQ(LoadFrom(viaDom, Parse(L"<Root>" + body + L"</Root>")), S_OK);
        ASSERT_EQ(SaxLoad(SaxDocument(L"VireoRuvozov.SectionFormat", body), viaSax), S_OK);
        EXPECT_EQ(ValuesOf(viaDom).orientation, c.loaded);
        EXPECT_EQ(ValuesOf(viaSax).orientation, c.loaded);
    }
}

TEST_F(SectionFormatTest, DomLoadFailsOnAColourThatIsNoNumber) {
    CComPtr<I> f = NewFormat();
    // Text that isn't a number fails the load before the colour is stored. It keeps its default
    // and doesn't become 0, as it would with the element missing.
    EXPECT_TRUE(FAILED(LoadFrom(f, Parse(L"<Root><CssClass>a</CssClass><BackColor>red</BackColor></Root>"))));
    EXPECT_EQ(ValuesOf(f).color, 0xFFFFFFFFu);
}

// ---------------------------------------------------------------- both paths

TEST_F(SectionFormatTest, BothPathsRoundTripEveryMember) {
    CComPtr<I> source = ChangedFormat();
    EXPECT_EQ(FormulasOf(source)->put_InternalItem(voSectionAreaConditionFormulaTypeEnableNewPageAfter,
                                                   NewFormula(L"{t.b} > 1")),
              S_OK);
    CComPtr<I> viaDom = NewFormat();
    ASSERT_EQ(DomRoundTrip(source, viaDom), S_OK);
    EXPECT_TRUE(Equal<I>(viaDom, source));
    // Checked besides Equal because it also sees the difference between a NULL and an empty class
    // name.
    EXPECT_EQ(ValuesOf(viaDom), ValuesOf(source));

    const std::wstring xml = SaxSave(source);
    size_t at = 0;
    // The names are given without their closing bracket, so an attribute on the element doesn't
    // matter. The last entry includes its text and so checks the tag as well as the position.
    for (const wchar_t* name : {L"<CssClass", L"<BackColor", L"<Suppress", L"<KeepTogether", L"<UnderlaySection",
                                L"<ConditionFormulas", L"<PageOrientation>Landscape"}) {
        const size_t found = xml.find(name);
        EXPECT_NE(found, std::wstring::npos) << std::string(xml.begin(), xml.end());
        EXPECT_GE(found, at);
        at = found;
    }
    CComPtr<I> viaSax = NewFormat();
    ASSERT_EQ(SaxLoad(xml, viaSax), S_OK);
    EXPECT_TRUE(Equal<I>(viaSax, source));
    EXPECT_EQ(ValuesOf(viaSax), ValuesOf(source));

    // The defaults come back too, the colour written as -1 on both paths.
    CComPtr<I> fresh = NewFormat();
    const std::wstring freshXml = SaxSave(fresh);
    EXPECT_NE(freshXml.find(L"<BackColor>-1</BackColor>"), std::wstring::npos)
        << std::string(freshXml.begin(), freshXml.end());
    // The targets start with other values, so the defaults can only be there afterwards if the
    // load has set them. That includes the class name, which must go from a text back to NULL.
    CComPtr<I> freshViaDom = ChangedFormat(), freshViaSax = ChangedFormat();
    ASSERT_EQ(DomRoundTrip(fresh, freshViaDom), S_OK);
    ASSERT_EQ(SaxLoad(freshXml, freshViaSax), S_OK);
    for (I* loaded : {freshViaDom.p, freshViaSax.p}) {
        EXPECT_EQ(ValuesOf(loaded).color, 0xFFFFFFFFu);
        EXPECT_EQ(ValuesOf(loaded).css, L"(null)");
        EXPECT_TRUE(Equal<I>(loaded, fresh));
    }
}

TEST_F(SectionFormatTest, SaxLoadSetsOnlyWhatArrives) {
    CComPtr<I> f = NewFormat();
    ASSERT_EQ(SaxLoad(SaxDocument(L"VireoRuvozov.SectionFormat",
                                  L"<Suppress>true</Suppress><CssClass>row</CssClass>"),
                      f),
              S_OK);
    // Members without an element keep what they had: the colour stays 0xFFFFFFFF here, where the
    // DOM path would set it to 0, and KeepTogether stays on where the DOM path would turn it off.
    Values v = ValuesOf(f);
    EXPECT_EQ(v.color, 0xFFFFFFFFu);
    EXPECT_EQ(v.switches[0], VARIANT_TRUE);
    EXPECT_EQ(v.switches[3], VARIANT_TRUE);  // KeepTogether keeps its default
    EXPECT_EQ(v.css, L"row");
}

}  // namespace
}  // namespace layout_test
