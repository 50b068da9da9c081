// The report state that a viewer sends back with a request, so that the server can reproduce the
// report as the viewer sees it: parameter fields, database log-ons, the three selection formulas,
// the interactive sort infos and whether the client caches.
#include "atl/atl.h"
#include "cloneable.h"
#include "isxmlserializableimpl.h"
#include "kodatadefmodel.h"
#include "kotabulon.h"
#include "member_table.h"
#include "objectmap.h"
#include "reported_accessors.h"
#include "sax_handler_impl.h"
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
