// The part that lines and boxes share: a report object that may end in another section (its end
// section, right and bottom edge, independent of its position and size), may stretch to the
// bottom of its section and has a line thickness. Its line style and colour are not held here:
// they are the border's, so they travel with the border in copies, compares and both paths.
// Each drawing class supplies its own LineStyle accessors.
//
// A drawing class X with class interface I derives from KODrawingObject<X, kind, I, &CLSID_...>,
// names its class, lists its rows after KO_BASE_PART(Part) and declares its CopyOrCompare with
// DECLARE_KO_REPORT_OBJECT_COPY_OR_COMPARE (see koboxobject.cpp).
#pragma once

#include "itvoreportobjectimpl.h"
#include "supporterrorinfo.h"

struct ITVODrawingObjectImplData {
    ATL::CComBSTR m_EndSectionName;
    VARIANT_BOOL m_EnableExtendToBottomOfSection = VARIANT_FALSE;
    LONG m_LineThickness = 20;
    LONG m_Bottom = 0;
    LONG m_Right = 0;
};

template <VoReportObjectKindEnum Kind, class I>
class ITVODrawingObjectImpl : public ITVOReportObjectImpl<Kind, I>,
                              public ITVODrawingObjectImplData,
                              public CSAXElementMapImpl<ITVODrawingObjectImpl<Kind, I>> {
public:
    using ReportObjectPart = ITVOReportObjectImpl<Kind, I>;

    // After the shared members, on both paths and in the copy walk. The switch keeps the
    // VARIANT_BOOL it is given; copies, compares and both paths take any non-zero value as
    // VARIANT_TRUE. A DOM load sets each member (an empty string, false or 0 when missing).
    BEGIN_KO_MEMBERS(ITVODrawingObjectImpl, ITVODrawingObject)
        KO_BASE_PART(ReportObjectPart)
        KO_STRING(EndSectionName, L"EndSectionName")
        KO_VBOOL(EnableExtendToBottomOfSection, L"ExtendToBottomOfSection")
        KO_LONG(LineThickness, LONG, L"LineThickness")
        KO_LONG(Right, LONG, L"Right")
        KO_LONG(Bottom, LONG, L"Bottom")
    END_KO_MEMBERS()

    // The border's colour; the border is made on first use. Its failure, or the border's, is
    // answered as it came.
    STDMETHOD(get_LineColor)(OLE_COLOR* out) override {
        if (!out) return E_POINTER;
        return WithBorder([out](ITVOBorder* border) { return border->get_BorderColor(out); });
    }
    STDMETHOD(put_LineColor)(OLE_COLOR value) override {
        return WithBorder([value](ITVOBorder* border) { return border->put_BorderColor(value); });
    }

    KO_REPORT_OBJECT_RESERVED_19_TO_10()

protected:
    ~ITVODrawingObjectImpl() = default;

    // f(border) with this object's border, made when missing; a failed get_Border is answered.
    template <class F>
    HRESULT WithBorder(F&& f) {
        ATL::CComPtr<ITVOBorder> border;  // released on every path
        HRESULT hr = this->get_Border(&border);
        if (FAILED(hr)) return hr;
        return f(border.p);
    }
};

// The bases of a drawing class X and its interface map: its class interface behind IDispatch,
// then the shared and the drawing interface. Its errors alone would be reported, and no method
// sets any.
template <class X, VoReportObjectKindEnum Kind, class I, const CLSID* Clsid>
class KODrawingObject : public KOReportObject<X, ITVODrawingObjectImpl<Kind, I>, Clsid>,
                        public KOSupportErrorInfoImpl<&::InterfaceIID<I>::value> {
public:
    using Part = ITVODrawingObjectImpl<Kind, I>;

    BEGIN_COM_MAP(KODrawingObject)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(I)
        COM_INTERFACE_ENTRY2(ITVOReportObject, I)
        COM_INTERFACE_ENTRY2(ITVODrawingObject, I)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        KO_REPORT_OBJECT_COM_MAP_TAIL()
    END_COM_MAP()
};
