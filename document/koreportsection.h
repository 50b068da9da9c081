// One band of an area: its code, kind, name and size, its section format and the report objects
// that sit on it. Format and report objects are created on first get.
#pragma once

#include "accessors.h"
#include "atl/atl.h"
#include "cloneable.h"
#include "isxmlserializableimpl.h"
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

class CTVOSection
    : public Cloneable<CTVOSection,
                       ATL::IDispatchImpl<ITVOSection, &IID_ITVOSection, &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVOSection>,
      public IVOSAXEventHandlerImpl<CTVOSection>,
      public IVOXmlSerializeImpl<CTVOSection>,
      public _xml_util::ISXmlSerializableImpl<CTVOSection>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CTVOSection, &CLSID_Section>,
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
        COM_INTERFACE_ENTRY(IVOXmlSerialize)
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    // Both kind entries share the pending pair text, so "AreaPairType" must come first.
    BEGIN_SAX_ELEMENT_MAP(CTVOSection)
        SAX_ELEMENT(L"SectionCode", m_SectionCode, ::_sax_util::g_SAXIntSerializer)
        SAX_ELEMENT_AUX(L"AreaPairType", m_Kind, m_PendingAreaPairType, ::g_SAXAreaKindEnumSerializer, nullptr, nullptr)
        SAX_ELEMENT_AUX(L"AreaType", m_Kind, m_PendingAreaPairType, ::g_SAXAreaKindEnumSerializer, nullptr, nullptr)
        SAX_ELEMENT(L"Name", m_Name, ::_sax_util::g_SAXBSTRSerializer)
        SAX_ELEMENT(L"Width", m_Width, ::_sax_util::g_SAXIntSerializer)
        SAX_ELEMENT(L"Height", m_Height, ::_sax_util::g_SAXIntSerializer)
        SAX_ELEMENT_OBJECT(L"Format", m_spFormat, ::_sax_util::g_SAXObjectSerializer<ITVOSectionFormat>)
        SAX_ELEMENT_OBJECT(L"Objects", m_spReportObjects, ::_sax_util::g_SAXObjectSerializer<ITVOReportObjects>)
    END_SAX_ELEMENT_MAP()

    virtual ~CTVOSection() = default;

    STDMETHOD(get_SectionCode)(LONG* out) override { return KOGetValue(m_SectionCode, out); }
    // Codes below zero are taken as unsigned 16-bit codes; loading and reading store as given.
    STDMETHOD(put_SectionCode)(LONG value) override {
        m_SectionCode = value < 0 ? LONG(int64_t(value) + 65536) : value;
        return S_OK;
    }
    KO_VALUE_PROPERTY(Kind, VoAreaSectionKindEnum)
    KO_STRING_PROPERTY(Name)
    KO_VALUE_PROPERTY(Height, LONG)
    KO_VALUE_PROPERTY(Width, LONG)
    STDMETHOD(get_Format)(ITVOSectionFormat** out) override;
    STDMETHOD(put_Format)(ITVOSectionFormat* value) override { return KOPutChild(m_spFormat, value); }
    STDMETHOD(get_ReportObjects)(ITVOReportObjects** out) override;
    STDMETHOD(put_ReportObjects)(ITVOReportObjects* value) override { return KOPutChild(m_spReportObjects, value); }

    STDMETHOD(DeclareNamespaces)(NamespaceSink* sink) override { return DeclareAreaKindNamespace(sink); }

    HRESULT CopyOrCompare(ITVOSection* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override;
    // "SectionCode", the kind, "Name", "Width", "Height", "Format", "Objects".
    void ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context);
};
