// The report document, root of the model: the document and data-document parts (name,
// identifiers, options, timestamp, database, data definition) and the document's own children
// (report definition, report and print options, XML export formats, spreadsheet and cube view
// documents, summary and history information) with two version numbers.
#pragma once

#include "atl/atl.h"
#include "cloneable.h"
#include "isxmlserializableimpl.h"
#include "itvodatadocumentimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "sax_handler_impl.h"
#include "tabulon.h"

struct CKOReportDocumentProperties {
    ATL::CComPtr<ITVOSummaryInfo> m_spSummaryInfo;
    ATL::CComPtr<ITVOPrintOptions> m_spPrintOptions;
    ATL::CComPtr<ITVOReportDefinition> m_spReportDefinition;
    ATL::CComPtr<ITVOReportOptions> m_spReportOptions;
    ATL::CComPtr<ITVOXMLExportFormats> m_spXMLExportFormats;
    ATL::CComPtr<ITVOCubeViewDocument> m_spCubeViewDocument;
    ATL::CComPtr<ITVOExcelViewDocument> m_spExcelViewDocument;
    ATL::CComPtr<ITVOHistoryInfos> m_spHistoryInfos;
    LONG m_MajorVersion = 0;
    LONG m_MinorVersion = 0;
};

using CKOReportDocumentBase =
    ITVODataDocumentImpl<ITVOReportDocument, &IID_ITVOReportDocument, &LIBID_VireoRuvozovReportDefModelLib>;

// Clone, CopyTo and Equals take and answer ITVODocument, the interface that every document shares.
class CKOReportDocument : public Cloneable<CKOReportDocument, CKOReportDocumentBase, ITVODocument>,
                          public IVOSAXEventHandlerImpl<CKOReportDocument>,
                          public IVOXmlSerializeImpl<CKOReportDocument>,
                          public _xml_util::ISXmlSerializableImpl<CKOReportDocument>,
                          public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                          public ATL::CComCoClass<CKOReportDocument, &CLSID_ReportDocument>,
                          public CKOReportDocumentProperties {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(ReportDocument)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CKOReportDocument)
        COM_INTERFACE_ENTRY(ITVOReportDocument)
        COM_INTERFACE_ENTRY(ITVODataDocument)
        COM_INTERFACE_ENTRY(ITVODocument)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY(IVOXmlSerialize)
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    // The SAX order differs from the DOM order: "HistoryInfos" comes last.
    BEGIN_SAX_ELEMENT_MAP(CKOReportDocument)
        SAX_CHAIN_ELEMENT_MAP(CKOReportDocumentBase)
        SAX_ELEMENT_OBJECT(L"SummaryInfo", m_spSummaryInfo, ::_sax_util::g_SAXObjectSerializer<ITVOSummaryInfo>)
        SAX_ELEMENT_OBJECT(L"ReportDefinition", m_spReportDefinition,
                           ::_sax_util::g_SAXObjectSerializer<ITVOReportDefinition>)
        SAX_ELEMENT_OBJECT(L"PrintOptions", m_spPrintOptions, ::_sax_util::g_SAXObjectSerializer<ITVOPrintOptions>)
        SAX_ELEMENT_OBJECT(L"ReportOptions", m_spReportOptions, ::_sax_util::g_SAXObjectSerializer<ITVOReportOptions>)
        SAX_ELEMENT_OBJECT(L"XMLExportFormats", m_spXMLExportFormats,
                           ::_sax_util::g_SAXObjectSerializer<ITVOXMLExportFormats>)
        SAX_ELEMENT_OBJECT(L"CubeViewDocument", m_spCubeViewDocument,
                           ::_sax_util::g_SAXObjectSerializer<ITVOCubeViewDocument>)
        SAX_ELEMENT(L"MajorVersion", m_MajorVersion, ::_sax_util::g_SAXIntSerializer)
        SAX_ELEMENT(L"MinorVersion", m_MinorVersion, ::_sax_util::g_SAXIntSerializer)
        SAX_ELEMENT_OBJECT(L"ExcelViewDocument", m_spExcelViewDocument,
                           ::_sax_util::g_SAXObjectSerializer<ITVOExcelViewDocument>)
        SAX_ELEMENT_OBJECT(L"HistoryInfos", m_spHistoryInfos, ::_sax_util::g_SAXObjectSerializer<ITVOHistoryInfos>)
    END_SAX_ELEMENT_MAP()

    virtual ~CKOReportDocument() = default;

    // Every child getter creates the missing child.
    STDMETHOD(get_ReportDefinition)(ITVOReportDefinition** out) override;
    STDMETHOD(put_ReportDefinition)(ITVOReportDefinition* value) override {
        return KOPutChild(m_spReportDefinition, value);
    }
    STDMETHOD(get_ReportOptions)(ITVOReportOptions** out) override;
    STDMETHOD(put_ReportOptions)(ITVOReportOptions* value) override { return KOPutChild(m_spReportOptions, value); }
    STDMETHOD(get_CubeViewDocument)(ITVOCubeViewDocument** out) override;
    STDMETHOD(put_CubeViewDocument)(ITVOCubeViewDocument* value) override {
        return KOPutChild(m_spCubeViewDocument, value);
    }
    STDMETHOD(get_SummaryInfo)(ITVOSummaryInfo** out) override;
    STDMETHOD(put_SummaryInfo)(ITVOSummaryInfo* value) override { return KOPutChild(m_spSummaryInfo, value); }
    KO_VALUE_PROPERTY(MajorVersion, LONG)
    KO_VALUE_PROPERTY(MinorVersion, LONG)
    STDMETHOD(get_ExcelViewDocument)(ITVOExcelViewDocument** out) override;
    STDMETHOD(put_ExcelViewDocument)(ITVOExcelViewDocument* value) override {
        return KOPutChild(m_spExcelViewDocument, value);
    }
    STDMETHOD(get_PrintOptions)(ITVOPrintOptions** out) override;
    STDMETHOD(put_PrintOptions)(ITVOPrintOptions* value) override { return KOPutChild(m_spPrintOptions, value); }
    STDMETHOD(get_XMLExportFormats)(ITVOXMLExportFormats** out) override;
    STDMETHOD(put_XMLExportFormats)(ITVOXMLExportFormats* value) override {
        return KOPutChild(m_spXMLExportFormats, value);
    }
    STDMETHOD(get_HistoryInfos)(ITVOHistoryInfos** out) override;
    STDMETHOD(put_HistoryInfos)(ITVOHistoryInfos* value) override { return KOPutChild(m_spHistoryInfos, value); }

    HRESULT CopyOrCompare(ITVODocument* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override;
    // The document part, the data-document part, then the document's own children.
    void ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context);

private:
    HRESULT CopyCubeViewDocumentTo(ITVOReportDocument* other, VARIANT_BOOL deep);
};
