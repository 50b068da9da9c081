// The report file export options: their flag is saved as "Discard" on both paths.
#include "page_based_test_support.h"

namespace {

using RPTExportFormatOptionsTest = PageBasedExportTest;

VARIANT_BOOL DiscardOf(ITVORPTExportFormatOptions* o) {
    // Starts at a value the flag is never expected to have, so an unwritten result is noticed.
    VARIANT_BOOL v = 7;
    EXPECT_EQ(o->get_DiscardUnselectedRecords(&v), S_OK);
    return v;
}

TEST_F(RPTExportFormatOptionsTest, TheFlagStartsFalseAndIsSavedAsDiscard) {
    CComPtr<ITVORPTExportFormatOptions> o = Create<ITVORPTExportFormatOptions>(CLSID_RPTExportFormatOptions);
    ASSERT_TRUE(o);
    EXPECT_EQ(DiscardOf(o), VARIANT_FALSE);
    // -2 is non-zero but not VARIANT_TRUE (-1); it reads back as -1.
    EXPECT_EQ(o->put_DiscardUnselectedRecords(-2), S_OK);
    EXPECT_EQ(DiscardOf(o), VARIANT_TRUE);
    EXPECT_EQ(o->get_DiscardUnselectedRecords(nullptr), E_POINTER);
    // The reserved methods must answer S_OK and have no effect on the flag, which is read again
    // after the loop.
    for (HRESULT (ITVORPTExportFormatOptions::*reserved)() :
         {&ITVORPTExportFormatOptions::reserved9, &ITVORPTExportFormatOptions::reserved8,
          &ITVORPTExportFormatOptions::reserved7, &ITVORPTExportFormatOptions::reserved6,
          &ITVORPTExportFormatOptions::reserved5_b, &ITVORPTExportFormatOptions::reserved4_b,
          &ITVORPTExportFormatOptions::reserved3_b, &ITVORPTExportFormatOptions::reserved2_b,
          &ITVORPTExportFormatOptions::reserved1_b})
        EXPECT_EQ((o->*reserved)(), S_OK);
    EXPECT_EQ(DiscardOf(o), VARIANT_TRUE);

    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(SaveInto(o, root), S_OK);
    EXPECT_EQ(ChildText(root, L"Discard"), L"true");
    EXPECT_TRUE(Children(root, L"DiscardUnselectedRecords").empty());

    // The property's name is no element: the SAX path skips it, the DOM path reads false.
    const wchar_t* const kClass = L"VireoRuvozov.RPTExportFormatOptions";
    // The flag is true at this point. The text says false under a name the SAX path does not know,
    // so true must survive; the next load uses "Discard" and does clear it.
    ASSERT_EQ(SaxLoad(SaxDocument(kClass, L"<DiscardUnselectedRecords>false</DiscardUnselectedRecords>"), o), S_OK);
    EXPECT_EQ(DiscardOf(o), VARIANT_TRUE);
    ASSERT_EQ(SaxLoad(SaxDocument(kClass, L"<Discard>false</Discard>"), o), S_OK);
    EXPECT_EQ(DiscardOf(o), VARIANT_FALSE);
    // Set to true again so that the DOM load has something to change. Its text even says true, but
    // under the wrong name, so "Discard" counts as missing and the flag becomes false.
    o->put_DiscardUnselectedRecords(VARIANT_TRUE);
    ASSERT_EQ(LoadFrom(o, Parse(RootWith(L"<DiscardUnselectedRecords>true</DiscardUnselectedRecords>"))), S_OK);
    EXPECT_EQ(DiscardOf(o), VARIANT_FALSE);
}

}  // namespace
