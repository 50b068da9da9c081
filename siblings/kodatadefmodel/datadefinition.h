// The data definition: its field, group and sort collections and its three filters, each
// created on first get.
#pragma once

#include "groups.h"

class CDataDefinition : public Cloneable<CDataDefinition, DDDispatch<ITVODataDefinition>, ITVODataDefinition>,
                 public ISXmlSerializableImpl<CDataDefinition>,
                 public IVOXmlSerializeImpl<CDataDefinition>,
                 public IVOSAXEventHandlerImpl<CDataDefinition>,
                        public ::ATL::CComObjectRootEx<::ATL::CComMultiThreadModel>,
                        public ::ATL::CComCoClass<CDataDefinition, &CLSID_DataDefinition> {
public:
    DECLARE_SIBLING_CLASS(DataDefinition)
    BEGIN_COM_MAP(CDataDefinition)
        COM_INTERFACE_ENTRY(ITVODataDefinition)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(IVOXmlSerialize)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    BEGIN_SAX_ELEMENT_MAP(CDataDefinition)
        SAX_ELEMENT_OBJECT(L"SummaryFields", m_spSummaries, ::_sax_util::g_SAXObjectSerializer<ITVOFields>)
        SAX_ELEMENT_OBJECT(L"Groups", m_spGroups, ::_sax_util::g_SAXObjectSerializer<ITVOGroups>)
        SAX_ELEMENT_OBJECT(L"Sorts", m_spSorts, ::_sax_util::g_SAXObjectSerializer<ITVOSorts>)
        SAX_ELEMENT_OBJECT(L"FormulaFields", m_spFormulas, ::_sax_util::g_SAXObjectSerializer<ITVOFields>)
        SAX_ELEMENT_OBJECT(L"ParameterFields", m_spParameters, ::_sax_util::g_SAXObjectSerializer<ITVOFields>)
        SAX_ELEMENT_OBJECT(L"RecordFilter", m_spRecordFilter, ::_sax_util::g_SAXObjectSerializer<ITVOFilter>)
        SAX_ELEMENT_OBJECT(L"GroupFilter", m_spGroupFilter, ::_sax_util::g_SAXObjectSerializer<ITVOFilter>)
        SAX_ELEMENT_OBJECT(L"RunningTotalFields", m_spRunningTotals, ::_sax_util::g_SAXObjectSerializer<ITVOFields>)
        SAX_ELEMENT_OBJECT(L"SavedDataFilter", m_spSavedDataFilter, ::_sax_util::g_SAXObjectSerializer<ITVOFilter>)
    END_SAX_ELEMENT_MAP()

    STDMETHOD(get_SummaryFields)(ITVOFields** out) override {
        return KOGetOrCreateChild(m_spSummaries, CLSID_Fields, L"SummaryFields", KO_HERE, out);
    }
    STDMETHOD(get_Groups)(ITVOGroups** out) override {
        return KOGetOrCreateChild(m_spGroups, CLSID_Groups, L"Groups", KO_HERE, out);
    }
    STDMETHOD(get_Sorts)(ITVOSorts** out) override {
        return KOGetOrCreateChild(m_spSorts, CLSID_Sorts, L"Sorts", KO_HERE, out);
    }
    STDMETHOD(get_FormulaFields)(ITVOFields** out) override {
        return KOGetOrCreateChild(m_spFormulas, CLSID_Fields, L"FormulaFields", KO_HERE, out);
    }
    STDMETHOD(get_ParameterFields)(ITVOFields** out) override {
        return KOGetOrCreateChild(m_spParameters, CLSID_Fields, L"ParameterFields", KO_HERE, out);
    }
    STDMETHOD(get_RecordFilter)(ITVOFilter** out) override {
        return KOGetOrCreateChild(m_spRecordFilter, CLSID_Filter, L"RecordFilter", KO_HERE, out);
    }
    STDMETHOD(get_GroupFilter)(ITVOFilter** out) override {
        return KOGetOrCreateChild(m_spGroupFilter, CLSID_Filter, L"GroupFilter", KO_HERE, out);
    }
    STDMETHOD(get_RunningTotalFields)(ITVOFields** out) override {
        return KOGetOrCreateChild(m_spRunningTotals, CLSID_Fields, L"RunningTotalFields", KO_HERE, out);
    }
    STDMETHOD(get_SavedDataFilter)(ITVOFilter** out) override {
        return KOGetOrCreateChild(m_spSavedDataFilter, CLSID_Filter, L"SavedDataFilter", KO_HERE, out);
    }

    // A plain copy: references of the copied items still point at copies of the referenced
    // objects, not at the target's own (the field re-binding does that).
    void ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
        if (!load) _xml_util::WriteVersionAttribute(element, context, _xml_util::kCurrentVersion);
        Exchange(element, load, context, L"SummaryFields", m_spSummaries);
        Exchange(element, load, context, L"Groups", m_spGroups);
        Exchange(element, load, context, L"Sorts", m_spSorts);
        Exchange(element, load, context, L"FormulaFields", m_spFormulas);
        Exchange(element, load, context, L"ParameterFields", m_spParameters);
        Exchange(element, load, context, L"RecordFilter", m_spRecordFilter);
        Exchange(element, load, context, L"GroupFilter", m_spGroupFilter);
        Exchange(element, load, context, L"RunningTotalFields", m_spRunningTotals);
        Exchange(element, load, context, L"SavedDataFilter", m_spSavedDataFilter);
    }

    HRESULT CopyOrCompare(ITVODataDefinition* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        CopyOrCompareMembers<ITVODataDefinition> members(other, deep, equal, mode, KO_HERE);
        DD_OWNED_CHILD(members, ITVODataDefinition, get_SummaryFields);
        DD_OWNED_CHILD(members, ITVODataDefinition, get_Groups);
        DD_OWNED_CHILD(members, ITVODataDefinition, get_Sorts);
        DD_OWNED_CHILD(members, ITVODataDefinition, get_FormulaFields);
        DD_OWNED_CHILD(members, ITVODataDefinition, get_ParameterFields);
        DD_OWNED_CHILD(members, ITVODataDefinition, get_RecordFilter);
        DD_OWNED_CHILD(members, ITVODataDefinition, get_GroupFilter);
        DD_OWNED_CHILD(members, ITVODataDefinition, get_RunningTotalFields);
        DD_OWNED_CHILD(members, ITVODataDefinition, get_SavedDataFilter);
        return members.Result();
    }

private:
    template <class C>
    static void Exchange(IXMLDOMElement* element, bool load, PersistenceContext* context, const wchar_t* name,
                         ::ATL::CComPtr<C>& member) {
        if (load) _xml_util::ReadObjectMember(element, name, context, member);
        else _xml_util::WriteObjectChild(element, name, member, context);
    }

    ::ATL::CComPtr<ITVOFields> m_spSummaries;
    ::ATL::CComPtr<ITVOGroups> m_spGroups;
    ::ATL::CComPtr<ITVOSorts> m_spSorts;
    ::ATL::CComPtr<ITVOFields> m_spFormulas;
    ::ATL::CComPtr<ITVOFields> m_spParameters;
    ::ATL::CComPtr<ITVOFilter> m_spRecordFilter;
    ::ATL::CComPtr<ITVOFilter> m_spGroupFilter;
    ::ATL::CComPtr<ITVOFields> m_spRunningTotals;
    ::ATL::CComPtr<ITVOFilter> m_spSavedDataFilter;
};
