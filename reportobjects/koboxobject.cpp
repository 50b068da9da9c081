// A box drawn on the report, with rounded corners of its own size. Its line style, line colour
// and fill colour are its border's; only another box takes part in its copies and compares.
#include "itvodrawingobjectimpl.h"
#include "objectmap.h"

struct CKOBoxObjectData {
    LONG m_CornerEllipseHeight = 0;
    LONG m_CornerEllipseWidth = 0;
};

class CKOBoxObject : public KODrawingObject<CKOBoxObject, voReportObjectKindBox, ITVOBoxObject, &CLSID_BoxObject>,
                     public CKOBoxObjectData {
public:
    DECLARE_KO_CLASS_NAME(BoxObject)

    BEGIN_KO_MEMBERS(CKOBoxObject, ITVOBoxObject)
        KO_BASE_PART(Part)
        KO_LONG(CornerEllipseHeight, LONG, L"CornerEllipseHeight")
        KO_LONG(CornerEllipseWidth, LONG, L"CornerEllipseWidth")
    END_KO_MEMBERS()

    // The left side's style stands for the box's; a put sets the four sides in turn and stops
    // at the first that fails.
    STDMETHOD(get_LineStyle)(VoLineStyleEnum* out) override {
        if (!out) return E_POINTER;
        return WithBorder([out](ITVOBorder* border) { return border->get_LeftLineStyle(out); });
    }
    STDMETHOD(put_LineStyle)(VoLineStyleEnum value) override {
        return WithBorder([value](ITVOBorder* border) {
            HRESULT hr = border->put_LeftLineStyle(value);
            if (SUCCEEDED(hr)) hr = border->put_RightLineStyle(value);
            if (SUCCEEDED(hr)) hr = border->put_TopLineStyle(value);
            if (SUCCEEDED(hr)) hr = border->put_BottomLineStyle(value);
            return hr;
        });
    }
    // The border's background colour.
    STDMETHOD(get_FillColor)(OLE_COLOR* out) override {
        if (!out) return E_POINTER;
        return WithBorder([out](ITVOBorder* border) { return border->get_BackgroundColor(out); });
    }
    STDMETHOD(put_FillColor)(OLE_COLOR value) override {
        return WithBorder([value](ITVOBorder* border) { return border->put_BackgroundColor(value); });
    }

    DECLARE_KO_REPORT_OBJECT_COPY_OR_COMPARE(ITVOBoxObject, KO_HERE)
};

TABULON_OBJECT_ENTRY(BoxObject, CKOBoxObject);
