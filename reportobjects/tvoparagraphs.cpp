// The paragraphs of a text object, in order. The text object creates the collection on first get.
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

class CTVOParagraphs
    : public CloneableCollection<CTVOParagraphs,
                                 IKOComPtrCollectionDispatchImpl<ITVOParagraph, ITVOParagraphs, &IID_ITVOParagraphs,
                                                                 &LIBID_VireoRuvozovReportDefModelLib>,
                                 ITVOParagraphs, ITVOParagraph>,
      public IVOSAXEventHandlerImpl<CTVOParagraphs>,
      public IVOXmlSerializeImpl<CTVOParagraphs>,
      public _xml_util::ISXmlSerializableImpl<CTVOParagraphs>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CTVOParagraphs, &CLSID_Paragraphs> {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(Paragraphs)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CTVOParagraphs)
        COM_INTERFACE_ENTRY(ITVOParagraphs)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ITVOObject)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
    END_COM_MAP()

    // The items stand directly in the collection's element, one "Paragraph" each, on both paths,
    // each keeping its own class. Every item is held as ITVOParagraph: Add, Insert and the Item put
    // refuse an object without it, and a loaded "Paragraph" of another class becomes a NULL item.
    BEGIN_KO_MEMBERS(CTVOParagraphs, ITVOParagraphs)
        KO_ITEMS_ROW(m_store.m_coll, ITVOParagraph, L"Paragraph")
    END_KO_MEMBERS()

    virtual ~CTVOParagraphs() = default;
};

TABULON_OBJECT_ENTRY(Paragraphs, CTVOParagraphs);
