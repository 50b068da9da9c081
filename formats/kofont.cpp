// A typeface: name, point size, bold, italic, underline, strikethrough, weight and character
// set. The font colour holds one. Bold and Weight are coupled in their setters.
#include "atl/atl.h"
#include "cloneable.h"
#include "isxmlserializableimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "member_table.h"
#include "objectmap.h"
#include "own_class.h"
#include "sax_handler_impl.h"
#include "tabulon.h"

namespace {
constexpr SHORT kBoldWeight = 700;
constexpr SHORT kNormalWeight = 400;
}  // namespace

// The constructor leaves every member 0 or NULL; FinalConstruct sets the defaults.
struct CKOFontProperties {
    ATL::CComBSTR m_Name;
    CY m_Size{};
    BOOL m_Bold = 0;
    BOOL m_Italic = 0;
    BOOL m_Underline = 0;
    BOOL m_Strikethrough = 0;
    SHORT m_Weight = 0;
    SHORT m_Charset = 0;
};

// Clients cannot look the font's members up by name or type information, and Invoke serves
// only the DISPIDs of the properties but 1, and 100, through the type information of ITVOFont.
class CKOFontDispatch
    : public ATL::IDispatchImpl<ITVOFont, &IID_ITVOFont, &LIBID_VireoRuvozovReportDefModelLib, 1, 0> {
    using Standard = ATL::IDispatchImpl<ITVOFont, &IID_ITVOFont, &LIBID_VireoRuvozovReportDefModelLib, 1, 0>;

public:
    STDMETHOD(GetTypeInfoCount)(UINT*) override { return E_FAIL; }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_FAIL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_FAIL; }
    STDMETHOD(Invoke)(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* exception, UINT* argError) override {
        if (id < 0 || id == 1 || (id > 8 && id != 100)) return E_NOTIMPL;
        return Standard::Invoke(id, riid, lcid, flags, params, result, exception, argError);
    }

protected:
    ~CKOFontDispatch() = default;
};

// No error-info support.
class CKOFont : public Cloneable<CKOFont, CKOFontDispatch, ITVOFont>,
                public IVOSAXEventHandlerImpl<CKOFont>,
                public IVOXmlSerializeImpl<CKOFont>,
                public _xml_util::ISXmlSerializableImpl<CKOFont>,
                public _xml_util::ISPersistXmlContentReferenceImpl<CKOFont, ITVOFont>,
                public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                public ATL::CComCoClass<CKOFont, &CLSID_Font>,
                public CKOFontProperties {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(Font)
    DECLARE_GET_CONTROLLING_UNKNOWN()

    BEGIN_COM_MAP(CKOFont)
        COM_INTERFACE_ENTRY(ITVOFont)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ISPersistXmlContentReference)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
        COM_INTERFACE_ENTRY_KO_OWN_CLASS(ITVOFont)
    END_COM_MAP()

    // Every way of making a font runs this: the class factory, aggregated or not, and Clone.
    HRESULT FinalConstruct() {
        HRESULT hr = KOPutString(m_Name, L"Arial");
        if (SUCCEEDED(hr)) hr = VarCyFromI2(10, &m_Size);
        if (FAILED(hr)) return hr;
        m_Bold = m_Italic = m_Underline = m_Strikethrough = 0;
        m_Weight = kNormalWeight;
        m_Charset = 1;
        return KOAggregateFreeThreadedMarshaler(GetControllingUnknown(), m_pUnkMarshaler);
    }
    void FinalRelease() { m_pUnkMarshaler.Release(); }
    DECLARE_KO_MARSHALER_MEMBER()

    virtual ~CKOFont() = default;

    // The size is saved as the two signed 32-bit halves of its 64-bit integer. Loading stores
    // Bold and Weight as they come, without the setters' coupling. A DOM load gives an empty name
    // and 0 for whatever element is missing; on the SAX path a member whose element does not
    // arrive keeps its value.
    BEGIN_KO_MEMBERS(CKOFont, ITVOFont)
        KO_STRING(Name, L"Name")
        KO_VALUE(Size, CY, ::ko_kinds::CurrencyHalf<false>, L"Size.Low")
        KO_PROPERTY_ROW(Size, m_Size, ::ko_kinds::CurrencyHalf<true>, L"Size.High", KONoCopy)
        KO_BOOL_FLAG_ROW(Bold, L"Bold")
        KO_BOOL_FLAG(Italic, L"Italic")
        KO_BOOL_FLAG(Underline, L"Underline")
        KO_BOOL_FLAG(Strikethrough, L"Strikethrough")
        KO_PROPERTY_ROW(Weight, m_Weight, ::ko_kinds::Short, L"Weight")
        KO_VALUE(Charset, SHORT, ::ko_kinds::Short, L"Charset")
    END_KO_MEMBERS()

    STDMETHOD(get_Bold)(VARIANT_BOOL* out) override { return KOGetFlag(m_Bold, out); }
    // Bold lifts a lighter weight to bold's; not bold drops a bold weight to the normal one.
    STDMETHOD(put_Bold)(VARIANT_BOOL value) override {
        m_Bold = value != VARIANT_FALSE;
        if (m_Bold && m_Weight < kBoldWeight) {
            m_Weight = kBoldWeight;
        } else if (!m_Bold && m_Weight >= kBoldWeight) {
            m_Weight = kNormalWeight;
        }
        return S_OK;
    }
    STDMETHOD(get_Weight)(SHORT* out) override { return KOGetValue(m_Weight, out); }
    // Any weight is stored; bold is whether it is bold's or heavier.
    STDMETHOD(put_Weight)(SHORT value) override {
        m_Weight = value;
        m_Bold = value >= kBoldWeight;
        return S_OK;
    }

    HRESULT CopyOrCompare(ITVOFont* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        const HRESULT hr = KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_HERE);
        // The copy went through the coupled setters; a font of this class then takes Bold and
        // Weight as this one holds them, so that a loaded bold weight of 500 stays so and a clone
        // equals its source.
        if (SUCCEEDED(hr) && mode == KOCopyMode) {
            if (CKOFont* target = KOOwnClassObject<CKOFont>(other)) {
                target->m_Bold = m_Bold;
                target->m_Weight = m_Weight;
            }
        }
        return hr;
    }
};

TABULON_OBJECT_ENTRY(Font, CKOFont);
