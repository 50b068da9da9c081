// Groups with their options, option items and filter items; sorts; filters.
#pragma once

#include "fields.h"

// A filter item tests one field.
class CFilterItem
    : public CSiblingObject<CFilterItem, DDDispatch<ITVOFilterItem>, ITVOFilterElement, &CLSID_FilterItem> {
public:
    DECLARE_SIBLING_CLASS(FilterItem)
    BEGIN_COM_MAP(CFilterItem)
        COM_INTERFACE_ENTRY(ITVOFilterItem)
        COM_INTERFACE_ENTRY(ITVOFilterElement)
        SIBLING_OBJECT_ENTRIES
    END_COM_MAP()

    BEGIN_KO_MEMBERS(CFilterItem, ITVOFilterItem)
        KO_OBJECT(Field, ITVOField, L"Field")
    END_KO_MEMBERS()

    HRESULT CopyOrCompare(ITVOFilterElement* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        // The collection and the object base know a filter item only as ITVOFilterElement, so the
        // other side has to be turned into an ITVOFilterItem before its Field can be reached.
        HRESULT hr = S_OK;
        ::ATL::CComPtr<ITVOFilterItem> target;
        // When this answers false, hr already holds the final result and target must not be used.
        if (!CopyOrCompareProceedAs(other, equal, mode, KO_HERE, &target, &hr)) return hr;
        return KOCopyOrCompareMembers(*this, target.p, deep, equal, mode, KO_HERE);
    }

private:
    ::ATL::CComPtr<ITVOField> m_spField;
};

// The item type is the general ITVOFilterElement, not ITVOFilterItem, so code that walks the list
// must query each item for the interface it needs.
class CFilterItems : public CDDCollection<CFilterItems, ITVOFilterItems, ITVOFilterElement, &CLSID_FilterItems> {
public:
    DECLARE_SIBLING_CLASS(FilterItems)
    DD_COLLECTION_MAP(CFilterItems, ITVOFilterItems, ITVOFilterElement)
};

// The two texts are plain strings, while the item list is an owned child without a setter. Callers
// change the list through the object that get_FilterItems returns, and a copy fills the target's
// existing list instead of replacing the pointer.
class CFilter : public CDDObject<CFilter, ITVOFilter, &CLSID_Filter> {
public:
    DECLARE_SIBLING_CLASS(Filter)
    SIBLING_COM_MAP(CFilter, ITVOFilter)

    BEGIN_KO_MEMBERS(CFilter, ITVOFilter)
        KO_STRING(FreeFormText, L"FreeFormText")
        KO_STRING(FormulaText, L"FormulaText")
        DD_OWNED_CHILD(FilterItems, ITVOFilterItems, CLSID_FilterItems, L"FilterItems")
    END_KO_MEMBERS()

    SIBLING_MEMBERWISE_COPY_OR_COMPARE(ITVOFilter)

private:
    ::ATL::CComBSTR m_FreeFormText;
    ::ATL::CComBSTR m_FormulaText;
    ::ATL::CComPtr<ITVOFilterItems> m_spFilterItems;
};

// Each option item owns its own filter item list, made on the first get. Two option items
// therefore do not share a list, and a copy fills the other item's list in place.
class CGroupOptionItem : public CDDObject<CGroupOptionItem, ITVOGroupOptionItem, &CLSID_GroupOptionItem> {
public:
    DECLARE_SIBLING_CLASS(GroupOptionItem)
    SIBLING_COM_MAP(CGroupOptionItem, ITVOGroupOptionItem)

    BEGIN_KO_MEMBERS(CGroupOptionItem, ITVOGroupOptionItem)
        DD_OWNED_CHILD(FilterItems, ITVOFilterItems, CLSID_FilterItems, L"FilterItems")
    END_KO_MEMBERS()

    SIBLING_MEMBERWISE_COPY_OR_COMPARE(ITVOGroupOptionItem)

private:
    ::ATL::CComPtr<ITVOFilterItems> m_spFilterItems;
};

class CGroupOptionItems
    : public CDDCollection<CGroupOptionItems, ITVOGroupOptionItems, ITVOGroupOptionItem, &CLSID_GroupOptionItems> {
public:
    DECLARE_SIBLING_CLASS(GroupOptionItems)
    DD_COLLECTION_MAP(CGroupOptionItems, ITVOGroupOptionItems, ITVOGroupOptionItem)
};

// Top of a chain of owned objects: the options own the option items, and each option item owns its
// filter items. Each owned list comes into being on its first get. Comparing two options objects
// also calls those getters, so it can create lists on both sides.
class CGroupOptions : public CDDObject<CGroupOptions, ITVOGroupOptions, &CLSID_GroupOptions> {
public:
    DECLARE_SIBLING_CLASS(GroupOptions)
    SIBLING_COM_MAP(CGroupOptions, ITVOGroupOptions)

    BEGIN_KO_MEMBERS(CGroupOptions, ITVOGroupOptions)
        DD_OWNED_CHILD(GroupOptionItems, ITVOGroupOptionItems, CLSID_GroupOptionItems, L"GroupOptionItems")
    END_KO_MEMBERS()

    SIBLING_MEMBERWISE_COPY_OR_COMPARE(ITVOGroupOptions)

private:
    ::ATL::CComPtr<ITVOGroupOptionItems> m_spGroupOptionItems;
};

// A group holds the field it groups on and an options object, which it creates on first get
// unless one (or NULL) was set.
class CGroup : public CDDObject<CGroup, ITVOGroup, &CLSID_Group> {
public:
    DECLARE_SIBLING_CLASS(Group)
    SIBLING_COM_MAP(CGroup, ITVOGroup)

    // The options as held: an options object that was never made is written as none on the DOM
    // path and made again on the first get after loading; the SAX path carries them with the
    // flag that says whether they were set.
    BEGIN_KO_MEMBERS(CGroup, ITVOGroup)
        KO_OBJECT(ConditionField, ITVOField, L"ConditionField")
        KO_XML_HOOK(ExchangeOptionsXml)
        KO_FIELD_ROW(m_spOptions, ::ko_kinds::Object<IDispatch>, nullptr, KOSaxName{L"Options"})
        KO_FIELD_ROW(m_bOptionsSet, ::ko_kinds::Flag, nullptr, KOSaxName{L"OptionsSet"})
    END_KO_MEMBERS()

    STDMETHOD(get_Options)(IDispatch** out) override {
        // Both tests are needed. A NULL pointer alone can mean that a caller set NULL on purpose,
        // and then NULL must be returned, not a fresh object. A pointer held without the flag is a
        // default object made by an earlier get, which is returned again.
        if (!m_bOptionsSet && !m_spOptions) {
            KO_METHOD_BEGIN
            ::ATL::CComPtr<ITVOGroupOptions> created;
            // The object is made through its own interface and then held as IDispatch, the type
            // that putref_Options also accepts. The flag stays false, since nobody has set the
            // options.
            KOEnsureChild(created, CLSID_GroupOptions, L"Options", KO_HERE);
            m_spOptions = created;
            KO_METHOD_END
        }
        return KOGetChild(m_spOptions.p, out);
    }
    STDMETHOD(putref_Options)(IDispatch* value) override {
        // The flag is raised for NULL too. That is what keeps the getter from creating a default
        // object after a caller has cleared the options.
        m_bOptionsSet = true;
        return KOPutChild(m_spOptions, value);
    }

    // The condition field, then the options, which no row copies.
    HRESULT CopyOrCompare(ITVOGroup* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        // The member rows handle the condition field. The options need the separate step below,
        // because whether they are cloned or shared depends on the object that is held.
        HRESULT hr = KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_HERE);
        // In compare mode a difference found so far ends the work, which also avoids creating
        // default options on both groups for nothing. In copy mode equal is not read.
        if (FAILED(hr) || (mode != KOCopyMode && *equal == VARIANT_FALSE)) return hr;
        hr = CopyOrCompareOptions(other, deep, equal, mode == KOCopyMode);
        // Success codes other than S_OK are folded into S_OK, while failures pass through
        // unchanged.
        return FAILED(hr) ? hr : S_OK;
    }

private:
    // Reads or writes the options on the DOM path. The pointer and the flag must be restored
    // together, because get_Options decides from both of them whether to make a default object.
    void ExchangeOptionsXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
        if (load) {
            _xml_util::ReadObjectMember(element, L"Options", context, m_spOptions);
            // The presence of the element, not of an object, decides the flag. An element that
            // yields no object gives flag true with a NULL pointer, so the getter answers NULL. No
            // element gives flag false, so the next get makes a default object if none is held.
            m_bOptionsSet = _xml_util::FindChildElement(element, L"Options") != nullptr;
        } else if (m_bOptionsSet || m_spOptions) {
            // Reached for options that were set, even to NULL, and for a default object that an
            // earlier get made.
            _xml_util::WriteObjectChild(element, L"Options", m_spOptions, context);
        }
    }

    // Options of the group-options class are cloned and compared by content, any other object
    // is shared and compared by identity.
    HRESULT CopyOrCompareOptions(ITVOGroup* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, bool copying) {
        ::ATL::CComPtr<IDispatch> mine;
        // Going through the getter makes the default options when none exist yet. A group whose
        // options were never asked for can then be compared by content with one whose default
        // object already exists.
        HRESULT hr = get_Options(&mine);
        if (FAILED(hr)) return hr;
        ::ATL::CComQIPtr<ITVOGroupOptions> myOptions(mine);
        if (copying) {
            // A shallow copy shares even an object of the group-options class, so later changes to
            // it show in both groups. Only a deep copy gives the target its own object.
            if (myOptions && deep) {
                ::ATL::CComPtr<ITVOGroupOptions> clone;
                if (FAILED(hr = myOptions->Clone(deep, &clone))) return hr;
                return other->putref_Options(clone);
            }
            // Also the path for NULL: the target is then explicitly set to NULL and, when it is a
            // CGroup, will not create a default object afterwards.
            return other->putref_Options(mine);
        }
        ::ATL::CComPtr<IDispatch> theirs;
        if (FAILED(hr = other->get_Options(&theirs))) return hr;
        ::ATL::CComQIPtr<ITVOGroupOptions> theirOptions(theirs);
        // Comparing by content needs the group-options interface on both sides. If just one side
        // has it, the pair falls to the identity test.
        bool same = (myOptions && theirOptions) ? AreEqual<ITVOGroupOptions>(myOptions, theirOptions)
                                                : IsEqualObject(mine.p, theirs.p);
        *equal = same ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

    ::ATL::CComPtr<ITVOField> m_spConditionField;
    ::ATL::CComPtr<IDispatch> m_spOptions;
    // Read together with m_spOptions: false and NULL means not made yet, false with an object
    // means a default made on demand, and true means set by a caller or loaded, where NULL is a
    // valid value.
    bool m_bOptionsSet = false;
};

class CGroups : public CDDCollection<CGroups, ITVOGroups, ITVOGroup, &CLSID_Groups> {
public:
    DECLARE_SIBLING_CLASS(Groups)
    DD_COLLECTION_MAP(CGroups, ITVOGroups, ITVOGroup)
};

class CSort : public CDDObject<CSort, ITVOSort, &CLSID_Sort> {
public:
    DECLARE_SIBLING_CLASS(Sort)
    SIBLING_COM_MAP(CSort, ITVOSort)

    BEGIN_KO_MEMBERS(CSort, ITVOSort)
        KO_OBJECT(Field, ITVOField, L"Field")
        KO_ENUM(Direction, VoSortDirectionEnum, ::_xml_util::CSortDirectionEnumTagMap, L"Direction")
    END_KO_MEMBERS()

    SIBLING_MEMBERWISE_COPY_OR_COMPARE(ITVOSort)

private:
    ::ATL::CComPtr<ITVOField> m_spField;
    // A sort that is never given a direction reports ascending order.
    VoSortDirectionEnum m_Direction = voSortDirectionAscendingOrder;
};

class CSorts : public CDDCollection<CSorts, ITVOSorts, ITVOSort, &CLSID_Sorts> {
public:
    DECLARE_SIBLING_CLASS(Sorts)
    DD_COLLECTION_MAP(CSorts, ITVOSorts, ITVOSort)
};
