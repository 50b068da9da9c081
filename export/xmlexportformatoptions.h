// The options of the XML export format: the number of the XML export format to use, the
// counterpart of the default selection of the document's XML export formats.
#pragma once

#include "accessors.h"
#include "atl/atl.h"
#include "cloneable.h"
#include "isxmlserializableimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "sax_handler_impl.h"
#include "tabulon.h"

struct CXMLExportFormatOptionsData {
    LONG m_ExportSelection = 0;
};

class CXMLExportFormatOptions
    : public Cloneable<CXMLExportFormatOptions,
                       ATL::IDispatchImpl<ITVOXMLExportFormatOptions, &IID_ITVOXMLExportFormatOptions,
                                          &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVOXMLExportFormatOptions>,
      public IVOSAXEventHandlerImpl<CXMLExportFormatOptions>,
      public IVOXmlSerializeImpl<CXMLExportFormatOptions>,
      public _xml_util::ISXmlSerializableImpl<CXMLExportFormatOptions>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CXMLExportFormatOptions, &CLSID_XMLExportFormatOptions>,
      public CXMLExportFormatOptionsData {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(XMLExportFormatOptions)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CXMLExportFormatOptions)
        COM_INTERFACE_ENTRY(ITVOXMLExportFormatOptions)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY(IVOXmlSerialize)
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    virtual ~CXMLExportFormatOptions() = default;

    // Stored without a range check. CopyOrCompare is the class's own: a copy answers what the
    // target's setter answers.
    BEGIN_KO_MEMBERS(CXMLExportFormatOptions, ITVOXMLExportFormatOptions)
        KO_LONG(ExportSelection, LONG, L"ExportSelection")
    END_KO_MEMBERS()

    STDMETHOD(reserved5)() override { return S_OK; }
    STDMETHOD(reserved4)() override { return S_OK; }
    STDMETHOD(reserved3)() override { return S_OK; }
    STDMETHOD(reserved2)() override { return S_OK; }
    STDMETHOD(reserved1)() override { return S_OK; }

    HRESULT CopyOrCompare(ITVOXMLExportFormatOptions* other, VARIANT_BOOL deep, VARIANT_BOOL* equal,
                          int mode) override;
};
