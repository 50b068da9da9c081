// The XML export formats a report offers, in order, and the number of the one selected by
// default (-1 for none). The report document keeps one such collection.
#pragma once

#include "accessors.h"
#include "atl/atl.h"
#include "cloneablecollection.h"
#include "isxmlserializableimpl.h"
#include "kocomptrcollectiondispatchimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "sax_handler_impl.h"
#include "supporterrorinfo.h"
#include "tabulon.h"

class CXMLExportFormats;

// The DOM container element of the items.
inline constexpr wchar_t kXmlExportFormatsContainer[] = L"VireoRuvozov.XMLExportFormats";
using CXMLExportFormatsCollection =
    CloneableCollection<CXMLExportFormats,
                        IKOComPtrCollectionDispatchImpl<ITVOXMLExportFormat, ITVOXMLExportFormats,
                                                        &IID_ITVOXMLExportFormats, &LIBID_VireoRuvozovReportDefModelLib>,
                        ITVOXMLExportFormats, ITVOXMLExportFormat>;

class CXMLExportFormats
    : public KOSupportErrorInfoImpl<&IID_ITVOXMLExportFormats>,
      public CXMLExportFormatsCollection,
      public IVOSAXEventHandlerImpl<CXMLExportFormats>,
      public IVOXmlSerializeImpl<CXMLExportFormats>,
      public _xml_util::ISXmlSerializableImpl<CXMLExportFormats>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CXMLExportFormats, &CLSID_XMLExportFormats> {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(XMLExportFormats)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    // No ITVOObject: the collection is reached through its own interface only.
    BEGIN_COM_MAP(CXMLExportFormats)
        COM_INTERFACE_ENTRY(ITVOXMLExportFormats)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
    END_COM_MAP()

    // The items stand directly in the collection's element, one "VireoRuvozov.XMLExportFormat"
    // each. Items are read back asked for ITVOXMLExportFormat, so an object of another class
    // becomes a NULL item.
    virtual ~CXMLExportFormats() = default;

    // A "VireoRuvozov.XMLExportFormats" element holding the items, then
    // "DefaultExportSelection" (a document without it loads 0, not the -1 of a new collection);
    // on the SAX path the items stand bare. CopyOrCompare is the class's own.
    BEGIN_KO_MEMBERS(CXMLExportFormats, ITVOXMLExportFormats)
        KO_ITEMS_IN_ROW(m_store.m_coll, ITVOXMLExportFormat, kXmlExportFormatsContainer, L"VireoRuvozov.XMLExportFormat")
        // Not checked against the count: nothing here interprets the number.
        KO_LONG(DefaultExportSelection, LONG, L"DefaultExportSelection")
    END_KO_MEMBERS()

    // The items as the collection copies and compares them, and the default selection with
    // them, so that a clone or copy is what its source is.
    HRESULT CopyOrCompare(ITVOXMLExportFormats* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override;

private:
    LONG m_DefaultExportSelection = -1;
};
