// A whole report definition built through COM: standard areas, group areas with group formats,
// a multi-column detail area, sections with formats, condition formulas and report objects.
// Saved and reloaded along both paths, copied deep and shallow, compared, and searched.
#include "definition_test_support.h"
#include "formula_test_support.h"

namespace definition_test {
namespace {

using formula_test::NewFormula;

// An initializer_list does not own its elements. The braces written directly in the static table
// below live as long as the table does, but a layout put together inside a function and returned
// from it would refer to elements that are gone.
struct SectionLayout {
    const wchar_t* name;
    std::initializer_list<const wchar_t*> objects;  // nullptr: an object without name
};
// One row describes one area. The flag multiColumn picks the class of the area, and groupFormat
// replaces its format by a group area format. The kind is also handed on to each section of the
// area.
struct AreaLayout {
    LONG kind;
    const wchar_t* name;
    bool multiColumn;
    bool groupFormat;
    std::initializer_list<SectionLayout> sections;
};

// Report header, page header, two group levels, a multi-column detail, page and report footer.
const AreaLayout kReport[] = {
    {1, L"RH", false, false, {{L"RHa", {L"Title", nullptr}}}},
    {2, L"PH", false, false, {{L"PHa", {L"PrintDate"}}, {L"PHb", {}}}},
    {3, L"GH1", false, true, {{L"GH1a", {L"Country"}}}},
    {3, L"GH2", false, true, {{L"GH2a", {L"City"}}}},
    {4, L"D", true, false, {{L"Da", {L"Field1", L"Field2"}}, {L"Db", {L"Note"}}}},
    {5, L"GF2", false, true, {{L"GF2a", {L"CityTotal"}}}},
    {5, L"GF1", false, true, {{L"GF1a", {L"CountryTotal"}}}},
    {7, L"PF", false, false, {{L"PFa", {L"PageNumber"}}}},
    {8, L"RF", false, false, {{L"RFa", {L"GrandTotal"}}}},
};

// Supplies the report shared by the tests and accessors that reach into it by position. The
// accessors record a failure without stopping the test and then return a NULL pointer, so a test
// that goes on to use the result should assert it first.
class ReportTreeTest : public DefinitionTest {
protected:
    // Builds the same report on each call, since its varying values come from three counters and
    // the table. The tests rely on this when they expect fixed codes and positions after loading.
    CComPtr<ITVOReportDefinition> BuildReport() {
        CComPtr<ITVOReportDefinition> d = Create<ITVOReportDefinition>(CLSID_ReportDefinition);
        EXPECT_EQ(d->put_RuvozoVtyle(VoRuvozoVtyleEnum(0x103)), S_OK);
        EXPECT_EQ(d->put_RptrReportFlag(voRptrReportFlagTrue), S_OK);
        EXPECT_EQ(d->put_ReportKind(voReportKindMultiColumnReport), S_OK);
        CComPtr<ITVOAreas> areas = AreasOf(d);
        // The counters run over the whole report and are not reset per area: code counts sections,
        // made counts report objects, and position counts areas. Values therefore differ from area
        // to area, and a mix-up while loading becomes visible.
        LONG code = 0, position = 0, made = 0;
        for (const AreaLayout& layout : kReport) {
            CComPtr<ITVOArea> area;
            if (layout.multiColumn) {
                // The helper for multi-column areas is given no name, so the name is set
                // separately. Its last number is the detail width that the round-trip test reads
                // back.
                area = NewMultiColumnArea(layout.kind, 144, 1440, 2880);
                EXPECT_EQ(area->put_Name(CComBSTR(layout.name)), S_OK);
            } else {
                area = NewArea(layout.kind, layout.name);
            }
            if (layout.groupFormat) {
                CComPtr<ITVOGroupAreaFormat> format = Create<ITVOGroupAreaFormat>(CLSID_GroupAreaFormat);
                EXPECT_EQ(format->put_EnableRepeatGroupHeader(VARIANT_TRUE), S_OK);
                EXPECT_EQ(format->put_EnableKeepTogether(VARIANT_TRUE), S_OK);
                EXPECT_EQ(area->put_Format(format), S_OK);
            }
            CComPtr<ITVOSections> sections = SectionsOf(area);
            for (const SectionLayout& s : layout.sections) {
                CComPtr<ITVOSection> section = NewSection(s.name, layout.kind);
                // Codes start at -1, so a negative value goes through both persistence paths too.
                // Da is the sixth section, code is 5 when it is reached, and its section code
                // becomes 4.
                EXPECT_EQ(section->put_SectionCode(code++ - 1), S_OK);
                // The counter has already been raised by the line above, so the height and the
                // colour below use the number counted from one: the first section gets 241, and Da
                // gets 246.
                EXPECT_EQ(section->put_Height(240 + code), S_OK);
                EXPECT_EQ(section->put_Width(11520), S_OK);
                CComPtr<ITVOSectionFormat> format;
                // The getter hands out the section's own format, so what is set through this
                // pointer stays with the section and no put_Format is needed. The condition
                // formulas below are reached in the same way.
                EXPECT_EQ(section->get_Format(&format), S_OK);
                EXPECT_EQ(format->put_BackgroundColor(0x00FFEE00 + code), S_OK);
                CComPtr<ITVOSectionAreaFormatConditionFormulas> formulas;
                EXPECT_EQ(format->get_ConditionFormulas(&formulas), S_OK);
                EXPECT_EQ(formulas->put_Formula(voSectionAreaConditionFormulaTypeEnableSuppress,
                                                NewFormula(L"{Orders.Amount} = 0")),
                          S_OK);
                CComPtr<ITVOReportObjects> objects;
                EXPECT_EQ(section->get_ReportObjects(&objects), S_OK);
                // Objects of every report-object class in turn.
                for (const wchar_t* object : s.objects) {
                    // The count goes on across sections, so the twelve objects of the table cover
                    // all seven classes. The eighth object, Note, starts again with the first
                    // class.
                    const CLSID& clsid = *report_object_classes::Named()[size_t(made++) % 7].clsid;
                    // The left edge depends on the area and not on the object: those in the detail
                    // area, at position 4, are all placed at 400.
                    EXPECT_EQ(objects->Add(report_object_classes::Make(object, 100 * position, 20, 800, 240, clsid)),
                              S_OK);
                }
                EXPECT_EQ(sections->Add(section), S_OK);
            }
            EXPECT_EQ(areas->Add(area), S_OK);
            ++position;
        }
        return d;
    }

    static CComPtr<ITVOArea> AreaAt(ITVOReportDefinition* d, LONG i) {
        CComPtr<ITVOArea> a;
        EXPECT_EQ(AreasOf(d)->get_Item(Index(i), &a), S_OK);
        return a;
    }
    static CComPtr<ITVOSection> SectionAt(ITVOArea* a, LONG i) {
        CComPtr<ITVOSection> s;
        EXPECT_EQ(SectionsOf(a)->get_Item(Index(i), &s), S_OK);
        return s;
    }
    // A section without a report-object collection is given one by this getter. Tests that ask
    // whether a collection exists must look at the saved section instead, as calling this would
    // change the answer.
    static CComPtr<ITVOReportObjects> ObjectsCollection(ITVOSection* s) {
        CComPtr<ITVOReportObjects> objects;
        EXPECT_EQ(s->get_ReportObjects(&objects), S_OK);
        return objects;
    }
    static CComPtr<ITVOReportObject> ObjectAt(ITVOSection* s, LONG i) {
        CComPtr<ITVOReportObject> o;
        EXPECT_EQ(ObjectsCollection(s)->get_Item(Index(i), &o), S_OK);
        return o;
    }
    // The expected result code is a parameter, so the same helper serves for names that must be
    // missing. With S_FALSE the returned pointer is empty.
    static CComPtr<ITVOReportObject> FindObject(ITVOReportDefinition* d, const wchar_t* name, HRESULT expected = S_OK) {
        CComPtr<ITVOReportObject> o;
        EXPECT_EQ(d->FindObjectByName(CComBSTR(name), &o), expected) << Narrow(name);
        return o;
    }
};

TEST_F(ReportTreeTest, BothPathsGiveBackAnEqualReport) {
    CComPtr<ITVOReportDefinition> source = BuildReport();

    CComPtr<IXMLDOMElement> root = Saved(source);
    EXPECT_EQ(ChildType(root, L"Areas"), L"VireoRuvozov.Areas");
    CComPtr<ITVOReportDefinition> viaDom = Create<ITVOReportDefinition>(CLSID_ReportDefinition);
    // The saved tree is turned into text and parsed again, so the load works on a new document and
    // cannot lean on nodes left over from saving.
    ASSERT_EQ(LoadFrom(viaDom, Parse(XmlOf(root))), S_OK);

    const std::wstring xml = SaxSave(source);
    CComPtr<ITVOReportDefinition> viaSax = Create<ITVOReportDefinition>(CLSID_ReportDefinition);
    ASSERT_EQ(SaxLoad(xml, viaSax), S_OK) << Narrow(xml);

    for (ITVOReportDefinition* loaded : {viaDom.p, viaSax.p}) {
        EXPECT_TRUE(Equal<ITVOReportDefinition>(loaded, source));
        EXPECT_TRUE(Equal<ITVOReportDefinition>(source, loaded));
        EXPECT_EQ(CountOf(AreasOf(loaded).p), LONG(std::size(kReport)));
        // The detail came back as a multi-column area with its group formats around it.
        CComPtr<ITVOArea> detail;
        ASSERT_EQ(loaded->get_DetailArea(&detail), S_OK);
        CComPtr<ITVOMultiColumnArea> columns;
        // A plain area would have the right name and sections too. Only the query for this
        // interface, together with the width, shows that the class of the area was restored as
        // well.
        ASSERT_EQ(detail->QueryInterface(IID_ITVOMultiColumnArea, reinterpret_cast<void**>(&columns)), S_OK);
        LONG width = 0;
        EXPECT_EQ(columns->get_DetailWidth(&width), S_OK);
        EXPECT_EQ(width, 2880);
        CComPtr<ITVOArea> header;
        // Index 1 is the second group header from the front, GH2. The query further down shows
        // that its format came back as a group format and not as an ordinary area format.
        ASSERT_EQ(loaded->get_GroupHeaderArea(1, &header), S_OK);
        CComPtr<ITVOAreaFormat> format;
        ASSERT_EQ(header->get_Format(&format), S_OK);
        CComPtr<ITVOGroupAreaFormat> group;
        EXPECT_EQ(format->QueryInterface(IID_ITVOGroupAreaFormat, reinterpret_cast<void**>(&group)), S_OK);
        // A section keeps its shifted code, its formula and its report objects.
        CComPtr<ITVOSection> section;
        ASSERT_EQ(loaded->FindSectionByName(CComBSTR(L"da"), &section), S_OK);
        LONG code = 0;
        EXPECT_EQ(section->get_SectionCode(&code), S_OK);
        EXPECT_EQ(code, 4);
        CComPtr<ITVOSectionFormat> sectionFormat;
        ASSERT_EQ(section->get_Format(&sectionFormat), S_OK);
        CComPtr<ITVOSectionAreaFormatConditionFormulas> formulas;
        ASSERT_EQ(sectionFormat->get_ConditionFormulas(&formulas), S_OK);
        CComPtr<ITVOConditionFormula> formula;
        ASSERT_EQ(formulas->get_Formula(voSectionAreaConditionFormulaTypeEnableSuppress, &formula), S_OK);
        ASSERT_TRUE(formula);
        CComBSTR text;
        EXPECT_EQ(formula->get_Text(&text), S_OK);
        EXPECT_STREQ(text, L"{Orders.Amount} = 0");
        CComPtr<ITVOReportObject> field = FindObject(loaded, L"FIELD2");
        ASSERT_TRUE(field);
        LONG left = -1;
        EXPECT_EQ(field->get_Left(&left), S_OK);
        EXPECT_EQ(left, 400);
        // Field2 is the second object of Da. The search must return the very object held in the
        // tree, because callers change the report through what they find.
        EXPECT_TRUE(SameObject(field, ObjectAt(section, 1)));
    }

    // The tree differs from the source once one report object deep inside it does.
    CComPtr<ITVOReportObject> total = FindObject(viaDom, L"CountryTotal");
    ASSERT_TRUE(total);
    // The width was 800, so a difference of one unit four levels below the definition must be
    // enough to make the comparison fail in both directions.
    EXPECT_EQ(total->put_Width(801), S_OK);
    EXPECT_FALSE(Equal<ITVOReportDefinition>(viaDom, source));
    EXPECT_FALSE(Equal<ITVOReportDefinition>(source, viaDom));
}

TEST_F(ReportTreeTest, DeepCopyClonesEveryLevelShallowCopySharesTheAreas) {
    CComPtr<ITVOReportDefinition> source = BuildReport();
    CComPtr<ITVOReportDefinition> deep, shallow;
    ASSERT_EQ(source->Clone(VARIANT_TRUE, &deep), S_OK);
    ASSERT_EQ(source->Clone(VARIANT_FALSE, &shallow), S_OK);
    EXPECT_TRUE(Equal<ITVOReportDefinition>(deep, source));
    EXPECT_TRUE(Equal<ITVOReportDefinition>(shallow, source));

    EXPECT_TRUE(SameObject(AreasOf(shallow), AreasOf(source)));
    EXPECT_FALSE(SameObject(AreasOf(deep), AreasOf(source)));
    // One shared object at any level would let a change in the copy reach the source. Each area is
    // therefore checked together with its sections, and then its first section with the format and
    // the first report object.
    for (LONG i = 0; i < LONG(std::size(kReport)); ++i) {
        CComPtr<ITVOArea> mine = AreaAt(source, i), theirs = AreaAt(deep, i);
        EXPECT_FALSE(SameObject(mine, theirs)) << i;
        EXPECT_FALSE(SameObject(SectionsOf(mine), SectionsOf(theirs))) << i;
        CComPtr<ITVOSection> a = SectionAt(mine, 0), b = SectionAt(theirs, 0);
        EXPECT_FALSE(SameObject(a, b)) << i;
        CComPtr<ITVOSectionFormat> fa, fb;
        EXPECT_EQ(a->get_Format(&fa), S_OK);
        EXPECT_EQ(b->get_Format(&fb), S_OK);
        EXPECT_FALSE(SameObject(fa, fb)) << i;
        if (CountOf(ObjectsCollection(a).p) > 0) {
            EXPECT_FALSE(SameObject(ObjectAt(a, 0), ObjectAt(b, 0))) << i;
        }
    }

    // A change in the deep copy stays there; one made through the shallow copy shows in both.
    EXPECT_EQ(FindObject(deep, L"title")->put_Top(999), S_OK);
    EXPECT_FALSE(Equal<ITVOReportDefinition>(deep, source));
    // The shallow copy shares the areas, so this also changes the source. Now all three reports
    // hold 999 in that object, which is why the deep copy, unequal a moment ago, equals the source
    // again.
    EXPECT_EQ(FindObject(shallow, L"title")->put_Top(999), S_OK);
    EXPECT_TRUE(Equal<ITVOReportDefinition>(shallow, source));
    EXPECT_TRUE(Equal<ITVOReportDefinition>(deep, source));
}

TEST_F(ReportTreeTest, LookupsOnTheBuiltReport) {
    CComPtr<ITVOReportDefinition> d = BuildReport();
    using Getter = HRESULT (STDMETHODCALLTYPE ITVOReportDefinition::*)(ITVOArea**);
    const struct {
        Getter getter;
        const wchar_t* name;
    } kStandard[] = {{&ITVOReportDefinition::get_ReportHeaderArea, L"RH"},
                     {&ITVOReportDefinition::get_PageHeaderArea, L"PH"},
                     {&ITVOReportDefinition::get_DetailArea, L"D"},
                     {&ITVOReportDefinition::get_PageFooterArea, L"PF"},
                     {&ITVOReportDefinition::get_ReportFooterArea, L"RF"}};
    for (const auto& c : kStandard) {
        CComPtr<ITVOArea> area;
        const Getter getter = c.getter;
        EXPECT_EQ((d->*getter)(&area), S_OK);
        EXPECT_STREQ(NameOf(area), c.name);
    }
    // One index names both ends of a group level.
    const struct {
        LONG index;
        const wchar_t* header;
        const wchar_t* footer;
    } kGroups[] = {{0, L"GH1", L"GF1"}, {1, L"GH2", L"GF2"}, {2, nullptr, nullptr}};
    for (const auto& c : kGroups) {
        CComPtr<ITVOArea> header, footer;
        EXPECT_EQ(d->get_GroupHeaderArea(c.index, &header), c.header ? S_OK : S_FALSE);
        EXPECT_EQ(d->get_GroupFooterArea(c.index, &footer), c.footer ? S_OK : S_FALSE);
        EXPECT_STREQ(NameOf(header), c.header);
        EXPECT_STREQ(NameOf(footer), c.footer);
    }

    // Names: case-insensitive here, case-sensitive in the collections.
    CComPtr<ITVOReportObject> field = FindObject(d, L"field1");
    ASSERT_TRUE(field);
    EXPECT_TRUE(SameObject(field, ObjectAt(SectionAt(AreaAt(d, 4), 0), 0)));
    // A string index works as an exact key here. The object is called Field1, so field1 is refused
    // with E_INVALIDARG, although the search on the definition has just found it under that
    // spelling.
    CComPtr<ITVOReportObject> byIndex;
    EXPECT_EQ(ObjectsCollection(SectionAt(AreaAt(d, 4), 0))->get_Item(CComVariant(L"field1"), &byIndex),
              E_INVALIDARG);
    // Field is only the beginning of two names in the report. The search compares whole names and
    // therefore finds nothing.
    EXPECT_FALSE(FindObject(d, L"Field", S_FALSE));
    EXPECT_FALSE(FindObject(d, L"", S_FALSE));  // the unnamed object is passed over
    CComPtr<ITVOReportObject> none;
    EXPECT_EQ(d->FindObjectByName(nullptr, &none), E_INVALIDARG);
    EXPECT_EQ(d->FindObjectByName(CComBSTR(L"Title"), nullptr), E_POINTER);
    CComPtr<ITVOSection> section;
    EXPECT_EQ(d->FindSectionByName(CComBSTR(L"GF1A"), &section), S_OK);
    EXPECT_STREQ(NameOf(section), L"GF1a");
}

// Sections that had no report-object collection get one from the search and keep it.
TEST_F(ReportTreeTest, FindObjectByNameLeavesEverySectionWithACollection) {
    CComPtr<ITVOReportDefinition> d = NewDefinition({1, 4});
    for (LONG i = 0; i < 2; ++i) EXPECT_EQ(SectionsOf(AreaAt(d, i))->Add(NewSection(L"S")), S_OK);
    // A deep copy taken before the search keeps its own sections, still without object
    // collections. It serves at the end as the picture of the earlier state.
    CComPtr<ITVOReportDefinition> before;
    ASSERT_EQ(d->Clone(VARIANT_TRUE, &before), S_OK);
    CComPtr<ITVOSection> first = SectionAt(AreaAt(d, 0), 0);
    EXPECT_EQ(ChildType(Saved(first), L"Objects"), L"");

    // No object has this name, so the search visits both sections and asks each for its objects,
    // which creates the collections checked next.
    EXPECT_FALSE(FindObject(d, L"x", S_FALSE));
    for (LONG i = 0; i < 2; ++i) {
        CComPtr<IXMLDOMElement> saved = Saved(SectionAt(AreaAt(d, i), 0));
        EXPECT_EQ(ChildType(saved, L"Objects"), L"VireoRuvozov.ReportObjects") << i;
    }
    // From then on it is copied and compared like any other collection.
    CComPtr<ITVOReportDefinition> after;
    ASSERT_EQ(d->Clone(VARIANT_FALSE, &after), S_OK);
    EXPECT_TRUE(SameObject(ObjectsCollection(SectionAt(AreaAt(after, 0), 0)), ObjectsCollection(first)));
    // The earlier copy never received the collections that the search made in d. The two are still
    // equal, so a missing collection and an empty one count as the same in a comparison.
    EXPECT_TRUE(Equal<ITVOReportDefinition>(d, before));
}

TEST_F(ReportTreeTest, FailingCallInAnObjectSearchIsReportedAtItsStep) {
    CComPtr<ITVOReportDefinition> d = NewDefinition({4});
    EXPECT_EQ(SectionsOf(AreaAt(d, 0))->Add(NewSection(L"S")), S_OK);
    // The section was added without report objects, so the search gets through the areas and
    // sections and fails only when it asks this section for its objects.
    Revoke(CLSID_ReportObjects);
    SetErrorInfo(0, nullptr);
    CComPtr<ITVOReportObject> object;
    const HRESULT hr = d->FindObjectByName(CComBSTR(L"x"), &object);
    EXPECT_TRUE(FAILED(hr));
    ErrorReport r = TakeErrorReport();
    ASSERT_TRUE(r.present);
    EXPECT_EQ(r.FileTitle(), L"koreportdefinition");
    EXPECT_EQ(r.line, 315);
    EXPECT_TRUE(r.hasInner);
    // The section search does not need the report objects.
    CComPtr<ITVOSection> section;
    // The class is still revoked at this point, so finding the section proves that this search
    // does not touch the object collections.
    EXPECT_EQ(d->FindSectionByName(CComBSTR(L"s"), &section), S_OK);
}

}  // namespace
}  // namespace definition_test
