// The paginated text export options: defaults, the enum texts, the order of their elements, and
// their page range on the SAX path, which a text without it leaves as it was.
#include <string>
#include <vector>

#include "page_based_test_support.h"
#include "platform/unknown_impl.h"

namespace {

using PaginatedTextExportFormatOptionsTest = PageBasedExportTest;

// Each call gives a separate object in its default state, so a test that takes two of them starts
// from equal contents.
CComPtr<ITVOPaginatedTextExportFormatOptions> NewPaginated() {
    return ExportTest::Create<ITVOPaginatedTextExportFormatOptions>(CLSID_PaginatedTextExportFormatOptions);
}

// Snapshot of the six members the class has besides the page range. The range is left out, so a
// test that cares about it must read the start and end pages itself. The defaulted comparison
// takes the fields one by one, which lets a single EXPECT_EQ check the six getters together.
struct PaginatedValues {
    VARIANT_BOOL formFeed;
    // The initialisers in the tests are positional, and these three have the same type, so
    // swapping two of them would still compile. In {VARIANT_FALSE, 0, 12, 0, ...} the 12 is the
    // characters per inch, between the minimum lines and the lines per inch.
    LONG minimumLines, characters, lines;
    VoPageAreaExportTypeEnum pageAreas;
    VoExportCharsetTypeEnum charset;
    bool operator==(const PaginatedValues&) const = default;
};

PaginatedValues ValuesOf(ITVOPaginatedTextExportFormatOptions* o) {
    // Each field starts with a value that no test expects. A getter that answered S_OK without
    // writing would then show up as 7 or -9 instead of passing for a default of 0 or
    // VARIANT_FALSE.
    PaginatedValues v{7, -9, -9, -9, VoPageAreaExportTypeEnum(-9), VoExportCharsetTypeEnum(-9)};
    EXPECT_EQ(o->get_InsertFromFeedCharacter(&v.formFeed), S_OK);
    EXPECT_EQ(o->get_MinimumLinesPerPage(&v.minimumLines), S_OK);
    EXPECT_EQ(o->get_CharactersPerInch(&v.characters), S_OK);
    EXPECT_EQ(o->get_LinesPerInch(&v.lines), S_OK);
    EXPECT_EQ(o->get_PageAreaExportType(&v.pageAreas), S_OK);
    EXPECT_EQ(o->get_ExportCharsetType(&v.charset), S_OK);
    return v;
}


TEST_F(PaginatedTextExportFormatOptionsTest, NewOptionsAndTheirEnumTexts) {
    CComPtr<ITVOPaginatedTextExportFormatOptions> o = NewPaginated();
    ASSERT_TRUE(o);
    EXPECT_EQ(ValuesOf(o), (PaginatedValues{VARIANT_FALSE, 0, 12, 0, voPageAreaExportTypeAsInReport,
                                            voExportCharsetTypeUTF16LE}));
    // 5 is neither VARIANT_FALSE (0) nor VARIANT_TRUE (-1). The setter accepts it and the getter
    // must answer -1, so the flag is held as a truth value and not as the number given.
    EXPECT_EQ(o->put_InsertFromFeedCharacter(5), S_OK);
    VARIANT_BOOL formFeed = VARIANT_FALSE;
    EXPECT_EQ(o->get_InsertFromFeedCharacter(&formFeed), S_OK);
    EXPECT_EQ(formFeed, VARIANT_TRUE);

    // Each row sets both enums at once and names the text expected for each in the saved element.
    // The last row uses values that have no text: the setters still take them, and the save
    // succeeds and yields "(nil)" for both.
    const struct {
        VoExportCharsetTypeEnum charset;
        VoPageAreaExportTypeEnum pageAreas;
        const wchar_t *charsetText, *pageAreasText;
    } kCases[] = {
        {voExportCharsetTypeUTF16BE, voPageAreaExportTypeOncePerReport, L"UTF-16BE", L"OncePerReport"},
        {voExportCharsetTypeUTF8, voPageAreaExportTypeDoNotExport, L"UTF-8", L"DoNotExport"},
        {VoExportCharsetTypeEnum(3), VoPageAreaExportTypeEnum(-1), L"(nil)", L"(nil)"},
    };
    // One object serves the rows in turn, so a row must overwrite what the row before it left. The
    // last row leaves the page areas at -1, which the load after the loop relies on.
    for (const auto& k : kCases) {
        ASSERT_EQ(o->put_ExportCharsetType(k.charset), S_OK);
        ASSERT_EQ(o->put_PageAreaExportType(k.pageAreas), S_OK);
        // A new root for each row keeps the children of an earlier save out of the lookup by name.
        CComPtr<IXMLDOMElement> root = NewRoot();
        ASSERT_EQ(SaveInto(o, root), S_OK);
        EXPECT_EQ(ChildText(root, L"ExportCharsetType"), k.charsetText);
        EXPECT_EQ(ChildText(root, L"PageAreaExportType"), k.pageAreasText);
    }
    // An unknown or differently cased tag leaves the member as it was.
    o->put_ExportCharsetType(voExportCharsetTypeUTF8);
    // Before this load the charset is UTF-8 and the page areas are still -1 from the last row. The
    // lower case "utf-16be" matches no text, so UTF-8 stays, while "DoNotExport" is known and
    // replaces the -1. The second element shows that the load did run and that one unknown text
    // neither fails it nor stops the other member from being read.
    ASSERT_EQ(LoadFrom(o, Parse(RootWith(L"<ExportCharsetType>utf-16be</ExportCharsetType>"
                                         L"<PageAreaExportType>DoNotExport</PageAreaExportType>"))),
              S_OK);
    // Both variables start with values other than the expected ones, so a getter that writes
    // nothing fails the checks below.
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
    // The three values differ from the defaults, which are 0 for the range and for the lines per
    // inch, so losing one of them on the way would be noticed.
    CComPtr<ITVOPaginatedTextExportFormatOptions> source = NewPaginated();
    source->put_StartPageNumber(4);
    source->put_EndPageNumber(9);
    source->put_LinesPerInch(6);
    const std::wstring sax = SaxSave(source);
    // The whole list is compared, so a missing, extra or moved element fails. The two range
    // elements come before the six that the class adds.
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
    // The comparison goes through the page-based interface and also covers the members not read
    // one by one above, such as the 6 lines per inch.
    EXPECT_TRUE(AreEqualObjects<ITVOPageBasedExportFormatOptions>(source, back));

    // The range is set to 2 and 3 because a new object has 0 and 0: with the defaults, a load that
    // reset the range could not be told from one that left it alone.
    CComPtr<ITVOPaginatedTextExportFormatOptions> old = NewPaginated();
    old->put_StartPageNumber(2);
    old->put_EndPageNumber(3);
    // Each of the six texts differs from the member's default, for instance 10 characters against
    // 12 and 5 lines against 0, so an element that was skipped would show in the snapshot below.
    ASSERT_EQ(SaxLoad(SaxDocument(L"VireoRuvozov.PaginatedTextExportFormatOptions",
                                  L"<MinimumLinesPerPage>20</MinimumLinesPerPage>"
                                  L"<CharactersPerInch>10</CharactersPerInch><LinesPerInch>5</LinesPerInch>"
                                  L"<ExportCharsetType>UTF-8</ExportCharsetType>"
                                  L"<PageAreaExportType>OncePerReport</PageAreaExportType>"
                                  L"<InsertFromFeedCharacter>true</InsertFromFeedCharacter>"),
                      old),
              S_OK);
    EXPECT_EQ(ValuesOf(old), (PaginatedValues{VARIANT_TRUE, 20, 10, 5, voPageAreaExportTypeOncePerReport,
                                              voExportCharsetTypeUTF8}));
    // The variables still hold 4 and 9 from the first half of the test, so the expected 2 and 3
    // can come only from these calls.
    EXPECT_EQ(old->get_StartPageNumber(&start), S_OK);
    EXPECT_EQ(old->get_EndPageNumber(&end), S_OK);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 3);
}

// Changing one member at a time proves that the compare looks at that member and that the copy
// carries it. If several differed at once, one that was forgotten would be hidden by the others.
TEST_F(PaginatedTextExportFormatOptionsTest, EachMemberAloneMakesADifferenceThatACopyRemoves) {
    using Put = HRESULT (*)(ITVOPaginatedTextExportFormatOptions*);
    // A value here must differ from the member's default, or the two objects would be equal from
    // the start: 13 stands against 12 for the characters, and 1 against 0 for both line counts.
    // The lambdas capture nothing, which is what lets them convert to the plain function pointer
    // type. A member added to the class needs its own row.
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
        // Both objects are new in each pass, so no change from an earlier row is left in either.
        CComPtr<ITVOPaginatedTextExportFormatOptions> changed = NewPaginated(), plain = NewPaginated();
        ASSERT_EQ(change(changed), S_OK);
        ExpectADifferenceThatACopyRemoves(changed, plain, VARIANT_FALSE);
        // The helper has copied into plain by now, so the six members must match, including the
        // one that was changed.
        EXPECT_EQ(ValuesOf(plain), ValuesOf(changed));
        VARIANT_BOOL equal = VARIANT_FALSE;
        // The same pair is compared once more through the general object interface. The result
        // starts as VARIANT_FALSE, so an answer that was not written would fail.
        EXPECT_EQ(As<ITVOObject>(changed)->Equals(As<ITVOObject>(plain), &equal), S_OK);
        EXPECT_EQ(equal, VARIANT_TRUE);
    }
}

// Paginated text options that record the accessors a copy or a compare calls on them; their
// getters answer a new object's values, so a compare with one walks every member.
class RecordingPaginatedText : public ITVOPaginatedTextExportFormatOptions {
public:
    using Interfaces = InterfaceList<ITVOPaginatedTextExportFormatOptions, ITVOPageBasedExportFormatOptions>;

    // One entry for each accessor call, in the order they came. The test compares the whole list,
    // so a repeated or additional call fails it just as a missing one does.
    std::vector<std::string> calls;

// A getter logs its name and answers a fixed value; a setter logs its name and drops the value it
// is given. A copy into this object therefore leaves its later answers unchanged.
#define RECORDED_PROPERTY(name, type, value)                                  \
    STDMETHOD(get_##name)(type * out) override {                             \
        calls.push_back("get " #name);                                       \
        *out = value;                                                        \
        return S_OK;                                                         \
    }                                                                        \
    STDMETHOD(put_##name)(type) override {                                   \
        calls.push_back("put " #name);                                       \
        return S_OK;                                                         \
    }
    // These values must follow the defaults of the real class. If the characters per inch answered
    // 0 here instead of 12, Equals would no longer give the VARIANT_TRUE that the test asks for.
    RECORDED_PROPERTY(StartPageNumber, LONG, 0)
    RECORDED_PROPERTY(EndPageNumber, LONG, 0)
    RECORDED_PROPERTY(InsertFromFeedCharacter, VARIANT_BOOL, VARIANT_FALSE)
    RECORDED_PROPERTY(MinimumLinesPerPage, LONG, 0)
    RECORDED_PROPERTY(CharactersPerInch, LONG, 12)
    RECORDED_PROPERTY(LinesPerInch, LONG, 0)
    RECORDED_PROPERTY(PageAreaExportType, VoPageAreaExportTypeEnum, voPageAreaExportTypeAsInReport)
    RECORDED_PROPERTY(ExportCharsetType, VoExportCharsetTypeEnum, voExportCharsetTypeUTF16LE)
#undef RECORDED_PROPERTY

    STDMETHOD(GetTypeInfoCount)(UINT*) override { return E_NOTIMPL; }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
    // The whole-object methods fail and log nothing. An implementation that passed its copy or
    // compare on to the other object would end with E_NOTIMPL and an empty list instead of walking
    // the accessors.
    STDMETHOD(Clone)(VARIANT_BOOL, ITVOPageBasedExportFormatOptions**) override { return E_NOTIMPL; }
    STDMETHOD(CopyTo)(ITVOPageBasedExportFormatOptions*, VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHOD(Equals)(ITVOPageBasedExportFormatOptions*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(get_ClassName)(BSTR*) override { return E_NOTIMPL; }
    // The reserved slots are overridden because a class that leaves a pure virtual method open
    // cannot be instantiated.
    STDMETHOD(reserved5)() override { return S_OK; }
    STDMETHOD(reserved4)() override { return S_OK; }
    STDMETHOD(reserved3)() override { return S_OK; }
    STDMETHOD(reserved2)() override { return S_OK; }
    STDMETHOD(reserved1)() override { return S_OK; }

protected:
    // Protected, so that outside code can neither delete an object through this type nor put one
    // on the stack; its life is governed by its reference count.
    ~RecordingPaginatedText() = default;
};

// Copies and compares take the lines per inch before the characters per inch, unlike both
// persistence paths and the interface's slots.
TEST_F(PaginatedTextExportFormatOptionsTest, CopiesAndComparesTakeTheMembersInTheirOwnOrder) {
    // The names carry no prefix, because the same order is expected of the getters in a compare
    // and of the setters in a copy.
    const std::vector<std::string> kOrder = {"StartPageNumber",   "EndPageNumber",     "MinimumLinesPerPage",
                                             "LinesPerInch",      "CharactersPerInch", "ExportCharsetType",
                                             "PageAreaExportType", "InsertFromFeedCharacter"};
    for (const char* kind : {"get ", "put "}) {
        SCOPED_TRACE(kind);
        CComPtr<RecordingPaginatedText> other;
        // Attach takes over the pointer without an AddRef, so the smart pointer owns the reference
        // the new object came with.
        other.Attach(new UnknownImpl<RecordingPaginatedText>());
        CComPtr<ITVOPaginatedTextExportFormatOptions> o = NewPaginated();
        if (std::string(kind) == "get ") {
            VARIANT_BOOL equal = VARIANT_FALSE;
            // Equals must only read from the other object: a single setter call would add a "put "
            // entry that the expected list does not have.
            ASSERT_EQ(o->Equals(other, &equal), S_OK);
            EXPECT_EQ(equal, VARIANT_TRUE);
        } else {
            // Here the recorder is the target, so CopyTo must write the eight members without
            // first asking for their old values.
            ASSERT_EQ(o->CopyTo(other, VARIANT_TRUE), S_OK);
        }
        std::vector<std::string> expected;
        // Joins the prefix and the name, so the first entry is "get StartPageNumber" in one pass
        // and "put StartPageNumber" in the other.
        for (const auto& name : kOrder) expected.push_back(kind + name);
        EXPECT_EQ(other->calls, expected);
    }
}

}  // namespace
