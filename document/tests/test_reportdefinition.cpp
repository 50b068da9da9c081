// The report definition: settings and their XML texts, the area lookups, the name searches and
// what they leave created, copy, compare and both persistence paths.
#include "definition_test_support.h"

namespace definition_test {
namespace {

using ReportDefinitionTest = DefinitionTest;

// Gives a bare definition on which no getter has been called yet. Tests that ask what a call
// creates start here, because NewDefinition fills in areas and so already has the collection.
CComPtr<ITVOReportDefinition> NewEmptyDefinition() {
    return DefinitionTest::Create<ITVOReportDefinition>(CLSID_ReportDefinition);
}

// Whether the definition holds an areas collection, seen in its DOM form (which creates nothing).
bool HoldsAreas(ITVOReportDefinition* d);

// The result is a LONG so that values without an enumerator of their own, such as 0x103, can be
// compared and printed. A failing getter is only recorded as a test failure; v starts at zero, so
// the function still returns a defined value.
LONG StyleOf(ITVOReportDefinition* d) {
    VoRuvozoVtyleEnum v{};
    EXPECT_EQ(d->get_RuvozoVtyle(&v), S_OK);
    return LONG(v);
}

using AreaGetter = HRESULT (STDMETHODCALLTYPE ITVOReportDefinition::*)(ITVOArea**);

// ---------------------------------------------------------------- members

TEST_F(ReportDefinitionTest, NewDefinitionHasItsDefaultsAndCreatesNothingForTheAreaGetters) {
    CComPtr<ITVOReportDefinition> d = NewEmptyDefinition();
    ASSERT_TRUE(d);
    // The vectors are compared element by element, so the order of the interfaces counts as well
    // as their number. A new interface on the class has to be entered here at its place.
    EXPECT_EQ(SupportedIIDs(d), (std::vector<IID>{IID_ITVOReportDefinition, IID_IDispatch, IID_IVOSAXEventHandler,
                                                  IID_IVOXmlSerialize, IID_ISPersistXml, IID_IMarshal,
                                                  IID_ITVOObject}));
    com_test::ExpectClassName(d, L"VireoRuvozov.ReportDefinition");
    EXPECT_EQ(StyleOf(d), 255);
    // Each out variable starts at a value other than the expected default. A getter that returned
    // S_OK without writing anything would otherwise pass. The kind below is prepared the same way.
    VoRptrReportFlagEnum flag = voRptrReportFlagTrue;
    EXPECT_EQ(d->get_RptrReportFlag(&flag), S_OK);
    EXPECT_EQ(flag, voRptrReportFlagFalse);
    VoReportKindEnum kind = voReportKindLabelReport;
    EXPECT_EQ(d->get_ReportKind(&kind), S_OK);
    EXPECT_EQ(kind, voReportKindColumnarReport);
    for (auto reserved : {&ITVOReportDefinition::reserved1, &ITVOReportDefinition::reserved2,
                          &ITVOReportDefinition::reserved3, &ITVOReportDefinition::reserved4})
        EXPECT_EQ((d->*reserved)(), E_NOTIMPL);
    CComPtr<IVOXmlSerialize> serialize;
    ASSERT_EQ(d->QueryInterface(IID_IVOXmlSerialize, reinterpret_cast<void**>(&serialize)), S_OK);
    EXPECT_EQ(serialize->DeclareNamespaces(nullptr), S_OK);

    // No area getter or search makes the collection.
    const AreaGetter kGetters[] = {&ITVOReportDefinition::get_ReportHeaderArea,
                                   &ITVOReportDefinition::get_ReportFooterArea,
                                   &ITVOReportDefinition::get_PageHeaderArea,
                                   &ITVOReportDefinition::get_PageFooterArea, &ITVOReportDefinition::get_DetailArea};
    // A missing area is S_FALSE with a NULL result, not an error. S_FALSE passes the SUCCEEDED
    // macro, so a caller has to compare with S_OK or look at the pointer before using it. A NULL
    // out pointer is a real error, even when there is no area to return.
    for (AreaGetter getter : kGetters) {
        CComPtr<ITVOArea> area;
        EXPECT_EQ((d->*getter)(&area), S_FALSE);
        EXPECT_FALSE(area);
        EXPECT_EQ((d->*getter)(nullptr), E_POINTER);
    }
    // One smart pointer serves both group calls because the first leaves it NULL. In debug builds
    // CComPtr asserts when its address is taken while it still holds an interface.
    CComPtr<ITVOArea> group;
    EXPECT_EQ(d->get_GroupHeaderArea(0, &group), S_FALSE);
    EXPECT_EQ(d->get_GroupFooterArea(0, &group), S_FALSE);
    CComPtr<ITVOSection> section;
    EXPECT_EQ(d->FindSectionByName(CComBSTR(L"x"), &section), S_FALSE);
    CComPtr<ITVOReportObject> object;
    EXPECT_EQ(d->FindObjectByName(CComBSTR(L"x"), &object), S_FALSE);
    // This check has to come before the calls of get_Areas below, since that getter creates the
    // collection and would hide whether an earlier call had done so.
    EXPECT_FALSE(HoldsAreas(d));

    // The areas getter makes an empty collection, also for a NULL out.
    EXPECT_EQ(d->get_Areas(nullptr), E_POINTER);
    // The call with the NULL out failed with E_POINTER and yet left a collection behind, so a
    // failed get_Areas can still change what the definition saves.
    EXPECT_TRUE(HoldsAreas(d));
    CComPtr<ITVOAreas> areas = AreasOf(d);
    EXPECT_EQ(CountOf(areas.p), 0);
    // Asking again must give the same pointer. If the getter made a new collection per call, areas
    // added through one result would be missing from the next.
    EXPECT_EQ(AreasOf(d), areas);
}

TEST_F(ReportDefinitionTest, FailedAreasCreationIsReportedWithItsName) {
    // With the class revoked, the definition itself can still be created but its areas collection
    // cannot. The failure therefore arises inside get_Areas, at the moment it tries to make the
    // collection.
    Revoke(CLSID_Areas);
    CComPtr<ITVOReportDefinition> d = NewEmptyDefinition();
    // Clears the thread's error object, so the report taken below can only come from the get_Areas
    // call and not from something that ran earlier.
    SetErrorInfo(0, nullptr);
    CComPtr<ITVOAreas> areas;
    const HRESULT hr = d->get_Areas(&areas);
    EXPECT_TRUE(FAILED(hr));
    EXPECT_FALSE(areas);
    ErrorReport r = TakeErrorReport();
    ASSERT_TRUE(r.present);
    // The suffix is eight characters long, three for the separator and five for the member name. A
    // description shorter than that would make substr throw rather than fail the comparison.
    EXPECT_EQ(r.description.substr(r.description.size() - 8), L" - Areas");
    EXPECT_EQ(r.FileTitle(), L"koreportdefinition");
    // The expected number is a source line carried in the error report, so it is tied to the
    // layout of the implementation. Moving the reporting statement there means changing this value
    // too.
    EXPECT_EQ(r.line, 157);
}

// ---------------------------------------------------------------- area lookups

TEST_F(ReportDefinitionTest, AreaGettersFollowTheOrderOfTheAreas) {
    // NewDefinition names the areas A0, A1 and so on by position, so the expected name tells which
    // position was chosen. The headers take the first match and the footers the last. The detail
    // getter first tries the middle position of an odd count: {4, 4, 1} has three areas, position
    // 1 is a detail, so A1 wins over A0. With an even count, or another kind in the middle, the
    // first detail is taken.
    const struct {
        const char* what;
        std::initializer_list<LONG> kinds;
        AreaGetter getter;
        const wchar_t* found;  // nullptr: S_FALSE
    } kCases[] = {
        {"report header: the first", {1, 2, 1, 8}, &ITVOReportDefinition::get_ReportHeaderArea, L"A0"},
        {"report footer: the last", {1, 8, 2, 8}, &ITVOReportDefinition::get_ReportFooterArea, L"A3"},
        {"page header: the first", {1, 2, 2}, &ITVOReportDefinition::get_PageHeaderArea, L"A1"},
        {"page footer: the last", {7, 4, 7, 8}, &ITVOReportDefinition::get_PageFooterArea, L"A2"},
        {"none of the kind", {1, 4, 8}, &ITVOReportDefinition::get_PageHeaderArea, nullptr},
        {"detail in the middle of seven", {1, 2, 3, 4, 5, 7, 8}, &ITVOReportDefinition::get_DetailArea, L"A3"},
        {"middle is a group header: the first detail", {1, 2, 4, 3, 5, 7, 8}, &ITVOReportDefinition::get_DetailArea,
         L"A2"},
        {"the middle detail wins over an earlier one", {4, 4, 1}, &ITVOReportDefinition::get_DetailArea, L"A1"},
        {"even count: the first detail", {4, 1, 4, 8}, &ITVOReportDefinition::get_DetailArea, L"A0"},
        {"no detail", {1, 8}, &ITVOReportDefinition::get_DetailArea, nullptr},
        {"no areas", {}, &ITVOReportDefinition::get_ReportHeaderArea, nullptr},
    };
    for (const auto& c : kCases) {
        CComPtr<ITVOReportDefinition> d = NewDefinition(c.kinds);
        CComPtr<ITVOArea> area;
        // A row whose name is nullptr expects S_FALSE and an untouched NULL pointer; other rows
        // expect S_OK. The label is added to the message because the loop gives all failures the
        // same source line.
        EXPECT_EQ((d->*c.getter)(&area), c.found ? S_OK : S_FALSE) << c.what;
        if (c.found) {
            EXPECT_STREQ(NameOf(area), c.found) << c.what;
        } else {
            EXPECT_FALSE(area) << c.what;
        }
    }
}

TEST_F(ReportDefinitionTest, GroupAreasAreCountedFromBothEnds) {
    // Report header, page header, two group headers (outer A, inner B), detail, the group
    // footers inner B' and outer A', page footer, report footer.
    CComPtr<ITVOReportDefinition> d = NewDefinition({1, 2, 3, 3, 4, 5, 5, 7, 8});
    // Index 0 means the outermost group on both sides. Headers are counted from the front, so 0
    // and 1 give A2 and A3. Footers are counted from the back, so 0 and 1 give A6 and A5. With two
    // groups, index 2 finds nothing, and a negative index is answered with S_FALSE as well, not
    // with an argument error.
    const struct {
        LONG index;
        bool header;
        const wchar_t* found;
    } kCases[] = {{0, true, L"A2"},  {1, true, L"A3"},  {0, false, L"A6"}, {1, false, L"A5"},
                  {2, true, nullptr}, {2, false, nullptr}, {-1, true, nullptr}, {-1, false, nullptr}};
    for (const auto& c : kCases) {
        CComPtr<ITVOArea> area;
        const HRESULT hr = c.header ? d->get_GroupHeaderArea(c.index, &area) : d->get_GroupFooterArea(c.index, &area);
        EXPECT_EQ(hr, c.found ? S_OK : S_FALSE) << c.index << c.header;
        // EXPECT_STREQ takes two null pointers as equal, but a null and an empty string as
        // different. The rows without a result thus also demand that no name comes back.
        EXPECT_STREQ(NameOf(area), c.found) << c.index << c.header;
    }
    EXPECT_EQ(d->get_GroupHeaderArea(0, nullptr), E_POINTER);
    // Nine areas put the middle at position 4, which is the detail, so the group areas on both
    // sides do not disturb the lookup.
    CComPtr<ITVOArea> detail;
    EXPECT_EQ(d->get_DetailArea(&detail), S_OK);
    EXPECT_STREQ(NameOf(detail), L"A4");
}

// A NULL item (an area element of another class read back) is passed over, not called.
TEST_F(ReportDefinitionTest, LookupsPassOverNullItems) {
    CComPtr<ITVOReportDefinition> d = NewDefinition({1, 4});
    CComPtr<ITVOAreas> areas = AreasOf(d);
    // The list becomes NULL, A0, A1, NULL. The names were given at creation and do not follow the
    // shift, so the detail is still called A1 although it now stands at position 2. The count of
    // four is even, which makes the detail getter search from the start and meet the NULL first.
    EXPECT_EQ(areas->Insert(Index(0), nullptr), S_OK);
    EXPECT_EQ(areas->Add(nullptr), S_OK);
    CComPtr<ITVOArea> area;
    EXPECT_EQ(d->get_DetailArea(&area), S_OK);
    EXPECT_STREQ(NameOf(area), L"A1");
    // The pointer has to be emptied before it is handed out again. It would otherwise still hold
    // the detail, and CComPtr's address operator expects an empty pointer.
    area.Release();
    // No area of this kind exists, so the search has to get past the NULL items at both ends
    // before it can answer S_FALSE.
    EXPECT_EQ(d->get_ReportFooterArea(&area), S_FALSE);
    EXPECT_EQ(d->get_GroupFooterArea(0, &area), S_FALSE);
    CComPtr<ITVOSection> section;
    EXPECT_EQ(d->FindSectionByName(CComBSTR(L"none"), &section), S_FALSE);
}

// ---------------------------------------------------------------- name searches

TEST_F(ReportDefinitionTest, FindSectionByNameIgnoresCaseAndNeverFindsAnUnnamedSection) {
    CComPtr<ITVOReportDefinition> d = NewDefinition({1, 4, 8});
    CComPtr<ITVOAreas> areas = AreasOf(d);
    CComPtr<ITVOArea> detail;
    ASSERT_EQ(areas->get_Item(Index(1), &detail), S_OK);
    // Two sections have names that differ only in case. Both match a search for either spelling,
    // and the expected result is the one added first, even when the text searched for is exactly
    // the later name.
    CComPtr<ITVOSection> unnamed = NewSection(), details = NewSection(L"Details"), later = NewSection(L"details");
    EXPECT_EQ(SectionsOf(detail)->Add(unnamed), S_OK);
    EXPECT_EQ(SectionsOf(detail)->Add(details), S_OK);
    EXPECT_EQ(SectionsOf(detail)->Add(later), S_OK);
    CComPtr<ITVOSection> empty = NewSection(L"");
    CComPtr<ITVOArea> footer;
    ASSERT_EQ(areas->get_Item(Index(2), &footer), S_OK);
    // This section has an empty name, while the one in the detail area has no name at all. The
    // unnamed one stands earlier, so a search for the empty string that returned it would show
    // that the two states had been mixed up.
    EXPECT_EQ(SectionsOf(footer)->Add(empty), S_OK);

    const struct {
        const wchar_t* name;
        ITVOSection* found;
    } kCases[] = {{L"DETAILS", details}, {L"details", details}, {L"Detail", nullptr}, {L"", empty}};
    for (const auto& c : kCases) {
        CComPtr<ITVOSection> got;
        EXPECT_EQ(d->FindSectionByName(CComBSTR(c.name), &got), c.found ? S_OK : S_FALSE) << Narrow(c.name);
        // Raw pointers are compared, so the search must return the stored section itself and not a
        // copy. The table holds plain pointers, which stay valid because the smart pointers above
        // own the sections until the test ends.
        EXPECT_EQ(got.p, c.found) << Narrow(c.name);
    }
    CComPtr<ITVOSection> got;
    EXPECT_EQ(d->FindSectionByName(nullptr, &got), E_INVALIDARG);
    EXPECT_EQ(d->FindSectionByName(CComBSTR(L"Details"), nullptr), E_POINTER);
}

TEST_F(ReportDefinitionTest, SearchesLeaveTheSectionCollectionsTheyPassCreated) {
    CComPtr<ITVOReportDefinition> d = NewDefinition({1, 8});
    CComPtr<ITVOAreas> areas = AreasOf(d);
    for (LONG i = 0; i < 2; ++i) {
        CComPtr<ITVOArea> area;
        ASSERT_EQ(areas->get_Item(Index(i), &area), S_OK);
        // The saved form is read because asking the area for its sections would create the
        // collection under test. An empty type means that the area has none yet.
        EXPECT_EQ(ChildType(Saved(area), L"Sections"), L"");
    }
    CComPtr<ITVOSection> got;
    // The name matches nothing, so the search has to visit both areas and ask each for its
    // sections. That request creates the missing collections, which changes the saved XML of the
    // areas although the caller only searched.
    EXPECT_EQ(d->FindSectionByName(CComBSTR(L"nothing"), &got), S_FALSE);
    for (LONG i = 0; i < 2; ++i) {
        CComPtr<ITVOArea> area;
        ASSERT_EQ(areas->get_Item(Index(i), &area), S_OK);
        EXPECT_EQ(ChildType(Saved(area), L"Sections"), L"VireoRuvozov.Sections");
    }
}

TEST_F(ReportDefinitionTest, FailingCallInASearchIsReportedAtItsStep) {
    CComPtr<ITVOReportDefinition> d = NewDefinition({1});
    // The area was built without a sections collection, so the search must create one and fails
    // there. Had the area already held its sections, revoking the class would have no effect on
    // this search.
    Revoke(CLSID_Sections);
    SetErrorInfo(0, nullptr);
    CComPtr<ITVOSection> got;
    const HRESULT hr = d->FindSectionByName(CComBSTR(L"x"), &got);
    EXPECT_TRUE(FAILED(hr));
    EXPECT_FALSE(got);
    ErrorReport r = TakeErrorReport();
    ASSERT_TRUE(r.present);
    EXPECT_EQ(r.hr, hr);
    EXPECT_EQ(r.FileTitle(), L"koreportdefinition");
    EXPECT_EQ(r.line, 246);
    EXPECT_TRUE(r.hasInner);  // the area's own report of the failed creation

    CComPtr<ITVOReportObject> object;
    // The object search runs into the same failed creation and returns the same code, but reports
    // it from its own line. The two numbers show which search failed.
    EXPECT_EQ(d->FindObjectByName(CComBSTR(L"x"), &object), hr);
    r = TakeErrorReport();
    EXPECT_EQ(r.line, 304);
}

// ---------------------------------------------------------------- settings and their texts

TEST_F(ReportDefinitionTest, StyleIsWrittenAsTagAndChartSuffixAndReadAsFlagList) {
    // The setter stores the number unchanged; only saving reduces it to text. The low byte chooses
    // the tag and bit 0x100 adds the suffix. For 0x10A the low byte is 10, which has no tag, so it
    // is written as None,WithChart and read back as 255 + 256 = 511. For 0x203 the bit 0x200 has
    // no text and is lost, which leaves 3.
    const struct {
        LONG style;
        const wchar_t* text;
        LONG readBack;
    } kSaved[] = {{3, L"Table", 3},
                  {0, L"Standard", 0},
                  {255, L"None", 255},
                  {0x100, L"Standard,WithChart", 256},
                  {0x10A, L"None,WithChart", 511},
                  {0x103, L"Table,WithChart", 259},
                  {0x203, L"Table", 3},
                  {42, L"None", 255}};
    for (const auto& c : kSaved) {
        CComPtr<ITVOReportDefinition> d = NewEmptyDefinition();
        EXPECT_EQ(d->put_RuvozoVtyle(VoRuvozoVtyleEnum(c.style)), S_OK);
        EXPECT_EQ(StyleOf(d), c.style);
        CComPtr<IXMLDOMElement> root = Saved(d);
        EXPECT_EQ(ChildText(root, L"RuvozoVtyle"), c.text) << c.style;
        CComPtr<ITVOReportDefinition> viaDom = NewEmptyDefinition();
        ASSERT_EQ(LoadFrom(viaDom, Parse(XmlOf(root))), S_OK);
        EXPECT_EQ(StyleOf(viaDom), c.readBack) << c.style;

        const std::wstring xml = SaxSave(d);
        EXPECT_NE(xml.find(std::wstring(L"<RuvozoVtyle>") + c.text + L"</RuvozoVtyle>"), std::wstring::npos)
            << Narrow(xml);
        CComPtr<ITVOReportDefinition> viaSax = NewEmptyDefinition();
        ASSERT_EQ(SaxLoad(xml, viaSax), S_OK);
        EXPECT_EQ(StyleOf(viaSax), c.readBack) << c.style;
    }

    // Reading splits the text at commas and accepts a space after one: Table, WithChart gives 3 +
    // 256 = 259. Unknown names are dropped as long as a known one remains, and if none does the
    // result is 255. Names are case-sensitive, so table in lower case counts as unknown.
    const struct {
        const wchar_t* body;
        LONG style;
    } kRead[] = {{L"<RuvozoVtyle>Table, WithChart</RuvozoVtyle>", 259},
                 {L"<RuvozoVtyle>Bogus</RuvozoVtyle>", 255},
                 {L"<RuvozoVtyle>Table,Bogus</RuvozoVtyle>", 3},
                 {L"<RuvozoVtyle>table</RuvozoVtyle>", 255},
                 {L"<RuvozoVtyle></RuvozoVtyle>", 255},
                 {L"", 255}};
    for (const auto& c : kRead) {
        CComPtr<ITVOReportDefinition> d = NewEmptyDefinition();
        // A style other than the default is set first. The rows that expect 255 then prove that
        // loading wrote the default, since a style left alone would still be the shade value.
        EXPECT_EQ(d->put_RuvozoVtyle(voRuvozoVtyleShade), S_OK);
        ASSERT_EQ(LoadFrom(d, Parse(std::wstring(L"<Root>") + c.body + L"</Root>")), S_OK);
        EXPECT_EQ(StyleOf(d), c.style) << Narrow(c.body);
        // The SAX path sets only what arrives: without the element the style stays.
        CComPtr<ITVOReportDefinition> viaSax = NewEmptyDefinition();
        EXPECT_EQ(viaSax->put_RuvozoVtyle(voRuvozoVtyleShade), S_OK);
        ASSERT_EQ(SaxLoad(std::wstring(L"<Object type=\"VireoRuvozov.ReportDefinition\" version=\"2\">") + c.body +
                              L"</Object>",
                          viaSax),
                  S_OK);
        // An empty body string marks the row without the element. Only that row differs between
        // the paths. An element that is present but empty does arrive, and it resets the style to
        // 255.
        EXPECT_EQ(StyleOf(viaSax), *c.body ? c.style : LONG(voRuvozoVtyleShade)) << Narrow(c.body);
    }
}

TEST_F(ReportDefinitionTest, FlagAndKindWithoutTagSaveTheDefaultTag) {
    // In the second row neither 7 nor 9 has a tag. The setters accept both, saving writes the
    // default tags, and loading therefore gives 0 and 0: the stored numbers do not survive the
    // round trip.
    const struct {
        LONG flag, kind;
        const wchar_t* flagText;
        const wchar_t* kindText;
        LONG flagRead, kindRead;
    } kCases[] = {{1, 2, L"True", L"MultiColumnReport", 1, 2},
                  {7, 9, L"False", L"ColumnarReport", 0, 0},
                  {0, 1, L"False", L"LabelReport", 0, 1}};
    for (const auto& c : kCases) {
        CComPtr<ITVOReportDefinition> d = NewEmptyDefinition();
        EXPECT_EQ(d->put_RptrReportFlag(VoRptrReportFlagEnum(c.flag)), S_OK);
        EXPECT_EQ(d->put_ReportKind(VoReportKindEnum(c.kind)), S_OK);
        CComPtr<IXMLDOMElement> root = Saved(d);
        // The child elements have a fixed order. Areas is written even though this definition
        // never had a collection, so the mere presence of the element says nothing about whether
        // one is held.
        EXPECT_EQ(ChildNames(root),
                  (std::vector<std::wstring>{L"Areas", L"RuvozoVtyle", L"RptrReportFlag", L"ReportKind"}));
        EXPECT_EQ(ChildText(root, L"RptrReportFlag"), c.flagText);
        EXPECT_EQ(ChildText(root, L"ReportKind"), c.kindText);
        for (bool dom : {true, false}) {
            CComPtr<ITVOReportDefinition> loaded = NewEmptyDefinition();
            ASSERT_EQ(dom ? LoadFrom(loaded, Parse(XmlOf(root))) : SaxLoad(SaxSave(d), loaded), S_OK);
            VoRptrReportFlagEnum flag{};
            VoReportKindEnum kind{};
            EXPECT_EQ(loaded->get_RptrReportFlag(&flag), S_OK);
            EXPECT_EQ(loaded->get_ReportKind(&kind), S_OK);
            EXPECT_EQ(LONG(flag), c.flagRead) << c.flag << dom;
            EXPECT_EQ(LONG(kind), c.kindRead) << c.kind << dom;
        }
    }
}

// A child element that names a class without the member's interface leaves the member empty
// on the DOM path; the SAX path refuses the document.
TEST_F(ReportDefinitionTest, ChildObjectsOfAnotherClassAreNotTaken) {
    const struct {
        const char* what;
        CLSID owner;
        const wchar_t* ownerClass;
        const wchar_t* element;
        const wchar_t* foreignClass;
    } kCases[] = {
        {"definition areas", CLSID_ReportDefinition, L"ReportDefinition", L"Areas", L"Sections"},
        {"area sections", CLSID_Area, L"Area", L"Sections", L"Areas"},
        {"area format", CLSID_MultiColumnArea, L"MultiColumnArea", L"Format", L"SectionFormat"},
        {"section format", CLSID_Section, L"Section", L"Format", L"AreaFormat"},
        {"section objects", CLSID_Section, L"Section", L"Objects", L"Sections"},
    };
    for (const auto& c : kCases) {
        // The owners belong to four different classes, so they are held as IUnknown and one loop
        // can load and save them all.
        CComPtr<IUnknown> owner = Create<IUnknown>(c.owner);
        const std::wstring child = std::wstring(L"<") + c.element + L" xsi:type=\"VireoRuvozov." + c.foreignClass +
                                   L"\" type=\"VireoRuvozov." + c.foreignClass + L"\" version=\"2\"/>";
        ASSERT_EQ(LoadFrom(owner, Parse(L"<Root xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">" + child +
                                        L"</Root>")),
                  S_OK)
            << c.what;
        // The DOM load has already returned S_OK, so the caller is not told that the child was
        // dropped. Only the missing type in the saved form shows it.
        EXPECT_EQ(ChildType(Saved(owner), c.element), L"") << c.what;
        const std::wstring sax = std::wstring(L"<Object type=\"VireoRuvozov.") + c.ownerClass + L"\" version=\"2\">" +
                                 std::wstring(L"<") + c.element + L" type=\"VireoRuvozov." + c.foreignClass +
                                 L"\" version=\"2\" id=\"2\"/></Object>";
        EXPECT_TRUE(FAILED(SaxLoad(sax, owner))) << c.what;
    }
}

// ---------------------------------------------------------------- copy and compare

TEST_F(ReportDefinitionTest, FreshDefinitionsCompareEqualAndThenHoldAreas) {
    CComPtr<ITVOReportDefinition> a = NewEmptyDefinition(), b = NewEmptyDefinition();
    // Comparing is not free of side effects. It fetches the areas of both sides and so creates the
    // missing collections, after which both definitions save differently than before.
    EXPECT_TRUE(Equal<ITVOReportDefinition>(a, b));
    EXPECT_TRUE(HoldsAreas(a));
    EXPECT_TRUE(HoldsAreas(b));

    const struct {
        const char* what;
        void (*change)(ITVOReportDefinition*);
    } kCases[] = {
        {"style", [](ITVOReportDefinition* d) { EXPECT_EQ(d->put_RuvozoVtyle(voRuvozoVtyleTable), S_OK); }},
        {"flag", [](ITVOReportDefinition* d) { EXPECT_EQ(d->put_RptrReportFlag(voRptrReportFlagTrue), S_OK); }},
        {"kind", [](ITVOReportDefinition* d) { EXPECT_EQ(d->put_ReportKind(voReportKindLabelReport), S_OK); }},
        {"one area more", [](ITVOReportDefinition* d) { EXPECT_EQ(AreasOf(d)->Add(NewArea(1)), S_OK); }},
    };
    for (const auto& c : kCases) {
        CComPtr<ITVOReportDefinition> changed = NewEmptyDefinition();
        c.change(changed);
        // Compare runs on one object with the other as its argument, so both directions are tried.
        // Each row changes a single member, and a member left out of the comparison would show up
        // under its label.
        EXPECT_FALSE(Equal<ITVOReportDefinition>(a, changed)) << c.what;
        EXPECT_FALSE(Equal<ITVOReportDefinition>(changed, a)) << c.what;
    }
    com_test::ExpectCompareRefusesNull(a, b);
    EXPECT_EQ(a->CopyTo(nullptr, VARIANT_FALSE), E_POINTER);
}

TEST_F(ReportDefinitionTest, ShallowCopySharesTheAreasDeepCopyClonesThem) {
    CComPtr<ITVOReportDefinition> source = NewDefinition({1, 4, 8});
    EXPECT_EQ(source->put_RuvozoVtyle(VoRuvozoVtyleEnum(0x103)), S_OK);
    EXPECT_EQ(source->put_ReportKind(voReportKindMultiColumnReport), S_OK);
    CComPtr<ITVOAreas> areas = AreasOf(source);
    CComPtr<ITVOArea> first;
    ASSERT_EQ(areas->get_Item(Index(0), &first), S_OK);
    for (VARIANT_BOOL deep : {VARIANT_FALSE, VARIANT_TRUE}) {
        // The target starts with an area of its own, so the test also shows that CopyTo replaces
        // existing contents and does not append to them.
        CComPtr<ITVOReportDefinition> target = NewDefinition({2});
        ASSERT_EQ(source->CopyTo(target, deep), S_OK);
        CComPtr<ITVOAreas> copied = AreasOf(target);
        // A shallow copy must hold the same collection and a deep copy a different one, so the
        // expected answer is the negation of the flag. The same holds for the first area inside
        // it.
        EXPECT_EQ(SameObject(copied, areas), !deep);
        CComPtr<ITVOArea> copiedFirst;
        ASSERT_EQ(copied->get_Item(Index(0), &copiedFirst), S_OK);
        EXPECT_EQ(SameObject(copiedFirst, first), !deep);
        EXPECT_EQ(StyleOf(target), 0x103);
        EXPECT_TRUE(Equal<ITVOReportDefinition>(target, source));
    }
    // A definition without areas clears the target's.
    CComPtr<ITVOReportDefinition> target = NewDefinition({2});
    ASSERT_EQ(NewEmptyDefinition()->CopyTo(target, VARIANT_TRUE), S_OK);
    // The state is read from the saved form, since fetching the areas would create a new empty
    // collection and hide that the copy had removed the old one.
    EXPECT_FALSE(HoldsAreas(target));
}

// Saves into a fresh element and looks at the type of the Areas child. The element is written
// without a type when no collection is held, and the attribute then does not come back as a
// string. Only a string value therefore counts as a collection.
bool HoldsAreas(ITVOReportDefinition* d) {
    CComPtr<IXMLDOMElement> root = NewRoot();
    EXPECT_EQ(PersistOf(d)->Save(root, FALSE, nullptr), S_OK);
    auto areas = Children(root, L"Areas");
    if (areas.empty()) return false;
    CComVariant type;
    areas[0]->getAttribute(CComBSTR(L"xsi:type"), &type);
    return type.vt == VT_BSTR;
}

}  // namespace
}  // namespace definition_test
