// The formatting of one area: its page-flow switches, the number of records shown per page and
// the condition formulas that may override them. An area creates a plain area format; a group
// area format (tvogroupareaformat.h) can take its place.
#pragma once

#include "atl/atl.h"
#include "cloneable.h"
#include "isxmlserializableimpl.h"
#include "itvoareaformatimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "sax_handler_impl.h"
#include "tabulon.h"

// No error-info support.
class CTVOAreaFormat : public Cloneable<CTVOAreaFormat, ITVOAreaFormatImpl<ITVOAreaFormat>, ITVOAreaFormat>,
                       public IVOSAXEventHandlerImpl<CTVOAreaFormat>,
                       public IVOXmlSerializeImpl<CTVOAreaFormat>,
                       public _xml_util::ISXmlSerializableImpl<CTVOAreaFormat>,
                       public _xml_util::ISPersistXmlContentReferenceImpl<CTVOAreaFormat, ITVOAreaFormat>,
                       public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                       public ATL::CComCoClass<CTVOAreaFormat, &CLSID_AreaFormat> {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(AreaFormat)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CTVOAreaFormat)
        COM_INTERFACE_ENTRY(ITVOAreaFormat)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ISPersistXmlContentReference)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    BEGIN_KO_MEMBERS(CTVOAreaFormat, ITVOAreaFormat)
        KO_BASE_PART(ITVOAreaFormatImpl<ITVOAreaFormat>)
    END_KO_MEMBERS()

    virtual ~CTVOAreaFormat() = default;

    // Other is used through ITVOAreaFormat only, so a group area format takes (and is compared
    // by) the shared members alone.
    HRESULT CopyOrCompare(ITVOAreaFormat* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override;
};
