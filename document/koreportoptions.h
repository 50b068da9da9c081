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
#include "member_table.h"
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
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    // One order for the DOM path and the copy; the SAX path takes the two null conversions the
    // other way round, in the order of their properties. Loading sets every member: a missing
    // flag or number reads 0, a missing string empty; a missing or unknown tag keeps the
    // date-time conversion and the view, and gives the report style its default "None". The two
    // strings write NULL as empty text.
    BEGIN_KO_MEMBERS(CKOReportOptions, ITVOReportOptions)
        KO_FLAG(EnableUseDummyData, L"EnableUseDummyData")
        KO_FLAG(EnableVerifyOnEveryPrint, L"EnableVerifyOnEveryPrint")
        KO_FLAG(EnableUseCaseInsensitiveSQLData, L"EnableUseCaseInsensitiveSQLData")
        KO_ENUM(ConvertDateTimeType, VoConvertDateTimeTypeEnum, ::_xml_util::CConvertDateTimeTypeEnumTagMap,
                L"ConvertDateTimeType")
        KO_FLAG(EnableTranslateDOSMemos, L"EnableTranslateDOSMemos")
        KO_FLAG(EnableTranslateDOSStrings, L"EnableTranslateDOSStrings")
        KO_FLAG(EnableUseIndexForSpeed, L"EnableUseIndexForSpeed")
        KO_FLAG(EnableAsyncQuery, L"EnableAsyncQuery")
        KO_FLAG(EnableSelectDistinctRecords, L"EnableSelectDistinctRecords")
        KO_FLAG(EnableSaveSummariesWithReport, L"EnableSaveSummariesWithReport")
        KO_FLAG(EnableSaveDataWithReport, L"EnableSaveDataWithReport")
        KO_FLAG(EnablePushDownGroupBy, L"EnablePushDownGroupBy")
        KO_FLAG(DisplayGroupContentView, L"DisplayGroupContentView")
        KO_ENUM(PreferredView, VoReportDocumentViewEnum, ::_xml_util::CReportDocumentViewEnumTagMap, L"PreferredView")
        KO_FLAG(CanSelectDistinctRecords, L"CanSelectDistinctRecords")
        KO_FLAG(CanSetTableLocation, L"CanSetTableLocation")
        KO_LONG(MaxNumOfRecords, LONG, L"MaxNumOfRecords")
        KO_STRING(InitialReportPartName, L"InitialReportPartName", KONullAsEmpty)
        KO_STRING(InitialDataContext, L"InitialDataContext", KONullAsEmpty)
        KO_LONG(RowsetBatchSize, LONG, L"RowsetBatchSize")
        KO_LONG(NumOfBrowsingRecords, LONG, L"NumOfBrowsingRecords")
        KO_LONG(CubeBuilderType, VoCubeBuilderTypeEnum, L"CubeBuilderType")
        KO_ENUM(RuvozoVtyle, VoRuvozoVtyleEnum, ::_xml_util::CRuvozoVtyleEnumTagMap, L"RuvozoVtyle")
        KO_LONG(NumOfCachedBatches, LONG, L"NumOfCachedBatches")
        KO_FLAG(RefreshDVProperties, L"RefreshDVProperties")
        KO_FLAG(ErrorOnMaxNumOfRecords, L"ErrorOnMaxNumOfRecords")
        KO_FLAG(ConvertOtherNullsToDefault, L"ConvertOtherNullsToDefault", KOSaxName{nullptr})
        KO_FLAG(ConvertNullFieldToDefault, L"ConvertNullFieldToDefault", KOSaxName{nullptr})
        // The two null conversions on the SAX path.
        KO_FIELD_ROW(m_ConvertNullFieldToDefault, ::ko_kinds::Flag, nullptr, KOSaxName{L"ConvertNullFieldToDefault"})
        KO_FIELD_ROW(m_ConvertOtherNullsToDefault, ::ko_kinds::Flag, nullptr, KOSaxName{L"ConvertOtherNullsToDefault"})
    END_KO_MEMBERS()

    virtual ~CKOReportOptions() = default;

    // No children: the deep flag changes nothing.
    HRESULT CopyOrCompare(ITVOReportOptions* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override;
};

