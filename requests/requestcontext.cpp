// The report state that a viewer sends back with a request, so that the server can reproduce the
// report as the viewer sees it (parameter fields, database log-ons, the three selection formulas,
// the interactive sort infos and whether the client caches), and the common context that every
// request wraps.
#include "atl/atl.h"
#include "cloneable.h"
#include "isxmlserializableimpl.h"
#include "kodatadefmodel.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "member_table.h"
#include "objectmap.h"
#include "reported_accessors.h"
#include "sax_handler_impl.h"
#include "supporterrorinfo.h"
#include "tabulon.h"

namespace {
// The lines that error information and assertions name, as clients have always read them.
constexpr int kStateBadModeLine = 351;
constexpr int kStateLogOnInfosLine = 366;
}  // namespace

struct RuvozoVtateInfoData {
    ATL::CComPtr<ITVOFields> m_spParameterFields;
    ATL::CComPtr<ITVODatabaseLogOnInfos> m_spDatabaseLogOnInfos;
    ATL::CComBSTR m_SelectionFormula;
    ATL::CComBSTR m_ViewTimeSelectionFormula;
    ATL::CComBSTR m_GroupSelectionFormula;
    ATL::CComPtr<ITVOSortInfos> m_spInteractiveSortInfos;
    VARIANT_BOOL m_ClientSupportsCaching = VARIANT_FALSE;

    // Released in the order the server has always released them.
    ~RuvozoVtateInfoData() {
        m_spInteractiveSortInfos.Release();
        m_SelectionFormula.Empty();
        m_ViewTimeSelectionFormula.Empty();
        m_GroupSelectionFormula.Empty();
        m_spDatabaseLogOnInfos.Release();
        m_spParameterFields.Release();
    }
};

// No free-threaded marshaler and no error-info support: a pointer that crosses an apartment goes
// through the standard proxy.
class RuvozoVtateInfo
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public Cloneable<RuvozoVtateInfo,
                       ATL::IDispatchImpl<ITVORuvozoVtateInfo, &IID_ITVORuvozoVtateInfo,
                                          &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVORuvozoVtateInfo>,
      public IVOSAXEventHandlerImpl<RuvozoVtateInfo>,
      public IVOXmlSerializeImpl<RuvozoVtateInfo>,
      public _xml_util::ISXmlSerializableImpl<RuvozoVtateInfo>,
      public ATL::CComCoClass<RuvozoVtateInfo, &CLSID_RuvozoVtateInfo>,
      public RuvozoVtateInfoData {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(RuvozoVtateInfo)
    DECLARE_GET_CONTROLLING_UNKNOWN()

    BEGIN_COM_MAP(RuvozoVtateInfo)
        COM_INTERFACE_ENTRY(ITVORuvozoVtateInfo)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ITVOObject)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY(IVOXmlSerialize)
        COM_INTERFACE_ENTRY(ISPersistXml)
    END_COM_MAP()

    virtual ~RuvozoVtateInfo() = default;

    // The log-on infos and the view-time formula keep the element names the server reads
    // ("ConnectionInfos", "ViewTimeSelecitonFormula") on both paths. Nothing is created here.
    BEGIN_KO_MEMBERS(RuvozoVtateInfo, ITVORuvozoVtateInfo)
        KO_OBJECT(ParameterFields, ITVOFields, L"ParameterFields")
        KO_REPORTED_OBJECT_PROPERTY(DatabaseLogOnInfos, ITVODatabaseLogOnInfos, kStateLogOnInfosLine)
        KO_OBJECT_ROW(DatabaseLogOnInfos, ITVODatabaseLogOnInfos, L"ConnectionInfos")
        KO_STRING(SelectionFormula, L"SelectionFormula")
        KO_STRING(ViewTimeSelectionFormula, L"ViewTimeSelecitonFormula")
        KO_STRING(GroupSelectionFormula, L"GroupSelectionFormula")
        KO_OBJECT(InteractiveSortInfos, ITVOSortInfos, L"InteractiveSortInfos")
        KO_VBOOL(ClientSupportsCaching, L"ClientSupportsCaching")
    END_KO_MEMBERS()

    HRESULT CopyOrCompare(ITVORuvozoVtateInfo* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_AT(kStateBadModeLine));
    }
};

TABULON_OBJECT_ENTRY(RuvozoVtateInfo, RuvozoVtateInfo);

namespace {
constexpr int kContextBadModeLine = 61;
constexpr int kContextSubreportLine = 90;
constexpr int kContextStateLine = 123;
}  // namespace

// Released after the marshaler, the client capabilities first.
struct CRequestContextData {
    ATL::CComPtr<ITVOSubreportRequestContext> m_spSubreportRequestContext;
    ATL::CComPtr<ITVOTotallerNodeID> m_spTotallerNodeID;
    ATL::CComPtr<ITVORuvozoVtateInfo> m_spRuvozoVtateInfo;
    ATL::CComPtr<ITVOPropertyBag> m_spClientCapability;
    VARIANT_BOOL m_FetchFromServer = VARIANT_TRUE;
};

// The common context of a viewer's request: the subreport and the group node drilled down on,
// the report state, what the client can do and whether values come from the server.
class CRequestContext
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CRequestContext, &CLSID_RequestContext>,
      public KOSupportErrorInfoImpl<&IID_ITVORequestContext>,
      public Cloneable<CRequestContext,
                       ATL::IDispatchImpl<ITVORequestContext, &IID_ITVORequestContext,
                                          &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVORequestContext>,
      public IVOSAXEventHandlerImpl<CRequestContext>,
      public IVOXmlSerializeImpl<CRequestContext>,
      public _xml_util::ISXmlSerializableImpl<CRequestContext>,
      public CRequestContextData {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(RequestContext)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CRequestContext)
        COM_INTERFACE_ENTRY(ITVORequestContext)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY(IVOXmlSerialize)
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    virtual ~CRequestContext() = default;

    // The subreport context is "SubreportContext" on both paths; the fetch flag is
    // "FetchFromServer" on the DOM path and "FFS" on the SAX path, and neither path reads the
    // other's name. No child is made here.
    BEGIN_KO_MEMBERS(CRequestContext, ITVORequestContext)
        KO_REPORTED_OBJECT_PROPERTY(SubreportRequestContext, ITVOSubreportRequestContext, kContextSubreportLine)
        KO_OBJECT_ROW(SubreportRequestContext, ITVOSubreportRequestContext, L"SubreportContext")
        KO_OBJECT(TotallerNodeID, ITVOTotallerNodeID, L"TotallerNodeID")
        KO_REPORTED_OBJECT_PROPERTY(RuvozoVtateInfo, ITVORuvozoVtateInfo, kContextStateLine)
        KO_OBJECT_ROW(RuvozoVtateInfo, ITVORuvozoVtateInfo, L"RuvozoVtateInfo")
        KO_OBJECT(ClientCapability, ITVOPropertyBag, L"ClientCapability")
        KO_VBOOL(FetchFromServer, L"FetchFromServer", KOSaxName{L"FFS"})
    END_KO_MEMBERS()

    HRESULT CopyOrCompare(ITVORequestContext* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_AT(kContextBadModeLine));
    }
};

TABULON_OBJECT_ENTRY(RequestContext, CRequestContext);
