// The spreadsheet export options: the enum members' DOM texts, a DOM load's resets, and each
// member's part in comparisons.
#include <functional>

#include "page_based_test_support.h"

namespace {

using ExcelExportFormatOptionsTest = PageBasedExportTest;

CComPtr<ITVOExcelExportFormatOptions> NewExcel() {
    return ExportTest::Create<ITVOExcelExportFormatOptions>(CLSID_ExcelExportFormatOptions);
}

// Reads the base area and checks the call. It starts from the invalid kind, so an answer that was
// never written does not look like one of the areas expected below.
VoAreaSectionKindEnum BaseAreaOf(ITVOExcelExportFormatOptions* o) {
    VoAreaSectionKindEnum v = voAreaSectionKindInvalid;
    EXPECT_EQ(o->get_BaseAreaType(&v), S_OK);
    return v;
}

VoExportPageAreaKindEnum PagePairOf(ITVOExcelExportFormatOptions* o) {
    VoExportPageAreaKindEnum v = voExportPageAreaKindNoPageAreaPair;
    EXPECT_EQ(o->get_ExportPageAreaPairType(&v), S_OK);
    return v;
}

TEST_F(ExcelExportFormatOptionsTest, AnAreaKindWithoutTagIsSavedNilOrOmittedAndLoadsAsNoChange) {
    CComPtr<ITVOExcelExportFormatOptions> o = NewExcel();
    // 6 is a value without a tag. The setter stores it without a range check, which is what lets
    // the save below meet a value it cannot name.
    ASSERT_EQ(o->put_BaseAreaType(VoAreaSectionKindEnum(6)), S_OK);
    EXPECT_EQ(BaseAreaOf(o), VoAreaSectionKindEnum(6));

    // The same object is saved twice: without flags the element is there but nil, and with
    // PersistFlagOmitEmpty it is left out altogether.
    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(SaveInto(o, root), S_OK);
    EXPECT_EQ(ChildText(root, L"BaseAreaType"), L"(nil)");
    CComPtr<IXMLDOMElement> omitting = NewRoot();
    ASSERT_EQ(SaveInto(o, omitting, PersistFlagOmitEmpty), S_OK);
    EXPECT_TRUE(Children(omitting, L"BaseAreaType").empty());

    CComPtr<ITVOExcelExportFormatOptions> loaded = NewExcel();
    // Detail is not what a new object holds (that is WholeReport), so finding Detail after the
    // load shows that the nil element neither reset the member nor brought the 6 along.
    loaded->put_BaseAreaType(voAreaSectionKindDetail);
    ASSERT_EQ(LoadFrom(loaded, Parse(XmlOf(root))), S_OK);
    EXPECT_EQ(BaseAreaOf(loaded), voAreaSectionKindDetail);
}

TEST_F(ExcelExportFormatOptionsTest, DomEnumsTakeOnlyTheirExactTagsAndMissingNumbersAndFlagsReset) {
    // The rows go from exact tags to tags in the wrong case, then an empty element and a number as
    // text, and last no elements at all. Apart from the first row, all end at WholeReport and
    // OncePerReport, so case matters and "2" is not read as an enum value.
    const struct {
        const wchar_t* body;
        VoAreaSectionKindEnum area;
        VoExportPageAreaKindEnum pair;
    } kCases[] = {
        {L"<BaseAreaType>GroupHeader</BaseAreaType><ExportPageAreaPairType>ForEachPage</ExportPageAreaPairType>",
         voAreaSectionKindGroupHeader, voExportPageAreaKindForEachPage},
        {L"<BaseAreaType>groupheader</BaseAreaType><ExportPageAreaPairType>foreachpage</ExportPageAreaPairType>",
         voAreaSectionKindWholeReport, voExportPageAreaKindOncePerReport},
        {L"<BaseAreaType></BaseAreaType><ExportPageAreaPairType>2</ExportPageAreaPairType>",
         voAreaSectionKindWholeReport, voExportPageAreaKindOncePerReport},
        {L"", voAreaSectionKindWholeReport, voExportPageAreaKindOncePerReport},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(Narrow(k.body));
        // A new object for each row, so nothing loaded by the row before can show up in this one.
        CComPtr<ITVOExcelExportFormatOptions> o = NewExcel();
        ASSERT_EQ(LoadFrom(o, Parse(RootWith(k.body))), S_OK);
        EXPECT_EQ(BaseAreaOf(o), k.area);
        EXPECT_EQ(PagePairOf(o), k.pair);
        // Numbers and flags that the element lacks are reset, the true default too.
        LONG width = -1, group = -1;
        // Like the -1 in the two numbers, this start value is the opposite of what is expected, so
        // the getter has to write for the check to pass.
        VARIANT_BOOL headings = VARIANT_TRUE;
        EXPECT_EQ(o->get_ConstantColWidth(&width), S_OK);
        EXPECT_EQ(o->get_BaseAreaGroupNumber(&group), S_OK);
        EXPECT_EQ(o->get_ExcelTabHasColumnHeadings(&headings), S_OK);
        EXPECT_EQ(width, 0);
        EXPECT_EQ(group, 0);
        EXPECT_EQ(headings, VARIANT_FALSE);
    }
    // The SAX path keeps an enum whose tag it does not know.
    CComPtr<ITVOExcelExportFormatOptions> o = NewExcel();
    // The first tag is unknown and the second is valid. NoPageAreaPair differs from the
    // OncePerReport of a new object, so reading it back shows that the load went on past the
    // unknown tag.
    ASSERT_EQ(SaxLoad(SaxDocument(L"VireoRuvozov.ExcelExportFormatOptions",
                                  L"<BaseAreaType>Nowhere</BaseAreaType>"
                                  L"<ExportPageAreaPairType>NoPageAreaPair</ExportPageAreaPairType>"),
                      o),
              S_OK);
    EXPECT_EQ(BaseAreaOf(o), voAreaSectionKindWholeReport);
    EXPECT_EQ(PagePairOf(o), voExportPageAreaKindNoPageAreaPair);
}

TEST_F(ExcelExportFormatOptionsTest, EachMemberAloneMakesADifferenceThatACopyRemoves) {
    using Change = std::function<HRESULT(ITVOExcelExportFormatOptions*)>;
    // Each value must differ from what a new object holds, or the comparison has nothing to find.
    // That is why ExcelTabHasColumnHeadings, true by default, is set to false while ShowGridlines
    // is set to true. A member added to the class needs a row here, with a value other than its
    // default.
    const std::pair<const char*, Change> kChanges[] = {
        {"BaseAreaGroupNumber", [](auto* o) { return o->put_BaseAreaGroupNumber(2); }},
        {"BaseAreaType", [](auto* o) { return o->put_BaseAreaType(voAreaSectionKindDetail); }},
        {"ConstantColWidth", [](auto* o) { return o->put_ConstantColWidth(721); }},
        {"ExcelTabHasColumnHeadings", [](auto* o) { return o->put_ExcelTabHasColumnHeadings(VARIANT_FALSE); }},
        {"UseConstantColWidth", [](auto* o) { return o->put_UseConstantColWidth(3); }},
        {"ExportPageAreaPairType",
         [](auto* o) { return o->put_ExportPageAreaPairType(voExportPageAreaKindNoPageAreaPair); }},
        {"ShowGridlines", [](auto* o) { return o->put_ShowGridlines(VARIANT_TRUE); }},
        {"MaintainRelativeObjectPosition", [](auto* o) { return o->put_MaintainRelativeObjectPosition(-1); }},
        {"ExportPageBreaks", [](auto* o) { return o->put_ExportPageBreaks(VARIANT_TRUE); }},
        {"ConvertDatesToStrings", [](auto* o) { return o->put_ConvertDatesToStrings(VARIANT_TRUE); }},
    };
    for (const auto& [name, change] : kChanges) {
        SCOPED_TRACE(name);
        // Both objects are new in each round, so the one member changed below is all that
        // separates them.
        CComPtr<ITVOExcelExportFormatOptions> changed = NewExcel(), plain = NewExcel();
        ASSERT_EQ(change(changed), S_OK);
        ExpectADifferenceThatACopyRemoves(changed, plain, VARIANT_TRUE);
        // The clone comes back as the base interface, and the comparison also goes through it. The
        // members of the spreadsheet class must still take part: the check before this one has
        // shown that the change alone makes two objects unequal, so a clone that lost it would
        // fail here.
        CComPtr<ITVOPageBasedExportFormatOptions> clone;
        ASSERT_EQ(changed->Clone(VARIANT_TRUE, &clone), S_OK);
        EXPECT_TRUE(AreEqualObjects<ITVOPageBasedExportFormatOptions>(changed, clone));
    }
}

}  // namespace
