// The plain report object: the state that every report object shares and nothing else. It is
// the one report object whose kind is written (by put_Kind and by a load), and it copies onto
// and compares with a report object of any class, so it stands in for one of unknown class.
#include "itvoreportobjectimpl.h"
#include "objectmap.h"

namespace {
// The line that reports of a bad CopyOrCompare mode have always named for this class.
constexpr int kBadModeLine = 55;
}  // namespace

using CKOReportObjectPart = ITVOReportObjectImpl<voReportObjectKindInvalid, ITVOReportObject, true>;

// No error-info support.
class CKOReportObject : public KOReportObject<CKOReportObject, CKOReportObjectPart, &CLSID_ReportObject> {
public:
    DECLARE_KO_CLASS_NAME(ReportObject)

    BEGIN_COM_MAP(CKOReportObject)
        COM_INTERFACE_ENTRY(ITVOReportObject)
        COM_INTERFACE_ENTRY(IDispatch)
        KO_REPORT_OBJECT_COM_MAP_TAIL()
    END_COM_MAP()

    BEGIN_KO_MEMBERS(CKOReportObject, ITVOReportObject)
        KO_BASE_PART(CKOReportObjectPart)
    END_KO_MEMBERS()

    // Any report object takes part: a copy onto a typed one leaves its kind, a compare with one
    // finds the kinds differ.
    HRESULT CopyOrCompare(ITVOReportObject* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_AT(kBadModeLine));
    }
};

TABULON_OBJECT_ENTRY(ReportObject, CKOReportObject);
