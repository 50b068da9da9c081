// The options of the text and tab-separated text exports: lines per page (0: no pagination) and
// characters per inch. Not page-based: it carries no page range.
#include "koexportformatoptions.h"
#include "objectmap.h"

namespace {
// The line that reports of a bad CopyOrCompare mode have always named for this class.
constexpr int kBadModeLine = 52;
}  // namespace

struct CTextExportFormatOptionsData {
    LONG m_LinesPerPage = 60;
    LONG m_CharactersPerInch = 12;
};

class CTextExportFormatOptions
    : public KOExportFormatOptions<CTextExportFormatOptions, ITVOTextExportFormatOptions,
                                   &CLSID_TextExportFormatOptions>,
      public CTextExportFormatOptionsData {
public:
    DECLARE_KO_CLASS_NAME(TextExportFormatOptions)

    // Neither value is checked. A DOM load without an element sets it to 0, not to its default.
    BEGIN_KO_MEMBERS(CTextExportFormatOptions, ITVOTextExportFormatOptions)
        KO_LONG(LinesPerPage, LONG, L"LinesPerPage")
        KO_LONG(CharactersPerInch, LONG, L"CharactersPerInch")
    END_KO_MEMBERS()

    STDMETHOD(reserved3)() override { return S_OK; }
    STDMETHOD(reserved2)() override { return S_OK; }
    STDMETHOD(reserved1)() override { return S_OK; }

    // Other is used as it was passed, without a query, and kept alive across its own calls.
    HRESULT CopyOrCompare(ITVOTextExportFormatOptions* other, VARIANT_BOOL deep, VARIANT_BOOL* equal,
                          int mode) override {
        ATL::CComPtr<ITVOTextExportFormatOptions> held(other);
        return KOCopyOrCompareMembers(*this, held.p, deep, equal, mode, KO_AT(kBadModeLine));
    }
};

TABULON_OBJECT_ENTRY(TextExportFormatOptions, CTextExportFormatOptions);
