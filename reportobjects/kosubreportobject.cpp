// The report object that places a subreport: its name and location, whether it is shown on
// demand, whether it was imported and is to be imported again, and the links that tie main
// report fields to its fields and parameters. A description only: nothing is opened here.
#include "itvoreportobjectimpl.h"
#include "objectmap.h"
#include "supporterrorinfo.h"

namespace {
// The line that reports of a bad CopyOrCompare mode have always named for this class.
constexpr int kBadModeLine = 61;
}  // namespace

struct CKOSubreportObjectProperties {
    ATL::CComBSTR m_SubreportName;
    VARIANT_BOOL m_EnableOnDemand = VARIANT_FALSE;
    ATL::CComPtr<ITVOSubreportLinks> m_spSubreportLinks;
    VARIANT_BOOL m_IsImported = VARIANT_FALSE;
    VARIANT_BOOL m_EnableReimport = VARIANT_FALSE;
    ATL::CComBSTR m_SubreportLocation;
};

using CKOSubreportObjectPart = ITVOReportObjectImpl<voReportObjectKindSubreport, ITVOSubreportObject>;

class CKOSubreportObject
    : public KOReportObject<CKOSubreportObject, CKOSubreportObjectPart, &CLSID_SubreportObject>,
      public KOSupportErrorInfoImpl<&IID_ITVOSubreportObject>,
      public CKOSubreportObjectProperties {
public:
    DECLARE_KO_CLASS_NAME(SubreportObject)

    BEGIN_COM_MAP(CKOSubreportObject)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ITVOSubreportObject)
        COM_INTERFACE_ENTRY2(ITVOReportObject, ITVOSubreportObject)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        KO_REPORT_OBJECT_COM_MAP_TAIL()
    END_COM_MAP()

    // The same names on both paths, where "OnDemand", "Links" and "Reimport" differ from the
    // properties. The switches keep the VARIANT_BOOL they are given; copies hand over
    // VARIANT_TRUE or VARIANT_FALSE and compares take them by truth. A compare reads the links
    // through both sides' getters, so each has a collection afterwards.
    BEGIN_KO_MEMBERS(CKOSubreportObject, ITVOSubreportObject)
        KO_BASE_PART(CKOSubreportObjectPart)
        KO_STRING(SubreportName, L"SubreportName")
        KO_VBOOL(EnableOnDemand, L"OnDemand")
        KO_LAZY_OBJECT_ROW(SubreportLinks, ITVOSubreportLinks, L"Links")
        KO_VBOOL(IsImported, L"IsImported")
        KO_VBOOL(EnableReimport, L"Reimport")
        KO_STRING(SubreportLocation, L"SubreportLocation")
    END_KO_MEMBERS()

    // Made before out is tested, so a NULL out still leaves a collection in place; a failed
    // creation is answered with "<its text> - SubreportLinks".
    STDMETHOD(get_SubreportLinks)(ITVOSubreportLinks** out) override {
        return KOGetOrCreateChild(m_spSubreportLinks, CLSID_SubreportLinks, L"SubreportLinks", KO_AT(137), out);
    }
    STDMETHOD(put_SubreportLinks)(ITVOSubreportLinks* value) override { return KOPutChild(m_spSubreportLinks, value); }

    DECLARE_KO_REPORT_OBJECT_COPY_OR_COMPARE(ITVOSubreportObject, KO_AT(kBadModeLine))
};

TABULON_OBJECT_ENTRY(SubreportObject, CKOSubreportObject);
