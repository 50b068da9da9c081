// The report part that a report object links to: the URI of the report and the identifier of
// the part. A report object only holds its bookmark; the bookmark makes its identifier on the
// first get. It is reached through its own interface only (no ITVOObject), and aggregates no
// free-threaded marshaler.
#include "accessors.h"
#include "atl/atl.h"
#include "cloneable.h"
#include "isxmlserializableimpl.h"
#include "kotabulon.h"
#include "member_table.h"
#include "objectmap.h"
#include "sax_handler_impl.h"
#include "supporterrorinfo.h"
#include "tabulon.h"

namespace {
// The line that a bad CopyOrCompare mode is reported with, kept as logs have always shown it.
constexpr int kBadModeLine = 44;
}  // namespace

struct CReportPartBookmarkData {
    ATL::CComBSTR m_ReportURI;
    ATL::CComPtr<ITVOReportPartID> m_spReportPartID;
};

class CReportPartBookmark
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CReportPartBookmark, &CLSID_ReportPartBookmark>,
      public KOSupportErrorInfoImpl<&IID_ITVOReportPartBookmark>,
      public Cloneable<CReportPartBookmark,
                       ATL::IDispatchImpl<ITVOReportPartBookmark, &IID_ITVOReportPartBookmark,
                                          &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVOReportPartBookmark>,
      public IVOSAXEventHandlerImpl<CReportPartBookmark>,
      public IVOXmlSerializeImpl<CReportPartBookmark>,
      public _xml_util::ISXmlSerializableImpl<CReportPartBookmark>,
      public CReportPartBookmarkData {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(ReportPartBookmark)
    DECLARE_GET_CONTROLLING_UNKNOWN()

    BEGIN_COM_MAP(CReportPartBookmark)
        COM_INTERFACE_ENTRY(ITVOReportPartBookmark)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY(IVOXmlSerialize)
        COM_INTERFACE_ENTRY(ISPersistXml)
    END_COM_MAP()

    // The identifier is saved as held (a new bookmark writes none) and compared through the
    // getter, so a compare leaves both bookmarks with one.
    BEGIN_KO_MEMBERS(CReportPartBookmark, ITVOReportPartBookmark)
        KO_STRING(ReportURI, L"ReportURI")
        KO_LAZY_OBJECT_ROW(ReportPartID, ITVOReportPartID, L"ReportPartID")
    END_KO_MEMBERS()

    virtual ~CReportPartBookmark() = default;

    // Made on the first get; a failed creation is answered as it stands, with nothing held.
    STDMETHOD(get_ReportPartID)(ITVOReportPartID** out) override {
        if (!out) return E_POINTER;
        return KOGetOrCreateChildHr(m_spReportPartID, CLSID_ReportPartID, out);
    }
    // NULL empties the member, and the next get makes a new identifier.
    STDMETHOD(put_ReportPartID)(ITVOReportPartID* value) override { return KOPutChild(m_spReportPartID, value); }

    HRESULT CopyOrCompare(ITVOReportPartBookmark* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_AT(kBadModeLine));
    }
};

TABULON_OBJECT_ENTRY(ReportPartBookmark, CReportPartBookmark);
