// Re-binding a data-definition copy: every reference of the copy points into the copy (its own
// collections, the tables of the target database, its own groups) with the names and kinds of
// the source's references.
#include <set>

#include "com_test_helpers.h"
#include "fieldutil.h"
#include "platform/errorinfo.h"
#include "sibling_test_support.h"

namespace {

const ::testing::Environment* const g_modules = ::testing::AddGlobalTestEnvironment(new SiblingModules);

CComPtr<ITVOField> MakeField(REFCLSID clsid, const wchar_t* name) {
    CComPtr<ITVOField> f = Create<ITVOField>(clsid);
    EXPECT_EQ(f->put_Name(CComBSTR(name)), S_OK);
    return f;
}

template <class I>
CComPtr<I> As(IUnknown* p) {
    CComQIPtr<I> q(p);
    EXPECT_TRUE(q);
    return CComPtr<I>(q.p);
}

template <class ICollection, class IItem>
CComPtr<IItem> ItemAt(ICollection* c, LONG i) {
    CComPtr<IItem> item;
    EXPECT_EQ(c->get_Item(i, &item), S_OK);
    return item;
}

using com_test::CountOf;

// A data definition over a database with two tables: formula, parameter, summary (with group
// references), special, group-name and kind-7 fields, groups (one with option items, one
// without options, one with options of another class), sorts and three filters. Summary fields
// are referred to by a parameter field, a group and another summary field that stands before
// the one it refers to.
class Rebinding : public ::testing::Test {
protected:
    void SetUp() override {
        database = Create<ITVODatabase>(CLSID_Database);
        ASSERT_EQ(database->get_Tables(&tables), S_OK);
        orderId = AddColumn(L"Orders", L"Id");
        orderAmount = AddColumn(L"Orders", L"Amount");
        customerName = AddColumn(L"Customers", L"Name");
        customerCity = AddColumn(L"Customers", L"City");

        source = Create<ITVODataDefinition>(CLSID_DataDefinition);
        source->get_FormulaFields(&formulas);
        source->get_ParameterFields(&parameters);
        source->get_SummaryFields(&summaries);
        source->get_RunningTotalFields(&runningTotals);
        source->get_Groups(&groups);
        source->get_Sorts(&sorts);

        formula = MakeField(CLSID_FormulaField, L"Total");
        As<ITVOFormulaField>(formula)->put_Text(CComBSTR(L"{Orders.Amount} * 2"));
        formulas->Add(formula);
        special = MakeField(CLSID_SpecialField, L"PageNumber");
        groupName = MakeField(CLSID_GroupNameField, L"GroupName1");

        sumAmount = MakeField(CLSID_SummaryField, L"SumAmount");
        sumOfSums = MakeField(CLSID_SummaryField, L"SumOfSums");

        regionParameter = MakeField(CLSID_ParameterField, L"Region");
        As<ITVOParameterField>(regionParameter)->put_ReferencedField(customerCity);
        limitParameter = MakeField(CLSID_ParameterField, L"Limit");
        As<ITVOParameterField>(limitParameter)->put_ReferencedField(sumAmount);
        emptyParameter = MakeField(CLSID_ParameterField, L"Empty");
        parameters->Add(regionParameter);
        parameters->Add(limitParameter);
        parameters->Add(emptyParameter);

        byCustomer = AddGroup(customerName);
        CComPtr<IDispatch> options;
        byCustomer->get_Options(&options);
        CComPtr<ITVOGroupOptionItems> optionItems;
        As<ITVOGroupOptions>(options)->get_GroupOptionItems(&optionItems);
        CComPtr<ITVOGroupOptionItem> optionItem = Create<ITVOGroupOptionItem>(CLSID_GroupOptionItem);
        CComPtr<ITVOFilterItems> optionFilterItems;
        optionItem->get_FilterItems(&optionFilterItems);
        optionFilterItems->Add(FilterItemOn(orderAmount));
        optionItems->Add(optionItem);

        byFormula = AddGroup(formula);
        byFormula->putref_Options(nullptr);
        bySpecial = AddGroup(special);
        bySpecial->putref_Options(Create<IDispatch>(CLSID_Filter));
        bySummary = AddGroup(sumAmount);

        auto amount = As<ITVOSummaryField>(sumAmount);
        amount->put_SummarizedField(orderAmount);
        amount->put_Group(byCustomer);
        amount->put_SecondGroup(byFormula);
        auto ofSums = As<ITVOSummaryField>(sumOfSums);
        ofSums->put_SummarizedField(sumAmount);
        ofSums->put_Group(byCustomer);
        summaries->Add(sumOfSums);
        summaries->Add(sumAmount);

        runningTotal = MakeField(CLSID_RunningTotalField, L"RunningTotal");
        As<ITVORunningTotalField>(runningTotal)->put_SummarizedField(orderId);
        As<ITVORunningTotalField>(runningTotal)->put_SecondField(sumAmount);
        runningTotals->Add(runningTotal);

        for (ITVOField* f : {customerName.p, groupName.p, sumOfSums.p, runningTotal.p, special.p, regionParameter.p}) {
            CComPtr<ITVOSort> sort = Create<ITVOSort>(CLSID_Sort);
            sort->put_Field(f);
            sort->put_Direction(voSortDirectionDescendingOrder);
            sorts->Add(sort);
        }

        FillFilter(&ITVODataDefinition::get_RecordFilter, L"record", {regionParameter.p, customerCity.p});
        FillFilter(&ITVODataDefinition::get_GroupFilter, L"group", {sumAmount.p, nullptr});
        FillFilter(&ITVODataDefinition::get_SavedDataFilter, L"saved", {});

        ASSERT_EQ(database->Clone(VARIANT_TRUE, &targetDatabase), S_OK);
        copy = Create<ITVODataDefinition>(CLSID_DataDefinition);
    }

    CComPtr<ITVOField> AddColumn(const wchar_t* table, const wchar_t* column) {
        LONG position = -1;
        tables->FindByName(CComBSTR(table), &position);
        CComPtr<ITVOTable> t;
        if (position < 0) {
            t = Create<ITVOTable>(CLSID_Table);
            t->put_Name(CComBSTR(table));
            tables->Add(t);
        } else {
            tables->get_Item(position, &t);
        }
        CComPtr<ITVOFields> fields;
        t->get_Fields(&fields);
        CComPtr<ITVOField> f = MakeField(CLSID_DatabaseField, column);
        As<ITVODatabaseField>(f)->put_TableName(CComBSTR(table));
        fields->Add(f);
        return f;
    }

    CComPtr<ITVOGroup> AddGroup(ITVOField* on) {
        CComPtr<ITVOGroup> g = Create<ITVOGroup>(CLSID_Group);
        g->put_ConditionField(on);
        groups->Add(g);
        return g;
    }

    static CComPtr<ITVOFilterElement> FilterItemOn(ITVOField* field) {
        CComPtr<ITVOFilterItem> item = Create<ITVOFilterItem>(CLSID_FilterItem);
        item->put_Field(field);
        return CComPtr<ITVOFilterElement>(item.p);
    }

    void FillFilter(HRESULT (ITVODataDefinition::*get)(ITVOFilter**), const wchar_t* text,
                    std::initializer_list<ITVOField*> fields) {
        CComPtr<ITVOFilter> filter;
        (source->*get)(&filter);
        filter->put_FreeFormText(CComBSTR((std::wstring(text) + L" free").c_str()));
        filter->put_FormulaText(CComBSTR((std::wstring(text) + L" formula").c_str()));
        CComPtr<ITVOFilterItems> items;
        filter->get_FilterItems(&items);
        for (ITVOField* f : fields) items->Add(FilterItemOn(f));
    }

    // The objects of the copy that references may point at.
    void CollectCopyObjects() {
        CComPtr<ITVOTables> copyTables;
        targetDatabase->get_Tables(&copyTables);
        for (LONG t = 0; t < CountOf(copyTables.p); ++t) {
            CComPtr<ITVOFields> fields;
            ItemAt<ITVOTables, ITVOTable>(copyTables, t)->get_Fields(&fields);
            AddAll(fields);
        }
        CComPtr<ITVOFields> f;
        copy->get_FormulaFields(&f), AddAll(f), f.Release();
        copy->get_ParameterFields(&f), AddAll(f), f.Release();
        copy->get_SummaryFields(&f), AddAll(f), f.Release();
        copy->get_RunningTotalFields(&f), AddAll(f), f.Release();
        CComPtr<ITVOGroups> g;
        copy->get_Groups(&g);
        for (LONG i = 0; i < CountOf(g.p); ++i) copyObjects.insert(Identity(ItemAt<ITVOGroups, ITVOGroup>(g, i)));
    }
    void AddAll(ITVOFields* fields) {
        for (LONG i = 0; i < CountOf(fields); ++i) copyObjects.insert(Identity(ItemAt<ITVOFields, ITVOField>(fields, i)));
    }

    // A reference of the copy against the source's: both missing, or the same name and kind and,
    // for the kinds that a copy holds, an object of the copy; special and group-name fields are
    // copies of their own.
    void ExpectRebound(ITVOField* copied, ITVOField* original, const char* where) {
        SCOPED_TRACE(where);
        if (!original) {
            EXPECT_EQ(copied, nullptr);
            return;
        }
        ASSERT_NE(copied, nullptr);
        CComBSTR a, b;
        copied->get_Name(&a);
        original->get_Name(&b);
        EXPECT_EQ(Text(a), Text(b));
        VoFieldKindEnum ka{}, kb{};
        copied->get_Kind(&ka);
        original->get_Kind(&kb);
        EXPECT_EQ(ka, kb);
        if (kb == voFieldKindSpecialField || kb == voFieldKindGroupNameField) {
            EXPECT_NE(Identity(copied), Identity(original));
            EXPECT_EQ(copyObjects.count(Identity(copied)), 0u);
        } else {
            EXPECT_EQ(copyObjects.count(Identity(copied)), 1u) << "points outside the copy";
        }
    }
    void ExpectGroupRebound(ITVOGroup* copied, ITVOGroup* original, const char* where) {
        SCOPED_TRACE(where);
        EXPECT_EQ(copied == nullptr, original == nullptr);
        if (copied) {
            EXPECT_EQ(copyObjects.count(Identity(copied)), 1u) << "group outside the copy";
        }
    }

    void ExpectFilterItems(ITVOFilterItems* copied, ITVOFilterItems* original, const char* where) {
        ASSERT_EQ(CountOf(copied), CountOf(original)) << where;
        for (LONG i = 0; i < CountOf(original); ++i) {
            CComPtr<ITVOField> a, b;
            As<ITVOFilterItem>(ItemAt<ITVOFilterItems, ITVOFilterElement>(copied, i))->get_Field(&a);
            As<ITVOFilterItem>(ItemAt<ITVOFilterItems, ITVOFilterElement>(original, i))->get_Field(&b);
            ExpectRebound(a, b, where);
        }
    }

    CComPtr<ITVODatabase> database, targetDatabase;
    CComPtr<ITVOTables> tables;
    CComPtr<ITVODataDefinition> source, copy;
    CComPtr<ITVOFields> formulas, parameters, summaries, runningTotals;
    CComPtr<ITVOGroups> groups;
    CComPtr<ITVOSorts> sorts;
    CComPtr<ITVOField> orderId, orderAmount, customerName, customerCity, formula, special, groupName;
    CComPtr<ITVOField> sumAmount, sumOfSums, regionParameter, limitParameter, emptyParameter, runningTotal;
    CComPtr<ITVOGroup> byCustomer, byFormula, bySpecial, bySummary;
    std::set<IUnknown*> copyObjects;
};

TEST_F(Rebinding, EveryReferenceOfTheCopyPointsIntoTheCopy) {
    ASSERT_EQ(RemapDataDefinitionCopy(source, copy, targetDatabase), S_OK);
    CollectCopyObjects();

    VARIANT_BOOL equal = VARIANT_FALSE;
    ASSERT_EQ(copy->Equals(source, &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE) << "the copy has the source's content";

    CComPtr<ITVOFields> f;
    copy->get_ParameterFields(&f);
    ASSERT_EQ(CountOf(f.p), CountOf(parameters.p));
    for (LONG i = 0; i < CountOf(parameters.p); ++i) {
        CComPtr<ITVOField> a, b;
        As<ITVOParameterField>(ItemAt<ITVOFields, ITVOField>(f, i))->get_ReferencedField(&a);
        As<ITVOParameterField>(ItemAt<ITVOFields, ITVOField>(parameters, i))->get_ReferencedField(&b);
        ExpectRebound(a, b, "parameter field");
    }
    f.Release();

    copy->get_SummaryFields(&f);
    ASSERT_EQ(CountOf(f.p), CountOf(summaries.p));
    for (LONG i = 0; i < CountOf(summaries.p); ++i) {
        auto a = As<ITVOSummaryField>(ItemAt<ITVOFields, ITVOField>(f, i));
        auto b = As<ITVOSummaryField>(ItemAt<ITVOFields, ITVOField>(summaries, i));
        CComPtr<ITVOField> fa, fb;
        a->get_SummarizedField(&fa), b->get_SummarizedField(&fb);
        ExpectRebound(fa, fb, "summarized field");
        CComPtr<ITVOGroup> ga, gb, sa, sb;
        a->get_Group(&ga), b->get_Group(&gb), a->get_SecondGroup(&sa), b->get_SecondGroup(&sb);
        ExpectGroupRebound(ga, gb, "summary group");
        ExpectGroupRebound(sa, sb, "summary second group");
    }
    f.Release();

    copy->get_RunningTotalFields(&f);
    ASSERT_EQ(CountOf(f.p), 1);
    {
        auto a = As<ITVORunningTotalField>(ItemAt<ITVOFields, ITVOField>(f, 0));
        auto b = As<ITVORunningTotalField>(runningTotal);
        CComPtr<ITVOField> a1, b1, a2, b2;
        a->get_SummarizedField(&a1), b->get_SummarizedField(&b1), a->get_SecondField(&a2), b->get_SecondField(&b2);
        ExpectRebound(a1, b1, "kind-7 first field");
        ExpectRebound(a2, b2, "kind-7 second field");
    }

    CComPtr<ITVOGroups> g;
    copy->get_Groups(&g);
    ASSERT_EQ(CountOf(g.p), CountOf(groups.p));
    for (LONG i = 0; i < CountOf(groups.p); ++i) {
        auto a = ItemAt<ITVOGroups, ITVOGroup>(g, i);
        auto b = ItemAt<ITVOGroups, ITVOGroup>(groups, i);
        CComPtr<ITVOField> fa, fb;
        a->get_ConditionField(&fa), b->get_ConditionField(&fb);
        ExpectRebound(fa, fb, "group field");
    }
    CComPtr<IDispatch> options;
    ItemAt<ITVOGroups, ITVOGroup>(g, 0)->get_Options(&options);
    CComPtr<ITVOGroupOptionItems> optionItems;
    As<ITVOGroupOptions>(options)->get_GroupOptionItems(&optionItems);
    ASSERT_EQ(CountOf(optionItems.p), 1);
    CComPtr<ITVOFilterItems> copiedOptionFilter, originalOptionFilter;
    ItemAt<ITVOGroupOptionItems, ITVOGroupOptionItem>(optionItems, 0)->get_FilterItems(&copiedOptionFilter);
    {
        CComPtr<IDispatch> o;
        byCustomer->get_Options(&o);
        CComPtr<ITVOGroupOptionItems> items;
        As<ITVOGroupOptions>(o)->get_GroupOptionItems(&items);
        ItemAt<ITVOGroupOptionItems, ITVOGroupOptionItem>(items, 0)->get_FilterItems(&originalOptionFilter);
    }
    ExpectFilterItems(copiedOptionFilter, originalOptionFilter, "group option filter item");
    options.Release();
    ItemAt<ITVOGroups, ITVOGroup>(g, 1)->get_Options(&options);
    EXPECT_EQ(options, nullptr) << "missing options stay missing";

    CComPtr<ITVOSorts> s;
    copy->get_Sorts(&s);
    ASSERT_EQ(CountOf(s.p), CountOf(sorts.p));
    for (LONG i = 0; i < CountOf(sorts.p); ++i) {
        CComPtr<ITVOField> fa, fb;
        ItemAt<ITVOSorts, ITVOSort>(s, i)->get_Field(&fa);
        ItemAt<ITVOSorts, ITVOSort>(sorts, i)->get_Field(&fb);
        ExpectRebound(fa, fb, "sort field");
        VoSortDirectionEnum direction{};
        ItemAt<ITVOSorts, ITVOSort>(s, i)->get_Direction(&direction);
        EXPECT_EQ(direction, voSortDirectionDescendingOrder);
    }

    struct FilterCase {
        HRESULT (ITVODataDefinition::*get)(ITVOFilter**);
        const char* name;
    } filters[] = {{&ITVODataDefinition::get_RecordFilter, "record filter"},
                   {&ITVODataDefinition::get_GroupFilter, "group filter"},
                   {&ITVODataDefinition::get_SavedDataFilter, "saved data filter"}};
    for (const FilterCase& c : filters) {
        CComPtr<ITVOFilter> a, b;
        (copy->*c.get)(&a);
        (source->*c.get)(&b);
        CComBSTR ta, tb, fa, fb;
        a->get_FreeFormText(&ta), b->get_FreeFormText(&tb), a->get_FormulaText(&fa), b->get_FormulaText(&fb);
        EXPECT_EQ(Text(ta), Text(tb)) << c.name;
        EXPECT_EQ(Text(fa), Text(fb)) << c.name;
        CComPtr<ITVOFilterItems> ia, ib;
        a->get_FilterItems(&ia), b->get_FilterItems(&ib);
        ExpectFilterItems(ia, ib, c.name);
    }
}

// A summary field that the copy holds is the one every reference lands on: the parameter
// field, the group and the other summary field refer to the same object.
TEST_F(Rebinding, SummaryReferencesShareTheCopysOwnSummaryField) {
    ASSERT_EQ(RemapDataDefinitionCopy(source, copy, targetDatabase), S_OK);
    CComPtr<ITVOFields> copySummaries, copyParameters;
    copy->get_SummaryFields(&copySummaries);
    copy->get_ParameterFields(&copyParameters);
    IUnknown* own = Identity(ItemAt<ITVOFields, ITVOField>(copySummaries, 1));

    CComPtr<ITVOField> fromParameter, fromSummary, fromRunningTotal;
    As<ITVOParameterField>(ItemAt<ITVOFields, ITVOField>(copyParameters, 1))->get_ReferencedField(&fromParameter);
    As<ITVOSummaryField>(ItemAt<ITVOFields, ITVOField>(copySummaries, 0))->get_SummarizedField(&fromSummary);
    CComPtr<ITVOFields> copyTotals;
    copy->get_RunningTotalFields(&copyTotals);
    As<ITVORunningTotalField>(ItemAt<ITVOFields, ITVOField>(copyTotals, 0))->get_SecondField(&fromRunningTotal);
    CComPtr<ITVOGroups> copyGroups;
    copy->get_Groups(&copyGroups);
    CComPtr<ITVOField> fromGroup;
    ItemAt<ITVOGroups, ITVOGroup>(copyGroups, 3)->get_ConditionField(&fromGroup);

    EXPECT_EQ(Identity(fromParameter), own);
    EXPECT_EQ(Identity(fromSummary), own);
    EXPECT_EQ(Identity(fromRunningTotal), own);
    EXPECT_EQ(Identity(fromGroup), own);
}

// Items are appended to what the new definition holds already.
TEST_F(Rebinding, ItemsAreAppendedToWhatTheCopyHolds) {
    CComPtr<ITVOFields> copySummaries, copyParameters;
    copy->get_SummaryFields(&copySummaries);
    copy->get_ParameterFields(&copyParameters);
    CComPtr<ITVOField> existing = MakeField(CLSID_SummaryField, L"Existing");
    copySummaries->Add(existing);
    copyParameters->Add(MakeField(CLSID_ParameterField, L"Before"));

    ASSERT_EQ(RemapDataDefinitionCopy(source, copy, targetDatabase), S_OK);
    ASSERT_EQ(CountOf(copySummaries.p), 1 + CountOf(summaries.p));
    ASSERT_EQ(CountOf(copyParameters.p), 1 + CountOf(parameters.p));
    EXPECT_EQ(Identity(ItemAt<ITVOFields, ITVOField>(copySummaries, 0)), Identity(existing));
    CollectCopyObjects();
    for (LONG i = 0; i < CountOf(summaries.p); ++i) {
        CComPtr<ITVOField> a, b;
        As<ITVOSummaryField>(ItemAt<ITVOFields, ITVOField>(copySummaries, i + 1))->get_SummarizedField(&a);
        As<ITVOSummaryField>(ItemAt<ITVOFields, ITVOField>(summaries, i))->get_SummarizedField(&b);
        ExpectRebound(a, b, "summarized field after an existing item");
    }
    for (LONG i = 0; i < CountOf(parameters.p); ++i) {
        CComPtr<ITVOField> a, b;
        As<ITVOParameterField>(ItemAt<ITVOFields, ITVOField>(copyParameters, i + 1))->get_ReferencedField(&a);
        As<ITVOParameterField>(ItemAt<ITVOFields, ITVOField>(parameters, i))->get_ReferencedField(&b);
        ExpectRebound(a, b, "parameter after an existing item");
    }
}

TEST_F(Rebinding, FailuresAreAnswered) {
    EXPECT_EQ(RemapDataDefinitionCopy(nullptr, copy, targetDatabase), E_POINTER);
    EXPECT_EQ(RemapDataDefinitionCopy(source, nullptr, targetDatabase), E_POINTER);
    EXPECT_EQ(RemapDataDefinitionCopy(source, copy, nullptr), E_POINTER);
    LONG count = -1;
    CComPtr<ITVOFields> f;
    copy->get_FormulaFields(&f);
    EXPECT_EQ(f->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0) << "nothing done";

    // The target database lacks a table that a referenced database field names.
    CComPtr<ITVODatabase> other = Create<ITVODatabase>(CLSID_Database);
    EXPECT_EQ(RemapDataDefinitionCopy(source, copy, other), TYPE_E_ELEMENTNOTFOUND);
    CComPtr<IErrorInfo> info;
    EXPECT_EQ(GetErrorInfo(0, &info), S_OK);
    EXPECT_TRUE(info) << "error information is set";
}

TEST_F(Rebinding, LookupsAnswerTheirCodes) {
    FieldCollections target;
    targetDatabase->get_Tables(&target.tables);
    copy->get_FormulaFields(&target.formulaFields);
    copy->get_ParameterFields(&target.parameterFields);
    copy->get_SummaryFields(&target.summaryFields);
    copy->get_Groups(&target.groups);
    copy->get_RunningTotalFields(&target.runningTotalFields);

    struct Case {
        const char* what;
        ITVOField* field;
        HRESULT hr;
    } cases[] = {
        {"missing field", nullptr, S_OK},
        {"database field", customerCity, S_OK},
        {"formula not in the copy", formula, TYPE_E_ELEMENTNOTFOUND},
        {"parameter not in the copy", regionParameter, TYPE_E_ELEMENTNOTFOUND},
        {"kind 7 not in the copy", runningTotal, TYPE_E_ELEMENTNOTFOUND},
        {"summary with a group the copy lacks", sumAmount, TYPE_E_ELEMENTNOTFOUND},
        {"special field", special, S_OK},
    };
    for (const Case& c : cases) {
        CComPtr<ITVOField> found;
        EXPECT_EQ(FindCorrespondingField(target, c.field, &found), c.hr) << c.what;
        EXPECT_EQ(found == nullptr, c.field == nullptr || FAILED(c.hr)) << c.what;
    }
    CComPtr<ITVOField> found;
    ASSERT_EQ(FindCorrespondingField(target, customerCity, &found), S_OK);
    EXPECT_NE(Identity(found), Identity(customerCity)) << "looked up in the target's tables";
    EXPECT_EQ(FindCorrespondingField(target, customerCity, nullptr), E_POINTER);
}

}  // namespace
