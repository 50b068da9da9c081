// The options of an export to a report file: the page range and whether the records that are not
// selected are left out of the file.
#include "itvopagebasedexportformatoptionsimpl.h"
#include "objectmap.h"

namespace {
// The line that reports of a bad CopyOrCompare mode have always named for this class.
constexpr int kBadModeLine = 52;
}  // namespace

struct CRPTExportFormatOptionsData {
    bool m_DiscardUnselectedRecords = false;
};

class CRPTExportFormatOptions
    : public KOPageBasedExportFormatOptions<CRPTExportFormatOptions, ITVORPTExportFormatOptions,
                                            &CLSID_RPTExportFormatOptions>,
      public CRPTExportFormatOptionsData {
public:
    DECLARE_KO_CLASS_NAME(RPTExportFormatOptions)

    BEGIN_KO_MEMBERS(CRPTExportFormatOptions, ITVORPTExportFormatOptions)
        KO_BASE_PART(ITVOPageBasedExportFormatOptionsImpl<ITVORPTExportFormatOptions>)
        // Saved under a name of its own, not the property's.
        KO_FLAG(DiscardUnselectedRecords, L"Discard")
    END_KO_MEMBERS()

    DECLARE_KO_PAGE_BASED_RESERVED_AFTER_ONE_FLAG()

    DECLARE_KO_PAGE_BASED_COPY_OR_COMPARE(ITVORPTExportFormatOptions, KO_AT(kBadModeLine))
};

TABULON_OBJECT_ENTRY(RPTExportFormatOptions, CRPTExportFormatOptions);
