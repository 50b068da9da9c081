// How a time of day is shown: a 12- or 24-hour base, the AM/PM text and its place, the hour,
// minute and second, their separators, and the condition formulas that override these settings.
// No time is formatted here.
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

struct CKOTimeFieldFormatProperties {
    ATL::CComBSTR m_HourMinuteSeparator{L":"};
    ATL::CComBSTR m_MinuteSecondSeparator{L":"};
    ATL::CComBSTR m_AMString{L" AM"};
    ATL::CComBSTR m_PMString{L" PM"};
    VoSecondFormatEnum m_SecondFormat = voSecondFormatNumericSecond;
    VoMinuteFormatEnum m_MinuteFormat = voMinuteFormatNumericMinute;
    VoHourFormatEnum m_HourFormat = voHourFormatNumericHour;
    VoAMPMFormatEnum m_AMPMFormat = voAMPMFormatAfter;
    VoTimeBaseEnum m_TimeBase = voTimeBase12Hour;
    ATL::CComPtr<ITVOTimeFieldFormatConditionFormulas> m_spConditionFormulas;
};

// No error-info support.
class CKOTimeFieldFormat
    : public Cloneable<CKOTimeFieldFormat,
                       ATL::IDispatchImpl<ITVOTimeFieldFormat, &IID_ITVOTimeFieldFormat,
                                          &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVOTimeFieldFormat>,
      public IVOSAXEventHandlerImpl<CKOTimeFieldFormat>,
      public IVOXmlSerializeImpl<CKOTimeFieldFormat>,
      public _xml_util::ISXmlSerializableImpl<CKOTimeFieldFormat>,
      public _xml_util::ISPersistXmlContentReferenceImpl<CKOTimeFieldFormat, ITVOTimeFieldFormat>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CKOTimeFieldFormat, &CLSID_TimeFieldFormat>,
      public CKOTimeFieldFormatProperties {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(TimeFieldFormat)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CKOTimeFieldFormat)
        COM_INTERFACE_ENTRY(ITVOTimeFieldFormat)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ISPersistXmlContentReference)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    virtual ~CKOTimeFieldFormat() = default;

    // The order of the data: the four strings, the five enumerations, the formulas (the interface
    // lists the first nine the other way round). Enumerations take any value and are independent
    // of each other; one without a tag is saved as a NULL string. A DOM load gives the empty
    // string for a missing string and keeps an enumeration; on the SAX path what does not arrive
    // keeps its value.
    BEGIN_KO_MEMBERS(CKOTimeFieldFormat, ITVOTimeFieldFormat)
        KO_STRING(HourMinuteSeparator, L"HourMinuteSeparator")
        KO_STRING(MinuteSecondSeparator, L"MinuteSecondSeparator")
        KO_STRING(AMString, L"AMString")
        KO_STRING(PMString, L"PMString")
        KO_ENUM(SecondFormat, VoSecondFormatEnum, ::_xml_util::CSecondTypeEnumTagMap, L"SecondFormat")
        KO_ENUM(MinuteFormat, VoMinuteFormatEnum, ::_xml_util::CMinuteTypeEnumTagMap, L"MinuteFormat")
        KO_ENUM(HourFormat, VoHourFormatEnum, ::_xml_util::CHourTypeEnumTagMap, L"HourFormat")
        KO_ENUM(AMPMFormat, VoAMPMFormatEnum, ::_xml_util::CAMPMTypeEnumTagMap, L"AMPMFormat")
        KO_ENUM(TimeBase, VoTimeBaseEnum, ::_xml_util::CTimeBaseTypeEnumTagMap, L"TimeBase")
        KO_CONDITION_FORMULAS(ConditionFormulas, ITVOTimeFieldFormatConditionFormulas,
                              CLSID_TimeFieldFormatConditionFormulas, L"ConditionFormulas")
    END_KO_MEMBERS()

    HRESULT CopyOrCompare(ITVOTimeFieldFormat* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_HERE);
    }
};

TABULON_OBJECT_ENTRY(TimeFieldFormat, CKOTimeFieldFormat);
