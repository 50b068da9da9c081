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

    BEGIN_KO_MEMBERS(CTable, ITVOTable)
        KO_STRING(Name, L"Name")
        DD_OWNED_CHILD(Fields, ITVOFields, CLSID_Fields, L"Fields")
    END_KO_MEMBERS()

    HRESULT CopyOrCompare(ITVOTable* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_HERE);
    }

private:
    ::ATL::CComBSTR m_Name;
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

    BEGIN_KO_MEMBERS(CDatabase, ITVODatabase)
        DD_OWNED_CHILD(Tables, ITVOTables, CLSID_Tables, L"Tables")
    END_KO_MEMBERS()

    HRESULT CopyOrCompare(ITVODatabase* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_HERE);
    }

private:
    ::ATL::CComPtr<ITVOTables> m_spTables;
};
