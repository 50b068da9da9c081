// The tab stops of one paragraph, in order. The paragraph creates the collection on first get.
#include "atl/atl.h"
#include "cloneablecollection.h"
#include "isxmlserializableimpl.h"
#include "kocomptrcollectiondispatchimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "member_table.h"
#include "objectmap.h"
#include "sax_handler_impl.h"
#include "tabulon.h"

class CTVOTabStops
    : public CloneableCollection<CTVOTabStops,
                                 IKOComPtrCollectionDispatchImpl<ITVOTabStop, ITVOTabStops, &IID_ITVOTabStops,
                                                                 &LIBID_VireoRuvozovReportDefModelLib>,
                                 ITVOTabStops, ITVOTabStop>,
      public IVOSAXEventHandlerImpl<CTVOTabStops>,
      public IVOXmlSerializeImpl<CTVOTabStops>,
      public _xml_util::ISXmlSerializableImpl<CTVOTabStops>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CTVOTabStops, &CLSID_TabStops> {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(TabStops)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CTVOTabStops)
        COM_INTERFACE_ENTRY(ITVOTabStops)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ITVOObject)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
    END_COM_MAP()

    // The items stand directly in the collection's element, one "TabStop" each, on both paths.
    // Every item is held as ITVOTabStop: Add, Insert and the Item put refuse an object without
    // it, and a loaded "TabStop" of another class becomes a NULL item.
    BEGIN_KO_MEMBERS(CTVOTabStops, ITVOTabStops)
        KO_ITEMS_ROW(m_store.m_coll, ITVOTabStop, L"TabStop")
    END_KO_MEMBERS()

    virtual ~CTVOTabStops() = default;
};

TABULON_OBJECT_ENTRY(TabStops, CTVOTabStops);
