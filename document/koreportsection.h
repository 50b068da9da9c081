// One band of an area: its code, kind, name and size, its section format and the report objects
// that sit on it. Format and report objects are created on first get.
#pragma once

#include "accessors.h"
#include "atl/atl.h"
#include "cloneable.h"
#include "held_value_member.h"
#include "isxmlserializableimpl.h"
#include "member_table.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "sax_handler_impl.h"
#include "tabulon.h"

struct CTVOSectionProperties {
    LONG m_SectionCode = 0;
    VoAreaSectionKindEnum m_Kind = voAreaSectionKindInvalid;
    ATL::CComBSTR m_Name;
    LONG m_Height = 0;
    LONG m_Width = 0;
    ATL::CComPtr<ITVOSectionFormat> m_spFormat;
    ATL::CComPtr<ITVOReportObjects> m_spReportObjects;
    // The pair text of the kind while a SAX reader waits for its type text.
    ATL::CComBSTR m_PendingAreaPairType;
};

// The face through which a copy reaches another section's data.
inline constexpr GUID kSectionDataFace = make_guid("2B4B4205-FE51-4D5E-9CD9-AE1977E23533");
using SectionCodeKind = ::ko_kinds::HeldLong<CTVOSectionProperties, &CTVOSectionProperties::m_SectionCode, kSectionDataFace>;

class CTVOSection
    : public Cloneable<CTVOSection,
                       ATL::IDispatchImpl<ITVOSection, &IID_ITVOSection, &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVOSection>,
      public IVOSAXEventHandlerImpl<CTVOSection>,
      public IVOXmlSerializeImpl<CTVOSection>,
      public _xml_util::ISXmlSerializableImpl<CTVOSection>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CTVOSection, &CLSID_Section>,
      public IKOHeldData<CTVOSectionProperties>,
      public CTVOSectionProperties {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(Section)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CTVOSection)
        COM_INTERFACE_ENTRY(ITVOSection)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
        COM_INTERFACE_ENTRY_KO_PRIVATE_FACE(IKOHeldData<CTVOSectionProperties>, kSectionDataFace)
    END_COM_MAP()

    virtual ~CTVOSection() = default;

    // A copy carries the code as held onto a section of this module, so that a copy of a
    // section holding a negative code (loaded, or -70000 set as -4464) equals it; another
    // target gets it through its put_SectionCode. Loading stores the code as read and leaves a
    // missing or foreign child NULL. A compare reads both children through the getters, so each
    // side has them afterwards.
    BEGIN_KO_MEMBERS(CTVOSection, ITVOSection)
        KO_PROPERTY_ROW(SectionCode, m_SectionCode, SectionCodeKind, L"SectionCode")
        // The kind is two DOM elements in one exchange, and two SAX entries that share the
        // pending pair text, so "AreaPairType" must come first.
        KO_XML_HOOK(ExchangeKindXml)
        KO_SAX_AUX(L"AreaPairType", m_Kind, m_PendingAreaPairType, ::g_SAXAreaKindEnumSerializer)
        KO_SAX_AUX(L"AreaType", m_Kind, m_PendingAreaPairType, ::g_SAXAreaKindEnumSerializer)
        KO_LONG(Kind, VoAreaSectionKindEnum, nullptr, KOSaxName{nullptr})
        KO_STRING(Name, L"Name")
        KO_LONG(Width, LONG, L"Width")
        KO_LONG(Height, LONG, L"Height")
        KO_LAZY_OBJECT_ROW(Format, ITVOSectionFormat, L"Format", KOPlainAccessors)
        KO_LAZY_OBJECT_ROW(ReportObjects, ITVOReportObjects, L"Objects", KOPlainAccessors)
    END_KO_MEMBERS()

    STDMETHOD(get_SectionCode)(LONG* out) override { return KOGetValue(m_SectionCode, out); }
    // Codes below zero are taken as unsigned 16-bit codes; loading and reading store as given.
    STDMETHOD(put_SectionCode)(LONG value) override {
        m_SectionCode = value < 0 ? LONG(int64_t(value) + 65536) : value;
        return S_OK;
    }
    CTVOSectionProperties* STDMETHODCALLTYPE HeldData() override { return this; }
    STDMETHOD(get_Format)(ITVOSectionFormat** out) override;
    STDMETHOD(put_Format)(ITVOSectionFormat* value) override { return KOPutChild(m_spFormat, value); }
    STDMETHOD(get_ReportObjects)(ITVOReportObjects** out) override;
    STDMETHOD(put_ReportObjects)(ITVOReportObjects* value) override { return KOPutChild(m_spReportObjects, value); }

    STDMETHOD(DeclareNamespaces)(NamespaceSink* sink) override { return DeclareAreaKindNamespace(sink); }

    HRESULT CopyOrCompare(ITVOSection* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override;

private:
    void ExchangeKindXml(IXMLDOMElement* element, bool load, PersistenceContext* context);
};
