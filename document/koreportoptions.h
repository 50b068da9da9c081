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

    KO_VALUE_PROPERTY(PreferredView, VoReportDocumentViewEnum)
    KO_FLAG_PROPERTY(DisplayGroupContentView)
    KO_FLAG_PROPERTY(EnablePushDownGroupBy)
    KO_FLAG_PROPERTY(EnableSaveDataWithReport)
    KO_FLAG_PROPERTY(EnableSaveSummariesWithReport)
    KO_FLAG_PROPERTY(EnableSelectDistinctRecords)
    KO_FLAG_PROPERTY(EnableAsyncQuery)
    KO_FLAG_PROPERTY(EnableUseIndexForSpeed)
    KO_FLAG_PROPERTY(EnableTranslateDOSStrings)
    KO_FLAG_PROPERTY(EnableTranslateDOSMemos)
    KO_VALUE_PROPERTY(ConvertDateTimeType, VoConvertDateTimeTypeEnum)
    KO_FLAG_PROPERTY(EnableUseCaseInsensitiveSQLData)
    KO_FLAG_PROPERTY(EnableVerifyOnEveryPrint)
    KO_FLAG_PROPERTY(EnableUseDummyData)
    KO_FLAG_PROPERTY(CanSelectDistinctRecords)
    KO_VALUE_PROPERTY(MaxNumOfRecords, LONG)
    KO_FLAG_PROPERTY(CanSetTableLocation)
    KO_STRING_PROPERTY(InitialReportPartName)
    KO_STRING_PROPERTY(InitialDataContext)
    KO_VALUE_PROPERTY(RowsetBatchSize, LONG)
    KO_VALUE_PROPERTY(NumOfBrowsingRecords, LONG)
    KO_VALUE_PROPERTY(CubeBuilderType, VoCubeBuilderTypeEnum)
    KO_VALUE_PROPERTY(RuvozoVtyle, VoRuvozoVtyleEnum)
    KO_VALUE_PROPERTY(NumOfCachedBatches, LONG)
    KO_FLAG_PROPERTY(RefreshDVProperties)
    KO_FLAG_PROPERTY(ErrorOnMaxNumOfRecords)
    KO_FLAG_PROPERTY(ConvertNullFieldToDefault)
    KO_FLAG_PROPERTY(ConvertOtherNullsToDefault)

    HRESULT CopyOrCompare(ITVOReportOptions* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override;
    // Every member as a child element named as its property.
    void ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context);
};

