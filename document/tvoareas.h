// The areas of a report definition in the order they were added (the area lookups rely on
// it), found by position or by name.
#pragma once

#include "atl/atl.h"
#include "cloneablecollection.h"
#include "isxmlserializableimpl.h"
#include "kocomptrcollectiondispatchimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "sax_handler_impl.h"
#include "tabulon.h"

class CTVOAreas
    : public CloneableCollectionVariantIndex<
          CTVOAreas,
          IKOComPtrCollectionDispatchImpl<ITVOArea, ITVOAreas, &IID_ITVOAreas,
                                          &LIBID_VireoRuvozovReportDefModelLib>,
          ITVOAreas, ITVOArea>,
      public IVOSAXEventHandlerImpl<CTVOAreas>,
      public IVOXmlSerializeImpl<CTVOAreas>,
      public _xml_util::ISXmlSerializableImpl<CTVOAreas>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CTVOAreas, &CLSID_Areas> {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(Areas)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CTVOAreas)
        COM_INTERFACE_ENTRY(ITVOAreas)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY(IVOXmlSerialize)
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ITVOObject)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
    END_COM_MAP()

    // The items stand directly in the collection's element, one "Area" each; an object of
    // another class reads back as a NULL item.
    BEGIN_SAX_ELEMENT_MAP(CTVOAreas)
        SAX_ELEMENT_OBJECT(L"Area", m_store.m_coll, ::_sax_util::g_SAXPtrVectorSerializer<ITVOArea>)
    END_SAX_ELEMENT_MAP()

    virtual ~CTVOAreas() = default;

    // The items as "Area" object elements directly in element.
    void ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context);
};
