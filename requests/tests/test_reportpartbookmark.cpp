// The report-part bookmark: its interfaces (no ITVOObject, no marshaler), the identifier made on
// the first get, the URI's string rules, copies, compares and both paths.
#include "reportparts_test_support.h"

namespace {

using namespace report_parts_test;

using ReportPartBookmarkTest = ReportPartsTest;

CComPtr<ITVOReportPartBookmark> NewBookmark() {
    return ReportPartsTest::Create<ITVOReportPartBookmark>(CLSID_ReportPartBookmark);
}
// A NULL id leaves the bookmark without an identifier until someone asks for one. When creation
// fails the empty pointer is returned as it is, which avoids calling through NULL here.
CComPtr<ITVOReportPartBookmark> Bookmark(const wchar_t* uri, ITVOReportPartID* id) {
    CComPtr<ITVOReportPartBookmark> b = NewBookmark();
    if (!b) return b;
    EXPECT_EQ(b->put_ReportURI(CComBSTR(uri)), S_OK);
    EXPECT_EQ(b->put_ReportPartID(id), S_OK);
    return b;
}
// This get is not a plain read: on a bookmark without an identifier it makes one and leaves it
// there. A test that wants to know whether one is held must look with SavesIdentifier first.
CComPtr<ITVOReportPartID> IdOf(ITVOReportPartBookmark* b) {
    CComPtr<ITVOReportPartID> id;
    EXPECT_EQ(b->get_ReportPartID(&id), S_OK);
    return id;
}
// Whether the bookmark saves an identifier of its own (a held one) along the DOM path.
bool SavesIdentifier(const CComPtr<IXMLDOMElement>& saved) {
    // The element alone proves nothing, since a bookmark without an identifier also saves an empty
    // "ReportPartID". A held identifier writes its "Name" child even when the name is empty, so
    // the child is what counts.
    auto ids = Children(saved, L"ReportPartID");
    return !ids.empty() && !Children(ids[0], L"Name").empty();
}

TEST_F(ReportPartBookmarkTest, NewBookmarkAnswersOnlyItsOwnInterfaces) {
    CComPtr<ITVOReportPartBookmark> b = NewBookmark();
    ASSERT_TRUE(b);
    // Starts non-null, so a getter that left the out value alone could not pass for one that
    // answers NULL.
    CComBSTR uri(L"x");
    EXPECT_EQ(b->get_ReportURI(&uri), S_OK);
    EXPECT_TRUE(uri.m_str == nullptr) << "a new bookmark holds no URI";
    EXPECT_EQ(b->get_ReportURI(nullptr), E_POINTER);
    EXPECT_EQ(b->get_ReportPartID(nullptr), E_POINTER);
    // Both refused gets answer E_POINTER alone; neither may leave error information on the thread
    // for the caller to pick up.
    EXPECT_FALSE(ThreadHasErrorInfo());
    com_test::ExpectClassName(b, L"VireoRuvozov.ReportPartBookmark");
    // The second list names the interfaces that the bookmark must refuse. ITVOObject is among
    // them, although the fetch options do answer it.
    ExpectInterfaceMap(b,
                       {IID_ITVOReportPartBookmark, IID_IDispatch, IID_ISupportErrorInfo, IID_IVOSAXEventHandler,
                        IID_IVOXmlSerialize, IID_ISPersistXml},
                       {&IID_ITVOObject, &IID_IMarshal, &IID_ISPersistXmlContentReference});
    com_test::ExpectErrorInfoOnlyFor(b, IID_ITVOReportPartBookmark, {&IID_ITVOReportPartID, &IID_IDispatch});
    ExpectDispatchMembers(b, {{L"ReportURI", 1, L"Report URI"},
                              {L"ReportPartID", 2, L"ReportPart ID"},
                              {L"Equals", 1003, L"method Equals"}});
}

TEST_F(ReportPartBookmarkTest, IdentifierIsMadeOnTheFirstGetAndKeptUntilReplaced) {
    CComPtr<ITVOReportPartBookmark> b = NewBookmark();
    EXPECT_EQ(b->get_ReportPartID(nullptr), E_POINTER);
    // Saving does not make an identifier either, so this look is possible before the first real
    // get. IdOf would spoil it by making one.
    EXPECT_FALSE(SavesIdentifier(Saved(b))) << "a refused get makes nothing";
    CComPtr<ITVOReportPartID> first = IdOf(b);
    ASSERT_TRUE(first);
    EXPECT_EQ(StringOf(first.p, &ITVOReportPartID::get_Name), L"");
    EXPECT_EQ(StringOf(first.p, &ITVOReportPartID::get_DataContext), L"");
    // The second get must return the object made by the first, not another one with the same empty
    // content.
    EXPECT_EQ(IdOf(b), first);
    EXPECT_TRUE(SavesIdentifier(Saved(b)));

    CComPtr<ITVOReportPartID> other = PartID(L"Chart1");
    EXPECT_EQ(b->put_ReportPartID(other), S_OK);
    EXPECT_EQ(IdOf(b), other);
    // Putting the object that is already held must leave it held.
    EXPECT_EQ(b->put_ReportPartID(other), S_OK);
    EXPECT_EQ(IdOf(b), other);
    // NULL drops the identifier and brings back the state of a new bookmark, so the next get makes
    // another one. The variables first and other still hold their objects, so neither address can
    // be in use again and the pointer compare is reliable.
    EXPECT_EQ(b->put_ReportPartID(nullptr), S_OK);
    CComPtr<ITVOReportPartID> fresh = IdOf(b);
    EXPECT_TRUE(fresh && fresh != other && fresh != first);
}

// The failing get leaves NULL in the caller's pointer, sets no error information and holds
// nothing, so that the next get tries again.
TEST_F(ReportPartBookmarkTest, FailedCreationOfTheIdentifierIsAnsweredAsItStands) {
    CComPtr<ITVOReportPartBookmark> b = NewBookmark();
    CComPtr<ITVOReportPartBookmark> other = NewBookmark();
    // The bookmarks already exist, and only the identifier's class is taken away. As the
    // identifier is made inside the get, that is where the failure shows.
    Revoke(CLSID_ReportPartID);
    // A non-null start value shows that the failing get really writes NULL. A plain pointer is
    // used because a smart pointer would try to release this made-up address.
    ITVOReportPartID* id = reinterpret_cast<ITVOReportPartID*>(1);
    const HRESULT hr = b->get_ReportPartID(&id);
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(id, nullptr);
    EXPECT_EQ(ExpectChildCreationFails(b.p, &ITVOReportPartBookmark::get_ReportPartID), hr);
    // A compare asks both sides for their identifiers and answers the same failure.
    VARIANT_BOOL equal = VARIANT_TRUE;
    EXPECT_EQ(b->Equals(other, &equal), hr);
    // Neither the failed gets nor the failed compare left anything behind, and saving works
    // although no identifier can be made.
    EXPECT_FALSE(SavesIdentifier(Saved(b)));
}

TEST_F(ReportPartBookmarkTest, UriIsCopiedUpToItsFirstNul) {
    CComPtr<ITVOReportPartBookmark> b = NewBookmark();
    CComBSTR withNul;
    withNul.Attach(SysAllocStringLen(L"rpt://a\0b", 9));
    EXPECT_EQ(b->put_ReportURI(withNul), S_OK);
    EXPECT_EQ(StringOf(b.p, &ITVOReportPartBookmark::get_ReportURI), L"rpt://a");
    EXPECT_EQ(b->put_ReportURI(CComBSTR(L"")), S_OK);
    EXPECT_EQ(StringOf(b.p, &ITVOReportPartBookmark::get_ReportURI), L"");
    // NULL is kept apart from the empty string put before it: the first reads back as "(null)",
    // the second as "".
    EXPECT_EQ(b->put_ReportURI(nullptr), S_OK);
    EXPECT_EQ(StringOf(b.p, &ITVOReportPartBookmark::get_ReportURI), L"(null)");
}

TEST_F(ReportPartBookmarkTest, ComparesTheUriAndTheIdentifiersMadeOnBothSides) {
    CComPtr<ITVOReportPartBookmark> a = NewBookmark(), b = NewBookmark();
    // The compare comes first, before any IdOf, so the identifiers found in the next check can
    // only have been made by it.
    EXPECT_TRUE(com_test::Equal(a.p, b.p));
    EXPECT_TRUE(SavesIdentifier(Saved(a)) && SavesIdentifier(Saved(b)))
        << "comparing leaves both bookmarks with an identifier";
    // The two were equal by content; each bookmark made its own object.
    EXPECT_FALSE(SameObject(IdOf(a), IdOf(b)));

    // In the last two rows different states count as equal. An identifier with an empty name
    // equals the one that the compare makes for a bookmark holding none, and a NULL URI equals an
    // empty one, although the getter tells these two apart.
    const struct {
        const char* what;
        CComPtr<ITVOReportPartBookmark> left, right;
        bool equal;
    } kCases[] = {
        {"same URI and part", Bookmark(L"rpt://r", PartID(L"Chart1", L"/a")),
         Bookmark(L"rpt://r", PartID(L"Chart1", L"/a")), true},
        {"URI in other case", Bookmark(L"rpt://r", PartID(L"c")), Bookmark(L"RPT://r", PartID(L"c")), false},
        {"other part", Bookmark(L"rpt://r", PartID(L"Chart1")), Bookmark(L"rpt://r", PartID(L"Chart2")), false},
        {"empty part against a new one", Bookmark(L"u", PartID(L"")), Bookmark(L"u", nullptr), true},
        {"NULL URI against empty", Bookmark(L"", nullptr), NewBookmark(), true},
    };
    for (const auto& k : kCases) {
        EXPECT_EQ(com_test::Equal(k.left.p, k.right.p), k.equal) << k.what;
        // The swapped call puts the missing identifier or the NULL URI on the other side, so both
        // the object asked and its argument are covered.
        EXPECT_EQ(com_test::Equal(k.right.p, k.left.p), k.equal) << k.what;
    }
    com_test::ExpectCompareRefusesNull(a, b);
}

TEST_F(ReportPartBookmarkTest, CopiesCloneOrShareTheIdentifierAsHeld) {
    CComPtr<ITVOReportPartID> id = PartID(L"Chart1", L"/Country[Canada]");
    // The bookmark keeps this very identifier, which the loop uses to tell a shared object from a
    // cloned one.
    CComPtr<ITVOReportPartBookmark> source = Bookmark(L"rpt://r", id);
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        CComPtr<ITVOReportPartBookmark> target = Bookmark(L"old", PartID(L"old"));
        ASSERT_EQ(source->CopyTo(target, deep), S_OK);
        EXPECT_EQ(StringOf(target.p, &ITVOReportPartBookmark::get_ReportURI), L"rpt://r");
        EXPECT_EQ(SameObject(IdOf(target), id), deep == VARIANT_FALSE);
        EXPECT_TRUE(com_test::Equal(target.p, source.p));
        CComPtr<ITVOReportPartBookmark> clone;
        ASSERT_EQ(source->Clone(deep, &clone), S_OK);
        // A shallow clone is a new bookmark too; only the identifier inside is shared.
        EXPECT_FALSE(SameObject(clone, source));
        EXPECT_EQ(SameObject(IdOf(clone), id), deep == VARIANT_FALSE);
        EXPECT_TRUE(com_test::Equal(clone.p, source.p));
    }
    // From a new bookmark nothing is made: the target holds no identifier until it is asked.
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        CComPtr<ITVOReportPartBookmark> fresh = NewBookmark();
        // The target starts with a URI and an identifier. The copy must take both away, leaving
        // NULL and not an empty string as its URI.
        CComPtr<ITVOReportPartBookmark> target = Bookmark(L"old", PartID(L"old"));
        ASSERT_EQ(fresh->CopyTo(target, deep), S_OK);
        // Checked through the saved form, because asking the target for its identifier would make
        // one and hide the result.
        EXPECT_FALSE(SavesIdentifier(Saved(target)));
        EXPECT_FALSE(SavesIdentifier(Saved(fresh)));
        EXPECT_EQ(StringOf(target.p, &ITVOReportPartBookmark::get_ReportURI), L"(null)");
    }
    EXPECT_EQ(source->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
}

TEST_F(ReportPartBookmarkTest, BothPathsCarryTheUriAndTheHeldIdentifier) {
    // The "&" in the URI has to be escaped in the XML and come back as a single character, on both
    // paths.
    CComPtr<ITVOReportPartBookmark> source = Bookmark(L"rpt://server/report?id=7&x", PartID(L"Chart1", L"/a"));
    CComPtr<IXMLDOMElement> saved = Saved(source);
    EXPECT_EQ(VersionOf(saved), L"2");
    EXPECT_EQ(ChildNames(saved), (std::vector<std::wstring>{L"ReportURI", L"ReportPartID"}));
    EXPECT_EQ(ChildText(saved, L"ReportURI"), L"rpt://server/report?id=7&x");
    // The child element carries the class name of the identifier in "xsi:type". The last test
    // shows that the load depends on it.
    CComVariant type;
    Children(saved, L"ReportPartID")[0]->getAttribute(CComBSTR(L"xsi:type"), &type);
    EXPECT_STREQ(type.bstrVal, L"VireoRuvozov.ReportPartID");

    const std::wstring sax = SaxSave(source);
    EXPECT_NE(sax.find(L"<ReportURI>"), std::wstring::npos) << Narrow(sax);
    EXPECT_LT(sax.find(L"<ReportURI>"), sax.find(L"<ReportPartID")) << Narrow(sax);
    CComPtr<ITVOReportPartBookmark> viaDom = DomCopy<ITVOReportPartBookmark>(source, CLSID_ReportPartBookmark);
    CComPtr<ITVOReportPartBookmark> viaSax = SaxCopy<ITVOReportPartBookmark>(source, CLSID_ReportPartBookmark);
    for (const auto& loaded : {viaDom, viaSax}) {
        EXPECT_TRUE(com_test::Equal(loaded.p, source.p));
        EXPECT_EQ(StringOf(IdOf(loaded).p, &ITVOReportPartID::get_DataContext), L"/a");
    }
    // Saving the SAX-loaded bookmark through DOM must give the same text as saving the source,
    // which is stricter than Equals: a NULL turned into an empty string would show here.
    EXPECT_EQ(XmlOf(Saved(viaSax)), XmlOf(saved)) << "across the paths";

    // A new bookmark saves its NULL URI and no identifier: empty elements, or none when empty
    // values are omitted.
    CComPtr<ITVOReportPartBookmark> fresh = NewBookmark();
    CComPtr<IXMLDOMElement> empty = Saved(fresh);
    EXPECT_EQ(ChildText(empty, L"ReportURI"), L"(nil)");
    // One element without children is the form that SavesIdentifier reads as no identifier.
    ASSERT_EQ(Children(empty, L"ReportPartID").size(), 1u);
    EXPECT_TRUE(ChildNames(Children(empty, L"ReportPartID")[0]).empty());
    EXPECT_TRUE(ChildNames(Saved(fresh, 1)).empty());
}

TEST_F(ReportPartBookmarkTest, MissingElementsEmptyTheDomLoadAndKeepTheSaxLoad) {
    CComPtr<ITVOReportPartID> held = PartID(L"held");
    CComPtr<ITVOReportPartBookmark> dom = Bookmark(L"kept", held);
    // The load succeeds on an empty root and clears both members. The URI becomes an empty string
    // here, not the NULL of a new bookmark.
    EXPECT_EQ(LoadFrom(dom, Parse(RootWith(L""))), S_OK);
    EXPECT_EQ(StringOf(dom.p, &ITVOReportPartBookmark::get_ReportURI), L"");
    CComPtr<ITVOReportPartID> made = IdOf(dom);
    EXPECT_TRUE(made && made != held) << "the next get makes a new identifier";

    CComPtr<ITVOReportPartBookmark> sax = Bookmark(L"kept", held);
    // The same empty content through SAX touches nothing: only elements that appear in the
    // document change a member, so the held object itself stays.
    EXPECT_EQ(SaxLoad(SaxDocument(L"VireoRuvozov.ReportPartBookmark", L""), sax), S_OK);
    EXPECT_EQ(StringOf(sax.p, &ITVOReportPartBookmark::get_ReportURI), L"kept");
    EXPECT_EQ(IdOf(sax), held);

    // An identifier element of another class loads as none.
    CComPtr<ITVOReportPartBookmark> odd = Bookmark(L"u", held);
    // The wrong class is no error. The load answers S_OK but drops the identifier held before, so
    // the next get has to make a new one.
    EXPECT_EQ(LoadFrom(odd, Parse(RootWith(L"<ReportURI>u</ReportURI>"
                                             L"<ReportPartID xsi:type=\"VireoRuvozov.PropertyBag\"/>"))),
              S_OK);
    CComPtr<ITVOReportPartID> remade = IdOf(odd);
    EXPECT_TRUE(remade && remade != held);
}

}  // namespace
