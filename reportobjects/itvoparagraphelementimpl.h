// What every element of a paragraph shares: the font colour of its run and its kind. The field
// and text elements carry both through copies, compares and both paths with this part's rows
// (KO_BASE_PART(ITVOParagraphElementImpl<Kind, I>)); the plain element lists its font colour
// alone. A class X with class interface I derives from KOParagraphElement<X, Kind, I, &CLSID_...>.
#pragma once

#include "accessors.h"
#include "atl/atl.h"
#include "cloneable.h"
#include "copyorcompare.h"
#include "enum_tag_maps.h"
#include "isxmlserializableimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "member_table.h"
#include "sax_element_map.h"
#include "sax_handler_impl.h"
#include "source_line.h"
#include "tabulon.h"

struct ITVOParagraphElementImplData {
    ATL::CComPtr<ITVOFontColor> m_spFontColor;
    VoParagraphElementKindEnum m_Kind = voParagraphElementKindInvalid;
};

template <VoParagraphElementKindEnum Kind, class I>
class ITVOParagraphElementImpl
    : public ATL::IDispatchImpl<I, &::InterfaceIID<I>::value, &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
      public ITVOParagraphElementImplData,
      public CSAXElementMapImpl<ITVOParagraphElementImpl<Kind, I>> {
public:
    ITVOParagraphElementImpl() { m_Kind = Kind; }

    // A compare reads the font colour through both sides' getters, so each has one afterwards.
    // A DOM load empties a missing font colour; a missing or unknown kind tag keeps the kind.
    BEGIN_KO_MEMBERS(ITVOParagraphElementImpl, ITVOParagraphElement)
        KO_LAZY_OBJECT_ROW(FontColor, ITVOFontColor, L"FontColor")
        KO_ENUM(Kind, VoParagraphElementKindEnum, ::_xml_util::CParagraphElementKindEnumTagMap, L"Kind")
    END_KO_MEMBERS()

    // A new font colour gets a bold 14-point font, so that a run stands out until it is given
    // its own; it is made before out is tested and stays even when the font cannot be set up.
    STDMETHOD(get_FontColor)(ITVOFontColor** out) override {
        if (out) *out = nullptr;
        KO_METHOD_BEGIN
        if (!m_spFontColor) {
            KOEnsureChild(m_spFontColor, CLSID_FontColor, L"FontColor", KO_AT(68));
            ATL::CComPtr<ITVOFont> font;  // released on every path
            ThrowIfFailedWithErrorInfo(KO_AT(70), m_spFontColor->get_Font(&font));
            if (font) {
                ThrowIfFailedWithErrorInfo(KO_AT(71), font->put_Bold(VARIANT_TRUE));
                CY size{};
                size.int64 = 14 * 10000;
                ThrowIfFailedWithErrorInfo(KO_AT(75), font->put_Size(size));
            }
        }
        return KOGetChild(m_spFontColor.p, out);
        KO_METHOD_END
    }
    // Shared, not copied; NULL allowed.
    STDMETHOD(put_FontColor)(ITVOFontColor* value) override { return KOPutChild(m_spFontColor, value); }

    STDMETHOD(reserved9)() override { return S_OK; }
    STDMETHOD(reserved8)() override { return S_OK; }
    STDMETHOD(reserved7)() override { return S_OK; }
    STDMETHOD(reserved6)() override { return S_OK; }
    STDMETHOD(reserved5)() override { return S_OK; }
    STDMETHOD(reserved4)() override { return S_OK; }
    STDMETHOD(reserved3)() override { return S_OK; }
    STDMETHOD(reserved2)() override { return S_OK; }
    STDMETHOD(reserved1)() override { return S_OK; }
    STDMETHOD(reserved0)() override { return S_OK; }

protected:
    ~ITVOParagraphElementImpl() = default;
};

// The bases of an element class X over its part; Clone, CopyTo and Equals speak
// ITVOParagraphElement, so elements of every class meet through it.
template <class X, VoParagraphElementKindEnum Kind, class I, const CLSID* Clsid>
class KOParagraphElement : public Cloneable<X, ITVOParagraphElementImpl<Kind, I>, ITVOParagraphElement>,
                           public IVOSAXEventHandlerImpl<X>,
                           public IVOXmlSerializeImpl<X>,
                           public _xml_util::ISXmlSerializableImpl<X>,
                           public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                           public ATL::CComCoClass<X, Clsid> {
public:
    using Part = ITVOParagraphElementImpl<Kind, I>;

    static HRESULT WINAPI UpdateRegistry(BOOL bRegister) { return ::UpdateClassRegistry(*Clsid, bRegister); }
    IUnknown* GetControllingUnknown() override {
        return this->m_pOuterUnknown ? this->m_pOuterUnknown : static_cast<X*>(this)->GetUnknown();
    }
    DECLARE_KO_FREE_THREADED_MARSHALER()

    virtual ~KOParagraphElement() = default;
};
