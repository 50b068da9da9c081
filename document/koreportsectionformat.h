// The formatting of one section: suppression and page-flow switches, a CSS class, a background
// colour, a page orientation for customised pagination, and the condition formulas that may
// override these settings.
#pragma once

#include "accessors.h"
#include "atl/atl.h"
#include "cloneable.h"
#include "enum_tag_maps.h"
#include "isxmlserializableimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "sax_condition_formulas.h"
#include "sax_handler_impl.h"
#include "tabulon.h"

struct CTVOSectionFormatProperties {
    OLE_COLOR m_BackgroundColor = 0xFFFFFFFF;
    bool m_EnableSuppress = false;
    bool m_EnableNewPageAfter = false;
    bool m_EnableNewPageBefore = false;
    bool m_EnableKeepTogether = true;
    bool m_EnablePrintAtBottomOfPage = false;
    bool m_EnableSuppressIfBlank = false;
    bool m_EnableResetPageNumberAfter = false;
    bool m_EnableUnderlaySection = false;
    ATL::CComBSTR m_CssClass;
    ATL::CComPtr<ITVOSectionAreaFormatConditionFormulas> m_spConditionFormulas;
    VoPaperOrientationEnum m_PageOrientation = static_cast<VoPaperOrientationEnum>(0);
};

// No error-info support.
class CTVOSectionFormat
    : public Cloneable<CTVOSectionFormat,
                       ATL::IDispatchImpl<ITVOSectionFormat, &IID_ITVOSectionFormat,
                                          &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVOSectionFormat>,
      public IVOSAXEventHandlerImpl<CTVOSectionFormat>,
      public IVOXmlSerializeImpl<CTVOSectionFormat>,
      public _xml_util::ISXmlSerializableImpl<CTVOSectionFormat>,
      public _xml_util::ISPersistXmlContentReferenceImpl<CTVOSectionFormat, ITVOSectionFormat>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CTVOSectionFormat, &CLSID_SectionFormat>,
      public CTVOSectionFormatProperties {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(SectionFormat)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CTVOSectionFormat)
        COM_INTERFACE_ENTRY(ITVOSectionFormat)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY(IVOXmlSerialize)
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ISPersistXmlContentReference)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    // The same names and order as the DOM path. The serializers reset nothing, so a member
    // whose element does not arrive keeps its value.
    BEGIN_SAX_ELEMENT_MAP(CTVOSectionFormat)
        SAX_ELEMENT(L"CssClass", m_CssClass, ::_sax_util::g_SAXBSTRSerializer)
        SAX_ELEMENT(L"BackColor", m_BackgroundColor, ::_sax_util::g_SAXIntSerializer)
        SAX_ELEMENT(L"Suppress", m_EnableSuppress, ::_sax_util::g_SAXBoolSerializer)
        SAX_ELEMENT(L"NewPageAfter", m_EnableNewPageAfter, ::_sax_util::g_SAXBoolSerializer)
        SAX_ELEMENT(L"NewPageBefore", m_EnableNewPageBefore, ::_sax_util::g_SAXBoolSerializer)
        SAX_ELEMENT(L"KeepTogether", m_EnableKeepTogether, ::_sax_util::g_SAXBoolSerializer)
        SAX_ELEMENT(L"PrintAtBottomOfPage", m_EnablePrintAtBottomOfPage, ::_sax_util::g_SAXBoolSerializer)
        SAX_ELEMENT(L"ResetPageNumberAfter", m_EnableResetPageNumberAfter, ::_sax_util::g_SAXBoolSerializer)
        SAX_ELEMENT(L"SuppressIfBlank", m_EnableSuppressIfBlank, ::_sax_util::g_SAXBoolSerializer)
        SAX_ELEMENT(L"UnderlaySection", m_EnableUnderlaySection, ::_sax_util::g_SAXBoolSerializer)
        SAX_ELEMENT_OBJECT(L"ConditionFormulas", m_spConditionFormulas,
                           ::g_SAXConditionFormulasSerializer<ITVOSectionAreaFormatConditionFormulas>)
        SAX_ELEMENT_ENUM(L"PageOrientation", m_PageOrientation, ::_xml_util::CPaperOrientationEnumTagMap)
    END_SAX_ELEMENT_MAP()

    virtual ~CTVOSectionFormat() = default;

    KO_FLAG_PROPERTY(EnableSuppress)
    KO_FLAG_PROPERTY(EnablePrintAtBottomOfPage)
    KO_FLAG_PROPERTY(EnableNewPageAfter)
    KO_FLAG_PROPERTY(EnableNewPageBefore)
    KO_FLAG_PROPERTY(EnableKeepTogether)
    KO_FLAG_PROPERTY(EnableSuppressIfBlank)
    KO_FLAG_PROPERTY(EnableResetPageNumberAfter)
    KO_FLAG_PROPERTY(EnableUnderlaySection)
    KO_STRING_PROPERTY(CssClass)
    KO_VALUE_PROPERTY(BackgroundColor, OLE_COLOR)
    // Created on first get, before out is tested; a failed creation is answered with its own
    // code and no error information.
    STDMETHOD(get_ConditionFormulas)(ITVOSectionAreaFormatConditionFormulas** out) override {
        return KOGetOrCreateChildHr(m_spConditionFormulas, CLSID_SectionAreaFormatConditionFormulas, out);
    }
    STDMETHOD(put_ConditionFormulas)(ITVOSectionAreaFormatConditionFormulas* value) override {
        return KOPutChild(m_spConditionFormulas, value);
    }
    KO_VALUE_PROPERTY(PageOrientation, VoPaperOrientationEnum)

    HRESULT CopyOrCompare(ITVOSectionFormat* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override;
    void ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context);
};
