// The HTML export options: the base file's string rules, its DOM forms, and its part in copies and
// comparisons.
#include "page_based_test_support.h"

namespace {

using HTMLExportFormatOptionsTest = PageBasedExportTest;

// A null argument and an empty string are different requests: null skips the setter and leaves the
// member as created, while L"" stores an empty string. The tests rely on this to produce both
// states.
CComPtr<ITVOHTMLExportFormatOptions> NewHtml(const wchar_t* baseFile) {
    CComPtr<ITVOHTMLExportFormatOptions> o =
        ExportTest::Create<ITVOHTMLExportFormatOptions>(CLSID_HTMLExportFormatOptions);
    if (o && baseFile) {
        EXPECT_EQ(o->put_BaseFile(CComBSTR(baseFile)), S_OK);
    }
    return o;
}

CComBSTR BaseFileOf(ITVOHTMLExportFormatOptions* o) {
    CComBSTR s;
    EXPECT_EQ(o->get_BaseFile(&s), S_OK);
    return s;
}

TEST_F(HTMLExportFormatOptionsTest, TheBaseFileStartsNullAndIsHandedOutAsACopy) {
    CComPtr<ITVOHTMLExportFormatOptions> o = NewHtml(nullptr);
    ASSERT_TRUE(o);
    EXPECT_EQ(BaseFileOf(o).m_str, nullptr);
    // The value 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a getter that does not
    // write is caught.
    VARIANT_BOOL separate = 7, navigator = 7;
    EXPECT_EQ(o->get_SeparatePages(&separate), S_OK);
    EXPECT_EQ(o->get_PageNavigator(&navigator), S_OK);
    EXPECT_EQ(separate, VARIANT_FALSE);
    EXPECT_EQ(navigator, VARIANT_FALSE);

    CComBSTR name(L"out.html");
    EXPECT_EQ(o->put_BaseFile(name), S_OK);
    CComBSTR first = BaseFileOf(o), second = BaseFileOf(o);
    EXPECT_STREQ(first, L"out.html");
    // The addresses are compared, not the texts. The setter must not keep the caller's string and
    // the getter must allocate a new one for each call, because each side frees its own.
    EXPECT_NE(first.m_str, name.m_str);
    EXPECT_NE(first.m_str, second.m_str);

    // A text is taken up to its first NUL; NULL empties the member.
    CComBSTR withNul;
    // The length is given explicitly, since a constructor that looks for the terminator would stop
    // after the first letter. The string has three characters, a, NUL and b, and the stored one
    // has length 1.
    withNul.Attach(SysAllocStringLen(L"a\0b", 3));
    EXPECT_EQ(o->put_BaseFile(withNul), S_OK);
    EXPECT_EQ(BaseFileOf(o).Length(), 1u);
    EXPECT_EQ(o->put_BaseFile(nullptr), S_OK);
    EXPECT_EQ(BaseFileOf(o).m_str, nullptr);
    EXPECT_EQ(o->get_BaseFile(nullptr), E_POINTER);
    EXPECT_EQ(o->get_SeparatePages(nullptr), E_POINTER);
    EXPECT_EQ(o->get_PageNavigator(nullptr), E_POINTER);
}

TEST_F(HTMLExportFormatOptionsTest, NullAndEmptyCompareEqualButLetterCaseDoesNot) {
    const struct {
        const wchar_t *left, *right;
        bool equal;
    } kCases[] = {{nullptr, L"", true}, {L"", nullptr, true}, {L"Out.html", L"out.html", false},
                  {L"out.html", L"out.html", true}, {nullptr, L"x", false}};
    for (const auto& k : kCases) {
        EXPECT_EQ(AreEqualObjects<ITVOPageBasedExportFormatOptions>(NewHtml(k.left), NewHtml(k.right)), k.equal)
            << (k.left ? Narrow(k.left) : "NULL") << " / " << (k.right ? Narrow(k.right) : "NULL");
    }
    // A clone owns its own string.
    CComPtr<ITVOHTMLExportFormatOptions> source = NewHtml(L"a.html");
    CComPtr<ITVOPageBasedExportFormatOptions> cloned;
    // Even a clone that is not deep gets a separate string, so putting b.html into the clone must
    // leave a.html in the source.
    ASSERT_EQ(source->Clone(VARIANT_FALSE, &cloned), S_OK);
    CComPtr<ITVOHTMLExportFormatOptions> clone = As<ITVOHTMLExportFormatOptions>(cloned);
    EXPECT_EQ(clone->put_BaseFile(CComBSTR(L"b.html")), S_OK);
    EXPECT_STREQ(BaseFileOf(source), L"a.html");
    EXPECT_STREQ(BaseFileOf(clone), L"b.html");
}

TEST_F(HTMLExportFormatOptionsTest, DomFormsOfTheBaseFile) {
    CComPtr<ITVOHTMLExportFormatOptions> o = NewHtml(L"kept.html");
    // The document has no BaseFile element. The old name must not survive such a load, and the
    // member becomes an empty string, not null as in a new object.
    ASSERT_EQ(LoadFrom(o, Parse(RootWith(L"<SeparatePages>true</SeparatePages>"))), S_OK);
    CComBSTR loaded = BaseFileOf(o);
    EXPECT_NE(loaded.m_str, nullptr);
    EXPECT_EQ(loaded.Length(), 0u);

    CComPtr<ITVOHTMLExportFormatOptions> none = NewHtml(nullptr);
    none->put_PageNavigator(VARIANT_TRUE);
    CComPtr<IXMLDOMElement> omitting = NewRoot();
    // With this flag only the null string is left out. SeparatePages is written although it is
    // false, so a flag or a number at its default does not count as empty.
    ASSERT_EQ(SaveInto(none, omitting, PersistFlagOmitEmpty), S_OK);
    EXPECT_EQ(ChildNames(omitting),
              (std::vector<std::wstring>{L"StartPageNumber", L"EndPageNumber", L"SeparatePages", L"PageNavigator"}));
    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(SaveInto(none, root), S_OK);
    EXPECT_EQ(ChildText(root, L"BaseFile"), L"(nil)");
    // The target starts with a name of its own, so the null seen after the load must come from the
    // document. Null thus survives a save and load, whereas a missing element gives an empty
    // string.
    CComPtr<ITVOHTMLExportFormatOptions> back = NewHtml(L"other.html");
    ASSERT_EQ(LoadFrom(back, Parse(XmlOf(root))), S_OK);
    EXPECT_EQ(BaseFileOf(back).m_str, nullptr);
    EXPECT_TRUE(AreEqualObjects<ITVOPageBasedExportFormatOptions>(none, back));
}

}  // namespace
