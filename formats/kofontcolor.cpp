// The text style of the objects that show text: a font, a colour and the condition formulas
// that may override them. The font is made with the font colour.
#include "atl/atl.h"
#include "cloneable.h"
#include "condition_formula_member.h"
#include "enum_tag_maps.h"
#include "isxmlserializableimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "objectmap.h"
#include "sax_condition_formulas.h"
#include "sax_handler_impl.h"
#include "tabulon.h"

// The constructor leaves every member 0 or NULL; FinalConstruct makes the font.
struct CKOFontColorProperties {
    ATL::CComPtr<ITVOFont> m_spFont;
    OLE_COLOR m_Color = 0;
    ATL::CComPtr<ITVOFontColorConditionFormulas> m_spConditionFormulas;
};

// No error-info support.
class CKOFontColor
    : public Cloneable<CKOFontColor,
                       ATL::IDispatchImpl<ITVOFontColor, &IID_ITVOFontColor, &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVOFontColor>,
      public IVOSAXEventHandlerImpl<CKOFontColor>,
      public IVOXmlSerializeImpl<CKOFontColor>,
      public _xml_util::ISXmlSerializableImpl<CKOFontColor>,
      public _xml_util::ISPersistXmlContentReferenceImpl<CKOFontColor, ITVOFontColor>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CKOFontColor, &CLSID_FontColor>,
      public CKOFontColorProperties {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(FontColor)
    DECLARE_GET_CONTROLLING_UNKNOWN()

    BEGIN_COM_MAP(CKOFontColor)
        COM_INTERFACE_ENTRY(ITVOFontColor)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ISPersistXmlContentReference)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    // Every way of making a font colour runs this (Clone too); a font colour whose font cannot
    // be made is not made either.
    HRESULT FinalConstruct() {
        HRESULT hr = CoCreateInstance(CLSID_Font, nullptr, KO_CHILD_CLSCTX, IID_ITVOFont,
                                      reinterpret_cast<void**>(&m_spFont));
        if (FAILED(hr)) return hr;
        return KOAggregateFreeThreadedMarshaler(GetControllingUnknown(), m_pUnkMarshaler);
    }
    void FinalRelease() { m_pUnkMarshaler.Release(); }
    DECLARE_KO_MARSHALER_MEMBER()

    virtual ~CKOFontColor() = default;

    // The Font getter creates nothing: after a put of NULL, or a DOM load without "Font", it
    // answers NULL (S_OK). A DOM load gives 0 for a missing colour; on the SAX path a member
    // whose element does not arrive keeps its value, so there the font made with the object
    // stays.
    BEGIN_KO_MEMBERS(CKOFontColor, ITVOFontColor)
        KO_LONG(Color, OLE_COLOR, L"Color")
        KO_OBJECT(Font, ITVOFont, L"Font")
        KO_CONDITION_FORMULAS(ConditionFormulas, ITVOFontColorConditionFormulas, CLSID_FontColorConditionFormulas,
                              L"ConditionFormulas")
    END_KO_MEMBERS()

    HRESULT CopyOrCompare(ITVOFontColor* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_HERE);
    }
};

TABULON_OBJECT_ENTRY(FontColor, CKOFontColor);
