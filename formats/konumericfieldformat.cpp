// How a number is shown: its decimal places and rounding, negative values, the leading zero, the
// thousands separator, the currency symbol and its place, what is shown for zero, and the
// condition formulas that override these settings.
#include "atl/atl.h"
#include "cloneable.h"
#include "condition_formula_member.h"
#include "enum_tag_maps.h"
#include "isxmlserializableimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "objectmap.h"
#include "own_class.h"
#include "sax_condition_formulas.h"
#include "sax_handler_impl.h"
#include "tabulon.h"

namespace {
// The most decimal places a caller may set.
constexpr LONG kMaxDecimalPlaces = 10;
}  // namespace

struct CKONumericFieldFormatProperties {
    VoCurrencySymbolTypeEnum m_CurrencySymbolFormat = voCurrencySymbolTypeNoSymbol;
    VoRoundingTypeEnum m_RoundingFormat = voRoundingTypeRoundToHundredth;
    VoNegativeTypeEnum m_NegativeFormat = voNegativeTypeLeadingMinus;
    LONG m_NDecimalPlaces = 2;
    bool m_EnableUseLeadZero = false;
    bool m_EnableSuppressIfZero = false;
    bool m_ThousandsSeparator = true;
    ATL::CComBSTR m_ThousandSymbol;
    ATL::CComBSTR m_DecimalSymbol;
    ATL::CComBSTR m_CurrencySymbol;
    bool m_OneCurrencySymbolPerPage = false;
    bool m_DisplayReverseSign = false;
    ATL::CComBSTR m_ZeroValueString;
    VoCurrencyPositionFormatEnum m_CurrencyPosition = voCurrencyPositionFormatLeadingCurrencyInsideNegative;
    ATL::CComPtr<ITVONumericFieldFormatConditionFormulas> m_spConditionFormulas;
};

// No error-info support.
class CKONumericFieldFormat
    : public Cloneable<CKONumericFieldFormat,
                       ATL::IDispatchImpl<ITVONumericFieldFormat, &IID_ITVONumericFieldFormat,
                                          &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVONumericFieldFormat>,
      public IVOSAXEventHandlerImpl<CKONumericFieldFormat>,
      public IVOXmlSerializeImpl<CKONumericFieldFormat>,
      public _xml_util::ISXmlSerializableImpl<CKONumericFieldFormat>,
      public _xml_util::ISPersistXmlContentReferenceImpl<CKONumericFieldFormat, ITVONumericFieldFormat>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CKONumericFieldFormat, &CLSID_NumericFieldFormat>,
      public CKONumericFieldFormatProperties {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(NumericFieldFormat)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CKONumericFieldFormat)
        COM_INTERFACE_ENTRY(ITVONumericFieldFormat)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ISPersistXmlContentReference)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
        COM_INTERFACE_ENTRY_KO_OWN_CLASS(ITVONumericFieldFormat)
    END_COM_MAP()

    virtual ~CKONumericFieldFormat() = default;

    // The members go in the order of the data, not of the interface. Enumerations take any value;
    // one without a tag (a rounding of 0) is saved as a NULL string and so does not survive a
    // reload. The switches are held as bytes. Loading stores the decimal places without the
    // setter's range check, and a copy onto another numeric format carries such a value as held,
    // so that a loaded format always clones. A DOM load gives 0, false or the empty string for a
    // missing number, switch or string, and keeps an enumeration; on the SAX path what does not
    // arrive keeps its value.
    BEGIN_KO_MEMBERS(CKONumericFieldFormat, ITVONumericFieldFormat)
        KO_ENUM(CurrencySymbolFormat, VoCurrencySymbolTypeEnum, ::_xml_util::CCurrencySymbolTypeEnumTagMap,
                L"CurrencySymbolFormat")
        KO_ENUM(RoundingFormat, VoRoundingTypeEnum, ::_xml_util::CRoundingTypeEnumTagMap, L"RoundingFormat")
        KO_ENUM(NegativeFormat, VoNegativeTypeEnum, ::_xml_util::CNegativeTypeEnumTagMap, L"NegativeFormat")
        KO_LONG_ROW(NDecimalPlaces, L"NDecimalPlaces", KOCopyAsHeld)
        KO_FLAG(EnableUseLeadZero, L"UseLeadZero")
        KO_FLAG(EnableSuppressIfZero, L"SuppressIfZero")
        KO_FLAG(ThousandsSeparator, L"ThousandsSeparator")
        KO_STRING(ThousandSymbol, L"ThousandSymbol")
        KO_STRING(DecimalSymbol, L"DecimalSymbol")
        KO_STRING(CurrencySymbol, L"CurrencySymbol")
        KO_FLAG(OneCurrencySymbolPerPage, L"OneCurrencySymbolPerPage")
        KO_FLAG(DisplayReverseSign, L"DisplayReverseSign")
        KO_STRING(ZeroValueString, L"ZeroValueString")
        KO_ENUM(CurrencyPosition, VoCurrencyPositionFormatEnum, ::_xml_util::CCurrencyPositionFormatEnumTagMap,
                L"CurrencyPosition")
        KO_CONDITION_FORMULAS(ConditionFormulas, ITVONumericFieldFormatConditionFormulas,
                              CLSID_NumericFieldFormatConditionFormulas, L"ConditionFormulas")
    END_KO_MEMBERS()

    STDMETHOD(get_NDecimalPlaces)(LONG* out) override { return KOGetValue(m_NDecimalPlaces, out); }
    // 0 to 10; the test is unsigned, so a negative value is refused with the large ones. A refused
    // value leaves the old one.
    STDMETHOD(put_NDecimalPlaces)(LONG value) override {
        return ULONG(value) > ULONG(kMaxDecimalPlaces) ? E_INVALIDARG : KOPutValue(m_NDecimalPlaces, value);
    }

    HRESULT CopyOrCompare(ITVONumericFieldFormat* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_HERE);
    }
};

TABULON_OBJECT_ENTRY(NumericFieldFormat, CKONumericFieldFormat);
