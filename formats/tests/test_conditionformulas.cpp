// The eleven condition-formula collections: creation on first get, entries, copy and compare.
#include <map>

#include "formats_test_support.h"

namespace {

// What a test needs of a collection's typed interface.
template <class I, class Kind>
HRESULT GetFormula(ITVOConditionFormulas* c, LONG id, ITVOConditionFormula** out) {
    // The tests hold collections by their common interface, while get_Formula belongs to the typed
    // one, so each call queries for it first. A failed query comes back as the result, and the
    // smart pointer releases the typed reference on return.
    CComPtr<I> typed;
    HRESULT hr = c->QueryInterface(::uuidof<I>(), reinterpret_cast<void**>(&typed));
    return FAILED(hr) ? hr : typed->get_Formula(static_cast<Kind>(id), out);
}
// The cast to Kind does not check the number, so tests can pass kinds outside the enumeration and
// see how the collection itself treats them.
template <class I, class Kind>
HRESULT PutFormula(ITVOConditionFormulas* c, LONG id, ITVOConditionFormula* formula) {
    CComPtr<I> typed;
    HRESULT hr = c->QueryInterface(::uuidof<I>(), reinterpret_cast<void**>(&typed));
    return FAILED(hr) ? hr : typed->put_Formula(static_cast<Kind>(id), formula);
}
template <class I, class Kind>
HRESULT RemoveFormula(ITVOConditionFormulas* c, LONG id) {
    CComPtr<I> typed;
    HRESULT hr = c->QueryInterface(::uuidof<I>(), reinterpret_cast<void**>(&typed));
    return FAILED(hr) ? hr : typed->RemoveFormula(static_cast<Kind>(id));
}

// One row per collection class. The three function pointers hide the typed interface and its
// enumeration behind plain LONG kinds, which lets one test body run against all the classes.
// lastKind is the kind the tests use next to 0; for PageMargin it is 3, the highest its
// put_Formula accepts.
struct CollectionClass {
    const char* name;
    const CLSID* clsid;
    const IID* iid;
    const wchar_t* className;
    LONG lastKind;
    HRESULT (*getFormula)(ITVOConditionFormulas*, LONG, ITVOConditionFormula**);
    HRESULT (*putFormula)(ITVOConditionFormulas*, LONG, ITVOConditionFormula*);
    HRESULT (*removeFormula)(ITVOConditionFormulas*, LONG);
};

// Builds a row from the part of the name that varies. Border, for example, gives
// CLSID_BorderConditionFormulas, IID_ITVOBorderConditionFormulas and the class name
// "VireoRuvozov.BorderConditionFormulas". A name that does not fit this pattern fails to compile,
// apart from the class name, which is checked when the tests run.
#define COLLECTION_CLASS(Name, Kind, last)                                                                      \
    CollectionClass {                                                                                           \
        #Name, &CLSID_##Name##ConditionFormulas, &IID_ITVO##Name##ConditionFormulas,                            \
            L"VireoRuvozov." #Name "ConditionFormulas", last, &GetFormula<ITVO##Name##ConditionFormulas, Kind>, \
            &PutFormula<ITVO##Name##ConditionFormulas, Kind>, &RemoveFormula<ITVO##Name##ConditionFormulas, Kind> \
    }

void PrintTo(const CollectionClass& k, std::ostream* os) { *os << k.name; }

// The accessors below pick rows by position, so a row inserted before PageMargin, or a new order,
// means changing their indexes too.
const CollectionClass kCollections[] = {
    COLLECTION_CLASS(BooleanFieldFormat, VoBooleanFieldFormatConditionFormulaTypeEnum, 0),
    COLLECTION_CLASS(Border, VoBorderConditionFormulaTypeEnum, 8),
    COLLECTION_CLASS(CommonFieldFormat, VoCommonFieldFormatConditionFormulaTypeEnum, 1),
    COLLECTION_CLASS(DateFieldFormat, VoDateFieldFormatConditionFormulaTypeEnum, 13),
    COLLECTION_CLASS(DateTimeFieldFormat, VoDateTimeFieldFormatConditionFormulaTypeEnum, 1),
    COLLECTION_CLASS(FontColor, VoFontColorConditionFormulaTypeEnum, 5),
    COLLECTION_CLASS(NumericFieldFormat, VoNumericFieldFormatConditionFormulaTypeEnum, 13),
    COLLECTION_CLASS(ObjectFormat, VoObjectFormatConditionFormulaTypeEnum, 12),
    COLLECTION_CLASS(PageMargin, VoPageMarginConditionFormulaTypeEnum, 3),
    COLLECTION_CLASS(SectionAreaFormat, VoSectionAreaFormatConditionFormulaTypeEnum, 12),
    COLLECTION_CLASS(TimeFieldFormat, VoTimeFieldFormatConditionFormulaTypeEnum, 8),
};

// Positions count from 0: Border is the second row, FontColor the sixth and PageMargin the ninth.
const CollectionClass& Border() { return kCollections[1]; }
const CollectionClass& FontColor() { return kCollections[5]; }
const CollectionClass& PageMargin() { return kCollections[8]; }

// Starts at -1 so that a getter that wrote nothing is not taken for an empty collection.
LONG CountOf(ITVOConditionFormulas* c) {
    LONG n = -1;
    EXPECT_EQ(c->get_Count(&n), S_OK);
    return n;
}

// The expected result tells apart two cases that both return a null pointer: S_OK means that the
// kind has an entry holding NULL, S_FALSE that it has no entry.
CComPtr<ITVOConditionFormula> ItemOf(ITVOConditionFormulas* c, LONG id, HRESULT expected = S_OK) {
    CComPtr<ITVOConditionFormula> f;
    EXPECT_EQ(c->get_InternalItem(id, &f), expected) << "id " << id;
    return f;
}

CComBSTR TextOf(ITVOConditionFormula* f) {
    BSTR text = nullptr;
    EXPECT_EQ(f->get_Text(&text), S_OK);
    return TakeBstr(text);
}

// The result starts at 3 and must become exactly VARIANT_TRUE, so an Equals that left it unwritten
// counts as unequal.
bool AreEqualCollections(ITVOConditionFormulas* a, ITVOConditionFormulas* b) {
    VARIANT_BOOL equal = 3;
    EXPECT_EQ(a->Equals(b, &equal), S_OK);
    return equal == VARIANT_TRUE;
}

// Runs its tests once for each row of kCollections. New creates the row's class through the common
// interface, and the typed calls go through the row's function pointers.
class EveryCollection : public FormatsTest, public ::testing::WithParamInterface<CollectionClass> {
protected:
    CComPtr<ITVOConditionFormulas> New() const { return Create<ITVOConditionFormulas>(*GetParam().clsid); }
};

TEST_P(EveryCollection, NewCollectionIsEmptyAndAnswersItsInterfaces) {
    const CollectionClass& k = GetParam();
    CComPtr<ITVOConditionFormulas> c = New();
    ASSERT_TRUE(c);
    EXPECT_EQ(CountOf(c), 0);
    // Looking up an absent kind answers S_FALSE for numbers inside and outside the class's range
    // alike. Unlike get_Formula, it adds no entry, as the later count of 0 confirms.
    for (LONG id : {LONG(0), k.lastKind, LONG(-1), LONG(99)}) {
        CComPtr<ITVOConditionFormula> f = ItemOf(c, id, S_FALSE);
        EXPECT_FALSE(f);
    }
    BSTR name = nullptr;
    EXPECT_EQ(c->get_ClassName(&name), S_OK);
    EXPECT_STREQ(TakeBstr(name), k.className);
    for (const IID* iid : {k.iid, &IID_IDispatch, &IID_ITVOConditionFormulas, &IID_IMarshal, &IID_ITVOObject}) {
        CComPtr<IUnknown> p;
        EXPECT_EQ(c->QueryInterface(*iid, reinterpret_cast<void**>(&p)), S_OK);
    }
    // This is a difference from the single formula, which does answer ISupportErrorInfo.
    CComPtr<IUnknown> noSupport;
    EXPECT_EQ(c->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&noSupport)), E_NOINTERFACE);
    EXPECT_EQ(c->get_Count(nullptr), E_POINTER);
    EXPECT_EQ(c->get_InternalItem(0, nullptr), E_POINTER);
    // The out pointer has to be checked before the formula is created; otherwise this failed call
    // would leave an entry behind and the count below would be 1.
    EXPECT_EQ(k.getFormula(c, 0, nullptr), E_POINTER);
    EXPECT_EQ(CountOf(c), 0) << "a get without out pointer creates nothing";
    EXPECT_EQ(c->reserved9(), S_OK);
    EXPECT_EQ(c->reserved5(), S_OK);
    EXPECT_EQ(c->reserved0(), S_OK);
}

// get_Formula creates a formula on the first request and stores it, so a caller can set properties
// on the result and find them again in the collection. Later requests return the same object.
TEST_P(EveryCollection, FormulaGetCreatesADefaultFormulaOnce) {
    const CollectionClass& k = GetParam();
    CComPtr<ITVOConditionFormulas> c = New();
    ASSERT_TRUE(c);
    CComPtr<ITVOConditionFormula> first;
    ASSERT_EQ(k.getFormula(c, k.lastKind, &first), S_OK);
    ASSERT_TRUE(first);
    EXPECT_EQ(CountOf(c), 1);
    BSTR text = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(first->get_Text(&text), S_OK);
    EXPECT_EQ(text, nullptr);
    VoFormulaSyntaxEnum syntax{};
    EXPECT_EQ(first->get_Syntax(&syntax), S_OK);
    EXPECT_EQ(syntax, 1);
    CComPtr<ITVOConditionFormula> again;
    ASSERT_EQ(k.getFormula(c, k.lastKind, &again), S_OK);
    EXPECT_TRUE(SameObject(first, again));
    EXPECT_TRUE(SameObject(ItemOf(c, k.lastKind), first));
    EXPECT_EQ(CountOf(c), 1);

    // A kind that holds NULL gets a new formula too.
    ASSERT_EQ(c->put_InternalItem(0x7fffffff, nullptr), S_OK);
    // The NULL entry counts beside the one at lastKind, which makes 2, and its lookup answers
    // S_OK.
    EXPECT_EQ(CountOf(c), 2);
    EXPECT_FALSE(ItemOf(c, 0x7fffffff, S_OK));
    CComPtr<ITVOConditionFormula> replaced;
    // The typed get takes this largest LONG value in all the classes, even PageMargin, whose typed
    // put refuses kinds above 3.
    ASSERT_EQ(k.getFormula(c, 0x7fffffff, &replaced), S_OK);
    EXPECT_TRUE(replaced);
    EXPECT_TRUE(SameObject(ItemOf(c, 0x7fffffff), replaced));
    // The new formula took the place of the NULL in the existing entry, so the count stays at 2.
    EXPECT_EQ(CountOf(c), 2);

    // Removal succeeds whether or not the kind is present. Afterwards only the entry at 0x7fffffff
    // remains.
    EXPECT_EQ(k.removeFormula(c, k.lastKind), S_OK);
    EXPECT_EQ(k.removeFormula(c, k.lastKind), S_OK) << "removing an absent kind";
    EXPECT_EQ(CountOf(c), 1);
    EXPECT_EQ(c->RemoveInternalItem(12345), S_OK);
    EXPECT_EQ(c->RemoveAll(), S_OK);
    EXPECT_EQ(CountOf(c), 0);
}

// The collection keeps the caller's object, not a copy, so later changes to it show in the
// collection. A second put under the same kind replaces the first.
TEST_P(EveryCollection, FormulaPutStoresTheObjectItself) {
    const CollectionClass& k = GetParam();
    CComPtr<ITVOConditionFormulas> c = New();
    CComPtr<ITVOConditionFormula> a = NewFormula(L"a"), b = NewFormula(L"b");
    ASSERT_TRUE(c && a && b);
    ASSERT_EQ(k.putFormula(c, 0, a), S_OK);
    EXPECT_TRUE(SameObject(ItemOf(c, 0), a));
    ASSERT_EQ(k.putFormula(c, 0, b), S_OK);
    EXPECT_TRUE(SameObject(ItemOf(c, 0), b));
    ASSERT_EQ(k.putFormula(c, 0, b), S_OK);
    EXPECT_EQ(CountOf(c), 1);
    // Putting NULL does not remove the entry: the count stays at 1 and the lookup still answers
    // S_OK, now with a null pointer.
    ASSERT_EQ(k.putFormula(c, 0, nullptr), S_OK);
    EXPECT_EQ(CountOf(c), 1);
    EXPECT_FALSE(ItemOf(c, 0, S_OK));
}

// The source has three sorts of entry: a formula made by the get at lastKind, a NULL at -7, and a
// formula at 500, beyond every lastKind. A clone must carry over all three, including the NULL.
TEST_P(EveryCollection, CloneDeepCopiesFormulasShallowSharesThem) {
    const CollectionClass& k = GetParam();
    CComPtr<ITVOConditionFormulas> c = New();
    ASSERT_TRUE(c);
    CComPtr<ITVOConditionFormula> made;
    ASSERT_EQ(k.getFormula(c, k.lastKind, &made), S_OK);
    ASSERT_EQ(made->put_Text(CComBSTR(L"{x} = 1")), S_OK);
    ASSERT_EQ(c->put_InternalItem(-7, nullptr), S_OK);
    // The temporary pointer releases its reference when this statement ends, so the collection
    // must hold its own for the formula to be there in the loop below.
    ASSERT_EQ(c->put_InternalItem(500, NewFormula(L"far")), S_OK);

    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        SCOPED_TRACE(deep ? "deep" : "shallow");
        CComPtr<ITVOConditionFormulas> clone;
        ASSERT_EQ(c->Clone(deep, &clone), S_OK);
        ASSERT_TRUE(clone);
        BSTR name = nullptr;
        EXPECT_EQ(clone->get_ClassName(&name), S_OK);
        EXPECT_STREQ(TakeBstr(name), k.className);
        EXPECT_EQ(CountOf(clone), 3);
        EXPECT_FALSE(ItemOf(clone, -7, S_OK));
        for (LONG id : {k.lastKind, LONG(500)}) {
            CComPtr<ITVOConditionFormula> mine = ItemOf(c, id), theirs = ItemOf(clone, id);
            ASSERT_TRUE(theirs);
            // A shallow clone must share the formula objects and a deep one must not, so identity
            // is expected exactly when deep is VARIANT_FALSE.
            EXPECT_EQ(SameObject(mine, theirs), deep == VARIANT_FALSE) << "id " << id;
        }
        EXPECT_STREQ(TextOf(ItemOf(clone, k.lastKind)), L"{x} = 1");
        // Equality goes by content, so it holds for the deep clone with its separate formulas as
        // well as for the shallow one.
        EXPECT_TRUE(AreEqualCollections(clone, c));
        EXPECT_TRUE(AreEqualCollections(c, clone));
    }

    // ITVOObject forwards to the base collection interface.
    CComPtr<ITVOObject> object;
    ASSERT_EQ(c->QueryInterface(IID_ITVOObject, reinterpret_cast<void**>(&object)), S_OK);
    CComPtr<ITVOObject> objectClone;
    ASSERT_EQ(object->Clone(VARIANT_FALSE, &objectClone), S_OK);
    VARIANT_BOOL equal = VARIANT_FALSE;
    EXPECT_EQ(object->Equals(objectClone, &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);
    // The target is a Border collection whatever class is being tested, so for the other rows this
    // copies between different classes through ITVOObject. All three entries must arrive.
    CComPtr<ITVOObject> empty = Create<ITVOObject>(*Border().clsid);
    ASSERT_EQ(object->CopyTo(empty, VARIANT_TRUE), S_OK);
    CComPtr<ITVOConditionFormulas> emptyAsCollection;
    ASSERT_EQ(empty->QueryInterface(IID_ITVOConditionFormulas, reinterpret_cast<void**>(&emptyAsCollection)), S_OK);
    EXPECT_EQ(CountOf(emptyAsCollection), 3);
    // A formula answers ITVOObject too but is not a collection, so CopyTo refuses it with
    // E_POINTER.
    CComPtr<ITVOObject> formulaObject;
    ASSERT_EQ(made->QueryInterface(IID_ITVOObject, reinterpret_cast<void**>(&formulaObject)), S_OK);
    EXPECT_EQ(object->CopyTo(formulaObject, VARIANT_TRUE), E_POINTER);
}

// The row names contain only letters, so they can serve as test names unchanged.
INSTANTIATE_TEST_SUITE_P(Classes, EveryCollection, ::testing::ValuesIn(kCollections),
                         [](const auto& info) { return std::string(info.param.name); });

using ConditionFormulasTest = FormatsTest;

// The range check belongs to PageMargin's typed put, which accepts 0 to 3 and answers E_INVALIDARG
// otherwise. The common put_InternalItem stores the same kinds without a check.
TEST_F(ConditionFormulasTest, PageMarginFormulaPutTakesOnlyTheFourMargins) {
    struct Case {
        LONG id;
        HRESULT formulaPut;
    };
    // The cases sit on both sides of each bound: 3 and 4 at the top, 0 and -1 at the bottom. The
    // last is the most negative LONG. A check of the upper bound alone would let both negative
    // kinds through.
    const Case cases[] = {{0, S_OK}, {3, S_OK}, {4, E_INVALIDARG}, {-1, E_INVALIDARG}, {LONG(0x80000000), E_INVALIDARG}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A new collection for each case makes the count depend on this one put: 1 when it was
        // accepted, 0 when it was refused.
        CComPtr<ITVOConditionFormulas> margins = Create<ITVOConditionFormulas>(*PageMargin().clsid);
        CComPtr<ITVOConditionFormula> f = NewFormula(L"1440");
        EXPECT_EQ(PageMargin().putFormula(margins, c.id, f), c.formulaPut);
        EXPECT_EQ(CountOf(margins), c.formulaPut == S_OK ? 1 : 0);
        // For kind 4 the typed put was just refused, yet this put adds the entry. For kinds 0 and
        // 3 it stores the same formula again.
        EXPECT_EQ(margins->put_InternalItem(c.id, f), S_OK);
        EXPECT_TRUE(SameObject(ItemOf(margins, c.id), f));
    }
    // The other collections take any kind in their Formula put.
    CComPtr<ITVOConditionFormulas> border = Create<ITVOConditionFormulas>(*Border().clsid);
    EXPECT_EQ(Border().putFormula(border, 99, NewFormula(L"x")), S_OK);
    EXPECT_EQ(Border().putFormula(border, -1, NewFormula(L"y")), S_OK);
    EXPECT_EQ(CountOf(border), 2);
}

// Covers both ways into creation: kind 1 has no entry, and kind 2 has an entry holding NULL.
TEST_F(ConditionFormulasTest, FailedCreationLeavesTheCollectionAsItWas) {
    CComPtr<ITVOConditionFormulas> c = Create<ITVOConditionFormulas>(*Border().clsid);
    ASSERT_TRUE(c);
    ASSERT_EQ(c->put_InternalItem(2, nullptr), S_OK);
    // Without its class object the formula cannot be created, so both gets must fail. This comes
    // after the collection is set up and affects only the formula class.
    Revoke(CLSID_ConditionFormula);
    for (LONG id : {1, 2}) {
        CComPtr<ITVOConditionFormula> f;
        EXPECT_TRUE(FAILED(Border().getFormula(c, id, &f))) << id;
        EXPECT_FALSE(f);
    }
    // The failed get for kind 1 must not leave an empty entry behind, which would make the count
    // 2. Kind 2 still holds its NULL.
    EXPECT_EQ(CountOf(c), 1);
    EXPECT_FALSE(ItemOf(c, 2, S_OK));
}

// CopyTo replaces the target's content rather than merging: kind 3 disappears, and 1 and 8 arrive.
// Kind 8 is above FontColor's lastKind of 5 and is copied all the same. Equals then finds the two
// collections equal although their classes differ.
TEST_F(ConditionFormulasTest, CopyToAnotherClassCopiesKindsAsNumbers) {
    CComPtr<ITVOConditionFormulas> border = Create<ITVOConditionFormulas>(*Border().clsid);
    CComPtr<ITVOConditionFormulas> fontColor = Create<ITVOConditionFormulas>(*FontColor().clsid);
    ASSERT_TRUE(border && fontColor);
    ASSERT_EQ(border->put_InternalItem(8, NewFormula(L"eight")), S_OK);
    ASSERT_EQ(border->put_InternalItem(1, NewFormula(L"one")), S_OK);
    ASSERT_EQ(fontColor->put_InternalItem(3, NewFormula(L"gone")), S_OK);
    ASSERT_EQ(border->CopyTo(fontColor, VARIANT_TRUE), S_OK);
    EXPECT_EQ(CountOf(fontColor), 2);
    EXPECT_FALSE(ItemOf(fontColor, 3, S_FALSE));
    EXPECT_STREQ(TextOf(ItemOf(fontColor, 8)), L"eight");
    EXPECT_STREQ(TextOf(ItemOf(fontColor, 1)), L"one");
    EXPECT_TRUE(AreEqualCollections(border, fontColor));
    EXPECT_TRUE(AreEqualCollections(fontColor, border));

    // Onto itself nothing changes.
    EXPECT_EQ(border->CopyTo(border, VARIANT_TRUE), S_OK);
    // A copy that emptied its target before reading the source would lose everything here and
    // leave a count of 0.
    EXPECT_EQ(CountOf(border), 2);
    EXPECT_EQ(border->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
    VARIANT_BOOL equal = VARIANT_FALSE;
    EXPECT_EQ(border->Equals(nullptr, &equal), E_POINTER);
    EXPECT_EQ(border->Equals(fontColor, nullptr), E_POINTER);
    EXPECT_EQ(border->Clone(VARIANT_TRUE, nullptr), E_POINTER);
}

// One entry of a collection to compare: its kind and a formula with that text, or NULL.
struct Entry {
    LONG kind;
    const wchar_t* text;
    // Separates no formula from a formula without text: {4, nullptr, true} stores a NULL entry,
    // while {4, nullptr} stores a formula whose text is NULL.
    bool null = false;
};

struct ComparePair {
    const char* what;
    std::vector<Entry> a;
    std::vector<Entry> b;
    bool equal;
};

// Adds the entries in the order listed, so two lists can give the same content in a different
// order. Any of the collection classes would do, since put_InternalItem takes any kind.
CComPtr<ITVOConditionFormulas> Build(const std::vector<Entry>& entries) {
    CComPtr<ITVOConditionFormulas> c = FormatsTest::Create<ITVOConditionFormulas>(*Border().clsid);
    // The temporary from NewFormula lives until the end of the whole put statement, so its raw
    // pointer stays valid during the call.
    for (const Entry& e : entries)
        EXPECT_EQ(c->put_InternalItem(e.kind, e.null ? nullptr : NewFormula(e.text).p), S_OK);
    return c;
}

void PrintTo(const ComparePair& p, std::ostream* os) { *os << p.what; }

class CollectionCompare : public FormatsTest, public ::testing::WithParamInterface<ComparePair> {};

// Both directions matter because the lists can have different kinds: a comparison that walked only
// the entries of its own side would miss the extra kind 1 of "count_differs" when called on the
// shorter list.
TEST_P(CollectionCompare, ComparesKindsAndFormulaContent) {
    const ComparePair& p = GetParam();
    CComPtr<ITVOConditionFormulas> a = Build(p.a), b = Build(p.b);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(AreEqualCollections(a, b), p.equal);
    EXPECT_EQ(AreEqualCollections(b, a), p.equal);
}

// In "kind_differs" the first list has text "a" under kind 0, where the second has no entry and so
// reads as NULL; that makes them unequal. In "null_and_default" both have kind 4, but a NULL entry
// is not the same as a formula with default values.
INSTANTIATE_TEST_SUITE_P(
    Pairs, CollectionCompare,
    ::testing::Values(
        ComparePair{"empty", {}, {}, true},
        ComparePair{"same_kinds_other_order", {{3, L"c"}, {0, L"a"}, {1, L"b"}}, {{0, L"a"}, {1, L"b"}, {3, L"c"}}, true},
        ComparePair{"text_differs", {{0, L"a"}}, {{0, L"A"}}, false},
        ComparePair{"kind_differs", {{0, L"a"}}, {{1, L"a"}}, false},
        ComparePair{"count_differs", {{0, L"a"}}, {{0, L"a"}, {1, L"b"}}, false},
        ComparePair{"both_null", {{4, nullptr, true}}, {{4, nullptr, true}}, true},
        // A kind without entry reads as NULL, so NULL entries under other kinds are equal.
        ComparePair{"null_under_other_kinds", {{4, nullptr, true}}, {{5, nullptr, true}}, true},
        ComparePair{"null_and_default", {{4, nullptr, true}}, {{4, nullptr}}, false}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
