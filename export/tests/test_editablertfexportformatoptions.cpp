// The editable RTF export options' page-break flag and reserved methods.
#include "page_based_test_support.h"

namespace {

using EditableRTFExportFormatOptionsTest = PageBasedExportTest;

// Starts from 7, which is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a getter that
// answers S_OK without writing cannot pass for a real answer.
VARIANT_BOOL BreaksOf(ITVOEditableRTFExportFormatOptions* o) {
    VARIANT_BOOL v = 7;
    EXPECT_EQ(o->get_InsertPageBreaks(&v), S_OK);
    return v;
}

TEST_F(EditableRTFExportFormatOptionsTest, TheFlagStartsFalseAndStoresAnyNonZeroAsTrue) {
    CComPtr<ITVOEditableRTFExportFormatOptions> o =
        Create<ITVOEditableRTFExportFormatOptions>(CLSID_EditableRTFExportFormatOptions);
    ASSERT_TRUE(o);
    EXPECT_EQ(BreaksOf(o), VARIANT_FALSE);
    // 1 is not VARIANT_TRUE: the setter must turn it into -1 for the next read to match.
    EXPECT_EQ(o->put_InsertPageBreaks(1), S_OK);
    EXPECT_EQ(BreaksOf(o), VARIANT_TRUE);
    // The flag is still true here, so the read after the loop also shows that none of these calls
    // cleared it.
    for (HRESULT (ITVOEditableRTFExportFormatOptions::*reserved)() :
         {&ITVOEditableRTFExportFormatOptions::reserved9, &ITVOEditableRTFExportFormatOptions::reserved8,
          &ITVOEditableRTFExportFormatOptions::reserved7, &ITVOEditableRTFExportFormatOptions::reserved6,
          &ITVOEditableRTFExportFormatOptions::reserved5_b, &ITVOEditableRTFExportFormatOptions::reserved4_b,
          &ITVOEditableRTFExportFormatOptions::reserved3_b, &ITVOEditableRTFExportFormatOptions::reserved2_b,
          &ITVOEditableRTFExportFormatOptions::reserved1_b})
        EXPECT_EQ((o->*reserved)(), S_OK);
    EXPECT_EQ(BreaksOf(o), VARIANT_TRUE);
    EXPECT_EQ(o->put_InsertPageBreaks(VARIANT_FALSE), S_OK);
    EXPECT_EQ(BreaksOf(o), VARIANT_FALSE);
    EXPECT_EQ(o->get_InsertPageBreaks(nullptr), E_POINTER);

    // On the DOM path only the text "true", in any case, sets it.
    for (auto [text, loaded] : {std::make_pair(L"tRUE", VARIANT_TRUE), std::make_pair(L"-1", VARIANT_FALSE)}) {
        // Set to true before the load, so that the L"-1" case proves the load writes false. The
        // text is the number behind VARIANT_TRUE, yet it does not count as true.
        o->put_InsertPageBreaks(VARIANT_TRUE);
        ASSERT_EQ(LoadFrom(o, Parse(RootWith(std::wstring(L"<InsertPageBreaks>") + text + L"</InsertPageBreaks>"))),
                  S_OK);
        EXPECT_EQ(BreaksOf(o), loaded);
    }
}

}  // namespace
