// A straight line drawn on the report, from its position to its right and bottom edge. Its
// line style and colour are its border's; only another line takes part in its copies and
// compares.
#include "itvodrawingobjectimpl.h"
#include "objectmap.h"

namespace {
// The line that reports of a bad CopyOrCompare mode have always named for this class.
constexpr int kBadModeLine = 56;
}  // namespace

class CKOLineObject
    : public KODrawingObject<CKOLineObject, voReportObjectKindLine, ITVOLineObject, &CLSID_LineObject> {
public:
    DECLARE_KO_CLASS_NAME(LineObject)

    BEGIN_KO_MEMBERS(CKOLineObject, ITVOLineObject)
        KO_BASE_PART(Part)
    END_KO_MEMBERS()

    // A vertical line answers the border's left style, a horizontal one its top style; a point
    // or a slanted line the left style unless that is "no line", else the top style.
    STDMETHOD(get_LineStyle)(VoLineStyleEnum* out) override {
        if (!out) return E_POINTER;
        return WithBorder([this, out](ITVOBorder* border) {
            const bool vertical = m_Left == m_Right, horizontal = m_Top == m_Bottom;
            if (vertical != horizontal) return vertical ? border->get_LeftLineStyle(out) : border->get_TopLineStyle(out);
            HRESULT hr = border->get_LeftLineStyle(out);
            if (FAILED(hr) || *out != voLineStyleNoLine) return hr;
            return border->get_TopLineStyle(out);
        });
    }
    // The left and the top style; the right and bottom ones are left as they are.
    STDMETHOD(put_LineStyle)(VoLineStyleEnum value) override {
        return WithBorder([value](ITVOBorder* border) {
            HRESULT hr = border->put_LeftLineStyle(value);
            if (SUCCEEDED(hr)) hr = border->put_TopLineStyle(value);
            return hr;
        });
    }

    DECLARE_KO_REPORT_OBJECT_COPY_OR_COMPARE(ITVOLineObject, KO_AT(kBadModeLine))
};

TABULON_OBJECT_ENTRY(LineObject, CKOLineObject);
