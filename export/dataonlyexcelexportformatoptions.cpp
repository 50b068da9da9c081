// The options of the data-only spreadsheet exports (both workbook formats): the report area the
// rows are based on, the column widths, and which parts of the report's formatting, page areas,
// images, summaries and group outlines go into the workbook. Only stored here.
#include "enum_tag_maps.h"
#include "koexportformatoptions.h"
#include "objectmap.h"

constexpr int kBadModeLine = 62;

struct CDataOnlyExcelExportFormatOptionsData {
    VoAreaSectionKindEnum m_BaseAreaType = voAreaSectionKindWholeReport;
    bool m_UseConstantColWidth = false;
    LONG m_BaseAreaGroupNumber = 1;
    LONG m_ConstantColWidth = 720;  // twips, half an inch
    bool m_ExportObjectFormatting = false;
    bool m_ExportPageHeaderAndFooter = true;
    bool m_ExportImages = false;
    bool m_MaintainRelativeObjectPosition = false;
    bool m_UseWorksheetFunctionsForSummaries = false;
    bool m_MaintainColumnAlignment = false;
    bool m_SimplifyPageHeaders = true;
    bool m_ShowGroupOutlines = false;
};

class CDataOnlyExcelExportFormatOptions
    : public KOExportFormatOptions<CDataOnlyExcelExportFormatOptions, ITVODataOnlyExcelExportFormatOptions,
                                   &CLSID_DataOnlyExcelExportFormatOptions>,
      public CDataOnlyExcelExportFormatOptionsData {
public:
    DECLARE_KO_CLASS_NAME(DataOnlyExcelExportFormatOptions)

    // The persisted order, which the copy follows too, is not the order of the fields. A DOM load
    // without an element resets a number to 0 and a flag to false (the two flags that default to
    // set as well); the area kind keeps its value for a missing or unknown tag.
    BEGIN_KO_MEMBERS(CDataOnlyExcelExportFormatOptions, ITVODataOnlyExcelExportFormatOptions)
        KO_LONG(BaseAreaGroupNumber, LONG, L"BaseAreaGroupNumber")
        KO_ENUM(BaseAreaType, VoAreaSectionKindEnum, ::_xml_util::CAreaSectionKindEnumTagMap, L"BaseAreaType")
        KO_LONG(ConstantColWidth, LONG, L"ConstantColWidth")
        KO_FLAG(ExportObjectFormatting, L"ExportObjectFormatting")
        KO_FLAG(UseConstantColWidth, L"UseConstantColWidth")
        KO_FLAG(ExportPageHeaderAndFooter, L"ExportPageHeaderAndFooter")
        KO_FLAG(ExportImages, L"ExportImages")
        KO_FLAG(MaintainRelativeObjectPosition, L"MaintainRelativeObjectPosition")
        KO_FLAG(UseWorksheetFunctionsForSummaries, L"UseWorksheetFunctionsForSummaries")
        KO_FLAG(MaintainColumnAlignment, L"MaintainColumnAlignment")
        KO_FLAG(SimplifyPageHeaders, L"SimplifyPageHeaders")
        KO_FLAG(ShowGroupOutlines, L"ShowGroupOutlines")
    END_KO_MEMBERS()

    STDMETHOD(reserved5)() override { return S_OK; }
    STDMETHOD(reserved4)() override { return S_OK; }
    STDMETHOD(reserved3)() override { return S_OK; }
    STDMETHOD(reserved2)() override { return S_OK; }
    STDMETHOD(reserved1)() override { return S_OK; }

    HRESULT CopyOrCompare(ITVODataOnlyExcelExportFormatOptions* other, VARIANT_BOOL deep, VARIANT_BOOL* equal,
                          int mode) override {
        ATL::CComPtr<ITVODataOnlyExcelExportFormatOptions> held(other);  // alive across its own calls
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_AT(kBadModeLine));
    }
};

TABULON_OBJECT_ENTRY(DataOnlyExcelExportFormatOptions, CDataOnlyExcelExportFormatOptions);
