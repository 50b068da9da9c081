#include "enum_tag_maps.h"

#include <atomic>
#include <mutex>
#include <new>

namespace _xml_util {

namespace {

// All maps as members, so that their build and teardown order is the order of the list.
struct XmlTagMapSet {
#define TABULON_XML_TAG_MAP_MEMBER(Name, defaultValue, defaultTag) Name Name##_{defaultValue, defaultTag};
    TABULON_XML_TAG_MAPS(TABULON_XML_TAG_MAP_MEMBER)
#undef TABULON_XML_TAG_MAP_MEMBER
};

std::atomic<XmlTagMapSet*> g_maps{nullptr};

std::mutex& BuildLock() {
    static std::mutex lock;
    return lock;
}

XmlTagMapSet& Maps() {
    if (XmlTagMapSet* maps = g_maps.load(std::memory_order_acquire)) return *maps;
    std::lock_guard<std::mutex> guard(BuildLock());
    XmlTagMapSet* maps = g_maps.load(std::memory_order_relaxed);
    if (!maps) {
        maps = new XmlTagMapSet;
        g_maps.store(maps, std::memory_order_release);
    }
    return *maps;
}

}  // namespace

bool InitializeXmlTagMaps() noexcept {
    try {
        Maps();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void TerminateXmlTagMaps() noexcept {
    std::lock_guard<std::mutex> guard(BuildLock());
    delete g_maps.exchange(nullptr, std::memory_order_acq_rel);
}

void ForEachXmlTagMap(void (*visit)(const char* name, const CEnumXmlTag& map, void* context),
                      void* context) {
    XmlTagMapSet& maps = Maps();
#define TABULON_VISIT_XML_TAG_MAP(Name, defaultValue, defaultTag) visit(#Name, maps.Name##_, context);
    TABULON_XML_TAG_MAPS(TABULON_VISIT_XML_TAG_MAP)
#undef TABULON_VISIT_XML_TAG_MAP
}

#define TABULON_DEFINE_XML_TAG_MAP(Name, defaultValue, defaultTag)          \
    Name::Name(LONG defaultValueOfMap, const wchar_t* defaultTagOfMap) {    \
        SetDefaults(defaultValueOfMap, defaultTagOfMap);                    \
        Fill();                                                             \
    }                                                                       \
    const Name& Name::Instance() { return Maps().Name##_; }
TABULON_XML_TAG_MAPS(TABULON_DEFINE_XML_TAG_MAP)
#undef TABULON_DEFINE_XML_TAG_MAP

// The field value type of the data-definition model.
void CFieldValueTypeEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"xsd:byte"}, {1, L"xsd:unsignedByte"}, {2, L"xsd:short"},
        {3, L"xsd:unsignedShort"}, {4, L"xsd:long"}, {5, L"xsd:unsignedLong"},
        {6, L"xsd:decimal"}, {7, L"currency"}, {8, L"xsd:boolean"}, {9, L"xsd:date"},
        {10, L"xsd:time"}, {11, L"xsd:string"}, {12, L"transientMemo"}, {13, L"persistentMemo"},
        {14, L"blob"}, {15, L"xsd:dateTime"}, {16, L"decimal"}, {17, L"int64s"},
        {18, L"int64u"}, {20, L"bitmap"}, {21, L"icon"}, {22, L"picture"}, {23, L"ole"},
        {24, L"chart"}, {25, L"sameAsInput"}, {255, L"unknown"},
    };
    AddPairs(kPairs);
}

// The formula syntax of the data-definition model.
void CFormulaSyntaxEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {-1, L"SQL"}, {1, L"Vireo"}, {2, L"Basic"},
    };
    AddPairs(kPairs);
}

// The sort direction of the data-definition model.
void CSortDirectionEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"AscendingOrder"}, {1, L"DescendingOrder"}, {2, L"NoSort"}, {4, L"TopNOrder"},
        {5, L"BottomNOrder"}, {6, L"TopNPercentage"}, {7, L"BottomNPercentage"},
    };
    AddPairs(kPairs);
}

// The formula null treatment of the data-definition model.
void CFormulaNullTreatmentEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"Exception"}, {1, L"Default"},
    };
    AddPairs(kPairs);
}

// Data-definition model, date conditions: nothing in the module persists
// this enum yet; its pairs come with the classes that do.
void CDateConditionEnumTagMap::Fill() {}

// Data-definition model, boolean conditions: nothing in the module persists
// this enum yet; its pairs come with the classes that do.
void CBooleanConditionEnumTagMap::Fill() {}

// Data-definition model, selection operations: nothing in the module persists
// this enum yet; its pairs come with the classes that do.
void CSelectionOperationEnumTagMap::Fill() {}

// Data-definition model, parameter field types: nothing in the module persists
// this enum yet; its pairs come with the classes that do.
void CParameterFieldTypeEnumTagMap::Fill() {}

// Data-definition model, sort orders: nothing in the module persists
// this enum yet; its pairs come with the classes that do.
void CSortOrderEnumTagMap::Fill() {}

// Data-definition model, sort methods: nothing in the module persists
// this enum yet; its pairs come with the classes that do.
void CSortMethodEnumTagMap::Fill() {}

// Data-definition model, summary operations: nothing in the module persists
// this enum yet; its pairs come with the classes that do.
void CSummaryOperationEnumTagMap::Fill() {}

// Data-definition model, running-total conditions: nothing in the module persists
// this enum yet; its pairs come with the classes that do.
void CRunningTotalConditionEnumTagMap::Fill() {}

// Data-definition model, special field types: nothing in the module persists
// this enum yet; its pairs come with the classes that do.
void CSpecialFieldTypeEnumTagMap::Fill() {}

// Data-definition model, unspecified-value types: nothing in the module persists
// this enum yet; its pairs come with the classes that do.
void CUnspecifiedValueTypeEnumTagMap::Fill() {}

// Data-definition model, table join types: nothing in the module persists
// this enum yet; its pairs come with the classes that do.
void CTableJoinTypeEnumTagMap::Fill() {}

// Data-definition model, table join operators: nothing in the module persists
// this enum yet; its pairs come with the classes that do.
void CTableJoinOperatorEnumTagMap::Fill() {}

// Data-definition model, table join enforcement: nothing in the module persists
// this enum yet; its pairs come with the classes that do.
void CTableJoinEnforcementEnumTagMap::Fill() {}

// Data-definition model, parameter value range kinds: nothing in the module persists
// this enum yet; its pairs come with the classes that do.
void CParameterValueRangeKindEnumTagMap::Fill() {}

// Data-definition model, parameter value bound types: nothing in the module persists
// this enum yet; its pairs come with the classes that do.
void CParameterValueBoundTypeEnumTagMap::Fill() {}

// Data-definition model, directory item types: nothing in the module persists
// this enum yet; its pairs come with the classes that do.
void CDirectoryItemTypeEnumTagMap::Fill() {}

// Data-definition model, formula field options: nothing in the module persists
// this enum yet; its pairs come with the classes that do.
void CFormulaFieldOptionsEnumTagMap::Fill() {}

// Data-definition model, totaller node options: nothing in the module persists
// this enum yet; its pairs come with the classes that do.
void CTotallerNodeOptionsEnumTagMap::Fill() {}

// Data-definition model, connection information kinds: nothing in the module persists
// this enum yet; its pairs come with the classes that do.
void CConnectionInfoKindEnumTagMap::Fill() {}

// Data-definition model, SQL function options: nothing in the module persists
// this enum yet; its pairs come with the classes that do.
void CSQLFunctionOptionsEnumTagMap::Fill() {}

// Data-definition model, field kinds: nothing in the module persists
// this enum yet; its pairs come with the classes that do.
void CFieldKindEnumTagMap::Fill() {}

// Data-definition model, field kinds (second map): nothing in the module persists
// this enum yet; its pairs come with the classes that do.
void CFieldKindExEnumTagMap::Fill() {}

// Data-definition model, field display name types: nothing in the module persists
// this enum yet; its pairs come with the classes that do.
void CFieldDisplayNameTypeEnumTagMap::Fill() {}

// Data-definition model, cursor types: nothing in the module persists
// this enum yet; its pairs come with the classes that do.
void CCursorTypeEnumTagMap::Fill() {}

// Data-definition model, field link operators: nothing in the module persists
// this enum yet; its pairs come with the classes that do.
void CFieldLinkOperatorEnumTagMap::Fill() {}

// Data-definition model, parameter field usage: nothing in the module persists
// this enum yet; its pairs come with the classes that do.
void CParameterFieldUsageEnumTagMap::Fill() {}

// Data-definition model, parameter default value display types: nothing in the module persists
// this enum yet; its pairs come with the classes that do.
void CParameterDefaultValueDisplayTypeEnumTagMap::Fill() {}

// VoBooleanOutputFormatEnum.
void CBooleanOutputTypeEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"TrueOrFalse"}, {1, L"TOrF"}, {2, L"YesOrNo"}, {3, L"YOrN"}, {4, L"OneOrZero"},
    };
    AddPairs(kPairs);
}

// VoPaperOrientationEnum.
void CPaperOrientationEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"Default"}, {1, L"Portrait"}, {2, L"Landscape"},
    };
    AddPairs(kPairs);
}

// VoPaperSizeEnum.
void CPaperSizeEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"Default"}, {1, L"PaperLetter"}, {2, L"PaperLetterSmall"}, {3, L"PaperTabloid"},
        {4, L"PaperLedger"}, {5, L"PaperLegal"}, {6, L"PaperStatement"}, {7, L"PaperExecutive"},
        {8, L"PaperA3"}, {9, L"PaperA4"}, {10, L"PaperA4Small"}, {11, L"PaperA5"},
        {12, L"PaperB4"}, {13, L"PaperB5"}, {14, L"PaperFolio"}, {15, L"PaperQuarto"},
        {16, L"Paper10x14"}, {17, L"Paper11x17"}, {18, L"PaperNote"}, {19, L"PaperEnvelope9"},
        {20, L"PaperEnvelope10"}, {21, L"PaperEnvelope11"}, {22, L"PaperEnvelope12"},
        {23, L"PaperEnvelope14"}, {24, L"PaperCsheet"}, {25, L"PaperDsheet"},
        {26, L"PaperEsheet"}, {27, L"PaperEnvelopeDL"}, {28, L"PaperEnvelopeC5"},
        {29, L"PaperEnvelopeC3"}, {30, L"PaperEnvelopeC4"}, {31, L"PaperEnvelopeC6"},
        {32, L"PaperEnvelopeC65"}, {33, L"PaperEnvelopeB4"}, {34, L"PaperEnvelopeB5"},
        {35, L"PaperEnvelopeB6"}, {36, L"PaperEnvelopeItaly"}, {37, L"PaperEnvelopeMonarch"},
        {38, L"PaperEnvelopePersonal"}, {39, L"PaperFanfoldUS"}, {40, L"PaperFanfoldStdGerman"},
        {41, L"PaperFanfoldLegalGerman"}, {256, L"User"},
    };
    AddPairs(kPairs);
}

// VoPaperSourceEnum.
void CPaperSourceEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {1, L"Upper"}, {2, L"Lower"}, {3, L"Middle"}, {4, L"Manual"}, {5, L"Envelope"},
        {6, L"EnvManual"}, {7, L"Auto"}, {8, L"Tractor"}, {9, L"SmallFmt"}, {10, L"LargeFmt"},
        {11, L"LargeCapacity"}, {14, L"Cassette"}, {15, L"FormSource"},
    };
    AddPairs(kPairs);
}

// VoPrinterDuplexEnum.
void CPrinterDuplexEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"Default"}, {1, L"Simplex"}, {2, L"Vertical"}, {3, L"Horizontal"},
    };
    AddPairs(kPairs);
}

// VoChartTypeEnum.
void CChartTypeEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"Group"}, {1, L"Detail"}, {2, L"CrossTab"}, {3, L"OLAP"},
    };
    AddPairs(kPairs);
}

// VoChartStyleTypeEnum.
void CChartStyleTypeEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"Bar"}, {1, L"Line"}, {2, L"Area"}, {3, L"Pie"}, {4, L"Doughnut"}, {5, L"3DRiser"},
        {6, L"3DSurface"}, {7, L"XYScatter"}, {8, L"Radar"}, {9, L"Bubble"}, {10, L"Stock"},
        {11, L"Numeric"}, {12, L"Gauge"}, {13, L"Gantt"}, {14, L"Funnel"}, {15, L"Histogram"},
        {16, L"Organizational"}, {50, L"UserDefined"}, {100, L"Unknown"},
    };
    AddPairs(kPairs);
}

// VoChartColorEnum.
void CChartColorEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"Color"}, {1, L"BW"},
    };
    AddPairs(kPairs);
}

// VoLegendPositionEnum.
void CLegendPositionEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"UpperRight"}, {1, L"BottomCenter"}, {2, L"TopCenter"}, {3, L"Right"},
        {4, L"Left"},
    };
    AddPairs(kPairs);
}

// VoBarSizeEnum.
void CBarSizeEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"Min"}, {1, L"Small"}, {2, L"Average"}, {3, L"Large"}, {4, L"Max"},
    };
    AddPairs(kPairs);
}

// VoPieSizeEnum.
void CPieSizeEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"Max"}, {16, L"Large"}, {32, L"Average"}, {48, L"Small"}, {64, L"Min"},
    };
    AddPairs(kPairs);
}

// VoSliceDetachmentEnum.
void CSliceDetachmentEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"NoDetachment"}, {1, L"SmallestSlice"}, {2, L"LargestSlice"},
    };
    AddPairs(kPairs);
}

// VoMarkerSizeEnum.
void CMarkerSizeEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"Small"}, {1, L"MediumSmall"}, {2, L"Medium"}, {3, L"MediumLarge"}, {4, L"Large"},
    };
    AddPairs(kPairs);
}

// VoMarkerShapeEnum.
void CMarkerShapeEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {1, L"Rectangle"}, {4, L"Circle"}, {5, L"Diamond"}, {8, L"Triangle"},
    };
    AddPairs(kPairs);
}

// VoGridTypeEnum.
void CGridTypeEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"None"}, {1, L"Minor"}, {2, L"Major"}, {3, L"Both"},
    };
    AddPairs(kPairs);
}

// VoNumberFormatEnum.
void CNumberFormatEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"NoDecimal"}, {1, L"OneDecimal"}, {2, L"TwoDecimal"}, {3, L"CurrencyNoDecimal"},
        {4, L"CurrencyTwoDecimal"}, {5, L"PercentNoDecimal"}, {6, L"PercentOneDecimal"},
        {7, L"PercentTwoDecimal"},
    };
    AddPairs(kPairs);
}

// VoDivisionMethodEnum.
void CDivisionMethodEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"Automatic"}, {1, L"Manual"},
    };
    AddPairs(kPairs);
}

// VoChartDataPointEnum.
void CChartDataPointEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"None"}, {1, L"ShowLabel"}, {2, L"ShowValue"},
    };
    AddPairs(kPairs);
}

// VoViewingAngleEnum.
void CViewingAngleEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {1, L"Standard"}, {2, L"TallView"}, {3, L"TopView"}, {4, L"DistortedView"},
        {5, L"ShortView"}, {6, L"GroupEyeView"}, {7, L"GroupEmphasisView"},
        {8, L"FewSeriesView"}, {9, L"FewGroupsView"}, {10, L"DistortedStdView"},
        {11, L"ThickGroupsView"}, {12, L"ShorterView"}, {13, L"ThickSeriesView"},
        {14, L"ThickStdView"}, {15, L"BirdsEyeView"}, {16, L"MaxView"},
    };
    AddPairs(kPairs);
}

// VoLegendLayoutEnum.
void CLegendLayoutEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {-1, L"Invalid"}, {0, L"Percentage"}, {1, L"Amount"}, {2, L"Custom"},
    };
    AddPairs(kPairs);
}

// VoYearFormatEnum.
void CYearFormatEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"ShortYear"}, {1, L"LongYear"}, {2, L"NoYear"},
    };
    AddPairs(kPairs);
}

// VoMonthFormatEnum.
void CMonthFormatEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"NumericMonth"}, {1, L"LeadingZeroNumericMonth"}, {2, L"ShortMonth"},
        {3, L"LongMonth"}, {4, L"NoMonth"},
    };
    AddPairs(kPairs);
}

// VoDayFormatEnum.
void CDayFormatEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"NumericDay"}, {1, L"LeadingZeroNumericDay"}, {2, L"NoDay"},
    };
    AddPairs(kPairs);
}

// VoDateTimeOrderEnum.
void CDateTimeOrderEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"DateThenTime"}, {1, L"TimeThenDate"}, {2, L"DateOnly"}, {3, L"TimeOnly"},
    };
    AddPairs(kPairs);
}

// VoTimeBaseEnum.
void CTimeBaseTypeEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"12Hour"}, {1, L"24Hour"},
    };
    AddPairs(kPairs);
}

// VoAMPMFormatEnum.
void CAMPMTypeEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"Before"}, {1, L"After"},
    };
    AddPairs(kPairs);
}

// VoHourFormatEnum.
void CHourTypeEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"NumericHour"}, {1, L"NoLeadingZeroNumericHour"}, {2, L"NoHour"},
    };
    AddPairs(kPairs);
}

// VoMinuteFormatEnum.
void CMinuteTypeEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"NumericMinute"}, {1, L"NoLeadingZeroNumericMinute"}, {2, L"NoMinute"},
    };
    AddPairs(kPairs);
}

// VoSecondFormatEnum.
void CSecondTypeEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"NumericSecond"}, {1, L"NoLeadingZeroNumericSecond"}, {2, L"NoSecond"},
    };
    AddPairs(kPairs);
}

// VoLineStyleEnum.
void CLineStyleEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"NoLine"}, {1, L"Single"}, {2, L"Double"}, {3, L"Dashed"}, {4, L"Dotted"},
    };
    AddPairs(kPairs);
}

// VoAlignmentEnum.
void CAlignmentEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"Default"}, {1, L"Left"}, {2, L"HorizontalCenter"}, {3, L"Right"},
        {4, L"Justified"}, {5, L"Decimal"}, {6, L"Top"}, {7, L"VerticalCenter"}, {8, L"Bottom"},
    };
    AddPairs(kPairs);
}

// VoCurrencySymbolTypeEnum.
void CCurrencySymbolTypeEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"NoSymbol"}, {1, L"FixedSymbol"}, {2, L"FloatingSymbol"},
    };
    AddPairs(kPairs);
}

// VoRoundingTypeEnum.
void CRoundingTypeEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {1, L"TenBillionth"}, {2, L"Billionth"}, {3, L"HundredMillionth"}, {4, L"TenMillionth"},
        {5, L"Millionth"}, {6, L"HundredThousandth"}, {7, L"TenThousandth"}, {8, L"Thousandth"},
        {9, L"Hundredth"}, {10, L"Tenth"}, {11, L"Unit"}, {12, L"Ten"}, {13, L"Hundred"},
        {14, L"Thousand"}, {15, L"TenThousand"}, {16, L"HundredThousand"}, {17, L"Million"},
    };
    AddPairs(kPairs);
}

// VoNegativeTypeEnum.
void CNegativeTypeEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"NotNegative"}, {1, L"LeadingMinus"}, {2, L"TrailingMinus"}, {3, L"Bracketed"},
    };
    AddPairs(kPairs);
}

// VoAreaSectionKindEnum.
void CAreaSectionKindEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"Invalid"}, {1, L"ReportHeader"}, {2, L"PageHeader"}, {3, L"GroupHeader"},
        {4, L"Detail"}, {5, L"GroupFooter"}, {7, L"PageFooter"}, {8, L"ReportFooter"},
        {255, L"WholeReport"},
    };
    AddPairs(kPairs);
}

// VoExportPageAreaKindEnum.
void CExportPageAreaKindEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"NoPageAreaPair"}, {1, L"OncePerReport"}, {2, L"ForEachPage"},
    };
    AddPairs(kPairs);
}

// VoReportObjectKindEnum.
void CReportObjectKindEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"Invalid"}, {1, L"Field"}, {2, L"Text"}, {3, L"Line"}, {4, L"Box"},
        {5, L"Subreport"}, {6, L"Picture"}, {7, L"Chart"}, {8, L"Crosstab"}, {9, L"BlobField"},
        {10, L"Map"}, {11, L"OlapGrid"}, {12, L"FieldHeading"}, {13, L"Flash"},
    };
    AddPairs(kPairs);
}

// VoConvertDateTimeTypeEnum.
void CConvertDateTimeTypeEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {1, L"ToString"}, {2, L"ToDate"}, {3, L"KeepDateTimeType"},
    };
    AddPairs(kPairs);
}

// VoReportDocumentViewEnum.
void CReportDocumentViewEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {1, L"QueryView"}, {2, L"ReportView"}, {3, L"CubeView"}, {4, L"ExcelView"},
    };
    AddPairs(kPairs);
}

// VoPictureTypeEnum.
void CPictureTypeTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"Unknown"}, {1, L"Bitmap"},
    };
    AddPairs(kPairs);
}

// VoDateSystemDefaultTypeEnum.
void CDateSystemDefaultTypeTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"LongDate"}, {1, L"ShortDate"}, {2, L"NotUsingDefaults"},
    };
    AddPairs(kPairs);
}

// VoDateOrderEnum.
void CDateOrderTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"YearMonthDay"}, {1, L"DayMonthYear"}, {2, L"MonthDayYear"},
    };
    AddPairs(kPairs);
}

// VoDayOfWeekTypeEnum.
void CDayOfWeekTypeTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"ShortType"}, {1, L"LongType"}, {2, L"NoType"},
    };
    AddPairs(kPairs);
}

// VoDayOfWeekPositionEnum.
void CDayOfWeekPositionTypeTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"LeadingPosition"}, {1, L"TrailingPosition"},
    };
    AddPairs(kPairs);
}

// VoDateEraTypeEnum.
void CDateEraTypeTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"ShortEra"}, {1, L"LongEra"}, {2, L"NoEra"},
    };
    AddPairs(kPairs);
}

// VoDateCalendarTypeEnum.
void CDateCalendarTypeTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {1, L"GregorianCalendar"}, {2, L"GregorianUSCalendar"}, {3, L"JapaneseCalendar"},
        {4, L"TaiwaneseCalendar"}, {5, L"KoreanCalendar"}, {6, L"HijriCalendar"},
        {7, L"ThaiCalendar"}, {8, L"HebrewCalendar"}, {9, L"GregorianMEFrenchCalendar"},
        {10, L"GregorianArabicCalendar"}, {11, L"GregorianXlitEnglishCalendar"},
        {12, L"GregorianXlitFrenchCalendar"},
    };
    AddPairs(kPairs);
}

// VoTextRotationAngleEnum.
void CTextRotationAngleEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"Rotate0"}, {1, L"Rotate90"}, {2, L"Rotate270"},
    };
    AddPairs(kPairs);
}

// VoTextFormatEnum.
void CTextFormatEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"StandardText"}, {1, L"RTFText"}, {2, L"HTMLText"},
    };
    AddPairs(kPairs);
}

// VoCurrencyPositionFormatEnum.
void CCurrencyPositionFormatEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"LeadingCurrencyInsideNegative"}, {1, L"LeadingCurrencyOutsideNegative"},
        {2, L"TrailingCurrencyInsideNegative"}, {3, L"TrailingCurrencyOutsideNegative"},
    };
    AddPairs(kPairs);
}

// VoParagraphElementKindEnum.
void CParagraphElementKindEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"Invalid"}, {1, L"Field"}, {2, L"Text"}, {3, L"Tab"},
    };
    AddPairs(kPairs);
}

// VoBorderConditionFormulaTypeEnum.
void CBorderFormulaTypeEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"LeftLineStyle"}, {1, L"RightLineStyle"}, {2, L"TopLineStyle"},
        {3, L"BottomLineStyle"}, {4, L"HasDropShadow"}, {5, L"BackgroundColor"},
        {6, L"BorderColor"}, {7, L"TightHorizontal"}, {8, L"TightVertical"},
    };
    AddPairs(kPairs);
}

// VoPageMarginConditionFormulaTypeEnum.
void CPageMarginFormulaTypeEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"Top"}, {1, L"Bottom"}, {2, L"Left"}, {3, L"Right"},
    };
    AddPairs(kPairs);
}

// VoObjectFormatConditionFormulaTypeEnum.
void CObjectFormatFormulaTypeEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"EnableSuppress"}, {1, L"EnableKeepTogether"}, {2, L"EnableCloseAtPageBreak"},
        {3, L"HorizontalAlignment"}, {4, L"EnableCanGrow"}, {5, L"ToolTipText"},
        {6, L"Rotation"}, {7, L"Hyperlink"}, {8, L"CssClass"}, {9, L"DisplayString"},
        {10, L"DeltaX"}, {11, L"DeltaWidth"}, {12, L"VerticalAlignment"},
    };
    AddPairs(kPairs);
}

// VoCommonFieldFormatConditionFormulaTypeEnum.
void CCommonFieldFormatFormulaTypeEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"SuppressIfDuplicated"}, {1, L"UseSystemDefault"},
    };
    AddPairs(kPairs);
}

// VoBooleanFieldFormatConditionFormulaTypeEnum.
void CBooleanFieldFormatFormulaTypeEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"OutputFormat"},
    };
    AddPairs(kPairs);
}

// VoDateTimeFieldFormatConditionFormulaTypeEnum.
void CDateTimeFieldFormatFormulaTypeEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"DateTimeOrder"}, {1, L"DateTimeSeparator"},
    };
    AddPairs(kPairs);
}

// VoDateFieldFormatConditionFormulaTypeEnum.
void CDateFieldFormatFormulaTypeEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"YearFormat"}, {1, L"MonthFormat"}, {2, L"DayFormat"}, {3, L"SystemDefaultType"},
        {4, L"DateOrder"}, {5, L"DayOfWeekType"}, {6, L"DayOfWeekSeparator"},
        {7, L"DayOfWeekPosition"}, {8, L"DateFirstSeparator"}, {9, L"DateSecondSeparator"},
        {10, L"EraType"}, {11, L"CalendarType"}, {12, L"DatePrefixSeparator"},
        {13, L"DateSuffixSeparator"},
    };
    AddPairs(kPairs);
}

// VoTimeFieldFormatConditionFormulaTypeEnum.
void CTimeFieldFormatFormulaTypeEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"TimeBase"}, {1, L"AMPMFormat"}, {2, L"HourFormat"}, {3, L"MinuteFormat"},
        {4, L"SecondFormat"}, {5, L"PMString"}, {6, L"AMString"}, {7, L"MinuteSecondSeparator"},
        {8, L"HourMinuteSeparator"},
    };
    AddPairs(kPairs);
}

// VoNumericFieldFormatConditionFormulaTypeEnum.
void CNumericFieldFormatFormulaTypeEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"NDecimalPlaces"}, {1, L"RoundingFormat"}, {2, L"EnableUseLeadZero"},
        {3, L"NegativeFormat"}, {4, L"CurrencySymbolFormat"}, {5, L"EnableSuppressIfZero"},
        {6, L"ThousandsSeparator"}, {7, L"ThousandSymbol"}, {8, L"DecimalSymbol"},
        {9, L"CurrencySymbol"}, {10, L"OneCurrencySymbolPerPage"}, {11, L"CurrencyPosition"},
        {12, L"DisplayReverseSign"}, {13, L"ZeroValueString"},
    };
    AddPairs(kPairs);
}

// VoSectionAreaFormatConditionFormulaTypeEnum.
void CSectionAreaFormatFormulaTypeEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"EnableSuppress"}, {1, L"EnablePrintAtBottomOfPage"}, {2, L"EnableNewPageAfter"},
        {3, L"EnableNewPageBefore"}, {4, L"EnableKeepTogether"}, {5, L"EnableSuppressIfBlank"},
        {6, L"EnableResetPageNumberAfter"}, {7, L"EnableUnderlaySection"},
        {8, L"BackgroundColor"}, {9, L"EnableHideForDrillDown"}, {10, L"GroupNumberPerPage"},
        {11, L"RecordNumberPerPage"}, {12, L"EnableClampPageFooter"},
    };
    AddPairs(kPairs);
}

// VoFontColorConditionFormulaTypeEnum.
void CFontColorFormulaTypeEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"Color"}, {1, L"Name"}, {2, L"Style"}, {3, L"Size"}, {4, L"Strikeout"},
        {5, L"Underline"},
    };
    AddPairs(kPairs);
}

// Top-N condition-formula types: nothing in the module persists
// this enum yet; its pairs come with the classes that do.
void CTopNConditionFormulaTypeEnumTagMap::Fill() {}

// Group-options condition-formula types: nothing in the module persists
// this enum yet; its pairs come with the classes that do.
void CGroupOptionsConditionFormulaTypeEnumTagMap::Fill() {}

// VoRuvozoVtyleEnum.
void CRuvozoVtyleEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"Standard"}, {1, L"LeadingBreak"}, {2, L"TrailingBreak"}, {3, L"Table"},
        {4, L"DropTable"}, {5, L"ExecutiveLeadingBreak"}, {6, L"ExecutiveTrailingBreak"},
        {7, L"Shade"}, {8, L"RedBlueBorder"}, {9, L"MaroonTealBox"}, {255, L"None"},
        {256, L"WithChart"},
    };
    AddPairs(kPairs);
}

// VoRptrReportFlagEnum.
void CRptrReportFlagEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"False"}, {1, L"True"},
    };
    AddPairs(kPairs);
}

// VoReportExportFormatEnum.
void CReportExportFormatEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"VireoRuvozov"}, {1, L"MSWord"}, {2, L"MSExcel"}, {3, L"RTF"}, {4, L"HTML"},
        {5, L"PDF"}, {6, L"RecordToMSExcel"}, {7, L"Text"}, {8, L"CharacterSeparatedValues"},
        {9, L"TabSeparatedText"}, {10, L"EditableRTF"}, {11, L"XML"}, {12, L"ReportDefinition"},
        {13, L"PaginatedTxt"}, {14, L"PaginatedTtx"}, {15, L"MHTML"},
        {16, L"RecordToMSExcel2007"}, {17, L"RPTR"},
    };
    AddPairs(kPairs);
}

// VoHyperlinkTypeEnum.
void CHyperlinkTypeEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"Website"}, {1, L"Email"}, {2, L"Html"}, {3, L"VireoReport"},
        {4, L"WebsiteFieldValue"}, {5, L"EmailFieldValue"}, {6, L"Undefined"},
        {7, L"Drilldown"}, {8, L"ReportObject"},
    };
    AddPairs(kPairs);
}

// VoReadingOrderEnum.
void CReadingOrderEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"LeftToRight"}, {1, L"RightToLeft"},
    };
    AddPairs(kPairs);
}

// VoLineSpacingTypeEnum.
void CLineSpacingTypeEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"Multiple"}, {1, L"Exact"},
    };
    AddPairs(kPairs);
}

// VoCSVExportModeEnum.
void CCSVExportModeEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {-1, L"Legacy"}, {0, L"Standard"},
    };
    AddPairs(kPairs);
}

// VoCSVExportSectionsOptionEnum.
void CCSVExportSectionsOptionEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"Export"}, {1, L"ExportIsolated"}, {2, L"DoNotExport"},
    };
    AddPairs(kPairs);
}

// VoCrossTabChartOrientationEnum.
void CCrossTabChartOrientationEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"FirstRow"}, {1, L"BothRows"}, {2, L"FirstColumn"}, {3, L"BothColumns"},
        {4, L"MixedRowColumn"}, {5, L"MixedColumnRow"}, {6, L"NoData"},
    };
    AddPairs(kPairs);
}

// VoSearchModeEnum.
void CSearchModeEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"Forward"}, {1, L"Backward"},
    };
    AddPairs(kPairs);
}

// VoExportCharsetTypeEnum.
void CExportCharsetTypeEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"UTF-8"}, {1, L"UTF-16LE"}, {2, L"UTF-16BE"},
    };
    AddPairs(kPairs);
}

// VoPageAreaExportTypeEnum.
void CPageAreaExportTypeEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"AsInReport"}, {1, L"OncePerReport"}, {2, L"DoNotExport"},
    };
    AddPairs(kPairs);
}

// VoReportKindEnum.
void CReportKindEnumTagMap::Fill() {
    static constexpr Pair kPairs[] = {
        {0, L"ColumnarReport"}, {1, L"LabelReport"}, {2, L"MultiColumnReport"},
    };
    AddPairs(kPairs);
}
}  // namespace _xml_util
