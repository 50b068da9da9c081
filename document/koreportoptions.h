// The document-wide processing and viewing options of one report. The module only stores,
// copies, compares and persists them; their consumers live elsewhere.
#pragma once

#include "accessors.h"
#include "atl/atl.h"
#include "cloneable.h"
#include "enum_tag_maps.h"
#include "isxmlserializableimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "sax_handler_impl.h"
#include "supporterrorinfo.h"
#include "tabulon.h"

// Flags are one byte, 0 or 1, however they were set or loaded.
struct CKOReportOptionsProperties {
    bool m_EnableUseDummyData = false;
    bool m_EnableVerifyOnEveryPrint = false;
    bool m_EnableUseCaseInsensitiveSQLData = true;
    VoConvertDateTimeTypeEnum m_ConvertDateTimeType = static_cast<VoConvertDateTimeTypeEnum>(3);
    bool m_EnableTranslateDOSMemos = true;
    bool m_EnableTranslateDOSStrings = true;
    bool m_EnableUseIndexForSpeed = true;
    bool m_EnableAsyncQuery = true;
    bool m_EnableSelectDistinctRecords = true;
    bool m_CanSelectDistinctRecords = true;
    bool m_EnableSaveSummariesWithReport = true;
    bool m_EnableSaveDataWithReport = true;
    bool m_EnablePushDownGroupBy = false;
    bool m_DisplayGroupContentView = false;
    VoReportDocumentViewEnum m_PreferredView = static_cast<VoReportDocumentViewEnum>(1);
    LONG m_MaxNumOfRecords = -1;
    bool m_CanSetTableLocation = false;
    ATL::CComBSTR m_InitialReportPartName;
    ATL::CComBSTR m_InitialDataContext;
    LONG m_RowsetBatchSize = 0;
    LONG m_NumOfBrowsingRecords = 0;
    VoCubeBuilderTypeEnum m_CubeBuilderType = static_cast<VoCubeBuilderTypeEnum>(0);
    VoRuvozoVtyleEnum m_RuvozoVtyle = static_cast<VoRuvozoVtyleEnum>(255);
    LONG m_NumOfCachedBatches = -1;
    bool m_RefreshDVProperties = true;
    bool m_ErrorOnMaxNumOfRecords = true;
    bool m_ConvertNullFieldToDefault = false;
    bool m_ConvertOtherNullsToDefault = false;
};

#define KO_REPORT_OPTIONS_FLAG(name)                                                                  \
    STDMETHOD(get_##name)(VARIANT_BOOL * out) override { return KOGetFlag(m_##name, out); }           \
    STDMETHOD(put_##name)(VARIANT_BOOL value) override {                                             \
        m_##name = value != VARIANT_FALSE;                                                            \
        return S_OK;                                                                                  \
    }
#define KO_REPORT_OPTIONS_VALUE(name, type)                                                           \
    STDMETHOD(get_##name)(type * out) override { return KOGetValue(m_##name, out); }                  \
    STDMETHOD(put_##name)(type value) override { return KOPutValue(m_##name, value); }
#define KO_REPORT_OPTIONS_STRING(name)                                                                \
    STDMETHOD(get_##name)(BSTR * out) override { return KOGetString(m_##name, out); }                 \
    STDMETHOD(put_##name)(BSTR value) override { return KOPutString(m_##name, value); }

class CKOReportOptions
    : public KOSupportErrorInfoImpl<&IID_ITVOReportOptions>,
      public Cloneable<CKOReportOptions,
                       ATL::IDispatchImpl<ITVOReportOptions, &IID_ITVOReportOptions,
                                          &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVOReportOptions>,
      public IVOSAXEventHandlerImpl<CKOReportOptions>,
      public IVOXmlSerializeImpl<CKOReportOptions>,
      public _xml_util::ISXmlSerializableImpl<CKOReportOptions>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CKOReportOptions, &CLSID_ReportOptions>,
      public CKOReportOptionsProperties {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(ReportOptions)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CKOReportOptions)
        COM_INTERFACE_ENTRY(ITVOReportOptions)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY(IVOXmlSerialize)
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    // Here the two null conversions stand in the order of their properties; the DOM path and
    // the copy take them the other way round.
    BEGIN_SAX_ELEMENT_MAP(CKOReportOptions)
        SAX_ELEMENT(L"EnableUseDummyData", m_EnableUseDummyData, ::_sax_util::g_SAXBoolSerializer)
        SAX_ELEMENT(L"EnableVerifyOnEveryPrint", m_EnableVerifyOnEveryPrint, ::_sax_util::g_SAXBoolSerializer)
        SAX_ELEMENT(L"EnableUseCaseInsensitiveSQLData", m_EnableUseCaseInsensitiveSQLData,
                    ::_sax_util::g_SAXBoolSerializer)
        SAX_ELEMENT_ENUM(L"ConvertDateTimeType", m_ConvertDateTimeType, ::_xml_util::CConvertDateTimeTypeEnumTagMap)
        SAX_ELEMENT(L"EnableTranslateDOSMemos", m_EnableTranslateDOSMemos, ::_sax_util::g_SAXBoolSerializer)
        SAX_ELEMENT(L"EnableTranslateDOSStrings", m_EnableTranslateDOSStrings, ::_sax_util::g_SAXBoolSerializer)
        SAX_ELEMENT(L"EnableUseIndexForSpeed", m_EnableUseIndexForSpeed, ::_sax_util::g_SAXBoolSerializer)
        SAX_ELEMENT(L"EnableAsyncQuery", m_EnableAsyncQuery, ::_sax_util::g_SAXBoolSerializer)
        SAX_ELEMENT(L"EnableSelectDistinctRecords", m_EnableSelectDistinctRecords, ::_sax_util::g_SAXBoolSerializer)
        SAX_ELEMENT(L"EnableSaveSummariesWithReport", m_EnableSaveSummariesWithReport,
                    ::_sax_util::g_SAXBoolSerializer)
        SAX_ELEMENT(L"EnableSaveDataWithReport", m_EnableSaveDataWithReport, ::_sax_util::g_SAXBoolSerializer)
        SAX_ELEMENT(L"EnablePushDownGroupBy", m_EnablePushDownGroupBy, ::_sax_util::g_SAXBoolSerializer)
        SAX_ELEMENT(L"DisplayGroupContentView", m_DisplayGroupContentView, ::_sax_util::g_SAXBoolSerializer)
        SAX_ELEMENT_ENUM(L"PreferredView", m_PreferredView, ::_xml_util::CReportDocumentViewEnumTagMap)
        SAX_ELEMENT(L"CanSelectDistinctRecords", m_CanSelectDistinctRecords, ::_sax_util::g_SAXBoolSerializer)
        SAX_ELEMENT(L"CanSetTableLocation", m_CanSetTableLocation, ::_sax_util::g_SAXBoolSerializer)
        SAX_ELEMENT(L"MaxNumOfRecords", m_MaxNumOfRecords, ::_sax_util::g_SAXIntSerializer)
        SAX_ELEMENT(L"InitialReportPartName", m_InitialReportPartName, ::_sax_util::g_SAXBSTRSerializer)
        SAX_ELEMENT(L"InitialDataContext", m_InitialDataContext, ::_sax_util::g_SAXBSTRSerializer)
        SAX_ELEMENT(L"RowsetBatchSize", m_RowsetBatchSize, ::_sax_util::g_SAXIntSerializer)
        SAX_ELEMENT(L"NumOfBrowsingRecords", m_NumOfBrowsingRecords, ::_sax_util::g_SAXIntSerializer)
        SAX_ELEMENT(L"CubeBuilderType", m_CubeBuilderType, ::_sax_util::g_SAXIntSerializer)
        SAX_ELEMENT_ENUM(L"RuvozoVtyle", m_RuvozoVtyle, ::_xml_util::CRuvozoVtyleEnumTagMap)
        SAX_ELEMENT(L"NumOfCachedBatches", m_NumOfCachedBatches, ::_sax_util::g_SAXIntSerializer)
        SAX_ELEMENT(L"RefreshDVProperties", m_RefreshDVProperties, ::_sax_util::g_SAXBoolSerializer)
        SAX_ELEMENT(L"ErrorOnMaxNumOfRecords", m_ErrorOnMaxNumOfRecords, ::_sax_util::g_SAXBoolSerializer)
        SAX_ELEMENT(L"ConvertNullFieldToDefault", m_ConvertNullFieldToDefault, ::_sax_util::g_SAXBoolSerializer)
        SAX_ELEMENT(L"ConvertOtherNullsToDefault", m_ConvertOtherNullsToDefault, ::_sax_util::g_SAXBoolSerializer)
    END_SAX_ELEMENT_MAP()

    virtual ~CKOReportOptions() = default;

    KO_REPORT_OPTIONS_VALUE(PreferredView, VoReportDocumentViewEnum)
    KO_REPORT_OPTIONS_FLAG(DisplayGroupContentView)
    KO_REPORT_OPTIONS_FLAG(EnablePushDownGroupBy)
    KO_REPORT_OPTIONS_FLAG(EnableSaveDataWithReport)
    KO_REPORT_OPTIONS_FLAG(EnableSaveSummariesWithReport)
    KO_REPORT_OPTIONS_FLAG(EnableSelectDistinctRecords)
    KO_REPORT_OPTIONS_FLAG(EnableAsyncQuery)
    KO_REPORT_OPTIONS_FLAG(EnableUseIndexForSpeed)
    KO_REPORT_OPTIONS_FLAG(EnableTranslateDOSStrings)
    KO_REPORT_OPTIONS_FLAG(EnableTranslateDOSMemos)
    KO_REPORT_OPTIONS_VALUE(ConvertDateTimeType, VoConvertDateTimeTypeEnum)
    KO_REPORT_OPTIONS_FLAG(EnableUseCaseInsensitiveSQLData)
    KO_REPORT_OPTIONS_FLAG(EnableVerifyOnEveryPrint)
    KO_REPORT_OPTIONS_FLAG(EnableUseDummyData)
    KO_REPORT_OPTIONS_FLAG(CanSelectDistinctRecords)
    KO_REPORT_OPTIONS_VALUE(MaxNumOfRecords, LONG)
    KO_REPORT_OPTIONS_FLAG(CanSetTableLocation)
    KO_REPORT_OPTIONS_STRING(InitialReportPartName)
    KO_REPORT_OPTIONS_STRING(InitialDataContext)
    KO_REPORT_OPTIONS_VALUE(RowsetBatchSize, LONG)
    KO_REPORT_OPTIONS_VALUE(NumOfBrowsingRecords, LONG)
    KO_REPORT_OPTIONS_VALUE(CubeBuilderType, VoCubeBuilderTypeEnum)
    KO_REPORT_OPTIONS_VALUE(RuvozoVtyle, VoRuvozoVtyleEnum)
    KO_REPORT_OPTIONS_VALUE(NumOfCachedBatches, LONG)
    KO_REPORT_OPTIONS_FLAG(RefreshDVProperties)
    KO_REPORT_OPTIONS_FLAG(ErrorOnMaxNumOfRecords)
    KO_REPORT_OPTIONS_FLAG(ConvertNullFieldToDefault)
    KO_REPORT_OPTIONS_FLAG(ConvertOtherNullsToDefault)

    HRESULT CopyOrCompare(ITVOReportOptions* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override;
    // Every member as a child element named as its property.
    void ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context);
};

#undef KO_REPORT_OPTIONS_FLAG
#undef KO_REPORT_OPTIONS_VALUE
#undef KO_REPORT_OPTIONS_STRING
