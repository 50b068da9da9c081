// Groups with their options, option items and filter items; sorts; filters.
#pragma once

#include "fields.h"

// A filter item tests one field.
class CFilterItem : public Cloneable<CFilterItem, DDDispatch<ITVOFilterItem>, ITVOFilterElement>,
                 public ISXmlSerializableImpl<CFilterItem>,
                 public IVOXmlSerializeImpl<CFilterItem>,
                 public IVOSAXEventHandlerImpl<CFilterItem>,
                    public ::ATL::CComObjectRootEx<::ATL::CComMultiThreadModel>,
                    public ::ATL::CComCoClass<CFilterItem, &CLSID_FilterItem> {
public:
    DECLARE_SIBLING_CLASS(FilterItem)
    BEGIN_COM_MAP(CFilterItem)
        COM_INTERFACE_ENTRY(ITVOFilterItem)
        COM_INTERFACE_ENTRY(ITVOFilterElement)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(IVOXmlSerialize)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    BEGIN_SAX_ELEMENT_MAP(CFilterItem)
        SAX_ELEMENT_OBJECT(L"Field", m_spField, ::_sax_util::g_SAXObjectSerializer<ITVOField>)
    END_SAX_ELEMENT_MAP()

    STDMETHOD(get_Field)(ITVOField** out) override { return KOGetChild(m_spField.p, out); }
    STDMETHOD(put_Field)(ITVOField* value) override { return KOPutChild(m_spField, value); }

    void ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
        if (load) {
            _xml_util::ReadObjectMember(element, L"Field", context, m_spField);
        } else {
            _xml_util::WriteVersionAttribute(element, context, _xml_util::kCurrentVersion);
            _xml_util::WriteObjectChild(element, L"Field", m_spField, context);
        }
    }

    HRESULT CopyOrCompare(ITVOFilterElement* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        HRESULT hr = S_OK;
        if (!CopyOrCompareProceed(other, equal, mode, KO_HERE, &hr)) return hr;
        ::ATL::CComQIPtr<ITVOFilterItem> target(other);
        if (!target) {
            if (mode == KOCopyMode) return E_NOINTERFACE;
            *equal = VARIANT_FALSE;
            return S_OK;
        }
        CopyOrCompareMembers<ITVOFilterItem> members(target, deep, equal, mode, KO_HERE);
        members.Object(m_spField.p, &ITVOFilterItem::get_Field, &ITVOFilterItem::put_Field);
        return members.Result();
    }

private:
    ::ATL::CComPtr<ITVOField> m_spField;
};

class CFilterItems : public CDDCollection<CFilterItems, ITVOFilterItems, ITVOFilterElement, &CLSID_FilterItems> {
public:
    DECLARE_SIBLING_CLASS(FilterItems)
    DD_COLLECTION_MAP(CFilterItems, ITVOFilterItems, ITVOFilterElement)
};

class CFilter : public Cloneable<CFilter, DDDispatch<ITVOFilter>, ITVOFilter>,
                 public ISXmlSerializableImpl<CFilter>,
                 public IVOXmlSerializeImpl<CFilter>,
                 public IVOSAXEventHandlerImpl<CFilter>,
                public ::ATL::CComObjectRootEx<::ATL::CComMultiThreadModel>,
                public ::ATL::CComCoClass<CFilter, &CLSID_Filter> {
public:
    DECLARE_SIBLING_CLASS(Filter)
    BEGIN_COM_MAP(CFilter)
        COM_INTERFACE_ENTRY(ITVOFilter)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(IVOXmlSerialize)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    BEGIN_SAX_ELEMENT_MAP(CFilter)
        SAX_ELEMENT(L"FreeFormText", m_bsFreeForm, ::_sax_util::g_SAXBSTRSerializer)
        SAX_ELEMENT(L"FormulaText", m_bsFormula, ::_sax_util::g_SAXBSTRSerializer)
        SAX_ELEMENT_OBJECT(L"FilterItems", m_spItems, ::_sax_util::g_SAXObjectSerializer<ITVOFilterItems>)
    END_SAX_ELEMENT_MAP()

    STDMETHOD(get_FreeFormText)(BSTR* out) override { return KOGetString(m_bsFreeForm, out); }
    STDMETHOD(put_FreeFormText)(BSTR value) override { return KOPutString(m_bsFreeForm, value); }
    STDMETHOD(get_FilterItems)(ITVOFilterItems** out) override {
        return KOGetOrCreateChild(m_spItems, CLSID_FilterItems, L"FilterItems", KO_HERE, out);
    }
    STDMETHOD(get_FormulaText)(BSTR* out) override { return KOGetString(m_bsFormula, out); }
    STDMETHOD(put_FormulaText)(BSTR value) override { return KOPutString(m_bsFormula, value); }

    void ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
        if (load) {
            _xml_util::ReadChild(element, L"FreeFormText", &m_bsFreeForm);
            _xml_util::ReadChild(element, L"FormulaText", &m_bsFormula);
            _xml_util::ReadObjectMember(element, L"FilterItems", context, m_spItems);
        } else {
            _xml_util::WriteVersionAttribute(element, context, _xml_util::kCurrentVersion);
            _xml_util::WriteChild(element, L"FreeFormText", m_bsFreeForm, context);
            _xml_util::WriteChild(element, L"FormulaText", m_bsFormula, context);
            _xml_util::WriteObjectChild(element, L"FilterItems", m_spItems, context);
        }
    }

    HRESULT CopyOrCompare(ITVOFilter* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        CopyOrCompareMembers<ITVOFilter> members(other, deep, equal, mode, KO_HERE);
        members.String(m_bsFreeForm, &ITVOFilter::get_FreeFormText, &ITVOFilter::put_FreeFormText);
        members.String(m_bsFormula, &ITVOFilter::get_FormulaText, &ITVOFilter::put_FormulaText);
        DD_OWNED_CHILD(members, ITVOFilter, get_FilterItems);
        return members.Result();
    }

private:
    ::ATL::CComBSTR m_bsFreeForm;
    ::ATL::CComBSTR m_bsFormula;
    ::ATL::CComPtr<ITVOFilterItems> m_spItems;
};

class CGroupOptionItem : public Cloneable<CGroupOptionItem, DDDispatch<ITVOGroupOptionItem>, ITVOGroupOptionItem>,
                 public ISXmlSerializableImpl<CGroupOptionItem>,
                 public IVOXmlSerializeImpl<CGroupOptionItem>,
                 public IVOSAXEventHandlerImpl<CGroupOptionItem>,
                         public ::ATL::CComObjectRootEx<::ATL::CComMultiThreadModel>,
                         public ::ATL::CComCoClass<CGroupOptionItem, &CLSID_GroupOptionItem> {
public:
    DECLARE_SIBLING_CLASS(GroupOptionItem)
    BEGIN_COM_MAP(CGroupOptionItem)
        COM_INTERFACE_ENTRY(ITVOGroupOptionItem)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(IVOXmlSerialize)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    BEGIN_SAX_ELEMENT_MAP(CGroupOptionItem)
        SAX_ELEMENT_OBJECT(L"FilterItems", m_spItems, ::_sax_util::g_SAXObjectSerializer<ITVOFilterItems>)
    END_SAX_ELEMENT_MAP()

    STDMETHOD(get_FilterItems)(ITVOFilterItems** out) override {
        return KOGetOrCreateChild(m_spItems, CLSID_FilterItems, L"FilterItems", KO_HERE, out);
    }

    void ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
        if (load) {
            _xml_util::ReadObjectMember(element, L"FilterItems", context, m_spItems);
        } else {
            _xml_util::WriteVersionAttribute(element, context, _xml_util::kCurrentVersion);
            _xml_util::WriteObjectChild(element, L"FilterItems", m_spItems, context);
        }
    }

    HRESULT CopyOrCompare(ITVOGroupOptionItem* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        CopyOrCompareMembers<ITVOGroupOptionItem> members(other, deep, equal, mode, KO_HERE);
        DD_OWNED_CHILD(members, ITVOGroupOptionItem, get_FilterItems);
        return members.Result();
    }

private:
    ::ATL::CComPtr<ITVOFilterItems> m_spItems;
};

class CGroupOptionItems
    : public CDDCollection<CGroupOptionItems, ITVOGroupOptionItems, ITVOGroupOptionItem, &CLSID_GroupOptionItems> {
public:
    DECLARE_SIBLING_CLASS(GroupOptionItems)
    DD_COLLECTION_MAP(CGroupOptionItems, ITVOGroupOptionItems, ITVOGroupOptionItem)
};

class CGroupOptions : public Cloneable<CGroupOptions, DDDispatch<ITVOGroupOptions>, ITVOGroupOptions>,
                 public ISXmlSerializableImpl<CGroupOptions>,
                 public IVOXmlSerializeImpl<CGroupOptions>,
                 public IVOSAXEventHandlerImpl<CGroupOptions>,
                      public ::ATL::CComObjectRootEx<::ATL::CComMultiThreadModel>,
                      public ::ATL::CComCoClass<CGroupOptions, &CLSID_GroupOptions> {
public:
    DECLARE_SIBLING_CLASS(GroupOptions)
    BEGIN_COM_MAP(CGroupOptions)
        COM_INTERFACE_ENTRY(ITVOGroupOptions)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(IVOXmlSerialize)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    BEGIN_SAX_ELEMENT_MAP(CGroupOptions)
        SAX_ELEMENT_OBJECT(L"GroupOptionItems", m_spItems, ::_sax_util::g_SAXObjectSerializer<ITVOGroupOptionItems>)
    END_SAX_ELEMENT_MAP()

    STDMETHOD(get_GroupOptionItems)(ITVOGroupOptionItems** out) override {
        return KOGetOrCreateChild(m_spItems, CLSID_GroupOptionItems, L"GroupOptionItems", KO_HERE, out);
    }

    void ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
        if (load) {
            _xml_util::ReadObjectMember(element, L"GroupOptionItems", context, m_spItems);
        } else {
            _xml_util::WriteVersionAttribute(element, context, _xml_util::kCurrentVersion);
            _xml_util::WriteObjectChild(element, L"GroupOptionItems", m_spItems, context);
        }
    }

    HRESULT CopyOrCompare(ITVOGroupOptions* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        CopyOrCompareMembers<ITVOGroupOptions> members(other, deep, equal, mode, KO_HERE);
        DD_OWNED_CHILD(members, ITVOGroupOptions, get_GroupOptionItems);
        return members.Result();
    }

private:
    ::ATL::CComPtr<ITVOGroupOptionItems> m_spItems;
};

// A group holds the field it groups on and an options object, which it creates on first get
// unless one (or NULL) was set.
class CGroup : public Cloneable<CGroup, DDDispatch<ITVOGroup>, ITVOGroup>,
                 public ISXmlSerializableImpl<CGroup>,
                 public IVOXmlSerializeImpl<CGroup>,
                 public IVOSAXEventHandlerImpl<CGroup>,
               public ::ATL::CComObjectRootEx<::ATL::CComMultiThreadModel>,
               public ::ATL::CComCoClass<CGroup, &CLSID_Group> {
public:
    DECLARE_SIBLING_CLASS(Group)
    BEGIN_COM_MAP(CGroup)
        COM_INTERFACE_ENTRY(ITVOGroup)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(IVOXmlSerialize)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    BEGIN_SAX_ELEMENT_MAP(CGroup)
        SAX_ELEMENT_OBJECT(L"ConditionField", m_spField, ::_sax_util::g_SAXObjectSerializer<ITVOField>)
        SAX_ELEMENT_OBJECT(L"Options", m_spOptions, ::_sax_util::g_SAXObjectSerializer<IDispatch>)
        SAX_ELEMENT(L"OptionsSet", m_bOptionsSet, ::_sax_util::g_SAXBoolSerializer)
    END_SAX_ELEMENT_MAP()

    STDMETHOD(get_ConditionField)(ITVOField** out) override { return KOGetChild(m_spField.p, out); }
    STDMETHOD(put_ConditionField)(ITVOField* value) override { return KOPutChild(m_spField, value); }
    STDMETHOD(get_Options)(IDispatch** out) override {
        if (!m_bOptionsSet && !m_spOptions) {
            KO_METHOD_BEGIN
            ::ATL::CComPtr<ITVOGroupOptions> created;
            KOEnsureChild(created, CLSID_GroupOptions, L"Options", KO_HERE);
            m_spOptions = created;
            KO_METHOD_END
        }
        return KOGetChild(m_spOptions.p, out);
    }
    STDMETHOD(putref_Options)(IDispatch* value) override {
        m_bOptionsSet = true;
        return KOPutChild(m_spOptions, value);
    }

    // The options as held: an options object that was never made is written as none and
    // made again on the first get after loading.
    void ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
        if (load) {
            _xml_util::ReadObjectMember(element, L"ConditionField", context, m_spField);
            _xml_util::ReadObjectMember(element, L"Options", context, m_spOptions);
            m_bOptionsSet = _xml_util::FindChildElement(element, L"Options") != nullptr;
        } else {
            _xml_util::WriteVersionAttribute(element, context, _xml_util::kCurrentVersion);
            _xml_util::WriteObjectChild(element, L"ConditionField", m_spField, context);
            if (m_bOptionsSet || m_spOptions) _xml_util::WriteObjectChild(element, L"Options", m_spOptions, context);
        }
    }

    HRESULT CopyOrCompare(ITVOGroup* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        CopyOrCompareMembers<ITVOGroup> members(other, deep, equal, mode, KO_HERE);
        members.Object(m_spField.p, &ITVOGroup::get_ConditionField, &ITVOGroup::put_ConditionField);
        members.Run([&] { return CopyOrCompareOptions(other, deep, equal, mode == KOCopyMode); });
        return members.Result();
    }

private:
    // Options of the group-options class are cloned and compared by content, any other object
    // is shared and compared by identity.
    HRESULT CopyOrCompareOptions(ITVOGroup* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, bool copying) {
        ::ATL::CComPtr<IDispatch> mine;
        HRESULT hr = get_Options(&mine);
        if (FAILED(hr)) return hr;
        ::ATL::CComQIPtr<ITVOGroupOptions> myOptions(mine);
        if (copying) {
            if (myOptions && deep) {
                ::ATL::CComPtr<ITVOGroupOptions> clone;
                if (FAILED(hr = myOptions->Clone(deep, &clone))) return hr;
                return other->putref_Options(clone);
            }
            return other->putref_Options(mine);
        }
        ::ATL::CComPtr<IDispatch> theirs;
        if (FAILED(hr = other->get_Options(&theirs))) return hr;
        ::ATL::CComQIPtr<ITVOGroupOptions> theirOptions(theirs);
        bool same = (myOptions && theirOptions) ? AreEqual<ITVOGroupOptions>(myOptions, theirOptions)
                                                : IsEqualObject(mine.p, theirs.p);
        *equal = same ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

    ::ATL::CComPtr<ITVOField> m_spField;
    ::ATL::CComPtr<IDispatch> m_spOptions;
    bool m_bOptionsSet = false;
};

class CGroups : public CDDCollection<CGroups, ITVOGroups, ITVOGroup, &CLSID_Groups> {
public:
    DECLARE_SIBLING_CLASS(Groups)
    DD_COLLECTION_MAP(CGroups, ITVOGroups, ITVOGroup)
};

class CSort : public Cloneable<CSort, DDDispatch<ITVOSort>, ITVOSort>,
                 public ISXmlSerializableImpl<CSort>,
                 public IVOXmlSerializeImpl<CSort>,
                 public IVOSAXEventHandlerImpl<CSort>,
              public ::ATL::CComObjectRootEx<::ATL::CComMultiThreadModel>,
              public ::ATL::CComCoClass<CSort, &CLSID_Sort> {
public:
    DECLARE_SIBLING_CLASS(Sort)
    BEGIN_COM_MAP(CSort)
        COM_INTERFACE_ENTRY(ITVOSort)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(IVOXmlSerialize)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    BEGIN_SAX_ELEMENT_MAP(CSort)
        SAX_ELEMENT_OBJECT(L"Field", m_spField, ::_sax_util::g_SAXObjectSerializer<ITVOField>)
        SAX_ELEMENT_ENUM(L"Direction", m_direction, ::_xml_util::CSortDirectionEnumTagMap)
    END_SAX_ELEMENT_MAP()

    STDMETHOD(get_Field)(ITVOField** out) override { return KOGetChild(m_spField.p, out); }
    STDMETHOD(put_Field)(ITVOField* value) override { return KOPutChild(m_spField, value); }
    STDMETHOD(get_Direction)(VoSortDirectionEnum* out) override { return KOGetValue(m_direction, out); }
    STDMETHOD(put_Direction)(VoSortDirectionEnum value) override { return KOPutValue(m_direction, value); }

    void ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
        const auto& directionTags = _xml_util::CSortDirectionEnumTagMap::Instance();
        if (load) {
            _xml_util::ReadObjectMember(element, L"Field", context, m_spField);
            _xml_util::ReadChild(element, L"Direction", &m_direction, _xml_util::AsTag{directionTags});
        } else {
            _xml_util::WriteVersionAttribute(element, context, _xml_util::kCurrentVersion);
            _xml_util::WriteObjectChild(element, L"Field", m_spField, context);
            _xml_util::WriteChild(element, L"Direction", m_direction, _xml_util::AsTag{directionTags}, context);
        }
    }

    HRESULT CopyOrCompare(ITVOSort* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        CopyOrCompareMembers<ITVOSort> members(other, deep, equal, mode, KO_HERE);
        members.Object(m_spField.p, &ITVOSort::get_Field, &ITVOSort::put_Field);
        members.Value(m_direction, &ITVOSort::get_Direction, &ITVOSort::put_Direction);
        return members.Result();
    }

private:
    ::ATL::CComPtr<ITVOField> m_spField;
    VoSortDirectionEnum m_direction = voSortDirectionAscendingOrder;
};

class CSorts : public CDDCollection<CSorts, ITVOSorts, ITVOSort, &CLSID_Sorts> {
public:
    DECLARE_SIBLING_CLASS(Sorts)
    DD_COLLECTION_MAP(CSorts, ITVOSorts, ITVOSort)
};
