// The options of a paginated text export: the page range, the minimum lines per page, characters
// and lines per inch, the character set of the output, how the page areas are exported and
// whether a form feed character is inserted.
#include "enum_tag_maps.h"
#include "itvopagebasedexportformatoptionsimpl.h"
#include "objectmap.h"

namespace {
// The line that reports of a bad CopyOrCompare mode have always named for this class.
constexpr int kBadModeLine = 22;
}  // namespace

struct CPaginatedTextExportFormatOptionsData {
    LONG m_MinimumLinesPerPage = 0;
    LONG m_CharactersPerInch = 12;
    LONG m_LinesPerInch = 0;
    VoExportCharsetTypeEnum m_ExportCharsetType = voExportCharsetTypeUTF16LE;
    VoPageAreaExportTypeEnum m_PageAreaExportType = voPageAreaExportTypeAsInReport;
    bool m_InsertFromFeedCharacter = false;
};

class CPaginatedTextExportFormatOptions
    : public KOPageBasedExportFormatOptions<CPaginatedTextExportFormatOptions, ITVOPaginatedTextExportFormatOptions,
                                            &CLSID_PaginatedTextExportFormatOptions>,
      public CPaginatedTextExportFormatOptionsData {
public:
    DECLARE_KO_CLASS_NAME(PaginatedTextExportFormatOptions)

    // The SAX path carries the page range too, as every page-based class's does (a text without
    // it loads as before). Copies and comparisons take the lines per inch before the characters
    // per inch; a DOM load keeps an enum whose tag is missing or unknown.
    BEGIN_KO_MEMBERS(CPaginatedTextExportFormatOptions, ITVOPaginatedTextExportFormatOptions)
        KO_BASE_PART(ITVOPageBasedExportFormatOptionsImpl<ITVOPaginatedTextExportFormatOptions>)
        KO_LONG(MinimumLinesPerPage, LONG, L"MinimumLinesPerPage")
        KO_LONG(CharactersPerInch, LONG, L"CharactersPerInch", KONoCopy)
        KO_LONG(LinesPerInch, LONG, L"LinesPerInch")
        KO_LONG_ROW(CharactersPerInch, nullptr, KOSaxName{nullptr})
        KO_ENUM(ExportCharsetType, VoExportCharsetTypeEnum, _xml_util::CExportCharsetTypeEnumTagMap,
                L"ExportCharsetType")
        KO_ENUM(PageAreaExportType, VoPageAreaExportTypeEnum, _xml_util::CPageAreaExportTypeEnumTagMap,
                L"PageAreaExportType")
        KO_FLAG(InsertFromFeedCharacter, L"InsertFromFeedCharacter")
    END_KO_MEMBERS()

    DECLARE_KO_PAGE_BASED_COPY_OR_COMPARE(ITVOPaginatedTextExportFormatOptions, KO_AT(kBadModeLine))
};

TABULON_OBJECT_ENTRY(PaginatedTextExportFormatOptions, CPaginatedTextExportFormatOptions);
