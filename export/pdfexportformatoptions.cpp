// The options of an export to PDF: the page range, whether bookmarks are made from the group tree
// and whether the document prints when it is opened.
#include "itvopagebasedexportformatoptionsimpl.h"
#include "objectmap.h"

namespace {
// The line that reports of a bad CopyOrCompare mode have always named for this class.
constexpr int kBadModeLine = 54;
}  // namespace

struct CPDFExportFormatOptionsData {
    bool m_CreateBookmarksFromGroupTree = false;
    bool m_PrintOnLoad = false;
};

class CPDFExportFormatOptions
    : public KOPageBasedExportFormatOptions<CPDFExportFormatOptions, ITVOPDFExportFormatOptions,
                                            &CLSID_PDFExportFormatOptions>,
      public CPDFExportFormatOptionsData {
public:
    DECLARE_KO_CLASS_NAME(PDFExportFormatOptions)

    BEGIN_KO_MEMBERS(CPDFExportFormatOptions, ITVOPDFExportFormatOptions)
        KO_BASE_PART(ITVOPageBasedExportFormatOptionsImpl<ITVOPDFExportFormatOptions>)
        KO_FLAG(CreateBookmarksFromGroupTree, L"CreateBookmarksFromGroupTree")
        KO_FLAG(PrintOnLoad, L"PrintOnLoad")
    END_KO_MEMBERS()

    DECLARE_KO_PAGE_BASED_COPY_OR_COMPARE(ITVOPDFExportFormatOptions, KO_AT(kBadModeLine))
};

TABULON_OBJECT_ENTRY(PDFExportFormatOptions, CPDFExportFormatOptions);
