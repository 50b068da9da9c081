// The options of an export to a spreadsheet: the page range, the base area (its kind and group
// number), the column width, the sheet's headings and gridlines, the objects' relative positions,
// how the page header and footer pair is exported, page breaks and dates as strings.
#include "enum_tag_maps.h"
#include "itvopagebasedexportformatoptionsimpl.h"
#include "objectmap.h"

namespace {
// The line that reports of a bad CopyOrCompare mode have always named for this class.
constexpr int kBadModeLine = 61;
}  // namespace

struct CExcelExportFormatOptionsData {
    VoAreaSectionKindEnum m_BaseAreaType = voAreaSectionKindWholeReport;
    bool m_ExcelTabHasColumnHeadings = true;
    bool m_UseConstantColWidth = false;
    LONG m_BaseAreaGroupNumber = 1;
    LONG m_ConstantColWidth = 720;
    VoExportPageAreaKindEnum m_ExportPageAreaPairType = voExportPageAreaKindOncePerReport;
    bool m_ShowGridlines = false;
    bool m_MaintainRelativeObjectPosition = false;
    bool m_ExportPageBreaks = false;
    bool m_ConvertDatesToStrings = false;
};

class CExcelExportFormatOptions
    : public KOPageBasedExportFormatOptions<CExcelExportFormatOptions, ITVOExcelExportFormatOptions,
                                            &CLSID_ExcelExportFormatOptions>,
      public CExcelExportFormatOptionsData {
public:
    DECLARE_KO_CLASS_NAME(ExcelExportFormatOptions)

    // Enum and long setters take any value. A DOM load resets a missing number or flag (the
    // column headings too, whose default is true) but keeps an enum whose tag is missing or
    // unknown.
    BEGIN_KO_MEMBERS(CExcelExportFormatOptions, ITVOExcelExportFormatOptions)
        KO_BASE_PART(ITVOPageBasedExportFormatOptionsImpl<ITVOExcelExportFormatOptions>)
        KO_LONG(BaseAreaGroupNumber, LONG, L"BaseAreaGroupNumber")
        KO_ENUM(BaseAreaType, VoAreaSectionKindEnum, _xml_util::CAreaSectionKindEnumTagMap, L"BaseAreaType")
        KO_LONG(ConstantColWidth, LONG, L"ConstantColWidth")
        KO_FLAG(ExcelTabHasColumnHeadings, L"ExcelTabHasColumnHeadings")
        KO_FLAG(UseConstantColWidth, L"UseConstantColWidth")
        KO_ENUM(ExportPageAreaPairType, VoExportPageAreaKindEnum, _xml_util::CExportPageAreaKindEnumTagMap,
                L"ExportPageAreaPairType")
        KO_FLAG(ShowGridlines, L"ShowGridlines")
        KO_FLAG(MaintainRelativeObjectPosition, L"MaintainRelativeObjectPosition")
        KO_FLAG(ExportPageBreaks, L"ExportPageBreaks")
        KO_FLAG(ConvertDatesToStrings, L"ConvertDatesToStrings")
    END_KO_MEMBERS()

    DECLARE_KO_PAGE_BASED_COPY_OR_COMPARE(ITVOExcelExportFormatOptions, KO_AT(kBadModeLine))
};

TABULON_OBJECT_ENTRY(ExcelExportFormatOptions, CExcelExportFormatOptions);
