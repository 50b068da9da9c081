// The report part that a report object links to: the URI of the report and the identifier of
// the part. A report object only holds its bookmark; the bookmark makes its identifier on the
// first get. It is reached through its own interface only (no ITVOObject), and aggregates no
// free-threaded marshaler.
#include "accessors.h"
#include "objectmap.h"
#include "requestclass.h"

namespace {
// The line that a bad CopyOrCompare mode is reported with, kept as logs have always shown it.
constexpr int kBadModeLine = 44;
}  // namespace

struct CReportPartBookmarkData {
    ATL::CComBSTR m_ReportURI;
    ATL::CComPtr<ITVOReportPartID> m_spReportPartID;
};

class CReportPartBookmark
    : public KORequestClass<CReportPartBookmark, ITVOReportPartBookmark, &CLSID_ReportPartBookmark>,
      public CReportPartBookmarkData {
public:
    DECLARE_KO_CLASS_NAME(ReportPartBookmark)
    DECLARE_GET_CONTROLLING_UNKNOWN()

    BEGIN_COM_MAP(CReportPartBookmark)
        COM_INTERFACE_ENTRY(ITVOReportPartBookmark)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
    END_COM_MAP()

    // The identifier is saved as held (a new bookmark writes none) and compared through the
    // getter, so a compare leaves both bookmarks with one.
    BEGIN_KO_MEMBERS(CReportPartBookmark, ITVOReportPartBookmark)
        KO_STRING(ReportURI, L"ReportURI")
        KO_LAZY_OBJECT_ROW(ReportPartID, ITVOReportPartID, L"ReportPartID")
    END_KO_MEMBERS()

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
