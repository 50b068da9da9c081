// The formatting of one section: suppression and page-flow switches, a CSS class, a background
// colour, a page orientation for customised pagination, and the condition formulas that may
// override these settings.
#pragma once

#include "atl/atl.h"
#include "cloneable.h"
#include "condition_formula_member.h"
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
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ISPersistXmlContentReference)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    virtual ~CTVOSectionFormat() = default;

    // Loading sets every member: a missing element loads false, 0 or an empty class name, and
    // the orientation keeps its value for a missing text or one that is no tag. The SAX path
    // resets nothing, so there a member whose element does not arrive keeps its value.
    BEGIN_KO_MEMBERS(CTVOSectionFormat, ITVOSectionFormat)
        KO_STRING(CssClass, L"CssClass")
        KO_LONG(BackgroundColor, OLE_COLOR, L"BackColor")
        KO_FLAG(EnableSuppress, L"Suppress")
        KO_FLAG(EnableNewPageAfter, L"NewPageAfter")
        KO_FLAG(EnableNewPageBefore, L"NewPageBefore")
        KO_FLAG(EnableKeepTogether, L"KeepTogether")
        KO_FLAG(EnablePrintAtBottomOfPage, L"PrintAtBottomOfPage")
        KO_FLAG(EnableResetPageNumberAfter, L"ResetPageNumberAfter")
        KO_FLAG(EnableSuppressIfBlank, L"SuppressIfBlank")
        KO_FLAG(EnableUnderlaySection, L"UnderlaySection")
        KO_CONDITION_FORMULAS(ConditionFormulas, ITVOSectionAreaFormatConditionFormulas,
                              CLSID_SectionAreaFormatConditionFormulas, L"ConditionFormulas")
        KO_ENUM(PageOrientation, VoPaperOrientationEnum, ::_xml_util::CPaperOrientationEnumTagMap, L"PageOrientation")
    END_KO_MEMBERS()

    HRESULT CopyOrCompare(ITVOSectionFormat* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override;
};
