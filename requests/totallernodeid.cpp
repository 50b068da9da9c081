// The group node that a viewer drills down on, in a report or in a subreport: the group's path,
// its name as text and the path of group names.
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
constexpr int kBadModeLine = 59;
constexpr int kGroupPathLine = 87;
}  // namespace

struct VOTotallerNodeIDProperties {
    ATL::CComPtr<ITVOGroupPath> m_spGroupPath;
    ATL::CComBSTR m_GroupName;
    ATL::CComBSTR m_GroupNamePath;
};

class VOTotallerNodeID
    : public KORequestClass<VOTotallerNodeID, ITVOTotallerNodeID, &CLSID_TotallerNodeID>,
      public VOTotallerNodeIDProperties {
public:
    DECLARE_KO_CLASS_NAME(TotallerNodeID)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(VOTotallerNodeID)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ITVOTotallerNodeID)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    virtual ~VOTotallerNodeID() = default;

    // The group path is only received, never made here.
    BEGIN_KO_MEMBERS(VOTotallerNodeID, ITVOTotallerNodeID)
        KO_REPORTED_OBJECT_PROPERTY(GroupPath, ITVOGroupPath, kGroupPathLine)
        KO_OBJECT_ROW(GroupPath, ITVOGroupPath, L"GroupPath")
        KO_STRING(GroupName, L"GroupName")
        KO_STRING(GroupNamePath, L"GroupNamePath")
    END_KO_MEMBERS()

    HRESULT CopyOrCompare(ITVOTotallerNodeID* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_AT(kBadModeLine));
    }
};

TABULON_OBJECT_ENTRY(TotallerNodeID, VOTotallerNodeID);
