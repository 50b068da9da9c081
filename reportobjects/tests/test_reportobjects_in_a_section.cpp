// A section holding one report object of every class, each with a border and an object format
// of its own and the flash object with a bookmark: both persistence paths and across them, deep
// and shallow copies, compares, and the finds by name and kind.
#include "reportobjects_test_support.h"

namespace reportobjects_test {
namespace {

using I = ITVOReportObject;
using SectionObjectsTest = ReportObjectsTest;

CComPtr<ITVOReportObjects> ObjectsOf(ITVOSection* s) { return ChildOf(s, &ITVOSection::get_ReportObjects); }

CComPtr<I> ItemAt(ITVOReportObjects* objects, const CComVariant& index) {
    CComPtr<I> item;
    EXPECT_EQ(objects->get_Item(index, &item), S_OK);
    return item;
}

// "Object<coclass>" for every class, in the order of the class table.
std::wstring NameFor(const ReportObjectClass& c) {
    return L"Object" + std::wstring(c.coclass, c.coclass + std::strlen(c.coclass));
}

CComPtr<ITVOSection> SectionWithEveryClass() {
    CComPtr<ITVOSection> section = LoadedModuleTest::Create<ITVOSection>(CLSID_Section);
    EXPECT_EQ(section->put_Name(CComBSTR(L"DetailSection1")), S_OK);
    CComPtr<ITVOReportObjects> objects = ObjectsOf(section);
    LONG at = 0;
    for (const ReportObjectClass& c : ReportObjectClasses()) {
        CComPtr<I> o = LoadedModuleTest::Create<I>(*c.clsid);
        EXPECT_EQ(o->put_Name(CComBSTR(NameFor(c).c_str())), S_OK);
        EXPECT_EQ(o->put_Left(at * 1440), S_OK);
        EXPECT_EQ(o->put_SectionName(CComBSTR(L"DetailSection1")), S_OK);
        EXPECT_EQ(BorderOf(o)->put_BottomLineStyle(VoLineStyleEnum(at % 5)), S_OK);
        EXPECT_EQ(BorderOf(o)->put_BorderColor(OLE_COLOR(0x101010 * (at + 1))), S_OK);
        EXPECT_EQ(FormatOf(o)->put_ToolTipText(CComBSTR(NameFor(c).c_str())), S_OK);
        if (c.kind == voReportObjectKindFlash) {
            EXPECT_EQ(o->put_ReportPartBookmark(NewBookmark(L"reports/sales", L"RegionChart")), S_OK);
        }
        EXPECT_EQ(objects->Add(o), S_OK);
        ++at;
    }
    return section;
}

TEST_F(SectionObjectsTest, EveryClassTravelsBothPathsAndAcross) {
    CComPtr<ITVOSection> source = SectionWithEveryClass();
    const std::wstring sax = SaxSave(source);
    CComPtr<ITVOSection> dom = Create<ITVOSection>(CLSID_Section), viaSax = Create<ITVOSection>(CLSID_Section),
                         across = Create<ITVOSection>(CLSID_Section), back = Create<ITVOSection>(CLSID_Section);
    ASSERT_EQ(DomRoundTrip(source, dom), S_OK);
    ASSERT_EQ(SaxLoad(sax, viaSax), S_OK) << Narrow(sax);
    ASSERT_EQ(SaxRoundTrip(dom, across), S_OK);
    ASSERT_EQ(DomRoundTrip(across, back), S_OK);
    for (ITVOSection* s : {dom.p, viaSax.p, across.p, back.p}) {
        EXPECT_TRUE(Equal<ITVOSection>(s, source));
        EXPECT_TRUE(Equal<ITVOSection>(source, s));
        CComPtr<ITVOReportObjects> objects = ObjectsOf(s);
        ASSERT_EQ(com_test::CountOf(objects), LONG(ReportObjectClasses().size()));
        LONG at = 0;
        for (const ReportObjectClass& c : ReportObjectClasses()) {
            CComPtr<I> o = ItemAt(objects, CComVariant(at++));
            com_test::ExpectClassName(o, c.className);
        }
    }
    // The compares above made the lazy children on both sides; from then on the texts agree.
    EXPECT_EQ(SaxSave(back), SaxSave(source));
    CComPtr<IXMLDOMElement> first = Saved(source), again = Saved(back);
    EXPECT_EQ(XmlOf(again), XmlOf(first));
}

TEST_F(SectionObjectsTest, CopiesCloneOrShareEveryObjectAndComparesSeeEachOne) {
    CComPtr<ITVOSection> source = SectionWithEveryClass();
    for (VARIANT_BOOL deep : {VARIANT_FALSE, VARIANT_TRUE}) {
        SCOPED_TRACE(deep ? "deep" : "shallow");
        CComPtr<ITVOSection> clone;
        ASSERT_EQ(source->Clone(deep, &clone), S_OK);
        EXPECT_TRUE(Equal<ITVOSection>(clone, source));
        CComPtr<ITVOReportObjects> mine = ObjectsOf(source), theirs = ObjectsOf(clone);
        EXPECT_EQ(SameObject(mine, theirs), !deep);
        for (LONG i = 0; i < com_test::CountOf(mine); ++i) {
            CComPtr<I> a = ItemAt(mine, CComVariant(i)), b = ItemAt(theirs, CComVariant(i));
            EXPECT_EQ(SameObject(a, b), !deep);
            EXPECT_EQ(SameObject(BorderOf(a), BorderOf(b)), !deep);
            EXPECT_EQ(SameObject(BookmarkOf(a), BookmarkOf(b)), !deep || !BookmarkOf(a));
        }
    }
    // A change to any one object's border, format or bookmark in a deep clone tells the
    // sections apart.
    LONG at = 0;
    for (const ReportObjectClass& c : ReportObjectClasses()) {
        SCOPED_TRACE(c.coclass);
        for (int member = 0; member < 3; ++member) {
            CComPtr<ITVOSection> clone;
            ASSERT_EQ(source->Clone(VARIANT_TRUE, &clone), S_OK);
            CComPtr<I> o = ItemAt(ObjectsOf(clone), CComVariant(at));
            HRESULT hr = S_OK;
            if (member == 0) hr = BorderOf(o)->put_HasDropShadow(VARIANT_TRUE);
            if (member == 1) hr = FormatOf(o)->put_EnableCanGrow(VARIANT_TRUE);
            if (member == 2) hr = o->put_ReportPartBookmark(NewBookmark(L"reports/other", L"Part"));
            EXPECT_EQ(hr, S_OK);
            EXPECT_FALSE(Equal<ITVOSection>(clone, source)) << member;
        }
        ++at;
    }
}

// The collection's name index and the report definition's search find the real objects; the
// kind each answers is its class's, after a load along either path too.
TEST_F(SectionObjectsTest, ObjectsAreFoundByNameAndTellTheirKind) {
    CComPtr<ITVOReportDefinition> definition = Create<ITVOReportDefinition>(CLSID_ReportDefinition);
    CComPtr<ITVOArea> area = Create<ITVOArea>(CLSID_Area);
    EXPECT_EQ(area->put_Kind(voAreaSectionKindDetail), S_OK);
    EXPECT_EQ(ChildOf(area.p, &ITVOArea::get_Sections)->Add(SectionWithEveryClass()), S_OK);
    EXPECT_EQ(ChildOf(definition.p, &ITVOReportDefinition::get_Areas)->Add(area), S_OK);
    for (int path = 0; path < 3; ++path) {
        SCOPED_TRACE(path == 0 ? "built" : path == 1 ? "DOM" : "SAX");
        CComPtr<ITVOReportDefinition> d = definition;
        if (path > 0) {
            d = Create<ITVOReportDefinition>(CLSID_ReportDefinition);
            ASSERT_EQ(path == 1 ? DomRoundTrip(definition, d) : SaxRoundTrip(definition, d), S_OK);
        }
        CComPtr<ITVOSection> section;
        ASSERT_EQ(d->FindSectionByName(CComBSTR(L"detailsection1"), &section), S_OK);
        CComPtr<ITVOReportObjects> objects = ObjectsOf(section);
        for (const ReportObjectClass& c : ReportObjectClasses()) {
            const std::wstring name = NameFor(c);
            CComPtr<I> byIndex = ItemAt(objects, CComVariant(name.c_str()));
            ASSERT_TRUE(byIndex) << c.coclass;
            EXPECT_EQ(BaseValuesOf(byIndex).kind, c.kind) << c.coclass;
            std::wstring upper = name;
            for (wchar_t& ch : upper) ch = wchar_t(std::towupper(wint_t(ch)));
            CComPtr<I> found;
            EXPECT_EQ(d->FindObjectByName(CComBSTR(upper.c_str()), &found), S_OK) << c.coclass;
            EXPECT_TRUE(SameObject(found, byIndex)) << c.coclass;
        }
        // The objects of one kind: the simple text and the text object share the text kind.
        std::vector<std::wstring> texts;
        for (LONG i = 0; i < com_test::CountOf(objects); ++i) {
            CComPtr<I> o = ItemAt(objects, CComVariant(i));
            if (BaseValuesOf(o).kind == voReportObjectKindText) texts.push_back(BaseValuesOf(o).name);
        }
        EXPECT_EQ(texts, (std::vector<std::wstring>{L"ObjectSimpleTextObject", L"ObjectTextObject"}));
        CComPtr<I> none;
        EXPECT_EQ(d->FindObjectByName(CComBSTR(L"NoSuchObject"), &none), S_FALSE);
        EXPECT_FALSE(none);
    }
}

}  // namespace
}  // namespace reportobjects_test
