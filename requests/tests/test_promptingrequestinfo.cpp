// The prompting request information: defaults (the name an empty string), flags kept as given,
// error information, copies and compares, both paths with "FetchFromServer" (DOM) and "FFS" (SAX).
#include "request_test_support.h"

namespace {

using PromptingRequestTest = RequestTest;

// The flags start at 0x1234, which is neither VARIANT_TRUE, VARIANT_FALSE nor a value put below,
// so a getter that writes nothing is noticed.
struct Values {
    VARIANT_BOOL all = 0x1234, ondemand = 0x1234, fetch = 0x1234;
    CComBSTR name;
    CComPtr<ITVOPropertyBag> options;
    CComPtr<ITVORuvozoVtateInfo> state;
};

// Hands out the held options and state themselves, with a reference each, which lets the copy test
// compare them by identity.
Values ValuesOf(ITVOPromptingRequestInfo* p) {
    Values v;
    EXPECT_EQ(p->get_All(&v.all), S_OK);
    EXPECT_EQ(p->get_IncludeOndemandSubreport(&v.ondemand), S_OK);
    EXPECT_EQ(p->get_FetchFromServer(&v.fetch), S_OK);
    EXPECT_EQ(p->get_ReportName(&v.name), S_OK);
    EXPECT_EQ(p->get_RequestOptions(&v.options), S_OK);
    EXPECT_EQ(p->get_RuvozoVtateInfo(&v.state), S_OK);
    return v;
}

CComPtr<ITVOPromptingRequestInfo> NewPrompting() {
    return RequestTest::New<ITVOPromptingRequestInfo>(CLSID_PromptingRequestInfo);
}

// The formula is the only content set, so two states made from the same text are equal in content
// but are separate objects.
CComPtr<ITVORuvozoVtateInfo> StateWith(const wchar_t* formula) {
    CComPtr<ITVORuvozoVtateInfo> state = RequestTest::New<ITVORuvozoVtateInfo>(CLSID_RuvozoVtateInfo);
    EXPECT_EQ(state->put_SelectionFormula(CComBSTR(formula)), S_OK);
    return state;
}

// Sets every member away from its default: All and FetchFromServer go from true to false, the
// ondemand flag from false to true, and the name, options and state are no longer empty. Each call
// makes its own bag and state. Other arguments give an object that differs in all three of these.
CComPtr<ITVOPromptingRequestInfo> Filled(const wchar_t* name = L"Orders", const wchar_t* option = L"Zoom",
                                         const wchar_t* formula = L"a") {
    CComPtr<ITVOPromptingRequestInfo> p = NewPrompting();
    EXPECT_EQ(p->put_All(VARIANT_FALSE), S_OK);
    EXPECT_EQ(p->put_IncludeOndemandSubreport(VARIANT_TRUE), S_OK);
    EXPECT_EQ(p->put_ReportName(CComBSTR(name)), S_OK);
    EXPECT_EQ(p->put_RequestOptions(NewBag({{option, CComVariant(LONG(1))}})), S_OK);
    EXPECT_EQ(p->put_RuvozoVtateInfo(StateWith(formula)), S_OK);
    EXPECT_EQ(p->put_FetchFromServer(VARIANT_FALSE), S_OK);
    return p;
}

// The two lists are the same but for the last name. Both are compared in order, so a moved element
// fails just like a renamed one.
const std::vector<std::wstring> kDomElements = {L"All",            L"IncludeOndemandSubreport", L"ReportName",
                                                L"RequestOptions", L"RuvozoVtateInfo",          L"FetchFromServer"};
const std::vector<std::wstring> kSaxElements = {L"All",            L"IncludeOndemandSubreport", L"ReportName",
                                                L"RequestOptions", L"RuvozoVtateInfo",          L"FFS"};

TEST_F(PromptingRequestTest, NewInformationAsksForAllPromptsOfAnUnnamedReport) {
    CComPtr<ITVOPromptingRequestInfo> p = NewPrompting();
    ASSERT_TRUE(p);
    Values v = ValuesOf(p);
    EXPECT_EQ(v.all, VARIANT_TRUE);
    EXPECT_EQ(v.ondemand, VARIANT_FALSE);
    EXPECT_EQ(v.fetch, VARIANT_TRUE);
    // Length() gives 0 for a NULL string as well as for an empty one, so the pointer has to be
    // checked first to tell them apart.
    ASSERT_NE(v.name.m_str, nullptr) << "an empty string, not NULL";
    EXPECT_EQ(v.name.Length(), 0u);
    EXPECT_FALSE(v.options || v.state);
    com_test::ExpectClassName(p, L"VireoRuvozov.PromptingRequestInfo");
    const std::vector<IID> expected = {IID_ITVOPromptingRequestInfo, IID_IVOSAXEventHandler, IID_IVOXmlSerialize,
                                       IID_ISPersistXml,             IID_IDispatch,          IID_ISupportErrorInfo,
                                       IID_IMarshal,                 IID_ITVOObject};
    EXPECT_EQ(SupportedIIDs(p), expected);
    com_test::ExpectErrorInfoOnlyFor(p, IID_ITVOPromptingRequestInfo, {&IID_ITVOObject, &IID_IDispatch});

    ExpectNullOutAnswer([&] { return p->get_RuvozoVtateInfo(nullptr); }, L"promptingrequestinfo", 155,
                        "RuvozoVtateInfo");
    ExpectNullOutAnswer([&] { return p->get_RequestOptions(nullptr); }, L"promptingrequestinfo", 173,
                        "RequestOptions");
    ExpectNullOutAnswer([&] { return p->get_All(nullptr); }, nullptr, 0, "All");
    ExpectNullOutAnswer([&] { return p->get_IncludeOndemandSubreport(nullptr); }, nullptr, 0, "Ondemand");
    ExpectNullOutAnswer([&] { return p->get_FetchFromServer(nullptr); }, nullptr, 0, "FetchFromServer");
    ExpectNullOutAnswer([&] { return p->get_ReportName(nullptr); }, nullptr, 0, "ReportName");

    // Reads back 1 as 1 and 7 as 7. The setter does not turn a non-zero value into VARIANT_TRUE,
    // unlike the flags of the page request context; a copy does so, as the next test shows.
    for (VARIANT_BOOL v : {VARIANT_BOOL(1), VARIANT_BOOL(7), VARIANT_FALSE}) {
        ASSERT_EQ(p->put_All(v), S_OK);
        EXPECT_EQ(ValuesOf(p).all, v) << "kept as given";
    }
}

TEST_F(PromptingRequestTest, CompareAndCopyTakeEveryMember) {
    CComPtr<ITVOPromptingRequestInfo> base = Filled();
    // Each case names one change made to a clone of base. The lambdas capture nothing, so they
    // convert to the plain function pointer. "ondemand 1 is true" stores 1 against the
    // VARIANT_TRUE (-1) in base and must still compare equal: flags are compared as truth values,
    // the name with its letter case.
    const struct {
        const char* what;
        void (*change)(ITVOPromptingRequestInfo*);
        bool equal;
    } kCases[] = {
        {"a copy", [](ITVOPromptingRequestInfo*) {}, true},
        {"ondemand 1 is true", [](ITVOPromptingRequestInfo* p) { p->put_IncludeOndemandSubreport(1); }, true},
        {"all prompts", [](ITVOPromptingRequestInfo* p) { p->put_All(VARIANT_TRUE); }, false},
        {"no ondemand", [](ITVOPromptingRequestInfo* p) { p->put_IncludeOndemandSubreport(VARIANT_FALSE); }, false},
        {"name in other case", [](ITVOPromptingRequestInfo* p) { p->put_ReportName(CComBSTR(L"orders")); }, false},
        {"other options", [](ITVOPromptingRequestInfo* p) { p->put_RequestOptions(NewBag({})); }, false},
        {"no state", [](ITVOPromptingRequestInfo* p) { p->put_RuvozoVtateInfo(nullptr); }, false},
        {"fetch", [](ITVOPromptingRequestInfo* p) { p->put_FetchFromServer(VARIANT_TRUE); }, false},
    };
    for (const auto& c : kCases) {
        CComPtr<ITVOPromptingRequestInfo> other;
        // A new clone for each case keeps one change from running into the next. The first case
        // changes nothing and so also checks that a clone equals its source.
        ASSERT_EQ(base->Clone(VARIANT_TRUE, &other), S_OK);
        c.change(other);
        EXPECT_EQ(Equal<ITVOPromptingRequestInfo>(base, other), c.equal) << c.what;
        EXPECT_EQ(Equal<ITVOPromptingRequestInfo>(other, base), c.equal) << c.what;
    }
    CComPtr<ITVOPromptingRequestInfo> one = NewPrompting();
    // The new object holds VARIANT_TRUE (-1) and this one holds 1. They are equal although get_All
    // would answer two different numbers.
    ASSERT_EQ(one->put_All(1), S_OK);
    EXPECT_TRUE(Equal<ITVOPromptingRequestInfo>(one, NewPrompting()));
    // The target starts with All false, so the copy has to write the flag. The source holds 1 but
    // the target must read -1, which means that a copy is equal to its source without always being
    // the same bit for bit.
    CComPtr<ITVOPromptingRequestInfo> copied = Filled();
    ASSERT_EQ(one->CopyTo(copied, VARIANT_TRUE), S_OK);
    EXPECT_EQ(ValuesOf(copied).all, VARIANT_TRUE) << "a copy hands over VARIANT_TRUE";
    com_test::ExpectCompareRefusesNull(base, NewPrompting());

    // Keeps base's own options and state, so that the loop can ask whether a target holds these
    // very objects.
    Values source = ValuesOf(base);
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        // Name, option and formula all differ from base, so equality after the copy means that all
        // three were replaced.
        CComPtr<ITVOPromptingRequestInfo> target = Filled(L"old", L"old", L"old");
        ASSERT_EQ(base->CopyTo(target, deep), S_OK);
        EXPECT_TRUE(Equal<ITVOPromptingRequestInfo>(target, base));
        Values v = ValuesOf(target);
        // A deep copy must give the target its own options and state, a shallow one must share
        // both. Equality alone cannot tell the two apart.
        EXPECT_EQ(SameObject(v.options, source.options), !deep);
        EXPECT_EQ(SameObject(v.state, source.state), !deep);
    }
}

TEST_F(PromptingRequestTest, TheFetchFlagHasADifferentNameOnEachPath) {
    CComPtr<IXMLDOMElement> saved = SavedElement(NewPrompting());
    EXPECT_EQ(VersionOf(saved), L"2");
    EXPECT_EQ(ChildNames(saved), kDomElements);
    EXPECT_EQ(ChildText(saved, L"All"), L"true");
    EXPECT_EQ(SaxChildNames(SaxSave(NewPrompting())), kSaxElements);

    CComPtr<ITVOPromptingRequestInfo> full = Filled();
    CComPtr<ITVOPromptingRequestInfo> dom = NewPrompting(), fromSax = NewPrompting(), across = NewPrompting();
    // The order matters here: fromSax has to be loaded before the third line saves it through DOM
    // into across.
    ASSERT_EQ(DomRoundTrip(full, dom), S_OK);
    ASSERT_EQ(SaxRoundTrip(full, fromSax), S_OK);
    ASSERT_EQ(DomRoundTrip(fromSax, across), S_OK);
    // The list holds plain pointers; the three smart pointers above keep the objects alive during
    // the loop.
    for (ITVOPromptingRequestInfo* loaded : {dom.p, fromSax.p, across.p})
        EXPECT_TRUE(Equal<ITVOPromptingRequestInfo>(loaded, full));

    // DOM: missing flags load VARIANT_FALSE and "FFS" is ignored; SAX: missing flags are kept and
    // "FetchFromServer" is not read.
    CComPtr<ITVOPromptingRequestInfo> domMissing = NewPrompting();
    // A new object has both flags set. The document says true for "FFS", so if the DOM load read
    // that name, the fetch flag would be true; it ends false because its own element is missing.
    ASSERT_EQ(LoadFrom(domMissing, Parse(RootWith(L"<FFS>true</FFS>"))), S_OK);
    Values v = ValuesOf(domMissing);
    EXPECT_EQ(v.all, VARIANT_FALSE);
    EXPECT_EQ(v.fetch, VARIANT_FALSE);
    CComPtr<ITVOPromptingRequestInfo> saxMissing = NewPrompting();
    // The reverse case: the document says false under the DOM name, and the flag keeps the true it
    // started with. The load still answers S_OK, so an unknown element is no error.
    ASSERT_EQ(SaxLoad(SaxDocument(L"VireoRuvozov.PromptingRequestInfo",
                                  L"<FetchFromServer>false</FetchFromServer>"),
                      saxMissing),
              S_OK);
    v = ValuesOf(saxMissing);
    EXPECT_EQ(v.all, VARIANT_TRUE);
    EXPECT_EQ(v.fetch, VARIANT_TRUE);
    // Asks the same object directly, without a parser, how it answers the start of an element it
    // does not know.
    CComQIPtr<IVOSAXEventHandler> handler(saxMissing.p);
    // Starts at -1 so that the 0 checked below must have been written by the call, even though the
    // answer is S_FALSE.
    ValueKind kind = ValueKind(-1);
    EXPECT_EQ(handler->StartElement(CComBSTR(L"FetchFromServer"), nullptr, &kind), S_FALSE);
    EXPECT_EQ(kind, ValueKind(0));
}

}  // namespace
