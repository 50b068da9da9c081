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
#include "member_table.h"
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

// The cube view document comes from another library: a copy asks what it hands back as its
// clone for the interface before passing it on. Otherwise a child that the getter creates.
namespace ko_kinds {
template <class C>
struct ForeignObject : LazyObject<C> {
    template <class I, class Get, class Put>
    static void Copy(CopyOrCompareMembers<I>& c, I* self, const ATL::CComPtr<C>& m, Get get, Put put) {
        if (!c.Copying()) return LazyObject<C>::Copy(c, self, m, get, put);
        c.Run([&] {
            ATL::CComPtr<C> made = m;
            if (made && c.Deep()) {
                made.Release();
                HRESULT hr = m->Clone(c.Deep(), &made);
                if (FAILED(hr)) return hr;
            }
            ATL::CComPtr<C> handed;
            if (made) {
                HRESULT hr = made->QueryInterface(::uuidof<C>(), reinterpret_cast<void**>(&handed));
                if (FAILED(hr)) return hr;
            }
            return (c.Other()->*put)(handed);
        });
    }
};
}  // namespace ko_kinds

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
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    // The document part, the data-document part, then the document's own children. A copy
    // passes the children as held (a missing one clears the other's), a compare reads them
    // through both documents' getters, so that both sides hold every child afterwards. The SAX
    // path takes "HistoryInfos" last.
    BEGIN_KO_MEMBERS(CKOReportDocument, ITVOReportDocument)
        KO_BASE_PART(CKOReportDocumentBase)
        KO_LAZY_OBJECT_ROW(SummaryInfo, ITVOSummaryInfo, L"SummaryInfo")
        KO_LAZY_OBJECT_ROW(HistoryInfos, ITVOHistoryInfos, L"HistoryInfos", KOSaxName{nullptr})
        KO_LAZY_OBJECT_ROW(ReportDefinition, ITVOReportDefinition, L"ReportDefinition")
        KO_LAZY_OBJECT_ROW(PrintOptions, ITVOPrintOptions, L"PrintOptions")
        KO_LAZY_OBJECT_ROW(ReportOptions, ITVOReportOptions, L"ReportOptions")
        KO_LAZY_OBJECT_ROW(XMLExportFormats, ITVOXMLExportFormats, L"XMLExportFormats")
        KO_PROPERTY_ROW(CubeViewDocument, m_spCubeViewDocument, ::ko_kinds::ForeignObject<ITVOCubeViewDocument>,
                        L"CubeViewDocument")
        KO_LONG(MajorVersion, LONG, L"MajorVersion")
        KO_LONG(MinorVersion, LONG, L"MinorVersion")
        KO_LAZY_OBJECT_ROW(ExcelViewDocument, ITVOExcelViewDocument, L"ExcelViewDocument")
        KO_FIELD_ROW(m_spHistoryInfos, ::ko_kinds::Object<ITVOHistoryInfos>, nullptr, KOSaxName{L"HistoryInfos"})
    END_KO_MEMBERS()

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

    // Only with another report document: any other document is unequal, and is no copy target.
    HRESULT CopyOrCompare(ITVODocument* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override;
};
