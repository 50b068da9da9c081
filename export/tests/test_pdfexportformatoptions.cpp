// The PDF export options' two flags: defaults, the setters' rule, their DOM texts and their part
// in comparisons.
#include "page_based_test_support.h"

namespace {

using PDFExportFormatOptionsTest = PageBasedExportTest;

// Holding both flags together lets each check also show that a setter left the other flag alone.
struct PdfFlags {
    VARIANT_BOOL bookmarks, printOnLoad;
    bool operator==(const PdfFlags&) const = default;
};

PdfFlags FlagsOf(ITVOPDFExportFormatOptions* o) {
    // 7 is neither VARIANT_TRUE nor VARIANT_FALSE, so a getter that does not write its result
    // cannot pass for either.
    PdfFlags f{7, 7};
    EXPECT_EQ(o->get_CreateBookmarksFromGroupTree(&f.bookmarks), S_OK);
    EXPECT_EQ(o->get_PrintOnLoad(&f.printOnLoad), S_OK);
    return f;
}

CComPtr<ITVOPDFExportFormatOptions> NewPdf() {
    return ExportTest::Create<ITVOPDFExportFormatOptions>(CLSID_PDFExportFormatOptions);
}

TEST_F(PDFExportFormatOptionsTest, FlagsStartFalseAndStoreAnyNonZeroAsTrue) {
    CComPtr<ITVOPDFExportFormatOptions> o = NewPdf();
    ASSERT_TRUE(o);
    EXPECT_EQ(FlagsOf(o), (PdfFlags{VARIANT_FALSE, VARIANT_FALSE}));
    // The setters turn a non-zero value into VARIANT_TRUE: 2 here and 1 below both read back as
    // -1.
    EXPECT_EQ(o->put_PrintOnLoad(2), S_OK);
    EXPECT_EQ(FlagsOf(o), (PdfFlags{VARIANT_FALSE, VARIANT_TRUE}));
    EXPECT_EQ(o->put_CreateBookmarksFromGroupTree(1), S_OK);
    EXPECT_EQ(FlagsOf(o), (PdfFlags{VARIANT_TRUE, VARIANT_TRUE}));
    EXPECT_EQ(o->put_PrintOnLoad(VARIANT_FALSE), S_OK);
    EXPECT_EQ(FlagsOf(o), (PdfFlags{VARIANT_TRUE, VARIANT_FALSE}));
    // A null out pointer is answered with E_POINTER.
    EXPECT_EQ(o->get_CreateBookmarksFromGroupTree(nullptr), E_POINTER);
    EXPECT_EQ(o->get_PrintOnLoad(nullptr), E_POINTER);
}

TEST_F(PDFExportFormatOptionsTest, DomFlagsAreTrueOnlyForTheTextTrueInAnyCase) {
    // The second row shows that "1" and "yes" do not count as true. The third leaves one element
    // out and the last leaves out both.
    const struct {
        const wchar_t* body;
        PdfFlags loaded;
    } kCases[] = {
        {L"<CreateBookmarksFromGroupTree>TRUE</CreateBookmarksFromGroupTree><PrintOnLoad>true</PrintOnLoad>",
         {VARIANT_TRUE, VARIANT_TRUE}},
        {L"<CreateBookmarksFromGroupTree>1</CreateBookmarksFromGroupTree><PrintOnLoad>yes</PrintOnLoad>",
         {VARIANT_FALSE, VARIANT_FALSE}},
        {L"<PrintOnLoad>True</PrintOnLoad>", {VARIANT_FALSE, VARIANT_TRUE}},
        {L"", {VARIANT_FALSE, VARIANT_FALSE}},
    };
    for (const auto& k : kCases) {
        CComPtr<ITVOPDFExportFormatOptions> o = NewPdf();
        // Both flags start true, so a false result proves that the load wrote it. With an empty
        // body both still go from true to false: on the DOM path a missing element clears its
        // flag.
        o->put_CreateBookmarksFromGroupTree(VARIANT_TRUE);
        o->put_PrintOnLoad(VARIANT_TRUE);
        ASSERT_EQ(LoadFrom(o, Parse(RootWith(k.body))), S_OK);
        EXPECT_EQ(FlagsOf(o), k.loaded) << Narrow(k.body);
    }
    CComPtr<ITVOPDFExportFormatOptions> o = NewPdf();
    // Only one flag is set, so the texts differ and a mix-up of the two elements would be seen.
    o->put_PrintOnLoad(VARIANT_TRUE);
    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(SaveInto(o, root), S_OK);
    EXPECT_EQ(ChildText(root, L"CreateBookmarksFromGroupTree"), L"false");
    EXPECT_EQ(ChildText(root, L"PrintOnLoad"), L"true");
}

TEST_F(PDFExportFormatOptionsTest, EachFlagAloneMakesADifferenceThatACopyRemoves) {
    // The loop runs over pointers to the two setters, and each pass takes a new pair of objects,
    // so exactly one flag differs before the copy.
    for (auto put : {&ITVOPDFExportFormatOptions::put_CreateBookmarksFromGroupTree,
                     &ITVOPDFExportFormatOptions::put_PrintOnLoad}) {
        CComPtr<ITVOPDFExportFormatOptions> left = NewPdf(), right = NewPdf();
        EXPECT_EQ((left.p->*put)(VARIANT_TRUE), S_OK);
        ExpectADifferenceThatACopyRemoves(left, right, VARIANT_TRUE);
        EXPECT_EQ(FlagsOf(right), FlagsOf(left));
    }
}

}  // namespace
