// The area format and the group area format: the shared settings of both classes, the group's
// own, the lazily created formula collection, copy and compare between the two classes, and
// both persistence paths.
#include <functional>

#include "layout_test_support.h"

namespace layout_test {
namespace {

using AreaFormatTest = LayoutTest;
using F = ITVOAreaFormat;
using G = ITVOGroupAreaFormat;

using Switch = FlagSwitch<F>;
// The shared switches in the order of the saved elements; only Suppress is set when new.
const Switch kSwitches[] = {
    {L"Suppress", &F::get_EnableSuppress, &F::put_EnableSuppress},
    {L"NewPageAfter", &F::get_EnableNewPageAfter, &F::put_EnableNewPageAfter},
    {L"NewPageBefore", &F::get_EnableNewPageBefore, &F::put_EnableNewPageBefore},
    {L"KeepTogether", &F::get_EnableKeepTogether, &F::put_EnableKeepTogether},
    {L"ResetPageNumberAfter", &F::get_EnableResetPageNumberAfter, &F::put_EnableResetPageNumberAfter},
    {L"PrintAtBottomOfPage", &F::get_EnablePrintAtBottomOfPage, &F::put_EnablePrintAtBottomOfPage},
    {L"Hide", &F::get_EnableHideForDrillDown, &F::put_EnableHideForDrillDown},
    {L"EnableClampPageFooter", &F::get_EnableClampPageFooter, &F::put_EnableClampPageFooter},
};
// Gives the value a new format has for this switch, true for the first row of kSwitches and false
// for the rest. Suppress must therefore stay the first row.
bool DefaultOf(const Switch& s) { return s.get == kSwitches[0].get; }

// The shared members but the formulas, as the getters answer them.
struct Base {
    // One value for each row of kSwitches, in the same order, so index 3 is KeepTogether and index
    // 6 is Hide. Tests that spell out a whole vector rely on this.
    std::vector<VARIANT_BOOL> switches;
    LONG records = 0;
    bool operator==(const Base&) const = default;
};
// Reads through the getters alone and doesn't ask for the formulas, so taking a snapshot doesn't
// create a collection.
Base BaseOf(F* f) {
    Base b;
    for (const Switch& s : kSwitches) b.switches.push_back(SwitchOf(f, s));
    EXPECT_EQ(f->get_VisibleRecordNumberPerPage(&b.records), S_OK);
    return b;
}

// The group's own members.
struct Group {
    // The zeros equal VARIANT_FALSE, so a getter that fails leaves a defined value behind.
    VARIANT_BOOL repeatHeader = 0, keepTogether = 0;
    LONG groups = 0;
    bool operator==(const Group&) const = default;
};
Group GroupOf(G* g) {
    Group v;
    EXPECT_EQ(g->get_EnableRepeatGroupHeader(&v.repeatHeader), S_OK);
    EXPECT_EQ(g->get_EnableKeepGroupTogether(&v.keepTogether), S_OK);
    EXPECT_EQ(g->get_VisibleGroupNumberPerPage(&v.groups), S_OK);
    return v;
}
// Hands the flags on as given, so a test can pass 1 or -3 and see what the setter makes of it.
void SetGroup(G* g, VARIANT_BOOL repeatHeader, VARIANT_BOOL keepTogether, LONG groups) {
    EXPECT_EQ(g->put_EnableRepeatGroupHeader(repeatHeader), S_OK);
    EXPECT_EQ(g->put_EnableKeepGroupTogether(keepTogether), S_OK);
    EXPECT_EQ(g->put_VisibleGroupNumberPerPage(groups), S_OK);
}

// The table of these rows lets one test body run on both classes. The class name is both what the
// object must answer and what the SAX documents are written with.
struct FormatClass {
    const char* name;
    const CLSID* clsid;
    const wchar_t* className;
};
// NewPlain takes the first row by its index, so the plain format has to stay in front.
const FormatClass kClasses[] = {
    {"area format", &CLSID_AreaFormat, L"VireoRuvozov.AreaFormat"},
    {"group area format", &CLSID_GroupAreaFormat, L"VireoRuvozov.GroupAreaFormat"},
};

// Asks for the shared interface from either class. Tests that need the group's own members query
// for ITVOGroupAreaFormat and take success as the sign of a group format.
CComPtr<F> NewFormat(const FormatClass& c) { return LoadedModuleTest::Create<F>(*c.clsid); }
CComPtr<F> NewPlain() { return NewFormat(kClasses[0]); }
CComPtr<G> NewGroup() { return LoadedModuleTest::Create<G>(CLSID_GroupAreaFormat); }

// Every shared member away from its default.
void ChangeBase(F* f, LONG records = -25) {
    // Suppress goes to false and the other switches to true, the opposite of a new format, so a
    // member that gets lost on the way shows up as its default.
    for (const Switch& s : kSwitches) SetSwitch(f, s, DefaultOf(s) ? VARIANT_FALSE : VARIANT_TRUE);
    EXPECT_EQ(f->put_VisibleRecordNumberPerPage(records), S_OK);
}

// The getter creates a missing collection, so this call changes the format. Where a test wants to
// know whether one is held, it has to probe with the two functions below first.
CComPtr<ITVOSectionAreaFormatConditionFormulas> FormulasOf(F* f) { return ChildOf(f, &F::get_ConditionFormulas); }

// Whether a collection is held, probed with a plain format (a group format copies only into a
// group format). Leaves f holding a collection.
bool HoldsFormulas(F* f) { return HandsOverItsChild(f, NewPlain().p, &F::get_ConditionFormulas); }
// Needs a group format as its probe, because CopyTo from a group format to a plain one fails with
// E_NOINTERFACE.
bool GroupHoldsFormulas(G* g) { return HandsOverItsChild<F>(g, NewGroup().p, &F::get_ConditionFormulas); }

TEST_F(AreaFormatTest, NewFormatsAreSuppressedAndNothingElse) {
    for (const FormatClass& c : kClasses) {
        SCOPED_TRACE(c.name);
        CComPtr<F> f = NewFormat(c);
        ASSERT_TRUE(f);
        Base b = BaseOf(f);
        for (size_t i = 0; i < std::size(kSwitches); ++i)
            EXPECT_EQ(b.switches[i], DefaultOf(kSwitches[i]) ? VARIANT_TRUE : VARIANT_FALSE) << kSwitches[i].element;
        EXPECT_EQ(b.records, 0);
        ExpectSwitchesRefuseNullOut(f.p, kSwitches);
        EXPECT_EQ(f->get_VisibleRecordNumberPerPage(nullptr), E_POINTER);
        com_test::ExpectClassName(f, c.className);
    }
    CComPtr<G> g = NewGroup();
    EXPECT_EQ(GroupOf(g), (Group{VARIANT_FALSE, VARIANT_FALSE, 0}));
    EXPECT_EQ(g->get_EnableRepeatGroupHeader(nullptr), E_POINTER);
    EXPECT_EQ(g->get_EnableKeepGroupTogether(nullptr), E_POINTER);
    EXPECT_EQ(g->get_VisibleGroupNumberPerPage(nullptr), E_POINTER);
    // The probes get fresh formats, on which no getter has run yet, so they show that a format
    // starts without a collection.
    EXPECT_FALSE(HoldsFormulas(NewPlain()));
    EXPECT_FALSE(GroupHoldsFormulas(NewGroup()));
}

TEST_F(AreaFormatTest, AnswersItsInterfacesInOrder) {
    EXPECT_EQ(SupportedIIDs(NewPlain()),
              (std::vector<IID>{IID_ITVOAreaFormat, IID_IDispatch, IID_IVOSAXEventHandler, IID_IVOXmlSerialize,
                                IID_ISPersistXml, IID_ISPersistXmlContentReference, IID_IMarshal, IID_ITVOObject}));
    // The vectors are compared with their order. The group format lists nine interfaces to the
    // plain one's eight, has IDispatch in front and puts its own interface ahead of the shared
    // one.
    EXPECT_EQ(SupportedIIDs(NewGroup()),
              (std::vector<IID>{IID_IDispatch, IID_ITVOGroupAreaFormat, IID_ITVOAreaFormat, IID_IVOSAXEventHandler,
                                IID_IVOXmlSerialize, IID_ISPersistXml, IID_ISPersistXmlContentReference,
                                IID_IMarshal, IID_ITVOObject}));
    for (const FormatClass& c : kClasses) {
        CComPtr<ISupportErrorInfo> support;
        EXPECT_EQ(NewFormat(c)->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)),
                  E_NOINTERFACE)
            << c.name;
    }
    CComPtr<G> unused;
    // Other tests here tell the two classes apart by this query, so a plain format that answered
    // it would send them down the group's branch.
    EXPECT_EQ(NewPlain()->QueryInterface(IID_ITVOGroupAreaFormat, reinterpret_cast<void**>(&unused)), E_NOINTERFACE);
}

TEST_F(AreaFormatTest, SettersStoreWithoutChecksAndReservedMethodsDoNothing) {
    for (const FormatClass& c : kClasses) {
        SCOPED_TRACE(c.name);
        CComPtr<F> f = NewFormat(c);
        ExpectSwitchesStoreAnyFlag(f.p, kSwitches);
        // The lowest value is written as a difference because 2147483648 doesn't fit an int; a
        // wider literal would also give the braced list mixed types, which doesn't compile.
        for (LONG records : {-1, 2147483647, -2147483647 - 1, 30}) {
            EXPECT_EQ(f->put_VisibleRecordNumberPerPage(records), S_OK);
            EXPECT_EQ(BaseOf(f).records, records);
        }
        // Taken after the loops above, when the record number is 30, so a reserved method that
        // reset it would be noticed.
        const Base before = BaseOf(f);
        for (auto reserved : {&F::reserved9, &F::reserved8, &F::reserved7, &F::reserved6, &F::reserved5,
                              &F::reserved4, &F::reserved3, &F::reserved2, &F::reserved1, &F::reserved0})
            EXPECT_EQ((f->*reserved)(), S_OK);
        EXPECT_EQ(BaseOf(f), before);
    }
    CComPtr<G> g = NewGroup();
    // Any nonzero flag reads back as VARIANT_TRUE, here from 1 and from -3, while the number -40
    // is stored unchanged.
    SetGroup(g, 1, -3, -40);
    EXPECT_EQ(GroupOf(g), (Group{VARIANT_TRUE, VARIANT_TRUE, -40}));
}

TEST_F(AreaFormatTest, FormulaCollectionIsCreatedOnFirstGetEvenForANullOut) {
    for (const FormatClass& c : kClasses) {
        SCOPED_TRACE(c.name);
        CComPtr<F> f = NewFormat(c);
        // The refused call comes first on purpose: the helper then works on the same format and
        // shows that it still hands out and replaces its collection properly.
        EXPECT_EQ(f->get_ConditionFormulas(nullptr), E_POINTER);
        ExpectChildKeptReplacedAndRemade(f.p, &F::get_ConditionFormulas, &F::put_ConditionFormulas,
                                         CLSID_SectionAreaFormatConditionFormulas);
    }
}

TEST_F(AreaFormatTest, FailedCreationAnswersItsOwnCodeWithoutErrorInfo) {
    // Each element takes its own reference before the temporary smart pointer releases its one, so
    // the group format outlives the expression that made it.
    CComPtr<F> formats[] = {NewPlain(), NewGroup().p};
    // Only the collection's class goes away. The formats can still be created below, since they
    // make their collection on demand and not at their own creation.
    Revoke(CLSID_SectionAreaFormatConditionFormulas);
    for (F* f : formats) {
        const HRESULT hr = ExpectChildCreationFails(f, &F::get_ConditionFormulas);
        VARIANT_BOOL equal = VARIANT_TRUE;
        // Comparing needs both collections, so it fails with the very code the getter gave instead
        // of answering unequal. The partner is of the same class, or a group format would be
        // compared with a plain one.
        EXPECT_EQ(f->Equals(f == formats[0] ? NewPlain().p : static_cast<F*>(NewGroup().p), &equal), hr);
    }
}

TEST_F(AreaFormatTest, CompareTakesEverySharedMemberAndCreatesBothCollections) {
    for (const FormatClass& c : kClasses) {
        SCOPED_TRACE(c.name);
        CComPtr<F> a = NewFormat(c), b = NewFormat(c);
        EXPECT_TRUE(Equal<F>(a, b));
        EXPECT_NE(FormulasOf(a), nullptr);

        // Each case changes one member of one of two equal formats, so an unequal answer can be
        // put down to that member.
        struct Case {
            std::string what;
            std::function<void(F*)> change;
        };
        // The number -24 is one off the -25 that ChangeBase sets. The formula case leaves all
        // switches and numbers alike and differs in the collection's content alone.
        std::vector<Case> cases = {
            {"VisibleRecordNumberPerPage", [](F* f) { f->put_VisibleRecordNumberPerPage(-24); }},
            {"a formula",
             [](F* f) {
                 FormulasOf(f)->put_InternalItem(voSectionAreaConditionFormulaTypeEnableHideForDrillDown,
                                                 NewFormula(L"1"));
             }},
        };
        // ChangeBase has moved each switch away from its default, so these cases put one back:
        // Suppress from false to true, the others from true to false. The lambda copies s, as it
        // runs after this loop is over.
        for (const Switch& s : kSwitches)
            cases.push_back({std::string(s.element, s.element + std::wcslen(s.element)),
                             [s](F* f) { SetSwitch(f, s, DefaultOf(s) ? VARIANT_TRUE : VARIANT_FALSE); }});
        for (const Case& k : cases) {
            CComPtr<F> x = NewFormat(c), y = NewFormat(c);
            ChangeBase(x);
            ChangeBase(y);
            // Checked before the change as well, since otherwise formats that differed from the
            // start would pass the two checks below.
            EXPECT_TRUE(Equal<F>(x, y)) << k.what;
            k.change(y);
            EXPECT_FALSE(Equal<F>(x, y)) << k.what;
            // Asked from both sides, because each object runs its own comparison.
            EXPECT_FALSE(Equal<F>(y, x)) << k.what;
        }
        com_test::ExpectCompareRefusesNull(a, b);
        EXPECT_EQ(a->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
    }
    // The group's own members count between group formats.
    const struct {
        // Each row differs from the values set on x in one member; the last differs in nothing but
        // the sign, 3 against -3.
        const char* what;
        Group other;
    } kGroupCases[] = {
        {"RepeatGroupHeader", {VARIANT_FALSE, VARIANT_TRUE, -3}},
        {"KeepGroupTogether", {VARIANT_TRUE, VARIANT_FALSE, -3}},
        {"VisibleGroupNumberPerPage", {VARIANT_TRUE, VARIANT_TRUE, 3}},
    };
    for (const auto& k : kGroupCases) {
        CComPtr<G> x = NewGroup(), y = NewGroup();
        SetGroup(x, VARIANT_TRUE, VARIANT_TRUE, -3);
        SetGroup(y, k.other.repeatHeader, k.other.keepTogether, k.other.groups);
        // The call goes through the shared interface, yet the group's own members still count.
        EXPECT_FALSE(Equal<F>(x, y)) << k.what;
        // Putting the values back makes the two equal again, so the difference came from the one
        // member. The 1 is stored as VARIANT_TRUE and compares equal to it.
        SetGroup(y, VARIANT_TRUE, 1, -3);
        EXPECT_TRUE(Equal<F>(x, y)) << k.what;
    }
}

// A plain format meets a group format through the shared members only; a group format refuses
// a plain one.
TEST_F(AreaFormatTest, PlainAndGroupFormatsMeetThroughTheSharedMembers) {
    CComPtr<F> plain = NewPlain();
    ChangeBase(plain, -9);
    CComPtr<G> group = NewGroup();
    SetGroup(group, VARIANT_TRUE, VARIANT_TRUE, 6);

    // The shared members are overwritten and the group's own ones stay, so the count is still 6
    // afterwards.
    ASSERT_EQ(plain->CopyTo(group, VARIANT_TRUE), S_OK);
    EXPECT_EQ(BaseOf(group), BaseOf(plain));
    EXPECT_EQ(GroupOf(group), (Group{VARIANT_TRUE, VARIANT_TRUE, 6}));

    CComPtr<F> target = NewPlain();
    // Kept to show that a refused copy, deep or shallow, leaves the target's shared members as
    // they were.
    const Base targetBefore = BaseOf(target);
    EXPECT_EQ(group->CopyTo(target, VARIANT_TRUE), E_NOINTERFACE);
    EXPECT_EQ(group->CopyTo(target, VARIANT_FALSE), E_NOINTERFACE);
    EXPECT_EQ(BaseOf(target), targetBefore);

    struct Case {
        const char* what;
        // Plain pointers without a reference of their own; plain and group outlive the table.
        F* self;
        F* other;
        bool equal;
    };
    // The answer depends on who is asked: the plain format finds the group equal after the copy
    // above, while the group format, asked about the plain one, says no.
    const Case cases[] = {
        {"plain with group of the same shared members", plain, group, true},
        {"group with plain", group, plain, false},
        {"group with itself", group, group, true},
    };
    for (const Case& c : cases) EXPECT_EQ(Equal<F>(c.self, c.other), c.equal) << c.what;

    for (F* self : {plain.p, static_cast<F*>(group.p)}) {
        CComPtr<ISPersistXmlContentReference> ref;
        ASSERT_EQ(self->QueryInterface(IID_ISPersistXmlContentReference, reinterpret_cast<void**>(&ref)), S_OK);
        // Starts as true, so the false expected below must have been written by the call.
        VARIANT_BOOL same = VARIANT_TRUE;
        // Asked in both directions, each with the other format as argument. Even the plain format
        // says no here, although Equals said yes for the same pair.
        EXPECT_EQ(ref->IsSameContent(self == plain.p ? static_cast<F*>(group.p) : plain.p, &same), S_OK);
        EXPECT_EQ(same, VARIANT_FALSE);
    }
    // Through ITVOObject the same holds.
    CComPtr<ITVOObject> asObject;
    ASSERT_EQ(group->QueryInterface(IID_ITVOObject, reinterpret_cast<void**>(&asObject)), S_OK);
    CComPtr<ITVOObject> plainObject;
    ASSERT_EQ(plain->QueryInterface(IID_ITVOObject, reinterpret_cast<void**>(&plainObject)), S_OK);
    EXPECT_EQ(asObject->CopyTo(plainObject, VARIANT_TRUE), E_NOINTERFACE);
    CComPtr<ITVOObject> clone;
    // The clone answers the group's interface, so cloning through the general interface keeps the
    // class and doesn't fall back to a plain format.
    ASSERT_EQ(asObject->Clone(VARIANT_TRUE, &clone), S_OK);
    CComPtr<G> groupClone;
    EXPECT_EQ(clone->QueryInterface(IID_ITVOGroupAreaFormat, reinterpret_cast<void**>(&groupClone)), S_OK);
}

TEST_F(AreaFormatTest, CopyPassesEveryMemberAndTheCollectionAsHeld) {
    for (const FormatClass& k : kClasses) {
        for (const HeldChildCopy& c : kHeldChildCopies) {
            SCOPED_TRACE(std::string(k.name) + ", " + c.name);
            CComPtr<F> source = NewFormat(k);
            ChangeBase(source);
            CComPtr<G> sourceGroup;
            // Stays null for a plain format, and the same pointer decides further down whether the
            // group's members are compared.
            if (SUCCEEDED(source->QueryInterface(IID_ITVOGroupAreaFormat, reinterpret_cast<void**>(&sourceGroup))))
                SetGroup(sourceGroup, VARIANT_TRUE, VARIANT_FALSE, -12);
            CComPtr<ITVOSectionAreaFormatConditionFormulas> held;
            // In the other cases the source's getter must not be called yet, as it would create
            // the very collection that should be missing.
            if (c.sourceHolds) {
                held = FormulasOf(source);
                EXPECT_EQ(held->put_InternalItem(voSectionAreaConditionFormulaTypeRecordNumberPerPage, NewFormula(L"5")),
                          S_OK);
            }
            CComPtr<F> target = NewFormat(k);
            // The target gets a collection of its own so that the copy has something to replace.
            // Holding on to it also keeps its address from being reused, which the inequality
            // check below depends on.
            CComPtr<ITVOSectionAreaFormatConditionFormulas> targetBefore = FormulasOf(target);
            ASSERT_EQ(source->CopyTo(target, c.deep), S_OK);
            EXPECT_EQ(BaseOf(target), BaseOf(source));
            if (sourceGroup) {
                CComPtr<G> targetGroup;
                ASSERT_EQ(target->QueryInterface(IID_ITVOGroupAreaFormat, reinterpret_cast<void**>(&targetGroup)), S_OK);
                EXPECT_EQ(GroupOf(targetGroup), GroupOf(sourceGroup));
            }
            // If the copy left the target without a collection, this getter makes a new one, which
            // is why the count of 0 is expected when the source held none.
            CComPtr<ITVOSectionAreaFormatConditionFormulas> got = FormulasOf(target);
            EXPECT_NE(got, targetBefore);
            if (c.sourceHolds) {
                // A shallow copy shares the source's collection object, a deep one gets another
                // object with equal content.
                EXPECT_EQ(got == held, c.deep == VARIANT_FALSE);
                EXPECT_TRUE(Equal<ITVOConditionFormulas>(got, held));
                // Shared, a formula added through one shows through the other.
                EXPECT_EQ(held->put_InternalItem(voSectionAreaConditionFormulaTypeEnableSuppress, NewFormula(L"6")),
                          S_OK);
                // The source's collection has two formulas by now. A deep copy was made when there
                // was one and still counts 1; a shared collection shows both.
                EXPECT_EQ(CountOf(got), c.deep ? 1 : 2);
            } else {
                EXPECT_EQ(CountOf(got), 0);
            }
            // The formula added after the copy makes the pair unequal when the collection was
            // copied deep. In the other cases both sides share one or have empty ones.
            EXPECT_EQ(Equal<F>(source, target), !(c.sourceHolds && c.deep));

            CComPtr<F> clone;
            // Made after the comparison above, which gives the source a collection if it had none.
            // A shallow clone can then share it in all cases; without that, the two getters below
            // would each create their own.
            ASSERT_EQ(source->Clone(c.deep, &clone), S_OK);
            EXPECT_FALSE(SameObject(clone, source));
            EXPECT_TRUE(Equal<F>(clone, source));
            EXPECT_EQ(FormulasOf(clone) == FormulasOf(source), c.deep == VARIANT_FALSE);
        }
    }
}

// ---------------------------------------------------------------- DOM path

const std::vector<std::wstring> kBaseElements = {
    L"Suppress",   L"NewPageAfter",      L"NewPageBefore",        L"KeepTogether",
    L"ResetPageNumberAfter", L"PrintAtBottomOfPage", L"Hide", L"ConditionFormulas",
    L"VisibleRecordNumberPerPage", L"EnableClampPageFooter"};

TEST_F(AreaFormatTest, DomSaveWritesEveryMemberInOrder) {
    for (const FormatClass& c : kClasses) {
        SCOPED_TRACE(c.name);
        CComPtr<IXMLDOMElement> root = NewRoot();
        // A new format holds no collection, yet ConditionFormulas is among the expected names: the
        // element is written either way.
        ASSERT_EQ(SaveInto(NewFormat(c), root), S_OK);
        EXPECT_EQ(VersionOf(root), L"2");
        std::vector<std::wstring> expected = kBaseElements;
        // Comparing addresses is enough, because the table stores this same address. The group's
        // elements follow the whole shared list.
        if (c.clsid == &CLSID_GroupAreaFormat)
            expected.insert(expected.end(), {L"RepeatGroupHeader", L"KeepGroupTogether", L"VisibleGroupNumberPerPage"});
        EXPECT_EQ(ChildNames(root), expected);
        for (const Switch& s : kSwitches) EXPECT_EQ(ChildText(root, s.element), DefaultOf(s) ? L"true" : L"false");
        EXPECT_EQ(ChildText(root, L"VisibleRecordNumberPerPage"), L"0");
    }
}

TEST_F(AreaFormatTest, EmptyCollectionIsSavedAsNoCollectionOnBothPaths) {
    struct Case {
        const char* name;
        int formulas;  // -1: none held
        bool written;
    };
    // A held but empty collection has to come out like none at all, so it doesn't survive a round
    // trip as an object; two formulas do.
    const Case cases[] = {{"none held", -1, false}, {"empty", 0, false}, {"two formulas", 2, true}};
    for (const FormatClass& k : kClasses) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(k.name) + ", " + c.name);
            CComPtr<F> f = NewFormat(k);
            // With -1 the getter isn't called at all; with 0 it is, which creates a collection
            // that stays empty.
            if (c.formulas >= 0) {
                CComPtr<ITVOSectionAreaFormatConditionFormulas> held = FormulasOf(f);
                for (int i = 0; i < c.formulas; ++i) EXPECT_EQ(held->put_InternalItem(i, NewFormula(L"7")), S_OK);
            }
            CComPtr<IXMLDOMElement> root;
            std::wstring sax;
            // A failed assertion inside the helper leaves just the helper, so the wrapper is
            // needed to stop before root and sax are used unfilled.
            ASSERT_NO_FATAL_FAILURE(SaveFormulasBothWays(f, c.written, root, sax));

            CComPtr<F> viaDom = NewFormat(k), viaSax = NewFormat(k);
            ASSERT_EQ(LoadFrom(viaDom, Parse(XmlOf(root))), S_OK);
            ASSERT_EQ(SaxLoad(sax, viaSax), S_OK);
            // Whether a collection is held is asked before the count, since the getter used for
            // counting would create one. The probe has to match the class, hence the query.
            for (F* loaded : {viaDom.p, viaSax.p}) {
                CComPtr<G> asGroup;
                const bool holds = SUCCEEDED(loaded->QueryInterface(IID_ITVOGroupAreaFormat,
                                                                    reinterpret_cast<void**>(&asGroup)))
                                       ? GroupHoldsFormulas(asGroup)
                                       : HoldsFormulas(loaded);
                EXPECT_EQ(holds, c.written);
                EXPECT_EQ(CountOf(FormulasOf(loaded)), c.written ? 2 : 0);
            }
        }
    }
}

// Along the DOM path a missing element loads false or 0; along the SAX path it keeps its value.
TEST_F(AreaFormatTest, MissingElementsLoadFalseOnTheDomPathAndKeepTheirValueOnTheSaxPath) {
    for (const FormatClass& c : kClasses) {
        SCOPED_TRACE(c.name);
        // The case of the letters doesn't matter, so tRuE loads as true; yes isn't taken for true
        // and loads as false.
        const std::wstring body = L"<KeepTogether>tRuE</KeepTogether><Hide>yes</Hide>";
        CComPtr<F> viaDom = NewFormat(c), viaSax = NewFormat(c);
        // Both formats start from values that neither a new format nor the document has, so a
        // member that was reset can be told from one that was kept.
        for (F* f : {viaDom.p, viaSax.p}) {
            EXPECT_EQ(f->put_VisibleRecordNumberPerPage(8), S_OK);
            EXPECT_EQ(f->put_EnableHideForDrillDown(VARIANT_TRUE), S_OK);
            CComPtr<G> g;
            if (SUCCEEDED(f->QueryInterface(IID_ITVOGroupAreaFormat, reinterpret_cast<void**>(&g))))
                SetGroup(g, VARIANT_TRUE, VARIANT_TRUE, 4);
        }
        ASSERT_EQ(LoadFrom(viaDom, Parse(L"<Root>" + body + L"</Root>")), S_OK);
        Base dom = BaseOf(viaDom);
        // KeepTogether at index 3 is the one switch left on. Suppress is missing from the document
        // and loads as false, although a new format has it set.
        EXPECT_EQ(dom.switches, (std::vector<VARIANT_BOOL>{0, 0, 0, VARIANT_TRUE, 0, 0, 0, 0}));
        EXPECT_EQ(dom.records, 0);

        ASSERT_EQ(SaxLoad(SaxDocument(c.className, L"<KeepTogether>true</KeepTogether>"), viaSax), S_OK);
        Base sax = BaseOf(viaSax);
        // Suppress at index 0 keeps its value from creation and Hide at index 6 the one set above;
        // KeepTogether comes from the document.
        EXPECT_EQ(sax.switches, (std::vector<VARIANT_BOOL>{VARIANT_TRUE, 0, 0, VARIANT_TRUE, 0, 0, VARIANT_TRUE, 0}));
        EXPECT_EQ(sax.records, 8);

        CComPtr<G> domGroup, saxGroup;
        if (SUCCEEDED(viaDom->QueryInterface(IID_ITVOGroupAreaFormat, reinterpret_cast<void**>(&domGroup)))) {
            ASSERT_EQ(viaSax->QueryInterface(IID_ITVOGroupAreaFormat, reinterpret_cast<void**>(&saxGroup)), S_OK);
            EXPECT_EQ(GroupOf(domGroup), (Group{VARIANT_FALSE, VARIANT_FALSE, 0}));
            EXPECT_EQ(GroupOf(saxGroup), (Group{VARIANT_TRUE, VARIANT_TRUE, 4}));
        }
    }
}

TEST_F(AreaFormatTest, BothPathsRoundTripEveryMemberNegativeNumbersIncluded) {
    for (const FormatClass& c : kClasses) {
        SCOPED_TRACE(c.name);
        CComPtr<F> source = NewFormat(c);
        // The lowest LONG has no positive counterpart, so a path that lost the sign or converted
        // the digits before negating them would not bring it back.
        ChangeBase(source, -2147483647 - 1);
        CComPtr<G> sourceGroup;
        if (SUCCEEDED(source->QueryInterface(IID_ITVOGroupAreaFormat, reinterpret_cast<void**>(&sourceGroup))))
            SetGroup(sourceGroup, VARIANT_TRUE, VARIANT_FALSE, -77);
        EXPECT_EQ(FormulasOf(source)->put_InternalItem(voSectionAreaConditionFormulaTypeEnableClampPageFooter,
                                                       NewFormula(L"{t.c} = 0")),
                  S_OK);

        CComPtr<F> viaDom = NewFormat(c);
        ASSERT_EQ(DomRoundTrip(source, viaDom), S_OK);
        const std::wstring xml = SaxSave(source);
        size_t at = 0;
        for (const std::wstring& name : kBaseElements) {
            // The search starts at the beginning each time, so an element written too early is
            // found before at and fails the order check.
            const size_t found = xml.find(L"<" + name);
            EXPECT_NE(found, std::wstring::npos) << std::string(name.begin(), name.end());
            EXPECT_GE(found, at);
            at = found;
        }
        CComPtr<F> viaSax = NewFormat(c);
        ASSERT_EQ(SaxLoad(xml, viaSax), S_OK);
        for (F* loaded : {viaDom.p, viaSax.p}) {
            EXPECT_TRUE(Equal<F>(loaded, source));
            EXPECT_EQ(BaseOf(loaded), BaseOf(source));
            // Compared with the literal too, so the check doesn't rest on the source's getter
            // alone.
            EXPECT_EQ(BaseOf(loaded).records, -2147483647 - 1);
            EXPECT_EQ(CountOf(FormulasOf(loaded)), 1);
            if (sourceGroup) {
                CComPtr<G> g;
                ASSERT_EQ(loaded->QueryInterface(IID_ITVOGroupAreaFormat, reinterpret_cast<void**>(&g)), S_OK);
                EXPECT_EQ(GroupOf(g), (Group{VARIANT_TRUE, VARIANT_FALSE, -77}));
            }
        }
    }
}

TEST_F(AreaFormatTest, DomLoadFailsOnANumberThatIsNoNumber) {
    CComPtr<F> f = NewPlain();
    EXPECT_TRUE(FAILED(LoadFrom(f, Parse(L"<Root><VisibleRecordNumberPerPage>many</VisibleRecordNumberPerPage></Root>"))));
    CComPtr<G> g = NewGroup();
    // The 5 is neither the default nor what a missing element loads, so finding it again shows
    // that the failed load didn't store a 0 in its place.
    SetGroup(g, 0, 0, 5);
    EXPECT_TRUE(FAILED(LoadFrom(g, Parse(L"<Root><VisibleGroupNumberPerPage>x</VisibleGroupNumberPerPage></Root>"))));
    EXPECT_EQ(GroupOf(g).groups, 5);
}

}  // namespace
}  // namespace layout_test
