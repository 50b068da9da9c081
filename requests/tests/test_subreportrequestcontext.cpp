// The subreport request context: defaults, accessors (a NULL out pointer of the page number and
// the positions is refused too), error information, copies and compares, both paths with the
// positions as "XOffset" and "YOffset".
#include "request_test_support.h"

namespace {

using SubreportContextTest = RequestTest;

// The numbers start at -1, a value that none of the tests expects, so a getter that succeeds
// without writing is noticed.
struct Values {
    CComPtr<ITVOTotallerNodeID> node;
    CComBSTR name;
    LONG x = -1, y = -1, page = -1;
};

// Reads the five properties through their getters, checking each HRESULT. The node and the name
// are owned by the returned struct and stay valid after the context is gone.
Values ValuesOf(ITVOSubreportRequestContext* c) {
    Values v;
    EXPECT_EQ(c->get_TotallerNodeID(&v.node), S_OK);
    EXPECT_EQ(c->get_SubreportName(&v.name), S_OK);
    EXPECT_EQ(c->get_XPosition(&v.x), S_OK);
    EXPECT_EQ(c->get_YPosition(&v.y), S_OK);
    EXPECT_EQ(c->get_PageNumber(&v.page), S_OK);
    return v;
}

// Sets all five properties, so none keeps its initial value. A NULL node is allowed and stands for
// a context without an identifier.
CComPtr<ITVOSubreportRequestContext> NewSubreport(ITVOTotallerNodeID* node, const wchar_t* name, LONG x, LONG y,
                                                LONG page) {
    CComPtr<ITVOSubreportRequestContext> c =
        RequestTest::New<ITVOSubreportRequestContext>(CLSID_SubreportRequestContext);
    EXPECT_EQ(c->put_TotallerNodeID(node), S_OK);
    EXPECT_EQ(c->put_SubreportName(CComBSTR(name)), S_OK);
    EXPECT_EQ(c->put_XPosition(x), S_OK);
    EXPECT_EQ(c->put_YPosition(y), S_OK);
    EXPECT_EQ(c->put_PageNumber(page), S_OK);
    return c;
}

// Calls no setter, unlike the overload above, so it is the one to use where the initial values
// matter, above all page 1.
CComPtr<ITVOSubreportRequestContext> NewSubreport() {
    return RequestTest::New<ITVOSubreportRequestContext>(CLSID_SubreportRequestContext);
}

// The order is part of the expectation. The positions appear as "XOffset" and "YOffset", so a
// search for the property names finds nothing in saved text.
const std::vector<std::wstring> kElements = {L"TotallerNodeID", L"SubreportName", L"XOffset", L"YOffset",
                                             L"PageNumber"};

TEST_F(SubreportContextTest, NewContextStandsOnPageOneAndHoldsNothing) {
    CComPtr<ITVOSubreportRequestContext> c = NewSubreport();
    ASSERT_TRUE(c);
    Values v = ValuesOf(c);
    EXPECT_FALSE(v.node);
    EXPECT_EQ(v.name.m_str, nullptr);
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, 0);
    // The page is the one number that does not start at 0. This matters for partial DOM loads,
    // which set it to 0 and not back to 1.
    EXPECT_EQ(v.page, 1);
    EXPECT_FALSE(ValuesOf(c).node) << "no getter makes an identifier";
    com_test::ExpectClassName(c, L"VireoRuvozov.SubreportRequestContext");
    const std::vector<IID> expected = {IID_ITVOSubreportRequestContext, IID_IDispatch,       IID_IVOSAXEventHandler,
                                       IID_IVOXmlSerialize,             IID_ISPersistXml,     IID_ISupportErrorInfo,
                                       IID_IMarshal,                    IID_ITVOObject};
    EXPECT_EQ(SupportedIIDs(c), expected);
    com_test::ExpectErrorInfoOnlyFor(c, IID_ITVOSubreportRequestContext, {&IID_ITVOObject, &IID_IDispatch});
}

TEST_F(SubreportContextTest, ValuesAreStoredAsGivenAndNullOutPointersRefused) {
    CComPtr<ITVOTotallerNodeID> node = NewNodeNamed(L"North");
    // Negative positions and page 0 lie outside what one might expect, but the setters accept them
    // and the getters return them unchanged: there is no range check.
    CComPtr<ITVOSubreportRequestContext> c = NewSubreport(node, L"Orders", -20, -7, 0);
    Values v = ValuesOf(c);
    EXPECT_EQ(v.node, node);
    EXPECT_STREQ(v.name, L"Orders");
    EXPECT_EQ(v.x, -20);
    EXPECT_EQ(v.y, -7);
    EXPECT_EQ(v.page, 0);

    // The name and the identifier leave error information, with a source name and a number that
    // belong to the getter concerned. Moving an expectation to another getter needs both values
    // changed.
    ExpectNullOutAnswer([&] { return c->get_SubreportName(nullptr); }, L"subreportrequestcontext", 88,
                        "SubreportName");
    ExpectNullOutAnswer([&] { return c->get_TotallerNodeID(nullptr); }, L"subreportrequestcontext", 157,
                        "TotallerNodeID");
    // The numbers' getters refuse a NULL out pointer like the others, without error information.
    ExpectNullOutAnswer([&] { return c->get_PageNumber(nullptr); }, nullptr, 0, "PageNumber");
    ExpectNullOutAnswer([&] { return c->get_XPosition(nullptr); }, nullptr, 0, "XPosition");
    ExpectNullOutAnswer([&] { return c->get_YPosition(nullptr); }, nullptr, 0, "YPosition");
}

TEST_F(SubreportContextTest, CompareAndCopyTakeEveryMember) {
    CComPtr<ITVOSubreportRequestContext> base = NewSubreport(NewNodeNamed(L"North"), L"Orders", 10, 20, 3);
    // The rows build their own nodes, so the "same content" row is equal only if nodes are
    // compared by content. The others differ from the base in one member, for example y 21 instead
    // of 20.
    const struct {
        const char* what;
        CComPtr<ITVOSubreportRequestContext> other;
        bool equal;
    } kCases[] = {
        {"same content", NewSubreport(NewNodeNamed(L"North"), L"Orders", 10, 20, 3), true},
        {"other node", NewSubreport(NewNodeNamed(L"South"), L"Orders", 10, 20, 3), false},
        {"no node", NewSubreport(nullptr, L"Orders", 10, 20, 3), false},
        {"name in other case", NewSubreport(NewNodeNamed(L"North"), L"orders", 10, 20, 3), false},
        {"other x", NewSubreport(NewNodeNamed(L"North"), L"Orders", 11, 20, 3), false},
        {"other y only", NewSubreport(NewNodeNamed(L"North"), L"Orders", 10, 21, 3), false},
        {"other page", NewSubreport(NewNodeNamed(L"North"), L"Orders", 10, 20, 4), false},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(Equal<ITVOSubreportRequestContext>(base, c.other), c.equal) << c.what;
        EXPECT_EQ(Equal<ITVOSubreportRequestContext>(c.other, base), c.equal) << c.what;
    }
    EXPECT_TRUE(Equal<ITVOSubreportRequestContext>(NewSubreport(), NewSubreport()));
    // The explicit arguments repeat the initial values, except that the name is empty and not
    // NULL. The two must compare equal, and page 0 in place of 1 would break that.
    EXPECT_TRUE(Equal<ITVOSubreportRequestContext>(NewSubreport(), NewSubreport(nullptr, L"", 0, 0, 1)));
    com_test::ExpectCompareRefusesNull(base, NewSubreport());

    CComPtr<ITVOTotallerNodeID> node = ValuesOf(base).node;
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        // The target is filled with other values first, so a member that the copy leaves out keeps
        // its old content and makes the comparison fail.
        CComPtr<ITVOSubreportRequestContext> target = NewSubreport(NewNodeNamed(L"Old"), L"old", 1, 1, 1);
        ASSERT_EQ(base->CopyTo(target, deep), S_OK);
        EXPECT_TRUE(Equal<ITVOSubreportRequestContext>(target, base));
        // With deep at -1, !deep is false and the target needs a node of its own. With 0 it is
        // true and the node must be the base's object.
        EXPECT_EQ(SameObject(ValuesOf(target).node, node), !deep) << "deep clones, shallow shares";
        // The source has no node, so the one just copied must be released from the target and not
        // kept.
        ASSERT_EQ(NewSubreport()->CopyTo(target, deep), S_OK);
        EXPECT_FALSE(ValuesOf(target).node);
        CComPtr<ITVOSubreportRequestContext> clone;
        ASSERT_EQ(base->Clone(deep, &clone), S_OK);
        EXPECT_TRUE(Equal<ITVOSubreportRequestContext>(clone, base));
    }
}

TEST_F(SubreportContextTest, PositionsTravelAsOffsetsOnBothPaths) {
    CComPtr<IXMLDOMElement> saved = SavedElement(NewSubreport());
    EXPECT_EQ(VersionOf(saved), L"2");
    EXPECT_EQ(ChildNames(saved), kElements);
    EXPECT_EQ(ChildText(saved, L"PageNumber"), L"1");

    // All five values differ from those of a new context, including page 0 against 1. A member
    // lost on either path therefore cannot be hidden by the initial value of the object loaded
    // into.
    CComPtr<ITVOSubreportRequestContext> full = NewSubreport(NewNodeNamed(L"North"), L"Orders", -20, 7, 0);
    CComPtr<IXMLDOMElement> fullSaved = SavedElement(full);
    EXPECT_EQ(ChildText(fullSaved, L"XOffset"), L"-20");
    EXPECT_EQ(ChildText(fullSaved, L"YOffset"), L"7");
    CComPtr<ITVOSubreportRequestContext> dom = NewSubreport();
    ASSERT_EQ(LoadFrom(dom, fullSaved), S_OK);
    EXPECT_TRUE(Equal<ITVOSubreportRequestContext>(dom, full));

    const std::wstring sax = SaxSave(full);
    EXPECT_EQ(SaxChildNames(sax), kElements);
    CComPtr<ITVOSubreportRequestContext> fromSax = NewSubreport();
    ASSERT_EQ(SaxLoad(sax, fromSax), S_OK);
    EXPECT_TRUE(Equal<ITVOSubreportRequestContext>(fromSax, full));
    // Saves the object that came from SAX on the DOM path, which shows that the SAX load leaves a
    // state the other path can write completely.
    CComPtr<ITVOSubreportRequestContext> across = NewSubreport();
    ASSERT_EQ(DomRoundTrip(fromSax, across), S_OK);
    EXPECT_TRUE(Equal<ITVOSubreportRequestContext>(across, full));

    // Without "PageNumber": the DOM load gives 0, the SAX load keeps the page.
    CComPtr<ITVOSubreportRequestContext> domMissing = NewSubreport(nullptr, L"Orders", 1, 2, 5);
    // Only x arrives: it goes from 1 to 3, while y falls from 2 to 0 and the page from 5 to 0.
    // Missing numbers are thus reset to 0 and not to a new context's values.
    ASSERT_EQ(LoadFrom(domMissing, Parse(RootWith(L"<XOffset>3</XOffset>"))), S_OK);
    Values v = ValuesOf(domMissing);
    EXPECT_EQ(v.page, 0);
    EXPECT_EQ(v.x, 3);
    EXPECT_EQ(v.y, 0);
    CComPtr<ITVOSubreportRequestContext> saxMissing = NewSubreport(nullptr, L"Orders", 1, 2, 5);
    // The same fragment on the SAX path changes x from 1 to 3 and nothing else: y stays 2, the
    // page 5 and the name "Orders".
    ASSERT_EQ(SaxLoad(SaxDocument(L"VireoRuvozov.SubreportRequestContext", L"<XOffset>3</XOffset>"), saxMissing),
              S_OK);
    v = ValuesOf(saxMissing);
    EXPECT_EQ(v.page, 5);
    EXPECT_EQ(v.x, 3);
    EXPECT_EQ(v.y, 2);
    EXPECT_STREQ(v.name, L"Orders");
    // The property names are no element names.
    CComQIPtr<IVOSAXEventHandler> handler(saxMissing.p);
    // The -1 is there to be overwritten: a refused element must still set the kind to 0.
    ValueKind kind = ValueKind(-1);
    EXPECT_EQ(handler->StartElement(CComBSTR(L"XPosition"), nullptr, &kind), S_FALSE);
    EXPECT_EQ(kind, ValueKind(0));
}

}  // namespace
