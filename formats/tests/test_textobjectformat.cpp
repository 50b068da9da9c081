// The text-object format: two VARIANT_BOOL flags kept as given, normalised by copies, compared
// by truth, and carried along both persistence paths.
#include "textformats_test_support.h"

namespace {

using TextObjectFormatTest = TextFormatsTest;
using RegisteredTextObjectFormatTest = RegisteredTextFormatsTest;

// Keeps the raw 16-bit values instead of bool, so a test can tell a stored 1 from VARIANT_TRUE,
// which is -1.
struct Flags {
    VARIANT_BOOL duplicated, blankLines;
};

Flags FlagsOf(ITVOTextObjectFormat* f) {
    // Zeroed first, so a getter that fails leaves a defined VARIANT_FALSE behind and not a random
    // value.
    Flags v{};
    EXPECT_EQ(f->get_EnableSuppressIfDuplicated(&v.duplicated), S_OK);
    EXPECT_EQ(f->get_EnableSuppressEmbedBlankLines(&v.blankLines), S_OK);
    return v;
}

CComPtr<ITVOTextObjectFormat> Make(VARIANT_BOOL duplicated, VARIANT_BOOL blankLines) {
    CComPtr<ITVOTextObjectFormat> f = TextFormatsTest::Create<ITVOTextObjectFormat>(CLSID_TextObjectFormat);
    // A failed creation is handed back as the null pointer, before the setters would be called
    // through it.
    if (!f) return f;
    // The values go in unchanged, which lets the tests plant flags such as 1 or 0x1234 that are
    // neither VARIANT_TRUE nor VARIANT_FALSE.
    EXPECT_EQ(f->put_EnableSuppressIfDuplicated(duplicated), S_OK);
    EXPECT_EQ(f->put_EnableSuppressEmbedBlankLines(blankLines), S_OK);
    return f;
}

TEST_F(TextObjectFormatTest, NewFormatHasItsDefaultsAndItsInterfaceMap) {
    CComPtr<ITVOTextObjectFormat> f = Create<ITVOTextObjectFormat>(CLSID_TextObjectFormat);
    ASSERT_TRUE(f);
    const Flags v = FlagsOf(f);
    EXPECT_EQ(v.duplicated, VARIANT_FALSE);
    EXPECT_EQ(v.blankLines, VARIANT_FALSE);
    CComBSTR name;
    EXPECT_EQ(f->get_ClassName(&name), S_OK);
    EXPECT_STREQ(name, L"VireoRuvozov.TextObjectFormat");
    EXPECT_EQ(SupportedIIDs(f),
              (std::vector<IID>{IID_ITVOTextObjectFormat, IID_IDispatch, IID_IVOSAXEventHandler, IID_IVOXmlSerialize,
                                IID_ISPersistXml, IID_ISPersistXmlContentReference, IID_IMarshal, IID_ITVOObject}));
    CComPtr<IUnknown> none;
    EXPECT_EQ(f->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&none)), E_NOINTERFACE);
    EXPECT_EQ(f->get_EnableSuppressIfDuplicated(nullptr), E_POINTER);
    EXPECT_EQ(f->get_EnableSuppressEmbedBlankLines(nullptr), E_POINTER);
}

TEST_F(RegisteredTextObjectFormatTest, RegisteredWithoutProgId) {
    // The lookup by name has to find no class, while creation by CLSID in the next line still
    // works.
    EXPECT_EQ(ClassOfProgId(L"TextObjectFormat"), GUID_NULL);
    EXPECT_TRUE(Create<ITVOTextObjectFormat>(CLSID_TextObjectFormat));
}

// The setters keep the 16-bit value as given; a copy hands over VARIANT_TRUE for any non-zero
// value, and a compare takes any non-zero value as true.
TEST_F(TextObjectFormatTest, FlagsAreKeptAsGivenAndCopiedAsTrueOrFalse) {
    CComPtr<ITVOTextObjectFormat> f = Make(1, VARIANT_BOOL(0x1234));
    Flags v = FlagsOf(f);
    EXPECT_EQ(v.duplicated, 1);
    EXPECT_EQ(v.blankLines, 0x1234);
    for (VARIANT_BOOL deep : {VARIANT_FALSE, VARIANT_TRUE}) {
        // The target starts with one flag off and one on. The source holds 1 and 0x1234, and both
        // flags must arrive as -1, so the raw values are not passed through.
        CComPtr<ITVOTextObjectFormat> copy = Make(VARIANT_FALSE, VARIANT_TRUE);
        ASSERT_EQ(f->CopyTo(copy, deep), S_OK);
        v = FlagsOf(copy);
        EXPECT_EQ(v.duplicated, VARIANT_TRUE);
        EXPECT_EQ(v.blankLines, VARIANT_TRUE);
        // The two objects now hold different raw values, -1 against 1 and 0x1234, and still have
        // to be equal in both directions.
        EXPECT_TRUE(EqualObjects<ITVOTextObjectFormat>(copy, f));
        EXPECT_TRUE(EqualObjects<ITVOTextObjectFormat>(f, copy));
    }
    CComPtr<ITVOTextObjectFormat> clone;
    ASSERT_EQ(f->Clone(VARIANT_TRUE, &clone), S_OK);
    EXPECT_FALSE(SameObject(clone, f));
    // Clone normalises in the same way as CopyTo: the source's 1 becomes -1 in the clone.
    EXPECT_EQ(FlagsOf(clone).duplicated, VARIANT_TRUE);
    EXPECT_TRUE(EqualObjects<ITVOTextObjectFormat>(clone, f));

    // The rows are compared with f, which holds 1 and 0x1234, so true and true. The values 5 and
    // -7 match neither number and are still equal; the last two rows turn off one flag each, so a
    // compare that skipped that flag would fail.
    const struct {
        const char* what;
        VARIANT_BOOL duplicated, blankLines;
        bool equal;
    } kCases[] = {
        {"both true", VARIANT_TRUE, VARIANT_TRUE, true},
        {"other non-zero values", 5, -7, true},
        {"first differs", VARIANT_FALSE, VARIANT_TRUE, false},
        {"second differs", VARIANT_TRUE, VARIANT_FALSE, false},
    };
    for (const auto& c : kCases) {
        CComPtr<ITVOTextObjectFormat> other = Make(c.duplicated, c.blankLines);
        EXPECT_EQ(EqualObjects<ITVOTextObjectFormat>(f, other), c.equal) << c.what;
        EXPECT_EQ(EqualObjects<ITVOTextObjectFormat>(other, f), c.equal) << c.what;
    }
    EXPECT_EQ(f->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
}

TEST_F(TextObjectFormatTest, DomPathWritesBothFlagsAndReadsTrueOnlyForTrue) {
    // The text follows the truth of the value: 0 is written as "false", while 1 and -1 are both
    // written as "true".
    for (VARIANT_BOOL duplicated : {VARIANT_BOOL(0), VARIANT_BOOL(1), VARIANT_TRUE}) {
        CComPtr<IXMLDOMElement> root = NewRoot();
        // PersistFlagOmitEmpty does not drop a flag that is false; both elements are written in
        // the three cases.
        ASSERT_EQ(SaveInto(Make(duplicated, VARIANT_FALSE), root, PersistFlagOmitEmpty), S_OK);
        EXPECT_EQ(VersionOf(root), L"2");
        EXPECT_EQ(ChildNames(root), (std::vector<std::wstring>{L"SuppressIfDuplicated", L"SuppressEmbedBlankLines"}));
        EXPECT_EQ(ChildText(root, L"SuppressIfDuplicated"), duplicated ? L"true" : L"false");
        EXPECT_EQ(ChildText(root, L"SuppressEmbedBlankLines"), L"false");
    }
    // Only the word "true" in any case gives VARIANT_TRUE. The digit 1, another word, an empty
    // element and a missing one load as false without failing the load.
    const struct {
        const char* what;
        const wchar_t* body;
        Flags after;
    } kCases[] = {
        {"both true, any case", L"<SuppressIfDuplicated>TRUE</SuppressIfDuplicated>"
                                L"<SuppressEmbedBlankLines>True</SuppressEmbedBlankLines>",
         {VARIANT_TRUE, VARIANT_TRUE}},
        {"the digit 1", L"<SuppressIfDuplicated>1</SuppressIfDuplicated>", {VARIANT_FALSE, VARIANT_FALSE}},
        {"missing elements", L"", {VARIANT_FALSE, VARIANT_FALSE}},
        {"other texts", L"<SuppressIfDuplicated>yes</SuppressIfDuplicated>"
                        L"<SuppressEmbedBlankLines/>",
         {VARIANT_FALSE, VARIANT_FALSE}},
    };
    for (const auto& c : kCases) {
        // Both flags start as 1, so a result of VARIANT_FALSE shows that the load wrote the flag,
        // even where its element is missing.
        CComPtr<ITVOTextObjectFormat> f = Make(1, 1);
        ASSERT_EQ(LoadFrom(f, Element(c.body)), S_OK) << c.what;
        const Flags v = FlagsOf(f);
        EXPECT_EQ(v.duplicated, c.after.duplicated) << c.what;
        EXPECT_EQ(v.blankLines, c.after.blankLines) << c.what;
    }
}

TEST_F(TextObjectFormatTest, SaxPathWritesTrueOrFalseAndKeepsWhatDoesNotArrive) {
    // The raw 1 is saved as "true", so it comes back below as VARIANT_TRUE and not as 1.
    CComPtr<ITVOTextObjectFormat> source = Make(1, VARIANT_FALSE);
    const std::wstring xml = SaxSave(source);
    const size_t first = xml.find(L"<SuppressIfDuplicated>");
    // A missing element would make first npos, the largest size_t, so the test stops here before
    // the two positions are compared.
    ASSERT_NE(first, std::wstring::npos) << Narrow(xml);
    EXPECT_LT(first, xml.find(L"<SuppressEmbedBlankLines>"));
    // The target holds the opposite of the source in both flags, so the load has to change both.
    CComPtr<ITVOTextObjectFormat> loaded = Make(VARIANT_FALSE, VARIANT_TRUE);
    ASSERT_EQ(SaxLoad(xml, loaded), S_OK);
    EXPECT_EQ(FlagsOf(loaded).duplicated, VARIANT_TRUE);
    EXPECT_EQ(FlagsOf(loaded).blankLines, VARIANT_FALSE);
    EXPECT_TRUE(EqualObjects<ITVOTextObjectFormat>(loaded, source));

    // The odd value 3 shows that the flag without an element is not touched at all: had the load
    // rewritten it as true, it would read -1. The DOM path sets such a flag to false instead.
    CComPtr<ITVOTextObjectFormat> kept = Make(3, VARIANT_FALSE);
    ASSERT_EQ(SaxLoad(SaxText(L"TextObjectFormat", L"<SuppressEmbedBlankLines>true</SuppressEmbedBlankLines>"), kept),
              S_OK);
    EXPECT_EQ(FlagsOf(kept).duplicated, 3);
    EXPECT_EQ(FlagsOf(kept).blankLines, VARIANT_TRUE);
}

TEST_F(TextObjectFormatTest, ContentReferenceAsksForTheTextObjectFormat) {
    CComPtr<ITVOTextObjectFormat> f = Make(VARIANT_TRUE, VARIANT_FALSE);
    CComPtr<ISPersistXmlContentReference> content;
    ASSERT_EQ(f->QueryInterface(IID_ISPersistXmlContentReference, reinterpret_cast<void**>(&content)), S_OK);
    VARIANT_BOOL same = VARIANT_FALSE;
    // The reference compares by truth like Equals: f holds -1 and 0, the other object 1 and 0, and
    // they count as the same content.
    EXPECT_EQ(content->IsSameContent(Make(1, 0), &same), S_OK);
    EXPECT_EQ(same, VARIANT_TRUE);
    // An object of another class is answered with S_FALSE, which is a success code, so a caller
    // has to look at the flag. It goes from the VARIANT_TRUE of the previous call back to
    // VARIANT_FALSE.
    EXPECT_EQ(content->IsSameContent(Create<ITVOCrossTabStyle>(CLSID_CrossTabStyle), &same), S_FALSE);
    EXPECT_EQ(same, VARIANT_FALSE);
    CComPtr<IUnknown> cloned;
    ASSERT_EQ(content->CloneContent(&cloned), S_OK);
    CComPtr<ITVOTextObjectFormat> clone;
    // CloneContent hands out a plain IUnknown, so the format interface has to be queried before
    // the clone can be compared.
    ASSERT_EQ(cloned->QueryInterface(IID_ITVOTextObjectFormat, reinterpret_cast<void**>(&clone)), S_OK);
    EXPECT_TRUE(EqualObjects<ITVOTextObjectFormat>(clone, f));
}

}  // namespace
