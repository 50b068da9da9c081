// Which prompts a viewer wants back with its request to view a report or subreport: all or only
// the incomplete ones, those of on-demand subreports too, for which (sub)report, with request
// options, a report state and whether values come from the server.
#include "atl/atl.h"
#include "cloneable.h"
#include "isxmlserializableimpl.h"
#include "kodatadefmodel.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "member_table.h"
#include "objectmap.h"
#include "requestclass.h"
#include "reported_accessors.h"
#include "sax_handler_impl.h"
#include "supporterrorinfo.h"
#include "tabulon.h"

namespace {
// The lines that error information and assertions name, as clients have always read them.
constexpr int kBadModeLine = 61;
constexpr int kRuvozoVtateInfoLine = 155;
constexpr int kRequestOptionsLine = 173;
}  // namespace

struct PromptingRequestInfoData {
    VARIANT_BOOL m_All = VARIANT_TRUE;
    VARIANT_BOOL m_IncludeOndemandSubreport = VARIANT_FALSE;
    ATL::CComBSTR m_ReportName;
    ATL::CComPtr<ITVORuvozoVtateInfo> m_spRuvozoVtateInfo;
    ATL::CComPtr<ITVOPropertyBag> m_spRequestOptions;
    VARIANT_BOOL m_FetchFromServer = VARIANT_TRUE;
};

class PromptingRequestInfo
    : public KORequestClass<PromptingRequestInfo, ITVOPromptingRequestInfo, &CLSID_PromptingRequestInfo>,
      public PromptingRequestInfoData {
public:
    DECLARE_KO_CLASS_NAME(PromptingRequestInfo)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_MARSHALER_MEMBER()

    BEGIN_COM_MAP(PromptingRequestInfo)
        COM_INTERFACE_ENTRY(ITVOPromptingRequestInfo)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    // The name starts as an empty string, not NULL; without it no object is made.
    HRESULT FinalConstruct() {
        m_ReportName.Attach(SysAllocString(L""));
        if (!m_ReportName) return E_OUTOFMEMORY;
        return KOAggregateFreeThreadedMarshaler(GetControllingUnknown(), m_pUnkMarshaler);
    }
    void FinalRelease() { m_pUnkMarshaler.Release(); }

    virtual ~PromptingRequestInfo() = default;

    // The flags keep the value they are given; "FetchFromServer" is "FFS" on the SAX path, and
    // each path reads only its own name. The children are only received, never made here.
    BEGIN_KO_MEMBERS(PromptingRequestInfo, ITVOPromptingRequestInfo)
        KO_VBOOL(All, L"All")
        KO_VBOOL(IncludeOndemandSubreport, L"IncludeOndemandSubreport")
        KO_STRING(ReportName, L"ReportName")
        KO_REPORTED_OBJECT_PROPERTY(RequestOptions, ITVOPropertyBag, kRequestOptionsLine)
        KO_OBJECT_ROW(RequestOptions, ITVOPropertyBag, L"RequestOptions")
        KO_REPORTED_OBJECT_PROPERTY(RuvozoVtateInfo, ITVORuvozoVtateInfo, kRuvozoVtateInfoLine)
        KO_OBJECT_ROW(RuvozoVtateInfo, ITVORuvozoVtateInfo, L"RuvozoVtateInfo")
        KO_VBOOL(FetchFromServer, L"FetchFromServer", KOSaxName{L"FFS"})
    END_KO_MEMBERS()

    HRESULT CopyOrCompare(ITVOPromptingRequestInfo* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_AT(kBadModeLine));
    }
};

TABULON_OBJECT_ENTRY(PromptingRequestInfo, PromptingRequestInfo);
