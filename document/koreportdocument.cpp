/*
 * Creates the children of a report document on first request and copies or compares whole
 * documents. Each getter passes its own member, class id, name and fixed line number to one shared
 * helper, so the getters differ only in these arguments. CopyOrCompare narrows the other document
 * to a report document and then leaves the work to the member table in the header, whose compare
 * comes back through these getters.
 */
#include "koreportdocument.h"

#include "copyorcompare.h"
#include "objectmap.h"

namespace {
// The lines that a bad CopyOrCompare mode and the failed creations of the children are
// reported with, kept as logs have always shown them.
constexpr int kBadModeLine = 71;
// Fixed numbers, not positions in this file: each getter passes its own through KO_AT, so moving
// code leaves the reported line as it was.
constexpr LONG kReportDefinitionLine = 98;
constexpr LONG kSummaryInfoLine = 126;
constexpr LONG kHistoryInfosLine = 154;
constexpr LONG kReportOptionsLine = 182;
constexpr LONG kXMLExportFormatsLine = 210;
constexpr LONG kPrintOptionsLine = 238;
constexpr LONG kCubeViewDocumentLine = 266;
constexpr LONG kExcelViewDocumentLine = 294;
}  // namespace

STDMETHODIMP CKOReportDocument::get_ReportDefinition(ITVOReportDefinition** out) {
    return KOGetOrCreateChild(m_spReportDefinition, CLSID_ReportDefinition, L"ReportDefinition",
                              KO_AT(kReportDefinitionLine), out);
}

STDMETHODIMP CKOReportDocument::get_SummaryInfo(ITVOSummaryInfo** out) {
    return KOGetOrCreateChild(m_spSummaryInfo, CLSID_SummaryInfo, L"SummaryInfo",
                              KO_AT(kSummaryInfoLine), out);
}

STDMETHODIMP CKOReportDocument::get_HistoryInfos(ITVOHistoryInfos** out) {
    return KOGetOrCreateChild(m_spHistoryInfos, CLSID_HistoryInfos, L"HistoryInfos",
                              KO_AT(kHistoryInfosLine), out);
}

STDMETHODIMP CKOReportDocument::get_ReportOptions(ITVOReportOptions** out) {
    return KOGetOrCreateChild(m_spReportOptions, CLSID_ReportOptions, L"ReportOptions",
                              KO_AT(kReportOptionsLine), out);
}

STDMETHODIMP CKOReportDocument::get_XMLExportFormats(ITVOXMLExportFormats** out) {
    return KOGetOrCreateChild(m_spXMLExportFormats, CLSID_XMLExportFormats, L"XMLExportFormats",
                              KO_AT(kXMLExportFormatsLine), out);
}

STDMETHODIMP CKOReportDocument::get_PrintOptions(ITVOPrintOptions** out) {
    return KOGetOrCreateChild(m_spPrintOptions, CLSID_PrintOptions, L"PrintOptions",
                              KO_AT(kPrintOptionsLine), out);
}

// Created by class id like the other children; only a copy treats this one differently, through
// ForeignObject.
STDMETHODIMP CKOReportDocument::get_CubeViewDocument(ITVOCubeViewDocument** out) {
    return KOGetOrCreateChild(m_spCubeViewDocument, CLSID_CubeViewDocument, L"CubeViewDocument",
                              KO_AT(kCubeViewDocumentLine), out);
}

STDMETHODIMP CKOReportDocument::get_ExcelViewDocument(ITVOExcelViewDocument** out) {
    return KOGetOrCreateChild(m_spExcelViewDocument, CLSID_ExcelViewDocument, L"ExcelViewDocument",
                              KO_AT(kExcelViewDocumentLine), out);
}

HRESULT CKOReportDocument::CopyOrCompare(ITVODocument* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) {
    HRESULT hr = S_OK;
    ATL::CComPtr<ITVOReportDocument> target;
    // On false, hr already holds the final result and no member has been touched; on true, target
    // holds the other document's ITVOReportDocument.
    if (!CopyOrCompareProceedAs(other, equal, mode, KO_AT(kBadModeLine), &target, &hr)) return hr;
    return KOCopyOrCompareMembers(*this, target.p, deep, equal, mode, KO_AT(kBadModeLine));
}

TABULON_OBJECT_ENTRY(ReportDocument, CKOReportDocument);
