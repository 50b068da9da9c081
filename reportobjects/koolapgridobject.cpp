// An OLAP grid: the place in a section where an OLAP grid is drawn, which the report
// definition does not describe. It holds nothing but what every report object shares; only
// another object of its class takes part in its copies and compares.
#include "komemberlessreportobject.h"
#include "objectmap.h"

namespace {
// The line that reports of a bad CopyOrCompare mode have always named for this class.
constexpr int kBadModeLine = 57;
}  // namespace

class CKOOlapGridObject : public KOMemberlessReportObject<CKOOlapGridObject, voReportObjectKindOlapGrid, ITVOOlapGridObject, &CLSID_OlapGridObject> {
public:
    DECLARE_KO_CLASS_NAME(OlapGridObject)

    BEGIN_KO_MEMBERS(CKOOlapGridObject, ITVOOlapGridObject)
        KO_BASE_PART(Part)
    END_KO_MEMBERS()

    DECLARE_KO_REPORT_OBJECT_COPY_OR_COMPARE(ITVOOlapGridObject, KO_AT(kBadModeLine))
};

TABULON_OBJECT_ENTRY(OlapGridObject, CKOOlapGridObject);
