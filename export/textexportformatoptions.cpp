// The options of the text and tab-separated text exports: lines per page (0: no pagination) and
// characters per inch. Not page-based: it carries no page range.
#include "atl/atl.h"
#include "cloneable.h"
#include "isxmlserializableimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "objectmap.h"
#include "sax_handler_impl.h"
#include "tabulon.h"

namespace {
// The line that reports of a bad CopyOrCompare mode have always named for this class.
constexpr int kBadModeLine = 52;
}  // namespace

struct CTextExportFormatOptionsData {
    LONG m_LinesPerPage = 60;
    LONG m_CharactersPerInch = 12;
};

class CTextExportFormatOptions
    : public Cloneable<CTextExportFormatOptions,
                       ATL::IDispatchImpl<ITVOTextExportFormatOptions, &IID_ITVOTextExportFormatOptions,
                                          &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVOTextExportFormatOptions>,
      public IVOSAXEventHandlerImpl<CTextExportFormatOptions>,
      public IVOXmlSerializeImpl<CTextExportFormatOptions>,
      public _xml_util::ISXmlSerializableImpl<CTextExportFormatOptions>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CTextExportFormatOptions, &CLSID_TextExportFormatOptions>,
      public CTextExportFormatOptionsData {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(TextExportFormatOptions)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CTextExportFormatOptions)
        COM_INTERFACE_ENTRY(ITVOTextExportFormatOptions)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY(IVOXmlSerialize)
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    virtual ~CTextExportFormatOptions() = default;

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
