// The SAX path of the condition formula and the collections, through the persist library's
// writer and reader.
#include <cwchar>

#include "formats_test_support.h"
#include "persist/persistcontext.h"
#include "persist/saxpersist.h"

namespace {

using FormatsSaxTest = FormatsRegisteredTest;

// The result is built with the BSTR's own length, so a NUL inside the text does not cut it short,
// and a NULL BSTR gives an empty string. A failed save is recorded here but does not stop the
// caller, which goes on with whatever text came back.
std::wstring Save(IUnknown* object) {
    BSTR xml = nullptr;
    EXPECT_EQ(SaxSaveObject(object, nullptr, nullptr, &xml), S_OK);
    CComBSTR owned = TakeBstr(xml);
    return owned ? std::wstring(owned, owned.Length()) : std::wstring();
}

// Loads into an object the caller already has, not a new one, so a test can fill it first and see
// what the load keeps or throws away. The HRESULT is handed back unchecked for the caller to
// assert.
HRESULT LoadInto(const std::wstring& xml, IUnknown* object) {
    return SaxLoadObjectInto(xml.c_str(), object, nullptr, nullptr);
}

// Counts without overlap, because the search goes on after the whole match. The part must not be
// empty: the next search would start at the same position and the loop would not end.
size_t Occurrences(const std::wstring& text, const std::wstring& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

CComBSTR TextOf(ITVOConditionFormula* f) {
    BSTR text = nullptr;
    EXPECT_EQ(f->get_Text(&text), S_OK);
    return TakeBstr(text);
}

// A NULL result has two meanings, told apart by the HRESULT: S_FALSE for a kind the collection
// lacks, S_OK for an entry that is there but holds no formula. Callers that expect the first pass
// S_FALSE.
CComPtr<ITVOConditionFormula> ItemOf(ITVOConditionFormulas* c, LONG id, HRESULT expected = S_OK) {
    CComPtr<ITVOConditionFormula> f;
    EXPECT_EQ(c->get_InternalItem(id, &f), expected) << "id " << id;
    return f;
}

// Starts at -1 so that a call that fails without writing the count cannot pass for an empty
// collection.
LONG CountOf(ITVOConditionFormulas* c) {
    LONG n = -1;
    EXPECT_EQ(c->get_Count(&n), S_OK);
    return n;
}

// Takes exactly VARIANT_TRUE as equal; another nonzero answer would count as different.
bool Equal(ITVOConditionFormulas* a, ITVOConditionFormulas* b) {
    VARIANT_BOOL equal = VARIANT_FALSE;
    EXPECT_EQ(a->Equals(b, &equal), S_OK);
    return equal == VARIANT_TRUE;
}

// ---------------------------------------------------------------- condition formula

TEST_F(FormatsSaxTest, FormulaRoundTripsItsMembersAsTags) {
    // The text holds angle brackets and quotes, so it survives only if the writer escapes them and
    // the reader undoes it. The 2 is the syntax, saved as "Basic", and the 1 the null treatment,
    // saved as "Default".
    CComPtr<ITVOConditionFormula> f = NewFormula(L"{t.a} <> \"x\"", 2, 1);
    const std::wstring xml = Save(f);
    EXPECT_NE(xml.find(L"<Syntax>Basic</Syntax>"), std::wstring::npos) << xml;
    EXPECT_NE(xml.find(L"<FormulaNullTreatment>Default</FormulaNullTreatment>"), std::wstring::npos) << xml;
    CComPtr<ITVOConditionFormula> loaded = Create<ITVOConditionFormula>(CLSID_ConditionFormula);
    ASSERT_EQ(LoadInto(xml, loaded), S_OK);
    VARIANT_BOOL equal = VARIANT_FALSE;
    EXPECT_EQ(loaded->Equals(f, &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);
    EXPECT_STREQ(TextOf(loaded), L"{t.a} <> \"x\"");
}

TEST_F(FormatsSaxTest, FormulaKeepsWhatDoesNotArriveAndWhatIsNoTag) {
    CComPtr<ITVOConditionFormula> f = NewFormula(L"kept", 2, 1);
    // The document has neither a text nor a null treatment, so "kept" and 1 must survive from the
    // object as it was filled. The unknown element "Other" does not make the load fail.
    ASSERT_EQ(LoadInto(L"<Object type=\"VireoRuvozov.ConditionFormula\" version=\"2\"><Syntax>basic</Syntax>"
                       L"<Other>1</Other></Object>",
                       f),
              S_OK);
    VoFormulaSyntaxEnum syntax{};
    EXPECT_EQ(f->get_Syntax(&syntax), S_OK);
    EXPECT_EQ(syntax, 2);
    VoFormulaNullTreatmentEnum nullTreatment{};
    EXPECT_EQ(f->get_FormulaNullTreatment(&nullTreatment), S_OK);
    EXPECT_EQ(nullTreatment, 1);
    EXPECT_STREQ(TextOf(f), L"kept");
}

// ---------------------------------------------------------------- collections

struct CollectionRow {
    // Also becomes the last part of the test's name, so it has to be unique among the rows and
    // made of letters, digits or underscores, as GoogleTest demands.
    const char* name;
    const CLSID* clsid;
    // The highest kind that has a tag. The test takes lastKind + 1 as a kind without one, so a
    // collection that gains a kind needs this and lastTag changed together.
    LONG lastKind;
    const wchar_t* lastTag;
};

// GoogleTest finds this by argument lookup and prints the row's name in messages instead of its
// raw bytes.
void PrintTo(const CollectionRow& r, std::ostream* os) { *os << r.name; }

const CollectionRow kRows[] = {
    {"BooleanFieldFormat", &CLSID_BooleanFieldFormatConditionFormulas, 0, L"OutputFormat"},
    {"Border", &CLSID_BorderConditionFormulas, 8, L"TightVertical"},
    {"CommonFieldFormat", &CLSID_CommonFieldFormatConditionFormulas, 1, L"UseSystemDefault"},
    {"DateFieldFormat", &CLSID_DateFieldFormatConditionFormulas, 13, L"DateSuffixSeparator"},
    {"DateTimeFieldFormat", &CLSID_DateTimeFieldFormatConditionFormulas, 1, L"DateTimeSeparator"},
    {"FontColor", &CLSID_FontColorConditionFormulas, 5, L"Underline"},
    {"NumericFieldFormat", &CLSID_NumericFieldFormatConditionFormulas, 13, L"ZeroValueString"},
    {"ObjectFormat", &CLSID_ObjectFormatConditionFormulas, 12, L"VerticalAlignment"},
    {"PageMargin", &CLSID_PageMarginConditionFormulas, 3, L"Right"},
    {"SectionAreaFormat", &CLSID_SectionAreaFormatConditionFormulas, 12, L"EnableClampPageFooter"},
    {"TimeFieldFormat", &CLSID_TimeFieldFormatConditionFormulas, 8, L"HourMinuteSeparator"},
};

class EveryCollectionOnSax : public FormatsSaxTest, public ::testing::WithParamInterface<CollectionRow> {};

// The entry without a formula, under a kind without a tag, is written with a nil "Value" and
// dropped on reading as every kind without a tag is.
TEST_P(EveryCollectionOnSax, RoundTripsItsFormulasAndWritesNullOnesNil) {
    const CollectionRow& r = GetParam();
    CComPtr<ITVOConditionFormulas> c = Create<ITVOConditionFormulas>(*r.clsid);
    // Where lastKind is 0, as for BooleanFieldFormat, the next put goes to the same kind and
    // replaces "last" with "first". That is why the expectations below branch on it.
    ASSERT_EQ(c->put_InternalItem(r.lastKind, NewFormula(L"last", 2, 1)), S_OK);
    ASSERT_EQ(c->put_InternalItem(0, NewFormula(L"first")), S_OK);
    ASSERT_EQ(c->put_InternalItem(r.lastKind + 1, nullptr), S_OK);
    const std::wstring xml = Save(c);
    // For Border the kinds 8, 0 and 9 are written, three entries; for BooleanFieldFormat kind 0
    // was put twice, which leaves kinds 0 and 1, two entries.
    EXPECT_EQ(Occurrences(xml, L"<Formula>"), r.lastKind == 0 ? 2u : 3u) << xml;
    EXPECT_EQ(Occurrences(xml, L"<Value nil=\"true\"/>"), 1u) << xml;
    EXPECT_NE(xml.find(std::wstring(L"<ID>") + r.lastTag + L"</ID>"), std::wstring::npos) << xml;

    CComPtr<ITVOConditionFormulas> loaded = Create<ITVOConditionFormulas>(*r.clsid);
    // Kind 77 is in the target before the load and not in the document, so it shows whether
    // loading replaces the content or merges into it.
    ASSERT_EQ(loaded->put_InternalItem(77, NewFormula(L"replaced")), S_OK);
    ASSERT_EQ(LoadInto(xml, loaded), S_OK);
    EXPECT_EQ(CountOf(loaded), r.lastKind == 0 ? 1 : 2);
    EXPECT_FALSE(ItemOf(loaded, 77, S_FALSE)) << "the start of the collection's element empties it";
    EXPECT_STREQ(TextOf(ItemOf(loaded, r.lastKind)), r.lastKind == 0 ? L"first" : L"last");
    EXPECT_STREQ(TextOf(ItemOf(loaded, 0)), L"first");

    // The source still has the entry that the load dropped; it has to go before the two can be
    // equal.
    ASSERT_EQ(c->RemoveInternalItem(r.lastKind + 1), S_OK);
    EXPECT_TRUE(Equal(loaded, c));
}

INSTANTIATE_TEST_SUITE_P(Classes, EveryCollectionOnSax, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// An entry without a formula, as the DOM form keeps it, goes out as a nil "Value" and comes back
// as an entry holding NULL; a nil "Value" does not displace the formula a kind already has.
TEST_F(FormatsSaxTest, AnEntryWithoutFormulaComesBackAsOne) {
    CComPtr<ITVOConditionFormulas> c = Create<ITVOConditionFormulas>(CLSID_BorderConditionFormulas);
    ASSERT_EQ(c->put_InternalItem(0, NewFormula(L"zero")), S_OK);
    // Kind 1 has a tag in this collection, so unlike the entry in the test above this one is not
    // dropped on reading.
    ASSERT_EQ(c->put_InternalItem(1, nullptr), S_OK);
    const std::wstring xml = Save(c);
    const size_t right = xml.find(L"<ID>RightLineStyle</ID>");
    ASSERT_NE(right, std::wstring::npos) << xml;
    // The first nil "Value" of the document has to be the first "Value" after the ID of kind 1,
    // which ties the nil to that entry and not to kind 0, written before it.
    EXPECT_EQ(xml.find(L"<Value nil=\"true\"/>"), xml.find(L"<Value", right)) << xml;
    CComPtr<ITVOConditionFormulas> loaded = Create<ITVOConditionFormulas>(CLSID_BorderConditionFormulas);
    ASSERT_EQ(LoadInto(xml, loaded), S_OK);
    EXPECT_EQ(CountOf(loaded), 2);
    EXPECT_FALSE(ItemOf(loaded, 1, S_OK));
    EXPECT_STREQ(TextOf(ItemOf(loaded, 0)), L"zero");
    EXPECT_TRUE(Equal(loaded, c));
    EXPECT_EQ(Save(loaded), xml);

    // The same kind comes twice, first with a formula and then with nil. One entry is left, and it
    // still has the text "kept".
    const std::wstring twice = L"<Object type=\"VireoRuvozov.BorderConditionFormulas\" version=\"2\" id=\"1\">"
                               L"<Formula><ID>LeftLineStyle</ID><Value type=\"VireoRuvozov.ConditionFormula\" "
                               L"version=\"2\" id=\"2\"><Text>kept</Text></Value></Formula>"
                               L"<Formula><ID>LeftLineStyle</ID><Value nil=\"true\"/></Formula></Object>";
    CComPtr<ITVOConditionFormulas> kept = Create<ITVOConditionFormulas>(CLSID_BorderConditionFormulas);
    ASSERT_EQ(LoadInto(twice, kept), S_OK);
    EXPECT_EQ(CountOf(kept), 1);
    EXPECT_STREQ(TextOf(ItemOf(kept, 0)), L"kept");
}

TEST_F(FormatsSaxTest, FormulasAreWrittenInAscendingKindOrder) {
    CComPtr<ITVOConditionFormulas> c = Create<ITVOConditionFormulas>(CLSID_BorderConditionFormulas);
    // Put in the order 3, 0, 1, so writing in order of insertion would place the bottom line first
    // and fail the test.
    for (LONG id : {3, 0, 1}) ASSERT_EQ(c->put_InternalItem(id, NewFormula(L"f")), S_OK);
    const std::wstring xml = Save(c);
    const size_t left = xml.find(L"<ID>LeftLineStyle</ID>");
    const size_t right = xml.find(L"<ID>RightLineStyle</ID>");
    const size_t bottom = xml.find(L"<ID>BottomLineStyle</ID>");
    // Checking this one position is enough: npos is the largest size_t, so left < right < bottom
    // with bottom found means that the other two were found as well.
    ASSERT_NE(bottom, std::wstring::npos) << xml;
    EXPECT_LT(left, right);
    EXPECT_LT(right, bottom);
}

// A kind without a tag goes out with a NULL "ID"; reading it back drops it, and the formula that
// kind 0 really has stays.
TEST_F(FormatsSaxTest, KindsWithoutTagAreDroppedOnLoad) {
    CComPtr<ITVOConditionFormulas> c = Create<ITVOConditionFormulas>(CLSID_BorderConditionFormulas);
    // -1 and 99 lie on either side of the tagged kinds. All three entries are written, but only
    // kind 0 can be recognised on reading.
    ASSERT_EQ(c->put_InternalItem(-1, NewFormula(L"minus one")), S_OK);
    ASSERT_EQ(c->put_InternalItem(0, NewFormula(L"zero")), S_OK);
    ASSERT_EQ(c->put_InternalItem(99, NewFormula(L"ninety-nine")), S_OK);
    const std::wstring xml = Save(c);
    EXPECT_EQ(Occurrences(xml, L"<Formula>"), 3u) << xml;
    CComPtr<ITVOConditionFormulas> loaded = Create<ITVOConditionFormulas>(CLSID_BorderConditionFormulas);
    ASSERT_EQ(LoadInto(xml, loaded), S_OK);
    EXPECT_EQ(CountOf(loaded), 1);
    EXPECT_STREQ(TextOf(ItemOf(loaded, 0)), L"zero");
}

TEST_F(FormatsSaxTest, ItemsAreReadByTheirOwnMapExactlyAndTheFirstOfAKindStays) {
    // Shared by the lambda through its reference capture. The root element takes id 1 and each
    // item increments first, so the three items of a document get distinct ids from 2 to 4.
    int id = 1;
    auto item = [&](const wchar_t* kind, const wchar_t* text) {
        return L"<Formula><ID>" + std::wstring(kind) +
               L"</ID><Value type=\"VireoRuvozov.ConditionFormula\" version=\"2\" id=\"" + std::to_wstring(++id) +
               L"\"><Text>" + text + L"</Text></Value></Formula>";
    };
    struct Case {
        const CLSID* clsid;
        const wchar_t* type;
        // The number that "BackgroundColor" stands for in this class: 5 for the border but 8 for
        // the section area, so a reader using one map for both would store the formula under the
        // wrong kind.
        LONG kind;
    };
    for (const Case& k : {Case{&CLSID_BorderConditionFormulas, L"VireoRuvozov.BorderConditionFormulas", 5},
                          Case{&CLSID_SectionAreaFormatConditionFormulas,
                               L"VireoRuvozov.SectionAreaFormatConditionFormulas", 8}}) {
        id = 1;
        const std::wstring xml = L"<Object type=\"" + std::wstring(k.type) + L"\" version=\"2\" id=\"1\">" +
                                 item(L"leftlinestyle", L"lower case") + item(L"BackgroundColor", L"first") +
                                 item(L"BackgroundColor", L"second") + L"</Object>";
        CComPtr<ITVOConditionFormulas> c = Create<ITVOConditionFormulas>(*k.clsid);
        ASSERT_EQ(LoadInto(xml, c), S_OK) << std::string(xml.begin(), xml.end());
        // Of three items one is left: "leftlinestyle" matches no tag, and the second
        // "BackgroundColor" does not replace the first.
        EXPECT_EQ(CountOf(c), 1);
        CComPtr<ITVOConditionFormula> f = ItemOf(c, k.kind);
        // Stops here on NULL, because TextOf calls through the pointer.
        ASSERT_TRUE(f);
        EXPECT_STREQ(TextOf(f), L"first");
    }
}

}  // namespace
