// The report-part identifier and the collection of identifiers: creation, defaults, the string
// rules, lookups by name, completing the data context, copies, compares and both paths.
#include "fake_report_part_id.h"
#include "reportparts_test_support.h"

namespace {

using namespace report_parts_test;

using ReportPartIDTest = ReportPartsTest;
using ReportPartIDsTest = ReportPartsTest;
using com_test::CountOf;

// One string of every item in order ("(null item)" for an empty slot).
std::vector<std::wstring> StringsOf(ITVOReportPartIDs* ids, HRESULT (STDMETHODCALLTYPE ITVOReportPartID::*get)(BSTR*)) {
    // The getter comes in as a pointer to member, so one walk serves both strings of an
    // identifier. Failures are recorded with EXPECT because a gtest ASSERT can't be used in a
    // function that returns a value.
    std::vector<std::wstring> strings;
    for (LONG i = 0; i < CountOf(ids); ++i) {
        // Declared inside the loop so that each call gets an empty smart pointer: taking the
        // address of a CComPtr that still holds an object asserts in debug builds and would lose
        // that reference.
        CComPtr<ITVOReportPartID> item;
        // The LONG index makes a numeric VARIANT, so this is a lookup by position. An empty slot
        // also answers S_OK, with a NULL item.
        EXPECT_EQ(ids->get_Item(CComVariant(i), &item), S_OK);
        // "(null item)" stands for an empty slot, while StringOf gives "(null)" for an identifier
        // whose string is NULL. The two markers must stay different, because the expected lists
        // below tell the cases apart by them.
        strings.push_back(item ? StringOf(item.p, get) : L"(null item)");
    }
    return strings;
}
// Compares of whole lists built this way check count, order, empty slots and text at once.
std::vector<std::wstring> NamesOf(ITVOReportPartIDs* ids) { return StringsOf(ids, &ITVOReportPartID::get_Name); }
std::vector<std::wstring> ContextsOf(ITVOReportPartIDs* ids) {
    return StringsOf(ids, &ITVOReportPartID::get_DataContext);
}

// ---------------------------------------------------------------- the identifier

TEST_F(ReportPartIDTest, NewIdentifierHoldsEmptyStringsAndAnswersItsInterfaces) {
    CComPtr<ITVOReportPartID> id = Create<ITVOReportPartID>(CLSID_ReportPartID);
    ASSERT_TRUE(id);
    // Both getters have the same signature, so the loop puts Name and DataContext through the same
    // checks.
    for (auto get : {&ITVOReportPartID::get_Name, &ITVOReportPartID::get_DataContext}) {
        // A fresh string for each getter: writing through the address of a filled CComBSTR would
        // leak the string it held.
        CComBSTR value;
        EXPECT_EQ((id->*get)(&value), S_OK);
        // The pointer has to be checked besides the length, since Length() is 0 for a NULL BSTR as
        // well.
        EXPECT_TRUE(value.m_str != nullptr) << "empty, not NULL";
        EXPECT_EQ(value.Length(), 0u);
        EXPECT_EQ((id->*get)(nullptr), E_POINTER);
    }
    // The two E_POINTER answers from the loop are bare result codes and must not leave an error
    // object on the thread. The check stands before the later helpers so that it speaks for the
    // getters alone.
    EXPECT_FALSE(ThreadHasErrorInfo());
    com_test::ExpectClassName(id, L"VireoRuvozov.ReportPartID");
    // The first list is what the map offers, the second what a query must refuse. The identifier
    // has no marshaler of its own, unlike the navigation objects.
    ExpectInterfaceMap(id,
                       {IID_IDispatch, IID_ITVOReportPartID, IID_IVOSAXEventHandler, IID_IVOXmlSerialize,
                        IID_ISPersistXml, IID_ISupportErrorInfo, IID_ITVOObject},
                       {&IID_IMarshal, &IID_ISPersistXmlContentReference});
    com_test::ExpectErrorInfoOnlyFor(id, IID_ITVOReportPartID, {&IID_ITVOReportPartIDs, &IID_IDispatch});
    // Late-bound callers reach members through these numbers, so a changed id breaks them even
    // when the vtable order stays the same.
    ExpectDispatchMembers(id, {{L"Name", 1, L"ReportPart Name"},
                               {L"DataContext", 2, L"Data Context"},
                               {L"Clone", 1001, L"method Clone"},
                               {L"ClassName", 1004, L"property ClassName"}});
}

TEST_F(ReportPartIDTest, StringsAreCopiedUpToTheirFirstNulAndNullIsKept) {
    CComPtr<ITVOReportPartID> id = PartID(L"Chart1");
    // Each pair joins a getter with its setter, so the same four values go through both strings:
    // one with an inner NUL, NULL, empty and plain text. Each put must fully replace the value
    // before it.
    for (auto [get, put] : {std::pair{&ITVOReportPartID::get_Name, &ITVOReportPartID::put_Name},
                            std::pair{&ITVOReportPartID::get_DataContext, &ITVOReportPartID::put_DataContext}}) {
        CComBSTR withNul;
        // A BSTR carries its length, so all five characters a, b, NUL, c, d reach the setter.
        // Building it from the literal alone would stop at the NUL and test nothing. Attach hands
        // the allocation to withNul, which frees it.
        withNul.Attach(SysAllocStringLen(L"ab\0cd", 5));
        // Cutting the text short is no error: the put answers S_OK and "cd" is dropped.
        EXPECT_EQ((id->*put)(withNul), S_OK);
        EXPECT_EQ(StringOf(id.p, get), L"ab");
        // NULL and empty stay two different values when read back, although the compare treats
        // them as equal.
        EXPECT_EQ((id->*put)(nullptr), S_OK);
        EXPECT_EQ(StringOf(id.p, get), L"(null)");
        EXPECT_EQ((id->*put)(CComBSTR(L"")), S_OK);
        EXPECT_EQ(StringOf(id.p, get), L"");
        EXPECT_EQ((id->*put)(CComBSTR(L"/Group[1]/x")), S_OK);
        EXPECT_EQ(StringOf(id.p, get), L"/Group[1]/x");
    }
}

TEST_F(ReportPartIDTest, IdentifiersCompareBothStringsCaseSensitivelyNullEqualsEmpty) {
    // Starts with a name and then puts NULL, which gives the one identifier here whose name is
    // NULL. Its context is the helper's default, as in the PartID(L"") it is compared with, so the
    // name alone decides that case.
    CComPtr<ITVOReportPartID> nullName = PartID(L"x");
    ASSERT_EQ(nullName->put_Name(nullptr), S_OK);
    const struct {
        const char* what;
        CComPtr<ITVOReportPartID> a, b;
        bool equal;
    } kCases[] = {
        {"two new ones", Create<ITVOReportPartID>(CLSID_ReportPartID), Create<ITVOReportPartID>(CLSID_ReportPartID), true},
        {"same strings", PartID(L"Chart1", L"/a"), PartID(L"Chart1", L"/a"), true},
        {"name in other case", PartID(L"Chart1"), PartID(L"chart1"), false},
        {"other context", PartID(L"Chart1", L"/a"), PartID(L"Chart1", L"/b"), false},
        {"context in other case", PartID(L"Chart1", L"/a"), PartID(L"Chart1", L"/A"), false},
        {"NULL name against empty", nullName, PartID(L""), true},
    };
    // Each pair is compared from both sides, because a rule such as NULL equals empty could hold
    // on one side only.
    for (const auto& k : kCases) {
        EXPECT_EQ(com_test::Equal(k.a.p, k.b.p), k.equal) << k.what;
        EXPECT_EQ(com_test::Equal(k.b.p, k.a.p), k.equal) << k.what;
    }
    com_test::ExpectCompareRefusesNull(PartID(L"a"), PartID(L"a"));
}

TEST_F(ReportPartIDTest, CopiesAndClonesCarryBothStrings) {
    CComPtr<ITVOReportPartID> source = PartID(L"Chart1", L"/Country[Canada]");
    // An identifier holds two strings and no child objects, so deep and shallow must give the same
    // result here.
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        // The target starts with other text in both strings, so a member the copy skipped would
        // still read "old".
        CComPtr<ITVOReportPartID> target = PartID(L"old", L"old");
        EXPECT_EQ(source->CopyTo(target, deep), S_OK);
        EXPECT_EQ(StringOf(target.p, &ITVOReportPartID::get_Name), L"Chart1");
        EXPECT_EQ(StringOf(target.p, &ITVOReportPartID::get_DataContext), L"/Country[Canada]");
        CComPtr<ITVOReportPartID> clone;
        ASSERT_EQ(source->Clone(deep, &clone), S_OK);
        // Even a shallow clone is a new object; the flag concerns what an object holds, not the
        // object itself.
        EXPECT_FALSE(SameObject(clone, source));
        EXPECT_TRUE(com_test::Equal(clone.p, source.p));
    }
    // A NULL string travels as NULL.
    ASSERT_EQ(source->put_DataContext(nullptr), S_OK);
    CComPtr<ITVOReportPartID> clone;
    ASSERT_EQ(source->Clone(VARIANT_TRUE, &clone), S_OK);
    // The text is checked directly because Equal would also accept a clone holding an empty string
    // instead of NULL.
    EXPECT_EQ(StringOf(clone.p, &ITVOReportPartID::get_DataContext), L"(null)");
    EXPECT_EQ(source->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
}

TEST_F(ReportPartIDTest, BothPathsCarryNameAndDataContext) {
    // The angle brackets and quotes have a meaning in XML, so a path that didn't escape them on
    // saving, or didn't turn them back on loading, would break the document or change the text.
    CComPtr<ITVOReportPartID> source = PartID(L"Chart <1>", L"/Country[\"Canada\"]");
    CComPtr<IXMLDOMElement> saved = Saved(source);
    EXPECT_EQ(VersionOf(saved), L"2");
    // The order matters as well as the names: Name is written before DataContext, and the SAX text
    // below has to agree.
    EXPECT_EQ(ChildNames(saved), (std::vector<std::wstring>{L"Name", L"DataContext"}));
    EXPECT_EQ(ChildText(saved, L"Name"), L"Chart <1>");

    const std::wstring sax = SaxSave(source);
    // Compares positions in the text; a missing Name would give npos, the largest value, and fail.
    EXPECT_LT(sax.find(L"<Name>"), sax.find(L"<DataContext>")) << Narrow(sax);
    CComPtr<ITVOReportPartID> loaded[] = {DomCopy<ITVOReportPartID>(source, CLSID_ReportPartID),
                                          SaxCopy<ITVOReportPartID>(source, CLSID_ReportPartID)};
    for (const auto& l : loaded) EXPECT_TRUE(com_test::Equal(l.p, source.p));
    // Across the paths: what the SAX path loaded saves the same DOM text.
    EXPECT_EQ(XmlOf(Saved(loaded[1])), XmlOf(saved));

    // NULL: skipped when empty values are omitted, else nil; a missing element loads empty on
    // the DOM path and keeps the member on the SAX path.
    ASSERT_EQ(source->put_DataContext(nullptr), S_OK);
    EXPECT_EQ(ChildText(Saved(source), L"DataContext"), L"(nil)");
    EXPECT_EQ(ChildText(Saved(source, 1), L"DataContext"), L"(missing)");
    // The old text "kept" in both members makes the three outcomes of a load visible: replaced,
    // emptied or left alone.
    CComPtr<ITVOReportPartID> target = PartID(L"kept", L"kept");
    EXPECT_EQ(LoadFrom(target, Parse(RootWith(L"<Name>n</Name>"))), S_OK);
    // The reset value is an empty string, the same as in a new identifier, and not NULL, which
    // would read "(null)".
    EXPECT_EQ(StringOf(target.p, &ITVOReportPartID::get_DataContext), L"");
    // A new target is needed, because the DOM load has already replaced both strings of the first
    // one.
    target = PartID(L"kept", L"kept");
    EXPECT_EQ(SaxLoad(SaxDocument(L"VireoRuvozov.ReportPartID", L"<Name>n</Name>"), target), S_OK);
    // The name shows that the SAX load really took place; without it the kept context would prove
    // nothing.
    EXPECT_EQ(StringOf(target.p, &ITVOReportPartID::get_Name), L"n");
    EXPECT_EQ(StringOf(target.p, &ITVOReportPartID::get_DataContext), L"kept");
}

// ---------------------------------------------------------------- the collection

TEST_F(ReportPartIDsTest, NewCollectionIsEmptyAndAnswersItsInterfaces) {
    CComPtr<ITVOReportPartIDs> ids = Create<ITVOReportPartIDs>(CLSID_ReportPartIDs);
    ASSERT_TRUE(ids);
    EXPECT_EQ(CountOf(ids), 0);
    com_test::ExpectClassName(ids, L"VireoRuvozov.ReportPartIDs");
    ExpectInterfaceMap(ids,
                       {IID_IDispatch, IID_ITVOReportPartIDs, IID_IVOSAXEventHandler, IID_IVOXmlSerialize,
                        IID_ISPersistXml, IID_ISupportErrorInfo, IID_ITVOObject},
                       {&IID_IMarshal});
    com_test::ExpectErrorInfoOnlyFor(ids, IID_ITVOReportPartIDs, {&IID_ITVOReportPartID});
    // Id 0 is the default member and -4 the enumerator in Automation, which is what lets script
    // write ids(0) or loop over the collection. These two numbers are fixed by the platform.
    ExpectDispatchMembers(ids, {{L"Item", 0, L"property Item, 0-based index or Name of the item object"},
                                {L"_NewEnum", -4, L"property _NewEnum"},
                                {L"Count", 1010, L"property Count"},
                                {L"Add", 1011, L"method Add"},
                                {L"Remove", 1012, L"method Remove 0-based index or Name of the item object"},
                                {L"Insert", 1013, L"method Insert, 0-based index or Name of the item object"},
                                {L"RemoveAll", 1014, L"method RemoveAll"},
                                {L"EnsureCapacity", 1015, L"EnsureCapacity"},
                                {L"FindIndexOf", 1016, L"method FindIndexOf, 0-based index"},
                                {L"CompleteDataContext", 15, L"method CompleteDataContext"}});
}

TEST_F(ReportPartIDsTest, ItemsAreFoundByPositionOrByTheirExactName) {
    // Two separate objects share the name "Chart", so a test by pointer can tell which of them a
    // lookup found.
    CComPtr<ITVOReportPartID> first = PartID(L"Chart"), second = PartID(L"Chart"), other = PartID(L"Grid");
    // The empty slot at position 1 stands before "Grid" at 3, so a search by name has to step over
    // a NULL item without failing.
    CComPtr<ITVOReportPartIDs> ids = PartIDs({first, nullptr, second, other});
    CComBSTR byRef(L"Grid");
    // A plain VARIANT with only its type and pointer set: it borrows the string and frees nothing.
    // Copies of a by-reference VARIANT share the pointer, so byRef has to outlive the case table.
    VARIANT ref;
    ref.vt = VT_BSTR | VT_BYREF;
    ref.pbstrVal = &byRef.m_str;
    // The type of the index picks the kind of lookup: a number is a position, a string is a name
    // even when it reads "3". The error codes differ too: E_INVALIDARG for an unknown name,
    // DISP_E_BADINDEX for a position outside 0 to 3.
    const struct {
        const char* what;
        CComVariant index;
        HRESULT hr;
        ITVOReportPartID* item;
    } kCases[] = {
        {"position", CComVariant(LONG(3)), S_OK, other},
        {"position as text of a number is a name", CComVariant(L"3"), E_INVALIDARG, nullptr},
        {"short position", CComVariant(short(0)), S_OK, first},
        {"name: the lower of two", CComVariant(L"Chart"), S_OK, first},
        {"name by reference", ref, S_OK, other},
        {"name in other case", CComVariant(L"chart"), E_INVALIDARG, nullptr},
        {"unknown name", CComVariant(L"Map"), E_INVALIDARG, nullptr},
        {"position past the end", CComVariant(LONG(4)), DISP_E_BADINDEX, nullptr},
        {"negative position", CComVariant(LONG(-1)), DISP_E_BADINDEX, nullptr},
    };
    for (const auto& k : kCases) {
        // A raw pointer with a non-NULL start value, so that a successful call must write to it. A
        // CComPtr couldn't hold this marker, since it would try to release it.
        ITVOReportPartID* got = reinterpret_cast<ITVOReportPartID*>(1);
        EXPECT_EQ(ids->get_Item(k.index, &got), k.hr) << k.what;
        if (k.hr == S_OK) {
            EXPECT_EQ(got, k.item) << k.what;
            // get_Item hands out a reference of its own, which has to be given back here by hand.
            if (got) got->Release();
        }
    }
    EXPECT_EQ(PartIDs({})->Remove(CComVariant(L"Chart")), E_INVALIDARG) << "an empty collection has no names";
    // The four steps from here build on each other. Removing "Grid" leaves Chart, an empty slot
    // and Chart.
    EXPECT_EQ(ids->Remove(CComVariant(L"Grid")), S_OK);
    // A name given to Insert means the place of its first match. "Chart" is found at 0, so "Map"
    // goes in front of it and the rest moves up by one.
    EXPECT_EQ(ids->Insert(CComVariant(L"Chart"), PartID(L"Map")), S_OK);
    EXPECT_EQ(NamesOf(ids), (std::vector<std::wstring>{L"Map", L"Chart", L"(null item)", L"Chart"}));
    // Replaces the item named "Map" at position 0 and leaves the count at 4. The removed "Grid"
    // object can go back in because other still holds it.
    EXPECT_EQ(ids->put_Item(CComVariant(L"Map"), other), S_OK);
    EXPECT_EQ(NamesOf(ids), (std::vector<std::wstring>{L"Grid", L"Chart", L"(null item)", L"Chart"}));
    LONG at = 42;
    // The search goes by content, not by object: the argument is a new identifier. With "Grid" at
    // 0, the first equal item is at 1, the lower of the two.
    EXPECT_EQ(ids->FindIndexOf(PartID(L"Chart"), &at), S_OK);
    EXPECT_EQ(at, 1);
    EXPECT_EQ(ids->FindIndexOf(PartID(L"chart"), &at), S_FALSE);
    // No match is S_FALSE, which counts as success, so callers that test with SUCCEEDED must look
    // at the index: it is set to -1.
    EXPECT_EQ(at, -1);
}

TEST_F(ReportPartIDsTest, CompleteDataContextGivesEveryItemTheSameTextAndPassesOverEmptySlots) {
    EXPECT_EQ(PartIDs({})->CompleteDataContext(CComBSTR(L"/x")), S_OK);

    // Covers an item with an older context, an empty slot, and one created without a context.
    // Existing text such as "/c" is replaced as well, so this does more than fill gaps.
    CComPtr<ITVOReportPartIDs> ids = PartIDs({PartID(L"a", L"/old"), nullptr, PartID(L"b"), PartID(L"c", L"/c")});
    EXPECT_EQ(ids->CompleteDataContext(CComBSTR(L"/Country[Canada]")), S_OK);
    EXPECT_EQ(ContextsOf(ids), (std::vector<std::wstring>{L"/Country[Canada]", L"(null item)", L"/Country[Canada]",
                                                          L"/Country[Canada]"}));
    // NULL is accepted and handed on, so each item then holds a NULL context, not an empty one.
    EXPECT_EQ(ids->CompleteDataContext(nullptr), S_OK);
    EXPECT_EQ(ContextsOf(ids), (std::vector<std::wstring>{L"(null)", L"(null item)", L"(null)", L"(null)"}));
    EXPECT_FALSE(ThreadHasErrorInfo());
}

TEST_F(ReportPartIDsTest, CompleteDataContextStopsAtTheItemThatRefusesItWithItsErrorChained) {
    // The refusing item stands between two ordinary ones, which shows what happens both before and
    // after the failure.
    CComPtr<ITVOReportPartID> refusing = NewRefusingReportPartID(E_ACCESSDENIED, L"read-only part");
    CComPtr<ITVOReportPartIDs> ids = PartIDs({PartID(L"a", L"/old"), refusing, PartID(L"b", L"/old")});
    // Clears anything left on the thread, so the report read below can come only from the call
    // under test.
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(ids->CompleteDataContext(CComBSTR(L"/new")), E_ACCESSDENIED);
    // Has to follow the call at once, before another COM call can replace the thread's error
    // object.
    const com_test::ErrorReport report = com_test::TakeErrorReport();
    ASSERT_TRUE(report.present);
    EXPECT_EQ(report.hr, E_ACCESSDENIED);
    EXPECT_EQ(report.description, L"read-only part");
    EXPECT_EQ(report.FileTitle(), L"reportparts");
    // The line number is part of the expectation, so moving code in the reporting source can fail
    // this test without any change in behaviour; the number then has to follow.
    EXPECT_EQ(report.line, 168);
    EXPECT_TRUE(report.hasInner);
    // Nothing is rolled back: the first item keeps the new context, and the last was never reached
    // and keeps its old one.
    EXPECT_EQ(ContextsOf(ids), (std::vector<std::wstring>{L"/new", L"(refused)", L"/old"}));
}

TEST_F(ReportPartIDsTest, CollectionsCompareItemByItemAndCopyDeepOrShallow) {
    CComPtr<ITVOReportPartID> a = PartID(L"a", L"/1"), b = PartID(L"b");
    const struct {
        const char* what;
        CComPtr<ITVOReportPartIDs> left, right;
        bool equal;
    } kCases[] = {
        {"both empty", PartIDs({}), PartIDs({}), true},
        {"equal items", PartIDs({a, b}), PartIDs({PartID(L"a", L"/1"), PartID(L"b")}), true},
        {"NULL at one place", PartIDs({a, nullptr}), PartIDs({PartID(L"a", L"/1"), nullptr}), true},
        {"swapped", PartIDs({a, b}), PartIDs({b, a}), false},
        {"other count", PartIDs({a}), PartIDs({a, b}), false},
        {"other context", PartIDs({a}), PartIDs({PartID(L"a", L"/2")}), false},
    };
    // Both directions matter most for the case of unequal counts, where a walk bounded by one
    // side's count could miss the extra item.
    for (const auto& k : kCases) {
        EXPECT_EQ(com_test::Equal(k.left.p, k.right.p), k.equal) << k.what;
        EXPECT_EQ(com_test::Equal(k.right.p, k.left.p), k.equal) << k.what;
    }
    CComPtr<ITVOReportPartIDs> source = PartIDs({a, nullptr, b});
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        // The old item must be gone afterwards, as a copy replaces the contents and doesn't append
        // to them.
        CComPtr<ITVOReportPartIDs> target = PartIDs({PartID(L"old")});
        ASSERT_EQ(source->CopyTo(target, deep), S_OK);
        EXPECT_EQ(NamesOf(target), (std::vector<std::wstring>{L"a", L"(null item)", L"b"}));
        CComPtr<ITVOReportPartID> item;
        ASSERT_EQ(target->get_Item(CComVariant(LONG(0)), &item), S_OK);
        // A shallow copy puts the very same item objects into the target, a deep one puts equal
        // but separate objects there.
        EXPECT_EQ(SameObject(item, a), deep == VARIANT_FALSE);
        CComPtr<ITVOReportPartIDs> clone;
        ASSERT_EQ(source->Clone(deep, &clone), S_OK);
        EXPECT_TRUE(com_test::Equal(clone.p, source.p));
        // Emptied before it is used again, since CComPtr expects to be NULL when its address is
        // taken.
        item.Release();
        ASSERT_EQ(clone->get_Item(CComVariant(LONG(2)), &item), S_OK);
        EXPECT_EQ(SameObject(item, b), deep == VARIANT_FALSE);
    }
}

TEST_F(ReportPartIDsTest, ItemsStandDirectlyInTheElementOnBothPaths) {
    CComPtr<ITVOReportPartIDs> source = PartIDs({PartID(L"a", L"/1"), PartID(L"b", L"/2")});
    CComPtr<IXMLDOMElement> saved = Saved(source);
    EXPECT_EQ(VersionOf(saved), L"2");
    const auto items = Children(saved, nullptr);
    ASSERT_EQ(items.size(), 2u);
    for (const auto& item : items) {
        // rfind with start 0 tests only the beginning of the text. The name is left open, without
        // its closing bracket, because attributes follow it.
        EXPECT_EQ(XmlOf(item).rfind(L"<ReportPartID", 0), 0u);
        CComVariant type;
        item->getAttribute(CComBSTR(L"xsi:type"), &type);
        EXPECT_STREQ(type.bstrVal, L"VireoRuvozov.ReportPartID");
        EXPECT_EQ(ChildNames(item), (std::vector<std::wstring>{L"Name", L"DataContext"}));
    }
    // Loading replaces what the collection held, on both paths.
    CComPtr<ITVOReportPartIDs> dom = PartIDs({PartID(L"old"), PartID(L"older"), PartID(L"oldest")});
    EXPECT_EQ(LoadFrom(dom, Parse(XmlOf(saved))), S_OK);
    CComPtr<ITVOReportPartIDs> sax = PartIDs({PartID(L"old")});
    EXPECT_EQ(SaxLoad(SaxSave(source), sax), S_OK);
    for (ITVOReportPartIDs* loaded : {dom.p, sax.p}) {
        EXPECT_EQ(NamesOf(loaded), (std::vector<std::wstring>{L"a", L"b"}));
        EXPECT_TRUE(com_test::Equal(loaded, source.p));
    }
    EXPECT_EQ(XmlOf(Saved(sax)), XmlOf(saved));
    // An item element of another class becomes a NULL item; elements of other names are ignored.
    CComPtr<ITVOReportPartIDs> odd = PartIDs({});
    EXPECT_EQ(LoadFrom(odd, Parse(RootWith(L"<ReportPartID xsi:type=\"VireoRuvozov.PropertyBag\"/>"
                                             L"<Other xsi:type=\"VireoRuvozov.ReportPartID\"/>"))),
              S_OK);
    EXPECT_EQ(NamesOf(odd), (std::vector<std::wstring>{L"(null item)"}));
}

}  // namespace
