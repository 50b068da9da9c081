// Page margins: defaults, the lazily created formula collection, copy, compare, content
// references and both persistence paths.
#include "printsetup_test_support.h"

namespace printsetup_test {
namespace {

using PageMarginsTest = PrintSetupTest;

using Getter = HRESULT (STDMETHODCALLTYPE ITVOPageMargins::*)(LONG*);
using Setter = HRESULT (STDMETHODCALLTYPE ITVOPageMargins::*)(LONG);
// One row per margin, so that a single loop can put all four through the same checks. The name is
// more than a trace label: the persistence tests also use it as the element name they look up in
// the saved XML, so it has to match the tag exactly.
struct Margin {
    const wchar_t* name;
    Getter get;
    Setter put;
};
// The order is part of the contract. NewMargins pairs its arguments with these rows by index, and
// the expected arrays further down do the same, so {0, 0, 7, 0} means that Top is 7.
const Margin kMargins[] = {
    {L"Left", &ITVOPageMargins::get_Left, &ITVOPageMargins::put_Left},
    {L"Right", &ITVOPageMargins::get_Right, &ITVOPageMargins::put_Right},
    {L"Top", &ITVOPageMargins::get_Top, &ITVOPageMargins::put_Top},
    {L"Bottom", &ITVOPageMargins::get_Bottom, &ITVOPageMargins::put_Bottom},
};

// The member pointer is taken out of the table before the call.
HRESULT GetMargin(ITVOPageMargins* m, const Margin& margin, LONG* out) {
    const Getter get = margin.get;
    return (m->*get)(out);
}
HRESULT PutMargin(ITVOPageMargins* m, const Margin& margin, LONG value) {
    const Setter put = margin.put;
    return (m->*put)(value);
}

// Each value goes in through the setter of the row with the same index, so NewMargins(1, 2, 3, 5)
// differs from NewMargins(1, 2, 3, 4) in Bottom only. The formula collection is not touched, which
// leaves the new object holding none. A refused put is recorded as a failure, but the object is
// still returned.
CComPtr<ITVOPageMargins> NewMargins(LONG left = 0, LONG right = 0, LONG top = 0, LONG bottom = 0) {
    CComPtr<ITVOPageMargins> m = Create<ITVOPageMargins>(CLSID_PageMargins);
    const LONG values[] = {left, right, top, bottom};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(PutMargin(m, kMargins[i], values[i]), S_OK);
    return m;
}

// Not a neutral read: the getter creates a collection when m holds none. A test that cares whether
// one was held has to ask HoldsFormulas before it calls this.
CComPtr<ITVOPageMarginConditionFormulas> FormulasOf(ITVOPageMargins* m) {
    return ChildOf(m, &ITVOPageMargins::get_PageMarginConditionFormulas);
}

// Whether a collection is held. Leaves m holding a collection.
bool HoldsFormulas(ITVOPageMargins* m) {
    // The getter alone cannot answer the question, because it fills the gap it is asked about.
    // Since m holds a collection afterwards, only the first answer for an object tells something
    // about its earlier state; a second call would yield true.
    return HandsOverItsChild(m, NewMargins().p, &ITVOPageMargins::get_PageMarginConditionFormulas);
}

TEST_F(PageMarginsTest, MarginsStartAtZeroAndStoreAnyValue) {
    CComPtr<ITVOPageMargins> m = Create<ITVOPageMargins>(CLSID_PageMargins);
    for (const Margin& margin : kMargins) {
        // Starts at a value other than the expected 0, so the zero has to come from the getter.
        LONG value = -1;
        EXPECT_EQ(GetMargin(m, margin, &value), S_OK) << margin.name;
        EXPECT_EQ(value, 0) << margin.name;
        EXPECT_EQ(GetMargin(m, margin, nullptr), E_POINTER) << margin.name;
        // The lowest LONG is spelled as a subtraction because 2147483648 without its sign does not
        // fit a 32-bit LONG. Negative and extreme values are stored unchanged, so the setters
        // neither clamp nor refuse.
        for (LONG stored : {LONG(-5), LONG(2147483647), LONG(-2147483647 - 1), LONG(1440)}) {
            EXPECT_EQ(PutMargin(m, margin, stored), S_OK);
            EXPECT_EQ(GetMargin(m, margin, &value), S_OK);
            EXPECT_EQ(value, stored) << margin.name;
        }
    }
    EXPECT_FALSE(HoldsFormulas(Create<ITVOPageMargins>(CLSID_PageMargins)));
}

TEST_F(PageMarginsTest, FormulaCollectionIsCreatedOnFirstGetEvenForANullOut) {
    CComPtr<ITVOPageMargins> m = NewMargins();
    // The call fails for want of an out pointer, yet it still creates the collection. Nothing else
    // has asked this object for one, so the true answer on the next line can only come from this
    // failed call.
    EXPECT_EQ(m->get_PageMarginConditionFormulas(nullptr), E_POINTER);
    EXPECT_TRUE(HoldsFormulas(m));
    ExpectChildKeptReplacedAndRemade(m.p, &ITVOPageMargins::get_PageMarginConditionFormulas,
                                     &ITVOPageMargins::put_PageMarginConditionFormulas,
                                     CLSID_PageMarginConditionFormulas);
}

TEST_F(PageMarginsTest, FailedCreationAnswersItsOwnCodeWithoutErrorInfo) {
    CComPtr<ITVOPageMargins> m = NewMargins();
    // Only the formula class is withdrawn. Page margins can still be created, which the compare at
    // the end of this test relies on.
    Revoke(CLSID_PageMarginConditionFormulas);
    const HRESULT hr = ExpectChildCreationFails(m.p, &ITVOPageMargins::get_PageMarginConditionFormulas);

    // A compare needs both collections, so it ends with the same code.
    VARIANT_BOOL equal = VARIANT_TRUE;
    EXPECT_EQ(m->Equals(NewMargins(), &equal), hr);
}

TEST_F(PageMarginsTest, CompareTakesEveryMarginAndTheFormulas) {
    CComPtr<ITVOPageMargins> a = NewMargins();
    CComPtr<ITVOPageMargins> b = NewMargins();
    // Both objects start without a collection, and comparing them creates one on each side. The
    // two HoldsFormulas checks have to follow directly, before FormulasOf would create the
    // collections itself.
    EXPECT_TRUE(Equal<ITVOPageMargins>(a, b));
    EXPECT_TRUE(HoldsFormulas(a));
    EXPECT_TRUE(HoldsFormulas(b));

    // Changes one margin at a time. The four base values differ from each other and from 99, so a
    // compare that left out a margin would be noticed: for i = 2 only Top differs, 99 against 30.
    for (size_t i = 0; i < 4; ++i) {
        CComPtr<ITVOPageMargins> changed = NewMargins(10, 20, 30, 40);
        EXPECT_EQ(PutMargin(changed, kMargins[i], 99), S_OK);
        EXPECT_FALSE(Equal<ITVOPageMargins>(NewMargins(10, 20, 30, 40), changed)) << kMargins[i].name;
    }

    // At first only b has a Left formula while a's collection is empty. The compare runs in both
    // directions because one that walked only the items of its own side would miss the extra
    // formula from a. Once a gets a separate formula object with the same text, the two are equal
    // again, so content counts and not identity.
    EXPECT_EQ(FormulasOf(b)->put_InternalItem(voPageMarginConditionFormulaTypeLeft, NewFormula(L"1")), S_OK);
    EXPECT_FALSE(Equal<ITVOPageMargins>(a, b));
    EXPECT_FALSE(Equal<ITVOPageMargins>(b, a));
    EXPECT_EQ(FormulasOf(a)->put_InternalItem(voPageMarginConditionFormulaTypeLeft, NewFormula(L"1")), S_OK);
    EXPECT_TRUE(Equal<ITVOPageMargins>(a, b));
}

TEST_F(PageMarginsTest, CopyPassesTheCollectionAsHeld) {
    for (const HeldChildCopy& c : kHeldChildCopies) {
        SCOPED_TRACE(c.name);
        CComPtr<ITVOPageMargins> source = NewMargins(1, 2, 3, 4);
        CComPtr<ITVOPageMarginConditionFormulas> held;
        if (c.sourceHolds) {
            held = FormulasOf(source);
            EXPECT_EQ(held->put_InternalItem(voPageMarginConditionFormulaTypeTop, NewFormula(L"{t.top}")), S_OK);
        }
        CComPtr<ITVOPageMargins> target = NewMargins();
        // The target gets a collection of its own before the copy. Without it, a copy that left
        // the target's collection alone could not be told from one that cleared or replaced it.
        CComPtr<ITVOPageMarginConditionFormulas> targetBefore = FormulasOf(target);
        ASSERT_EQ(source->CopyTo(target, c.deep), S_OK);
        for (size_t i = 0; i < 4; ++i) {
            LONG value = 0;
            EXPECT_EQ(GetMargin(target, kMargins[i], &value), S_OK);
            EXPECT_EQ(value, LONG(i + 1));
        }
        // Has to be asked before FormulasOf(target), which would create a collection and hide that
        // the copy passed on none. The rows without a source collection end here for the same
        // reason.
        EXPECT_EQ(HoldsFormulas(target), c.sourceHolds);
        if (!c.sourceHolds) continue;
        CComPtr<ITVOPageMarginConditionFormulas> got = FormulasOf(target);
        EXPECT_NE(got, targetBefore);
        // A deep copy gives the target a different collection with equal content. A shallow copy
        // shares the very object, so a later change through either owner would show in both.
        if (c.deep) {
            EXPECT_NE(got, held);
            EXPECT_TRUE(Equal<ITVOConditionFormulas>(got, held));
        } else {
            EXPECT_EQ(got, held);
        }
        EXPECT_TRUE(Equal<ITVOPageMargins>(source, target));
    }
}

TEST_F(PageMarginsTest, CloneHoldsWhatTheSourceHolds) {
    CComPtr<ITVOPageMargins> source = NewMargins(5, 6, 7, 8);
    EXPECT_EQ(FormulasOf(source)->put_InternalItem(voPageMarginConditionFormulaTypeRight, NewFormula(L"2")), S_OK);
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        CComPtr<ITVOPageMargins> clone;
        ASSERT_EQ(source->Clone(deep, &clone), S_OK);
        EXPECT_TRUE(Equal<ITVOPageMargins>(clone, source));
        // The two collections are the same object exactly when the clone is shallow. With
        // VARIANT_TRUE the pointers differ, so both sides of the check are false.
        EXPECT_EQ(FormulasOf(clone) == FormulasOf(source), deep == VARIANT_FALSE);
    }
}

TEST_F(PageMarginsTest, CopyOrCompareRefusesBadArguments) {
    CComPtr<ITVOPageMargins> m = NewMargins();
    com_test::ExpectCompareRefusesNull(m, NewMargins());
    EXPECT_EQ(m->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
}

TEST_F(PageMarginsTest, ContentReferenceComparesBothWaysAndClonesDeep) {
    CComPtr<ITVOPageMargins> m = NewMargins(1, 2, 3, 4);
    CComPtr<ISPersistXmlContentReference> ref;
    ASSERT_EQ(m->QueryInterface(IID_ISPersistXmlContentReference, reinterpret_cast<void**>(&ref)), S_OK);

    struct Case {
        const char* name;
        CComPtr<IUnknown> other;
        HRESULT hr;
        VARIANT_BOOL same;
    };
    // An object of another kind is no error here: it answers S_FALSE and "not the same". A NULL
    // object is refused with E_INVALIDARG, unlike a NULL result pointer, which gives E_POINTER.
    const Case cases[] = {
        {"same margins", CComPtr<IUnknown>(NewMargins(1, 2, 3, 4)), S_OK, VARIANT_TRUE},
        {"bottom differs", CComPtr<IUnknown>(NewMargins(1, 2, 3, 5)), S_OK, VARIANT_FALSE},
        {"not page margins", CComPtr<IUnknown>(Create<ITVOPelmPrinterSettings>(CLSID_PelmPrinterSettings)), S_FALSE,
         VARIANT_FALSE},
        {"NULL other", CComPtr<IUnknown>(), E_INVALIDARG, VARIANT_FALSE},
    };
    for (const Case& c : cases) {
        // Starts as true, so the three rows that expect VARIANT_FALSE also prove that the result
        // is written when the call answers S_FALSE or E_INVALIDARG.
        VARIANT_BOOL same = VARIANT_TRUE;
        EXPECT_EQ(ref->IsSameContent(c.other, &same), c.hr) << c.name;
        EXPECT_EQ(same, c.same) << c.name;
    }
    EXPECT_EQ(ref->IsSameContent(m, nullptr), E_POINTER);

    // Added only after the compares, since a formula on m would make the "same margins" row
    // differ.
    EXPECT_EQ(FormulasOf(m)->put_InternalItem(voPageMarginConditionFormulaTypeBottom, NewFormula(L"3")), S_OK);
    CComPtr<IUnknown> cloneUnknown;
    ASSERT_EQ(ref->CloneContent(&cloneUnknown), S_OK);
    CComPtr<ITVOPageMargins> clone;
    ASSERT_EQ(cloneUnknown->QueryInterface(IID_ITVOPageMargins, reinterpret_cast<void**>(&clone)), S_OK);
    EXPECT_TRUE(Equal<ITVOPageMargins>(clone, m));
    // CloneContent takes no depth argument; the separate collection shows that it clones deep.
    EXPECT_NE(FormulasOf(clone), FormulasOf(m));
}

TEST_F(PageMarginsTest, AnswersItsInterfacesInOrder) {
    CComPtr<ITVOPageMargins> m = NewMargins();
    // The vectors are compared position by position, so a new interface has to be added here at
    // the place where the object reports it.
    EXPECT_EQ(SupportedIIDs(m), (std::vector<IID>{IID_ITVOPageMargins, IID_IDispatch, IID_ISupportErrorInfo,
                                                  IID_IVOSAXEventHandler, IID_IVOXmlSerialize, IID_ISPersistXml,
                                                  IID_ISPersistXmlContentReference, IID_IMarshal, IID_ITVOObject}));
    com_test::ExpectErrorInfoOnlyFor(m, IID_ITVOPageMargins, {&IID_ITVOPelmPageSettings});
    com_test::ExpectClassName(m, L"VireoRuvozov.PageMargins");
}

// ---------------------------------------------------------------- DOM path

TEST_F(PageMarginsTest, DomSaveWritesTheFormulasOnlyWhenThereAreAny) {
    struct Case {
        const char* name;
        int formulas;  // -1: none held; otherwise an held collection with this many
        ULONG flags;
        bool elementWritten;
        bool formulasWritten;
    };
    const Case cases[] = {
        {"none held", -1, 0, true, false},
        {"none held, omitting", -1, PersistFlagOmitEmpty, false, false},
        {"empty collection", 0, 0, true, false},
        {"empty collection, omitting", 0, PersistFlagOmitEmpty, false, false},
        {"one formula", 1, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CComPtr<ITVOPageMargins> m = NewMargins();
        // FormulasOf may run only for rows that want a collection. Calling it for -1 would create
        // one and turn "none held" into "empty collection".
        if (c.formulas >= 0) {
            CComPtr<ITVOPageMarginConditionFormulas> f = FormulasOf(m);
            for (int i = 0; i < c.formulas; ++i) EXPECT_EQ(f->put_InternalItem(i, NewFormula(L"4")), S_OK);
        }
        CComPtr<IXMLDOMElement> root = NewRoot();
        ASSERT_EQ(DomSave(m, root, c.flags), S_OK);
        CComVariant version;
        root->getAttribute(CComBSTR(L"version"), &version);
        ASSERT_EQ(version.vt, VT_BSTR);
        EXPECT_STREQ(version.bstrVal, L"2");
        // The margins are written as "0" in every row, so the omit flag does not drop zero
        // margins, only the formulas element.
        for (const Margin& margin : kMargins) EXPECT_EQ(ChildText(root, margin.name), L"0");
        auto written = Children(root, L"PageMarginConditionFormulas");
        EXPECT_EQ(!written.empty(), c.elementWritten);
        if (written.empty()) continue;
        CComPtr<IXMLDOMNode> content;
        // An element without any child node is how an empty or absent collection looks when it is
        // not omitted.
        written[0]->get_firstChild(&content);
        EXPECT_EQ(content != nullptr, c.formulasWritten) << XmlOf(root);
    }
}

TEST_F(PageMarginsTest, DomRoundTripKeepsMarginsAndFormulas) {
    CComPtr<ITVOPageMargins> source = NewMargins(-1, 720, 1440, 2147483647);
    EXPECT_EQ(FormulasOf(source)->put_InternalItem(voPageMarginConditionFormulaTypeTop, NewFormula(L"{t.a}")), S_OK);
    // The nines differ from all four source values, so a margin that the load skipped would break
    // the compare.
    CComPtr<ITVOPageMargins> loaded = NewMargins(9, 9, 9, 9);
    ASSERT_EQ(DomRoundTrip(source, loaded), S_OK);
    EXPECT_TRUE(Equal<ITVOPageMargins>(loaded, source));
    EXPECT_EQ(CountOf(FormulasOf(loaded)), 1);
}

TEST_F(PageMarginsTest, DomLoadOfMissingElementsClearsWhatWasHeld) {
    CComPtr<ITVOPageMargins> m = NewMargins(3, 3, 3, 3);
    // Keeping this reference also keeps the old collection alive after the load drops it. A new
    // collection therefore cannot get the same address, which makes the later pointer comparison
    // meaningful.
    CComPtr<ITVOPageMarginConditionFormulas> held = FormulasOf(m);
    EXPECT_EQ(held->put_InternalItem(0, NewFormula(L"5")), S_OK);
    ASSERT_EQ(DomLoad(m, Parse(L"<Root><Top>7</Top></Root>")), S_OK);
    // Only Top is in the XML. The other three fall back to 0 and do not keep their 3.
    const LONG expected[] = {0, 0, 7, 0};
    for (size_t i = 0; i < 4; ++i) {
        LONG value = -1;
        EXPECT_EQ(GetMargin(m, kMargins[i], &value), S_OK);
        EXPECT_EQ(value, expected[i]) << kMargins[i].name;
    }
    EXPECT_FALSE(HoldsFormulas(m));
    CComPtr<ITVOPageMarginConditionFormulas> fresh = FormulasOf(m);
    EXPECT_NE(fresh, held);
    EXPECT_EQ(CountOf(fresh), 0);
}

// The load takes Left, then Right, then Top. "wide" ends it at Right, so Left already has its new
// 8 while Top still has the old 3 and not the 9 from the XML. A failed load therefore leaves a
// partly changed object.
TEST_F(PageMarginsTest, DomLoadStopsAtAMarginThatIsNoNumber) {
    CComPtr<ITVOPageMargins> m = NewMargins(3, 3, 3, 3);
    EXPECT_TRUE(FAILED(DomLoad(m, Parse(L"<Root><Left>8</Left><Right>wide</Right><Top>9</Top></Root>"))));
    LONG left = 0, top = 0;
    EXPECT_EQ(m->get_Left(&left), S_OK);
    EXPECT_EQ(left, 8);
    EXPECT_EQ(m->get_Top(&top), S_OK);
    EXPECT_EQ(top, 3);
}

// ---------------------------------------------------------------- SAX path

TEST_F(PageMarginsTest, SaxRoundTripKeepsMarginsAndFormulas) {
    CComPtr<ITVOPageMargins> source = NewMargins(11, 12, 13, -14);
    CComPtr<ITVOPageMargins> empty = NewMargins();
    const std::wstring emptyXml = SaxSave(empty);
    EXPECT_EQ(emptyXml.find(L"<Formula>"), std::wstring::npos) << emptyXml;

    EXPECT_EQ(FormulasOf(source)->put_InternalItem(voPageMarginConditionFormulaTypeBottom, NewFormula(L"{t.b}")), S_OK);
    const std::wstring xml = SaxSave(source);
    for (const Margin& margin : kMargins)
        EXPECT_NE(xml.find(std::wstring(L"<") + margin.name + L">"), std::wstring::npos) << xml;
    // Starts from zeros, none of which occurs in the source, so a margin that failed to arrive
    // would show up in the compare.
    CComPtr<ITVOPageMargins> loaded = NewMargins();
    ASSERT_EQ(SaxLoad(xml, loaded), S_OK);
    EXPECT_TRUE(Equal<ITVOPageMargins>(loaded, source));
    EXPECT_EQ(CountOf(FormulasOf(loaded)), 1);
}

// The opposite of the DOM load: only elements that arrive are set. With just Right in the XML the
// result is {3, 6, 3, 3}, where the DOM path would have reset the other three to 0.
TEST_F(PageMarginsTest, SaxLoadKeepsWhatDoesNotArrive) {
    CComPtr<ITVOPageMargins> m = NewMargins(3, 3, 3, 3);
    ASSERT_EQ(SaxLoad(L"<Object type=\"VireoRuvozov.PageMargins\" version=\"2\"><Right>6</Right></Object>", m), S_OK);
    const LONG expected[] = {3, 6, 3, 3};
    for (size_t i = 0; i < 4; ++i) {
        LONG value = -1;
        EXPECT_EQ(GetMargin(m, kMargins[i], &value), S_OK);
        EXPECT_EQ(value, expected[i]) << kMargins[i].name;
    }
}

}  // namespace
}  // namespace printsetup_test
