// The database with its tables; each table holds its database fields.
#pragma once

#include "fields.h"

// Copy and compare go through the member rows, so a further property takes part in them only once
// it has a row here.
class CTable : public CDDObject<CTable, ITVOTable, &CLSID_Table> {
public:
    DECLARE_SIBLING_CLASS(Table)
    SIBLING_COM_MAP(CTable, ITVOTable)

    BEGIN_KO_MEMBERS(CTable, ITVOTable)
        KO_STRING(Name, L"Name")
        DD_OWNED_CHILD(Fields, ITVOFields, CLSID_Fields, L"Fields")
    END_KO_MEMBERS()

    SIBLING_MEMBERWISE_COPY_OR_COMPARE(ITVOTable)

private:
    ::ATL::CComBSTR m_Name;
    ::ATL::CComPtr<ITVOFields> m_spFields;
};

// Holding the items is left to the collection base; this class adds the lookup by name, which
// hands over to the base's FindItemByName.
class CTables : public CDDCollection<CTables, ITVOTables, ITVOTable, &CLSID_Tables> {
public:
    DECLARE_SIBLING_CLASS(Tables)
    DD_COLLECTION_MAP(CTables, ITVOTables, ITVOTable)

    // Table names compare case-insensitively.
    STDMETHOD(FindByName)(BSTR name, LONG* out) override { return FindItemByName(name, 4, out); }
};

// The Tables collection is the only row, so two databases are compared by their tables alone.
class CDatabase : public CDDObject<CDatabase, ITVODatabase, &CLSID_Database> {
public:
    DECLARE_SIBLING_CLASS(Database)
    SIBLING_COM_MAP(CDatabase, ITVODatabase)

    BEGIN_KO_MEMBERS(CDatabase, ITVODatabase)
        DD_OWNED_CHILD(Tables, ITVOTables, CLSID_Tables, L"Tables")
    END_KO_MEMBERS()

    SIBLING_MEMBERWISE_COPY_OR_COMPARE(ITVODatabase)

private:
    ::ATL::CComPtr<ITVOTables> m_spTables;
};
