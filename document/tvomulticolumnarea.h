// An area laid out in columns: the area part and the gap between columns and the size of one
// detail cell.
#pragma once

#include "accessors.h"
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
        COM_INTERFACE_ENTRY(IVOXmlSerialize)
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    BEGIN_SAX_ELEMENT_MAP(CTVOMultiColumnArea)
        SAX_CHAIN_ELEMENT_MAP(AreaPart)
        SAX_ELEMENT(L"HorizontalGap", m_HorizontalGap, ::_sax_util::g_SAXIntSerializer)
        SAX_ELEMENT(L"DetailHeight", m_DetailHeight, ::_sax_util::g_SAXIntSerializer)
        SAX_ELEMENT(L"DetailWidth", m_DetailWidth, ::_sax_util::g_SAXIntSerializer)
    END_SAX_ELEMENT_MAP()

    virtual ~CTVOMultiColumnArea() = default;

    KO_VALUE_PROPERTY(DetailWidth, LONG)
    KO_VALUE_PROPERTY(DetailHeight, LONG)
    KO_VALUE_PROPERTY(HorizontalGap, LONG)

    STDMETHOD(DeclareNamespaces)(NamespaceSink* sink) override { return DeclareAreaKindNamespace(sink); }

    // Only with another multi-column area: any other area compares unequal and is refused as a
    // copy target, before anything is touched.
    HRESULT CopyOrCompare(ITVOArea* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override;
    // The area part, then "HorizontalGap", "DetailHeight", "DetailWidth".
    void ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context);
};
