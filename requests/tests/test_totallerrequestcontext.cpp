// The group-tree request context: defaults, error information on every getter, the node counts
// (copied and compared by content, never persisted), copies and compares, both paths.
#include <cstring>

#include "request_test_support.h"

namespace {

using GroupTreeRequestTest = RequestTest;

// With no arguments this puts null children and zeros through the same setters, so those values
// must be accepted too. The checks are EXPECTs, so the tree is returned even after one fails. The
// node counts are not a parameter: a test that needs them puts them afterwards.
CComPtr<ITVOTotallerRequestContext> NewTree(ITVORequestContext* request = nullptr, ITVOGroupPath* root = nullptr,
                                            LONG levels = 0, LONG child = 0) {
    CComPtr<ITVOTotallerRequestContext> t =
        RequestTest::New<ITVOTotallerRequestContext>(CLSID_TotallerRequestContext);
    EXPECT_EQ(t->put_RequestContext(request), S_OK);
    EXPECT_EQ(t->put_RootGroupPath(root), S_OK);
    EXPECT_EQ(t->put_NumberLevelsPastRoot(levels), S_OK);
    EXPECT_EQ(t->put_StartingChildNumber(child), S_OK);
    return t;
}

// A VARIANT holding a vector of longs.
CComVariant Counts(std::initializer_list<LONG> values, LONG lower = 0) {
    // From the moment vt and parray are set, the returned variant owns the array and its
    // destructor frees it. The lower bound moves the indices, not the content: Counts({10, 20}, 1)
    // has bounds 1 to 2, with 10 at index 1.
    CComVariant v;
    SAFEARRAY* array = SafeArrayCreateVector(VT_I4, lower, ULONG(values.size()));
    LONG at = lower;
    for (LONG value : values) {
        EXPECT_EQ(SafeArrayPutElement(array, &at, &value), S_OK);
        ++at;
    }
    v.vt = VT_ARRAY | VT_I4;
    v.parray = array;
    return v;
}

// The getter initialises its out VARIANT without freeing what was there, so it is given a fresh,
// empty one here. Each call yields a separate copy of the counts, which the caller's variant
// frees.
CComVariant CountsOf(ITVOTotallerRequestContext* t) {
    CComVariant v;
    EXPECT_EQ(t->get_MaxNodeCounts(&v), S_OK);
    return v;
}

TEST_F(GroupTreeRequestTest, NewContextIsEmptyAndEveryGetterReportsANullOutPointer) {
    CComPtr<ITVOTotallerRequestContext> t = New<ITVOTotallerRequestContext>(CLSID_TotallerRequestContext);
    ASSERT_TRUE(t);
    // Starting at -1 shows that the zeros below were written by the getters and not left over.
    LONG levels = -1, child = -1;
    EXPECT_EQ(t->get_NumberLevelsPastRoot(&levels), S_OK);
    EXPECT_EQ(t->get_StartingChildNumber(&child), S_OK);
    EXPECT_EQ(levels, 0);
    EXPECT_EQ(child, 0);
    EXPECT_EQ(CountsOf(t).vt, VT_EMPTY);
    EXPECT_FALSE(ChildOf(t.p, &ITVOTotallerRequestContext::get_RequestContext));
    EXPECT_FALSE(ChildOf(t.p, &ITVOTotallerRequestContext::get_RootGroupPath));
    com_test::ExpectClassName(t, L"VireoRuvozov.TotallerRequestContext");
    // Vectors compare element by element, so order counts as well as content; the list stands in
    // the order of the class's COM map.
    const std::vector<IID> expected = {IID_IDispatch,       IID_ITVOTotallerRequestContext, IID_IVOSAXEventHandler,
                                       IID_IVOXmlSerialize, IID_ISPersistXml,               IID_ISupportErrorInfo,
                                       IID_IMarshal,        IID_ITVOObject};
    EXPECT_EQ(SupportedIIDs(t), expected);
    com_test::ExpectErrorInfoOnlyFor(t, IID_ITVOTotallerRequestContext, {&IID_ITVOObject, &IID_IDispatch});

    // The numbers are the line constants declared at the top of the class's source, such as 89 for
    // kRequestContextLine and 147 for kMaxNodeCountsLine. They do not follow the code when it
    // moves, so a changed constant has to be changed here as well.
    const wchar_t* file = L"totallerrequestcontext";
    ExpectNullOutAnswer([&] { return t->get_RequestContext(nullptr); }, file, 89, "RequestContext");
    ExpectNullOutAnswer([&] { return t->get_StartingChildNumber(nullptr); }, file, 106, "StartingChildNumber");
    ExpectNullOutAnswer([&] { return t->get_NumberLevelsPastRoot(nullptr); }, file, 126, "NumberLevelsPastRoot");
    ExpectNullOutAnswer([&] { return t->get_MaxNodeCounts(nullptr); }, file, 147, "MaxNodeCounts");
    ExpectNullOutAnswer([&] { return t->get_RootGroupPath(nullptr); }, file, 165, "RootGroupPath");
}

TEST_F(GroupTreeRequestTest, TheNodeCountsGetterFillsAnyVariantItIsHanded) {
    CComPtr<ITVOTotallerRequestContext> t = NewTree();
    ASSERT_EQ(t->put_MaxNodeCounts(Counts({10, 20})), S_OK);
    // A VARIANT that the caller did not initialise: its bytes are no value to free.
    VARIANT garbage;
    // VariantCopy clears its destination before it copies. The fill makes vt 0xA5A5, which would
    // be taken for an existing value if the getter did not call VariantInit first.
    std::memset(&garbage, 0xA5, sizeof garbage);
    ASSERT_EQ(t->get_MaxNodeCounts(&garbage), S_OK);
    CComVariant got;
    // A plain VARIANT has no destructor, so ownership of the array passes to got, which frees it
    // at the end of the test.
    got.Attach(&garbage);
    EXPECT_EQ(got.vt, VT_ARRAY | VT_I4);
    // Both arrays are alive during this comparison, so different addresses mean that two gets
    // returned two arrays.
    EXPECT_NE(got.parray, CountsOf(t).parray) << "a copy";
    // The setter takes any variant type and clears the old value first, so a string may replace an
    // array.
    ASSERT_EQ(t->put_MaxNodeCounts(CComVariant(L"all")), S_OK);
    EXPECT_EQ(CountsOf(t).vt, VT_BSTR);
}

TEST_F(GroupTreeRequestTest, CompareTakesTheNodeCountsByContentAndEveryOtherMember) {
    CComPtr<ITVOTotallerRequestContext> base = NewTree(NewRequestWith(L"a"), NewGroupPath({L"Country"}), 2, 5);
    ASSERT_EQ(base->put_MaxNodeCounts(Counts({10, 20})), S_OK);
    // Each row after the first changes one thing against base. For "other bounds" the elements
    // match but the bounds are 1 to 2 against 0 to 1, which SameArrays rejects before it reads an
    // element. For "no counts" only one side has an array, which is unequal too.
    const struct {
        const char* what;
        CComVariant counts;
        const wchar_t* formula;
        const wchar_t* root;
        LONG levels, child;
        bool equal;
    } kCases[] = {
        {"same content", Counts({10, 20}), L"a", L"Country", 2, 5, true},
        {"other count", Counts({10, 21}), L"a", L"Country", 2, 5, false},
        {"fewer counts", Counts({10}), L"a", L"Country", 2, 5, false},
        {"other bounds", Counts({10, 20}, 1), L"a", L"Country", 2, 5, false},
        {"no counts", CComVariant(), L"a", L"Country", 2, 5, false},
        {"other levels", Counts({10, 20}), L"a", L"Country", 3, 5, false},
        {"other child", Counts({10, 20}), L"a", L"Country", 2, 6, false},
        {"other request", Counts({10, 20}), L"b", L"Country", 2, 5, false},
        {"other root", Counts({10, 20}), L"a", L"Region", 2, 5, false},
    };
    for (const auto& c : kCases) {
        CComPtr<ITVOTotallerRequestContext> other =
            NewTree(NewRequestWith(c.formula), NewGroupPath({c.root}), c.levels, c.child);
        ASSERT_EQ(other->put_MaxNodeCounts(c.counts), S_OK);
        // Comparing in both orders puts each object once on either side, so an answer that depends
        // on the side would show.
        EXPECT_EQ(Equal<ITVOTotallerRequestContext>(base, other), c.equal) << c.what;
        EXPECT_EQ(Equal<ITVOTotallerRequestContext>(other, base), c.equal) << c.what;
    }
    // Two empty trees are equal: null children match null, and empty counts go through
    // VariantEquals since neither side has an array.
    EXPECT_TRUE(Equal<ITVOTotallerRequestContext>(NewTree(), NewTree()));
    com_test::ExpectCompareRefusesNull(base, NewTree());

    CComPtr<ITVORequestContext> request = ChildOf(base.p, &ITVOTotallerRequestContext::get_RequestContext);
    CComPtr<ITVOGroupPath> root = ChildOf(base.p, &ITVOTotallerRequestContext::get_RootGroupPath);
    // A deep copy gives the target children of its own, while a shallow one shares the source's,
    // hence the !deep below. The target starts with other values in each member, so equality
    // afterwards shows that they were overwritten.
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        CComPtr<ITVOTotallerRequestContext> target = NewTree(NewRequestWith(L"old"), NewGroupPath({L"Old"}), 9, 9);
        ASSERT_EQ(base->CopyTo(target, deep), S_OK);
        EXPECT_TRUE(Equal<ITVOTotallerRequestContext>(target, base)) << "a copy equals its source";
        EXPECT_NE(CountsOf(target).parray, CountsOf(base).parray);
        EXPECT_EQ(SameObject(ChildOf(target.p, &ITVOTotallerRequestContext::get_RequestContext), request), !deep);
        EXPECT_EQ(SameObject(ChildOf(target.p, &ITVOTotallerRequestContext::get_RootGroupPath), root), !deep);
        CComPtr<ITVOTotallerRequestContext> clone;
        ASSERT_EQ(base->Clone(deep, &clone), S_OK);
        EXPECT_TRUE(Equal<ITVOTotallerRequestContext>(clone, base));
    }
}

TEST_F(GroupTreeRequestTest, BothPathsLeaveTheNodeCountsOut) {
    CComPtr<ITVOTotallerRequestContext> full = NewTree(NewRequestWith(L"a"), NewGroupPath({L"Country"}), 2, 5);
    ASSERT_EQ(full->put_MaxNodeCounts(Counts({10, 20})), S_OK);
    // This is the order of the class's member rows. MaxNodeCounts has a row as well, but its save
    // and load handlers do nothing, so no element appears for it.
    const std::vector<std::wstring> kElements = {L"NumberLevelsPastRoot", L"StartingChildNumber", L"RequestContext",
                                                 L"RootGroupPath"};
    CComPtr<IXMLDOMElement> saved = SavedElement(full);
    EXPECT_EQ(VersionOf(saved), L"2");
    EXPECT_EQ(ChildNames(saved), kElements);
    const std::wstring sax = SaxSave(full);
    EXPECT_EQ(SaxChildNames(sax), kElements);

    CComPtr<ITVOTotallerRequestContext> dom = NewTree(), fromSax = NewTree();
    ASSERT_EQ(LoadFrom(dom, saved), S_OK);
    ASSERT_EQ(SaxLoad(sax, fromSax), S_OK);
    for (ITVOTotallerRequestContext* loaded : {dom.p, fromSax.p}) {
        EXPECT_EQ(CountsOf(loaded).vt, VT_EMPTY) << "not written, not read";
        // The counts are the sole difference: once the same {10, 20} is put, the loaded object
        // equals the original, so the other four members survived the trip.
        EXPECT_FALSE(Equal<ITVOTotallerRequestContext>(loaded, full));
        ASSERT_EQ(loaded->put_MaxNodeCounts(Counts({10, 20})), S_OK);
        EXPECT_TRUE(Equal<ITVOTotallerRequestContext>(loaded, full));
    }
    CComPtr<ITVOTotallerRequestContext> across = NewTree();
    // What came in by SAX is now sent through the DOM, to show that an object loaded on one path
    // can be saved on the other.
    ASSERT_EQ(DomRoundTrip(fromSax, across), S_OK);
    ASSERT_EQ(across->put_MaxNodeCounts(Counts({10, 20})), S_OK);
    EXPECT_TRUE(Equal<ITVOTotallerRequestContext>(across, full));

    // Missing elements: the DOM load gives 0 and NULL, the SAX load keeps the values.
    CComPtr<ITVOTotallerRequestContext> domMissing = NewTree(NewRequestWith(L"a"), nullptr, 3, 4);
    ASSERT_EQ(LoadFrom(domMissing, Parse(RootWith(L""))), S_OK);
    LONG levels = -1;
    EXPECT_EQ(domMissing->get_NumberLevelsPastRoot(&levels), S_OK);
    EXPECT_EQ(levels, 0);
    EXPECT_FALSE(ChildOf(domMissing.p, &ITVOTotallerRequestContext::get_RequestContext));
    CComPtr<ITVOTotallerRequestContext> saxMissing = NewTree(NewRequestWith(L"a"), nullptr, 3, 4);
    ASSERT_EQ(SaxLoad(SaxDocument(L"VireoRuvozov.TotallerRequestContext", L""), saxMissing), S_OK);
    // levels still holds 0 from the DOM check, so the 3 must come from this getter.
    EXPECT_EQ(saxMissing->get_NumberLevelsPastRoot(&levels), S_OK);
    EXPECT_EQ(levels, 3);
    EXPECT_TRUE(ChildOf(saxMissing.p, &ITVOTotallerRequestContext::get_RequestContext));
}

}  // namespace
