// The elements of one paragraph in their reading order: field, text and plain elements mixed. The paragraph creates the collection on first get.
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

class CTVOParagraphElements
    : public CloneableCollection<CTVOParagraphElements,
                                 IKOComPtrCollectionDispatchImpl<ITVOParagraphElement, ITVOParagraphElements, &IID_ITVOParagraphElements,
                                                                 &LIBID_VireoRuvozovReportDefModelLib>,
                                 ITVOParagraphElements, ITVOParagraphElement>,
      public IVOSAXEventHandlerImpl<CTVOParagraphElements>,
      public IVOXmlSerializeImpl<CTVOParagraphElements>,
      public _xml_util::ISXmlSerializableImpl<CTVOParagraphElements>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CTVOParagraphElements, &CLSID_ParagraphElements> {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(ParagraphElements)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CTVOParagraphElements)
        COM_INTERFACE_ENTRY(ITVOParagraphElements)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ITVOObject)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
    END_COM_MAP()

    // The items stand directly in the collection's element, one "Element" each, on both paths,
    // each keeping its own class. Every item is held as ITVOParagraphElement: Add, Insert and the Item put
    // refuse an object without it, and a loaded "Element" of another class becomes a NULL item.
    BEGIN_KO_MEMBERS(CTVOParagraphElements, ITVOParagraphElements)
        KO_ITEMS_ROW(m_store.m_coll, ITVOParagraphElement, L"Element")
    END_KO_MEMBERS()

    virtual ~CTVOParagraphElements() = default;
};

TABULON_OBJECT_ENTRY(ParagraphElements, CTVOParagraphElements);
