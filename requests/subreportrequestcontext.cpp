// The subreport instance that a viewer shows when the user drills down on a subreport: its name,
// the page of the containing report it stands on, its position there and the group node drilled
// down on.
#include "atl/atl.h"
#include "cloneable.h"
#include "isxmlserializableimpl.h"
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
constexpr int kSubreportNameLine = 88;
constexpr int kTotallerNodeIDLine = 157;
}  // namespace

struct CSubreportRequestContextProperties {
    ATL::CComPtr<ITVOTotallerNodeID> m_spTotallerNodeID;
    ATL::CComBSTR m_SubreportName;
    LONG m_XPosition = 0;
    LONG m_YPosition = 0;
    LONG m_PageNumber = 1;
};

class CSubreportRequestContext
    : public KORequestClass<CSubreportRequestContext, ITVOSubreportRequestContext, &CLSID_SubreportRequestContext>,
      public CSubreportRequestContextProperties {
public:
    DECLARE_KO_CLASS_NAME(SubreportRequestContext)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CSubreportRequestContext)
        COM_INTERFACE_ENTRY(ITVOSubreportRequestContext)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    virtual ~CSubreportRequestContext() = default;

    // The positions keep the element names "XOffset" and "YOffset" on both paths. The
    // group-node identifier is only received, never made here. Both failures of the name's
    // getter carry error information.
    BEGIN_KO_MEMBERS(CSubreportRequestContext, ITVOSubreportRequestContext)
        KO_REPORTED_OBJECT_PROPERTY(TotallerNodeID, ITVOTotallerNodeID, kTotallerNodeIDLine)
        KO_OBJECT_ROW(TotallerNodeID, ITVOTotallerNodeID, L"TotallerNodeID")
        KO_REPORTED_STRING_PROPERTY(SubreportName, kSubreportNameLine)
        KO_STRING_ROW(SubreportName, L"SubreportName")
        KO_LONG(XPosition, LONG, L"XOffset")
        KO_LONG(YPosition, LONG, L"YOffset")
        KO_LONG(PageNumber, LONG, L"PageNumber")
    END_KO_MEMBERS()

    HRESULT CopyOrCompare(ITVOSubreportRequestContext* other, VARIANT_BOOL deep, VARIANT_BOOL* equal,
                          int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_AT(kBadModeLine));
    }
};

TABULON_OBJECT_ENTRY(SubreportRequestContext, CSubreportRequestContext);
