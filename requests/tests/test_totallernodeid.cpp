// The group-node identifier: defaults, accessors, error information, copies and compares, both
// persistence paths.
#include "request_test_support.h"

namespace {

using GroupNodeTest = RequestTest;

// With no arguments this gives a node whose path and names are NULL. The tests use that as the
// empty node for comparing, copying and saving.
CComPtr<ITVOTotallerNodeID> NewNode(ITVOGroupPath* path = nullptr, const wchar_t* name = nullptr,
                                    const wchar_t* namePath = nullptr) {
    CComPtr<ITVOTotallerNodeID> n = RequestTest::New<ITVOTotallerNodeID>(CLSID_TotallerNodeID);
    EXPECT_EQ(n->put_GroupPath(path), S_OK);
    // A CComBSTR made from a NULL pointer holds NULL, so leaving the name out passes NULL to the
    // setter and not an empty string.
    EXPECT_EQ(n->put_GroupName(CComBSTR(name)), S_OK);
    // Without a name path the setter is not called at all, so the member stays as it was created.
    if (namePath) {
        EXPECT_EQ(n->put_GroupNamePath(CComBSTR(namePath)), S_OK);
    }
    return n;
}

CComPtr<ITVOGroupPath> PathOf(ITVOTotallerNodeID* n) {
    CComPtr<ITVOGroupPath> p;
    EXPECT_EQ(n->get_GroupPath(&p), S_OK);
    return p;
}

CComBSTR NameOf(ITVOTotallerNodeID* n) {
    CComBSTR s;
    EXPECT_EQ(n->get_GroupName(&s), S_OK);
    return s;
}

CComBSTR NamePathOf(ITVOTotallerNodeID* n) {
    CComBSTR s;
    EXPECT_EQ(n->get_GroupNamePath(&s), S_OK);
    return s;
}

// Both the DOM and the SAX save are held against this list, so a change of name or order on one
// path has to be made on the other too.
const std::vector<std::wstring> kElements = {L"GroupPath", L"GroupName", L"GroupNamePath"};

TEST_F(GroupNodeTest, NewNodeHoldsNothingAndAnswersItsInterfaces) {
    CComPtr<ITVOTotallerNodeID> n = New<ITVOTotallerNodeID>(CLSID_TotallerNodeID);
    ASSERT_TRUE(n);
    EXPECT_FALSE(PathOf(n));
    // The second read would find an object if the first one had created and stored a path on
    // demand.
    EXPECT_FALSE(PathOf(n)) << "no getter makes a group path";
    EXPECT_EQ(NameOf(n).m_str, nullptr);
    EXPECT_EQ(NamePathOf(n).m_str, nullptr);
    com_test::ExpectClassName(n, L"VireoRuvozov.TotallerNodeID");
    const std::vector<IID> expected = {IID_IDispatch,     IID_ITVOTotallerNodeID, IID_IVOSAXEventHandler,
                                       IID_IVOXmlSerialize, IID_ISPersistXml,      IID_ISupportErrorInfo,
                                       IID_IMarshal,        IID_ITVOObject};
    EXPECT_EQ(SupportedIIDs(n), expected);
    EXPECT_TRUE(Answers(n, IID_IMarshal));
    com_test::ExpectErrorInfoOnlyFor(n, IID_ITVOTotallerNodeID, {&IID_ITVOObject, &IID_IDispatch});
}

TEST_F(GroupNodeTest, AccessorsStoreAndNullOutPointersAnswerEPointer) {
    CComPtr<ITVOGroupPath> path = NewGroupPath({L"Country", L"Region"});
    CComPtr<ITVOTotallerNodeID> n = NewNode(path, L"North", L"Country/Region");
    EXPECT_EQ(PathOf(n), path);
    EXPECT_STREQ(NameOf(n), L"North");
    EXPECT_STREQ(NamePathOf(n), L"Country/Region");
    CComBSTR cut;
    // SysAllocStringLen keeps the embedded NUL, so the BSTR really has length 5. The setter stores
    // only "ab", length 2, which means it copies up to the terminator and ignores the BSTR's own
    // length. Attach hands the string to cut, which frees it.
    cut.Attach(SysAllocStringLen(L"ab\0cd", 5));
    EXPECT_EQ(n->put_GroupName(cut), S_OK);
    EXPECT_EQ(NameOf(n).Length(), 2u) << "stored up to the first NUL";
    EXPECT_EQ(n->put_GroupPath(nullptr), S_OK);
    EXPECT_FALSE(PathOf(n));

    // The path's getter leaves error information with this source name and number. The two string
    // getters answer the same way but leave none.
    ExpectNullOutAnswer([&] { return n->get_GroupPath(nullptr); }, L"totallernodeid", 87, "GroupPath");
    ExpectNullOutAnswer([&] { return n->get_GroupName(nullptr); }, nullptr, 0, "GroupName");
    ExpectNullOutAnswer([&] { return n->get_GroupNamePath(nullptr); }, nullptr, 0, "GroupNamePath");
}

TEST_F(GroupNodeTest, CompareAndCopyGoThroughEveryMember) {
    CComPtr<ITVOTotallerNodeID> base = NewNode(NewGroupPath({L"Country", L"Region"}), L"North", L"C/R");
    // The first row holds a separate path object with the same entries, so equality has to come
    // from the content. The other rows change one member each, and the name is compared with
    // regard to case.
    const struct {
        const char* what;
        CComPtr<ITVOTotallerNodeID> other;
        bool equal;
    } kCases[] = {
        {"same content", NewNode(NewGroupPath({L"Country", L"Region"}), L"North", L"C/R"), true},
        {"other path", NewNode(NewGroupPath({L"Country"}), L"North", L"C/R"), false},
        {"no path", NewNode(nullptr, L"North", L"C/R"), false},
        {"name in other case", NewNode(NewGroupPath({L"Country", L"Region"}), L"north", L"C/R"), false},
        {"other name path", NewNode(NewGroupPath({L"Country", L"Region"}), L"North", L"C"), false},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(Equal<ITVOTotallerNodeID>(base, c.other), c.equal) << c.what;
        EXPECT_EQ(Equal<ITVOTotallerNodeID>(c.other, base), c.equal) << c.what;
    }
    // One node has NULL strings and the other empty ones. They count as equal, so a comparison
    // cannot tell the two apart and the persistence test looks at m_str instead.
    EXPECT_TRUE(Equal<ITVOTotallerNodeID>(NewNode(), NewNode(nullptr, L"", L"")));
    EXPECT_TRUE(Equal<ITVOTotallerNodeID>(NewNode(), NewNode()));
    com_test::ExpectCompareRefusesNull(base, NewNode());

    CComPtr<ITVOGroupPath> path = PathOf(base);
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        // The old path and names must all give way to the base's values. An empty target would not
        // show whether a copy replaces what is there.
        CComPtr<ITVOTotallerNodeID> target = NewNode(NewGroupPath({L"Old"}), L"old", L"old");
        ASSERT_EQ(base->CopyTo(target, deep), S_OK);
        EXPECT_TRUE(Equal<ITVOTotallerNodeID>(target, base));
        // Sharing means that a later change to the path object is seen through both nodes, while a
        // deep copy has its own.
        EXPECT_EQ(SameObject(PathOf(target), path), !deep) << "deep clones, shallow shares";
        ASSERT_EQ(NewNode()->CopyTo(target, deep), S_OK);
        EXPECT_FALSE(PathOf(target)) << "a node without path empties the target's";
        CComPtr<ITVOTotallerNodeID> clone;
        ASSERT_EQ(base->Clone(deep, &clone), S_OK);
        EXPECT_TRUE(Equal<ITVOTotallerNodeID>(clone, base));
    }
}

TEST_F(GroupNodeTest, BothPathsCarryTheMembersAndDifferInWhatAMissingElementDoes) {
    CComPtr<IXMLDOMElement> saved = SavedElement(NewNode());
    EXPECT_EQ(VersionOf(saved), L"2");
    EXPECT_EQ(ChildNames(saved), kElements);
    // With this flag members without a value leave no child element, whereas the default save
    // above writes all three.
    CComPtr<IXMLDOMElement> omitted = SavedElement(NewNode(), PersistFlagOmitEmpty);
    EXPECT_TRUE(ChildNames(omitted).empty());

    // Starts with a path and a name, so finding them gone shows that the empty elements were read
    // and applied.
    CComPtr<ITVOTotallerNodeID> loaded = NewNode(NewGroupPath({L"Old"}), L"old");
    ASSERT_EQ(LoadFrom(loaded, saved), S_OK);
    EXPECT_FALSE(PathOf(loaded));
    EXPECT_EQ(NameOf(loaded).m_str, nullptr) << "a NULL name is written as nil and read back as NULL";
    // The name is NULL from the previous load and must become an empty string now. An element
    // marked nil and an absent element therefore give different results on the DOM path.
    ASSERT_EQ(LoadFrom(loaded, Parse(RootWith(L""))), S_OK);
    const CComBSTR missing = NameOf(loaded);
    EXPECT_TRUE(missing.m_str && !*missing.m_str) << "a missing element gives an empty name, not NULL";

    CComPtr<ITVOTotallerNodeID> full = NewNode(NewGroupPath({L"Country", L"Region"}), L"North", L"C/R");
    CComPtr<ITVOTotallerNodeID> dom = NewNode();
    ASSERT_EQ(DomRoundTrip(full, dom), S_OK);
    EXPECT_TRUE(Equal<ITVOTotallerNodeID>(dom, full));
    const std::wstring sax = SaxSave(full);
    EXPECT_EQ(SaxChildNames(sax), kElements);
    CComPtr<ITVOTotallerNodeID> fromSax = NewNode();
    ASSERT_EQ(SaxLoad(sax, fromSax), S_OK);
    EXPECT_TRUE(Equal<ITVOTotallerNodeID>(fromSax, full));
    CComPtr<ITVOTotallerNodeID> across = NewNode();
    ASSERT_EQ(DomRoundTrip(fromSax, across), S_OK);
    EXPECT_TRUE(Equal<ITVOTotallerNodeID>(across, full));

    // Without "GroupPath": the DOM load clears the path, the SAX load keeps it.
    CComPtr<ITVOTotallerNodeID> domKeeps = NewNode(NewGroupPath({L"Kept"}));
    // Only the name arrives, and the DOM load treats the absent path as a value to clear.
    ASSERT_EQ(LoadFrom(domKeeps, Parse(RootWith(L"<GroupName>n</GroupName>"))), S_OK);
    EXPECT_FALSE(PathOf(domKeeps));
    // Held in a variable so that the check after the SAX load can demand the same object and not
    // just an equal path.
    CComPtr<ITVOGroupPath> kept = NewGroupPath({L"Kept"});
    CComPtr<ITVOTotallerNodeID> saxKeeps = NewNode(kept);
    ASSERT_EQ(SaxLoad(SaxDocument(L"VireoRuvozov.TotallerNodeID", L"<GroupName>n</GroupName>"), saxKeeps), S_OK);
    EXPECT_EQ(PathOf(saxKeeps), kept);
    // The member that did arrive is stored, so the path was not kept merely because the load did
    // nothing.
    EXPECT_STREQ(NameOf(saxKeeps), L"n");
}

}  // namespace
