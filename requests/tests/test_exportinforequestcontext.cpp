// The export-information request context: defaults, error information on every getter, copies
// and compares, both paths.
#include "request_test_support.h"

namespace {

using ExportInfoRequestTest = RequestTest;

CComPtr<ITVOGetExportInfoRequestContext> NewInfo(const wchar_t* format = nullptr, const wchar_t* type = nullptr,
                                                 ITVORequestContext* request = nullptr) {
    CComPtr<ITVOGetExportInfoRequestContext> i =
        RequestTest::New<ITVOGetExportInfoRequestContext>(CLSID_GetExportInfoRequestContext);
    EXPECT_EQ(i->put_ExportFormatName(CComBSTR(format)), S_OK);
    EXPECT_EQ(i->put_ExportInfoType(CComBSTR(type)), S_OK);
    EXPECT_EQ(i->put_RequestContext(request), S_OK);
    return i;
}

CComBSTR FormatOf(ITVOGetExportInfoRequestContext* i) {
    CComBSTR s;
    EXPECT_EQ(i->get_ExportFormatName(&s), S_OK);
    return s;
}
CComBSTR TypeOf(ITVOGetExportInfoRequestContext* i) {
    CComBSTR s;
    EXPECT_EQ(i->get_ExportInfoType(&s), S_OK);
    return s;
}

TEST_F(ExportInfoRequestTest, NewContextIsEmptyAndEveryGetterReportsANullOutPointer) {
    CComPtr<ITVOGetExportInfoRequestContext> i =
        New<ITVOGetExportInfoRequestContext>(CLSID_GetExportInfoRequestContext);
    ASSERT_TRUE(i);
    EXPECT_EQ(FormatOf(i).m_str, nullptr);
    EXPECT_EQ(TypeOf(i).m_str, nullptr);
    EXPECT_FALSE(ChildOf(i.p, &ITVOGetExportInfoRequestContext::get_RequestContext));
    com_test::ExpectClassName(i, L"VireoRuvozov.GetExportInfoRequestContext");
    const std::vector<IID> expected = {IID_IDispatch,       IID_ITVOGetExportInfoRequestContext, IID_IVOSAXEventHandler,
                                       IID_IVOXmlSerialize, IID_ISPersistXml,                    IID_ISupportErrorInfo,
                                       IID_IMarshal,        IID_ITVOObject};
    EXPECT_EQ(SupportedIIDs(i), expected);
    com_test::ExpectErrorInfoOnlyFor(i, IID_ITVOGetExportInfoRequestContext, {&IID_ITVOObject, &IID_IDispatch});
    const wchar_t* file = L"exportinforequestcontext";
    ExpectNullOutAnswer([&] { return i->get_RequestContext(nullptr); }, file, 86, "RequestContext");
    ExpectNullOutAnswer([&] { return i->get_ExportFormatName(nullptr); }, file, 103, "ExportFormatName");
    ExpectNullOutAnswer([&] { return i->get_ExportInfoType(nullptr); }, file, 123, "ExportInfoType");

    CComBSTR cut;
    cut.Attach(SysAllocStringLen(L"PDF\0x", 5));
    EXPECT_EQ(i->put_ExportFormatName(cut), S_OK);
    EXPECT_EQ(FormatOf(i).Length(), 3u) << "stored up to the first NUL";
}

TEST_F(ExportInfoRequestTest, CompareAndCopyTakeEveryMember) {
    CComPtr<ITVOGetExportInfoRequestContext> base = NewInfo(L"PDF", L"PageCount", NewRequestWith(L"a"));
    const struct {
        const char* what;
        CComPtr<ITVOGetExportInfoRequestContext> other;
        bool equal;
    } kCases[] = {
        {"same content", NewInfo(L"PDF", L"PageCount", NewRequestWith(L"a")), true},
        {"format in other case", NewInfo(L"pdf", L"PageCount", NewRequestWith(L"a")), false},
        {"other type", NewInfo(L"PDF", L"Size", NewRequestWith(L"a")), false},
        {"other request", NewInfo(L"PDF", L"PageCount", NewRequestWith(L"b")), false},
        {"no request", NewInfo(L"PDF", L"PageCount"), false},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(Equal<ITVOGetExportInfoRequestContext>(base, c.other), c.equal) << c.what;
        EXPECT_EQ(Equal<ITVOGetExportInfoRequestContext>(c.other, base), c.equal) << c.what;
    }
    EXPECT_TRUE(Equal<ITVOGetExportInfoRequestContext>(NewInfo(), NewInfo(L"", L"")));
    com_test::ExpectCompareRefusesNull(base, NewInfo());
    CComPtr<ITVORequestContext> request = ChildOf(base.p, &ITVOGetExportInfoRequestContext::get_RequestContext);
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        CComPtr<ITVOGetExportInfoRequestContext> target = NewInfo(L"old", L"old", NewRequestWith(L"old"));
        ASSERT_EQ(base->CopyTo(target, deep), S_OK);
        EXPECT_TRUE(Equal<ITVOGetExportInfoRequestContext>(target, base));
        EXPECT_EQ(SameObject(ChildOf(target.p, &ITVOGetExportInfoRequestContext::get_RequestContext), request), !deep);
    }
}

TEST_F(ExportInfoRequestTest, BothPathsCarryTheRequest) {
    CComPtr<ITVOGetExportInfoRequestContext> full = NewInfo(L"PDF", L"PageCount", NewRequestWith(L"a"));
    const std::vector<std::wstring> kElements = {L"ExportFormatName", L"ExportInfoType", L"RequestContext"};
    CComPtr<IXMLDOMElement> saved = SavedElement(full);
    EXPECT_EQ(VersionOf(saved), L"2");
    EXPECT_EQ(ChildNames(saved), kElements);
    EXPECT_EQ(SaxChildNames(SaxSave(full)), kElements);
    CComPtr<ITVOGetExportInfoRequestContext> dom = NewInfo(), fromSax = NewInfo(), across = NewInfo();
    ASSERT_EQ(LoadFrom(dom, saved), S_OK);
    ASSERT_EQ(SaxRoundTrip(full, fromSax), S_OK);
    ASSERT_EQ(DomRoundTrip(fromSax, across), S_OK);
    for (ITVOGetExportInfoRequestContext* loaded : {dom.p, fromSax.p, across.p})
        EXPECT_TRUE(Equal<ITVOGetExportInfoRequestContext>(loaded, full));

    // Without "ExportInfoType": the DOM load gives an empty string, the SAX load keeps it.
    CComPtr<ITVOGetExportInfoRequestContext> domMissing = NewInfo(L"PDF", L"PageCount");
    ASSERT_EQ(LoadFrom(domMissing, Parse(RootWith(L"<ExportFormatName>RTF</ExportFormatName>"))), S_OK);
    const CComBSTR emptied = TypeOf(domMissing);
    EXPECT_TRUE(emptied.m_str && !*emptied.m_str);
    EXPECT_STREQ(FormatOf(domMissing), L"RTF");
    CComPtr<ITVOGetExportInfoRequestContext> saxMissing = NewInfo(L"PDF", L"PageCount");
    ASSERT_EQ(SaxLoad(SaxDocument(L"VireoRuvozov.GetExportInfoRequestContext",
                                  L"<ExportFormatName>RTF</ExportFormatName>"),
                      saxMissing),
              S_OK);
    EXPECT_STREQ(TypeOf(saxMissing), L"PageCount");
    EXPECT_STREQ(FormatOf(saxMissing), L"RTF");
}

}  // namespace
