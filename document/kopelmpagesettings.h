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
#include "member_table.h"
#include "not_compared_member.h"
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
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    // The content sizes stay off the DOM path, and a compare leaves them out: settings that
    // differ only in content size are equal, though a clone holds what its source holds. A
    // missing or unknown paper tag keeps the current value.
    BEGIN_KO_MEMBERS(CKOPelmPageSettings, ITVOPelmPageSettings)
        // Never creates page margins.
        KO_OBJECT(PageMargins, ITVOPageMargins, L"PageMargins")
        KO_ENUM(PaperOrientation, VoPaperOrientationEnum, ::_xml_util::CPaperOrientationEnumTagMap, L"PaperOrientation")
        KO_ENUM(PaperSize, VoPaperSizeEnum, ::_xml_util::CPaperSizeEnumTagMap, L"PaperSize")
        KO_ENUM(PaperSource, VoPaperSourceEnum, ::_xml_util::CPaperSourceEnumTagMap, L"PaperSource")
        KO_VALUE(PageContentWidth, LONG, ::ko_kinds::NotCompared<::ko_kinds::Long>, nullptr,
                 KOSaxName{L"PageContentWidth"})
        KO_VALUE(PageContentHeight, LONG, ::ko_kinds::NotCompared<::ko_kinds::Long>, nullptr,
                 KOSaxName{L"PageContentHeight"})
    END_KO_MEMBERS()

    virtual ~CKOPelmPageSettings() = default;

    HRESULT CopyOrCompare(ITVOPelmPageSettings* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override;
};
