// A fixed image on a report: the graphic part, the picture type, the image data held in a
// storage object of the common object model (only ever set, copied or loaded, never made here),
// a default location text and the formula that gives the location.
#include "itvographicobjectimpl.h"
#include "objectmap.h"

using CPictureObjectPart = ITVOGraphicObjectImpl<voReportObjectKindPicture, ITVOPictureObject>;

struct CPictureObjectData {
    VoPictureTypeEnum m_PictureType = voPictureTypeUnknown;
    ATL::CComPtr<ITVOStorageObject> m_spPictureData;
    ATL::CComBSTR m_GraphicLocation;
    ATL::CComPtr<ITVOConditionFormula> m_spGraphicLocationFormula;
};

// No error-info support.
class CPictureObject : public KOReportObject<CPictureObject, CPictureObjectPart, &CLSID_PictureObject>,
                       public CPictureObjectData {
public:
    DECLARE_KO_CLASS_NAME(PictureObject)

    BEGIN_COM_MAP(CPictureObject)
        COM_INTERFACE_ENTRY(ITVOPictureObject)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ITVOReportObject)
        COM_INTERFACE_ENTRY(ITVOGraphicObject)
        KO_REPORT_OBJECT_COM_MAP_TAIL()
    END_COM_MAP()

    // A DOM load without "PictureData" or "GraphicLocationFormula" leaves that member NULL; a
    // picture type without a tag is written as no text and an unknown text keeps the type. A
    // compare reads the picture data as held and the formula through both getters.
    BEGIN_KO_MEMBERS(CPictureObject, ITVOPictureObject)
        KO_BASE_PART(CPictureObjectPart)
        KO_ENUM_ROW(PictureType, _xml_util::CPictureTypeTagMap, L"PictureType")
        KO_OBJECT_ROW(PictureData, ITVOStorageObject, L"PictureData")
        KO_STRING(GraphicLocation, L"GraphicLocation")
        KO_LAZY_OBJECT_ROW(GraphicLocationFormula, ITVOConditionFormula, L"GraphicLocationFormula")
    END_KO_MEMBERS()

    // NULL outs of the type and the data are bad arguments here.
    STDMETHOD(get_PictureType)(VoPictureTypeEnum* out) override {
        if (!out) return E_INVALIDARG;
        return KOGetValue(m_PictureType, out);
    }
    STDMETHOD(put_PictureType)(VoPictureTypeEnum value) override { return KOPutValue(m_PictureType, value); }
    STDMETHOD(get_PictureData)(ITVOStorageObject** out) override {
        if (!out) return E_INVALIDARG;
        return KOGetChild(m_spPictureData.p, out);
    }
    STDMETHOD(put_PictureData)(ITVOStorageObject* value) override { return KOPutChild(m_spPictureData, value); }
    // The out pointer is tested first; a failed creation is answered with its code alone.
    STDMETHOD(get_GraphicLocationFormula)(ITVOConditionFormula** out) override {
        return KOGetOrCreateReportObjectChild(m_spGraphicLocationFormula, CLSID_ConditionFormula, out);
    }
    STDMETHOD(put_GraphicLocationFormula)(ITVOConditionFormula* value) override {
        return KOPutChild(m_spGraphicLocationFormula, value);
    }

    STDMETHOD(reserved25)() override { return S_OK; }
    STDMETHOD(reserved24)() override { return S_OK; }
    STDMETHOD(reserved23)() override { return S_OK; }
    STDMETHOD(reserved22)() override { return S_OK; }
    STDMETHOD(reserved21)() override { return S_OK; }
    STDMETHOD(reserved20)() override { return S_OK; }

    DECLARE_KO_REPORT_OBJECT_COPY_OR_COMPARE(ITVOPictureObject, KO_HERE)
};

TABULON_OBJECT_ENTRY(PictureObject, CPictureObject);
