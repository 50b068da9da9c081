// The data-document part of a document class, over its document part: the database and the
// data definition, with their accessors and their rows. The class interface I derives from
// ITVODataDocument.
//
// A deep copy does not clone the data definition: a new one is filled from it so that every
// field reference of the copy points at the copy's own fields and at the tables of the target
// document's database.
#pragma once

#include "fieldutil.h"
#include "itvodocumentimpl.h"
#include "member_table.h"

struct ITVODataDocumentImplProperties {
    ATL::CComPtr<ITVODatabase> m_spDatabase;
    ATL::CComPtr<ITVODataDefinition> m_spDataDefinition;
};

// The lines that failed creations are reported with, kept as logs have always shown them.
inline constexpr LONG kDataDocumentDatabaseLine = 72;
inline constexpr LONG kDataDocumentDataDefinitionLine = 100;

// A new data definition filled from held, its database fields looked up in the tables of
// other's database (which other's getter creates when the copy handed it none). Without a
// data definition to copy there is nothing to re-bind: other is left without one.
inline HRESULT CopyDataDefinitionRebound(ITVODataDefinition* held, ITVODataDocument* other) {
    if (!held) return other->put_DataDefinition(nullptr);
    ATL::CComPtr<ITVODataDefinition> copy;
    HRESULT hr = CoCreateInstance(CLSID_DataDefinition, nullptr, KO_CHILD_CLSCTX, IID_ITVODataDefinition,
                                  reinterpret_cast<void**>(&copy));
    if (FAILED(hr)) return hr;
    ATL::CComPtr<ITVODatabase> database;
    if (FAILED(hr = other->get_Database(&database))) return hr;
    if (FAILED(hr = RemapDataDefinitionCopy(held, copy, database))) return hr;
    return other->put_DataDefinition(copy);
}

// The data definition: a deep copy fills a new one through the re-binding above, which runs
// after the database has been handed over; a shallow copy and a compare take it as a child
// that the document's getter creates.
namespace ko_kinds {
struct ReboundDataDefinition : LazyObject<ITVODataDefinition> {
    template <class Get, class Put>
    static void Copy(CopyOrCompareMembers<ITVODataDocument>& c, ITVODataDocument* self,
                     const ATL::CComPtr<ITVODataDefinition>& m, Get get, Put put) {
        if (c.Copying() && c.Deep())
            c.Run([&] { return CopyDataDefinitionRebound(m.p, c.Other()); });
        else
            LazyObject::Copy(c, self, m, get, put);
    }
};
}  // namespace ko_kinds

template <class I, const IID* piid, const GUID* plibid>
class ITVODataDocumentImpl : public ITVODocumentImpl<I, piid, plibid>, public ITVODataDocumentImplProperties {
public:
    using DocumentPart = ITVODocumentImpl<I, piid, plibid>;

    // The document part first, then the database and the data definition.
    BEGIN_KO_MEMBERS(ITVODataDocumentImpl, ITVODataDocument)
        KO_BASE_PART(DocumentPart)
        KO_LAZY_OBJECT_ROW(Database, ITVODatabase, L"Database")
        KO_PROPERTY_ROW(DataDefinition, m_spDataDefinition, ::ko_kinds::ReboundDataDefinition, L"DataDefinition")
    END_KO_MEMBERS()

    STDMETHOD(get_Database)(ITVODatabase** out) override {
        return KOGetOrCreateChild(m_spDatabase, CLSID_Database, L"Database",
                                  KO_AT(kDataDocumentDatabaseLine), out);
    }
    STDMETHOD(put_Database)(ITVODatabase* value) override { return KOPutChild(m_spDatabase, value); }
    STDMETHOD(get_DataDefinition)(ITVODataDefinition** out) override {
        return KOGetOrCreateChild(m_spDataDefinition, CLSID_DataDefinition, L"DataDefinition",
                                  KO_AT(kDataDocumentDataDefinitionLine), out);
    }
    STDMETHOD(put_DataDefinition)(ITVODataDefinition* value) override { return KOPutChild(m_spDataDefinition, value); }

    STDMETHOD(reservedDataDocument4)() override { return S_OK; }
    STDMETHOD(reservedDataDocument3)() override { return S_OK; }
    STDMETHOD(reservedDataDocument2)() override { return S_OK; }
    STDMETHOD(reservedDataDocument1)() override { return S_OK; }
    STDMETHOD(reservedDataDocument0)() override { return S_OK; }

protected:
    ~ITVODataDocumentImpl() = default;
};
