// The database with its tables; each table holds its database fields.
#pragma once

#include "fields.h"

class CTable : public Cloneable<CTable, DDDispatch<ITVOTable>, ITVOTable>,
                 public ISXmlSerializableImpl<CTable>,
                 public IVOXmlSerializeImpl<CTable>,
                 public IVOSAXEventHandlerImpl<CTable>,
               public ::ATL::CComObjectRootEx<::ATL::CComMultiThreadModel>,
               public ::ATL::CComCoClass<CTable, &CLSID_Table> {
public:
    DECLARE_SIBLING_CLASS(Table)
    BEGIN_COM_MAP(CTable)
        COM_INTERFACE_ENTRY(ITVOTable)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(IVOXmlSerialize)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    BEGIN_SAX_ELEMENT_MAP(CTable)
        SAX_ELEMENT(L"Name", m_bsName, ::_sax_util::g_SAXBSTRSerializer)
        SAX_ELEMENT_OBJECT(L"Fields", m_spFields, ::_sax_util::g_SAXObjectSerializer<ITVOFields>)
    END_SAX_ELEMENT_MAP()

    STDMETHOD(get_Name)(BSTR* out) override { return KOGetString(m_bsName, out); }
    STDMETHOD(put_Name)(BSTR value) override { return KOPutString(m_bsName, value); }
    STDMETHOD(get_Fields)(ITVOFields** out) override {
        return KOGetOrCreateChild(m_spFields, CLSID_Fields, L"Fields", KO_HERE, out);
    }

    void ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
        if (load) {
            _xml_util::ReadChild(element, L"Name", &m_bsName);
            _xml_util::ReadObjectMember(element, L"Fields", context, m_spFields);
        } else {
            _xml_util::WriteVersionAttribute(element, context, _xml_util::kCurrentVersion);
            _xml_util::WriteChild(element, L"Name", m_bsName, context);
            _xml_util::WriteObjectChild(element, L"Fields", m_spFields, context);
        }
    }

    HRESULT CopyOrCompare(ITVOTable* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        CopyOrCompareMembers<ITVOTable> members(other, deep, equal, mode, KO_HERE);
        members.String(m_bsName, &ITVOTable::get_Name, &ITVOTable::put_Name);
        DD_OWNED_CHILD(members, ITVOTable, get_Fields);
        return members.Result();
    }

private:
    ::ATL::CComBSTR m_bsName;
    ::ATL::CComPtr<ITVOFields> m_spFields;
};

class CTables : public CDDCollection<CTables, ITVOTables, ITVOTable, &CLSID_Tables> {
public:
    DECLARE_SIBLING_CLASS(Tables)
    DD_COLLECTION_MAP(CTables, ITVOTables, ITVOTable)

    // Table names compare case-insensitively.
    STDMETHOD(FindByName)(BSTR name, LONG* out) override { return FindItemByName(name, 4, out); }
};

class CDatabase : public Cloneable<CDatabase, DDDispatch<ITVODatabase>, ITVODatabase>,
                 public ISXmlSerializableImpl<CDatabase>,
                 public IVOXmlSerializeImpl<CDatabase>,
                 public IVOSAXEventHandlerImpl<CDatabase>,
                  public ::ATL::CComObjectRootEx<::ATL::CComMultiThreadModel>,
                  public ::ATL::CComCoClass<CDatabase, &CLSID_Database> {
public:
    DECLARE_SIBLING_CLASS(Database)
    BEGIN_COM_MAP(CDatabase)
        COM_INTERFACE_ENTRY(ITVODatabase)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(IVOXmlSerialize)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    BEGIN_SAX_ELEMENT_MAP(CDatabase)
        SAX_ELEMENT_OBJECT(L"Tables", m_spTables, ::_sax_util::g_SAXObjectSerializer<ITVOTables>)
    END_SAX_ELEMENT_MAP()

    STDMETHOD(get_Tables)(ITVOTables** out) override {
        return KOGetOrCreateChild(m_spTables, CLSID_Tables, L"Tables", KO_HERE, out);
    }

    void ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
        if (load) {
            _xml_util::ReadObjectMember(element, L"Tables", context, m_spTables);
        } else {
            _xml_util::WriteVersionAttribute(element, context, _xml_util::kCurrentVersion);
            _xml_util::WriteObjectChild(element, L"Tables", m_spTables, context);
        }
    }

    HRESULT CopyOrCompare(ITVODatabase* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        CopyOrCompareMembers<ITVODatabase> members(other, deep, equal, mode, KO_HERE);
        DD_OWNED_CHILD(members, ITVODatabase, get_Tables);
        return members.Result();
    }

private:
    ::ATL::CComPtr<ITVOTables> m_spTables;
};
