// The chart definition and the cross-tab chart definition: the shared part with its field lists
// created on first get, the cross-tab members and their defaults, the compare that is not
// symmetric between the two classes, and both persistence paths.
#include "chart_test_support.h"

namespace chart_test {
namespace {

using Definition = ITVOChartDefinition;
using CrossTab = ITVOCrossTabChartDefinition;
using FieldsGet = HRESULT (STDMETHODCALLTYPE Definition::*)(ITVOFields**);
using FieldsPut = HRESULT (STDMETHODCALLTYPE Definition::*)(ITVOFields*);

// One row for each field list of the shared part, so that a test can run the same steps on both.
// The name is the element the list is saved under, and the member pointers belong to the base
// interface, so a cross-tab definition has to be passed through AsDefinition first.
const struct {
    const wchar_t* name;
    FieldsGet get;
    FieldsPut put;
} kLists[] = {
    {L"ConditionFields", &Definition::get_ConditionFields, &Definition::put_ConditionFields},
    {L"DataFields", &Definition::get_DataFields, &Definition::put_DataFields},
};

// Makes and fills both kinds of definition for the tests below. The helpers use EXPECT rather than
// ASSERT because they return values, and a fatal assertion is allowed only in a function returning
// void.
class ChartDefinitionTest : public ChartTest {
protected:
    CComPtr<Definition> NewDefinition() { return New<Definition>(CLSID_ChartDefinition); }
    CComPtr<CrossTab> NewCrossTab() { return New<CrossTab>(CLSID_CrossTabChartDefinition); }
    // A plain upcast that takes its own reference. It lets the cross-tab definition go where the
    // shared getters, compares and copies are called.
    static CComPtr<Definition> AsDefinition(CrossTab* c) { return CComPtr<Definition>(c); }

    // Builds a new list with one database field for each name, in the order given. Two calls with
    // the same names give separate objects with equal content, so definitions filled alike compare
    // equal by value and not because they share a list.
    CComPtr<ITVOFields> FieldsNamed(std::initializer_list<const wchar_t*> names) {
        CComPtr<ITVOFields> fields = New<ITVOFields>(CLSID_Fields);
        for (const wchar_t* n : names) {
            CComPtr<ITVOField> f = New<ITVOField>(CLSID_DatabaseField);
            EXPECT_EQ(f->put_Name(CComBSTR(n)), S_OK);
            EXPECT_EQ(fields->Add(f), S_OK);
        }
        return fields;
    }
    // A template so that it takes either interface. D is deduced from a raw pointer, which is why
    // callers pass the .p of their smart pointer.
    template <class D>
    void Fill(D* d, VoChartTypeEnum type) {
        EXPECT_EQ(d->put_ChartType(type), S_OK);
        EXPECT_EQ(d->put_ConditionFields(FieldsNamed({L"Region"})), S_OK);
        EXPECT_EQ(d->put_DataFields(FieldsNamed({L"Sales", L"Costs"})), S_OK);
    }
    // Each member is moved away from its default: the type from Group, the name from empty, the
    // orientation from NoData and the summary index from -1. A test can then tell a value that was
    // kept from one that was reset.
    CComPtr<CrossTab> PopulatedCrossTab() {
        CComPtr<CrossTab> c = NewCrossTab();
        Fill(c.p, voChartTypeCrossTab);
        EXPECT_EQ(c->put_CrossTabObjectName(CComBSTR(L"CrossTab1")), S_OK);
        EXPECT_EQ(c->put_CrossTabChartOrientation(voCrossTabChartOrientationMixedColumnRow), S_OK);
        EXPECT_EQ(c->put_SummaryFieldIndex(2), S_OK);
        return c;
    }
    static VoChartTypeEnum TypeOf(Definition* d) {
        // -9 is not a value the tests expect, so a getter that succeeds without writing is
        // noticed.
        VoChartTypeEnum t = VoChartTypeEnum(-9);
        EXPECT_EQ(d->get_ChartType(&t), S_OK);
        return t;
    }
    // The three members that the cross-tab class adds to the shared part. The chart type is not
    // among them and is read with TypeOf.
    struct CrossTabValues {
        std::wstring name;
        VoCrossTabChartOrientationEnum orientation;
        LONG summary;
    };
    static CrossTabValues ValuesOf(CrossTab* c) {
        CrossTabValues v{};
        CComBSTR name;
        EXPECT_EQ(c->get_CrossTabObjectName(&name), S_OK);
        v.name = Text(name);
        EXPECT_EQ(c->get_CrossTabChartOrientation(&v.orientation), S_OK);
        EXPECT_EQ(c->get_SummaryFieldIndex(&v.summary), S_OK);
        return v;
    }
};

// Checks a new object of each class before a list getter has been called. The order matters, since
// a get would create the list and the empty saved children could no longer be seen.
TEST_F(ChartDefinitionTest, NewDefinitionsAnswerTheirDefaultsAndClasses) {
    CComPtr<Definition> d = NewDefinition();
    ASSERT_TRUE(d);
    com_test::ExpectClassName(d, L"VireoRuvozov.ChartDefinition");
    EXPECT_EQ(SupportedIIDs(d), (std::vector<IID>{IID_ITVOChartDefinition, IID_IDispatch, IID_IVOSAXEventHandler,
                                                  IID_IVOXmlSerialize, IID_ISPersistXml, IID_IMarshal, IID_ITVOObject}));
    EXPECT_EQ(TypeOf(d), voChartTypeGroup);
    EXPECT_EQ(d->get_ChartType(nullptr), E_POINTER);

    CComPtr<CrossTab> c = NewCrossTab();
    ASSERT_TRUE(c);
    com_test::ExpectClassName(c, L"VireoRuvozov.CrossTabChartDefinition");
    // The cross-tab class answers the same interfaces as the plain one and adds its own, so
    // callers that know just the chart definition can use it as well.
    EXPECT_EQ(SupportedIIDs(c),
              (std::vector<IID>{IID_ITVOChartDefinition, IID_ITVOCrossTabChartDefinition, IID_IDispatch,
                                IID_IVOSAXEventHandler, IID_IVOXmlSerialize, IID_ISPersistXml, IID_IMarshal,
                                IID_ITVOObject}));
    EXPECT_EQ(TypeOf(AsDefinition(c)), voChartTypeGroup);
    CComBSTR name;
    EXPECT_EQ(c->get_CrossTabObjectName(&name), S_OK);
    EXPECT_TRUE(name.m_str != nullptr);  // allocated empty, not NULL
    EXPECT_EQ(name.Length(), 0u);
    const CrossTabValues v = ValuesOf(c);
    EXPECT_EQ(v.orientation, voCrossTabChartOrientationNoData);
    EXPECT_EQ(v.summary, -1);
    EXPECT_EQ(c->get_CrossTabObjectName(nullptr), E_POINTER);
    EXPECT_EQ(c->get_CrossTabChartOrientation(nullptr), E_POINTER);
    EXPECT_EQ(c->get_SummaryFieldIndex(nullptr), E_POINTER);
    // Neither class offers ISupportErrorInfo, although a failing list getter does leave an error
    // report. Saving does not create the lists: both are still empty in the output.
    for (IUnknown* o : {static_cast<IUnknown*>(d.p), static_cast<IUnknown*>(c.p)}) {
        CComPtr<IUnknown> none;
        EXPECT_EQ(o->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&none)), E_NOINTERFACE);
        for (const auto& l : kLists) EXPECT_EQ(SavedChild(o, l.name), L"");
    }

    // Any value is stored.
    EXPECT_EQ(d->put_ChartType(VoChartTypeEnum(42)), S_OK);
    // 42 comes back unchanged, so the setter does not check against the enum. The same goes for
    // orientation 99 below.
    EXPECT_EQ(TypeOf(d), VoChartTypeEnum(42));
    EXPECT_EQ(c->put_SummaryFieldIndex(-100), S_OK);
    EXPECT_EQ(c->put_CrossTabChartOrientation(VoCrossTabChartOrientationEnum(99)), S_OK);
    EXPECT_EQ(ValuesOf(c).orientation, VoCrossTabChartOrientationEnum(99));

    // CLSIDFromProgID looks in the registry, so the module must be registered first. The loop uses
    // EXPECT so that a wrong ProgID does not skip the unregistering at the end.
    ASSERT_EQ(ModuleFunction("DllRegisterServer")(), S_OK);
    for (const auto& [progId, clsid] : {std::pair{L"VireoRuvozov.ChartDefinition", &CLSID_ChartDefinition},
                                        std::pair{L"VireoRuvozov.CrossTabChartDefinition", &CLSID_CrossTabChartDefinition}}) {
        CLSID found = GUID_NULL;
        EXPECT_EQ(CLSIDFromProgID(progId, &found), S_OK);
        EXPECT_EQ(found, *clsid);
    }
    EXPECT_EQ(ModuleFunction("DllUnregisterServer")(), S_OK);
}

// The getter creates its list before it looks at the out pointer. A call with NULL fails with
// E_POINTER and still leaves a list behind, which the save then shows.
TEST_F(ChartDefinitionTest, FieldListsAreCreatedOnFirstGetEvenForANullOut) {
    for (bool crossTab : {false, true}) {
        for (const auto& l : kLists) {
            // A new definition for each list, so that nothing created in an earlier round can be
            // mistaken for the result of this get.
            CComPtr<Definition> d = crossTab ? AsDefinition(NewCrossTab()) : NewDefinition();
            EXPECT_EQ((d->*l.get)(nullptr), E_POINTER);
            EXPECT_EQ(SavedChild(d, l.name), L"VireoRuvozov.Fields") << Narrow(l.name);
            ExpectChildKeptReplacedAndRemade(d.p, l.get, l.put, CLSID_Fields);
        }
    }
}

// "<text of hr> - Fields" from the class's own file; the list stays NULL.
TEST_F(ChartDefinitionTest, FailedFieldListIsReportedWithTheClassFile) {
    // Both definitions are made before the Fields class is withdrawn; after that, a list getter
    // has to fail when it tries to create its list.
    CComPtr<Definition> plain = NewDefinition();
    CComPtr<Definition> crossTab = AsDefinition(NewCrossTab());
    Withdraw(CLSID_Fields);
    const struct {
        Definition* d;
        const wchar_t* file;
    } kCases[] = {{plain, L"kochartdefinition"}, {crossTab, L"kocrosstabchartdefinition"}};
    for (const auto& c : kCases) {
        for (const auto& l : kLists) {
            // Clears the thread's error object, so that the report read below can only come from
            // this call and not from the previous round.
            SetErrorInfo(0, nullptr);
            CComPtr<ITVOFields> fields;
            const HRESULT hr = (c.d->*l.get)(&fields);
            EXPECT_TRUE(FAILED(hr));
            EXPECT_FALSE(fields);
            const ErrorReport r = TakeErrorReport();
            EXPECT_TRUE(EndsWith(r.description, L" - Fields")) << Narrow(r.description);
            // The getter belongs to the shared part, yet the report names the file of the concrete
            // class: the same call gives a different file for the plain and the cross-tab
            // definition.
            EXPECT_EQ(r.FileTitle(), c.file);
            EXPECT_EQ(SavedChild(c.d, l.name), L"");
        }
    }
}

// The object on the left decides what is compared. A plain definition looks at the shared part
// alone, while a cross-tab definition also needs its own members on the other side, so swapping
// the two can change the answer.
TEST_F(ChartDefinitionTest, CompareIsNotSymmetricBetweenTheClasses) {
    CComPtr<Definition> a = NewDefinition(), b = NewDefinition();
    EXPECT_TRUE(EqualObjects(a, b));
    for (const auto& l : kLists) {
        // Comparing is not free of effects: it goes through the lists on both sides, so two new
        // definitions that had none now hold an empty one each.
        EXPECT_EQ(SavedChild(a, l.name), L"VireoRuvozov.Fields");
        EXPECT_EQ(SavedChild(b, l.name), L"VireoRuvozov.Fields");
    }

    // Each row changes one member of the shared part. The type goes from Detail to OLAP, the
    // condition field gets another name, and the data list loses its second field.
    const struct {
        const char* what;
        std::function<void(Definition*)> change;
    } kChanges[] = {
        {"chart type", [](Definition* d) { d->put_ChartType(voChartTypeOLAP); }},
        {"condition fields", [this](Definition* d) { d->put_ConditionFields(FieldsNamed({L"Other"})); }},
        {"data fields", [this](Definition* d) { d->put_DataFields(FieldsNamed({L"Sales"})); }},
    };
    for (const auto& c : kChanges) {
        // A new pair for each row, checked as equal before the change, so that a difference
        // afterwards is due to that one change.
        CComPtr<Definition> l = NewDefinition(), r = NewDefinition();
        Fill(l.p, voChartTypeDetail);
        Fill(r.p, voChartTypeDetail);
        EXPECT_TRUE(EqualObjects(l, r)) << c.what;
        c.change(r);
        EXPECT_FALSE(EqualObjects(l, r)) << c.what;
        EXPECT_FALSE(EqualObjects(r, l)) << c.what;
    }

    // Both have the type CrossTab and lists with the same names, so the shared parts agree. From
    // the plain side that is enough; from the cross-tab side the other object is not of its class
    // and the answer is false.
    CComPtr<Definition> plain = NewDefinition();
    CComPtr<CrossTab> crossTab = PopulatedCrossTab();
    Fill(plain.p, voChartTypeCrossTab);
    EXPECT_TRUE(EqualObjects(plain, AsDefinition(crossTab)));
    EXPECT_FALSE(EqualObjects(AsDefinition(crossTab), plain));

    // Between two cross-tab definitions the answer is the same in both directions. The last row
    // changes nothing and is the control: two separately filled objects are equal, so the other
    // rows fail through their change alone. The name is compared with regard to case.
    const struct {
        const char* what;
        std::function<void(CrossTab*)> change;
        bool equal;
    } kCrossTabChanges[] = {
        {"name differs in case", [](CrossTab* c) { c->put_CrossTabObjectName(CComBSTR(L"crosstab1")); }, false},
        {"summary index", [](CrossTab* c) { c->put_SummaryFieldIndex(3); }, false},
        {"orientation", [](CrossTab* c) { c->put_CrossTabChartOrientation(voCrossTabChartOrientationFirstRow); }, false},
        {"shared part", [](CrossTab* c) { c->put_ChartType(voChartTypeGroup); }, false},
        {"nothing", [](CrossTab*) {}, true},
    };
    for (const auto& c : kCrossTabChanges) {
        CComPtr<CrossTab> l = PopulatedCrossTab(), r = PopulatedCrossTab();
        c.change(r);
        EXPECT_EQ(EqualObjects(AsDefinition(l), AsDefinition(r)), c.equal) << c.what;
        EXPECT_EQ(EqualObjects(AsDefinition(r), AsDefinition(l)), c.equal) << c.what;
    }
    // NULL and an empty name are equal.
    CComPtr<CrossTab> nullName = NewCrossTab();
    ASSERT_EQ(nullName->put_CrossTabObjectName(nullptr), S_OK);
    EXPECT_TRUE(EqualObjects(AsDefinition(nullName), AsDefinition(NewCrossTab())));
    com_test::ExpectCompareRefusesNull(a, b);
}

// A copy follows the same rule as the compare. The source's class decides what is written: a plain
// source needs just the shared interface on its target, a cross-tab source needs the cross-tab
// one.
TEST_F(ChartDefinitionTest, CopiesAcrossTheClassesGoThroughTheSharedPart) {
    // A chart definition copied onto a cross-tab chart definition sets the shared part only.
    CComPtr<Definition> plain = NewDefinition();
    Fill(plain.p, voChartTypeDetail);
    CComPtr<CrossTab> target = PopulatedCrossTab();
    ASSERT_EQ(plain->CopyTo(AsDefinition(target), VARIANT_TRUE), S_OK);
    EXPECT_EQ(TypeOf(AsDefinition(target)), voChartTypeDetail);
    // The plain definition stands on the left on purpose. The other way round the compare would be
    // false, however complete the copy was.
    EXPECT_TRUE(EqualObjects(plain, AsDefinition(target)));
    const CrossTabValues v = ValuesOf(target);
    EXPECT_EQ(v.name, L"CrossTab1");
    EXPECT_EQ(v.orientation, voCrossTabChartOrientationMixedColumnRow);
    EXPECT_EQ(v.summary, 2);

    // The other way round is refused before anything changes.
    CComPtr<Definition> untouched = NewDefinition();
    // The missing interface is found before the first member is written, so the target keeps the
    // type Group and has no lists, instead of ending up with half of the source.
    EXPECT_EQ(AsDefinition(PopulatedCrossTab())->CopyTo(untouched, VARIANT_TRUE), E_NOINTERFACE);
    EXPECT_EQ(TypeOf(untouched), voChartTypeGroup);
    EXPECT_EQ(SavedChild(untouched, L"DataFields"), L"");
}

TEST_F(ChartDefinitionTest, ShallowCopySharesTheListsDeepCopyClonesThemAndCloneKeepsTheClass) {
    CComPtr<CrossTab> source = PopulatedCrossTab();
    // Held across both rounds to compare identity: a shallow clone must return this very list, a
    // deep one another list of the same two fields.
    CComPtr<ITVOFields> data = ChildOf(AsDefinition(source).p, &Definition::get_DataFields);
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        CComPtr<Definition> clone;
        ASSERT_EQ(AsDefinition(source)->Clone(deep, &clone), S_OK);
        CComPtr<CrossTab> asCrossTab;
        // Clone hands back the base interface. Asking for the cross-tab interface shows that the
        // clone was made from the source's own class and not as a plain definition.
        ASSERT_EQ(clone->QueryInterface(IID_ITVOCrossTabChartDefinition, reinterpret_cast<void**>(&asCrossTab)), S_OK);
        EXPECT_TRUE(EqualObjects(clone, AsDefinition(source)));
        CComPtr<ITVOFields> cloned = ChildOf(clone.p, &Definition::get_DataFields);
        EXPECT_EQ(cloned == data, deep == VARIANT_FALSE);
        EXPECT_EQ(com_test::CountOf(cloned), 2);
        const CrossTabValues v = ValuesOf(asCrossTab);
        EXPECT_EQ(v.name, L"CrossTab1");
        EXPECT_EQ(v.summary, 2);
    }
    // A definition without lists takes the target's away.
    CComPtr<Definition> target = NewDefinition();
    Fill(target.p, voChartTypeDetail);
    // The copy does not create the lists of the source. It carries their absence over, and the
    // filled target loses both of its own.
    ASSERT_EQ(NewDefinition()->CopyTo(target, VARIANT_TRUE), S_OK);
    for (const auto& l : kLists) EXPECT_EQ(SavedChild(target, l.name), L"");
}

// On this path a load resets most of what the document lacks. That differs from the SAX path,
// which the next test covers.
TEST_F(ChartDefinitionTest, DomPathWritesTheMembersInOrder) {
    CComPtr<Definition> plain = NewDefinition();
    Fill(plain.p, voChartTypeOLAP);
    CComPtr<IXMLDOMElement> root = Saved(plain);
    EXPECT_EQ(VersionOf(root), L"2");
    EXPECT_EQ(ChildNames(root), (std::vector<std::wstring>{L"ChartType", L"ConditionFields", L"DataFields"}));
    EXPECT_EQ(ChildText(root, L"ChartType"), L"OLAP");
    CComPtr<Definition> loadedPlain = NewDefinition();
    // The saved element is turned into text and parsed again, so the load sees what a reader of
    // the stored document would see and not the nodes that were just built.
    ASSERT_EQ(LoadFrom(loadedPlain, Parse(XmlOf(root))), S_OK);
    EXPECT_TRUE(EqualObjects(loadedPlain, plain));

    CComPtr<CrossTab> crossTab = PopulatedCrossTab();
    root = Saved(crossTab);
    // The shared members come first and the cross-tab ones after them. The orientation is saved as
    // ChartOrientation, which is not the name of its property.
    EXPECT_EQ(ChildNames(root),
              (std::vector<std::wstring>{L"ChartType", L"ConditionFields", L"DataFields", L"ChartOrientation",
                                         L"CrossTabObjectName", L"SummaryFieldIndex"}));
    EXPECT_EQ(ChildText(root, L"ChartOrientation"), L"MixedColumnRow");
    EXPECT_EQ(ChildText(root, L"ChartType"), L"CrossTab");
    CComPtr<CrossTab> loaded = NewCrossTab();
    ASSERT_EQ(LoadFrom(loaded, Parse(XmlOf(root))), S_OK);
    EXPECT_TRUE(EqualObjects(AsDefinition(loaded), AsDefinition(crossTab)));

    // Missing elements: the summary index becomes 0, the orientation and the type stay, the
    // name becomes empty and the lists NULL.
    const struct {
        // The body to load and the two values expected after it. An unknown orientation tag does
        // not fail the load: with firstRow the old MixedColumnRow stays, and the summary index 4
        // from the same body is still read.
        const char* what;
        const wchar_t* body;
        VoCrossTabChartOrientationEnum orientation;
        LONG summary;
    } kLoads[] = {
        {"nothing", L"", voCrossTabChartOrientationMixedColumnRow, 0},
        {"unknown tag", L"<ChartOrientation>firstRow</ChartOrientation><SummaryFieldIndex>4</SummaryFieldIndex>",
         voCrossTabChartOrientationMixedColumnRow, 4},
        {"a tag", L"<ChartOrientation>BothColumns</ChartOrientation>", voCrossTabChartOrientationBothColumns, 0},
    };
    for (const auto& c : kLoads) {
        // Loading into a filled object makes the resets visible. The summary index falls from 2 to
        // 0, not to the -1 of a new object, and the name and lists go, while the type stays
        // CrossTab.
        CComPtr<CrossTab> t = PopulatedCrossTab();
        ASSERT_EQ(LoadFrom(t, Element(c.body)), S_OK) << c.what;
        const CrossTabValues v = ValuesOf(t);
        EXPECT_EQ(v.orientation, c.orientation) << c.what;
        EXPECT_EQ(v.summary, c.summary) << c.what;
        EXPECT_EQ(v.name, L"") << c.what;
        EXPECT_EQ(TypeOf(AsDefinition(t)), voChartTypeCrossTab) << c.what;
        for (const auto& l : kLists) EXPECT_EQ(SavedChild(t, l.name), L"") << c.what;
    }
}

TEST_F(ChartDefinitionTest, SaxPathCarriesBothClassesAndKeepsWhatDoesNotArrive) {
    CComPtr<CrossTab> crossTab = PopulatedCrossTab();
    CComPtr<CrossTab> loaded = NewCrossTab();
    ASSERT_EQ(SaxCopy(crossTab, loaded), S_OK);
    EXPECT_TRUE(EqualObjects(AsDefinition(loaded), AsDefinition(crossTab)));
    // Two fields, Sales and Costs, must arrive. The count guards against a compare that would be
    // satisfied by two equally empty lists.
    EXPECT_EQ(com_test::CountOf(ChildOf(AsDefinition(loaded).p, &Definition::get_DataFields)), 2);

    CComPtr<Definition> plain = NewDefinition();
    Fill(plain.p, voChartTypeDetail);
    CComPtr<Definition> loadedPlain = NewDefinition();
    ASSERT_EQ(SaxCopy(plain, loadedPlain), S_OK);
    EXPECT_TRUE(EqualObjects(loadedPlain, plain));

    // One element arrives and changes one member, the summary index from 2 to 9. Name and
    // orientation keep their values, where a DOM load of the same body would have emptied the
    // name.
    CComPtr<CrossTab> kept = PopulatedCrossTab();
    ASSERT_EQ(SaxLoad(SaxText(L"CrossTabChartDefinition", L"<SummaryFieldIndex>9</SummaryFieldIndex>"), kept), S_OK);
    const CrossTabValues v = ValuesOf(kept);
    EXPECT_EQ(v.summary, 9);
    EXPECT_EQ(v.name, L"CrossTab1");
    EXPECT_EQ(v.orientation, voCrossTabChartOrientationMixedColumnRow);
}

}  // namespace
}  // namespace chart_test
