// The global enum tag maps: one map object per enum, built once per module and shared by all
// threads without locks.
//
// Start-up order: the maps are members of one object, so they are built in the order of
// TABULON_XML_TAG_MAPS below and destroyed in reverse. The module frame decides when: in its own
// translation unit, after the definitions of its object map and of the global XML name
// constants, it defines a static object whose constructor calls InitializeXmlTagMaps() and whose
// destructor calls TerminateXmlTagMaps(). Statics of one translation unit are built in order of
// definition and destroyed in reverse, so the maps come after the object map and the name
// constants and go, after the module has terminated, before them.
// Any Instance() accessor used earlier (by a test, say) builds the whole set in the same order.
#pragma once

#include "enum_xml_tag.h"

// Every tag map in build order: class, default value, default tag.
#define TABULON_XML_TAG_MAPS(X) \
    X(CFieldValueTypeEnumTagMap, -1, nullptr) \
    X(CFormulaSyntaxEnumTagMap, -1, nullptr) \
    X(CSortDirectionEnumTagMap, -1, nullptr) \
    X(CFormulaNullTreatmentEnumTagMap, -1, nullptr) \
    X(CDateConditionEnumTagMap, -1, nullptr) \
    X(CBooleanConditionEnumTagMap, -1, nullptr) \
    X(CSelectionOperationEnumTagMap, -1, nullptr) \
    X(CParameterFieldTypeEnumTagMap, -1, nullptr) \
    X(CSortOrderEnumTagMap, -1, nullptr) \
    X(CSortMethodEnumTagMap, -1, nullptr) \
    X(CSummaryOperationEnumTagMap, -1, nullptr) \
    X(CRunningTotalConditionEnumTagMap, -1, nullptr) \
    X(CSpecialFieldTypeEnumTagMap, -1, nullptr) \
    X(CUnspecifiedValueTypeEnumTagMap, -1, nullptr) \
    X(CTableJoinTypeEnumTagMap, -1, nullptr) \
    X(CTableJoinOperatorEnumTagMap, -1, nullptr) \
    X(CTableJoinEnforcementEnumTagMap, -1, nullptr) \
    X(CParameterValueRangeKindEnumTagMap, -1, nullptr) \
    X(CParameterValueBoundTypeEnumTagMap, -1, nullptr) \
    X(CDirectoryItemTypeEnumTagMap, -1, nullptr) \
    X(CFormulaFieldOptionsEnumTagMap, -1, nullptr) \
    X(CTotallerNodeOptionsEnumTagMap, -1, nullptr) \
    X(CConnectionInfoKindEnumTagMap, -1, nullptr) \
    X(CSQLFunctionOptionsEnumTagMap, -1, nullptr) \
    X(CFieldKindEnumTagMap, -1, nullptr) \
    X(CFieldKindExEnumTagMap, -1, nullptr) \
    X(CFieldDisplayNameTypeEnumTagMap, -1, nullptr) \
    X(CCursorTypeEnumTagMap, -1, nullptr) \
    X(CFieldLinkOperatorEnumTagMap, -1, nullptr) \
    X(CParameterFieldUsageEnumTagMap, -1, nullptr) \
    X(CParameterDefaultValueDisplayTypeEnumTagMap, -1, nullptr) \
    X(CBooleanOutputTypeEnumTagMap, -1, nullptr) \
    X(CPaperOrientationEnumTagMap, -1, nullptr) \
    X(CPaperSizeEnumTagMap, -1, nullptr) \
    X(CPaperSourceEnumTagMap, -1, nullptr) \
    X(CPrinterDuplexEnumTagMap, -1, nullptr) \
    X(CChartTypeEnumTagMap, -1, nullptr) \
    X(CChartStyleTypeEnumTagMap, 100, L"Unknown") \
    X(CChartColorEnumTagMap, -1, nullptr) \
    X(CLegendPositionEnumTagMap, -1, nullptr) \
    X(CBarSizeEnumTagMap, -1, nullptr) \
    X(CPieSizeEnumTagMap, -1, nullptr) \
    X(CSliceDetachmentEnumTagMap, -1, nullptr) \
    X(CMarkerSizeEnumTagMap, -1, nullptr) \
    X(CMarkerShapeEnumTagMap, -1, nullptr) \
    X(CGridTypeEnumTagMap, -1, nullptr) \
    X(CNumberFormatEnumTagMap, -1, nullptr) \
    X(CDivisionMethodEnumTagMap, -1, nullptr) \
    X(CChartDataPointEnumTagMap, -1, nullptr) \
    X(CViewingAngleEnumTagMap, -1, nullptr) \
    X(CLegendLayoutEnumTagMap, -1, nullptr) \
    X(CYearFormatEnumTagMap, -1, nullptr) \
    X(CMonthFormatEnumTagMap, -1, nullptr) \
    X(CDayFormatEnumTagMap, -1, nullptr) \
    X(CDateTimeOrderEnumTagMap, -1, nullptr) \
    X(CTimeBaseTypeEnumTagMap, -1, nullptr) \
    X(CAMPMTypeEnumTagMap, -1, nullptr) \
    X(CHourTypeEnumTagMap, -1, nullptr) \
    X(CMinuteTypeEnumTagMap, -1, nullptr) \
    X(CSecondTypeEnumTagMap, -1, nullptr) \
    X(CLineStyleEnumTagMap, -1, nullptr) \
    X(CAlignmentEnumTagMap, -1, nullptr) \
    X(CCurrencySymbolTypeEnumTagMap, -1, nullptr) \
    X(CRoundingTypeEnumTagMap, -1, nullptr) \
    X(CNegativeTypeEnumTagMap, -1, nullptr) \
    X(CAreaSectionKindEnumTagMap, -1, nullptr) \
    X(CExportPageAreaKindEnumTagMap, -1, nullptr) \
    X(CReportObjectKindEnumTagMap, -1, nullptr) \
    X(CConvertDateTimeTypeEnumTagMap, -1, nullptr) \
    X(CReportDocumentViewEnumTagMap, -1, nullptr) \
    X(CPictureTypeTagMap, -1, nullptr) \
    X(CDateSystemDefaultTypeTagMap, -1, nullptr) \
    X(CDateOrderTagMap, -1, nullptr) \
    X(CDayOfWeekTypeTagMap, -1, nullptr) \
    X(CDayOfWeekPositionTypeTagMap, -1, nullptr) \
    X(CDateEraTypeTagMap, -1, nullptr) \
    X(CDateCalendarTypeTagMap, -1, nullptr) \
    X(CTextRotationAngleEnumTagMap, -1, nullptr) \
    X(CTextFormatEnumTagMap, -1, nullptr) \
    X(CCurrencyPositionFormatEnumTagMap, -1, nullptr) \
    X(CParagraphElementKindEnumTagMap, -1, nullptr) \
    X(CBorderFormulaTypeEnumTagMap, -1, nullptr) \
    X(CPageMarginFormulaTypeEnumTagMap, -1, nullptr) \
    X(CObjectFormatFormulaTypeEnumTagMap, -1, nullptr) \
    X(CCommonFieldFormatFormulaTypeEnumTagMap, -1, nullptr) \
    X(CBooleanFieldFormatFormulaTypeEnumTagMap, -1, nullptr) \
    X(CDateTimeFieldFormatFormulaTypeEnumTagMap, -1, nullptr) \
    X(CDateFieldFormatFormulaTypeEnumTagMap, -1, nullptr) \
    X(CTimeFieldFormatFormulaTypeEnumTagMap, -1, nullptr) \
    X(CNumericFieldFormatFormulaTypeEnumTagMap, -1, nullptr) \
    X(CSectionAreaFormatFormulaTypeEnumTagMap, -1, nullptr) \
    X(CFontColorFormulaTypeEnumTagMap, -1, nullptr) \
    X(CTopNConditionFormulaTypeEnumTagMap, -1, nullptr) \
    X(CGroupOptionsConditionFormulaTypeEnumTagMap, -1, nullptr) \
    X(CRuvozoVtyleEnumTagMap, 255, L"None") \
    X(CRptrReportFlagEnumTagMap, 0, L"False") \
    X(CReportExportFormatEnumTagMap, -1, nullptr) \
    X(CHyperlinkTypeEnumTagMap, -1, nullptr) \
    X(CReadingOrderEnumTagMap, -1, nullptr) \
    X(CLineSpacingTypeEnumTagMap, -1, nullptr) \
    X(CCSVExportModeEnumTagMap, -1, nullptr) \
    X(CCSVExportSectionsOptionEnumTagMap, -1, nullptr) \
    X(CCrossTabChartOrientationEnumTagMap, -1, nullptr) \
    X(CSearchModeEnumTagMap, -1, nullptr) \
    X(CExportCharsetTypeEnumTagMap, -1, nullptr) \
    X(CPageAreaExportTypeEnumTagMap, -1, nullptr) \
    X(CReportKindEnumTagMap, 0, L"ColumnarReport")

namespace _xml_util {

// One class per enum. Instance() answers the global map (building the whole set on first use,
// which throws std::bad_alloc when memory runs out).
#define TABULON_DECLARE_XML_TAG_MAP(Name, defaultValue, defaultTag) \
    class Name final : public CEnumXmlTag {                          \
    public:                                                          \
        Name(LONG defaultValueOfMap, const wchar_t* defaultTagOfMap); \
        static const Name& Instance();                               \
                                                                     \
    protected:                                                       \
        void Fill() override;                                        \
    };
TABULON_XML_TAG_MAPS(TABULON_DECLARE_XML_TAG_MAP)
#undef TABULON_DECLARE_XML_TAG_MAP

// Builds every map unless they exist already. Answers false when memory ran out (a later
// Instance() tries again and throws std::bad_alloc if it fails too). Safe from any thread.
bool InitializeXmlTagMaps() noexcept;

// Destroys every map in reverse build order, for module unload: no lookup may run during the
// call and references handed out before it dangle. A later lookup builds a fresh set.
void TerminateXmlTagMaps() noexcept;

// Visits every map in build order with its class name (builds them first).
void ForEachXmlTagMap(void (*visit)(const char* name, const CEnumXmlTag& map, void* context),
                      void* context);

}  // namespace _xml_util
