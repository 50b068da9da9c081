// Re-binding the field references of a data definition after its items were copied into a new
// one: every reference of the copy is pointed at the corresponding object of the copy (a field
// found by kind and name, a group found by equality, a database field found by name in the
// table of the same name of the target database).
#pragma once

#include "atl/comptr.h"
#include "kodatadefmodel.h"

// The target-side collections that every lookup searches; owned while a re-binding runs.
struct FieldCollections {
    ::ATL::CComPtr<ITVOTables> tables;
    ::ATL::CComPtr<ITVOFields> summaryFields;
    ::ATL::CComPtr<ITVOFields> formulaFields;
    ::ATL::CComPtr<ITVOFields> parameterFields;
    ::ATL::CComPtr<ITVOGroups> groups;
    ::ATL::CComPtr<ITVOFields> runningTotalFields;
};

// The field of that name in fields (TYPE_E_ELEMENTNOTFOUND when none has it).
HRESULT FindFieldByName(BSTR name, ITVOFields* fields, LONG options, ITVOField** out);
// The group of the target groups that equals object.
HRESULT FindEquivalentField(const FieldCollections& collections, ITVOGroup* object, ITVOGroup** out);
// The target field that corresponds to field (NULL for NULL).
HRESULT FindCorrespondingField(const FieldCollections& collections, ITVOField* field, ITVOField** out);

// A clone of an item with its references re-bound, one rule per item kind.
HRESULT CloneWithCorrespondingFields(ITVOField* parameterField, ITVOField** out, const FieldCollections& collections);
HRESULT CloneWithCorrespondingFields(ITVOGroup* group, ITVOGroup** out, const FieldCollections& collections);
HRESULT CloneWithCorrespondingFields(ITVOGroupOptionItem* item, ITVOGroupOptionItem** out,
                                     const FieldCollections& collections);
HRESULT CloneWithCorrespondingFields(ITVOSort* sort, ITVOSort** out, const FieldCollections& collections);
HRESULT CloneWithCorrespondingFields(ITVOFilterElement* item, ITVOFilterElement** out,
                                     const FieldCollections& collections);
HRESULT CloneSummaryFieldWithCorrespondingFields(ITVOField* summaryField, ITVOField** out,
                                                 const FieldCollections& collections);
HRESULT CloneRunningTotalFieldWithCorrespondingFields(ITVOField* field, ITVOField** out,
                                                      const FieldCollections& collections);

// Points the references of target (an item of the copy) at the copy's objects, reading them
// from source, the item it was copied from. For the fields that lookups find by name.
HRESULT RebindSummaryField(ITVOField* source, ITVOField* target, const FieldCollections& collections);
HRESULT RebindParameterField(ITVOField* source, ITVOField* target, const FieldCollections& collections);
HRESULT RebindRunningTotalField(ITVOField* source, ITVOField* target, const FieldCollections& collections);

// Appends to target a re-bound clone of each item of source (NULL items as NULL).
template <class ICollection, class IItem, class Rule>
HRESULT CopyRemappedFields(ICollection* source, ICollection* target, const FieldCollections& collections, Rule rule) {
    if (!source || !target) return E_POINTER;
    LONG count = 0;
    HRESULT hr = source->get_Count(&count);
    if (FAILED(hr) || count < 1) return hr;
    if (FAILED(hr = target->EnsureCapacity(count))) return hr;
    for (LONG i = 0; i < count; ++i) {
        ::ATL::CComPtr<IItem> item;
        if (FAILED(hr = source->get_Item(i, &item))) return hr;
        ::ATL::CComPtr<IItem> clone;
        if (item && FAILED(hr = rule(item.p, &clone, collections))) return hr;
        if (FAILED(hr = target->Add(clone))) return hr;
    }
    return hr;
}

// Fills newDefinition from source so that every reference of the copy points into the copy
// and, for database fields, into the tables of database.
HRESULT RemapDataDefinitionCopy(ITVODataDefinition* source, ITVODataDefinition* newDefinition, ITVODatabase* database);
