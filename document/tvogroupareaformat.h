// The area format of a group area: the shared area-format settings and three more, repeating
// the group header, keeping the group together and the number of groups shown per page. Its
// Clone, CopyTo and Equals speak ITVOAreaFormat, so an area takes it in place of a plain one.
#pragma once

#include "atl/atl.h"
#include "cloneable.h"
#include "isxmlserializableimpl.h"
#include "itvoareaformatimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "sax_handler_impl.h"
#include "tabulon.h"

struct CTVOGroupAreaFormatData {
    bool m_EnableRepeatGroupHeader = false;
    bool m_EnableKeepGroupTogether = false;
    LONG m_VisibleGroupNumberPerPage = 0;
};

// No error-info support.
class CTVOGroupAreaFormat
    : public Cloneable<CTVOGroupAreaFormat, ITVOAreaFormatImpl<ITVOGroupAreaFormat>, ITVOAreaFormat>,
      public IVOSAXEventHandlerImpl<CTVOGroupAreaFormat>,
      public IVOXmlSerializeImpl<CTVOGroupAreaFormat>,
      public _xml_util::ISXmlSerializableImpl<CTVOGroupAreaFormat>,
      public _xml_util::ISPersistXmlContentReferenceImpl<CTVOGroupAreaFormat, ITVOAreaFormat>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CTVOGroupAreaFormat, &CLSID_GroupAreaFormat>,
      public CTVOGroupAreaFormatData {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(GroupAreaFormat)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CTVOGroupAreaFormat)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ITVOGroupAreaFormat)
        COM_INTERFACE_ENTRY(ITVOAreaFormat)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ISPersistXmlContentReference)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    // The shared members first, then the group's own; loading sets every one.
    BEGIN_KO_MEMBERS(CTVOGroupAreaFormat, ITVOGroupAreaFormat)
        KO_BASE_PART(ITVOAreaFormatImpl<ITVOGroupAreaFormat>)
        KO_FLAG(EnableRepeatGroupHeader, L"RepeatGroupHeader")
        KO_FLAG(EnableKeepGroupTogether, L"KeepGroupTogether")
        KO_LONG(VisibleGroupNumberPerPage, LONG, L"VisibleGroupNumberPerPage")
    END_KO_MEMBERS()

    virtual ~CTVOGroupAreaFormat() = default;

    // Only with another group area format: a plain one is unequal, and is no copy target.
    HRESULT CopyOrCompare(ITVOAreaFormat* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override;
};
