// Paper orientation, size and source, the page margins and the size of the page's content area,
// as the print options hand them to and take them from a printing environment.
#pragma once

#include "accessors.h"
#include "atl/atl.h"
#include "cloneable.h"
#include "enum_tag_maps.h"
#include "isxmlserializableimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "sax_handler_impl.h"
#include "supporterrorinfo.h"
#include "tabulon.h"

struct CKOPelmPageSettingsData {
    ATL::CComPtr<ITVOPageMargins> m_spPageMargins;
    VoPaperOrientationEnum m_PaperOrientation = static_cast<VoPaperOrientationEnum>(1);
    VoPaperSizeEnum m_PaperSize = static_cast<VoPaperSizeEnum>(0);
    VoPaperSourceEnum m_PaperSource = static_cast<VoPaperSourceEnum>(15);
    int m_PageContentWidth = 0;
    int m_PageContentHeight = 0;
};

class CKOPelmPageSettings
    : public KOSupportErrorInfoImpl<&IID_ITVOPelmPageSettings>,
      public Cloneable<CKOPelmPageSettings,
                       ATL::IDispatchImpl<ITVOPelmPageSettings, &IID_ITVOPelmPageSettings,
                                          &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVOPelmPageSettings>,
      public IVOSAXEventHandlerImpl<CKOPelmPageSettings>,
      public IVOXmlSerializeImpl<CKOPelmPageSettings>,
      public _xml_util::ISXmlSerializableImpl<CKOPelmPageSettings>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CKOPelmPageSettings, &CLSID_PelmPageSettings>,
      public CKOPelmPageSettingsData {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(PelmPageSettings)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CKOPelmPageSettings)
        COM_INTERFACE_ENTRY(ITVOPelmPageSettings)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY(IVOXmlSerialize)
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    BEGIN_SAX_ELEMENT_MAP(CKOPelmPageSettings)
        SAX_ELEMENT_OBJECT(L"PageMargins", m_spPageMargins, ::_sax_util::g_SAXObjectSerializer<ITVOPageMargins>)
        SAX_ELEMENT_ENUM(L"PaperOrientation", m_PaperOrientation, ::_xml_util::CPaperOrientationEnumTagMap)
        SAX_ELEMENT_ENUM(L"PaperSize", m_PaperSize, ::_xml_util::CPaperSizeEnumTagMap)
        SAX_ELEMENT_ENUM(L"PaperSource", m_PaperSource, ::_xml_util::CPaperSourceEnumTagMap)
        SAX_ELEMENT(L"PageContentWidth", m_PageContentWidth, ::_sax_util::g_SAXIntSerializer)
        SAX_ELEMENT(L"PageContentHeight", m_PageContentHeight, ::_sax_util::g_SAXIntSerializer)
    END_SAX_ELEMENT_MAP()

    virtual ~CKOPelmPageSettings() = default;

    STDMETHOD(get_PaperOrientation)(VoPaperOrientationEnum* out) override { return KOGetValue(m_PaperOrientation, out); }
    STDMETHOD(put_PaperOrientation)(VoPaperOrientationEnum value) override {
        return KOPutValue(m_PaperOrientation, value);
    }
    STDMETHOD(get_PaperSize)(VoPaperSizeEnum* out) override { return KOGetValue(m_PaperSize, out); }
    STDMETHOD(put_PaperSize)(VoPaperSizeEnum value) override { return KOPutValue(m_PaperSize, value); }
    STDMETHOD(get_PaperSource)(VoPaperSourceEnum* out) override { return KOGetValue(m_PaperSource, out); }
    STDMETHOD(put_PaperSource)(VoPaperSourceEnum value) override { return KOPutValue(m_PaperSource, value); }
    // Never creates page margins.
    STDMETHOD(get_PageMargins)(ITVOPageMargins** out) override { return KOGetChild(m_spPageMargins.p, out); }
    STDMETHOD(put_PageMargins)(ITVOPageMargins* value) override { return KOPutChild(m_spPageMargins, value); }
    STDMETHOD(put_PageContentWidth)(LONG value) override { return KOPutValue(m_PageContentWidth, value); }
    STDMETHOD(get_PageContentWidth)(LONG* out) override { return KOGetValue(m_PageContentWidth, out); }
    STDMETHOD(put_PageContentHeight)(LONG value) override { return KOPutValue(m_PageContentHeight, value); }
    STDMETHOD(get_PageContentHeight)(LONG* out) override { return KOGetValue(m_PageContentHeight, out); }

    HRESULT CopyOrCompare(ITVOPelmPageSettings* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override;
    // "PageMargins" and the three paper tags; the content sizes stay off this path.
    void ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context);
};
