// The area part that the plain area and the multi-column area share: sections, name, kind and
// area format with their accessors and member rows. I is the class interface (ITVOArea or one
// derived from it).
#pragma once

#include "accessors.h"
#include "atl/atl.h"
#include "member_table.h"
#include "sax_serializers.h"
#include "tabulon.h"
#include "xml_dom_area_kind.h"

struct ITVOAreaImplData {
    ATL::CComPtr<ITVOSections> m_spSections;
    ATL::CComBSTR m_Name;
    VoAreaSectionKindEnum m_Kind = voAreaSectionKindInvalid;
    ATL::CComPtr<ITVOAreaFormat> m_spFormat;
    // The pair text of the kind while a SAX reader waits for its type text.
    ATL::CComBSTR m_PendingAreaPairType;
};

template <class I, const IID* piid, const GUID* plibid>
class ITVOAreaImpl : public ATL::IDispatchImpl<I, piid, plibid, 1, 0>, public ITVOAreaImplData {
public:
    // Each area class reaches these rows through its KO_BASE_PART row. A missing child element,
    // or an object without the member's interface, leaves the member NULL; a group area format
    // is taken as a format. A copy passes the children as held; a compare reads both sides'
    // children through the getters, so each side has them afterwards.
    BEGIN_KO_MEMBERS(ITVOAreaImpl, ITVOArea)
        KO_LAZY_OBJECT_ROW(Sections, ITVOSections, L"Sections")
        KO_STRING(Name, L"Name")
        // The kind is two DOM elements in one exchange, and two SAX entries that share the
        // pending pair text, so "AreaPairType" must come first.
        KO_XML_HOOK(ExchangeKindXml)
        KO_SAX_AUX(L"AreaPairType", m_Kind, m_PendingAreaPairType, ::g_SAXAreaKindEnumSerializer)
        KO_SAX_AUX(L"AreaType", m_Kind, m_PendingAreaPairType, ::g_SAXAreaKindEnumSerializer)
        KO_LONG(Kind, VoAreaSectionKindEnum, nullptr, KOSaxName{nullptr})
        KO_LAZY_OBJECT_ROW(Format, ITVOAreaFormat, L"Format")
    END_KO_MEMBERS()

    // A plain section collection and a plain area format are made on first get.
    STDMETHOD(get_Sections)(ITVOSections** out) override {
        return KOGetOrCreateChild(m_spSections, CLSID_Sections, L"Sections", KO_AT(kSectionsLine), out);
    }
    STDMETHOD(put_Sections)(ITVOSections* value) override { return KOPutChild(m_spSections, value); }
    STDMETHOD(get_Format)(ITVOAreaFormat** out) override {
        return KOGetOrCreateChild(m_spFormat, CLSID_AreaFormat, L"AreaFormat", KO_AT(kFormatLine), out);
    }
    STDMETHOD(put_Format)(ITVOAreaFormat* value) override { return KOPutChild(m_spFormat, value); }

    STDMETHOD(reserved9)() override { return S_OK; }
    STDMETHOD(reserved8)() override { return S_OK; }
    STDMETHOD(reserved7)() override { return S_OK; }
    STDMETHOD(reserved6)() override { return S_OK; }
    STDMETHOD(reserved5)() override { return S_OK; }
    STDMETHOD(reserved4)() override { return S_OK; }
    STDMETHOD(reserved3)() override { return S_OK; }
    STDMETHOD(reserved2)() override { return S_OK; }
    STDMETHOD(reserved1)() override { return S_OK; }
    STDMETHOD(reserved0)() override { return S_OK; }

    // The answer of IVOXmlSerialize::DeclareNamespaces of both area classes.
    virtual HRESULT DeclareAreaKindNamespace(NamespaceSink* sink) { return ::DeclareAreaKindNamespace(sink); }

protected:
    ~ITVOAreaImpl() = default;

private:
    void ExchangeKindXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
        LONG kind = m_Kind;
        _xml_util::ExchangeAreaKindXml(&kind, element, load, context);
        m_Kind = VoAreaSectionKindEnum(kind);
    }

    // The lines that failed child creations are reported with, kept as logs have always shown them.
    static constexpr LONG kSectionsLine = 248;
    static constexpr LONG kFormatLine = 314;
};
