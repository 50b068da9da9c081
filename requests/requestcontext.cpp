// The report state that a viewer sends back with a request, so that the server can reproduce the
// report as the viewer sees it (parameter fields, database log-ons, the three selection formulas,
// the interactive sort infos and whether the client caches), the common context that every
// request wraps, and the two searches: for a text from a page on, and for a group.
#include "atl/atl.h"
#include "cloneable.h"
#include "isxmlserializableimpl.h"
#include "kodatadefmodel.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "member_table.h"
#include "enum_tag_maps.h"
#include "objectmap.h"
#include "requestclass.h"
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
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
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
    : public KORequestClass<CRequestContext, ITVORequestContext, &CLSID_RequestContext>,
      public CRequestContextData {
public:
    DECLARE_KO_CLASS_NAME(RequestContext)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CRequestContext)
        COM_INTERFACE_ENTRY(ITVORequestContext)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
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

namespace {
constexpr int kFindTextBadModeLine = 188;
constexpr int kFindTextPageLine = 216;
constexpr int kFindTextTextLine = 233;
constexpr int kFindTextDirectionLine = 250;
constexpr int kFindGroupBadModeLine = 278;
constexpr int kFindGroupRequestLine = 305;
constexpr int kFindGroupPathLine = 322;
}  // namespace

struct VOFindTextRequestContextData {
    ATL::CComPtr<ITVOPageRequestContext> m_spPageRequestContext;
    ATL::CComBSTR m_Text;
    VoSearchModeEnum m_SearchDirection = voSearchModeForward;
};

// The next occurrence of a text, from a page on, forwards or backwards.
class VOFindTextRequestContext
    : public KORequestClass<VOFindTextRequestContext, ITVOFindTextRequestContext, &CLSID_FindTextRequestContext>,
      public VOFindTextRequestContextData {
public:
    DECLARE_KO_CLASS_NAME(FindTextRequestContext)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(VOFindTextRequestContext)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ITVOFindTextRequestContext)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    virtual ~VOFindTextRequestContext() = default;

    // A direction without a tag is written as a NULL string; a text that is no tag (letter case
    // counts) keeps the direction on both paths. The page request is only received.
    BEGIN_KO_MEMBERS(VOFindTextRequestContext, ITVOFindTextRequestContext)
        KO_REPORTED_OBJECT_PROPERTY(PageRequestContext, ITVOPageRequestContext, kFindTextPageLine)
        KO_OBJECT_ROW(PageRequestContext, ITVOPageRequestContext, L"PageRequestContext")
        KO_REPORTED_STRING_PROPERTY(Text, kFindTextTextLine)
        KO_STRING_ROW(Text, L"Text")
        KO_REPORTED_VALUE_PROPERTY(SearchDirection, VoSearchModeEnum, kFindTextDirectionLine)
        KO_ENUM_ROW(SearchDirection, ::_xml_util::CSearchModeEnumTagMap, L"SearchDirection")
    END_KO_MEMBERS()

    HRESULT CopyOrCompare(ITVOFindTextRequestContext* other, VARIANT_BOOL deep, VARIANT_BOOL* equal,
                          int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_AT(kFindTextBadModeLine));
    }
};

TABULON_OBJECT_ENTRY(FindTextRequestContext, VOFindTextRequestContext);

struct VOFindGroupRequestContextData {
    ATL::CComPtr<ITVOGroupPath> m_spGroupPath;
    ATL::CComPtr<ITVORequestContext> m_spRequestContext;
};

// A group, named by its path, within the request's context.
class VOFindGroupRequestContext
    : public KORequestClass<VOFindGroupRequestContext, ITVOFindGroupRequestContext, &CLSID_FindGroupRequestContext>,
      public VOFindGroupRequestContextData {
public:
    DECLARE_KO_CLASS_NAME(FindGroupRequestContext)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(VOFindGroupRequestContext)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ITVOFindGroupRequestContext)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    virtual ~VOFindGroupRequestContext() = default;

    // The group path comes first in the texts and in copies and compares, though the interface
    // names the request context first. Neither child is made here.
    BEGIN_KO_MEMBERS(VOFindGroupRequestContext, ITVOFindGroupRequestContext)
        KO_REPORTED_OBJECT_PROPERTY(GroupPath, ITVOGroupPath, kFindGroupPathLine)
        KO_OBJECT_ROW(GroupPath, ITVOGroupPath, L"GroupPath")
        KO_REPORTED_OBJECT_PROPERTY(RequestContext, ITVORequestContext, kFindGroupRequestLine)
        KO_OBJECT_ROW(RequestContext, ITVORequestContext, L"RequestContext")
    END_KO_MEMBERS()

    HRESULT CopyOrCompare(ITVOFindGroupRequestContext* other, VARIANT_BOOL deep, VARIANT_BOOL* equal,
                          int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_AT(kFindGroupBadModeLine));
    }
};

TABULON_OBJECT_ENTRY(FindGroupRequestContext, VOFindGroupRequestContext);
