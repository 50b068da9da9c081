// A flash object: the place in a section where flash content is shown, which the report
// definition does not describe. It holds nothing but what every report object shares; only
// another object of its class takes part in its copies and compares.
#include "komemberlessreportobject.h"
#include "objectmap.h"

namespace {
// The line that reports of a bad CopyOrCompare mode have always named for this class.
constexpr int kBadModeLine = 56;
}  // namespace

class CKOFlashObject : public KOMemberlessReportObject<CKOFlashObject, voReportObjectKindFlash, ITVOFlashObject, &CLSID_FlashObject> {
public:
    DECLARE_KO_CLASS_NAME(FlashObject)

    BEGIN_KO_MEMBERS(CKOFlashObject, ITVOFlashObject)
        KO_BASE_PART(Part)
    END_KO_MEMBERS()

    DECLARE_KO_REPORT_OBJECT_COPY_OR_COMPARE(ITVOFlashObject, KO_AT(kBadModeLine))
};

TABULON_OBJECT_ENTRY(FlashObject, CKOFlashObject);
