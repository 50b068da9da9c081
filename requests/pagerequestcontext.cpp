// The page that a viewer asks for: the request's common context, the page number and whether an
// incomplete page or page count will do.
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
constexpr int kBadModeLine = 58;
constexpr int kRequestContextLine = 87;
constexpr int kPageNumberLine = 104;
}  // namespace

struct VOPageRequestContextData {
    ATL::CComPtr<ITVORequestContext> m_spRequestContext;
    LONG m_PageNumber = 1;
    // Held as 1 or 0.
    BOOL m_AllowIncompletePage = 0;
    BOOL m_AllowIncompletePageCount = 0;
};

class VOPageRequestContext
    : public KORequestClass<VOPageRequestContext, ITVOPageRequestContext, &CLSID_PageRequestContext>,
      public VOPageRequestContextData {
public:
    DECLARE_KO_CLASS_NAME(PageRequestContext)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(VOPageRequestContext)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ITVOPageRequestContext)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    virtual ~VOPageRequestContext() = default;

    // A DOM load gives 0 for a missing page number (not 1) and false for a missing flag; a SAX
    // load keeps what does not arrive. The request context is only received, never made here.
    BEGIN_KO_MEMBERS(VOPageRequestContext, ITVOPageRequestContext)
        KO_REPORTED_OBJECT_PROPERTY(RequestContext, ITVORequestContext, kRequestContextLine)
        KO_OBJECT_ROW(RequestContext, ITVORequestContext, L"RequestContext")
        KO_REPORTED_VALUE_PROPERTY(PageNumber, LONG, kPageNumberLine)
        KO_LONG_ROW(PageNumber, L"PageNumber")
        KO_BOOL_FLAG(AllowIncompletePage, L"AllowIncompletePage")
        KO_BOOL_FLAG(AllowIncompletePageCount, L"AllowIncompletePageCount")
    END_KO_MEMBERS()

    HRESULT CopyOrCompare(ITVOPageRequestContext* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_AT(kBadModeLine));
    }
};

TABULON_OBJECT_ENTRY(PageRequestContext, VOPageRequestContext);
