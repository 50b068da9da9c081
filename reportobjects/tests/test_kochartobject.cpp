// The chart object: the report area and group packed into the section code (one table of the
// packing's cases), the definition and style made on first get, copies and compares through
// them, and both persistence paths with both kinds of definition.
#include <climits>
#include <functional>

#include "graphic_test_support.h"

namespace reportobjects_test {
namespace {

using Chart = ITVOChartObject;

// Makes charts and reads the parts of their section code.
// ClonesKeepTheDefinitionsClassAndShareOrCloneTheChildren and the section test further down build
// on the same Populated charts.
class ChartObjectTest : public ChildObjectsTest {
protected:
    CComPtr<Chart> NewChart() { return NewAs<Chart>(CLSID_ChartObject); }
    // The section code c, as a load stores it (a put would shift a negative code).
    void HoldCode(Chart* o, LONG c) {
        // The assertions here return from this helper alone and do not end the test, so a caller
        // that depends on the code reads it back itself.
        if (c >= 0) {
            ASSERT_EQ(o->put_SectionCode(c), S_OK);
        } else {
            ASSERT_EQ(LoadFromText(o, L"<Root><SectionCode>" + std::to_wstring(c) + L"</SectionCode></Root>"), S_OK);
        }
    }
    static LONG CodeOf(Chart* o) {
        LONG c = 0;
        EXPECT_EQ(o->get_SectionCode(&c), S_OK);
        return c;
    }
    // Returned as LONG because the area is not limited to the enum: the cases below expect answers
    // such as -3 and 357913.
    static LONG AreaOf(Chart* o) {
        VoAreaSectionKindEnum a{};
        EXPECT_EQ(o->get_ChartReportArea(&a), S_OK);
        return a;
    }
    static LONG GroupOf(Chart* o) {
        // -99 is no expected answer, so a getter that writes nothing is noticed. 0 would not do,
        // as it is the regular answer outside the group areas.
        LONG g = -99;
        EXPECT_EQ(o->get_ChartGroupIndex(&g), S_OK);
        return g;
    }
    // The name and the type differ from the defaults, so a chart holding this definition is
    // unequal to one with a new cross-tab definition.
    CComPtr<ITVOCrossTabChartDefinition> NewCrossTabDefinition() {
        CComPtr<ITVOCrossTabChartDefinition> d = NewAs<ITVOCrossTabChartDefinition>(CLSID_CrossTabChartDefinition);
        EXPECT_EQ(d->put_CrossTabObjectName(CComBSTR(L"CrossTab1")), S_OK);
        EXPECT_EQ(d->put_ChartType(voChartTypeCrossTab), S_OK);
        return d;
    }
    // A chart with both children and a style away from its defaults.
    CComPtr<Chart> Populated(bool crossTab) {
        CComPtr<Chart> o = NewChart();
        // Changes the members of the base part too, so that the copies and round trips made from
        // this chart cover more than its two children.
        ChangeBase(o);
        if (crossTab) {
            EXPECT_EQ(o->put_ChartDefinition(CComPtr<ITVOChartDefinition>(NewCrossTabDefinition())), S_OK);
        } else {
            // The first get creates a plain definition and the chart keeps it, so the put on the
            // returned pointer changes the chart itself.
            EXPECT_EQ(ChildOf(o.p, &Chart::get_ChartDefinition)->put_ChartType(voChartTypeDetail), S_OK);
        }
        CComPtr<ITVOChartStyle> style = ChildOf(o.p, &Chart::get_ChartStyle);
        EXPECT_EQ(style->put_Type(voChartStyleTypePie), S_OK);
        // The title sits two levels down, in the text options of the style. It shows whether a
        // copy or a load follows the children all the way.
        CComPtr<ITVOChartTextOptions> options;
        EXPECT_EQ(style->get_TextOptions(&options), S_OK);
        EXPECT_EQ(options->put_Title(CComBSTR(L"Sales by region")), S_OK);
        return o;
    }
};

// Starting from a section code, one put, then what the code and its decoding answer.
TEST_F(ChartObjectTest, SectionCodePackingCases) {
    // The code is area * 6000 plus an inner number. In the group areas 3 and 5 the inner number is
    // multiplied by 50 and the group is added: 18152 is 3 * 6000 + 3 * 50 + 2, so area 3, inner
    // number 3, group 2. Leaving for area 1 drops the group and gives 6000 + 3 = 6003.
    enum Put { Area, Group };
    const struct {
        const char* what;
        // The starting code matters because a put keeps part of it. 28321 is area 4 with inner
        // number 4321. Going into area 3 the number is reduced modulo 120, as 120 steps of 50 fill
        // an area: 4321 % 120 is 1, which gives 18000 + 50 = 18050.
        LONG start;
        Put put;
        // The value is not checked. A group is taken modulo 50, so 57 becomes 7. A negative one
        // keeps its sign: -3 on 18000 gives 17997, which then decodes as area 2 with no group.
        LONG value;
        // Products that do not fit keep their low 32 bits. Area 357914 gives 2147484000 + 3, which
        // wraps to -2147483293 and decodes as area -357913. The remainder keeps the sign of the
        // code as well: INT_MIN leaves -5648, then -8 modulo 120, so area 5 gives 30000 - 400 =
        // 29600.
        LONG code, area, group;
    } kCases[] = {
        {"group header on 0", 0, Area, 3, 18000, 3, 0},
        {"group in the group header", 18000, Group, 2, 18002, 3, 2},
        {"out of the group area", 18152, Area, 1, 6003, 1, 0},
        {"inner number reduced into a group area", 28321, Area, 3, 18050, 3, 0},
        {"group after that", 18050, Group, 7, 18057, 3, 7},
        {"group reduced modulo 50", 18000, Group, 57, 18007, 3, 7},
        {"a negative group crosses into area 2", 18000, Group, -3, 17997, 2, 0},
        {"group outside the group areas is dropped", 6001, Group, 9, 6001, 1, 0},
        {"group footer", 30049, Group, 10, 30010, 5, 10},
        {"negative code keeps its inner number", -1, Area, 1, 5999, 0, 0},
        {"negative area", 0, Area, -3, -18000, -3, 0},
        {"area outside the enum", 18152, Area, 255, 255 * 6000 + 3, 255, 0},
        {"largest area that fits", 18152, Area, 357913, 2147478003, 357913, 0},
        {"first area that does not fit keeps the low 32 bits", 18152, Area, 357914, -2147483293, -357913, 0},
        {"area INT_MAX", 0, Area, INT_MAX, -6000, -1, 0},
        {"area INT_MIN", 0, Area, INT_MIN, 0, 0, 0},
        {"code INT_MAX into a group area", INT_MAX, Area, 3, 18350, 3, 0},
        {"code INT_MIN into a group area", INT_MIN, Area, 5, 29600, 4, 0},
        {"group INT_MAX", 18000, Group, INT_MAX, 18047, 3, 47},
        {"group INT_MIN in the footer", 30000, Group, INT_MIN, 29952, 4, 0},
        {"negative group in the footer", 30049, Group, -51, 29999, 4, 0},
    };
    // Each case has its own chart, since a put depends on the code that is already there.
    for (const auto& c : kCases) {
        CComPtr<Chart> o = NewChart();
        HoldCode(o, c.start);
        // Fatal on purpose: if the start is not held exactly, the results after the put mean
        // nothing.
        ASSERT_EQ(CodeOf(o), c.start) << c.what;
        ASSERT_EQ(c.put == Area ? o->put_ChartReportArea(VoAreaSectionKindEnum(c.value)) : o->put_ChartGroupIndex(c.value),
                  S_OK)
            << c.what;
        EXPECT_EQ(CodeOf(o), c.code) << c.what;
        // Area and group are decoded from the stored code and not remembered from the put. That is
        // why they can differ from the value put, as for area 1 on code -1, which stores 5999 and
        // answers area 0.
        EXPECT_EQ(AreaOf(o), c.area) << c.what;
        EXPECT_EQ(GroupOf(o), c.group) << c.what;
    }

    // Decoding alone.
    const struct {
        // Division truncates toward zero, so -1 is in area 0 and not in area -1. The group is
        // answered in areas 3 and 5 alone: 28321 gives 0, while 35999, the last code of area 5,
        // gives 5999 % 50 = 49.
        LONG code, area, group;
    } kDecoded[] = {{18152, 3, 2}, {28321, 4, 0}, {-1, 0, 0}, {-18000, -3, 0}, {INT_MAX, 357913, 0},
                    {INT_MIN, -357913, 0}, {30049, 5, 49}, {35999, 5, 49}};
    for (const auto& d : kDecoded) {
        CComPtr<Chart> o = NewChart();
        HoldCode(o, d.code);
        EXPECT_EQ(AreaOf(o), d.area) << d.code;
        EXPECT_EQ(GroupOf(o), d.group) << d.code;
    }
}

// The checks for missing children come before the first successful get, because a get makes the
// child and the chart then keeps it.
TEST_F(ChartObjectTest, NewChartAnswersItsDefaultsAndHoldsNoChildren) {
    CComPtr<Chart> o = NewChart();
    ASSERT_TRUE(o);
    EXPECT_EQ(AreaOf(o), 0);
    EXPECT_EQ(GroupOf(o), 0);
    EXPECT_EQ(o->get_ChartReportArea(nullptr), E_POINTER);
    EXPECT_EQ(o->get_ChartGroupIndex(nullptr), E_POINTER);
    EXPECT_EQ(SavedChild(o, L"ChartDefinition"), L"");
    EXPECT_EQ(SavedChild(o, L"ChartStyle"), L"");
    // By default a missing child is still written as an empty element; with this flag the element
    // is left out altogether.
    EXPECT_EQ(SavedChild(o, L"ChartStyle", PersistFlagOmitEmpty), L"(missing)");

    // A NULL out: the definition getter makes nothing, the style getter makes its style first.
    EXPECT_EQ(o->get_ChartDefinition(nullptr), E_POINTER);
    EXPECT_EQ(SavedChild(o, L"ChartDefinition"), L"");
    EXPECT_EQ(o->get_ChartStyle(nullptr), E_POINTER);
    // The failed call with a NULL out has already given the chart a style. A later save of this
    // chart therefore contains one, though no caller ever received it.
    EXPECT_EQ(SavedChild(o, L"ChartStyle"), L"VireoRuvozov.ChartStyle");

    CComPtr<ITVOChartDefinition> definition = ChildOf(o.p, &Chart::get_ChartDefinition);
    ASSERT_TRUE(definition);
    // The second get returns the same object, so changes made through an earlier pointer are not
    // lost.
    EXPECT_EQ(ChildOf(o.p, &Chart::get_ChartDefinition), definition);
    CComBSTR name;
    EXPECT_EQ(definition->get_ClassName(&name), S_OK);
    EXPECT_STREQ(name, L"VireoRuvozov.ChartDefinition");

    // Puts replace; NULL lets the next get make a new one.
    CComPtr<ITVOChartDefinition> crossTab(NewCrossTabDefinition());
    EXPECT_EQ(o->put_ChartDefinition(crossTab), S_OK);
    EXPECT_EQ(ChildOf(o.p, &Chart::get_ChartDefinition), crossTab);
    EXPECT_EQ(o->put_ChartDefinition(nullptr), S_OK);
    CComPtr<ITVOChartDefinition> fresh = ChildOf(o.p, &Chart::get_ChartDefinition);
    // The two older definitions are still held by local pointers, so their addresses cannot be
    // reused and a different pointer really means a new object.
    EXPECT_TRUE(fresh && fresh != crossTab && fresh != definition);
    CComPtr<ITVOChartStyle> style = NewAs<ITVOChartStyle>(CLSID_ChartStyle);
    EXPECT_EQ(o->put_ChartStyle(style), S_OK);
    EXPECT_EQ(ChildOf(o.p, &Chart::get_ChartStyle), style);
}

// "<text of hr> - ChartDefinition" or "- ChartStyle" from this class's file; nothing is held.
TEST_F(ChartObjectTest, FailedChildIsReportedWithItsName) {
    // The two getters have different out types. Each lambda hides that, checks that its out
    // pointer stays NULL and passes the result on, so one loop serves both children.
    const struct {
        const CLSID* clsid;
        const wchar_t* name;
        std::function<HRESULT(Chart*)> get;
    } kChildren[] = {
        {&CLSID_ChartDefinition, L"ChartDefinition",
         [](Chart* o) {
             CComPtr<ITVOChartDefinition> d;
             HRESULT hr = o->get_ChartDefinition(&d);
             EXPECT_FALSE(d);
             return hr;
         }},
        {&CLSID_ChartStyle, L"ChartStyle",
         [](Chart* o) {
             CComPtr<ITVOChartStyle> s;
             HRESULT hr = o->get_ChartStyle(&s);
             EXPECT_FALSE(s);
             return hr;
         }},
    };
    for (const auto& child : kChildren) {
        CComPtr<Chart> o = NewChart();
        // One class is withdrawn at a time and restored at the end of the round, so the failure
        // belongs to the child under test.
        Revoke(*child.clsid);
        SetErrorInfo(0, nullptr);
        const HRESULT hr = child.get(o);
        EXPECT_TRUE(FAILED(hr));
        const ErrorReport r = TakeErrorReport();
        ASSERT_TRUE(r.present);
        // The report carries the same code that the getter returned, so a caller can match the
        // two.
        EXPECT_EQ(r.hr, hr);
        EXPECT_TRUE(EndsWith(r.description, std::wstring(L" - ") + child.name)) << Narrow(r.description);
        EXPECT_EQ(r.FileTitle(), L"kochartobject");
        EXPECT_EQ(SavedChild(o, child.name), L"");
        Restore(*child.clsid);
    }
}

// Comparing reads the children through getters that create them. Two charts that held none end up
// with a definition and a style each, which a later save then writes.
TEST_F(ChartObjectTest, CompareMakesBothChildrenOnBothSides) {
    CComPtr<Chart> a = NewChart(), b = NewChart();
    EXPECT_TRUE(Equal<ITVOReportObject>(CComPtr<ITVOReportObject>(a), CComPtr<ITVOReportObject>(b)));
    for (Chart* o : {a.p, b.p}) {
        EXPECT_EQ(SavedChild(o, L"ChartDefinition"), L"VireoRuvozov.ChartDefinition");
        EXPECT_EQ(SavedChild(o, L"ChartStyle"), L"VireoRuvozov.ChartStyle");
    }
    // One change in the chart's own section code and one inside each child, to show that the
    // compare goes into the children instead of comparing their pointers.
    const struct {
        const char* what;
        std::function<void(Chart*)> change;
    } kChanges[] = {
        {"area", [](Chart* o) { o->put_ChartReportArea(voAreaSectionKindGroupHeader); }},
        {"definition type", [](Chart* o) { ChildOf(o, &Chart::get_ChartDefinition)->put_ChartType(voChartTypeOLAP); }},
        {"style", [](Chart* o) { ChildOf(o, &Chart::get_ChartStyle)->put_Type(voChartStyleTypeRadar); }},
    };
    for (const auto& c : kChanges) {
        // The left chart is left as new. Its children are made with their defaults during the
        // compare, and the changed member on the right has to differ from those.
        CComPtr<Chart> l = NewChart(), r = NewChart();
        c.change(r);
        EXPECT_FALSE(Equal<ITVOReportObject>(CComPtr<ITVOReportObject>(l), CComPtr<ITVOReportObject>(r))) << c.what;
    }
    // A plain definition finds a cross-tab one with the same shared part equal, not the reverse.
    CComPtr<Chart> plain = NewChart(), crossTab = NewChart();
    // This definition keeps its defaults, so its shared part equals that of the plain definition
    // which the compare makes for the other chart. What remains is the difference in class, and
    // the chart passes on the one-sided answer of the definitions.
    ASSERT_EQ(crossTab->put_ChartDefinition(
                  CComPtr<ITVOChartDefinition>(NewAs<ITVOChartDefinition>(CLSID_CrossTabChartDefinition))),
              S_OK);
    EXPECT_TRUE(Equal<ITVOReportObject>(CComPtr<ITVOReportObject>(plain), CComPtr<ITVOReportObject>(crossTab)));
    EXPECT_FALSE(Equal<ITVOReportObject>(CComPtr<ITVOReportObject>(crossTab), CComPtr<ITVOReportObject>(plain)));

    // A chart and a picture: unequal, and no copy between them.
    CComPtr<ITVOReportObject> chart(NewChart()), picture(NewAs<ITVOReportObject>(CLSID_PictureObject));
    // The shared base interface lets the two be passed to each other, but the class must match:
    // the compare answers false and the copy fails for want of the chart interface.
    EXPECT_FALSE(Equal<ITVOReportObject>(chart, picture));
    EXPECT_EQ(chart->CopyTo(picture, VARIANT_TRUE), E_NOINTERFACE);
}

TEST_F(ChartObjectTest, ClonesKeepTheDefinitionsClassAndShareOrCloneTheChildren) {
    // Cloning, unlike comparing, does not make the children: a clone of a new chart has neither a
    // definition nor a style.
    CComPtr<ITVOReportObject> fresh(NewChart()), freshClone;
    ASSERT_EQ(fresh->Clone(VARIANT_TRUE, &freshClone), S_OK);
    EXPECT_EQ(SavedChild(freshClone, L"ChartDefinition"), L"");
    EXPECT_EQ(SavedChild(freshClone, L"ChartStyle"), L"");

    CComPtr<Chart> source = Populated(true);
    // The area has to be put before the group. Outside areas 3 and 5 a group put succeeds and is
    // dropped, so the other order would leave the group at 0.
    ASSERT_EQ(source->put_ChartReportArea(voAreaSectionKindGroupFooter), S_OK);
    ASSERT_EQ(source->put_ChartGroupIndex(4), S_OK);
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        CComPtr<ITVOReportObject> clone;
        ASSERT_EQ(CComPtr<ITVOReportObject>(source)->Clone(deep, &clone), S_OK);
        CComQIPtr<Chart> chart(clone);
        ASSERT_TRUE(chart);
        EXPECT_EQ(AreaOf(chart), 5);
        EXPECT_EQ(GroupOf(chart), 4);
        CComPtr<ITVOChartDefinition> d = ChildOf(chart.p, &Chart::get_ChartDefinition);
        // The definition inside the clone must still be the cross-tab class. A chart that copied
        // into its default plain definition would lose the cross-tab members here.
        CComQIPtr<ITVOCrossTabChartDefinition> crossTab(d);
        EXPECT_TRUE(crossTab);
        // Identity tells the two kinds of clone apart: a shallow one holds the source's definition
        // and style, a deep one has its own. Both are equal to the source by value.
        EXPECT_EQ(d == ChildOf(source.p, &Chart::get_ChartDefinition), deep == VARIANT_FALSE);
        EXPECT_EQ(ChildOf(chart.p, &Chart::get_ChartStyle) == ChildOf(source.p, &Chart::get_ChartStyle),
                  deep == VARIANT_FALSE);
        EXPECT_TRUE(Equal<ITVOReportObject>(clone, CComPtr<ITVOReportObject>(source)));
    }
}

TEST_F(ChartObjectTest, BothPathsCarryBothKindsOfDefinition) {
    for (bool crossTab : {false, true}) {
        CComPtr<Chart> source = Populated(crossTab);
        // Area first, for the same reason as above: group 3 would be dropped while the code is
        // outside a group area.
        ASSERT_EQ(source->put_ChartReportArea(voAreaSectionKindGroupHeader), S_OK);
        ASSERT_EQ(source->put_ChartGroupIndex(3), S_OK);
        const std::wstring type = crossTab ? L"VireoRuvozov.CrossTabChartDefinition" : L"VireoRuvozov.ChartDefinition";
        CComPtr<IXMLDOMElement> root = Saved(source);
        EXPECT_EQ(ChildType(root, L"ChartDefinition"), type);
        EXPECT_EQ(ChildText(root, L"SectionCode"), L"18353");  // inner number 7, group 3
        EXPECT_EQ(SaxTopLevelNames(SaxSave(source)).back(), L"ChartStyle");

        // The third chart is loaded by SAX from the one that came through DOM, so a value that one
        // path stores in a form the other cannot carry would show up.
        CComPtr<Chart> viaDom = NewChart(), viaSax = NewChart(), across = NewChart();
        ASSERT_EQ(DomRoundTrip(source, viaDom), S_OK);
        ASSERT_EQ(SaxRoundTrip(source, viaSax), S_OK);
        ASSERT_EQ(SaxRoundTrip(viaDom, across), S_OK);
        for (Chart* loaded : {viaDom.p, viaSax.p, across.p}) {
            EXPECT_TRUE(Equal<ITVOReportObject>(CComPtr<ITVOReportObject>(loaded), CComPtr<ITVOReportObject>(source)));
            EXPECT_EQ(GroupOf(loaded), 3);
            // The class of the definition is checked separately, because a compare with a plain
            // definition on the left would accept a cross-tab one.
            CComQIPtr<ITVOCrossTabChartDefinition> d(ChildOf(loaded, &Chart::get_ChartDefinition));
            EXPECT_EQ(bool(d), crossTab);
        }
    }
    // A DOM load without the children leaves none.
    CComPtr<Chart> o = Populated(false);
    // The chart has both children before the load. An empty element clears them instead of leaving
    // the old ones in place.
    ASSERT_EQ(LoadFromText(o, Element(L"")), S_OK);
    EXPECT_EQ(SavedChild(o, L"ChartDefinition"), L"");
    EXPECT_EQ(SavedChild(o, L"ChartStyle"), L"");
}

}  // namespace
}  // namespace reportobjects_test

namespace reportobjects_test {
namespace {

// One section holding a picture, a blob field, a cross-tab and a chart of each kind of definition.
class GraphicsSectionTest : public ChartObjectTest {
protected:
    CComPtr<ITVOSection> SectionWithGraphics() {
        CComPtr<ITVOSection> section = Create<ITVOSection>(CLSID_Section);
        EXPECT_EQ(section->put_Name(CComBSTR(L"GroupFooterSection1")), S_OK);
        // The collection is the section's own, so the objects added to it below become part of the
        // section that is returned.
        CComPtr<ITVOReportObjects> objects = ChildOf(section.p, &ITVOSection::get_ReportObjects);
        CComPtr<ITVOPictureObject> picture = NewAs<ITVOPictureObject>(CLSID_PictureObject);
        EXPECT_EQ(picture->put_OriginalWidth(1440), S_OK);
        CComPtr<ITVOStorageObject> data = NewAs<ITVOStorageObject>(CLSID_StorageObject);
        EXPECT_EQ(data->put_Contents(CComBSTR(L"BM:logo")), S_OK);
        EXPECT_EQ(picture->put_PictureData(data), S_OK);
        CComPtr<ITVOBlobFieldObject> blob = NewAs<ITVOBlobFieldObject>(CLSID_BlobFieldObject);
        EXPECT_EQ(blob->put_DataSourceName(CComBSTR(L"{Employees.Photo}")), S_OK);
        CComPtr<ITVOCrossTabObject> crossTab = NewAs<ITVOCrossTabObject>(CLSID_CrossTabObject);
        EXPECT_EQ(ChildOf(ChildOf(crossTab.p, &ITVOCrossTabObject::get_CrossTabFormat).p,
                          &ITVOCrossTabFormat::get_CrossTabStyle)
                      ->put_EnableShowGrid(VARIANT_TRUE),
                  S_OK);
        // One chart has the plain definition that its getter makes, the other a cross-tab
        // definition that was put. The section therefore has to carry the class of each.
        CComPtr<Chart> groupChart = Populated(false), crossTabChart = Populated(true);
        // The order fixes the positions used by the test: counted from 0, GroupChart is at 3 and
        // CrossTabChart at 4. Adding an object before them means changing those numbers.
        const struct {
            const wchar_t* name;
            ITVOReportObject* object;
        } kObjects[] = {{L"Logo", picture},
                        {L"Photo", blob},
                        {L"CrossTab1", crossTab},
                        {L"GroupChart", groupChart},
                        {L"CrossTabChart", crossTabChart}};
        for (const auto& o : kObjects) {
            EXPECT_EQ(o.object->put_Name(CComBSTR(o.name)), S_OK);
            EXPECT_EQ(objects->Add(o.object), S_OK);
        }
        return section;
    }
    // The position counts from 0. The result is a null pointer when the item there is not a chart,
    // so callers must pass the position of one.
    static CComPtr<ITVOChartObject> ChartAt(ITVOSection* section, LONG at) {
        CComPtr<ITVOReportObjects> objects = ChildOf(section, &ITVOSection::get_ReportObjects);
        CComPtr<ITVOReportObject> item;
        EXPECT_EQ(objects->get_Item(CComVariant(at), &item), S_OK);
        return CComQIPtr<ITVOChartObject>(item);
    }
};

// Takes five copies of one section, two by direct loads, one across both paths and two by cloning,
// and first shows that they are equal. The source is changed only after that, so a later
// difference comes from the change.
TEST_F(GraphicsSectionTest, TravelsBothPathsAndAcrossAndIsCopiedAndCompared) {
    CComPtr<ITVOSection> source = SectionWithGraphics();
    CComPtr<ITVOSection> dom = Create<ITVOSection>(CLSID_Section), sax = Create<ITVOSection>(CLSID_Section),
                         across = Create<ITVOSection>(CLSID_Section);
    ASSERT_EQ(DomRoundTrip(source, dom), S_OK);
    ASSERT_EQ(SaxRoundTrip(source, sax), S_OK);
    ASSERT_EQ(SaxRoundTrip(dom, across), S_OK);
    CComPtr<ITVOSection> deep, shallow;
    ASSERT_EQ(source->Clone(VARIANT_TRUE, &deep), S_OK);
    ASSERT_EQ(source->Clone(VARIANT_FALSE, &shallow), S_OK);
    for (ITVOSection* s : {dom.p, sax.p, across.p, deep.p, shallow.p}) {
        EXPECT_TRUE(Equal<ITVOSection>(s, source));
        // Both directions are needed: the definitions inside the charts do not compare
        // symmetrically, and one direction alone could miss a cross-tab definition that came back
        // as a plain one.
        EXPECT_TRUE(Equal<ITVOSection>(source, s));
        CComQIPtr<ITVOCrossTabChartDefinition> fromCrossTab(ChildOf(ChartAt(s, 4).p, &Chart::get_ChartDefinition));
        EXPECT_TRUE(fromCrossTab);
        EXPECT_FALSE(CComQIPtr<ITVOCrossTabChartDefinition>(ChildOf(ChartAt(s, 3).p, &Chart::get_ChartDefinition)));
    }
    // The shallow clone holds the very chart objects of the source and not just equal ones; the
    // deep clone has charts of its own.
    EXPECT_EQ(ChartAt(shallow, 4), ChartAt(source, 4));
    EXPECT_NE(ChartAt(deep, 4), ChartAt(source, 4));

    // A change inside the cross-tab chart's definition: the shallow clone shares it, the deep
    // clone and the loaded sections see the difference.
    CComQIPtr<ITVOCrossTabChartDefinition> definition(ChildOf(ChartAt(source, 4).p, &Chart::get_ChartDefinition));
    ASSERT_TRUE(definition);
    // The summary index goes from its default -1 to 5, four levels below the section: objects,
    // chart, definition, member. The compare has to reach that far down for the checks below to
    // hold.
    ASSERT_EQ(definition->put_SummaryFieldIndex(5), S_OK);
    EXPECT_TRUE(Equal<ITVOSection>(shallow, source));
    for (ITVOSection* s : {dom.p, sax.p, across.p, deep.p}) {
        EXPECT_FALSE(Equal<ITVOSection>(s, source));
        EXPECT_FALSE(Equal<ITVOSection>(source, s));
    }
}

}  // namespace
}  // namespace reportobjects_test
