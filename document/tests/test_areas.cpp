// Areas, multi-column areas and the areas collection: lazily created children, the one-sided
// equality between the two area classes, the kind encoding and both persistence paths.
#include "definition_test_support.h"

namespace definition_test {
namespace {

using AreaTest = DefinitionTest;

// Asking for the format is not neutral: get_Format creates a missing one, so an area that has
// passed through here holds a format and saves it. Tests that check for an untouched area must not
// call this first.
CComPtr<ITVOAreaFormat> FormatOf(ITVOArea* a) {
    CComPtr<ITVOAreaFormat> f;
    EXPECT_EQ(a->get_Format(&f), S_OK);
    return f;
}

// The kind starts at zero, which is also the kind of a new area, so only the check on the result
// tells a failed getter from a real 0. The cast lets tests compare with plain integers.
LONG KindOf(ITVOArea* a) {
    VoAreaSectionKindEnum kind{};
    EXPECT_EQ(a->get_Kind(&kind), S_OK);
    return LONG(kind);
}

// Filled by position as gap, height, width, the order in which NewMultiColumnArea takes them after
// the kind: (1, 7, 8, 9) reads back as {7, 8, 9}. The defaulted comparison covers all three.
struct Measures {
    LONG gap, height, width;
    bool operator==(const Measures&) const = default;
};
Measures MeasuresOf(ITVOMultiColumnArea* a) {
    Measures m{};
    EXPECT_EQ(a->get_HorizontalGap(&m.gap), S_OK);
    EXPECT_EQ(a->get_DetailHeight(&m.height), S_OK);
    EXPECT_EQ(a->get_DetailWidth(&m.width), S_OK);
    return m;
}

// A plain upcast, with no QueryInterface, for helpers such as KindOf and Equal<ITVOArea> that work
// on the base interface. The returned pointer holds a reference until the end of the caller's full
// expression.
CComPtr<ITVOArea> AsArea(ITVOMultiColumnArea* a) { return CComPtr<ITVOArea>(a); }

// Items are added in the order given, so the first stands at index 0. Callers may pass temporaries
// such as NewArea(1), because these live until the whole calling expression ends, after the last
// Add.
CComPtr<ITVOAreas> Collection(std::initializer_list<ITVOArea*> items) {
    CComPtr<ITVOAreas> c = DefinitionTest::Create<ITVOAreas>(CLSID_Areas);
    for (ITVOArea* item : items) EXPECT_EQ(c->Add(item), S_OK);
    return c;
}

// ---------------------------------------------------------------- members

TEST_F(AreaTest, BothAreaClassesAnswerTheirInterfacesInOrder) {
    CComPtr<ITVOArea> area = Create<ITVOArea>(CLSID_Area);
    CComPtr<ITVOMultiColumnArea> columns = Create<ITVOMultiColumnArea>(CLSID_MultiColumnArea);
    ASSERT_TRUE(area && columns);
    // The vectors are compared element by element, so the order is checked as well as the set: the
    // plain area starts with its own interface, the multi-column area with IDispatch.
    EXPECT_EQ(SupportedIIDs(area), (std::vector<IID>{IID_ITVOArea, IID_IDispatch, IID_IVOSAXEventHandler,
                                                     IID_IVOXmlSerialize, IID_ISPersistXml, IID_IMarshal,
                                                     IID_ITVOObject}));
    EXPECT_EQ(SupportedIIDs(columns),
              (std::vector<IID>{IID_IDispatch, IID_ITVOMultiColumnArea, IID_ITVOArea, IID_IVOSAXEventHandler,
                                IID_IVOXmlSerialize, IID_ISPersistXml, IID_IMarshal, IID_ITVOObject}));
    CComPtr<ITVOArea> asArea;
    ASSERT_EQ(columns->QueryInterface(IID_ITVOArea, reinterpret_cast<void**>(&asArea)), S_OK);
    // QueryInterface and a static upcast must give the same address, so AsArea can stand in for a
    // query.
    EXPECT_EQ(static_cast<ITVOArea*>(columns.p), asArea.p);  // one interface pointer for both
    CComPtr<ITVOMultiColumnArea> none;
    EXPECT_EQ(area->QueryInterface(IID_ITVOMultiColumnArea, reinterpret_cast<void**>(&none)), E_NOINTERFACE);

    const struct {
        ITVOArea* area;
        const wchar_t* className;
    } kCases[] = {{area, L"VireoRuvozov.Area"}, {columns, L"VireoRuvozov.MultiColumnArea"}};
    for (const auto& c : kCases) {
        com_test::ExpectClassName(c.area, c.className);
        // Kind 0 means no kind has been set. The name of a new area is a NULL string, not an empty
        // one, which is why the raw pointer is checked below.
        EXPECT_EQ(KindOf(c.area), 0);
        CComBSTR areaName;
        EXPECT_EQ(c.area->get_Name(&areaName), S_OK);
        EXPECT_EQ(areaName.m_str, nullptr);
        EXPECT_EQ(c.area->get_Name(nullptr), E_POINTER);
        EXPECT_EQ(c.area->get_Kind(nullptr), E_POINTER);
        for (auto reserved : {&ITVOArea::reserved0, &ITVOArea::reserved5, &ITVOArea::reserved9})
            EXPECT_EQ((c.area->*reserved)(), S_OK);
        CComPtr<IVOXmlSerialize> serialize;
        ASSERT_EQ(c.area->QueryInterface(IID_IVOXmlSerialize, reinterpret_cast<void**>(&serialize)), S_OK);
        // A missing argument gives E_FAIL here, while the getters above answer E_POINTER.
        EXPECT_EQ(serialize->DeclareNamespaces(nullptr), E_FAIL);
    }
    EXPECT_EQ(MeasuresOf(columns), (Measures{0, 0, 0}));
}

TEST_F(AreaTest, ChildrenAreCreatedOnFirstGetEvenForANullOut) {
    CComPtr<ITVOArea> a = Create<ITVOArea>(CLSID_Area);
    // Both calls are refused, yet each creates its child before it returns E_POINTER. The save
    // below shows the two children, although no getter has succeeded by then.
    EXPECT_EQ(a->get_Sections(nullptr), E_POINTER);
    EXPECT_EQ(a->get_Format(nullptr), E_POINTER);
    // Saving is used to look inside because SectionsOf or FormatOf would create a missing child
    // and so hide whether the refused calls had done it.
    CComPtr<IXMLDOMElement> root = Saved(a);
    EXPECT_EQ(ChildType(root, L"Sections"), L"VireoRuvozov.Sections");
    EXPECT_EQ(ChildType(root, L"Format"), L"VireoRuvozov.AreaFormat");
    CComPtr<ITVOSections> sections = SectionsOf(a);
    EXPECT_EQ(CountOf(sections.p), 0);
    EXPECT_EQ(SectionsOf(a), sections);

    // A group area format is an area format.
    CComPtr<ITVOGroupAreaFormat> group = Create<ITVOGroupAreaFormat>(CLSID_GroupAreaFormat);
    EXPECT_EQ(a->put_Format(group), S_OK);
    EXPECT_TRUE(SameObject(FormatOf(a), group));
    EXPECT_EQ(a->put_Sections(nullptr), S_OK);
    // The old collection is still referenced by the local pointer, so its address cannot be reused
    // and a different pointer proves that a new collection was created after the NULL.
    EXPECT_NE(SectionsOf(a), sections);
}

TEST_F(AreaTest, FailedChildCreationIsReportedWithTheChildsName) {
    // Both classes must report the same file title and the same line value for a given child, so
    // the creation code is shared between them. Changes that move that code have to keep this
    // table in step.
    const struct {
        const CLSID* clsid;
        bool sections;
        const wchar_t* text;
        LONG line;
    } kCases[] = {{&CLSID_Sections, true, L"Sections", 248}, {&CLSID_AreaFormat, false, L"AreaFormat", 314}};
    for (const auto& c : kCases) {
        // The area itself can still be created after this, because it asks for its children only
        // on demand. Sections stays revoked during the second pass, which does not matter there
        // since only the format is requested.
        Revoke(*c.clsid);
        for (CLSID clsid : {CLSID_Area, CLSID_MultiColumnArea}) {
            CComPtr<ITVOArea> a = Create<ITVOArea>(clsid);
            // Clears the thread's error object, so the report taken below can come only from the
            // getter under test and not from an earlier call.
            SetErrorInfo(0, nullptr);
            CComPtr<IUnknown> child;
            // One IUnknown slot serves both getters. It is only tested for NULL and released,
            // which works for an interface pointer of either type.
            const HRESULT hr = c.sections ? a->get_Sections(reinterpret_cast<ITVOSections**>(&child))
                                          : a->get_Format(reinterpret_cast<ITVOAreaFormat**>(&child));
            EXPECT_TRUE(FAILED(hr)) << Narrow(c.text);
            EXPECT_FALSE(child);
            ErrorReport r = TakeErrorReport();
            ASSERT_TRUE(r.present);
            const std::wstring suffix = std::wstring(L" - ") + c.text;
            // Checked first because the subtraction below is unsigned and would wrap for a short
            // text. For Sections the suffix is \" - Sections\", 11 characters, and whatever stands
            // before it is not compared.
            ASSERT_GE(r.description.size(), suffix.size());
            EXPECT_EQ(r.description.substr(r.description.size() - suffix.size()), suffix);
            EXPECT_EQ(r.FileTitle(), L"itvoareaimpl");
            EXPECT_EQ(r.line, c.line);
        }
    }
}

// ---------------------------------------------------------------- copy and compare

TEST_F(AreaTest, FreshAreasCompareEqualAndThenHoldTheirChildren) {
    CComPtr<ITVOArea> a = Create<ITVOArea>(CLSID_Area), b = Create<ITVOArea>(CLSID_Area);
    // Comparing goes through the lazily created children, so both operands hold sections and a
    // format afterwards. Equality therefore changes what a later save writes, which the loop below
    // confirms.
    EXPECT_TRUE(Equal<ITVOArea>(a, b));
    for (ITVOArea* area : {a.p, b.p}) {
        CComPtr<IXMLDOMElement> root = Saved(area);
        EXPECT_EQ(ChildType(root, L"Sections"), L"VireoRuvozov.Sections");
        EXPECT_EQ(ChildType(root, L"Format"), L"VireoRuvozov.AreaFormat");
    }

    CComPtr<ITVOArea> base = NewArea(3, L"Group");
    // Each row differs from the base in one respect only, so a failure names the member that the
    // comparison missed. The lambdas run at once and build areas that need a further call after
    // NewArea.
    const struct {
        const char* what;
        CComPtr<ITVOArea> other;
        bool equal;
    } kCases[] = {
        {"same", NewArea(3, L"Group"), true},
        {"kind", NewArea(5, L"Group"), false},
        {"name in other letter case", NewArea(3, L"group"), false},
        {"one section more",
         [] {
             CComPtr<ITVOArea> x = NewArea(3, L"Group");
             EXPECT_EQ(SectionsOf(x)->Add(NewSection(L"GH")), S_OK);
             return x;
         }(),
         false},
        {"new page after in the format",
         [] {
             CComPtr<ITVOArea> x = NewArea(3, L"Group");
             EXPECT_EQ(FormatOf(x)->put_EnableNewPageAfter(VARIANT_TRUE), S_OK);
             return x;
         }(),
         false},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(Equal<ITVOArea>(base, c.other), c.equal) << c.what;
        // The reverse direction is checked too, because equality between areas need not be
        // symmetric, as the next test shows.
        EXPECT_EQ(Equal<ITVOArea>(c.other, base), c.equal) << c.what;
    }
    // A NULL name and an empty name count as equal, though the getter can tell them apart on a new
    // area.
    EXPECT_TRUE(Equal<ITVOArea>(NewArea(1, nullptr), NewArea(1, L"")));
}

// A plain area looks at the area part only; a multi-column area wants another one.
TEST_F(AreaTest, PlainAndMultiColumnAreasCompareOneSided) {
    CComPtr<ITVOArea> plain = NewArea(4, L"Details");
    CComPtr<ITVOMultiColumnArea> columns = NewMultiColumnArea(4, 10, 20, 30);
    // NewMultiColumnArea leaves the name unset. Without this line the next comparison would fail
    // on the name and say nothing about the two classes.
    EXPECT_EQ(columns->put_Name(CComBSTR(L"Details")), S_OK);
    EXPECT_TRUE(Equal<ITVOArea>(plain, AsArea(columns)));
    // The first operand sets the rule. As a multi-column area it needs measures to compare with,
    // and a plain area has none.
    EXPECT_FALSE(Equal<ITVOArea>(AsArea(columns), plain));

    const struct {
        const char* what;
        Measures measures;
        bool equal;
    } kCases[] = {{"same", {10, 20, 30}, true},
                  {"gap", {11, 20, 30}, false},
                  {"height", {10, 21, 30}, false},
                  {"width", {10, 20, 31}, false}};
    // Starting from 10, 20, 30, each unequal row moves one measure by 1, so a measure left out of
    // the comparison shows up by name.
    for (const auto& c : kCases) {
        CComPtr<ITVOMultiColumnArea> other = NewMultiColumnArea(4, c.measures.gap, c.measures.height, c.measures.width);
        EXPECT_EQ(other->put_Name(CComBSTR(L"Details")), S_OK);
        EXPECT_EQ(Equal<ITVOArea>(AsArea(columns), AsArea(other)), c.equal) << c.what;
    }
    CComPtr<ITVOMultiColumnArea> otherPart = NewMultiColumnArea(4, 10, 20, 30);
    EXPECT_FALSE(Equal<ITVOArea>(AsArea(columns), AsArea(otherPart)));  // no name
}

TEST_F(AreaTest, CopiesBetweenTheTwoClasses) {
    // Plain onto multi-column: the area part; the measures stay.
    CComPtr<ITVOArea> plain = NewArea(5, L"GF");
    // Kind and measures differ from anything the plain area has, so the checks show which part was
    // overwritten (1 becomes 5) and which was kept (7, 8, 9).
    CComPtr<ITVOMultiColumnArea> columns = NewMultiColumnArea(1, 7, 8, 9);
    ASSERT_EQ(plain->CopyTo(AsArea(columns), VARIANT_TRUE), S_OK);
    EXPECT_EQ(KindOf(AsArea(columns)), 5);
    EXPECT_STREQ(NameOf(AsArea(columns)), L"GF");
    EXPECT_EQ(MeasuresOf(columns), (Measures{7, 8, 9}));

    // Multi-column onto plain: refused before anything is copied.
    CComPtr<ITVOArea> target = NewArea(2, L"PH");
    // The source now carries kind 5 and the name GF. Finding 2 and PH still in the target shows
    // that the class check comes before the first member is written.
    EXPECT_EQ(AsArea(columns)->CopyTo(target, VARIANT_TRUE), E_NOINTERFACE);
    EXPECT_EQ(KindOf(target), 2);
    EXPECT_STREQ(NameOf(target), L"PH");

    // Multi-column onto multi-column, shallow and deep; the clone is a multi-column area.
    for (VARIANT_BOOL deep : {VARIANT_FALSE, VARIANT_TRUE}) {
        CComPtr<ITVOSections> sections = SectionsOf(AsArea(columns));
        // The section goes into the same source on each pass, so the deep pass copies one section
        // more than the shallow one.
        EXPECT_EQ(sections->Add(NewSection(L"D")), S_OK);
        CComPtr<ITVOAreaFormat> format = FormatOf(AsArea(columns));
        CComPtr<ITVOMultiColumnArea> copy = NewMultiColumnArea(0);
        ASSERT_EQ(AsArea(columns)->CopyTo(AsArea(copy), deep), S_OK);
        EXPECT_EQ(MeasuresOf(copy), (Measures{7, 8, 9}));
        // VARIANT_FALSE is 0 and VARIANT_TRUE is -1, so !deep is true only for the shallow copy,
        // which must share its children with the source. A deep copy must hold objects of its own.
        EXPECT_EQ(SameObject(SectionsOf(AsArea(copy)), sections), !deep);
        EXPECT_EQ(SameObject(FormatOf(AsArea(copy)), format), !deep);
        EXPECT_TRUE(Equal<ITVOArea>(AsArea(copy), AsArea(columns)));

        CComPtr<ITVOArea> clone;
        ASSERT_EQ(AsArea(columns)->Clone(deep, &clone), S_OK);
        CComPtr<ITVOMultiColumnArea> cloneColumns;
        // Clone returns the base interface, so this query is what proves that the clone has the
        // class of its source.
        ASSERT_EQ(clone->QueryInterface(IID_ITVOMultiColumnArea, reinterpret_cast<void**>(&cloneColumns)), S_OK);
        EXPECT_EQ(MeasuresOf(cloneColumns), (Measures{7, 8, 9}));
        EXPECT_TRUE(Equal<ITVOArea>(clone, AsArea(columns)));
    }
    EXPECT_EQ(plain->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
    VARIANT_BOOL equal = VARIANT_TRUE;
    EXPECT_EQ(AsArea(columns)->Equals(nullptr, &equal), E_POINTER);
}

// ---------------------------------------------------------------- DOM path

TEST_F(AreaTest, DomSaveWritesTheMembersAndTheKind) {
    CComPtr<ITVOArea> a = NewArea(5, L"Group footer");
    CComPtr<IXMLDOMElement> root = Saved(a);
    EXPECT_EQ(VersionOf(root), L"2");
    // The kind is not saved as a number. Kind 5 is split into a pair, Group, and a type, Footer,
    // and both values carry the vos prefix that the root declares.
    EXPECT_EQ(ChildNames(root),
              (std::vector<std::wstring>{L"Sections", L"Name", L"AreaPairType", L"AreaType", L"Format"}));
    EXPECT_EQ(Attribute(root, L"xmlns:vos"), L"urn:vireo-reports:schemas");
    EXPECT_EQ(ChildText(root, L"AreaPairType"), L"vos:Group");
    EXPECT_EQ(ChildText(root, L"AreaType"), L"vos:Footer");
    EXPECT_EQ(ChildType(root, L"Sections"), L"");  // none held yet

    CComPtr<ITVOMultiColumnArea> columns = NewMultiColumnArea(0, -1, 2, 3);
    root = Saved(columns);
    // Kind 0 has no pair or type, so both elements are left out, and with them the vos declaration
    // on the root. The measures follow the elements of the area part.
    EXPECT_EQ(ChildNames(root), (std::vector<std::wstring>{L"Sections", L"Name", L"Format", L"HorizontalGap",
                                                           L"DetailHeight", L"DetailWidth"}));
    EXPECT_EQ(Attribute(root, L"xmlns:vos"), L"(none)");
    EXPECT_EQ(ChildText(root, L"HorizontalGap"), L"-1");
}

TEST_F(AreaTest, DomLoadReadsKindsWithoutRegardToCase) {
    // A kind results only when both texts carry the prefix and form a known pair. Letter case is
    // ignored, so VOS:REPORT with Vos:Header gives 1, while Details with Header, or either half
    // alone, gives 0 without failing the load.
    const struct {
        const wchar_t* pair;
        const wchar_t* type;
        LONG kind;
    } kCases[] = {{L"vos:Report", L"vos:Header", 1}, {L"VOS:REPORT", L"Vos:Header", 1},
                  {L"vos:page", L"vos:footer", 7},   {L"vos:Details", L"vos:Details", 4},
                  {L"Report", L"Header", 0},         {L"vos:Details", L"vos:Header", 0},
                  {nullptr, L"vos:Header", 0},       {L"vos:Group", nullptr, 0}};
    for (const auto& c : kCases) {
        std::wstring xml = L"<Root>";
        if (c.pair) xml += std::wstring(L"<AreaPairType>") + c.pair + L"</AreaPairType>";
        if (c.type) xml += std::wstring(L"<AreaType>") + c.type + L"</AreaType>";
        xml += L"</Root>";
        // The area starts with kind 3 and a name, so 0 and an empty name after loading show that
        // missing elements reset members on this path.
        CComPtr<ITVOArea> a = NewArea(3, L"old");
        ASSERT_EQ(LoadFrom(a, Parse(xml)), S_OK) << Narrow(xml);
        EXPECT_EQ(KindOf(a), c.kind) << Narrow(xml);
        EXPECT_STREQ(NameOf(a), L"");
    }
}

TEST_F(AreaTest, DomRoundTripOfBothClassesWithAGroupFormat) {
    CComPtr<ITVOMultiColumnArea> columns = NewMultiColumnArea(4, 120, 1440, 2880);
    EXPECT_EQ(SectionsOf(AsArea(columns))->Add(NewSection(L"Da", 4)), S_OK);
    CComPtr<ITVOGroupAreaFormat> group = Create<ITVOGroupAreaFormat>(CLSID_GroupAreaFormat);
    EXPECT_EQ(group->put_EnableRepeatGroupHeader(VARIANT_TRUE), S_OK);
    CComPtr<ITVOArea> plain = NewArea(3, L"GH1");
    EXPECT_EQ(plain->put_Format(group), S_OK);

    // The measures start at 1 so that values left over from the target cannot pass for loaded
    // ones.
    CComPtr<ITVOMultiColumnArea> loadedColumns = NewMultiColumnArea(0, 1, 1, 1);
    ASSERT_EQ(DomRoundTrip(columns, loadedColumns), S_OK);
    EXPECT_TRUE(Equal<ITVOArea>(AsArea(loadedColumns), AsArea(columns)));
    EXPECT_EQ(CountOf(SectionsOf(AsArea(loadedColumns)).p), 1);

    CComPtr<ITVOArea> loaded = NewArea(0);
    ASSERT_EQ(DomRoundTrip(plain, loaded), S_OK);
    EXPECT_TRUE(Equal<ITVOArea>(loaded, plain));
    CComPtr<ITVOGroupAreaFormat> loadedGroup;
    // The saved type has to bring back a group format, not just an area format. The flag set to
    // true beforehand shows that the group's own member survived as well.
    ASSERT_EQ(FormatOf(loaded)->QueryInterface(IID_ITVOGroupAreaFormat, reinterpret_cast<void**>(&loadedGroup)), S_OK);
    VARIANT_BOOL repeat = VARIANT_FALSE;
    EXPECT_EQ(loadedGroup->get_EnableRepeatGroupHeader(&repeat), S_OK);
    EXPECT_EQ(repeat, VARIANT_TRUE);

    // Missing measures load as 0.
    ASSERT_EQ(LoadFrom(loadedColumns, Parse(L"<Root><DetailWidth>5</DetailWidth></Root>")), S_OK);
    EXPECT_EQ(MeasuresOf(loadedColumns), (Measures{0, 0, 5}));
}

// ---------------------------------------------------------------- SAX path

TEST_F(AreaTest, SaxRoundTripOfBothClasses) {
    CComPtr<ITVOMultiColumnArea> columns = NewMultiColumnArea(8, 3, 4, 5);
    EXPECT_EQ(columns->put_Name(CComBSTR(L"RF")), S_OK);
    EXPECT_EQ(SectionsOf(AsArea(columns))->Add(NewSection(L"RFa", 8)), S_OK);
    EXPECT_EQ(FormatOf(AsArea(columns))->put_EnableNewPageBefore(VARIANT_TRUE), S_OK);
    const std::wstring xml = SaxSave(columns);
    // The area's own elements, after the sections and what they hold.
    const wchar_t* order[] = {L"</Sections>", L"<Name>", L"<AreaPairType>", L"<AreaType>", L"<Format ",
                              L"<HorizontalGap>", L"<DetailHeight>", L"<DetailWidth>"};
    EXPECT_LT(xml.find(L"<Sections "), xml.find(L"<Section "));
    // The search for the area's own elements begins at the closing Sections tag, so elements of
    // the same name inside a nested section, such as its Name, are not matched.
    const size_t own = xml.find(order[0]);
    ASSERT_NE(own, std::wstring::npos) << Narrow(xml);
    for (size_t i = 1; i < std::size(order); ++i)
        EXPECT_LT(xml.find(order[i - 1], own), xml.find(order[i], own)) << Narrow(order[i]) << " in " << Narrow(xml);
    CComPtr<ITVOMultiColumnArea> loaded = NewMultiColumnArea(0);
    ASSERT_EQ(SaxLoad(xml, loaded), S_OK);
    EXPECT_TRUE(Equal<ITVOArea>(AsArea(loaded), AsArea(columns)));

    CComPtr<ITVOArea> plain = NewArea(2, L"PH");
    CComPtr<ITVOArea> loadedPlain = NewArea(0);
    ASSERT_EQ(SaxLoad(SaxSave(plain), loadedPlain), S_OK);
    EXPECT_TRUE(Equal<ITVOArea>(loadedPlain, plain));

    // Only what arrives is set.
    ASSERT_EQ(SaxLoad(L"<Object type=\"VireoRuvozov.Area\" version=\"2\"><Name>X</Name></Object>", loadedPlain), S_OK);
    // The text holds no pair or type, yet kind 2 from the previous load stays. The DOM path would
    // have reset it to 0, so the two paths treat missing elements differently.
    EXPECT_EQ(KindOf(loadedPlain), 2);
    EXPECT_STREQ(NameOf(loadedPlain), L"X");
}

// ---------------------------------------------------------------- the collection

TEST_F(AreaTest, CollectionNameIndexIsCaseSensitive) {
    CComPtr<ITVOArea> details = NewArea(4, L"Details");
    CComPtr<ITVOAreas> c = Collection({NewArea(1, L"RH"), details});
    EXPECT_EQ(SupportedIIDs(c), (std::vector<IID>{IID_ITVOAreas, IID_IDispatch, IID_IVOSAXEventHandler,
                                                  IID_IVOXmlSerialize, IID_ISPersistXml, IID_ITVOObject,
                                                  IID_IMarshal}));
    CComPtr<ITVOArea> got;
    EXPECT_EQ(c->get_Item(CComVariant(L"Details"), &got), S_OK);
    EXPECT_EQ(got, details);
    // The pointer must be empty before its address is passed again, otherwise the old reference
    // would be overwritten without being released.
    got.Release();
    // A name that is not found gives E_INVALIDARG, while a position out of range gives
    // DISP_E_BADINDEX.
    EXPECT_EQ(c->get_Item(CComVariant(L"details"), &got), E_INVALIDARG);
    EXPECT_EQ(c->get_Item(Index(-1), &got), DISP_E_BADINDEX);
}

TEST_F(AreaTest, CollectionKeepsItsOrderOnBothPaths) {
    CComPtr<ITVOAreas> source =
        Collection({NewArea(1, L"RH"), AsArea(NewMultiColumnArea(4, 1, 2, 3)), NewArea(8, L"RF")});
    CComPtr<IXMLDOMElement> root = Saved(source);
    EXPECT_EQ(ChildNames(root), (std::vector<std::wstring>{L"Area", L"Area", L"Area"}));
    // Every item is written under the element name Area, so only the type attribute tells the
    // loader to create the multi-column class for the middle one.
    EXPECT_EQ(Attribute(Children(root, L"Area")[1], L"xsi:type"), L"VireoRuvozov.MultiColumnArea");

    // Each target starts with one item of its own. A count of 3 after loading, not 4, shows that
    // loading replaces the contents.
    CComPtr<ITVOAreas> viaDom = Collection({NewArea(2)});
    ASSERT_EQ(LoadFrom(viaDom, Parse(XmlOf(root))), S_OK);
    CComPtr<ITVOAreas> viaSax = Collection({NewArea(2)});
    ASSERT_EQ(SaxLoad(SaxSave(source), viaSax), S_OK);
    for (ITVOAreas* loaded : {viaDom.p, viaSax.p}) {
        ASSERT_EQ(CountOf(loaded), 3);
        EXPECT_TRUE(Equal<ITVOAreas>(loaded, source));
        CComPtr<ITVOArea> middle;
        EXPECT_EQ(loaded->get_Item(Index(1), &middle), S_OK);
        CComPtr<ITVOMultiColumnArea> columns;
        // The query confirms that the middle item kept its class, and with it its place, on both
        // paths.
        EXPECT_EQ(middle->QueryInterface(IID_ITVOMultiColumnArea, reinterpret_cast<void**>(&columns)), S_OK);
    }
}

}  // namespace
}  // namespace definition_test
