// One named XML flavour a report can be exported to: its name, description, file extension and
// whether blob fields go along.
#pragma once

#include "accessors.h"
#include "atl/atl.h"
#include "cloneable.h"
#include "isxmlserializableimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "sax_handler_impl.h"
#include "tabulon.h"

struct CXMLExportFormatData {
    ATL::CComBSTR m_Name;
    ATL::CComBSTR m_Description;
    ATL::CComBSTR m_FileExtension;
    VARIANT_BOOL m_ExportBlobField = VARIANT_FALSE;  // as the setter received it
};

class CXMLExportFormat
    : public Cloneable<CXMLExportFormat,
                       ATL::IDispatchImpl<ITVOXMLExportFormat, &IID_ITVOXMLExportFormat,
                                          &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVOXMLExportFormat>,
      public IVOSAXEventHandlerImpl<CXMLExportFormat>,
      public IVOXmlSerializeImpl<CXMLExportFormat>,
      public _xml_util::ISXmlSerializableImpl<CXMLExportFormat>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CXMLExportFormat, &CLSID_XMLExportFormat>,
      public CXMLExportFormatData {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(XMLExportFormat)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CXMLExportFormat)
        COM_INTERFACE_ENTRY(ITVOXMLExportFormat)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    virtual ~CXMLExportFormat() = default;

    // Strings compare case-sensitively (NULL equals empty); the blob flag as a boolean, so 1 and
    // VARIANT_TRUE are the same, and a copy hands over VARIANT_TRUE for either.
    BEGIN_KO_MEMBERS(CXMLExportFormat, ITVOXMLExportFormat)
        KO_STRING_ROW(Name, L"Name")
        KO_STRING_ROW(Description, L"Description")
        KO_STRING_ROW(FileExtension, L"FileExtension")
        KO_VBOOL(ExportBlobField, L"ExportBlobField")
    END_KO_MEMBERS()

    // The string getters report a NULL out pointer with error information.
    STDMETHOD(get_Name)(BSTR* out) override;
    STDMETHOD(put_Name)(BSTR value) override { return KOPutString(m_Name, value); }
    STDMETHOD(get_Description)(BSTR* out) override;
    STDMETHOD(put_Description)(BSTR value) override { return KOPutString(m_Description, value); }
    STDMETHOD(get_FileExtension)(BSTR* out) override;
    STDMETHOD(put_FileExtension)(BSTR value) override { return KOPutString(m_FileExtension, value); }

    HRESULT CopyOrCompare(ITVOXMLExportFormat* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override;
};
