// The report objects that sit on one section, in the order in which they were added; an item is
// found by position or by its Name (case-sensitive, the first of that name). Names are not
// checked for uniqueness.
#pragma once

#include "atl/atl.h"
#include "cloneablecollection.h"
#include "isxmlserializableimpl.h"
#include "kocomptrcollectiondispatchimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "sax_handler_impl.h"
#include "tabulon.h"

// No error-info support.
class CKOReportObjects
    : public CloneableCollectionVariantIndex<
          CKOReportObjects,
          IKOComPtrCollectionDispatchImpl<ITVOReportObject, ITVOReportObjects, &IID_ITVOReportObjects,
                                          &LIBID_VireoRuvozovReportDefModelLib>,
          ITVOReportObjects, ITVOReportObject>,
      public IVOSAXEventHandlerImpl<CKOReportObjects>,
      public IVOXmlSerializeImpl<CKOReportObjects>,
      public _xml_util::ISXmlSerializableImpl<CKOReportObjects>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CKOReportObjects, &CLSID_ReportObjects> {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(ReportObjects)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CKOReportObjects)
        COM_INTERFACE_ENTRY(ITVOReportObjects)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY(IVOXmlSerialize)
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ITVOObject)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
    END_COM_MAP()

    // The items stand directly in the collection's element, one "ReportObject" each. They are
    // read back asked for ITVOReportObject, so the store only ever holds report objects: an
    // object of another class becomes a NULL item.
    BEGIN_SAX_ELEMENT_MAP(CKOReportObjects)
        SAX_ELEMENT_OBJECT(L"ReportObject", m_store.m_coll, ::_sax_util::g_SAXPtrVectorSerializer<ITVOReportObject>)
    END_SAX_ELEMENT_MAP()

    virtual ~CKOReportObjects() = default;

    // The items as "ReportObject" object elements directly in element, in collection order.
    void ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context);
};
