// The report state: defaults, accessors, error information, copies and compares, and both
// persistence paths with the element names that differ from the property names.
#include "request_test_support.h"

namespace {

using ReportStateTest = RequestTest;

// Keeps references to the three child objects that FullState hands to its setters. A test can then
// compare a getter's result, or a copy's child, with the very pointer that was put in.
struct StateParts {
    CComPtr<ITVOFields> fields;
    CComPtr<ITVODatabaseLogOnInfos> logOn;
    CComPtr<ITVOSortInfos> sorts;
};

CComPtr<ITVORuvozoVtateInfo> NewState() { return RequestTest::New<ITVORuvozoVtateInfo>(CLSID_RuvozoVtateInfo); }

// A report state with every member set.
CComPtr<ITVORuvozoVtateInfo> FullState(StateParts* parts = nullptr) {
    CComPtr<ITVORuvozoVtateInfo> s = NewState();
    // The children are built first and held in p, so the state and the caller's StateParts end up
    // with the same three pointers.
    StateParts p{NewParameterFields({L"Region", L"Year"}), NewLogOn(L"reporter", L"s3cret"),
                 NewSortInfos({L"Orders.Amount"})};
    // The setters are checked with EXPECT_EQ because the ASSERT macros return void and cannot
    // stand in a function that returns a value. A failing setter is reported and the remaining
    // ones still run.
    EXPECT_EQ(s->put_ParameterFields(p.fields), S_OK);
    EXPECT_EQ(s->put_DatabaseLogOnInfos(p.logOn), S_OK);
    EXPECT_EQ(s->put_SelectionFormula(CComBSTR(L"{Orders.Region} = 'North'")), S_OK);
    EXPECT_EQ(s->put_ViewTimeSelectionFormula(CComBSTR(L"{Orders.Amount} > 10")), S_OK);
    EXPECT_EQ(s->put_GroupSelectionFormula(CComBSTR(L"Sum({Orders.Amount}) > 100")), S_OK);
    EXPECT_EQ(s->put_InteractiveSortInfos(p.sorts), S_OK);
    // VARIANT_TRUE is the opposite of a new state's flag, so a copy or a load that drops the flag
    // is noticed by the comparison.
    EXPECT_EQ(s->put_ClientSupportsCaching(VARIANT_TRUE), S_OK);
    // The assignment adds references of its own, so the children outlive p. Tests that need no
    // child leave the pointer at its NULL default.
    if (parts) *parts = p;
    return s;
}

template <class I>
CComPtr<I> Child(ITVORuvozoVtateInfo* s, HRESULT (STDMETHODCALLTYPE ITVORuvozoVtateInfo::*get)(I**)) {
    CComPtr<I> child;
    EXPECT_EQ((s->*get)(&child), S_OK);
    return child;
}

// The result is returned as a CComBSTR so that the caller can look at m_str. That is the only way
// to tell a NULL string from an empty one, a difference several tests depend on.
CComBSTR Text(ITVORuvozoVtateInfo* s, HRESULT (STDMETHODCALLTYPE ITVORuvozoVtateInfo::*get)(BSTR*)) {
    CComBSTR text;
    EXPECT_EQ((s->*get)(&text), S_OK);
    return text;
}

VARIANT_BOOL Caching(ITVORuvozoVtateInfo* s) {
    // 0x1234 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a getter that answers S_OK
    // without writing its out value does not pass by luck.
    VARIANT_BOOL v = 0x1234;
    EXPECT_EQ(s->get_ClientSupportsCaching(&v), S_OK);
    return v;
}

// Pairs the getter and setter of a string property, so the tests can run the same steps over the
// three formulas. "what" labels a failure, and "element" is the persisted name, which in the
// second row is spelled differently from the property.
const struct StringMember {
    const char* what;
    HRESULT (STDMETHODCALLTYPE ITVORuvozoVtateInfo::*get)(BSTR*);
    HRESULT (STDMETHODCALLTYPE ITVORuvozoVtateInfo::*put)(BSTR);
    const wchar_t* element;
} kStrings[] = {
    {"SelectionFormula", &ITVORuvozoVtateInfo::get_SelectionFormula, &ITVORuvozoVtateInfo::put_SelectionFormula,
     L"SelectionFormula"},
    {"ViewTimeSelectionFormula", &ITVORuvozoVtateInfo::get_ViewTimeSelectionFormula,
     &ITVORuvozoVtateInfo::put_ViewTimeSelectionFormula, L"ViewTimeSelecitonFormula"},
    {"GroupSelectionFormula", &ITVORuvozoVtateInfo::get_GroupSelectionFormula,
     &ITVORuvozoVtateInfo::put_GroupSelectionFormula, L"GroupSelectionFormula"},
};

// Compared as a whole vector, so both order and spelling count. Two names differ from their
// properties: DatabaseLogOnInfos is stored as "ConnectionInfos" and ViewTimeSelectionFormula as
// "ViewTimeSelecitonFormula". Correcting that spelling here would make the save tests fail.
const std::vector<std::wstring> kElements = {L"ParameterFields",          L"ConnectionInfos",
                                             L"SelectionFormula",         L"ViewTimeSelecitonFormula",
                                             L"GroupSelectionFormula",    L"InteractiveSortInfos",
                                             L"ClientSupportsCaching"};

// ---------------------------------------------------------------- creation and accessors

TEST_F(ReportStateTest, NewStateHoldsNothingAndAnswersNoMarshalerNorErrorInfo) {
    CComPtr<ITVORuvozoVtateInfo> s = NewState();
    ASSERT_TRUE(s);
    EXPECT_FALSE(Child(s.p, &ITVORuvozoVtateInfo::get_ParameterFields));
    EXPECT_FALSE(Child(s.p, &ITVORuvozoVtateInfo::get_DatabaseLogOnInfos));
    EXPECT_FALSE(Child(s.p, &ITVORuvozoVtateInfo::get_InteractiveSortInfos));
    // Compares m_str with nullptr rather than testing the length, because an empty string also has
    // length 0 and must not pass for an unset formula.
    for (const auto& m : kStrings) EXPECT_EQ(Text(s, m.get).m_str, nullptr) << m.what;
    EXPECT_EQ(Caching(s), VARIANT_FALSE);
    // No getter made anything.
    EXPECT_FALSE(Child(s.p, &ITVORuvozoVtateInfo::get_InteractiveSortInfos));
    com_test::ExpectClassName(s, L"VireoRuvozov.RuvozoVtateInfo");

    EXPECT_FALSE(Answers(s, IID_IMarshal));
    EXPECT_FALSE(Answers(s, IID_ISupportErrorInfo));
    // The vectors are compared element by element, so this list has to follow the order in which
    // SupportedIIDs reports the interfaces, not just name the right set.
    const std::vector<IID> expected = {IID_ITVORuvozoVtateInfo, IID_IDispatch,     IID_ITVOObject,
                                       IID_IVOSAXEventHandler,  IID_IVOXmlSerialize, IID_ISPersistXml};
    EXPECT_EQ(SupportedIIDs(s), expected);
    CComPtr<IUnknown> identity;
    ASSERT_EQ(s->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    // COM identity rests on the IUnknown pointer. The expected value is the interface pointer
    // itself, so this also fixes that QueryInterface answers with the IUnknown of the object's
    // ITVORuvozoVtateInfo base.
    EXPECT_EQ(identity.p, static_cast<IUnknown*>(s.p));
}

TEST_F(ReportStateTest, SettersStoreAsGiven) {
    CComPtr<ITVORuvozoVtateInfo> s = NewState();
    for (const auto& m : kStrings) {
        CComBSTR text(L"{T.F} = 1");
        ASSERT_EQ((s->*m.put)(text), S_OK);
        CComBSTR got = Text(s, m.get);
        EXPECT_STREQ(got, L"{T.F} = 1") << m.what;
        // A different address shows that the caller's BSTR was not handed back. Both sides own and
        // free their string, so a shared pointer would be freed twice.
        EXPECT_NE(got.m_str, text.m_str) << m.what;
        // NULL is stored as NULL and not turned into an empty string. It also clears the text set
        // just before, so the check does not rest on the initial state.
        EXPECT_EQ((s->*m.put)(nullptr), S_OK);
        EXPECT_EQ(Text(s, m.get).m_str, nullptr) << m.what;
    }
    // The flag is not normalized by the setter: 1 and 7 come back as 1 and 7, not as VARIANT_TRUE,
    // which is -1. Copying behaves differently, as the deep copy test shows.
    for (VARIANT_BOOL v : {VARIANT_BOOL(1), VARIANT_TRUE, VARIANT_BOOL(7), VARIANT_FALSE}) {
        EXPECT_EQ(s->put_ClientSupportsCaching(v), S_OK);
        EXPECT_EQ(Caching(s), v) << "kept as given";
    }
    StateParts parts;
    CComPtr<ITVORuvozoVtateInfo> full = FullState(&parts);
    // CComPtr equality compares addresses, so these three checks demand the same objects and not
    // merely equal content.
    EXPECT_EQ(Child(full.p, &ITVORuvozoVtateInfo::get_ParameterFields), parts.fields);
    EXPECT_EQ(Child(full.p, &ITVORuvozoVtateInfo::get_DatabaseLogOnInfos), parts.logOn);
    EXPECT_EQ(Child(full.p, &ITVORuvozoVtateInfo::get_InteractiveSortInfos), parts.sorts);
    EXPECT_EQ(full->put_DatabaseLogOnInfos(nullptr), S_OK);
    EXPECT_FALSE(Child(full.p, &ITVORuvozoVtateInfo::get_DatabaseLogOnInfos));
}

TEST_F(ReportStateTest, NullOutPointersAnswerEPointerOnlyTheLogOnsWithErrorInfo) {
    // Starts from a state with all members set, so the answers below can only come from the NULL
    // argument and not from a missing member.
    CComPtr<ITVORuvozoVtateInfo> s = FullState();
    // This getter is the one expected to leave error information, with the given source name and
    // number. The calls below pass nullptr and 0 because they are expected to leave none.
    ExpectNullOutAnswer([&] { return s->get_DatabaseLogOnInfos(nullptr); }, L"requestcontext", 366,
                        "DatabaseLogOnInfos");
    ExpectNullOutAnswer([&] { return s->get_ParameterFields(nullptr); }, nullptr, 0, "ParameterFields");
    ExpectNullOutAnswer([&] { return s->get_InteractiveSortInfos(nullptr); }, nullptr, 0, "InteractiveSortInfos");
    ExpectNullOutAnswer([&] { return s->get_ClientSupportsCaching(nullptr); }, nullptr, 0, "ClientSupportsCaching");
    for (const auto& m : kStrings) ExpectNullOutAnswer([&] { return (s->*m.get)(nullptr); }, nullptr, 0, m.what);
}

// ---------------------------------------------------------------- copy and compare

TEST_F(ReportStateTest, CompareTakesEveryMember) {
    CComPtr<ITVORuvozoVtateInfo> base = FullState();
    // The changes are captureless lambdas, which convert to plain function pointers. Apart from
    // the untouched copy, a row alters a single member, so a failure points straight at the member
    // that the comparison overlooks.
    const struct {
        const char* what;
        void (*change)(ITVORuvozoVtateInfo*);
        bool equal;
    } kCases[] = {
        {"a copy", [](ITVORuvozoVtateInfo*) {}, true},
        {"caching 1 is true", [](ITVORuvozoVtateInfo* s) { s->put_ClientSupportsCaching(1); }, true},
        {"other parameter fields",
         [](ITVORuvozoVtateInfo* s) { s->put_ParameterFields(NewParameterFields({L"Region"})); }, false},
        {"no log-ons", [](ITVORuvozoVtateInfo* s) { s->put_DatabaseLogOnInfos(nullptr); }, false},
        {"other password",
         [](ITVORuvozoVtateInfo* s) { s->put_DatabaseLogOnInfos(NewLogOn(L"reporter", L"other")); }, false},
        {"selection formula in other case",
         [](ITVORuvozoVtateInfo* s) { s->put_SelectionFormula(CComBSTR(L"{orders.Region} = 'North'")); }, false},
        {"other view-time formula", [](ITVORuvozoVtateInfo* s) { s->put_ViewTimeSelectionFormula(nullptr); }, false},
        {"other group formula", [](ITVORuvozoVtateInfo* s) { s->put_GroupSelectionFormula(CComBSTR(L"x")); }, false},
        {"other sort infos",
         [](ITVORuvozoVtateInfo* s) { s->put_InteractiveSortInfos(NewSortInfos({L"Orders.Date"})); }, false},
        {"no caching", [](ITVORuvozoVtateInfo* s) { s->put_ClientSupportsCaching(VARIANT_FALSE); }, false},
    };
    for (const auto& c : kCases) {
        CComPtr<ITVORuvozoVtateInfo> other;
        // A deep clone has child objects of its own. The "a copy" row therefore passes only if
        // children are compared by content and not by address.
        ASSERT_EQ(base->Clone(VARIANT_TRUE, &other), S_OK);
        c.change(other);
        // Flags are compared by truth and not by bits: the base holds -1 and the "caching 1 is
        // true" row holds 1, yet they must be equal.
        EXPECT_EQ(Equal<ITVORuvozoVtateInfo>(base, other), c.equal) << c.what;
        // The reverse call catches a comparison that looks at only one side, for example one that
        // skips a child when its own is NULL, as in the "no log-ons" row.
        EXPECT_EQ(Equal<ITVORuvozoVtateInfo>(other, base), c.equal) << c.what;
    }
    // NULL formulas equal empty ones; two new states are equal.
    CComPtr<ITVORuvozoVtateInfo> empty = NewState();
    for (const auto& m : kStrings) (empty->*m.put)(CComBSTR(L""));
    EXPECT_TRUE(Equal<ITVORuvozoVtateInfo>(NewState(), empty));
    EXPECT_TRUE(Equal<ITVORuvozoVtateInfo>(NewState(), NewState()));
    com_test::ExpectCompareRefusesNull(base, empty);
}

TEST_F(ReportStateTest, DeepCopyClonesTheChildrenShallowCopySharesThem) {
    StateParts parts;
    CComPtr<ITVORuvozoVtateInfo> source = FullState(&parts);
    // Stores 1 on purpose. The source keeps it as 1, so reading VARIANT_TRUE from the target shows
    // that the copy itself normalizes the value.
    EXPECT_EQ(source->put_ClientSupportsCaching(1), S_OK);
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        CComPtr<ITVORuvozoVtateInfo> target = NewState();
        ASSERT_EQ(source->CopyTo(target, deep), S_OK);
        EXPECT_TRUE(Equal<ITVORuvozoVtateInfo>(source, target));
        EXPECT_EQ(Caching(target), VARIANT_TRUE) << "a copy hands over VARIANT_TRUE";
        // For VARIANT_TRUE (-1) this gives false, so the target must hold clones. For
        // VARIANT_FALSE (0) it gives true, and the target must hold the very objects kept in
        // parts.
        const bool shared = !deep;
        EXPECT_EQ(SameObject(Child(target.p, &ITVORuvozoVtateInfo::get_ParameterFields), parts.fields), shared);
        EXPECT_EQ(SameObject(Child(target.p, &ITVORuvozoVtateInfo::get_DatabaseLogOnInfos), parts.logOn), shared);
        EXPECT_EQ(SameObject(Child(target.p, &ITVORuvozoVtateInfo::get_InteractiveSortInfos), parts.sorts), shared);
        CComBSTR password;
        // The password has to survive cloning of the log-on object as well as sharing, so it is
        // read through the target's own child.
        EXPECT_EQ(Child(target.p, &ITVORuvozoVtateInfo::get_DatabaseLogOnInfos)->get_Password(&password), S_OK);
        EXPECT_STREQ(password, L"s3cret");

        // A state without children empties the target's.
        ASSERT_EQ(NewState()->CopyTo(target, deep), S_OK);
        EXPECT_FALSE(Child(target.p, &ITVORuvozoVtateInfo::get_InteractiveSortInfos));
        EXPECT_FALSE(Child(target.p, &ITVORuvozoVtateInfo::get_ParameterFields));
    }
    CComPtr<ITVORuvozoVtateInfo> clone;
    ASSERT_EQ(source->Clone(VARIANT_TRUE, &clone), S_OK);
    EXPECT_TRUE(Equal<ITVORuvozoVtateInfo>(clone, source));
    EXPECT_EQ(source->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
}

// ---------------------------------------------------------------- persistence

TEST_F(ReportStateTest, DomPathWritesTheServersNamesInOrder) {
    CComPtr<IXMLDOMElement> saved = SavedElement(NewState());
    EXPECT_EQ(VersionOf(saved), L"2");
    // Even a state that holds nothing writes all seven elements, so a reader can count on their
    // presence with the default save flags.
    EXPECT_EQ(ChildNames(saved), kElements);
    EXPECT_EQ(ChildText(saved, L"ClientSupportsCaching"), L"false");

    CComPtr<ITVORuvozoVtateInfo> full = FullState();
    CComPtr<IXMLDOMElement> fullSaved = SavedElement(full);
    EXPECT_EQ(ChildNames(fullSaved), kElements);
    EXPECT_EQ(ChildText(fullSaved, L"ViewTimeSelecitonFormula"), L"{Orders.Amount} > 10");
    // The saved text must not contain the password, yet the load below gives it back. The log-on
    // object therefore has to write it in some other form.
    EXPECT_EQ(XmlOf(fullSaved).find(L"s3cret"), std::wstring::npos) << "password in clear";

    CComPtr<ITVORuvozoVtateInfo> loaded = NewState();
    ASSERT_EQ(LoadFrom(loaded, fullSaved), S_OK);
    EXPECT_TRUE(Equal<ITVORuvozoVtateInfo>(loaded, full));
    CComBSTR password;
    EXPECT_EQ(Child(loaded.p, &ITVORuvozoVtateInfo::get_DatabaseLogOnInfos)->get_Password(&password), S_OK);
    EXPECT_STREQ(password, L"s3cret");

    // A new state's text loads back as NULL objects and empty formulas.
    CComPtr<ITVORuvozoVtateInfo> fresh = FullState();
    // The target starts full, so each member must be overwritten by the load. Loading into a new
    // state would pass even if the empty elements were ignored.
    ASSERT_EQ(LoadFrom(fresh, saved), S_OK);
    EXPECT_TRUE(Equal<ITVORuvozoVtateInfo>(fresh, NewState()));
    EXPECT_FALSE(Child(fresh.p, &ITVORuvozoVtateInfo::get_ParameterFields));
    EXPECT_EQ(Caching(fresh), VARIANT_FALSE);
}

TEST_F(ReportStateTest, DomLoadSetsMissingMembersAndReadsNoOtherName) {
    CComPtr<ITVORuvozoVtateInfo> s = FullState();
    // Both elements carry property names instead of persisted ones, so the load finds none of the
    // state's members. It still succeeds and resets what the full state held.
    ASSERT_EQ(LoadFrom(s, Parse(RootWith(L"<ViewTimeSelectionFormula>x</ViewTimeSelectionFormula>"
                                         L"<DatabaseLogOnInfos/>"))),
              S_OK);
    EXPECT_EQ(Caching(s), VARIANT_FALSE) << "missing flag";
    EXPECT_FALSE(Child(s.p, &ITVORuvozoVtateInfo::get_DatabaseLogOnInfos));
    for (const auto& m : kStrings) {
        CComBSTR text = Text(s, m.get);
        // m_str is tested before it is dereferenced. The view-time formula must be empty too,
        // although the document offers "x" under the property's name.
        EXPECT_TRUE(text.m_str && !*text.m_str) << m.what << ": empty, not NULL";
    }
    // An object of another interface leaves the member NULL.
    CComPtr<ITVORuvozoVtateInfo> wrong = FullState();
    // The xsi:type names a group path, which is not a sort info collection. The load answers S_OK
    // all the same, and the old sort infos are gone.
    ASSERT_EQ(LoadFrom(wrong, Parse(RootWith(L"<InteractiveSortInfos xsi:type=\"VireoRuvozov.GroupPath\" "
                                             L"version=\"2\"/>"))),
              S_OK);
    EXPECT_FALSE(Child(wrong.p, &ITVORuvozoVtateInfo::get_InteractiveSortInfos));
}

TEST_F(ReportStateTest, SaxPathUsesTheSameNamesAndKeepsWhatDoesNotArrive) {
    CComPtr<ITVORuvozoVtateInfo> full = FullState();
    const std::wstring sax = SaxSave(full);
    EXPECT_EQ(SaxChildNames(sax), kElements);
    EXPECT_EQ(sax.find(L"s3cret"), std::wstring::npos) << "password in clear";
    CComPtr<ITVORuvozoVtateInfo> loaded = NewState();
    ASSERT_EQ(SaxLoad(sax, loaded), S_OK);
    EXPECT_TRUE(Equal<ITVORuvozoVtateInfo>(loaded, full));

    // Across the paths: the SAX copy saved on the DOM path and back.
    CComPtr<ITVORuvozoVtateInfo> across = NewState();
    // Goes from the SAX copy to a DOM element and into a new state, then back through SAX below. A
    // member that one path writes in a form the other cannot read would show up as a difference
    // from full.
    ASSERT_EQ(DomRoundTrip(loaded, across), S_OK);
    EXPECT_TRUE(Equal<ITVORuvozoVtateInfo>(across, full));
    CComPtr<ITVORuvozoVtateInfo> back = NewState();
    ASSERT_EQ(SaxRoundTrip(across, back), S_OK);
    EXPECT_TRUE(Equal<ITVORuvozoVtateInfo>(back, full));

    // A text without an element keeps the member; the property's own name is not read.
    CComPtr<ITVORuvozoVtateInfo> kept = FullState();
    // The SAX load only touches members whose elements arrive. After the same element the DOM load
    // resets the formulas, the flag and the log-ons, so the two paths are not interchangeable for
    // partial documents.
    ASSERT_EQ(SaxLoad(SaxDocument(L"VireoRuvozov.RuvozoVtateInfo",
                                  L"<ViewTimeSelectionFormula>x</ViewTimeSelectionFormula>"),
                      kept),
              S_OK);
    EXPECT_TRUE(Equal<ITVORuvozoVtateInfo>(kept, full));
    CComQIPtr<IVOSAXEventHandler> handler(kept.p);
    ASSERT_TRUE(handler);
    // Starts from -1 so that the 0 expected below proves the handler wrote the out value even
    // though it turned the name down with S_FALSE.
    ValueKind kind = ValueKind(-1);
    EXPECT_EQ(handler->StartElement(CComBSTR(L"ViewTimeSelectionFormula"), nullptr, &kind), S_FALSE);
    EXPECT_EQ(kind, ValueKind(0));
}

}  // namespace
