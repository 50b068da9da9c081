// The document part of a document class: name, remote id, identifier bag, options and
// timestamp, with their accessors, their copy and compare, their DOM exchange and their SAX
// element map. The class interface I derives from ITVODocument; the part implements the
// operations of ITVODocument except Clone, CopyTo, Equals and ClassName, which the class's
// Cloneable gives.
#pragma once

#include "accessors.h"
#include "atl/atl.h"
#include "atl/comvariant.h"
#include "copyorcompare.h"
#include "kodatadefmodel.h"
#include "sax_element_map.h"
#include "sax_serializers.h"
#include "xml_dom_objects.h"
#include "xml_dom_typed_variant.h"
#include "xml_dom_values.h"

struct ITVODocumentImplData {
    ATL::CComBSTR m_RemoteID;
    ATL::CComBSTR m_Name;
    ATL::CComPtr<ITVOPropertyBag> m_spUID;
    LONG m_Options = 0;
    ATL::CComVariant m_Timestamp;
};

// The line that a failed creation of the identifier bag is reported with, kept as logs have
// always shown it.
inline constexpr LONG kDocumentUIDLine = 92;

// A copy of a document's string; an empty one is answered as NULL, like a missing one.
inline HRESULT KOGetDocumentString(const ATL::CComBSTR& member, BSTR* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!member.m_str || SysStringLen(member.m_str) == 0) return S_OK;
    *out = member.Copy();
    return *out ? S_OK : E_OUTOFMEMORY;
}

template <class I, const IID* piid, const GUID* plibid>
class ITVODocumentImpl : public ATL::IDispatchImpl<I, piid, plibid, 1, 0>, public ITVODocumentImplData {
public:
    BEGIN_SAX_ELEMENT_MAP(ITVODocumentImpl)
        SAX_ELEMENT(L"Name", m_Name, ::_sax_util::g_SAXBSTRSerializer)
        SAX_ELEMENT(L"RemoteID", m_RemoteID, ::_sax_util::g_SAXBSTRSerializer)
        SAX_ELEMENT_OBJECT(L"UID", m_spUID, ::_sax_util::g_SAXObjectSerializer<ITVOPropertyBag>)
        SAX_ELEMENT(L"Options", m_Options, ::_sax_util::g_SAXIntSerializer)
        SAX_ELEMENT(L"Timestamp", m_Timestamp, ::_sax_util::g_SAXVariantSerializer)
    END_SAX_ELEMENT_MAP()

    STDMETHOD(get_Name)(BSTR* out) override { return KOGetDocumentString(m_Name, out); }
    STDMETHOD(put_Name)(BSTR value) override { return KOPutString(m_Name, value); }
    STDMETHOD(get_UID)(ITVOPropertyBag** out) override {
        return KOGetOrCreateChild(m_spUID, CLSID_PropertyBag, L"PropertyBag", KO_AT(kDocumentUIDLine), out);
    }
    STDMETHOD(put_UID)(ITVOPropertyBag* value) override { return KOPutChild(m_spUID, value); }
    STDMETHOD(get_Options)(LONG* out) override { return KOGetValue(m_Options, out); }
    STDMETHOD(put_Options)(LONG value) override { return KOPutValue(m_Options, value); }
    STDMETHOD(get_RemoteID)(BSTR* out) override { return KOGetDocumentString(m_RemoteID, out); }
    STDMETHOD(put_RemoteID)(BSTR value) override { return KOPutString(m_RemoteID, value); }

    // The caller's VARIANT is taken as uninitialised: it is emptied before the copy, never cleared.
    STDMETHOD(get_Timestamp)(VARIANT* out) override {
        if (!out) return E_POINTER;
        VariantInit(out);
        return VariantCopy(out, &m_Timestamp);
    }
    // A value that cannot be copied leaves the timestamp holding the failure as VT_ERROR.
    STDMETHOD(put_Timestamp)(VARIANT value) override {
        HRESULT hr = VariantCopy(&m_Timestamp, &value);
        if (FAILED(hr)) {
            VariantClear(&m_Timestamp);
            m_Timestamp.vt = VT_ERROR;
            m_Timestamp.scode = hr;
            return SetErrorInfoAndReturn(MakeComError(hr));
        }
        return S_OK;
    }

    STDMETHOD(reservedDocument2)() override { return S_OK; }
    STDMETHOD(reservedDocument1)() override { return S_OK; }
    STDMETHOD(reservedDocument0)() override { return S_OK; }

protected:
    ~ITVODocumentImpl() = default;

    // The document part's members in one order for both modes; the caller has checked other,
    // equal and mode. A compare reads the identifier bags through both getters, so both sides
    // hold one afterwards.
    HRESULT CopyOrCompareDocumentBase(ITVODocument* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) {
        using D = ITVODocument;
        CopyOrCompareMembers<D> m(other, deep, equal, mode, KO_HERE);
        m.String(m_Name, &D::get_Name, &D::put_Name);
        m.String(m_RemoteID, &D::get_RemoteID, &D::put_RemoteID);
        m.LazyObject(this, m_spUID.p, &D::get_UID, &D::put_UID);
        m.Value(m_Options, &D::get_Options, &D::put_Options);
        m.Variant(m_Timestamp, &D::get_Timestamp, &D::put_Timestamp);
        return m.Result();
    }

    void ExchangeDocumentBaseXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
        using namespace _xml_util;
        if (load) {
            ReadChild(element, L"Name", &m_Name.m_str);
            ReadChild(element, L"RemoteID", &m_RemoteID.m_str);
            ReadObjectMember(element, L"UID", context, m_spUID);
            ReadChild(element, L"Options", &m_Options);
            ReadTypedVariantChild(element, L"Timestamp", &m_Timestamp, context);
            return;
        }
        WriteVersionAttribute(element, context, kCurrentVersion);
        WriteChild(element, L"Name", m_Name, context);
        WriteChild(element, L"RemoteID", m_RemoteID, context);
        WriteObjectChild(element, L"UID", m_spUID, context);
        WriteChild(element, L"Options", m_Options);
        WriteTypedVariantChild(element, L"Timestamp", m_Timestamp, context);
    }
};
