// The options of an export to editable RTF: the page range and whether a page break follows
// every exported report page.
#include "itvopagebasedexportformatoptionsimpl.h"
#include "objectmap.h"

namespace {
// The line that reports of a bad CopyOrCompare mode have always named for this class.
constexpr int kBadModeLine = 52;
}  // namespace

struct CEditableRTFExportFormatOptionsData {
    bool m_InsertPageBreaks = false;
};

class CEditableRTFExportFormatOptions
    : public KOPageBasedExportFormatOptions<CEditableRTFExportFormatOptions, ITVOEditableRTFExportFormatOptions,
                                            &CLSID_EditableRTFExportFormatOptions>,
      public CEditableRTFExportFormatOptionsData {
public:
    DECLARE_KO_CLASS_NAME(EditableRTFExportFormatOptions)

    BEGIN_KO_MEMBERS(CEditableRTFExportFormatOptions, ITVOEditableRTFExportFormatOptions)
        KO_BASE_PART(ITVOPageBasedExportFormatOptionsImpl<ITVOEditableRTFExportFormatOptions>)
        KO_FLAG(InsertPageBreaks, L"InsertPageBreaks")
    END_KO_MEMBERS()

    DECLARE_KO_PAGE_BASED_RESERVED_AFTER_ONE_FLAG()

    DECLARE_KO_PAGE_BASED_COPY_OR_COMPARE(ITVOEditableRTFExportFormatOptions, KO_AT(kBadModeLine))
};

TABULON_OBJECT_ENTRY(EditableRTFExportFormatOptions, CEditableRTFExportFormatOptions);
