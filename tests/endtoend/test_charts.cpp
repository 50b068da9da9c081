// The cross-tab, the two charts, the picture and the blob field of the sample report along every
// road, through deep and shallow clones, and in compares that must see a change deep inside them.
#include <functional>

#include "endtoend_support.h"

namespace endtoend {
namespace {

using ChartsTest = EndToEndTest;

// Looks the object up by name through the report definition, then asks it for interface I. The
// result is null when the definition or the object is missing, or when the object does not support
// I, so a name that belongs to another kind of object also comes back as null.
template <class I>
CComPtr<I> ObjectNamed(ITVOReportDocument* document, const wchar_t* name) {
    CComPtr<ITVOReportDefinition> definition;
    // EXPECT is used because the fatal ASSERT forms need a function that returns void. The helper
    // therefore goes on after a failure, and the test of definition below keeps it from calling
    // through null.
    EXPECT_EQ(document->get_ReportDefinition(&definition), S_OK);
    CComPtr<ITVOReportObject> object;
    if (definition) {
        EXPECT_EQ(definition->FindObjectByName(CComBSTR(name), &object), S_OK) << Narrow(name);
    }
    return CComQIPtr<I>(object);
}

CComPtr<ITVOChartStyle> StyleOf(ITVOChartObject* chart) {
    CComPtr<ITVOChartStyle> style;
    EXPECT_EQ(chart->get_ChartStyle(&style), S_OK);
    return style;
}
// Reaches a second interface of the same style object, the one through which the template, the
// subtype and the series limits are read and changed here. The returned pointer holds its own
// reference, so a caller may pass a temporary such as StyleOf(chart) and keep the result.
CComPtr<ITVOChartStyleInternal> MembersOf(ITVOChartStyle* style) {
    CComPtr<ITVOChartStyleInternal> members;
    EXPECT_EQ(style->QueryInterface(IID_ITVOChartStyleInternal, reinterpret_cast<void**>(&members)), S_OK);
    return members;
}
std::wstring TitleOf(ITVOChartObject* chart) {
    CComPtr<ITVOChartTextOptions> texts;
    EXPECT_EQ(StyleOf(chart)->get_TextOptions(&texts), S_OK);
    CComBSTR title;
    EXPECT_EQ(texts->get_Title(&title), S_OK);
    // A null title becomes a visible "(null)", so a title that was never set fails the comparison
    // in a readable way instead of building a string from a null pointer.
    return title ? std::wstring(title, title.Length()) : L"(null)";
}

// What the sample's objects say, read through their own interfaces.
void ExpectSampleObjects(ITVOReportDocument* document) {
    // The name is in lower case here and in mixed case in the changes further down, so this lookup
    // passes only if names are matched without regard to letter case.
    CComPtr<ITVOChartObject> sales = ObjectNamed<ITVOChartObject>(document, L"regionsaleschart");
    CComPtr<ITVOChartObject> share = ObjectNamed<ITVOChartObject>(document, L"RegionShareChart");
    CComPtr<ITVOCrossTabObject> crossTab = ObjectNamed<ITVOCrossTabObject>(document, L"RegionCrossTab");
    CComPtr<ITVOPictureObject> logo = ObjectNamed<ITVOPictureObject>(document, L"CompanyLogo");
    CComPtr<ITVOBlobFieldObject> photo = ObjectNamed<ITVOBlobFieldObject>(document, L"SalesPersonPhoto");
    // A fatal failure returns from this helper only, and the calling test continues with its own
    // checks.
    ASSERT_TRUE(sales && share && crossTab && logo && photo);

    VoAreaSectionKindEnum area{};
    // Starts at a value the sample does not hold, so a getter that succeeds without writing its
    // result cannot pass.
    LONG group = -1;
    EXPECT_EQ(sales->get_ChartReportArea(&area), S_OK);
    EXPECT_EQ(sales->get_ChartGroupIndex(&group), S_OK);
    EXPECT_EQ(area, voAreaSectionKindGroupFooter);
    EXPECT_EQ(group, 1);
    EXPECT_EQ(TitleOf(sales), L"Sales by region");
    EXPECT_EQ(TitleOf(share), L"Share of the region");
    CComPtr<ITVOStorageObject> chartTemplate;
    EXPECT_EQ(MembersOf(StyleOf(sales))->get_Template(&chartTemplate), S_OK);
    ASSERT_TRUE(chartTemplate);
    CComBSTR contents;
    EXPECT_EQ(chartTemplate->get_Contents(&contents), S_OK);
    EXPECT_STREQ(contents, L"corporate-bars");
    int subtype = -1;
    EXPECT_EQ(MembersOf(StyleOf(share))->get_Subtype(&subtype), S_OK);
    EXPECT_EQ(subtype, voPieChartStyleSubtypeFaked3DRegular);

    CComPtr<ITVOChartDefinition> definition;
    EXPECT_EQ(share->get_ChartDefinition(&definition), S_OK);
    // The query tells the two kinds of chart definition apart: it must succeed for the share
    // chart, which draws on the cross-tab, and give null for the sales chart below.
    CComQIPtr<ITVOCrossTabChartDefinition> fromCrossTab(definition);
    ASSERT_TRUE(fromCrossTab);
    CComBSTR crossTabName;
    EXPECT_EQ(fromCrossTab->get_CrossTabObjectName(&crossTabName), S_OK);
    EXPECT_STREQ(crossTabName, L"RegionCrossTab");
    CComPtr<ITVOChartDefinition> salesData;
    EXPECT_EQ(sales->get_ChartDefinition(&salesData), S_OK);
    EXPECT_FALSE(CComQIPtr<ITVOCrossTabChartDefinition>(salesData));

    double scaling = 0;
    EXPECT_EQ(logo->get_XScaling(&scaling), S_OK);
    // The expected factors are written as quotients: 1440 / (1560 - 120) is 1.0, and 360 / (1280 -
    // 320) is 0.375. The floating-point numerator matters, since in whole numbers the second would
    // be 0.
    EXPECT_DOUBLE_EQ(scaling, 1440.0 / (1560 - 120));
    EXPECT_EQ(photo->get_YScaling(&scaling), S_OK);
    EXPECT_DOUBLE_EQ(scaling, 360.0 / (1280 - 320));
    CComPtr<ITVOStorageObject> data;
    EXPECT_EQ(logo->get_PictureData(&data), S_OK);
    EXPECT_TRUE(data);
    CComBSTR field;
    EXPECT_EQ(photo->get_DataSourceName(&field), S_OK);
    EXPECT_STREQ(field, L"{Employees.Photo}");
}

// Reads the objects once from the built document, to show that the expectations hold before any
// saving, and then again at the end of each road.
TEST_F(ChartsTest, EveryRoadKeepsTheSamplesGraphicsAndCharts) {
    CComPtr<ITVOReportDocument> original = Build(kDocuments[1]);
    ASSERT_TRUE(original);
    ExpectSampleObjects(original);
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.name);
        // Each leg saves the document that the previous leg loaded, so losses along a road add up,
        // while the comparison is still made with the untouched original.
        CComPtr<ITVOReportDocument> current = original;
        for (Path leg : road.legs) {
            current = Loaded(leg, Save(leg, current));
            ASSERT_TRUE(current);
        }
        ExpectSampleObjects(current);
        EXPECT_TRUE(Equal(current, original));
        EXPECT_TRUE(Equal(original, current));
    }
}

// A change deep inside one of the objects makes the documents differ; a shallow clone shares the
// objects (so it sees the change), a deep one does not.
TEST_F(ChartsTest, ClonesAndComparesReachIntoTheCharts) {
    // Every entry changes one value at a different depth or in a different kind of object. The new
    // value must differ from the sample's, as group 2 does from 1 or "plain-bars" from
    // "corporate-bars"; otherwise the documents would stay equal and the test would fail. The
    // lambdas ignore result codes, because a change that did not take shows up in the same way.
    const struct {
        const char* what;
        std::function<void(ITVOReportDocument*)> change;
    } kChanges[] = {
        {"chart style member",
         [](ITVOReportDocument* d) {
             MembersOf(StyleOf(ObjectNamed<ITVOChartObject>(d, L"RegionSalesChart")))->put_SeriesMaxValue(1.0);
         }},
        {"chart title",
         [](ITVOReportDocument* d) {
             CComPtr<ITVOChartTextOptions> texts;
             StyleOf(ObjectNamed<ITVOChartObject>(d, L"RegionShareChart"))->get_TextOptions(&texts);
             texts->put_Title(CComBSTR(L"Other"));
         }},
        {"chart template",
         [](ITVOReportDocument* d) {
             CComPtr<ITVOStorageObject> t;
             MembersOf(StyleOf(ObjectNamed<ITVOChartObject>(d, L"RegionSalesChart")))->get_Template(&t);
             t->put_Contents(CComBSTR(L"plain-bars"));
         }},
        {"cross-tab chart orientation",
         [](ITVOReportDocument* d) {
             CComPtr<ITVOChartDefinition> def;
             ObjectNamed<ITVOChartObject>(d, L"RegionShareChart")->get_ChartDefinition(&def);
             CComQIPtr<ITVOCrossTabChartDefinition>(def)->put_CrossTabChartOrientation(voCrossTabChartOrientationNoData);
         }},
        {"chart group",
         [](ITVOReportDocument* d) { ObjectNamed<ITVOChartObject>(d, L"RegionSalesChart")->put_ChartGroupIndex(2); }},
        {"picture cropping",
         [](ITVOReportDocument* d) {
             CComPtr<ITVOPictureFormat> f;
             ObjectNamed<ITVOPictureObject>(d, L"CompanyLogo")->get_PictureFormat(&f);
             f->put_LeftCropping(0);
         }},
        {"picture data",
         [](ITVOReportDocument* d) {
             CComPtr<ITVOStorageObject> data;
             ObjectNamed<ITVOPictureObject>(d, L"CompanyLogo")->get_PictureData(&data);
             data->put_Contents(CComBSTR(L"BM:other"));
         }},
        {"blob field",
         [](ITVOReportDocument* d) {
             ObjectNamed<ITVOBlobFieldObject>(d, L"SalesPersonPhoto")->put_DataSourceName(CComBSTR(L"{Employees.Face}"));
         }},
        {"cross-tab style",
         [](ITVOReportDocument* d) {
             CComPtr<ITVOCrossTabFormat> f;
             ObjectNamed<ITVOCrossTabObject>(d, L"RegionCrossTab")->get_CrossTabFormat(&f);
             CComPtr<ITVOCrossTabStyle> s;
             f->get_CrossTabStyle(&s);
             s->put_EnableShowGrid(VARIANT_FALSE);
         }},
    };
    for (const auto& c : kChanges) {
        SCOPED_TRACE(c.what);
        // A fresh source for each entry keeps the changes from piling up, so a difference can come
        // only from the change being tried.
        CComPtr<ITVOReportDocument> source = Build(kDocuments[1]);
        ASSERT_TRUE(source);
        // Both clones are taken before the change. The deep one then serves as a record of the old
        // state, and the shallow one as a second view of the changed objects.
        CComPtr<ITVOReportDocument> deep = CloneOf(source, VARIANT_TRUE);
        CComPtr<ITVOReportDocument> shallow = CloneOf(source, VARIANT_FALSE);
        ASSERT_TRUE(deep && shallow);
        ExpectSampleObjects(deep);
        EXPECT_TRUE(Equal(deep, source));
        c.change(source);
        // Asked from both sides, because each document runs its own comparison and could overlook
        // the difference in one direction.
        EXPECT_FALSE(Equal(deep, source));
        EXPECT_FALSE(Equal(source, deep));
        EXPECT_TRUE(Equal(shallow, source));
        // The changed document still goes both ways.
        for (Path path : {Path::Dom, Path::Sax}) {
            CComPtr<ITVOReportDocument> loaded = Loaded(path, Save(path, source));
            ASSERT_TRUE(loaded);
            EXPECT_TRUE(Equal(loaded, source)) << PathName(path);
            // Equality with the source alone would also hold if the compare overlooked this value;
            // the difference from the deep clone shows that the new value was really written and
            // read back.
            EXPECT_FALSE(Equal(loaded, deep)) << PathName(path);
        }
    }
}

}  // namespace
}  // namespace endtoend
