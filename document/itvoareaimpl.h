// The area part that the plain area and the multi-column area share: sections, name, kind and
// area format with their accessors, the element map of the SAX path, and the copy, compare and
// DOM exchange of these members. I is the class interface (ITVOArea or one derived from it).
#pragma once

#include "accessors.h"
#include "atl/atl.h"
#include "copyorcompare.h"
#include "sax_serializers.h"
#include "tabulon.h"
#include "xml_dom_area_kind.h"
#include "xml_dom_objects.h"
#include "xml_dom_values.h"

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
    // Both kind entries share the pending pair text, so "AreaPairType" must come first.
    BEGIN_SAX_ELEMENT_MAP(ITVOAreaImpl)
        SAX_ELEMENT_OBJECT(L"Sections", m_spSections, ::_sax_util::g_SAXObjectSerializer<ITVOSections>)
        SAX_ELEMENT(L"Name", m_Name, ::_sax_util::g_SAXBSTRSerializer)
        SAX_ELEMENT_AUX(L"AreaPairType", m_Kind, m_PendingAreaPairType, ::g_SAXAreaKindEnumSerializer, nullptr, nullptr)
        SAX_ELEMENT_AUX(L"AreaType", m_Kind, m_PendingAreaPairType, ::g_SAXAreaKindEnumSerializer, nullptr, nullptr)
        SAX_ELEMENT_OBJECT(L"Format", m_spFormat, ::_sax_util::g_SAXObjectSerializer<ITVOAreaFormat>)
    END_SAX_ELEMENT_MAP()

    // A plain section collection and a plain area format are made on first get.
    STDMETHOD(get_Sections)(ITVOSections** out) override {
        return KOGetOrCreateChild(m_spSections, CLSID_Sections, L"Sections", __FILE__, kSectionsLine, out);
    }
    STDMETHOD(put_Sections)(ITVOSections* value) override { return KOPutChild(m_spSections, value); }
    STDMETHOD(get_Format)(ITVOAreaFormat** out) override {
        return KOGetOrCreateChild(m_spFormat, CLSID_AreaFormat, L"AreaFormat", __FILE__, kFormatLine, out);
    }
    STDMETHOD(put_Format)(ITVOAreaFormat* value) override { return KOPutChild(m_spFormat, value); }
    STDMETHOD(get_Name)(BSTR* out) override { return KOGetString(m_Name, out); }
    STDMETHOD(put_Name)(BSTR value) override { return KOPutString(m_Name, value); }
    STDMETHOD(get_Kind)(VoAreaSectionKindEnum* out) override { return KOGetValue(m_Kind, out); }
    STDMETHOD(put_Kind)(VoAreaSectionKindEnum value) override { return KOPutValue(m_Kind, value); }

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

    // The area part of a copy or compare that the class has begun (and checked) in m. A copy
    // passes the children as held; a compare reads both sides' children through the getters,
    // so each side has them afterwards.
    void CopyOrCompareAreaPart(CopyOrCompareMembers<ITVOArea>& m) {
        ITVOArea* self = this;
        m.LazyObject(self, m_spSections.p, &ITVOArea::get_Sections, &ITVOArea::put_Sections);
        m.String(m_Name, &ITVOArea::get_Name, &ITVOArea::put_Name);
        m.Value(m_Kind, &ITVOArea::get_Kind, &ITVOArea::put_Kind);
        m.LazyObject(self, m_spFormat.p, &ITVOArea::get_Format, &ITVOArea::put_Format);
    }

    // "Sections", "Name", the kind, "Format". A missing child element, or an object without the
    // member's interface, leaves the member NULL; a group area format is taken as a format.
    void ExchangeAreaPartXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
        using namespace _xml_util;
        LONG kind = m_Kind;
        if (load) {
            ReadObjectMember(element, L"Sections", context, m_spSections);
            ReadChild(element, L"Name", &m_Name.m_str);
            ExchangeAreaKindXml(&kind, element, true, context);
            m_Kind = VoAreaSectionKindEnum(kind);
            ReadObjectMember(element, L"Format", context, m_spFormat);
            return;
        }
        WriteObjectChild(element, L"Sections", m_spSections, context);
        WriteChild(element, L"Name", m_Name, context);
        ExchangeAreaKindXml(&kind, element, false, context);
        WriteObjectChild(element, L"Format", m_spFormat, context);
    }

private:
    // The lines that failed child creations are reported with, kept as logs have always shown them.
    static constexpr LONG kSectionsLine = 248;
    static constexpr LONG kFormatLine = 314;
};
