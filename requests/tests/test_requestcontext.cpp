// The request context: defaults, accessors, error information, copies and compares, and both
// paths with "SubreportContext" on both and the fetch flag as "FetchFromServer" (DOM) and "FFS"
// (SAX).
#include "request_test_support.h"

namespace {

using RequestContextTest = RequestTest;

// Tests a request context that holds four child objects and a fetch flag. NewParts builds a set of
// children, NewRequest stores it in a context, and PartsOf and FetchOf read everything back, so a
// test can compare what went in with what came out. Copies are judged both by value and by object
// identity, because a deep copy must not share children and a shallow one must. The save tests use
// both paths and check that each one ignores the other's name for the flag.
struct Parts {
    CComPtr<ITVOSubreportRequestContext> subreport;
    CComPtr<ITVOTotallerNodeID> node;
    CComPtr<ITVORuvozoVtateInfo> state;
    CComPtr<ITVOPropertyBag> capability;
};

// The group name goes into two separate nodes, the subreport's own and the request's.
// NewParts(L"South").subreport therefore differs from the default one through its nested node, and
// the formula changes the report state alone.
Parts NewParts(const wchar_t* group = L"North", const wchar_t* formula = L"{T.F} = 1") {
    Parts p;
    p.subreport = RequestTest::New<ITVOSubreportRequestContext>(CLSID_SubreportRequestContext);
    EXPECT_EQ(p.subreport->put_SubreportName(CComBSTR(L"Orders")), S_OK);
    EXPECT_EQ(p.subreport->put_TotallerNodeID(NewNodeNamed(group)), S_OK);
    p.node = NewNodeNamed(group);
    p.state = RequestTest::New<ITVORuvozoVtateInfo>(CLSID_RuvozoVtateInfo);
    EXPECT_EQ(p.state->put_SelectionFormula(CComBSTR(formula)), S_OK);
    // Puts a password deep inside the report state, which the save tests later search for in the
    // output of the whole request.
    EXPECT_EQ(p.state->put_DatabaseLogOnInfos(NewLogOn(L"reporter", L"s3cret")), S_OK);
    p.capability = NewBag({{L"Zoom", CComVariant(LONG(150))}, {L"Charts", CComVariant(true)}});
    return p;
}

CComPtr<ITVORequestContext> NewRequest() { return RequestTest::New<ITVORequestContext>(CLSID_RequestContext); }

// Passes the flag on as given, including values such as 1 that are neither VARIANT_TRUE nor
// VARIANT_FALSE.
CComPtr<ITVORequestContext> NewRequest(const Parts& p, VARIANT_BOOL fetch = VARIANT_TRUE) {
    CComPtr<ITVORequestContext> r = NewRequest();
    EXPECT_EQ(r->put_SubreportRequestContext(p.subreport), S_OK);
    EXPECT_EQ(r->put_TotallerNodeID(p.node), S_OK);
    EXPECT_EQ(r->put_RuvozoVtateInfo(p.state), S_OK);
    EXPECT_EQ(r->put_ClientCapability(p.capability), S_OK);
    EXPECT_EQ(r->put_FetchFromServer(fetch), S_OK);
    return r;
}

Parts PartsOf(ITVORequestContext* r) {
    // The pointers start out null, as the getters write straight into them, and the returned Parts
    // keeps a reference to what was read.
    Parts p;
    EXPECT_EQ(r->get_SubreportRequestContext(&p.subreport), S_OK);
    EXPECT_EQ(r->get_TotallerNodeID(&p.node), S_OK);
    EXPECT_EQ(r->get_RuvozoVtateInfo(&p.state), S_OK);
    EXPECT_EQ(r->get_ClientCapability(&p.capability), S_OK);
    return p;
}

VARIANT_BOOL FetchOf(ITVORequestContext* r) {
    // Neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a getter that answers S_OK without
    // writing is noticed.
    VARIANT_BOOL v = 0x1234;
    EXPECT_EQ(r->get_FetchFromServer(&v), S_OK);
    return v;
}

// The order counts in the comparison. A context without children is expected to write these same
// elements, so the list serves for empty and full requests.
const std::vector<std::wstring> kDomElements = {L"SubreportContext", L"TotallerNodeID", L"RuvozoVtateInfo",
                                                L"ClientCapability", L"FetchFromServer"};
const std::vector<std::wstring> kSaxElements = {L"SubreportContext", L"TotallerNodeID", L"RuvozoVtateInfo",
                                                L"ClientCapability", L"FFS"};

TEST_F(RequestContextTest, NewContextFetchesFromTheServerAndHoldsNothing) {
    CComPtr<ITVORequestContext> r = NewRequest();
    ASSERT_TRUE(r);
    Parts p = PartsOf(r);
    EXPECT_FALSE(p.subreport || p.node || p.state || p.capability);
    // The second read would show a child that the first one had created and stored.
    EXPECT_FALSE(PartsOf(r).state) << "no getter makes a child";
    EXPECT_EQ(FetchOf(r), VARIANT_TRUE);
    com_test::ExpectClassName(r, L"VireoRuvozov.RequestContext");
    const std::vector<IID> expected = {IID_ITVORequestContext, IID_IDispatch,       IID_ISupportErrorInfo,
                                       IID_IVOSAXEventHandler, IID_IVOXmlSerialize, IID_ISPersistXml,
                                       IID_IMarshal,           IID_ITVOObject};
    EXPECT_EQ(SupportedIIDs(r), expected);
    com_test::ExpectErrorInfoOnlyFor(r, IID_ITVORequestContext, {&IID_ITVOObject, &IID_IDispatch});
    CComPtr<IUnknown> identity;
    ASSERT_EQ(r->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    // The identity pointer must equal the interface pointer itself, not merely lead to the same
    // object.
    EXPECT_EQ(identity.p, static_cast<IUnknown*>(r.p));
}

TEST_F(RequestContextTest, AccessorsStoreAsGivenAndNullOutPointersAreRefused) {
    Parts given = NewParts();
    // The value 1 is true in C++ but is not VARIANT_TRUE, which is -1, so it reveals whether the
    // setter normalizes the flag.
    CComPtr<ITVORequestContext> r = NewRequest(given, VARIANT_BOOL(1));
    Parts held = PartsOf(r);
    // These compare addresses: the context hands back the very objects it was given, not copies.
    EXPECT_EQ(held.subreport, given.subreport);
    EXPECT_EQ(held.node, given.node);
    EXPECT_EQ(held.state, given.state);
    EXPECT_EQ(held.capability, given.capability);
    EXPECT_EQ(FetchOf(r), VARIANT_BOOL(1)) << "kept as given";
    // NULL is a valid value for the setter and empties the member.
    EXPECT_EQ(r->put_RuvozoVtateInfo(nullptr), S_OK);
    EXPECT_FALSE(PartsOf(r).state);

    ExpectNullOutAnswer([&] { return r->get_SubreportRequestContext(nullptr); }, L"requestcontext", 90,
                        "SubreportRequestContext");
    ExpectNullOutAnswer([&] { return r->get_RuvozoVtateInfo(nullptr); }, L"requestcontext", 123, "RuvozoVtateInfo");
    ExpectNullOutAnswer([&] { return r->get_TotallerNodeID(nullptr); }, nullptr, 0, "TotallerNodeID");
    ExpectNullOutAnswer([&] { return r->get_ClientCapability(nullptr); }, nullptr, 0, "ClientCapability");
    ExpectNullOutAnswer([&] { return r->get_FetchFromServer(nullptr); }, nullptr, 0, "FetchFromServer");
}

TEST_F(RequestContextTest, CompareAndCopyTakeEveryMember) {
    CComPtr<ITVORequestContext> base = NewRequest(NewParts());
    // The lambdas capture nothing, so they convert to plain function pointers. Each one changes a
    // single member of a clone, apart from the first, which leaves it alone. The flag case sets 1
    // against the base's -1 and still expects equality, because the flags compare as truth values.
    const struct {
        const char* what;
        void (*change)(ITVORequestContext*);
        bool equal;
    } kCases[] = {
        {"a copy", [](ITVORequestContext*) {}, true},
        {"fetch flag 1 is true", [](ITVORequestContext* r) { r->put_FetchFromServer(1); }, true},
        {"other subreport", [](ITVORequestContext* r) { r->put_SubreportRequestContext(NewParts(L"South").subreport); },
         false},
        {"other group node", [](ITVORequestContext* r) { r->put_TotallerNodeID(NewNodeNamed(L"South")); }, false},
        {"other report state", [](ITVORequestContext* r) { r->put_RuvozoVtateInfo(NewParts(L"North", L"x").state); },
         false},
        {"other capabilities", [](ITVORequestContext* r) { r->put_ClientCapability(NewBag({})); }, false},
        {"not from the server", [](ITVORequestContext* r) { r->put_FetchFromServer(VARIANT_FALSE); }, false},
    };
    for (const auto& c : kCases) {
        CComPtr<ITVORequestContext> other;
        // A deep clone gives each case its own starting point, so no change carries over to the
        // next.
        ASSERT_EQ(base->Clone(VARIANT_TRUE, &other), S_OK);
        c.change(other);
        EXPECT_EQ(Equal<ITVORequestContext>(base, other), c.equal) << c.what;
        // Asked in both directions, since the answer must not depend on which object does the
        // comparing.
        EXPECT_EQ(Equal<ITVORequestContext>(other, base), c.equal) << c.what;
    }
    EXPECT_TRUE(Equal<ITVORequestContext>(NewRequest(), NewRequest()));
    com_test::ExpectCompareRefusesNull(base, NewRequest());

    // Taken before the copies are made, to tell shared children from duplicated ones by identity.
    Parts source = PartsOf(base);
    // With 1 in the source, the copies below can show that CopyTo turns the flag into
    // VARIANT_TRUE, unlike the setter, which keeps it.
    EXPECT_EQ(base->put_FetchFromServer(1), S_OK);
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        // The target starts with other children and the opposite flag, so anything the copy leaves
        // behind makes the comparison fail.
        CComPtr<ITVORequestContext> target = NewRequest(NewParts(L"Old", L"old"), VARIANT_FALSE);
        ASSERT_EQ(base->CopyTo(target, deep), S_OK);
        EXPECT_TRUE(Equal<ITVORequestContext>(target, base));
        EXPECT_EQ(FetchOf(target), VARIANT_TRUE) << "a copy hands over VARIANT_TRUE";
        Parts copied = PartsOf(target);
        // VARIANT_TRUE is -1, so a deep copy gives false here and a shallow copy gives true.
        const bool shared = !deep;
        EXPECT_EQ(SameObject(copied.subreport, source.subreport), shared);
        EXPECT_EQ(SameObject(copied.node, source.node), shared);
        EXPECT_EQ(SameObject(copied.state, source.state), shared);
        EXPECT_EQ(SameObject(copied.capability, source.capability), shared);
        // Copying from an empty context must clear the target's children, not skip over them
        // because the source has none.
        ASSERT_EQ(NewRequest()->CopyTo(target, deep), S_OK);
        Parts emptied = PartsOf(target);
        EXPECT_FALSE(emptied.state || emptied.subreport || emptied.node || emptied.capability);
    }
}

TEST_F(RequestContextTest, TheFetchFlagHasADifferentNameOnEachPath) {
    CComPtr<IXMLDOMElement> saved = SavedElement(NewRequest());
    EXPECT_EQ(VersionOf(saved), L"2");
    EXPECT_EQ(ChildNames(saved), kDomElements);
    EXPECT_EQ(ChildText(saved, L"FetchFromServer"), L"true");
    EXPECT_EQ(SaxChildNames(SaxSave(NewRequest())), kSaxElements);

    // False is the opposite of a new context's flag. A SAX load that missed the flag would leave
    // it true and fail the comparison.
    CComPtr<ITVORequestContext> full = NewRequest(NewParts(), VARIANT_FALSE);
    CComPtr<IXMLDOMElement> fullSaved = SavedElement(full);
    EXPECT_EQ(ChildNames(fullSaved), kDomElements);
    // The password sits in the log-on inside the report state, so this covers nested objects too.
    EXPECT_EQ(XmlOf(fullSaved).find(L"s3cret"), std::wstring::npos) << "password in clear";
    CComPtr<ITVORequestContext> dom = NewRequest();
    ASSERT_EQ(LoadFrom(dom, fullSaved), S_OK);
    EXPECT_TRUE(Equal<ITVORequestContext>(dom, full));
    EXPECT_EQ(FetchOf(dom), VARIANT_FALSE);

    const std::wstring sax = SaxSave(full);
    EXPECT_EQ(SaxChildNames(sax), kSaxElements);
    EXPECT_EQ(sax.find(L"s3cret"), std::wstring::npos) << "password in clear";
    CComPtr<ITVORequestContext> fromSax = NewRequest();
    ASSERT_EQ(SaxLoad(sax, fromSax), S_OK);
    EXPECT_TRUE(Equal<ITVORequestContext>(fromSax, full));
    // The request goes on from SAX to DOM and back to SAX. Comparing each stage with the original,
    // not with the previous stage, keeps a loss from passing unnoticed.
    CComPtr<ITVORequestContext> across = NewRequest();
    ASSERT_EQ(DomRoundTrip(fromSax, across), S_OK);
    EXPECT_TRUE(Equal<ITVORequestContext>(across, full));
    CComPtr<ITVORequestContext> back = NewRequest();
    ASSERT_EQ(SaxRoundTrip(across, back), S_OK);
    EXPECT_TRUE(Equal<ITVORequestContext>(back, full));
}

TEST_F(RequestContextTest, NeitherPathReadsTheOthersNameForTheFetchFlag) {
    // DOM: a missing flag loads VARIANT_FALSE, "FFS" is not read; a missing child gives NULL.
    CComPtr<ITVORequestContext> dom = NewRequest(NewParts());
    // The context is filled before loading, so the false flag and the NULL child are results of
    // the load and not leftovers.
    ASSERT_EQ(LoadFrom(dom, Parse(RootWith(L"<FFS>true</FFS>"))), S_OK);
    EXPECT_EQ(FetchOf(dom), VARIANT_FALSE);
    EXPECT_FALSE(PartsOf(dom).subreport);
    // A child of another interface leaves the member NULL.
    CComPtr<ITVORequestContext> wrong = NewRequest(NewParts());
    // The DOM path still answers S_OK for a child of the wrong class and drops it, where the SAX
    // path fails the whole load.
    ASSERT_EQ(LoadFrom(wrong, Parse(RootWith(L"<RuvozoVtateInfo xsi:type=\"VireoRuvozov.TotallerNodeID\" "
                                             L"version=\"2\"/>"))),
              S_OK);
    EXPECT_FALSE(PartsOf(wrong).state);

    // SAX: a missing "FFS" keeps VARIANT_TRUE, "FetchFromServer" is not in the map.
    CComPtr<ITVORequestContext> sax = NewRequest();
    // The flag stays at its initial true although the document says false, which shows that the
    // element was passed over without failing the load.
    ASSERT_EQ(SaxLoad(SaxDocument(L"VireoRuvozov.RequestContext", L"<FetchFromServer>false</FetchFromServer>"), sax),
              S_OK);
    EXPECT_EQ(FetchOf(sax), VARIANT_TRUE);
    CComQIPtr<IVOSAXEventHandler> handler(sax.p);
    // An out-of-range start value, so the 0 checked below must have been written by the handler.
    ValueKind kind = ValueKind(-1);
    EXPECT_EQ(handler->StartElement(CComBSTR(L"FetchFromServer"), nullptr, &kind), S_FALSE);
    EXPECT_EQ(kind, ValueKind(0));
    kind = ValueKind(-1);
    // The property's name is not an element name either: the saved element is called
    // SubreportContext.
    EXPECT_EQ(handler->StartElement(CComBSTR(L"SubreportRequestContext"), nullptr, &kind), S_FALSE);
    EXPECT_EQ(kind, ValueKind(0));
    // The SAX path refuses a child of another interface.
    const auto stateAs = [](const wchar_t* type) {
        return SaxDocument(L"VireoRuvozov.RequestContext", std::wstring(L"<RuvozoVtateInfo type=\"") + type +
                                                               L"\" version=\"2\"></RuvozoVtateInfo>");
    };
    // The matching class is loaded first to show that the document itself is acceptable, which
    // leaves the type as the reason for the refusal that follows.
    CComPtr<ITVORequestContext> accepted = NewRequest();
    EXPECT_EQ(SaxLoad(stateAs(L"VireoRuvozov.RuvozoVtateInfo"), accepted), S_OK);
    EXPECT_TRUE(PartsOf(accepted).state);
    CComPtr<ITVORequestContext> refused = NewRequest();
    // Any failure code is accepted here.
    EXPECT_TRUE(FAILED(SaxLoad(stateAs(L"VireoRuvozov.TotallerNodeID"), refused)));
}

}  // namespace
