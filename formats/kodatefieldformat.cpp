// How a date is shown: the year, month and day, the system's long or short form instead, the
// order of the elements, the day of the week, the separators, a prefix and a suffix, the era, the
// calendar, and the condition formulas that override these settings. No date is formatted here.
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

struct CKODateFieldFormatProperties {
    VoYearFormatEnum m_YearFormat = voYearFormatShortYear;
    VoMonthFormatEnum m_MonthFormat = voMonthFormatLeadingZeroNumericMonth;
    VoDayFormatEnum m_DayFormat = voDayFormatLeadingZeroNumericDay;
    ATL::CComPtr<ITVODateFieldFormatConditionFormulas> m_spConditionFormulas;
    VoDateSystemDefaultTypeEnum m_SystemDefaultType = voDateSystemDefaultTypeUseShortDate;
    VoDateOrderEnum m_DateOrder = voDateOrderMonthDayYear;
    VoDayOfWeekTypeEnum m_DayOfWeekType = voDayOfWeekTypeNoDayOfWeek;
    ATL::CComBSTR m_DayOfWeekSeparator;
    VoDayOfWeekPositionEnum m_DayOfWeekPosition = voDayOfWeekPositionLeading;
    ATL::CComBSTR m_DateFirstSeparator{L"/"};
    ATL::CComBSTR m_DateSecondSeparator{L"/"};
    VoDateEraTypeEnum m_EraType = voDateEraTypeNoEra;
    VoDateCalendarTypeEnum m_CalendarType = voDateCalendarTypeGregorianCalendar;
    ATL::CComBSTR m_DatePrefixSeparator;
    ATL::CComBSTR m_DateSuffixSeparator;
};

// No error-info support.
class CKODateFieldFormat
    : public Cloneable<CKODateFieldFormat,
                       ATL::IDispatchImpl<ITVODateFieldFormat, &IID_ITVODateFieldFormat,
                                          &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVODateFieldFormat>,
      public IVOSAXEventHandlerImpl<CKODateFieldFormat>,
      public IVOXmlSerializeImpl<CKODateFieldFormat>,
      public _xml_util::ISXmlSerializableImpl<CKODateFieldFormat>,
      public _xml_util::ISPersistXmlContentReferenceImpl<CKODateFieldFormat, ITVODateFieldFormat>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CKODateFieldFormat, &CLSID_DateFieldFormat>,
      public CKODateFieldFormatProperties {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(DateFieldFormat)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CKODateFieldFormat)
        COM_INTERFACE_ENTRY(ITVODateFieldFormat)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ISPersistXmlContentReference)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    virtual ~CKODateFieldFormat() = default;

    // The nine enumerations first, then the five strings, then the formulas: neither the order of
    // the data nor the interface's. Enumerations take any value; one without a tag (a calendar of
    // 0) is saved as a NULL string and so does not survive a reload. A DOM load gives the empty
    // string for a missing string (not the default "/") and keeps an enumeration; on the SAX path
    // what does not arrive keeps its value.
    BEGIN_KO_MEMBERS(CKODateFieldFormat, ITVODateFieldFormat)
        KO_ENUM(YearFormat, VoYearFormatEnum, ::_xml_util::CYearFormatEnumTagMap, L"YearFormat")
        KO_ENUM(MonthFormat, VoMonthFormatEnum, ::_xml_util::CMonthFormatEnumTagMap, L"MonthFormat")
        KO_ENUM(DayFormat, VoDayFormatEnum, ::_xml_util::CDayFormatEnumTagMap, L"DayFormat")
        KO_ENUM(SystemDefaultType, VoDateSystemDefaultTypeEnum, ::_xml_util::CDateSystemDefaultTypeTagMap,
                L"SystemDefaultType")
        KO_ENUM(DateOrder, VoDateOrderEnum, ::_xml_util::CDateOrderTagMap, L"DateOrder")
        KO_ENUM(DayOfWeekType, VoDayOfWeekTypeEnum, ::_xml_util::CDayOfWeekTypeTagMap, L"DayOfWeekType")
        KO_ENUM(DayOfWeekPosition, VoDayOfWeekPositionEnum, ::_xml_util::CDayOfWeekPositionTypeTagMap,
                L"DayOfWeekPosition")
        KO_ENUM(EraType, VoDateEraTypeEnum, ::_xml_util::CDateEraTypeTagMap, L"EraType")
        KO_ENUM(CalendarType, VoDateCalendarTypeEnum, ::_xml_util::CDateCalendarTypeTagMap, L"CalendarType")
        KO_STRING(DayOfWeekSeparator, L"DayOfWeekSeparator")
        KO_STRING(DateFirstSeparator, L"DateFirstSeparator")
        KO_STRING(DateSecondSeparator, L"DateSecondSeparator")
        KO_STRING(DatePrefixSeparator, L"DatePrefixSeparator")
        KO_STRING(DateSuffixSeparator, L"DateSuffixSeparator")
        KO_CONDITION_FORMULAS(ConditionFormulas, ITVODateFieldFormatConditionFormulas,
                              CLSID_DateFieldFormatConditionFormulas, L"ConditionFormulas")
    END_KO_MEMBERS()

    HRESULT CopyOrCompare(ITVODateFieldFormat* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_HERE);
    }
};

TABULON_OBJECT_ENTRY(DateFieldFormat, CKODateFieldFormat);
