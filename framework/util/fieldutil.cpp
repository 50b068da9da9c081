/*
 * Copies a report's data definition so that the field and group references in the copy point to
 * the copy's own objects and not to those of the source. A lookup turns a source reference into
 * its counterpart, and the rebind and clone functions read each reference from the source object,
 * map it and put it on the clone. The mapping depends on a FieldCollections that names the target
 * lists, so a list has to be filled before a reference into it is mapped. RemapDataDefinitionCopy
 * keeps that order; the helpers hand failures up as HRESULTs.
 */
#include "fieldutil.h"

#include "atl/combstr.h"
#include "ko_error_x.h"

using ::ATL::CComBSTR;
using ::ATL::CComPtr;
using ::ATL::CComQIPtr;

namespace {

// The options of every field name search.
constexpr LONG kFieldSearchOptions = 4;

// Both sides' interface I, or E_NOINTERFACE.
template <class I>
HRESULT BothAs(IUnknown* source, IUnknown* target, CComPtr<I>& s, CComPtr<I>& t) {
    // s and t must come in empty, because operator& of CComPtr expects a null pointer.
    if (!source || !target) return E_POINTER;
    // Both HRESULTs are dropped on purpose: a query that fails leaves its pointer null, and the
    // pointers are tested together below.
    source->QueryInterface(::uuidof<I>(), reinterpret_cast<void**>(&s));
    target->QueryInterface(::uuidof<I>(), reinterpret_cast<void**>(&t));
    return (s && t) ? S_OK : E_NOINTERFACE;
}

// The group of the copy for a group reference; NULL stays NULL.
HRESULT MapGroup(const FieldCollections& collections, ITVOGroup* group, CComPtr<ITVOGroup>& out) {
    // out is emptied first, so a NULL group yields NULL and the address of an empty pointer goes
    // to the lookup. A group that is set but has no counterpart is an error, not NULL.
    out.Release();
    if (!group) return S_OK;
    return FindEquivalentField(collections, group, &out);
}

}  // namespace

// Goes from the name to a position and from there to the item. A negative position becomes
// TYPE_E_ELEMENTNOTFOUND, and FindCorrespondingField depends on this code to tell a field that is
// absent from a lookup that failed.
HRESULT FindFieldByName(BSTR name, ITVOFields* fields, LONG options, ITVOField** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // A list that was not set in FieldCollections ends here. E_POINTER differs from the not-found
    // code, so it does not set off the cloning of summary fields.
    if (!fields) return E_POINTER;
    // Starts negative, so a search that succeeds without storing a position counts as not found.
    LONG position = -1;
    HRESULT hr = fields->FindByName(name, options, 0, &position);
    if (FAILED(hr)) return hr;
    if (position < 0) return TYPE_E_ELEMENTNOTFOUND;
    return fields->get_Item(position, out);
}

// Searches the target groups for the group object itself instead of a name and hands out the item
// the target holds at that position. The target's groups must therefore be in place before a
// summary field that refers to one is re-bound.
HRESULT FindEquivalentField(const FieldCollections& collections, ITVOGroup* object, ITVOGroup** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!collections.groups) return E_POINTER;
    LONG position = -1;
    HRESULT hr = collections.groups->FindIndexOf(object, &position);
    if (FAILED(hr)) return hr;
    if (position < 0) return TYPE_E_ELEMENTNOTFOUND;
    return collections.groups->get_Item(position, out);
}

// Returns the copy's counterpart of a source field; the kind decides which list is searched. A
// formula field called Total, for example, is looked up as Total in collections.formulaFields. A
// NULL field is a valid empty reference and gives NULL with S_OK, so callers can pass on what a
// getter returned.
HRESULT FindCorrespondingField(const FieldCollections& collections, ITVOField* field, ITVOField** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!field) return S_OK;
    VoFieldKindEnum kind = voFieldKindDatabaseField;
    HRESULT hr = field->get_Kind(&kind);
    if (FAILED(hr)) return hr;

    // Borrowed from collections, which outlives the call, so no reference is taken.
    ITVOFields* byName = nullptr;
    switch (kind) {
    // Field names are looked up within their table, because two tables can each have a field of
    // the same name. The table is found by name first, then the field in that table's list.
    case voFieldKindDatabaseField: {
        CComQIPtr<ITVODatabaseField> databaseField(field);
        if (!databaseField) return E_NOINTERFACE;
        if (!collections.tables) return E_POINTER;
        CComBSTR tableName;
        if (FAILED(hr = databaseField->get_TableName(&tableName))) return hr;
        LONG position = -1;
        if (FAILED(hr = collections.tables->FindByName(tableName, &position))) return hr;
        if (position < 0) return TYPE_E_ELEMENTNOTFOUND;
        CComPtr<ITVOTable> table;
        if (FAILED(hr = collections.tables->get_Item(position, &table))) return hr;
        // A null table behind a successful call is treated as not found.
        if (!table) return TYPE_E_ELEMENTNOTFOUND;
        CComPtr<ITVOFields> tableFields;
        if (FAILED(hr = table->get_Fields(&tableFields))) return hr;
        CComBSTR name;
        if (FAILED(hr = databaseField->get_Name(&name))) return hr;
        return FindFieldByName(name, tableFields, kFieldSearchOptions, out);
    }
    case voFieldKindFormulaField: byName = collections.formulaFields; break;
    case voFieldKindParameterField: byName = collections.parameterFields; break;
    case voFieldKindSummaryField: byName = collections.summaryFields; break;
    case voFieldKindRunningTotalField: byName = collections.runningTotalFields; break;
    default:
        // Special and group-name fields refer to nothing that needs re-binding.
        return field->Clone(VARIANT_TRUE, out);
    }
    CComBSTR name;
    if (FAILED(hr = field->get_Name(&name))) return hr;
    // The fallback below can recurse, since re-binding the clone maps its summarised field through
    // this function again. The clone is not added to collections.summaryFields, so two lookups of
    // the same absent field give two separate objects. For the other kinds an absent field stays
    // an error.
    hr = FindFieldByName(name, byName, kFieldSearchOptions, out);
    // A summary field that the copy does not hold is replaced by a re-bound clone of its own.
    if (hr == TYPE_E_ELEMENTNOTFOUND && kind == voFieldKindSummaryField)
        hr = CloneSummaryFieldWithCorrespondingFields(field, out, collections);
    return hr;
}

// source supplies the reference and target, its clone, receives the mapped one. Both must be
// parameter fields, otherwise the result is E_NOINTERFACE. Without a referenced field NULL is put,
// which clears whatever the clone carried over.
HRESULT RebindParameterField(ITVOField* source, ITVOField* target, const FieldCollections& collections) {
    CComPtr<ITVOParameterField> s, t;
    HRESULT hr = BothAs(source, target, s, t);
    if (FAILED(hr)) return hr;
    CComPtr<ITVOField> referenced, mapped;
    if (FAILED(hr = s->get_ReferencedField(&referenced))) return hr;
    if (FAILED(hr = FindCorrespondingField(collections, referenced, &mapped))) return hr;
    return t->put_ReferencedField(mapped);
}

// All three references are read and mapped before the first one is put, so a failed lookup leaves
// target as it was. A put that fails can still leave it partly changed, which is why callers drop
// the clone on an error.
HRESULT RebindSummaryField(ITVOField* source, ITVOField* target, const FieldCollections& collections) {
    CComPtr<ITVOSummaryField> s, t;
    HRESULT hr = BothAs(source, target, s, t);
    if (FAILED(hr)) return hr;
    CComPtr<ITVOField> summarized, mappedField;
    CComPtr<ITVOGroup> second, first, mappedSecond, mappedFirst;
    if (FAILED(hr = s->get_SummarizedField(&summarized))) return hr;
    if (FAILED(hr = s->get_SecondGroup(&second))) return hr;
    if (FAILED(hr = s->get_Group(&first))) return hr;
    if (FAILED(hr = FindCorrespondingField(collections, summarized, &mappedField))) return hr;
    // Group references may be NULL and then stay NULL; collections.groups is needed just for a
    // group that is set.
    if (FAILED(hr = MapGroup(collections, second, mappedSecond))) return hr;
    if (FAILED(hr = MapGroup(collections, first, mappedFirst))) return hr;
    if (FAILED(hr = t->put_SummarizedField(mappedField))) return hr;
    if (FAILED(hr = t->put_SecondGroup(mappedSecond))) return hr;
    return t->put_Group(mappedFirst);
}

// Follows the same pattern of reading, mapping and then putting, with two field references.
HRESULT RebindRunningTotalField(ITVOField* source, ITVOField* target, const FieldCollections& collections) {
    CComPtr<ITVORunningTotalField> s, t;
    HRESULT hr = BothAs(source, target, s, t);
    if (FAILED(hr)) return hr;
    CComPtr<ITVOField> first, second, mappedFirst, mappedSecond;
    if (FAILED(hr = s->get_SummarizedField(&first))) return hr;
    if (FAILED(hr = s->get_SecondField(&second))) return hr;
    if (FAILED(hr = FindCorrespondingField(collections, first, &mappedFirst))) return hr;
    // The second field is optional. Without it mappedSecond stays NULL, and the last put clears
    // the clone's reference.
    if (second && FAILED(hr = FindCorrespondingField(collections, second, &mappedSecond))) return hr;
    if (FAILED(hr = t->put_SummarizedField(mappedFirst))) return hr;
    return t->put_SecondField(mappedSecond);
}

namespace {
// A deep clone of a field re-bound by rebind; the clone is released on failure.
template <class Rebind>
HRESULT CloneAndRebind(ITVOField* field, ITVOField** out, const FieldCollections& collections, Rebind rebind) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!field) return E_POINTER;
    CComPtr<ITVOField> clone;
    // A deep clone, so that the changes made by rebind stay on the new object.
    HRESULT hr = field->Clone(VARIANT_TRUE, &clone);
    if (FAILED(hr)) return hr;
    // The references are read from field and not from the clone, so the result does not depend on
    // what Clone did with them. A clone that came back null ends here as well, in the E_POINTER of
    // BothAs.
    if (FAILED(hr = rebind(field, clone, collections))) return hr;
    *out = clone.Detach();
    return S_OK;
}
}  // namespace

// The parameter type admits any field, but a field that is no parameter field fails in
// RebindParameterField with E_NOINTERFACE.
HRESULT CloneWithCorrespondingFields(ITVOField* parameterField, ITVOField** out, const FieldCollections& collections) {
    return CloneAndRebind(parameterField, out, collections, RebindParameterField);
}

// May answer with a shared object: a summary field is cloned and belongs to the caller alone,
// while a field of another kind is looked up and can be the very item that a target list holds.
HRESULT CloneSummaryFieldWithCorrespondingFields(ITVOField* summaryField, ITVOField** out,
                                                 const FieldCollections& collections) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!summaryField) return E_POINTER;
    VoFieldKindEnum kind = voFieldKindDatabaseField;
    HRESULT hr = summaryField->get_Kind(&kind);
    if (FAILED(hr)) return hr;
    // This cannot loop, because FindCorrespondingField comes back to this function for summary
    // fields alone.
    if (kind != voFieldKindSummaryField) return FindCorrespondingField(collections, summaryField, out);
    return CloneAndRebind(summaryField, out, collections, RebindSummaryField);
}

// A running total field has no fallback of this sort in the lookup: when the target list lacks it,
// the lookup fails instead of calling this function.
HRESULT CloneRunningTotalFieldWithCorrespondingFields(ITVOField* field, ITVOField** out,
                                                      const FieldCollections& collections) {
    return CloneAndRebind(field, out, collections, RebindRunningTotalField);
}

// An element that is a filter item gets its field mapped; any other element is handed out as a
// deep clone without further changes. Until the last step the clone is held locally, so an error
// releases it and leaves the caller's pointer NULL.
HRESULT CloneWithCorrespondingFields(ITVOFilterElement* item, ITVOFilterElement** out,
                                     const FieldCollections& collections) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!item) return E_POINTER;
    CComPtr<ITVOFilterElement> clone;
    HRESULT hr = item->Clone(VARIANT_TRUE, &clone);
    if (FAILED(hr)) return hr;
    // The query decides whether there is a field to map; a null result is not an error.
    CComQIPtr<ITVOFilterItem> cloneItem(clone);
    if (cloneItem) {
        CComQIPtr<ITVOFilterItem> sourceItem(item);
        if (!sourceItem) return E_NOINTERFACE;
        CComPtr<ITVOField> field, mapped;
        if (FAILED(hr = sourceItem->get_Field(&field))) return hr;
        // An item without a field maps NULL to NULL and stays without one.
        if (FAILED(hr = FindCorrespondingField(collections, field, &mapped))) return hr;
        if (FAILED(hr = cloneItem->put_Field(mapped))) return hr;
    }
    *out = clone.Detach();
    return S_OK;
}

namespace {
// CloneWithCorrespondingFields is overloaded, so its bare name does not say which function is
// meant. These wrappers give CopyRemappedFields one function with a definite signature per item
// type.
HRESULT FilterItemRule(ITVOFilterElement* item, ITVOFilterElement** out, const FieldCollections& collections) {
    return CloneWithCorrespondingFields(item, out, collections);
}
HRESULT GroupOptionItemRule(ITVOGroupOptionItem* item, ITVOGroupOptionItem** out, const FieldCollections& collections) {
    return CloneWithCorrespondingFields(item, out, collections);
}
}  // namespace

// Re-maps one level further down: the option item holds no field itself, but each of its filter
// items may. These are built anew from the source with FilterItemRule, the rest comes from the
// deep clone.
HRESULT CloneWithCorrespondingFields(ITVOGroupOptionItem* item, ITVOGroupOptionItem** out,
                                     const FieldCollections& collections) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!item) return E_POINTER;
    CComPtr<ITVOGroupOptionItem> clone;
    HRESULT hr = item->Clone(VARIANT_TRUE, &clone);
    if (FAILED(hr)) return hr;
    CComPtr<ITVOFilterItems> sourceItems, cloneItems;
    if (FAILED(hr = item->get_FilterItems(&sourceItems))) return hr;
    if (FAILED(hr = clone->get_FilterItems(&cloneItems))) return hr;
    // Both lists are required; a missing one is an error and not an empty list.
    if (!sourceItems || !cloneItems) return E_POINTER;
    // The deep clone can bring along filter items of its own. They are removed so that the
    // re-mapped ones take their place and do not stand beside them.
    if (FAILED(hr = cloneItems->RemoveAll())) return hr;
    hr = CopyRemappedFields<ITVOFilterItems, ITVOFilterElement>(sourceItems, cloneItems, collections, FilterItemRule);
    if (FAILED(hr)) return hr;
    *out = clone.Detach();
    return S_OK;
}

// Two places in a group hold fields: the condition field, mapped directly, and the filter items
// inside its options, reached through the option items. Any failure releases the clone, so the
// caller gets a fully mapped group or NULL.
HRESULT CloneWithCorrespondingFields(ITVOGroup* group, ITVOGroup** out, const FieldCollections& collections) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!group) return E_POINTER;
    CComPtr<ITVOGroup> clone;
    HRESULT hr = group->Clone(VARIANT_TRUE, &clone);
    if (FAILED(hr)) return hr;
    CComPtr<ITVOField> field, mapped;
    if (FAILED(hr = group->get_ConditionField(&field))) return hr;
    if (FAILED(hr = FindCorrespondingField(collections, field, &mapped))) return hr;
    if (FAILED(hr = clone->put_ConditionField(mapped))) return hr;

    // The options come as a bare IDispatch, so their real type has to be queried on each side.
    CComPtr<IDispatch> sourceOptions, cloneOptions;
    if (FAILED(hr = group->get_Options(&sourceOptions))) return hr;
    if (FAILED(hr = clone->get_Options(&cloneOptions))) return hr;
    // Options that are missing or of another kind on either side hold no field references we know.
    CComQIPtr<ITVOGroupOptions> s(sourceOptions.p), t(cloneOptions.p);
    if (s && t) {
        CComPtr<ITVOGroupOptionItems> sourceItems, cloneItems;
        if (FAILED(hr = s->get_GroupOptionItems(&sourceItems))) return hr;
        if (FAILED(hr = t->get_GroupOptionItems(&cloneItems))) return hr;
        if (!sourceItems || !cloneItems) return E_POINTER;
        // Emptied for the same reason as the filter items of an option item: the list is filled
        // again with re-mapped clones.
        if (FAILED(hr = cloneItems->RemoveAll())) return hr;
        hr = CopyRemappedFields<ITVOGroupOptionItems, ITVOGroupOptionItem>(sourceItems, cloneItems, collections,
                                                                             GroupOptionItemRule);
        if (FAILED(hr)) return hr;
    }
    *out = clone.Detach();
    return S_OK;
}

HRESULT CloneWithCorrespondingFields(ITVOSort* sort, ITVOSort** out, const FieldCollections& collections) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!sort) return E_POINTER;
    CComPtr<ITVOSort> clone;
    // A shallow clone is enough here, in contrast to the deep ones above: the field is replaced a
    // few lines further down.
    HRESULT hr = sort->Clone(VARIANT_FALSE, &clone);
    if (FAILED(hr)) return hr;
    CComPtr<ITVOField> field, mapped;
    if (FAILED(hr = sort->get_Field(&field))) return hr;
    if (FAILED(hr = FindCorrespondingField(collections, field, &mapped))) return hr;
    if (FAILED(hr = clone->put_Field(mapped))) return hr;
    *out = clone.Detach();
    return S_OK;
}

namespace {

HRESULT GroupRule(ITVOGroup* item, ITVOGroup** out, const FieldCollections& collections) {
    return CloneWithCorrespondingFields(item, out, collections);
}
HRESULT SortRule(ITVOSort* item, ITVOSort** out, const FieldCollections& collections) {
    return CloneWithCorrespondingFields(item, out, collections);
}

// Appends a plain deep clone of every item of source to target and answers the position of the
// first. The clones are re-bound later by RebindFields, once every field that a lookup by name
// can find is in the copy, so a reference to any of them lands on the copy's own item whatever
// the order of the collections.
HRESULT AppendPlainClones(ITVOFields* source, ITVOFields* target, LONG* start) {
    // The count before anything is added is the position of the first clone. With 2 items in
    // target and 3 in source, start is 2 and the clones end up at 2, 3 and 4.
    HRESULT hr = target->get_Count(start);
    if (FAILED(hr)) return hr;
    LONG count = 0;
    // An empty source returns here with the S_OK of get_Count, and start is set by then.
    if (FAILED(hr = source->get_Count(&count)) || count < 1) return hr;
    if (FAILED(hr = target->EnsureCapacity(*start + count))) return hr;
    for (LONG i = 0; i < count; ++i) {
        // Declared inside the loop so that both pointers are empty again on each turn, as their
        // operator& requires.
        CComPtr<ITVOField> item, clone;
        if (FAILED(hr = source->get_Item(i, &item))) return hr;
        if (item && FAILED(hr = item->Clone(VARIANT_TRUE, &clone))) return hr;
        // A null item is added as a null clone. Skipping it would shift the later clones and break
        // the rule that source item i sits at start + i in target.
        if (FAILED(hr = target->Add(clone))) return hr;
    }
    return S_OK;
}

// Re-binds the clones that AppendPlainClones placed from start on. An item that a lookup should
// not re-bind but replace (a summary-list item of another kind) is replaced in place.
template <class Rebind>
HRESULT RebindFields(ITVOFields* source, ITVOFields* target, LONG start, const FieldCollections& collections,
                     VoFieldKindEnum ownKind, Rebind rebind) {
    // The source count sets the range, so source must not have changed since AppendPlainClones,
    // and nothing may have been inserted before start in target.
    LONG count = 0;
    HRESULT hr = source->get_Count(&count);
    if (FAILED(hr) || count < 1) return hr;
    for (LONG i = 0; i < count; ++i) {
        CComPtr<ITVOField> item, clone;
        if (FAILED(hr = source->get_Item(i, &item))) return hr;
        // Its place in target holds the null that AppendPlainClones added.
        if (!item) continue;
        if (ownKind == voFieldKindSummaryField) {
            VoFieldKindEnum kind = voFieldKindDatabaseField;
            if (FAILED(hr = item->get_Kind(&kind))) return hr;
            if (kind != voFieldKindSummaryField) {
                CComPtr<ITVOField> found;
                // A formula field in the summary list, for instance, gives way to the item of the
                // same name in collections.formulaFields, so both lists share one object.
                if (FAILED(hr = FindCorrespondingField(collections, item, &found))) return hr;
                if (FAILED(hr = target->put_Item(start + i, found))) return hr;
                continue;
            }
        }
        if (FAILED(hr = target->get_Item(start + i, &clone))) return hr;
        // The pair must belong together: item i of source provides the references and its own
        // clone at start + i receives them.
        if (FAILED(hr = rebind(item, clone, collections))) return hr;
    }
    return S_OK;
}

// The two texts of source set on target, then its items copied with the filter-item rule.
void CopyFilter(ITVOFilter* source, ITVOFilter* target, const FieldCollections& collections, int line) {
    CComBSTR freeForm, formula;
    // The line comes from the caller, so an error names the call for the filter concerned and not
    // this shared helper.
    ThrowIfFailedWithErrorInfo(KO_AT(line), source->get_FreeFormText(&freeForm));
    ThrowIfFailedWithErrorInfo(KO_AT(line), source->get_FormulaText(&formula));
    ThrowIfFailedWithErrorInfo(KO_AT(line), target->put_FreeFormText(freeForm));
    ThrowIfFailedWithErrorInfo(KO_AT(line), target->put_FormulaText(formula));
    CComPtr<ITVOFilterItems> sourceItems, targetItems;
    ThrowIfFailedWithErrorInfo(KO_AT(line), source->get_FilterItems(&sourceItems));
    ThrowIfFailedWithErrorInfo(KO_AT(line), target->get_FilterItems(&targetItems));
    ThrowIfFailedWithErrorInfo(
        KO_AT(line),
        CopyRemappedFields<ITVOFilterItems, ITVOFilterElement>(sourceItems, targetItems, collections, FilterItemRule));
}

// Meant to be called with a getter call and the pointer which that getter fills. fetched is a
// reference, so its value is looked at inside the body, after the getter has run, whatever the
// order in which the arguments are evaluated.
template <class C>
void Fetch(HRESULT hr, const CComPtr<C>& fetched, int line) {
    ThrowIfFailedWithErrorInfo(KO_AT(line), hr);
    // A getter that succeeds but stores nothing is turned into E_POINTER, so the code after a
    // Fetch can use the pointer without a check.
    if (!fetched) ThrowIfFailedWithErrorInfo(KO_AT(line), E_POINTER);
}

}  // namespace

// Fills newDefinition in place. A failure part of the way leaves what was copied so far, and
// nothing is rolled back, so a caller should drop the definition on an error.
HRESULT RemapDataDefinitionCopy(ITVODataDefinition* source, ITVODataDefinition* newDefinition, ITVODatabase* database) {
    if (!source || !newDefinition || !database) return E_POINTER;
    try {
        // Gathers the lists of the new definition. Each lookup below searches these and not the
        // source lists, which is what makes a mapped reference land in the copy.
        FieldCollections target;
        CComPtr<ITVOTables> tables;
        // The tables come from the database argument, so references to database fields are bound
        // to that database's own field objects.
        Fetch(database->get_Tables(&tables), tables, __LINE__);

        CComPtr<ITVOFields> summaries, formulas, parameters, runningTotals;
        CComPtr<ITVOGroups> groups;
        CComPtr<ITVOSorts> sorts;
        CComPtr<ITVOFilter> recordFilter, groupFilter, savedFilter;
        // All lists and filters on both sides are fetched before the first change, so a missing
        // one fails while newDefinition is still untouched.
        Fetch(source->get_SummaryFields(&summaries), summaries, __LINE__);
        Fetch(source->get_Groups(&groups), groups, __LINE__);
        Fetch(source->get_Sorts(&sorts), sorts, __LINE__);
        Fetch(source->get_FormulaFields(&formulas), formulas, __LINE__);
        Fetch(source->get_ParameterFields(&parameters), parameters, __LINE__);
        Fetch(source->get_RecordFilter(&recordFilter), recordFilter, __LINE__);
        Fetch(source->get_SavedDataFilter(&savedFilter), savedFilter, __LINE__);
        Fetch(source->get_GroupFilter(&groupFilter), groupFilter, __LINE__);
        Fetch(source->get_RunningTotalFields(&runningTotals), runningTotals, __LINE__);

        CComPtr<ITVOSorts> newSorts;
        CComPtr<ITVOFilter> newRecordFilter, newGroupFilter, newSavedFilter;
        Fetch(newDefinition->get_FormulaFields(&target.formulaFields), target.formulaFields, __LINE__);
        Fetch(newDefinition->get_ParameterFields(&target.parameterFields), target.parameterFields, __LINE__);
        Fetch(newDefinition->get_SummaryFields(&target.summaryFields), target.summaryFields, __LINE__);
        Fetch(newDefinition->get_Groups(&target.groups), target.groups, __LINE__);
        Fetch(newDefinition->get_Sorts(&newSorts), newSorts, __LINE__);
        Fetch(newDefinition->get_RecordFilter(&newRecordFilter), newRecordFilter, __LINE__);
        Fetch(newDefinition->get_GroupFilter(&newGroupFilter), newGroupFilter, __LINE__);
        Fetch(newDefinition->get_SavedDataFilter(&newSavedFilter), newSavedFilter, __LINE__);
        Fetch(newDefinition->get_RunningTotalFields(&target.runningTotalFields), target.runningTotalFields, __LINE__);
        target.tables = tables;

        // Formula fields hold no references that need re-binding.
        ThrowIfFailedWithErrorInfo(KO_HERE, formulas->CopyTo(target.formulaFields, VARIANT_TRUE));

        // Every field that lookups find by name is in the copy before any reference is re-bound.
        LONG parameterStart = 0, summaryStart = 0, runningTotalStart = 0;
        // Each start position is kept, because the target list may hold items already and
        // RebindFields has to find the clones again.
        ThrowIfFailedWithErrorInfo(KO_HERE,
                                   AppendPlainClones(parameters, target.parameterFields, &parameterStart));
        ThrowIfFailedWithErrorInfo(KO_HERE,
                                   AppendPlainClones(summaries, target.summaryFields, &summaryStart));
        ThrowIfFailedWithErrorInfo(KO_HERE,
                                   AppendPlainClones(runningTotals, target.runningTotalFields, &runningTotalStart));

        ThrowIfFailedWithErrorInfo(KO_HERE,
                                   RebindFields(parameters, target.parameterFields, parameterStart, target,
                                                voFieldKindParameterField, RebindParameterField));
        // Groups go before the summary fields, since RebindSummaryField looks for its groups in
        // target.groups. Their own condition fields can already be found, because the field lists
        // were filled above.
        ThrowIfFailedWithErrorInfo(
            KO_HERE, CopyRemappedFields<ITVOGroups, ITVOGroup>(groups, target.groups, target, GroupRule));
        ThrowIfFailedWithErrorInfo(KO_HERE,
                                   RebindFields(summaries, target.summaryFields, summaryStart, target,
                                                voFieldKindSummaryField, RebindSummaryField));
        // A sort on a summary field gets the object from target.summaryFields, the same one that
        // the step above has re-bound.
        ThrowIfFailedWithErrorInfo(KO_HERE,
                                   CopyRemappedFields<ITVOSorts, ITVOSort>(sorts, newSorts, target, SortRule));
        ThrowIfFailedWithErrorInfo(KO_HERE,
                                   RebindFields(runningTotals, target.runningTotalFields, runningTotalStart, target,
                                                voFieldKindRunningTotalField, RebindRunningTotalField));

        // The filters come last, when the lists that their items can refer to are filled and
        // re-bound.
        CopyFilter(recordFilter, newRecordFilter, target, __LINE__);
        CopyFilter(groupFilter, newGroupFilter, target, __LINE__);
        CopyFilter(savedFilter, newSavedFilter, target, __LINE__);
        return S_OK;
    } catch (const _com_error& e) {
        // Exceptions end here, so callers see an HRESULT as they do from the other functions.
        return SetErrorInfoAndReturn(e);
    } catch (const std::exception&) {
        // Catches every other standard exception and not just std::bad_alloc, so this code does
        // not prove that memory ran out.
        return E_OUTOFMEMORY;
    }
}
