// A map: the place in a section where a map is drawn, which the report
// definition does not describe. It holds nothing but what every report object shares; only
// another object of its class takes part in its copies and compares.
#include "komemberlessreportobject.h"
#include "objectmap.h"

namespace {
// The line that reports of a bad CopyOrCompare mode have always named for this class.
constexpr int kBadModeLine = 56;
}  // namespace

class CKOMapObject : public KOMemberlessReportObject<CKOMapObject, voReportObjectKindMap, ITVOMapObject, &CLSID_MapObject> {
public:
    DECLARE_KO_CLASS_NAME(MapObject)

    BEGIN_KO_MEMBERS(CKOMapObject, ITVOMapObject)
        KO_BASE_PART(Part)
    END_KO_MEMBERS()

    DECLARE_KO_REPORT_OBJECT_COPY_OR_COMPARE(ITVOMapObject, KO_AT(kBadModeLine))
};

TABULON_OBJECT_ENTRY(MapObject, CKOMapObject);
