// An area laid out in columns: the area part and the gap between columns and the size of one
// detail cell.
#pragma once

#include "atl/atl.h"
#include "cloneable.h"
#include "isxmlserializableimpl.h"
#include "itvoareaimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "sax_handler_impl.h"
#include "tabulon.h"

struct CTVOMultiColumnAreaData {
    LONG m_HorizontalGap = 0;
    LONG m_DetailHeight = 0;
    LONG m_DetailWidth = 0;
};

class CTVOMultiColumnArea
    : public Cloneable<CTVOMultiColumnArea,
                       ITVOAreaImpl<ITVOMultiColumnArea, &IID_ITVOMultiColumnArea, &LIBID_VireoRuvozovReportDefModelLib>,
                       ITVOArea>,
      public IVOSAXEventHandlerImpl<CTVOMultiColumnArea>,
      public IVOXmlSerializeImpl<CTVOMultiColumnArea>,
      public _xml_util::ISXmlSerializableImpl<CTVOMultiColumnArea>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CTVOMultiColumnArea, &CLSID_MultiColumnArea>,
      public CTVOMultiColumnAreaData {
    using AreaPart = ITVOAreaImpl<ITVOMultiColumnArea, &IID_ITVOMultiColumnArea, &LIBID_VireoRuvozovReportDefModelLib>;

public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(MultiColumnArea)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CTVOMultiColumnArea)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ITVOMultiColumnArea)
        COM_INTERFACE_ENTRY(ITVOArea)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    // The area part, then the measures, always written; a missing measure loads as 0.
    BEGIN_KO_MEMBERS(CTVOMultiColumnArea, ITVOMultiColumnArea)
        KO_BASE_PART(AreaPart)
        KO_LONG(HorizontalGap, LONG, L"HorizontalGap")
        KO_LONG(DetailHeight, LONG, L"DetailHeight")
        KO_LONG(DetailWidth, LONG, L"DetailWidth")
    END_KO_MEMBERS()

    virtual ~CTVOMultiColumnArea() = default;

    STDMETHOD(DeclareNamespaces)(NamespaceSink* sink) override { return DeclareAreaKindNamespace(sink); }

    // Only with another multi-column area: any other area compares unequal and is refused as a
    // copy target, before anything is touched.
    HRESULT CopyOrCompare(ITVOArea* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override;
};
