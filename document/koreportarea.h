// One band of the report layout with its sections, name, kind and area format.
#pragma once

#include "atl/atl.h"
#include "cloneable.h"
#include "isxmlserializableimpl.h"
#include "itvoareaimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "sax_handler_impl.h"
#include "tabulon.h"

class CTVOArea
    : public Cloneable<CTVOArea, ITVOAreaImpl<ITVOArea, &IID_ITVOArea, &LIBID_VireoRuvozovReportDefModelLib>,
                       ITVOArea>,
      public IVOSAXEventHandlerImpl<CTVOArea>,
      public IVOXmlSerializeImpl<CTVOArea>,
      public _xml_util::ISXmlSerializableImpl<CTVOArea>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CTVOArea, &CLSID_Area> {
    using AreaPart = ITVOAreaImpl<ITVOArea, &IID_ITVOArea, &LIBID_VireoRuvozovReportDefModelLib>;

public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(Area)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CTVOArea)
        COM_INTERFACE_ENTRY(ITVOArea)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    BEGIN_KO_MEMBERS(CTVOArea, ITVOArea)
        KO_BASE_PART(AreaPart)
    END_KO_MEMBERS()

    virtual ~CTVOArea() = default;

    STDMETHOD(DeclareNamespaces)(NamespaceSink* sink) override { return DeclareAreaKindNamespace(sink); }

    // The area part alone, so a multi-column area is equal to a plain area of the same part.
    HRESULT CopyOrCompare(ITVOArea* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override;
};
