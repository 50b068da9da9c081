// What the type library says of the graphic and chart classes' members, as a browser reads it:
// each member's DISPID by its name and its help string.
#include "graphic_test_support.h"

namespace reportobjects_test {
namespace {

using TypeLibraryTest = ChildObjectsTest;

// A row is looked up through the type info that the object itself hands out: first from the name
// to the DISPID, then, where a help text is given, from the DISPID to that text. An id belongs to
// a class and not to a name: 0x33 is PictureFormat on the picture, ChartGroupIndex on the chart
// and CrossTabChartOrientation on the cross-tab chart definition, so a row means nothing without
// its clsid.
TEST_F(TypeLibraryTest, TheGraphicAndChartMembersHaveTheirIdsAndHelpStrings) {
    // A NULL help marks a row whose id alone is checked; the reserved members are listed that way.
    // The expected strings are compared whole, so punctuation counts: "The picture type" has no
    // full stop where "The format of the graphic." has one.
    const struct {
        const CLSID* clsid;
        const wchar_t* name;
        DISPID id;
        const wchar_t* help;
    } kCases[] = {
        {&CLSID_PictureObject, L"PictureFormat", 0x33, L"The format of the graphic."},
        {&CLSID_PictureObject, L"OriginalWidth", 0x34, L"The original width of the graphic."},
        {&CLSID_PictureObject, L"OriginalHeight", 0x35, L"The original height of the graphic."},
        {&CLSID_PictureObject, L"XScaling", 0x36, L"The horizontal scaling of the graphic."},
        {&CLSID_PictureObject, L"YScaling", 0x37, L"The vertical scaling of the graphic."},
        {&CLSID_PictureObject, L"reserved19", 0x60030008, nullptr},
        {&CLSID_PictureObject, L"reserved10", 0x60030011, nullptr},
        {&CLSID_PictureObject, L"PictureType", 0x64, L"The picture type"},
        {&CLSID_PictureObject, L"PictureData", 0x65, L"Picture data"},
        {&CLSID_PictureObject, L"GraphicLocationFormula", 0x66, L"Formula for graphic location"},
        {&CLSID_PictureObject, L"GraphicLocation", 0x67, L"String for default graphic location"},
        {&CLSID_PictureObject, L"reserved25", 0x60040008, nullptr},
        {&CLSID_PictureObject, L"reserved20", 0x6004000D, nullptr},
        {&CLSID_BlobFieldObject, L"DataSourceName", 0x64, L"The formula form of the field name."},
        {&CLSID_CrossTabObject, L"CrossTabFormat", 62, L"Crosstab format"},
        {&CLSID_ChartObject, L"ChartReportArea", 0x32, L"Returns the area on the report that the chart is located."},
        {&CLSID_ChartObject, L"ChartGroupIndex", 0x33, L"Specifies in which group header to place the chart."},
        {&CLSID_ChartObject, L"ChartDefinition", 0x34, L"Returns a ChartDefinition object."},
        {&CLSID_ChartObject, L"ChartStyle", 0x35, L"Returns a ChartStyle object."},
        {&CLSID_ChartDefinition, L"Clone", 0x3E9, L"method Clone"},
        {&CLSID_ChartDefinition, L"ChartType", 0x1, L"The data that you want the chart type to represent."},
        {&CLSID_ChartDefinition, L"ConditionFields", 0x3, L"The fields that indicate when to plot a point on a chart."},
        {&CLSID_ChartDefinition, L"DataFields", 0x4,
         L"The fields that indicate what information is plotted as the points on your chart."},
        {&CLSID_CrossTabChartDefinition, L"CrossTabObjectName", 0x32, L"The CrossTab name."},
        {&CLSID_CrossTabChartDefinition, L"CrossTabChartOrientation", 0x33, L"The CrossTab chart orientation."},
        {&CLSID_CrossTabChartDefinition, L"SummaryFieldIndex", 0x34, L"The CrossTab summary field index."},
        {&CLSID_ChartStyle, L"Type", 0xB, L"The chart type (for example, a bar chart or pie chart)."},
        {&CLSID_ChartStyle, L"TextOptions", 0xC,
         L"The text options for the chart title, subtitle, footnote, group title, data title, group label, data "
         L"label, and legend."},
        {&CLSID_ChartTextOptions, L"Title", 0xB, L"The chart title text."},
        {&CLSID_ChartTextOptions, L"Footnote", 0xD, L"The chart footnote text."},
        {&CLSID_ChartTextOptions, L"TitleFont", 0xE, L"The font used for the chart title."},
        {&CLSID_ChartTextOptions, L"GroupTitle", 0x11, L"The chart group title text."},
        {&CLSID_ChartTextOptions, L"DataTitle", 0x13, L"The chart data title text."},
        {&CLSID_ChartTextOptions, L"LegendFont", 0x1A, L"The font used for the chart legend."},
    };
    // A failed ASSERT ends the whole test at that row, as without an object or its type info there
    // is nothing to ask; a failed EXPECT names the member and goes on to the next check.
    for (const auto& k : kCases) {
        CComPtr<IDispatch> d = Create<IDispatch>(*k.clsid);
        ASSERT_TRUE(d);
        CComPtr<ITypeInfo> info;
        ASSERT_EQ(d->GetTypeInfo(0, 0, &info), S_OK);
        // GetIDsOfNames takes an array of non-const strings, so the constness is cast away and the
        // address of this one pointer serves as an array of one.
        LPOLESTR name = const_cast<LPOLESTR>(k.name);
        DISPID id = 0;
        EXPECT_EQ(info->GetIDsOfNames(&name, 1, &id), S_OK) << Narrow(k.name);
        EXPECT_EQ(id, k.id) << Narrow(k.name);
        if (!k.help) continue;
        CComBSTR help;
        // Asked by the id the table expects, not by the one just found, so a wrong id and a wrong
        // help string are reported apart. The outs for name, help context and help file are NULL
        // because GetDocumentation lets a caller skip what it does not want.
        EXPECT_EQ(info->GetDocumentation(k.id, nullptr, &help, nullptr, nullptr), S_OK) << Narrow(k.name);
        EXPECT_EQ(Text(help), k.help) << Narrow(k.name);
    }
}

}  // namespace
}  // namespace reportobjects_test
