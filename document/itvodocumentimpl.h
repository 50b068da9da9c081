// The document part of a document class: name, remote id, identifier bag, options and
// timestamp, with their accessors and their rows (a document class reaches them through its
// base-part row). The class interface I derives from ITVODocument; the part implements the
// operations of ITVODocument except Clone, CopyTo, Equals and ClassName, which the class's
// Cloneable gives.
#pragma once

#include "accessors.h"
#include "atl/atl.h"
#include "atl/comvariant.h"
#include "kodatadefmodel.h"
#include "member_table.h"
#include "typed_variant_member.h"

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
    // The part's members in one order on both paths and in the copy; a compare reads the
    // identifier bags through both getters, so both sides hold one afterwards.
    BEGIN_KO_MEMBERS(ITVODocumentImpl, ITVODocument)
        KO_STRING_ROW(Name, L"Name")
        KO_STRING_ROW(RemoteID, L"RemoteID")
        KO_LAZY_OBJECT_ROW(UID, ITVOPropertyBag, L"UID")
        KO_LONG(Options, LONG, L"Options")
        KO_PROPERTY_ROW(Timestamp, m_Timestamp, ::ko_kinds::TypedVariant, L"Timestamp")
    END_KO_MEMBERS()

    STDMETHOD(get_Name)(BSTR* out) override { return KOGetDocumentString(m_Name, out); }
    STDMETHOD(put_Name)(BSTR value) override { return KOPutString(m_Name, value); }
    STDMETHOD(get_UID)(ITVOPropertyBag** out) override {
        return KOGetOrCreateChild(m_spUID, CLSID_PropertyBag, L"PropertyBag", KO_AT(kDocumentUIDLine), out);
    }
    STDMETHOD(put_UID)(ITVOPropertyBag* value) override { return KOPutChild(m_spUID, value); }
    STDMETHOD(get_RemoteID)(BSTR* out) override { return KOGetDocumentString(m_RemoteID, out); }
    STDMETHOD(put_RemoteID)(BSTR value) override { return KOPutString(m_RemoteID, value); }

    // The caller's VARIANT is taken as uninitialised: it is emptied before the copy, never cleared.
    STDMETHOD(get_Timestamp)(VARIANT* out) override {
        if (!out) return E_POINTER;
        VariantInit(out);
        return VariantCopy(out, &m_Timestamp);
    }
    // A value that cannot be copied leaves the old timestamp.
    STDMETHOD(put_Timestamp)(VARIANT value) override {
        ATL::CComVariant fresh;
        HRESULT hr = VariantCopy(&fresh, &value);
        if (SUCCEEDED(hr)) hr = m_Timestamp.Attach(&fresh);
        return FAILED(hr) ? SetErrorInfoAndReturn(MakeComError(hr)) : S_OK;
    }

    STDMETHOD(reservedDocument2)() override { return S_OK; }
    STDMETHOD(reservedDocument1)() override { return S_OK; }
    STDMETHOD(reservedDocument0)() override { return S_OK; }

protected:
    ~ITVODocumentImpl() = default;
};
