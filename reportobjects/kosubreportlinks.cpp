// The links of a subreport object, in order. The subreport object creates the collection on
// first get.
#include "atl/atl.h"
#include "cloneablecollection.h"
#include "isxmlserializableimpl.h"
#include "kocomptrcollectiondispatchimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "member_table.h"
#include "objectmap.h"
#include "sax_handler_impl.h"
#include "supporterrorinfo.h"
#include "tabulon.h"

class CKOSubreportLinks
    : public KOSupportErrorInfoImpl<&IID_ITVOSubreportLinks>,
      public CloneableCollection<CKOSubreportLinks,
                                 IKOComPtrCollectionDispatchImpl<ITVOSubreportLink, ITVOSubreportLinks, &IID_ITVOSubreportLinks,
                                                                 &LIBID_VireoRuvozovReportDefModelLib>,
                                 ITVOSubreportLinks, ITVOSubreportLink>,
      public IVOSAXEventHandlerImpl<CKOSubreportLinks>,
      public IVOXmlSerializeImpl<CKOSubreportLinks>,
      public _xml_util::ISXmlSerializableImpl<CKOSubreportLinks>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CKOSubreportLinks, &CLSID_SubreportLinks> {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(SubreportLinks)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CKOSubreportLinks)
        COM_INTERFACE_ENTRY(ITVOSubreportLinks)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ITVOObject)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
    END_COM_MAP()

    // The items stand directly in the collection's element, one "Link" each, on both paths,
    // Every item is held as ITVOSubreportLink: Add, Insert and the Item put
    // refuse an object without it, and a loaded "Link" of another class becomes a NULL item.
    BEGIN_KO_MEMBERS(CKOSubreportLinks, ITVOSubreportLinks)
        KO_ITEMS_ROW(m_store.m_coll, ITVOSubreportLink, L"Link")
    END_KO_MEMBERS()

    virtual ~CKOSubreportLinks() = default;
};

TABULON_OBJECT_ENTRY(SubreportLinks, CKOSubreportLinks);
