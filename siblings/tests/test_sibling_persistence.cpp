// The sibling classes on the DOM path: saved into an element, loaded into a new object created
// through the runtime, in memory and through text, equal to what was saved; shared references
// stay shared; passwords are written only scrambled.
#include "persist/persistcontext.h"
#include "persist/saxpersist.h"
#include "platform/xmldom.h"

#include <vector>
#include "sibling_test_support.h"
#include "xml_test_helpers.h"

namespace {

const ::testing::Environment* const g_modules = ::testing::AddGlobalTestEnvironment(new SiblingModules);

using xml_test::NewRoot;
using xml_test::XmlOf;

CComPtr<IXMLDOMElement> ThroughText(IXMLDOMElement* element) { return xml_test::Parse(XmlOf(element)); }

CComPtr<PersistenceContext> NewContext() {
    CComPtr<PersistObjectFactory> factory;
    EXPECT_EQ(CreatePersistObjectFactory(nullptr, &factory), S_OK);
    CComPtr<PersistenceContext> context;
    EXPECT_EQ(CreatePersistenceContext(0, factory, &context), S_OK);
    return context;
}

CComPtr<IXMLDOMElement> Save(IUnknown* object) {
    CComQIPtr<ISPersistXml> persist(object);
    EXPECT_TRUE(persist);
    CComPtr<IXMLDOMElement> root = NewRoot();
    if (persist) {
        EXPECT_EQ(persist->Save(root, TRUE, NewContext()), S_OK);
    }
    return root;
}

// A new object of clsid loaded from element, asked for I.
template <class I>
CComPtr<I> Load(REFCLSID clsid, IXMLDOMElement* element) {
    CComPtr<I> object = Create<I>(clsid);
    CComQIPtr<ISPersistXml> persist(object.p);
    EXPECT_TRUE(persist);
    if (persist) {
        EXPECT_EQ(persist->Load(element, NewContext()), S_OK);
    }
    return object;
}

template <class I>
bool Equal(I* a, I* b) {
    VARIANT_BOOL equal = VARIANT_FALSE;
    EXPECT_EQ(a->Equals(b, &equal), S_OK);
    return equal != VARIANT_FALSE;
}

CComPtr<ITVOField> MakeField(REFCLSID clsid, const wchar_t* name) {
    CComPtr<ITVOField> f = Create<ITVOField>(clsid);
    f->put_Name(CComBSTR(name));
    return f;
}

// A data definition with an item of every class that it holds.
CComPtr<ITVODataDefinition> FullDefinition() {
    CComPtr<ITVODataDefinition> d = Create<ITVODataDefinition>(CLSID_DataDefinition);
    CComPtr<ITVOFields> formulas, parameters, summaries, totals;
    CComPtr<ITVOGroups> groups;
    CComPtr<ITVOSorts> sorts;
    d->get_FormulaFields(&formulas), d->get_ParameterFields(&parameters), d->get_SummaryFields(&summaries);
    d->get_RunningTotalFields(&totals), d->get_Groups(&groups), d->get_Sorts(&sorts);

    CComPtr<ITVOField> column = MakeField(CLSID_DatabaseField, L"Amount");
    CComQIPtr<ITVODatabaseField>(column.p)->put_TableName(CComBSTR(L"Orders"));
    CComPtr<ITVOField> formula = MakeField(CLSID_FormulaField, L"Double");
    CComQIPtr<ITVOFormulaField> f(formula.p);
    f->put_Text(CComBSTR(L"{Orders.Amount} * 2 < 10 & \"x\""));
    f->put_Syntax(voFormulaSyntaxBasic);
    formulas->Add(formula);

    CComPtr<ITVOGroup> group = Create<ITVOGroup>(CLSID_Group);
    group->put_ConditionField(column);
    CComPtr<IDispatch> options;
    group->get_Options(&options);
    CComPtr<ITVOGroupOptionItems> optionItems;
    CComQIPtr<ITVOGroupOptions>(options.p)->get_GroupOptionItems(&optionItems);
    CComPtr<ITVOGroupOptionItem> optionItem = Create<ITVOGroupOptionItem>(CLSID_GroupOptionItem);
    optionItems->Add(optionItem);
    groups->Add(group);
    CComPtr<ITVOGroup> bare = Create<ITVOGroup>(CLSID_Group);
    bare->putref_Options(nullptr);
    groups->Add(bare);

    CComPtr<ITVOField> summary = MakeField(CLSID_SummaryField, L"Sum");
    CComQIPtr<ITVOSummaryField> s(summary.p);
    s->put_SummarizedField(column);
    s->put_Group(group);
    summaries->Add(summary);
    summaries->Add(nullptr);

    CComPtr<ITVOField> parameter = MakeField(CLSID_ParameterField, L"Limit");
    CComQIPtr<ITVOParameterField>(parameter.p)->put_ReferencedField(summary);
    parameters->Add(parameter);
    CComPtr<ITVOField> total = MakeField(CLSID_RunningTotalField, L"Running");
    CComQIPtr<ITVORunningTotalField>(total.p)->put_SummarizedField(MakeField(CLSID_SpecialField, L"Page"));
    CComQIPtr<ITVORunningTotalField>(total.p)->put_SecondField(MakeField(CLSID_GroupNameField, L"Name1"));
    totals->Add(total);

    CComPtr<ITVOSort> sort = Create<ITVOSort>(CLSID_Sort);
    sort->put_Field(summary);
    sort->put_Direction(voSortDirectionTopNPercentage);
    sorts->Add(sort);

    CComPtr<ITVOFilter> filter;
    d->get_GroupFilter(&filter);
    filter->put_FreeFormText(CComBSTR(L"free"));
    filter->put_FormulaText(CComBSTR(L"formula"));
    CComPtr<ITVOFilterItems> items;
    filter->get_FilterItems(&items);
    CComPtr<ITVOFilterItem> item = Create<ITVOFilterItem>(CLSID_FilterItem);
    item->put_Field(parameter);
    items->Add(CComPtr<ITVOFilterElement>(item.p));
    return d;
}

struct PersistCase {
    const wchar_t* coclass;
    CLSID clsid;
};
const PersistCase kPersistCases[] = {
        {L"PropertyBag", CLSID_PropertyBag},   {L"Database", CLSID_Database},
        {L"DataDefinition", CLSID_DataDefinition}, {L"SummaryInfo", CLSID_SummaryInfo},
        {L"HistoryInfos", CLSID_HistoryInfos}, {L"Fields", CLSID_Fields},
        {L"Table", CLSID_Table},               {L"Group", CLSID_Group},
        {L"Sort", CLSID_Sort},                 {L"Filter", CLSID_Filter},
        {L"GroupPath", CLSID_GroupPath},       {L"DatabaseLogOnInfos", CLSID_DatabaseLogOnInfos},
        {L"CubeViewDocument", CLSID_CubeViewDocument}, {L"StorageObject", CLSID_StorageObject},
};

// The SAX path: the object written as text and created again from it by its class name.
std::wstring SaxSave(IUnknown* object) {
    CComBSTR xml;
    EXPECT_EQ(SaxSaveObject(object, nullptr, NewContext(), &xml), S_OK);
    return Text(xml);
}
template <class I>
CComPtr<I> SaxLoad(const std::wstring& xml) {
    CComPtr<PersistObjectFactory> factory;
    EXPECT_EQ(CreatePersistObjectFactory(nullptr, &factory), S_OK);
    CComPtr<I> object;
    EXPECT_EQ(SaxLoadObject(xml.c_str(), NewContext(), factory, ::uuidof<I>(), reinterpret_cast<void**>(&object)),
              S_OK)
        << Text(CComBSTR(xml.c_str()));
    return object;
}

TEST(SiblingPersistence, EveryClassLoadsBackEqualAndNamesItsType) {
    for (const PersistCase& c : kPersistCases) {
        SCOPED_TRACE(Text(CComBSTR(c.coclass)));
        CComPtr<ITVOObject> object = Create<ITVOObject>(c.clsid);
        CComQIPtr<ISPersistXml> persist(object.p);
        ASSERT_TRUE(persist);
        CComBSTR name;
        EXPECT_EQ(persist->GetClassName(&name), S_OK);
        EXPECT_EQ(Text(name), std::wstring(L"VireoRuvozov.") + c.coclass);
        CComPtr<IXMLDOMElement> saved = Save(object);
        const CComPtr<IXMLDOMElement> elements[] = {saved, ThroughText(saved)};
        for (IXMLDOMElement* element : elements) {
            CComPtr<ITVOObject> loaded = Load<ITVOObject>(c.clsid, element);
            EXPECT_TRUE(Equal<ITVOObject>(loaded, object));
        }
    }
}

TEST(SiblingPersistence, EveryClassLoadsBackEqualOnTheSaxPath) {
    for (const PersistCase& c : kPersistCases) {
        SCOPED_TRACE(Text(CComBSTR(c.coclass)));
        CComPtr<ITVOObject> object = Create<ITVOObject>(c.clsid);
        const std::wstring xml = SaxSave(object);
        EXPECT_NE(xml.find(std::wstring(L"VireoRuvozov.") + c.coclass), std::wstring::npos);
        CComPtr<ITVOObject> loaded = SaxLoad<ITVOObject>(xml);
        ASSERT_TRUE(loaded);
        EXPECT_TRUE(Equal<ITVOObject>(loaded, object));
    }
}

TEST(SiblingPersistence, FullDataDefinitionLoadsBackEqualWithSharedReferences) {
    CComPtr<ITVODataDefinition> definition = FullDefinition();
    CComPtr<IXMLDOMElement> saved = Save(definition);
    const CComPtr<IXMLDOMElement> elements[] = {saved, ThroughText(saved)};
    std::vector<CComPtr<ITVODataDefinition>> loadedDefinitions;
    for (IXMLDOMElement* element : elements)
        loadedDefinitions.push_back(Load<ITVODataDefinition>(CLSID_DataDefinition, element));
    loadedDefinitions.push_back(SaxLoad<ITVODataDefinition>(SaxSave(definition)));
    for (ITVODataDefinition* loaded : loadedDefinitions) {
        ASSERT_TRUE(loaded);
        EXPECT_TRUE(Equal<ITVODataDefinition>(loaded, definition));

        CComPtr<ITVOFields> summaries;
        CComPtr<ITVOGroups> groups;
        CComPtr<ITVOSorts> sorts;
        loaded->get_SummaryFields(&summaries), loaded->get_Groups(&groups), loaded->get_Sorts(&sorts);
        CComPtr<ITVOField> summary, sorted;
        summaries->get_Item(0, &summary);
        CComPtr<ITVOSort> sort;
        sorts->get_Item(0, &sort);
        sort->get_Field(&sorted);
        EXPECT_EQ(Identity(sorted), Identity(summary)) << "one summary field, referred to twice";
        CComPtr<ITVOGroup> group, summaryGroup;
        groups->get_Item(0, &group);
        CComQIPtr<ITVOSummaryField>(summary.p)->get_Group(&summaryGroup);
        EXPECT_EQ(Identity(summaryGroup), Identity(group));
        CComPtr<ITVOField> missing;
        EXPECT_EQ(summaries->get_Item(1, &missing), S_OK);
        EXPECT_EQ(missing, nullptr) << "a NULL item stays NULL";
        CComPtr<ITVOGroup> bare;
        groups->get_Item(1, &bare);
        CComPtr<IDispatch> options;
        EXPECT_EQ(bare->get_Options(&options), S_OK);
        EXPECT_EQ(options, nullptr) << "options set to none stay none";
    }
}

// The names of the child elements in document order.
std::vector<std::wstring> ChildNames(IXMLDOMNode* node) {
    std::vector<std::wstring> names;
    CComPtr<IXMLDOMNode> child;
    node->get_firstChild(&child);
    while (child) {
        CComQIPtr<IXMLDOMElement> element(child.p);
        if (element) {
            CComBSTR tag;
            element->get_tagName(&tag);
            names.push_back(Text(tag));
        }
        CComPtr<IXMLDOMNode> next;
        child->get_nextSibling(&next);
        child = next;
    }
    return names;
}

// Where each path puts the members: a collection's items stand directly in its element on the
// DOM path and inside "Items" on the SAX path; a field's name comes before its own members; a
// group's options that were never made are left out of the DOM text, while the SAX text says
// whether options were set.
TEST(SiblingPersistence, EachPathPutsTheMembersInItsPlaces) {
    CComPtr<ITVOField> column = MakeField(CLSID_DatabaseField, L"Amount");
    CComQIPtr<ITVODatabaseField>(column.p)->put_TableName(CComBSTR(L"Orders"));
    CComPtr<ITVOFields> fields = Create<ITVOFields>(CLSID_Fields);
    fields->Add(column);
    fields->Add(nullptr);
    CComPtr<ITVOField> formula = MakeField(CLSID_FormulaField, L"Double");
    CComQIPtr<ITVOFormulaField>(formula.p)->put_Text(CComBSTR(L"1"));
    CComPtr<ITVOField> total = MakeField(CLSID_RunningTotalField, L"Running");
    CComPtr<ITVOGroup> unmade = Create<ITVOGroup>(CLSID_Group);
    CComPtr<ITVOGroup> none = Create<ITVOGroup>(CLSID_Group);
    none->putref_Options(nullptr);

    const struct {
        const char* what;
        IUnknown* object;
        std::vector<std::wstring> dom;
        std::vector<std::wstring> sax;  // in this order
    } kCases[] = {
        {"collection", fields, {L"Item", L"Item"},
         {L"<Items>", L"<Item type=\"VireoRuvozov.DatabaseField\"", L"<Name>Amount</Name>",
          L"<TableName>Orders</TableName>", L"<Item nil=\"true\"/>", L"</Items>"}},
        {"formula field", formula, {L"Name", L"Text", L"Syntax"}, {L"<Name>Double</Name>", L"<Text>1</Text>", L"<Syntax>"}},
        {"running total", total, {L"Name", L"SummarizedField", L"SecondField"},
         {L"<Name>Running</Name>", L"<SummarizedField nil=\"true\"/>", L"<SecondField nil=\"true\"/>"}},
        {"group, options never made", unmade, {L"ConditionField"},
         {L"<ConditionField nil=\"true\"/>", L"<Options nil=\"true\"/>", L"<OptionsSet>false</OptionsSet>"}},
        {"group, options set to none", none, {L"ConditionField", L"Options"},
         {L"<ConditionField nil=\"true\"/>", L"<Options nil=\"true\"/>", L"<OptionsSet>true</OptionsSet>"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ChildNames(Save(c.object)), c.dom);
        const std::wstring sax = SaxSave(c.object);
        size_t at = 0;
        for (const std::wstring& piece : c.sax) {
            at = sax.find(piece, at);
            ASSERT_NE(at, std::wstring::npos) << Text(CComBSTR(piece.c_str())) << " in " << Text(CComBSTR(sax.c_str()));
        }
    }
}

TEST(SiblingPersistence, PasswordsAreWrittenOnlyScrambled) {
    const wchar_t* passwords[] = {L"s3cret-Pw", L"p\u00e4ss w\u00f6rd <&>", L""};
    for (const wchar_t* password : passwords) {
        CComPtr<ITVODatabaseLogOnInfos> logOn = Create<ITVODatabaseLogOnInfos>(CLSID_DatabaseLogOnInfos);
        logOn->put_UserName(CComBSTR(L"reporter"));
        logOn->put_Password(CComBSTR(password));
        CComPtr<IXMLDOMElement> saved = Save(logOn);
        const std::wstring xml = XmlOf(saved);
        EXPECT_NE(xml.find(L"reporter"), std::wstring::npos) << "the user name is plain";
        if (*password) {
            EXPECT_EQ(xml.find(password), std::wstring::npos) << "the password is in clear";
        }
        EXPECT_NE(xml.find(L"EncrAlgo"), std::wstring::npos);
        CComPtr<ITVODatabaseLogOnInfos> loaded = Load<ITVODatabaseLogOnInfos>(CLSID_DatabaseLogOnInfos, ThroughText(saved));
        CComBSTR back;
        loaded->get_Password(&back);
        EXPECT_EQ(Text(back), password);

        const std::wstring sax = SaxSave(logOn);
        EXPECT_NE(sax.find(L"reporter"), std::wstring::npos);
        if (*password) {
            EXPECT_EQ(sax.find(password), std::wstring::npos) << "the password is in clear on the SAX path";
        }
        CComPtr<ITVODatabaseLogOnInfos> saxLoaded = SaxLoad<ITVODatabaseLogOnInfos>(sax);
        ASSERT_TRUE(saxLoaded);
        CComBSTR saxBack;
        saxLoaded->get_Password(&saxBack);
        EXPECT_EQ(Text(saxBack), password);
    }
}


using ATL::CComVariant;

// ---------------------------------------------------------------- content of the holders' objects

CComPtr<ITVOPropertyBag> Bag(std::initializer_list<std::pair<const wchar_t*, CComVariant>> values) {
    CComPtr<ITVOPropertyBag> bag = Create<ITVOPropertyBag>(CLSID_PropertyBag);
    for (const auto& [name, value] : values) EXPECT_EQ(bag->put_Item(CComBSTR(name), value), S_OK);
    return bag;
}

CComPtr<ITVOGroupPath> Path(std::initializer_list<const wchar_t*> names) {
    CComPtr<ITVOGroupPath> path = Create<ITVOGroupPath>(CLSID_GroupPath);
    for (const wchar_t* name : names) EXPECT_EQ(path->Add(CComBSTR(name)), S_OK);
    return path;
}

CComPtr<ITVOObject> AsObject(IUnknown* p) {
    CComQIPtr<ITVOObject> object(p);
    EXPECT_TRUE(object);
    return CComPtr<ITVOObject>(object.p);
}

TEST(SiblingContent, PropertyBagHoldsValuesUnderNamesInNameOrder) {
    CComPtr<ITVOPropertyBag> bag = Bag({{L"Zoom", CComVariant(LONG(150))}, {L"Charts", CComVariant(true)}});
    EXPECT_EQ(bag->put_Item(CComBSTR(L"Zoom"), CComVariant(L"fit")), S_OK) << "a later value replaces";
    LONG count = 0;
    EXPECT_EQ(bag->get_Count(&count), S_OK);
    EXPECT_EQ(count, 2);
    CComBSTR first, second, none(L"stale");
    EXPECT_EQ(bag->get_Name(0, &first), S_OK);
    EXPECT_EQ(bag->get_Name(1, &second), S_OK);
    EXPECT_EQ(Text(first), L"Charts");
    EXPECT_EQ(Text(second), L"Zoom");
    for (LONG bad : {-1L, 2L}) {
        BSTR out = SysAllocString(L"x");
        BSTR held = out;
        EXPECT_EQ(bag->get_Name(bad, &out), DISP_E_BADINDEX);
        EXPECT_EQ(out, nullptr);
        SysFreeString(held);
    }
    CComVariant zoom;
    EXPECT_EQ(bag->get_Item(CComBSTR(L"Zoom"), &zoom), S_OK);
    EXPECT_EQ(zoom.vt, VT_BSTR);
    EXPECT_EQ(Text(zoom.bstrVal), L"fit");
    CComVariant missing(7L);
    missing.Clear();
    EXPECT_EQ(bag->get_Item(CComBSTR(L"zoom"), &missing), S_FALSE) << "names are case-sensitive";
    EXPECT_EQ(missing.vt, VT_EMPTY);

    // Only values both paths can write are taken.
    CComVariant object(static_cast<IUnknown*>(bag.p));
    EXPECT_EQ(bag->put_Item(CComBSTR(L"Self"), object), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(bag->Remove(CComBSTR(L"Zoom")), S_OK);
    EXPECT_EQ(bag->Remove(CComBSTR(L"Zoom")), S_FALSE);
    EXPECT_EQ(bag->RemoveAll(), S_OK);
    EXPECT_EQ(bag->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(bag->get_Count(nullptr), E_POINTER);
    EXPECT_EQ(bag->get_Item(CComBSTR(L"Zoom"), nullptr), E_POINTER);
}

TEST(SiblingContent, GroupPathHoldsTheGroupNamesInOrder) {
    CComPtr<ITVOGroupPath> path = Path({L"Country", L"Region", L"City"});
    LONG count = 0;
    EXPECT_EQ(path->get_Count(&count), S_OK);
    EXPECT_EQ(count, 3);
    CComBSTR name;
    EXPECT_EQ(path->get_GroupName(1, &name), S_OK);
    EXPECT_EQ(Text(name), L"Region");
    BSTR out = nullptr;
    EXPECT_EQ(path->get_GroupName(3, &out), DISP_E_BADINDEX);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(path->get_GroupName(0, nullptr), E_POINTER);
    EXPECT_EQ(path->RemoveAll(), S_OK);
    EXPECT_EQ(path->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
}

// Copies and compares see the content: what differs, what a copy (deep or shallow) carries over,
// and that a clone is an object of its own.
TEST(SiblingContent, CopiesAndComparesOfBagsAndPathsGoByContent) {
    const struct {
        const char* what;
        CComPtr<ITVOObject> a, b;
        bool equal;
    } kCases[] = {
        {"same bag values", AsObject(Bag({{L"A", CComVariant(LONG(1))}})), AsObject(Bag({{L"A", CComVariant(1.0)}})), true},
        {"other bag value", AsObject(Bag({{L"A", CComVariant(LONG(1))}})), AsObject(Bag({{L"A", CComVariant(LONG(2))}})), false},
        {"other bag name", AsObject(Bag({{L"A", CComVariant(LONG(1))}})), AsObject(Bag({{L"a", CComVariant(LONG(1))}})), false},
        {"one more bag value", AsObject(Bag({{L"A", CComVariant(LONG(1))}})), AsObject(Bag({{L"A", CComVariant(LONG(1))}, {L"B", CComVariant()}})),
         false},
        {"same path", AsObject(Path({L"Country", L"Region"})), AsObject(Path({L"Country", L"Region"})), true},
        {"path in other order", AsObject(Path({L"Country", L"Region"})), AsObject(Path({L"Region", L"Country"})), false},
        {"path in other case", AsObject(Path({L"Country"})), AsObject(Path({L"country"})), false},
        {"shorter path", AsObject(Path({L"Country", L"Region"})), AsObject(Path({L"Country"})), false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Equal<ITVOObject>(c.a, c.b), c.equal);
        EXPECT_EQ(Equal<ITVOObject>(c.b, c.a), c.equal);
        for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
            CComPtr<ITVOObject> clone;
            ASSERT_EQ(c.b->Clone(deep, &clone), S_OK);
            ASSERT_EQ(c.a->CopyTo(clone, deep), S_OK);
            EXPECT_TRUE(Equal<ITVOObject>(clone, c.a));
            EXPECT_NE(Identity(clone), Identity(c.a));
        }
    }
}

TEST(SiblingContent, BagsAndPathsLoadBackEqualOnBothPaths) {
    SYSTEMTIME when{2024, 3, 0, 5, 14, 7, 9, 0};
    DATE date = 0;
    ASSERT_TRUE(SystemTimeToVariantTime(&when, &date));
    CComVariant dateValue(date, VT_DATE);
    const CComPtr<ITVOObject> objects[] = {
        AsObject(Bag({{L"Zoom", CComVariant(LONG(150))},
             {L"Title", CComVariant(L"Orders <&> \u00e4")},
             {L"Ratio", CComVariant(0.25)},
             {L"Charts", CComVariant(true)},
             {L"When", dateValue}})),
        AsObject(Path({L"Country", L"Region & City", L""})),
    };
    for (ITVOObject* object : objects) {
        CComPtr<IXMLDOMElement> saved = Save(object);
        CComPtr<ITVOObject> domLoaded = Load<ITVOObject>(CLSID_PropertyBag, ThroughText(saved));
        CComQIPtr<ITVOPropertyBag> isBag(object);
        if (!isBag) domLoaded = Load<ITVOObject>(CLSID_GroupPath, ThroughText(saved));
        EXPECT_TRUE(Equal<ITVOObject>(domLoaded, object)) << Text(CComBSTR(XmlOf(saved).c_str()));
        const std::wstring sax = SaxSave(object);
        CComPtr<ITVOObject> saxLoaded = SaxLoad<ITVOObject>(sax);
        ASSERT_TRUE(saxLoaded);
        EXPECT_TRUE(Equal<ITVOObject>(saxLoaded, object)) << Text(CComBSTR(sax.c_str()));
        // Across: the SAX copy on the DOM path.
        CComPtr<ITVOObject> across =
            Load<ITVOObject>(isBag ? CLSID_PropertyBag : CLSID_GroupPath, ThroughText(Save(saxLoaded)));
        EXPECT_TRUE(Equal<ITVOObject>(across, object));
    }
    // The element names of each path.
    CComPtr<IXMLDOMElement> bag = Save(Bag({{L"Zoom", CComVariant(LONG(150))}}));
    EXPECT_NE(XmlOf(bag).find(L"<Property><Name>Zoom</Name><Value VariantType=\"Integer\">150</Value></Property>"),
              std::wstring::npos)
        << Text(CComBSTR(XmlOf(bag).c_str()));
    EXPECT_NE(SaxSave(Path({L"Country"})).find(L"<GroupName>Country</GroupName>"), std::wstring::npos);
}

}  // namespace
