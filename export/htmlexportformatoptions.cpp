// The options of an export to HTML: the page range, the base file of the output, and whether the
// pages are separate and a page navigator is added.
#include "itvopagebasedexportformatoptionsimpl.h"
#include "objectmap.h"

namespace {
// The line that reports of a bad CopyOrCompare mode have always named for this class.
constexpr int kBadModeLine = 55;
}  // namespace

struct CHTMLExportFormatOptionsData {
    ATL::CComBSTR m_BaseFile;  // NULL until set
    bool m_SeparatePages = false;
    bool m_PageNavigator = false;
};

class CHTMLExportFormatOptions
    : public KOPageBasedExportFormatOptions<CHTMLExportFormatOptions, ITVOHTMLExportFormatOptions,
                                            &CLSID_HTMLExportFormatOptions>,
      public CHTMLExportFormatOptionsData {
public:
    DECLARE_KO_CLASS_NAME(HTMLExportFormatOptions)

    // A DOM load without "BaseFile" leaves an empty string, not NULL; NULL and empty compare equal.
    BEGIN_KO_MEMBERS(CHTMLExportFormatOptions, ITVOHTMLExportFormatOptions)
        KO_BASE_PART(ITVOPageBasedExportFormatOptionsImpl<ITVOHTMLExportFormatOptions>)
        KO_STRING(BaseFile, L"BaseFile")
        KO_FLAG(SeparatePages, L"SeparatePages")
        KO_FLAG(PageNavigator, L"PageNavigator")
    END_KO_MEMBERS()

    DECLARE_KO_PAGE_BASED_COPY_OR_COMPARE(ITVOHTMLExportFormatOptions, KO_AT(kBadModeLine))
};

TABULON_OBJECT_ENTRY(HTMLExportFormatOptions, CHTMLExportFormatOptions);
