// The sections of one area in order, found by position or by name.
#pragma once

#include "atl/atl.h"
#include "cloneablecollection.h"
#include "isxmlserializableimpl.h"
#include "kocomptrcollectiondispatchimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "sax_handler_impl.h"
#include "tabulon.h"

class CTVOSections
    : public CloneableCollectionVariantIndex<
          CTVOSections,
          IKOComPtrCollectionDispatchImpl<ITVOSection, ITVOSections, &IID_ITVOSections,
                                          &LIBID_VireoRuvozovReportDefModelLib>,
          ITVOSections, ITVOSection>,
      public IVOSAXEventHandlerImpl<CTVOSections>,
      public IVOXmlSerializeImpl<CTVOSections>,
      public _xml_util::ISXmlSerializableImpl<CTVOSections>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CTVOSections, &CLSID_Sections> {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(Sections)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CTVOSections)
        COM_INTERFACE_ENTRY(ITVOSections)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY(IVOXmlSerialize)
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ITVOObject)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
    END_COM_MAP()

    // The items stand directly in the collection's element, one "Section" each; an object of
    // another class reads back as a NULL item.
    BEGIN_SAX_ELEMENT_MAP(CTVOSections)
        SAX_ELEMENT_OBJECT(L"Section", m_store.m_coll, ::_sax_util::g_SAXPtrVectorSerializer<ITVOSection>)
    END_SAX_ELEMENT_MAP()

    virtual ~CTVOSections() = default;

    // The items as "Section" object elements directly in element.
    void ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context);
};
