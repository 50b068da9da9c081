// The repository log-on: accessors (an empty text answers NULL), copies and compares, content
// references, and both paths, on which the password never appears in clear.
#include "request_test_support.h"

namespace {

using RepositoryLogonTest = RequestTest;

// Checks the four log-on texts through reading and writing, comparing, copying and saving. The
// kTexts table holds a getter and setter for each text, and its order is shared by the arguments
// of NewLogon and the changed values of the compare test, so reordering it affects both. The save
// test sends log-ons through the DOM and SAX paths, looks for the password in the output, and then
// loads the results to show that it can still be recovered.
const struct TextMember {
    const char* what;
    HRESULT (STDMETHODCALLTYPE ITVORepositoryLogonInfo::*get)(BSTR*);
    HRESULT (STDMETHODCALLTYPE ITVORepositoryLogonInfo::*put)(BSTR);
} kTexts[] = {
    {"UserName", &ITVORepositoryLogonInfo::get_UserName, &ITVORepositoryLogonInfo::put_UserName},
    {"Password", &ITVORepositoryLogonInfo::get_Password, &ITVORepositoryLogonInfo::put_Password},
    {"ServerName", &ITVORepositoryLogonInfo::get_ServerName, &ITVORepositoryLogonInfo::put_ServerName},
    {"Authentication", &ITVORepositoryLogonInfo::get_Authentication, &ITVORepositoryLogonInfo::put_Authentication},
};

// An argument left out becomes a NULL BSTR that is still passed to the setter, so NewLogon() also
// exercises four NULL puts.
CComPtr<ITVORepositoryLogonInfo> NewLogon(const wchar_t* user = nullptr, const wchar_t* password = nullptr,
                                          const wchar_t* server = nullptr, const wchar_t* kind = nullptr) {
    CComPtr<ITVORepositoryLogonInfo> l = RequestTest::New<ITVORepositoryLogonInfo>(CLSID_RepositoryLogonInfo);
    // Must stay in the order of kTexts, because the index alone pairs a value with its setter.
    const wchar_t* values[] = {user, password, server, kind};
    for (size_t i = 0; i < 4; ++i) {
        const TextMember& m = kTexts[i];  // named: the bounds check misreads a member call through an index
        EXPECT_EQ((l->*m.put)(CComBSTR(values[i])), S_OK);
    }
    return l;
}

CComBSTR TextOf(ITVORepositoryLogonInfo* l, const TextMember& m) {
    CComBSTR s;
    EXPECT_EQ((l->*m.get)(&s), S_OK);
    return s;
}

TEST_F(RepositoryLogonTest, NewLogonHoldsNoTextAndAnEmptyTextReadsAsNull) {
    CComPtr<ITVORepositoryLogonInfo> l = New<ITVORepositoryLogonInfo>(CLSID_RepositoryLogonInfo);
    ASSERT_TRUE(l);
    com_test::ExpectClassName(l, L"VireoRuvozov.RepositoryLogonInfo");
    // The vectors are compared element by element, so the order of the identifiers matters as well
    // as their presence.
    const std::vector<IID> expected = {IID_ITVORepositoryLogonInfo, IID_IDispatch,     IID_IVOSAXEventHandler,
                                       IID_IVOXmlSerialize,         IID_ISPersistXml,  IID_ISPersistXmlContentReference,
                                       IID_IMarshal,                IID_ITVOObject};
    EXPECT_EQ(SupportedIIDs(l), expected);
    EXPECT_FALSE(Answers(l, IID_ISupportErrorInfo));
    for (const auto& m : kTexts) {
        EXPECT_EQ(TextOf(l, m).m_str, nullptr) << m.what;
        ASSERT_EQ((l->*m.put)(CComBSTR(L"")), S_OK);
        EXPECT_EQ(TextOf(l, m).m_str, nullptr) << m.what << ": empty reads as NULL";
        CComBSTR cut;
        // The explicit length keeps the characters after the embedded zero, which a construction
        // from the literal alone would drop. Attach takes over the string without copying it. Five
        // characters go in and the getter answers two, \"ab\", so the text ends at the first zero.
        cut.Attach(SysAllocStringLen(L"ab\0cd", 5));
        ASSERT_EQ((l->*m.put)(cut), S_OK);
        EXPECT_EQ(TextOf(l, m).Length(), 2u) << m.what;
        ExpectNullOutAnswer([&] { return (l->*m.get)(nullptr); }, nullptr, 0, m.what);
    }
}

TEST_F(RepositoryLogonTest, CompareCopyAndContentReferences) {
    CComPtr<ITVORepositoryLogonInfo> base = NewLogon(L"admin", L"Secret-1", L"repo:6400", L"secEnterprise");
    // Each value differs from the base in letter case alone and stands at the index of its setter
    // in kTexts.
    const wchar_t* otherCase[] = {L"Admin", L"secret-1", L"REPO:6400", L"SecEnterprise"};
    for (size_t i = 0; i < 4; ++i) {
        CComPtr<ITVORepositoryLogonInfo> other;
        // A fresh clone in each round leaves exactly one member different, so an unequal answer
        // can be traced to that member.
        ASSERT_EQ(base->Clone(VARIANT_TRUE, &other), S_OK);
        EXPECT_TRUE(Equal<ITVORepositoryLogonInfo>(base, other));
        const TextMember& m = kTexts[i];
        ASSERT_EQ((other->*m.put)(CComBSTR(otherCase[i])), S_OK);
        EXPECT_FALSE(Equal<ITVORepositoryLogonInfo>(base, other)) << kTexts[i].what << " differs in letter case";
    }
    // NULL and empty texts count as the same value, in line with the getter that reads both as
    // NULL.
    EXPECT_TRUE(Equal<ITVORepositoryLogonInfo>(NewLogon(), NewLogon(L"", L"", L"", L"")));
    com_test::ExpectCompareRefusesNull(base, NewLogon());
    // Filled with other texts first, so a member that CopyTo skipped would make the comparison
    // fail.
    CComPtr<ITVORepositoryLogonInfo> target = NewLogon(L"x", L"y", L"z", L"w");
    ASSERT_EQ(base->CopyTo(target, VARIANT_FALSE), S_OK);
    EXPECT_TRUE(Equal<ITVORepositoryLogonInfo>(target, base));

    CComQIPtr<ISPersistXmlContentReference> content(base.p);
    ASSERT_TRUE(content);
    // Starts as true so that the false answer below must have been written by the call.
    VARIANT_BOOL same = VARIANT_TRUE;
    // Different content is a normal answer, S_FALSE with a false flag, whereas a null argument is
    // an error.
    EXPECT_EQ(content->IsSameContent(NewRequestWith(L"a"), &same), S_FALSE);
    EXPECT_EQ(same, VARIANT_FALSE);
    EXPECT_EQ(content->IsSameContent(nullptr, &same), E_INVALIDARG);
    CComPtr<IUnknown> cloned;
    ASSERT_EQ(content->CloneContent(&cloned), S_OK);
    // The clone must be a separate object and still count as the same content.
    EXPECT_FALSE(SameObject(cloned, base));
    EXPECT_EQ(content->IsSameContent(cloned, &same), S_OK);
    EXPECT_EQ(same, VARIANT_TRUE);
}

TEST_F(RepositoryLogonTest, ThePasswordIsNeverWrittenInClear) {
    // The second password adds non-ASCII letters, spaces and XML markup characters, which have to
    // survive encryption and both document forms.
    for (const wchar_t* password : {L"Secret-1", L"p\u00e4ss <w\u00f6rd> & more"}) {
        CComPtr<ITVORepositoryLogonInfo> l = NewLogon(L"admin", password, L"repo:6400", L"secEnterprise");
        const std::vector<std::wstring> kElements = {L"UserName", L"Password", L"ServerName", L"Authentication"};
        CComPtr<IXMLDOMElement> saved = SavedElement(l);
        EXPECT_EQ(VersionOf(saved), L"2");
        EXPECT_EQ(ChildNames(saved), kElements);
        const std::wstring dom = XmlOf(saved);
        EXPECT_EQ(dom.find(password), std::wstring::npos) << "DOM: in clear";
        // The encryption marker shows that the password element was written in encrypted form, and
        // the readable user name shows that the other text was not.
        EXPECT_NE(dom.find(L"EncrAlgo"), std::wstring::npos);
        EXPECT_NE(dom.find(L"admin"), std::wstring::npos);
        const std::wstring sax = SaxSave(l);
        EXPECT_EQ(SaxChildNames(sax), kElements);
        EXPECT_EQ(sax.find(password), std::wstring::npos) << "SAX: in clear";

        // Three loads cover the DOM form, the SAX form, and a DOM round trip of the object loaded
        // from SAX, so a password read on one path is saved again on the other.
        CComPtr<ITVORepositoryLogonInfo> fromDom = NewLogon(), fromSax = NewLogon(), across = NewLogon();
        ASSERT_EQ(LoadFrom(fromDom, saved), S_OK);
        ASSERT_EQ(SaxLoad(sax, fromSax), S_OK);
        ASSERT_EQ(DomRoundTrip(fromSax, across), S_OK);
        for (ITVORepositoryLogonInfo* loaded : {fromDom.p, fromSax.p, across.p}) {
            EXPECT_TRUE(Equal<ITVORepositoryLogonInfo>(loaded, l));
            // Reads the text back directly, so the result does not rest on the comparison alone.
            EXPECT_STREQ(TextOf(loaded, kTexts[1]), password);
        }
    }
}

}  // namespace
