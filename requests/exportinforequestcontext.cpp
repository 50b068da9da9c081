// What a viewer asks about an export: the export format's name and the kind of information, both
// as the server names them, within the view's request context.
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
constexpr int kRequestContextLine = 86;
constexpr int kExportFormatNameLine = 103;
constexpr int kExportInfoTypeLine = 123;
}  // namespace

struct VOGetExportInfoRequestContextData {
    ATL::CComBSTR m_ExportFormatName;
    ATL::CComBSTR m_ExportInfoType;
    ATL::CComPtr<ITVORequestContext> m_spRequestContext;
};

class VOGetExportInfoRequestContext
    : public KORequestClass<VOGetExportInfoRequestContext, ITVOGetExportInfoRequestContext, &CLSID_GetExportInfoRequestContext>,
      public VOGetExportInfoRequestContextData {
public:
    DECLARE_KO_CLASS_NAME(GetExportInfoRequestContext)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(VOGetExportInfoRequestContext)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ITVOGetExportInfoRequestContext)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    virtual ~VOGetExportInfoRequestContext() = default;

    // A string that can't be copied is answered E_OUTOFMEMORY, not as NULL. The request context is
    // only received, never made here.
    BEGIN_KO_MEMBERS(VOGetExportInfoRequestContext, ITVOGetExportInfoRequestContext)
        KO_REPORTED_STRING_PROPERTY(ExportFormatName, kExportFormatNameLine)
        KO_STRING_ROW(ExportFormatName, L"ExportFormatName")
        KO_REPORTED_STRING_PROPERTY(ExportInfoType, kExportInfoTypeLine)
        KO_STRING_ROW(ExportInfoType, L"ExportInfoType")
        KO_REPORTED_OBJECT_PROPERTY(RequestContext, ITVORequestContext, kRequestContextLine)
        KO_OBJECT_ROW(RequestContext, ITVORequestContext, L"RequestContext")
    END_KO_MEMBERS()

    HRESULT CopyOrCompare(ITVOGetExportInfoRequestContext* other, VARIANT_BOOL deep, VARIANT_BOOL* equal,
                          int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_AT(kBadModeLine));
    }
};

TABULON_OBJECT_ENTRY(GetExportInfoRequestContext, VOGetExportInfoRequestContext);
