// A cross-tab on a report: the report-object part and its cross-tab format, which holds the
// cross-tab style. The format is made on the first get.
#include "itvoreportobjectimpl.h"
#include "objectmap.h"
#include "supporterrorinfo.h"

namespace {
// The line that a failed creation of the format is reported with.
constexpr LONG kCrossTabFormatLine = 42;
}  // namespace

using CKOCrossTabObjectPart = ITVOReportObjectImpl<voReportObjectKindCrosstab, ITVOCrossTabObject>;

struct CKOCrossTabObjectProperties {
    ATL::CComPtr<ITVOCrossTabFormat> m_spCrossTabFormat;
};

class CKOCrossTabObject : public KOReportObject<CKOCrossTabObject, CKOCrossTabObjectPart, &CLSID_CrossTabObject>,
                          public KOSupportErrorInfoImpl<&IID_ITVOCrossTabObject>,
                          public CKOCrossTabObjectProperties {
public:
    DECLARE_KO_CLASS_NAME(CrossTabObject)

    BEGIN_COM_MAP(CKOCrossTabObject)
        COM_INTERFACE_ENTRY(ITVOCrossTabObject)
        COM_INTERFACE_ENTRY(ITVOReportObject)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        KO_REPORT_OBJECT_COM_MAP_TAIL()
    END_COM_MAP()

    // Saving makes no format: a missing one is a null object, and a load without one leaves
    // NULL for the next get. A copy passes the format as held; a compare reads both through
    // their getters.
    BEGIN_KO_MEMBERS(CKOCrossTabObject, ITVOCrossTabObject)
        KO_BASE_PART(CKOCrossTabObjectPart)
        KO_LAZY_OBJECT_ROW(CrossTabFormat, ITVOCrossTabFormat, L"CrossTabFormat")
    END_KO_MEMBERS()

    // Made before out is tested, so a NULL out still leaves the format in place.
    STDMETHOD(get_CrossTabFormat)(ITVOCrossTabFormat** out) override {
        return KOGetOrCreateChild(m_spCrossTabFormat, CLSID_CrossTabFormat, L"CrossTabFormat",
                                  KO_AT(kCrossTabFormatLine), out);
    }
    STDMETHOD(put_CrossTabFormat)(ITVOCrossTabFormat* value) override { return KOPutChild(m_spCrossTabFormat, value); }

    DECLARE_KO_REPORT_OBJECT_COPY_OR_COMPARE(ITVOCrossTabObject, KO_HERE)
};

TABULON_OBJECT_ENTRY(CrossTabObject, CKOCrossTabObject);
