// The paginated text export options: defaults, the enum texts, the order of their elements, and
// their page range on the SAX path, which a text without it leaves as it was.
#include "page_based_test_support.h"

namespace {

using PaginatedTextExportFormatOptionsTest = PageBasedExportTest;

CComPtr<ITVOPaginatedTextExportFormatOptions> NewPaginated() {
    return ExportTest::Create<ITVOPaginatedTextExportFormatOptions>(CLSID_PaginatedTextExportFormatOptions);
}

struct PaginatedValues {
    VARIANT_BOOL formFeed;
    LONG minimumLines, characters, lines;
    VoPageAreaExportTypeEnum pageAreas;
    VoExportCharsetTypeEnum charset;
    bool operator==(const PaginatedValues&) const = default;
};

PaginatedValues ValuesOf(ITVOPaginatedTextExportFormatOptions* o) {
    PaginatedValues v{7, -9, -9, -9, VoPageAreaExportTypeEnum(-9), VoExportCharsetTypeEnum(-9)};
    EXPECT_EQ(o->get_InsertFromFeedCharacter(&v.formFeed), S_OK);
    EXPECT_EQ(o->get_MinimumLinesPerPage(&v.minimumLines), S_OK);
    EXPECT_EQ(o->get_CharactersPerInch(&v.characters), S_OK);
    EXPECT_EQ(o->get_LinesPerInch(&v.lines), S_OK);
    EXPECT_EQ(o->get_PageAreaExportType(&v.pageAreas), S_OK);
    EXPECT_EQ(o->get_ExportCharsetType(&v.charset), S_OK);
    return v;
}

const std::wstring kObject = L"<Object type=\"VireoRuvozov.PaginatedTextExportFormatOptions\" version=\"2\">";

TEST_F(PaginatedTextExportFormatOptionsTest, NewOptionsAndTheirEnumTexts) {
    CComPtr<ITVOPaginatedTextExportFormatOptions> o = NewPaginated();
    ASSERT_TRUE(o);
    EXPECT_EQ(ValuesOf(o), (PaginatedValues{VARIANT_FALSE, 0, 12, 0, voPageAreaExportTypeAsInReport,
                                            voExportCharsetTypeUTF16LE}));
    EXPECT_EQ(o->put_InsertFromFeedCharacter(5), S_OK);
    VARIANT_BOOL formFeed = VARIANT_FALSE;
    EXPECT_EQ(o->get_InsertFromFeedCharacter(&formFeed), S_OK);
    EXPECT_EQ(formFeed, VARIANT_TRUE);

    const struct {
        VoExportCharsetTypeEnum charset;
        VoPageAreaExportTypeEnum pageAreas;
        const wchar_t *charsetText, *pageAreasText;
    } kCases[] = {
        {voExportCharsetTypeUTF16BE, voPageAreaExportTypeOncePerReport, L"UTF-16BE", L"OncePerReport"},
        {voExportCharsetTypeUTF8, voPageAreaExportTypeDoNotExport, L"UTF-8", L"DoNotExport"},
        {VoExportCharsetTypeEnum(3), VoPageAreaExportTypeEnum(-1), L"(nil)", L"(nil)"},
    };
    for (const auto& k : kCases) {
        ASSERT_EQ(o->put_ExportCharsetType(k.charset), S_OK);
        ASSERT_EQ(o->put_PageAreaExportType(k.pageAreas), S_OK);
        CComPtr<IXMLDOMElement> root = NewRoot();
        ASSERT_EQ(SaveInto(o, root), S_OK);
        EXPECT_EQ(ChildText(root, L"ExportCharsetType"), k.charsetText);
        EXPECT_EQ(ChildText(root, L"PageAreaExportType"), k.pageAreasText);
    }
    // An unknown or differently cased tag leaves the member as it was.
    o->put_ExportCharsetType(voExportCharsetTypeUTF8);
    ASSERT_EQ(LoadFrom(o, Parse(RootWith(L"<ExportCharsetType>utf-16be</ExportCharsetType>"
                                         L"<PageAreaExportType>DoNotExport</PageAreaExportType>"))),
              S_OK);
    VoExportCharsetTypeEnum charset = voExportCharsetTypeUTF16BE;
    VoPageAreaExportTypeEnum pageAreas = voPageAreaExportTypeAsInReport;
    EXPECT_EQ(o->get_ExportCharsetType(&charset), S_OK);
    EXPECT_EQ(o->get_PageAreaExportType(&pageAreas), S_OK);
    EXPECT_EQ(charset, voExportCharsetTypeUTF8);
    EXPECT_EQ(pageAreas, voPageAreaExportTypeDoNotExport);
}

// The SAX map chains to the page range, as the other page-based classes' do: it is written first
// and read back; a text written without it (as these options were before) loads its six members
// and leaves the range as it was.
TEST_F(PaginatedTextExportFormatOptionsTest, TheSaxPathCarriesThePageRangeAndTakesTextsWithoutIt) {
    CComPtr<ITVOPaginatedTextExportFormatOptions> source = NewPaginated();
    source->put_StartPageNumber(4);
    source->put_EndPageNumber(9);
    source->put_LinesPerInch(6);
    const std::wstring sax = SaxSave(source);
    EXPECT_EQ(ChildNames(Parse(sax)),
              (std::vector<std::wstring>{L"StartPageNumber", L"EndPageNumber", L"MinimumLinesPerPage",
                                         L"CharactersPerInch", L"LinesPerInch", L"ExportCharsetType",
                                         L"PageAreaExportType", L"InsertFromFeedCharacter"}));
    CComPtr<ITVOPaginatedTextExportFormatOptions> back = NewPaginated();
    ASSERT_EQ(SaxLoad(sax, back), S_OK);
    LONG start = 0, end = 0;
    EXPECT_EQ(back->get_StartPageNumber(&start), S_OK);
    EXPECT_EQ(back->get_EndPageNumber(&end), S_OK);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 9);
    EXPECT_TRUE(AreEqualObjects<ITVOPageBasedExportFormatOptions>(source, back));

    CComPtr<ITVOPaginatedTextExportFormatOptions> old = NewPaginated();
    old->put_StartPageNumber(2);
    old->put_EndPageNumber(3);
    ASSERT_EQ(SaxLoad(kObject + L"<MinimumLinesPerPage>20</MinimumLinesPerPage>"
                                L"<CharactersPerInch>10</CharactersPerInch><LinesPerInch>5</LinesPerInch>"
                                L"<ExportCharsetType>UTF-8</ExportCharsetType>"
                                L"<PageAreaExportType>OncePerReport</PageAreaExportType>"
                                L"<InsertFromFeedCharacter>true</InsertFromFeedCharacter></Object>",
                      old),
              S_OK);
    EXPECT_EQ(ValuesOf(old), (PaginatedValues{VARIANT_TRUE, 20, 10, 5, voPageAreaExportTypeOncePerReport,
                                              voExportCharsetTypeUTF8}));
    EXPECT_EQ(old->get_StartPageNumber(&start), S_OK);
    EXPECT_EQ(old->get_EndPageNumber(&end), S_OK);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 3);
}

TEST_F(PaginatedTextExportFormatOptionsTest, EachMemberAloneMakesADifference) {
    using Put = HRESULT (*)(ITVOPaginatedTextExportFormatOptions*);
    const std::pair<const char*, Put> kChanges[] = {
        {"MinimumLinesPerPage", [](ITVOPaginatedTextExportFormatOptions* o) { return o->put_MinimumLinesPerPage(1); }},
        {"LinesPerInch", [](ITVOPaginatedTextExportFormatOptions* o) { return o->put_LinesPerInch(1); }},
        {"CharactersPerInch", [](ITVOPaginatedTextExportFormatOptions* o) { return o->put_CharactersPerInch(13); }},
        {"ExportCharsetType",
         [](ITVOPaginatedTextExportFormatOptions* o) { return o->put_ExportCharsetType(voExportCharsetTypeUTF8); }},
        {"PageAreaExportType",
         [](ITVOPaginatedTextExportFormatOptions* o) {
             return o->put_PageAreaExportType(voPageAreaExportTypeOncePerReport);
         }},
        {"InsertFromFeedCharacter",
         [](ITVOPaginatedTextExportFormatOptions* o) { return o->put_InsertFromFeedCharacter(VARIANT_TRUE); }},
    };
    for (const auto& [name, change] : kChanges) {
        SCOPED_TRACE(name);
        CComPtr<ITVOPaginatedTextExportFormatOptions> changed = NewPaginated(), plain = NewPaginated();
        ASSERT_EQ(change(changed), S_OK);
        EXPECT_FALSE(AreEqualObjects<ITVOPageBasedExportFormatOptions>(changed, plain));
        EXPECT_FALSE(AreEqualObjects<ITVOPageBasedExportFormatOptions>(plain, changed));
        ASSERT_EQ(changed->CopyTo(plain, VARIANT_FALSE), S_OK);
        EXPECT_EQ(ValuesOf(plain), ValuesOf(changed));
        VARIANT_BOOL equal = VARIANT_FALSE;
        EXPECT_EQ(As<ITVOObject>(changed)->Equals(As<ITVOObject>(plain), &equal), S_OK);
        EXPECT_EQ(equal, VARIANT_TRUE);
    }
}

}  // namespace
