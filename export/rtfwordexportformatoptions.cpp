// The options of an export to Word or to RTF: the page range alone.
#include "itvopagebasedexportformatoptionsimpl.h"
#include "objectmap.h"

namespace {
// The line that reports of a bad CopyOrCompare mode have always named for this class.
constexpr int kBadModeLine = 51;
}  // namespace

class CRTFWordExportFormatOptions
    : public KOPageBasedExportFormatOptions<CRTFWordExportFormatOptions, ITVORTFWordExportFormatOptions,
                                            &CLSID_RTFWordExportFormatOptions> {
public:
    DECLARE_KO_CLASS_NAME(RTFWordExportFormatOptions)

    BEGIN_KO_MEMBERS(CRTFWordExportFormatOptions, ITVORTFWordExportFormatOptions)
        KO_BASE_PART(ITVOPageBasedExportFormatOptionsImpl<ITVORTFWordExportFormatOptions>)
    END_KO_MEMBERS()

    DECLARE_KO_PAGE_BASED_COPY_OR_COMPARE(ITVORTFWordExportFormatOptions, KO_AT(kBadModeLine))
};

TABULON_OBJECT_ENTRY(RTFWordExportFormatOptions, CRTFWordExportFormatOptions);
