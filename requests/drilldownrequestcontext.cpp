// A drill-down on a point of a page: the page request and the point's coordinates.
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
constexpr int kBadModeLine = 57;
// Used when get_PageRequestContext is given a NULL out pointer: the caller gets E_POINTER with
// error information naming this file and 85. The number is fixed and must not follow the getter
// when code moves.
constexpr int kPageRequestContextLine = 85;
constexpr int kXPositionLine = 102;
constexpr int kYPositionLine = 123;
}  // namespace

// The property macros build member names by pasting, m_sp plus the name for an object and m_ plus
// the name for a number, so renaming a field here breaks the accessors.
struct VODrillDownRequestContextData {
    // NULL until a client puts a page request or a load brings one.
    ATL::CComPtr<ITVOPageRequestContext> m_spPageRequestContext;
    // Signed and starting at 0, so a point that was never set looks the same as one at 0.
    LONG m_XPosition = 0;
    LONG m_YPosition = 0;
};

class VODrillDownRequestContext
    : public KORequestClass<VODrillDownRequestContext, ITVODrillDownRequestContext, &CLSID_DrillDownRequestContext>,
      public VODrillDownRequestContextData {
public:
    DECLARE_KO_CLASS_NAME(DrillDownRequestContext)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(VODrillDownRequestContext)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ITVODrillDownRequestContext)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    virtual ~VODrillDownRequestContext() = default;

    // The page request is only received, never made here.
    BEGIN_KO_MEMBERS(VODrillDownRequestContext, ITVODrillDownRequestContext)
        KO_REPORTED_OBJECT_PROPERTY(PageRequestContext, ITVOPageRequestContext, kPageRequestContextLine)
        KO_OBJECT_ROW(PageRequestContext, ITVOPageRequestContext, L"PageRequestContext")
        KO_REPORTED_VALUE_PROPERTY(XPosition, LONG, kXPositionLine)
        KO_LONG_ROW(XPosition, L"XPosition")
        KO_REPORTED_VALUE_PROPERTY(YPosition, LONG, kYPositionLine)
        KO_LONG_ROW(YPosition, L"YPosition")
    END_KO_MEMBERS()

    HRESULT CopyOrCompare(ITVODrillDownRequestContext* other, VARIANT_BOOL deep, VARIANT_BOOL* equal,
                          int mode) override {
        // Copy and compare both work from the member table above, so a new field also needs a row
        // there to take part in either.
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_AT(kBadModeLine));
    }
};

TABULON_OBJECT_ENTRY(DrillDownRequestContext, VODrillDownRequestContext);
