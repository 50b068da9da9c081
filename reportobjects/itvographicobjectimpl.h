// The part that the picture and the blob field objects share: the picture format that crops the
// image, the image's stored size in twips and the scaling derived from them and the object's
// own size. It sits on the report-object part; each class puts it first with
// KO_BASE_PART(ITVOGraphicObjectImpl<Kind, I>).
#pragma once

#include <cstdint>

#include "itvoreportobjectimpl.h"

struct ITVOGraphicObjectImplData {
    ATL::CComPtr<ITVOPictureFormat> m_spPictureFormat;
    LONG m_OriginalWidth = 0;
    LONG m_OriginalHeight = 0;
};

// What a scaling divides by: the stored size less both croppings, taken as 32-bit integers and
// kept to their low 32 bits (computed unsigned, so nothing overflows).
inline LONG KOCroppedSize(LONG size, LONG cropping1, LONG cropping2) noexcept {
    return LONG(uint32_t(size) - uint32_t(cropping2) - uint32_t(cropping1));
}

// The scaling of one direction: 0.0 for a stored size below 1 or a cropped size below 1, else
// the object's size over the cropped size. The croppings of a held format are read (their codes
// not looked at, an unread one counting as 0); none held, both count as 0.
template <class G>
HRESULT KOGraphicScaling(ITVOPictureFormat* format, LONG size, G croppings, LONG objectSize, double* out) {
    if (!out) return E_POINTER;
    *out = 0.0;
    if (size < 1) return S_OK;
    LONG first = 0, second = 0;
    if (format) croppings(format, &first, &second);
    const LONG cropped = KOCroppedSize(size, first, second);
    if (cropped < 1) return S_OK;
    *out = double(objectSize) / double(cropped);
    return S_OK;
}

template <VoReportObjectKindEnum Kind, class I>
class ITVOGraphicObjectImpl : public ITVOReportObjectImpl<Kind, I>,
                              public ITVOGraphicObjectImplData,
                              public CSAXElementMapImpl<ITVOGraphicObjectImpl<Kind, I>> {
public:
    using ReportObjectPart = ITVOReportObjectImpl<Kind, I>;

    // A DOM load without "PictureFormat" (or with an object of another class) leaves no format,
    // for the next get to make; the sizes load 0 when missing. A copy passes the format as held;
    // a compare reads it through both getters, so both sides have one afterwards.
    BEGIN_KO_MEMBERS(ITVOGraphicObjectImpl, ITVOGraphicObject)
        KO_BASE_PART(ReportObjectPart)
        KO_LAZY_OBJECT_ROW(PictureFormat, ITVOPictureFormat, L"PictureFormat")
        KO_LONG(OriginalWidth, LONG, L"OriginalWidth")
        KO_LONG(OriginalHeight, LONG, L"OriginalHeight")
    END_KO_MEMBERS()

    // The out pointer is tested first; a failed creation is answered with its code alone.
    STDMETHOD(get_PictureFormat)(ITVOPictureFormat** out) override {
        return KOGetOrCreateReportObjectChild(m_spPictureFormat, CLSID_PictureFormat, out);
    }
    STDMETHOD(put_PictureFormat)(ITVOPictureFormat* value) override { return KOPutChild(m_spPictureFormat, value); }

    // Reading a scaling makes no picture format.
    STDMETHOD(get_XScaling)(double* out) override {
        LONG width = 0;
        if (out) this->get_Width(&width);
        return KOGraphicScaling(
            m_spPictureFormat, m_OriginalWidth,
            [](ITVOPictureFormat* f, LONG* left, LONG* right) {
                f->get_LeftCropping(left);
                f->get_RightCropping(right);
            },
            width, out);
    }
    STDMETHOD(get_YScaling)(double* out) override {
        LONG height = 0;
        if (out) this->get_Height(&height);
        return KOGraphicScaling(
            m_spPictureFormat, m_OriginalHeight,
            [](ITVOPictureFormat* f, LONG* top, LONG* bottom) {
                f->get_TopCropping(top);
                f->get_BottomCropping(bottom);
            },
            height, out);
    }

    STDMETHOD(reserved19)() override { return S_OK; }
    STDMETHOD(reserved18)() override { return S_OK; }
    STDMETHOD(reserved17)() override { return S_OK; }
    STDMETHOD(reserved16)() override { return S_OK; }
    STDMETHOD(reserved15)() override { return S_OK; }
    STDMETHOD(reserved14)() override { return S_OK; }
    STDMETHOD(reserved13)() override { return S_OK; }
    STDMETHOD(reserved12)() override { return S_OK; }
    STDMETHOD(reserved11)() override { return S_OK; }
    STDMETHOD(reserved10)() override { return S_OK; }

protected:
    ~ITVOGraphicObjectImpl() = default;
};
