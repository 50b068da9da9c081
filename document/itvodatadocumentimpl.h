// The data-document part of a document class, over its document part: the database and the
// data definition, with their accessors, copy and compare, DOM exchange and SAX element map.
// The class interface I derives from ITVODataDocument.
//
// A deep copy does not clone the data definition: a new one is filled from it so that every
// field reference of the copy points at the copy's own fields and at the tables of the target
// document's database.
#pragma once

#include "fieldutil.h"
#include "itvodocumentimpl.h"
#include "xml_names.h"

struct ITVODataDocumentImplProperties {
    ATL::CComPtr<ITVODatabase> m_spDatabase;
    ATL::CComPtr<ITVODataDefinition> m_spDataDefinition;
};

// The lines that failed creations are reported with, kept as logs have always shown them.
inline constexpr LONG kDataDocumentDatabaseLine = 72;
inline constexpr LONG kDataDocumentDataDefinitionLine = 100;

template <class I, const IID* piid, const GUID* plibid>
class ITVODataDocumentImpl : public ITVODocumentImpl<I, piid, plibid>, public ITVODataDocumentImplProperties {
public:
    using DocumentPart = ITVODocumentImpl<I, piid, plibid>;

    BEGIN_SAX_ELEMENT_MAP(ITVODataDocumentImpl)
        SAX_CHAIN_ELEMENT_MAP(DocumentPart)
        SAX_ELEMENT_OBJECT(L"Database", m_spDatabase, ::_sax_util::g_SAXObjectSerializer<ITVODatabase>)
        SAX_ELEMENT_OBJECT(L"DataDefinition", m_spDataDefinition,
                           ::_sax_util::g_SAXObjectSerializer<ITVODataDefinition>)
    END_SAX_ELEMENT_MAP()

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

    // The document part first; then, unless a compare has already found a difference, the
    // database and the data definition. The caller has checked other, equal and mode.
    HRESULT CopyOrCompareDataDocumentBase(ITVODataDocument* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) {
        using D = ITVODataDocument;
        CopyOrCompareMembers<D> m(other, deep, equal, mode, KO_HERE);
        m.Run([&] { return this->CopyOrCompareDocumentBase(other, deep, equal, mode); });
        if (!m.Copying()) {
            m.LazyObject(this, m_spDatabase.p, &D::get_Database, &D::put_Database);
            m.LazyObject(this, m_spDataDefinition.p, &D::get_DataDefinition, &D::put_DataDefinition);
            return m.Result();
        }
        m.Object(m_spDatabase.p, &D::get_Database, &D::put_Database);
        if (deep)
            m.Run([&] { return CopyDataDefinitionRebound(other); });
        else
            m.Object(m_spDataDefinition.p, &D::get_DataDefinition, &D::put_DataDefinition);
        return m.Result();
    }

    void ExchangeDataDocumentBaseXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
        using namespace _xml_util;
        if (load) {
            this->ExchangeDocumentBaseXml(element, load, context);
            ReadObjectMember(element, L"Database", context, m_spDatabase);
            ReadObjectMember(element, L"DataDefinition", context, m_spDataDefinition);
            return;
        }
        WriteVersionAttribute(element, context, kCurrentVersion);
        this->ExchangeDocumentBaseXml(element, load, context);
        WriteObjectChild(element, L"Database", m_spDatabase, context);
        WriteObjectChild(element, L"DataDefinition", m_spDataDefinition, context);
    }

private:
    // A new data definition filled from ours, its database fields looked up in the tables of
    // other's database (which other's getter creates when the copy handed it none). Without a
    // data definition of our own there is nothing to re-bind: other is left without one.
    HRESULT CopyDataDefinitionRebound(ITVODataDocument* other) {
        if (!m_spDataDefinition) return other->put_DataDefinition(nullptr);
        ATL::CComPtr<ITVODataDefinition> copy;
        HRESULT hr = CoCreateInstance(CLSID_DataDefinition, nullptr, KO_CHILD_CLSCTX, IID_ITVODataDefinition,
                                      reinterpret_cast<void**>(&copy));
        if (FAILED(hr)) return hr;
        ATL::CComPtr<ITVODatabase> database;
        if (FAILED(hr = other->get_Database(&database))) return hr;
        if (FAILED(hr = RemapDataDefinitionCopy(m_spDataDefinition, copy, database))) return hr;
        return other->put_DataDefinition(copy);
    }
};
