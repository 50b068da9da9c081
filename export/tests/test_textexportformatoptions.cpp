// The plain text export options, which are not page-based: defaults, the two numbers, both
// persistence paths, copies and comparisons.
#include "page_based_test_support.h"

namespace {

using TextExportFormatOptionsTest = PageBasedExportTest;

// Builds the options with both numbers set. A failed setter is recorded as a test failure but does
// not stop the caller.
CComPtr<ITVOTextExportFormatOptions> NewText(LONG lines, LONG characters) {
    CComPtr<ITVOTextExportFormatOptions> o =
        ExportTest::Create<ITVOTextExportFormatOptions>(CLSID_TextExportFormatOptions);
    // Returns the null pointer when creation failed, so the setters are not called through it.
    if (!o) return o;
    EXPECT_EQ(o->put_LinesPerPage(lines), S_OK);
    EXPECT_EQ(o->put_CharactersPerInch(characters), S_OK);
    return o;
}

// The lines per page come first and the characters per inch second, in the same order as the
// arguments of NewText. -99 marks a value that was not written.
std::pair<LONG, LONG> ValuesOf(ITVOTextExportFormatOptions* o) {
    std::pair<LONG, LONG> v{-99, -99};
    EXPECT_EQ(o->get_LinesPerPage(&v.first), S_OK);
    EXPECT_EQ(o->get_CharactersPerInch(&v.second), S_OK);
    return v;
}

TEST_F(TextExportFormatOptionsTest, NewOptionsHaveSixtyLinesAndTwelveCharactersAndNoPageRange) {
    // Created directly and not through NewText, which would overwrite the defaults being checked.
    CComPtr<ITVOTextExportFormatOptions> o = Create<ITVOTextExportFormatOptions>(CLSID_TextExportFormatOptions);
    ASSERT_TRUE(o);
    EXPECT_EQ(ValuesOf(o), std::make_pair(LONG(60), LONG(12)));
    CComPtr<ITVOTextExportFormatOptions> clone;
    ASSERT_EQ(o->Clone(VARIANT_TRUE, &clone), S_OK);
    EXPECT_EQ(ValuesOf(clone), std::make_pair(LONG(60), LONG(12)));
    CComBSTR name;
    EXPECT_EQ(o->get_ClassName(&name), S_OK);
    EXPECT_STREQ(name, L"VireoRuvozov.TextExportFormatOptions");
    // The whole list is compared, so the order of the interfaces counts too, and an interface
    // added to the class must be added here.
    const std::vector<IID> map = {IID_ITVOTextExportFormatOptions, IID_IDispatch, IID_IVOSAXEventHandler,
                                  IID_IVOXmlSerialize, IID_ISPersistXml, IID_IMarshal, IID_ITVOObject};
    EXPECT_EQ(SupportedIIDs(o), map);
    // The page-based interface is refused, which is why this class has no page range to save or
    // compare.
    for (const IID* refused : {&IID_ITVOPageBasedExportFormatOptions, &IID_ISupportErrorInfo})
        EXPECT_FALSE(Answers(o, *refused));
    for (HRESULT (ITVOTextExportFormatOptions::*reserved)() :
         {&ITVOTextExportFormatOptions::reserved3, &ITVOTextExportFormatOptions::reserved2,
          &ITVOTextExportFormatOptions::reserved1})
        EXPECT_EQ((o->*reserved)(), S_OK);

    // The setters keep a number as given, without a range check: zero, negatives and the smallest
    // LONG come back unchanged. That last one is written as -2147483647 - 1 because 2147483648
    // does not fit a 32-bit int before the minus sign is applied.
    for (auto values : {std::make_pair(LONG(0), LONG(40)), std::make_pair(LONG(-1), LONG(-2147483647 - 1))}) {
        EXPECT_EQ(ValuesOf(NewText(values.first, values.second)), values);
    }
    EXPECT_EQ(o->get_LinesPerPage(nullptr), E_POINTER);
    EXPECT_EQ(o->get_CharactersPerInch(nullptr), E_POINTER);
}

TEST_F(TextExportFormatOptionsTest, BothPathsCarryTheTwoNumbersAndADomLoadZeroesAMissingOne) {
    // 0 and 40 differ from the defaults 60 and 12, and the targets below start at 1 and 1, so the
    // expected values can only have come from the saved text.
    CComPtr<ITVOTextExportFormatOptions> source = NewText(0, 40);
    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(SaveInto(source, root), S_OK);
    EXPECT_EQ(VersionOf(root), L"2");
    EXPECT_EQ(ChildNames(root), (std::vector<std::wstring>{L"LinesPerPage", L"CharactersPerInch"}));
    CComPtr<ITVOTextExportFormatOptions> viaDom = NewText(1, 1);
    // The element is turned into text and parsed again, so the load works on what a stored
    // document would hold and not on the live tree.
    ASSERT_EQ(LoadFrom(viaDom, Parse(XmlOf(root))), S_OK);
    EXPECT_EQ(ValuesOf(viaDom), std::make_pair(LONG(0), LONG(40)));

    const std::wstring sax = SaxSave(source);
    EXPECT_EQ(ChildNames(Parse(sax)), (std::vector<std::wstring>{L"LinesPerPage", L"CharactersPerInch"}));
    CComPtr<ITVOTextExportFormatOptions> viaSax = NewText(1, 1);
    ASSERT_EQ(SaxLoad(sax, viaSax), S_OK);
    EXPECT_EQ(ValuesOf(viaSax), std::make_pair(LONG(0), LONG(40)));

    // The DOM path reads a missing number as 0, not as its default; the SAX path keeps it.
    CComPtr<ITVOTextExportFormatOptions> o = NewText(60, 12);
    // The same body is loaded on both paths over 60 and 12. The DOM load ends with 5 and 0, the
    // SAX load below with 5 and 12.
    ASSERT_EQ(LoadFrom(o, Parse(RootWith(L"<LinesPerPage>5</LinesPerPage>"))), S_OK);
    EXPECT_EQ(ValuesOf(o), std::make_pair(LONG(5), LONG(0)));
    o = NewText(60, 12);
    ASSERT_EQ(SaxLoad(SaxDocument(L"VireoRuvozov.TextExportFormatOptions", L"<LinesPerPage>5</LinesPerPage>"), o),
              S_OK);
    EXPECT_EQ(ValuesOf(o), std::make_pair(LONG(5), LONG(12)));
}

TEST_F(TextExportFormatOptionsTest, EachNumberAloneMakesADifferenceThatACopyRemoves) {
    // Each row differs from the source in one number only, so neither can hide that the other is
    // not compared.
    const struct {
        LONG lines, characters;
    } kOthers[] = {{61, 12}, {60, 13}};
    CComPtr<ITVOTextExportFormatOptions> source = NewText(60, 12);
    for (const auto& k : kOthers) {
        CComPtr<ITVOTextExportFormatOptions> other = NewText(k.lines, k.characters);
        EXPECT_FALSE(AreEqualObjects<ITVOTextExportFormatOptions>(source, other));
        for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
            // A new target for each kind of copy; after the first copy the old one would already
            // equal the source and the second would prove nothing.
            CComPtr<ITVOTextExportFormatOptions> target = NewText(k.lines, k.characters);
            ASSERT_EQ(source->CopyTo(target, deep), S_OK);
            EXPECT_TRUE(AreEqualObjects<ITVOTextExportFormatOptions>(source, target));
        }
    }
    EXPECT_TRUE(AreEqualObjects<ITVOTextExportFormatOptions>(source, source));
    VARIANT_BOOL equal = VARIANT_TRUE;
    // A null partner is an error for both calls and not simply an unequal object.
    EXPECT_EQ(source->Equals(nullptr, &equal), E_POINTER);
    EXPECT_EQ(source->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);

    // ITVOObject speaks the class interface: a page-based object reaches it as NULL.
    CComPtr<ITVOObject> object = As<ITVOObject>(source);
    // The PDF options also answer ITVOObject, so the call itself is possible, but they do not have
    // the text options' interface. The result is the same E_POINTER as for a null argument.
    CComPtr<ITVOObject> pdf = As<ITVOObject>(Create<IUnknown>(CLSID_PDFExportFormatOptions));
    EXPECT_EQ(object->Equals(pdf, &equal), E_POINTER);
    EXPECT_EQ(object->CopyTo(pdf, VARIANT_TRUE), E_POINTER);
    // With an object of the same class the general interface does compare the contents.
    EXPECT_EQ(object->Equals(As<ITVOObject>(NewText(60, 12)), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);
}

}  // namespace
