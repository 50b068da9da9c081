// The find-text and find-group request contexts: defaults, error information on every getter,
// copies and compares, both paths, the search direction's tags and the find-group's element
// order.
#include "request_test_support.h"

namespace {

using FindRequestTest = RequestTest;
using ::NewPage;

struct TextValues {
    CComPtr<ITVOPageRequestContext> page;
    CComBSTR text;
    VoSearchModeEnum direction = VoSearchModeEnum(-99);
};

TextValues ValuesOf(ITVOFindTextRequestContext* f) {
    TextValues v;
    EXPECT_EQ(f->get_PageRequestContext(&v.page), S_OK);
    EXPECT_EQ(f->get_Text(&v.text), S_OK);
    EXPECT_EQ(f->get_SearchDirection(&v.direction), S_OK);
    return v;
}

CComPtr<ITVOFindTextRequestContext> NewFindText(ITVOPageRequestContext* page = nullptr, const wchar_t* text = nullptr,
                                                VoSearchModeEnum direction = voSearchModeForward) {
    CComPtr<ITVOFindTextRequestContext> f = RequestTest::New<ITVOFindTextRequestContext>(CLSID_FindTextRequestContext);
    EXPECT_EQ(f->put_PageRequestContext(page), S_OK);
    EXPECT_EQ(f->put_Text(CComBSTR(text)), S_OK);
    EXPECT_EQ(f->put_SearchDirection(direction), S_OK);
    return f;
}

CComPtr<ITVOFindGroupRequestContext> NewFindGroup(ITVOGroupPath* path = nullptr, ITVORequestContext* request = nullptr) {
    CComPtr<ITVOFindGroupRequestContext> f =
        RequestTest::New<ITVOFindGroupRequestContext>(CLSID_FindGroupRequestContext);
    EXPECT_EQ(f->put_GroupPath(path), S_OK);
    EXPECT_EQ(f->put_RequestContext(request), S_OK);
    return f;
}

CComPtr<ITVOPageRequestContext> PageWith(const wchar_t* formula) {
    return NewPage(NewRequestWith(formula), 4, VARIANT_FALSE, VARIANT_FALSE);
}

TEST_F(FindRequestTest, NewSearchesHoldNothingAndAnswerTheirInterfaces) {
    CComPtr<ITVOFindTextRequestContext> text = New<ITVOFindTextRequestContext>(CLSID_FindTextRequestContext);
    ASSERT_TRUE(text);
    TextValues v = ValuesOf(text);
    EXPECT_FALSE(v.page);
    EXPECT_EQ(v.text.m_str, nullptr);
    EXPECT_EQ(v.direction, voSearchModeForward);
    CComPtr<ITVOFindGroupRequestContext> group = New<ITVOFindGroupRequestContext>(CLSID_FindGroupRequestContext);
    ASSERT_TRUE(group);
    EXPECT_FALSE(ChildOf(group.p, &ITVOFindGroupRequestContext::get_GroupPath));
    EXPECT_FALSE(ChildOf(group.p, &ITVOFindGroupRequestContext::get_RequestContext));
    com_test::ExpectClassName(text, L"VireoRuvozov.FindTextRequestContext");
    com_test::ExpectClassName(group, L"VireoRuvozov.FindGroupRequestContext");

    const struct {
        IUnknown* object;
        const IID* own;
    } kCases[] = {{text, &IID_ITVOFindTextRequestContext}, {group, &IID_ITVOFindGroupRequestContext}};
    for (const auto& c : kCases) {
        const std::vector<IID> expected = {IID_IDispatch,       *c.own,           IID_ISupportErrorInfo,
                                           IID_IVOSAXEventHandler, IID_IVOXmlSerialize, IID_ISPersistXml,
                                           IID_IMarshal,        IID_ITVOObject};
        EXPECT_EQ(SupportedIIDs(c.object), expected);
        com_test::ExpectErrorInfoOnlyFor(c.object, *c.own, {&IID_ITVOObject, &IID_IDispatch});
    }

    ExpectNullOutAnswer([&] { return text->get_PageRequestContext(nullptr); }, L"requestcontext", 216,
                        "PageRequestContext");
    ExpectNullOutAnswer([&] { return text->get_Text(nullptr); }, L"requestcontext", 233, "Text");
    ExpectNullOutAnswer([&] { return text->get_SearchDirection(nullptr); }, L"requestcontext", 250,
                        "SearchDirection");
    ExpectNullOutAnswer([&] { return group->get_RequestContext(nullptr); }, L"requestcontext", 305,
                        "RequestContext");
    ExpectNullOutAnswer([&] { return group->get_GroupPath(nullptr); }, L"requestcontext", 322, "GroupPath");
}

TEST_F(FindRequestTest, FindTextComparesAndCopiesEveryMember) {
    CComPtr<ITVOFindTextRequestContext> base = NewFindText(PageWith(L"a"), L"Total", voSearchModeBackward);
    const struct {
        const char* what;
        CComPtr<ITVOFindTextRequestContext> other;
        bool equal;
    } kCases[] = {
        {"same content", NewFindText(PageWith(L"a"), L"Total", voSearchModeBackward), true},
        {"other page", NewFindText(PageWith(L"b"), L"Total", voSearchModeBackward), false},
        {"text in other case", NewFindText(PageWith(L"a"), L"total", voSearchModeBackward), false},
        {"forward", NewFindText(PageWith(L"a"), L"Total", voSearchModeForward), false},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(Equal<ITVOFindTextRequestContext>(base, c.other), c.equal) << c.what;
        EXPECT_EQ(Equal<ITVOFindTextRequestContext>(c.other, base), c.equal) << c.what;
    }
    EXPECT_TRUE(Equal<ITVOFindTextRequestContext>(NewFindText(), NewFindText(nullptr, L"")));
    com_test::ExpectCompareRefusesNull(base, NewFindText());
    CComPtr<ITVOPageRequestContext> page = ValuesOf(base).page;
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        CComPtr<ITVOFindTextRequestContext> target = NewFindText(PageWith(L"old"), L"old");
        ASSERT_EQ(base->CopyTo(target, deep), S_OK);
        EXPECT_TRUE(Equal<ITVOFindTextRequestContext>(target, base));
        EXPECT_EQ(SameObject(ValuesOf(target).page, page), !deep);
        ASSERT_EQ(NewFindText()->CopyTo(target, deep), S_OK);
        EXPECT_FALSE(ValuesOf(target).page);
    }
}

TEST_F(FindRequestTest, FindGroupComparesAndCopiesThePathBeforeTheRequest) {
    CComPtr<ITVOFindGroupRequestContext> base =
        NewFindGroup(NewGroupPath({L"Country", L"Region"}), NewRequestWith(L"a"));
    const struct {
        const char* what;
        CComPtr<ITVOFindGroupRequestContext> other;
        bool equal;
    } kCases[] = {
        {"same content", NewFindGroup(NewGroupPath({L"Country", L"Region"}), NewRequestWith(L"a")), true},
        {"other path", NewFindGroup(NewGroupPath({L"Country"}), NewRequestWith(L"a")), false},
        {"other request", NewFindGroup(NewGroupPath({L"Country", L"Region"}), NewRequestWith(L"b")), false},
        {"no request", NewFindGroup(NewGroupPath({L"Country", L"Region"}), nullptr), false},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(Equal<ITVOFindGroupRequestContext>(base, c.other), c.equal) << c.what;
        EXPECT_EQ(Equal<ITVOFindGroupRequestContext>(c.other, base), c.equal) << c.what;
    }
    EXPECT_TRUE(Equal<ITVOFindGroupRequestContext>(NewFindGroup(), NewFindGroup()));
    CComPtr<ITVOGroupPath> path = ChildOf(base.p, &ITVOFindGroupRequestContext::get_GroupPath);
    CComPtr<ITVORequestContext> request = ChildOf(base.p, &ITVOFindGroupRequestContext::get_RequestContext);
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        CComPtr<ITVOFindGroupRequestContext> target = NewFindGroup(NewGroupPath({L"Old"}), NewRequestWith(L"old"));
        ASSERT_EQ(base->CopyTo(target, deep), S_OK);
        EXPECT_TRUE(Equal<ITVOFindGroupRequestContext>(target, base));
        EXPECT_EQ(SameObject(ChildOf(target.p, &ITVOFindGroupRequestContext::get_GroupPath), path), !deep);
        EXPECT_EQ(SameObject(ChildOf(target.p, &ITVOFindGroupRequestContext::get_RequestContext), request), !deep);
    }
}

TEST_F(FindRequestTest, BothPathsCarryTheSearches) {
    CComPtr<ITVOFindTextRequestContext> text = NewFindText(PageWith(L"a"), L"Total", voSearchModeBackward);
    CComPtr<ITVOFindGroupRequestContext> group = NewFindGroup(NewGroupPath({L"Country"}), NewRequestWith(L"a"));
    const std::vector<std::wstring> textElements = {L"PageRequestContext", L"Text", L"SearchDirection"};
    const std::vector<std::wstring> groupElements = {L"GroupPath", L"RequestContext"};
    CComPtr<IXMLDOMElement> savedText = SavedElement(text);
    EXPECT_EQ(VersionOf(savedText), L"2");
    EXPECT_EQ(ChildNames(savedText), textElements);
    EXPECT_EQ(ChildText(savedText, L"SearchDirection"), L"Backward");
    EXPECT_EQ(ChildNames(SavedElement(group)), groupElements);
    EXPECT_EQ(SaxChildNames(SaxSave(text)), textElements);
    EXPECT_EQ(SaxChildNames(SaxSave(group)), groupElements);

    CComPtr<ITVOFindTextRequestContext> textDom = NewFindText(), textSax = NewFindText(), textAcross = NewFindText();
    ASSERT_EQ(DomRoundTrip(text, textDom), S_OK);
    ASSERT_EQ(SaxRoundTrip(text, textSax), S_OK);
    ASSERT_EQ(DomRoundTrip(textSax, textAcross), S_OK);
    for (ITVOFindTextRequestContext* loaded : {textDom.p, textSax.p, textAcross.p})
        EXPECT_TRUE(Equal<ITVOFindTextRequestContext>(loaded, text));
    CComPtr<ITVOFindGroupRequestContext> groupDom = NewFindGroup(), groupSax = NewFindGroup(),
                                         groupAcross = NewFindGroup();
    ASSERT_EQ(DomRoundTrip(group, groupDom), S_OK);
    ASSERT_EQ(SaxRoundTrip(group, groupSax), S_OK);
    ASSERT_EQ(SaxRoundTrip(groupDom, groupAcross), S_OK);
    for (ITVOFindGroupRequestContext* loaded : {groupDom.p, groupSax.p, groupAcross.p})
        EXPECT_TRUE(Equal<ITVOFindGroupRequestContext>(loaded, group));

    // A SAX text with the request first is read all the same.
    const std::wstring sax = SaxSave(group);
    CComPtr<IXMLDOMElement> parsed = Parse(sax);
    std::wstring reordered = XmlOf(Children(parsed, L"RequestContext")[0]) + XmlOf(Children(parsed, L"GroupPath")[0]);
    CComPtr<ITVOFindGroupRequestContext> fromReordered = NewFindGroup();
    ASSERT_EQ(SaxLoad(SaxDocument(L"VireoRuvozov.FindGroupRequestContext", reordered), fromReordered), S_OK);
    EXPECT_TRUE(Equal<ITVOFindGroupRequestContext>(fromReordered, group));
}

TEST_F(FindRequestTest, TheDirectionIsReadOnlyFromItsExactTags) {
    // A value without a tag is stored and written as nil; loading that keeps the direction.
    CComPtr<ITVOFindTextRequestContext> odd = NewFindText(nullptr, L"x", VoSearchModeEnum(7));
    EXPECT_EQ(ValuesOf(odd).direction, VoSearchModeEnum(7));
    CComPtr<IXMLDOMElement> saved = SavedElement(odd);
    EXPECT_EQ(ChildText(saved, L"SearchDirection"), L"(nil)");
    CComPtr<ITVOFindTextRequestContext> backward = NewFindText(nullptr, nullptr, voSearchModeBackward);
    ASSERT_EQ(LoadFrom(backward, saved), S_OK);
    EXPECT_EQ(ValuesOf(backward).direction, voSearchModeBackward);

    const struct {
        const wchar_t* element;
        VoSearchModeEnum expected;
    } kCases[] = {
        {L"<SearchDirection>Backward</SearchDirection>", voSearchModeBackward},
        {L"<SearchDirection>backward</SearchDirection>", voSearchModeForward},
        {L"<SearchDirection>2</SearchDirection>", voSearchModeForward},
        {L"", voSearchModeForward},
    };
    for (const auto& c : kCases) {
        CComPtr<ITVOFindTextRequestContext> dom = NewFindText(PageWith(L"a"), L"kept");
        ASSERT_EQ(LoadFrom(dom, Parse(RootWith(c.element))), S_OK);
        TextValues v = ValuesOf(dom);
        EXPECT_EQ(v.direction, c.expected) << Narrow(c.element);
        EXPECT_FALSE(v.page) << "the DOM load clears a missing page";
        EXPECT_TRUE(v.text.m_str && !*v.text.m_str) << "and gives a missing text empty";
        CComPtr<ITVOFindTextRequestContext> sax = NewFindText(PageWith(L"a"), L"kept");
        ASSERT_EQ(SaxLoad(SaxDocument(L"VireoRuvozov.FindTextRequestContext", c.element), sax), S_OK);
        v = ValuesOf(sax);
        EXPECT_EQ(v.direction, c.expected) << Narrow(c.element);
        EXPECT_TRUE(v.page) << "the SAX load keeps what does not arrive";
        EXPECT_STREQ(v.text, L"kept");
    }
}

}  // namespace
