// Formatted text on a report: paragraphs of text and field elements, a line limit and a
// text-object format. Only another text object (or a field heading) takes part in its copies
// and compares.
#include "itvotextobjectimpl.h"
#include "objectmap.h"

namespace {
// The line that reports of a bad CopyOrCompare mode have always named for this class.
constexpr int kBadModeLine = 55;
}  // namespace

using CTVOTextObjectPart = ITVOTextObjectImpl<voReportObjectKindText, ITVOTextObject>;

// No error-info support.
class CTVOTextObject : public KOReportObject<CTVOTextObject, CTVOTextObjectPart, &CLSID_TextObject> {
public:
    DECLARE_KO_CLASS_NAME(TextObject)

    // One line of text an inch wide.
    CTVOTextObject() {
        m_Width = 1440;
        m_Height = 200;
    }

    BEGIN_COM_MAP(CTVOTextObject)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ITVOTextObject)
        COM_INTERFACE_ENTRY2(ITVOReportObject, ITVOTextObject)
        KO_REPORT_OBJECT_COM_MAP_TAIL()
    END_COM_MAP()

    BEGIN_KO_MEMBERS(CTVOTextObject, ITVOTextObject)
        KO_BASE_PART(CTVOTextObjectPart)
    END_KO_MEMBERS()

    DECLARE_KO_REPORT_OBJECT_COPY_OR_COMPARE(ITVOTextObject, KO_AT(kBadModeLine))
};

TABULON_OBJECT_ENTRY(TextObject, CTVOTextObject);
