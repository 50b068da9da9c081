#include "koreportdocument.h"

#include "copyorcompare.h"
#include "objectmap.h"
#include "xml_dom_objects.h"
#include "xml_dom_values.h"

namespace {
// The lines that a bad CopyOrCompare mode and the failed creations of the children are
// reported with, kept as logs have always shown them.
constexpr int kBadModeLine = 71;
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

STDMETHODIMP CKOReportDocument::get_CubeViewDocument(ITVOCubeViewDocument** out) {
    return KOGetOrCreateChild(m_spCubeViewDocument, CLSID_CubeViewDocument, L"CubeViewDocument",
                              KO_AT(kCubeViewDocumentLine), out);
}

STDMETHODIMP CKOReportDocument::get_ExcelViewDocument(ITVOExcelViewDocument** out) {
    return KOGetOrCreateChild(m_spExcelViewDocument, CLSID_ExcelViewDocument, L"ExcelViewDocument",
                              KO_AT(kExcelViewDocumentLine), out);
}

// The document part, the data-document part, then the children: a copy passes them as held (a
// missing one clears the other's), a compare reads them through both documents' getters, so
// that both sides hold every child afterwards.
HRESULT CKOReportDocument::CopyOrCompare(ITVODocument* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) {
    HRESULT hr = S_OK;
    if (!CopyOrCompareProceed(other, equal, mode, KO_AT(kBadModeLine), &hr)) return hr;
    ATL::CComPtr<ITVOReportDocument> target;
    if (FAILED(other->QueryInterface(IID_ITVOReportDocument, reinterpret_cast<void**>(&target))) || !target) {
        if (mode == KOCopyMode) return E_NOINTERFACE;
        *equal = VARIANT_FALSE;
        return S_OK;
    }

    using I = ITVOReportDocument;
    CopyOrCompareMembers<I> m(target, deep, equal, mode, KO_AT(kBadModeLine));
    m.Run([&] { return CopyOrCompareDataDocumentBase(target, deep, equal, mode); });
    if (m.Copying()) {
        m.Object(m_spSummaryInfo.p, &I::get_SummaryInfo, &I::put_SummaryInfo);
        m.Object(m_spHistoryInfos.p, &I::get_HistoryInfos, &I::put_HistoryInfos);
        m.Object(m_spReportDefinition.p, &I::get_ReportDefinition, &I::put_ReportDefinition);
        m.Object(m_spPrintOptions.p, &I::get_PrintOptions, &I::put_PrintOptions);
        m.Object(m_spReportOptions.p, &I::get_ReportOptions, &I::put_ReportOptions);
        m.Object(m_spXMLExportFormats.p, &I::get_XMLExportFormats, &I::put_XMLExportFormats);
        m.Run([&] { return CopyCubeViewDocumentTo(target, deep); });
        m.Value(m_MajorVersion, &I::get_MajorVersion, &I::put_MajorVersion);
        m.Value(m_MinorVersion, &I::get_MinorVersion, &I::put_MinorVersion);
        m.Object(m_spExcelViewDocument.p, &I::get_ExcelViewDocument, &I::put_ExcelViewDocument);
        return m.Result();
    }
    m.LazyObject(this, m_spSummaryInfo.p, &I::get_SummaryInfo, &I::put_SummaryInfo);
    m.LazyObject(this, m_spHistoryInfos.p, &I::get_HistoryInfos, &I::put_HistoryInfos);
    m.LazyObject(this, m_spReportDefinition.p, &I::get_ReportDefinition, &I::put_ReportDefinition);
    m.LazyObject(this, m_spPrintOptions.p, &I::get_PrintOptions, &I::put_PrintOptions);
    m.LazyObject(this, m_spReportOptions.p, &I::get_ReportOptions, &I::put_ReportOptions);
    m.LazyObject(this, m_spXMLExportFormats.p, &I::get_XMLExportFormats, &I::put_XMLExportFormats);
    m.LazyObject(this, m_spCubeViewDocument.p, &I::get_CubeViewDocument, &I::put_CubeViewDocument);
    m.Value(m_MajorVersion, &I::get_MajorVersion, &I::put_MajorVersion);
    m.Value(m_MinorVersion, &I::get_MinorVersion, &I::put_MinorVersion);
    m.LazyObject(this, m_spExcelViewDocument.p, &I::get_ExcelViewDocument, &I::put_ExcelViewDocument);
    return m.Result();
}

// The cube view document comes from another library: what it hands back as its clone is asked
// for the cube view document's interface before it is passed on.
HRESULT CKOReportDocument::CopyCubeViewDocumentTo(ITVOReportDocument* other, VARIANT_BOOL deep) {
    ATL::CComPtr<ITVOCubeViewDocument> made = m_spCubeViewDocument;
    if (made && deep) {
        made.Release();
        HRESULT hr = m_spCubeViewDocument->Clone(deep, &made);
        if (FAILED(hr)) return hr;
    }
    ATL::CComPtr<ITVOCubeViewDocument> handed;
    if (made) {
        HRESULT hr = made->QueryInterface(IID_ITVOCubeViewDocument, reinterpret_cast<void**>(&handed));
        if (FAILED(hr)) return hr;
    }
    return other->put_CubeViewDocument(handed);
}

void CKOReportDocument::ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
    using namespace _xml_util;
    if (!load) WriteVersionAttribute(element, context, kCurrentVersion);
    ExchangeDataDocumentBaseXml(element, load, context);
    auto object = [&](const wchar_t* name, auto& member) {
        if (load)
            ReadObjectMember(element, name, context, member);
        else
            WriteObjectChild(element, name, member, context);
    };
    auto number = [&](const wchar_t* name, LONG& member) {
        if (load)
            ReadChild(element, name, &member);
        else
            WriteChild(element, name, member);
    };
    object(L"SummaryInfo", m_spSummaryInfo);
    object(L"HistoryInfos", m_spHistoryInfos);
    object(L"ReportDefinition", m_spReportDefinition);
    object(L"PrintOptions", m_spPrintOptions);
    object(L"ReportOptions", m_spReportOptions);
    object(L"XMLExportFormats", m_spXMLExportFormats);
    object(L"CubeViewDocument", m_spCubeViewDocument);
    number(L"MajorVersion", m_MajorVersion);
    number(L"MinorVersion", m_MinorVersion);
    object(L"ExcelViewDocument", m_spExcelViewDocument);
}

TABULON_OBJECT_ENTRY(ReportDocument, CKOReportDocument);
