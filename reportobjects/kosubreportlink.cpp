// One link between a subreport and its main report: a main-report field, a subreport field and
// the subreport parameter the link feeds. Names only: nothing here checks or resolves them.
#include "atl/atl.h"
#include "cloneable.h"
#include "isxmlserializableimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "member_table.h"
#include "objectmap.h"
#include "sax_handler_impl.h"
#include "source_line.h"
#include "supporterrorinfo.h"
#include "tabulon.h"

namespace {
// The line that reports of a bad CopyOrCompare mode have always named for this class.
constexpr int kBadModeLine = 57;
}  // namespace

struct CKOSubreportLinkProperties {
    ATL::CComBSTR m_MainReportFieldName;
    ATL::CComBSTR m_SubreportFieldName;
    ATL::CComBSTR m_LinkedParameterName;
};

class CKOSubreportLink
    : public KOSupportErrorInfoImpl<&IID_ITVOSubreportLink>,
      public Cloneable<CKOSubreportLink,
                       ATL::IDispatchImpl<ITVOSubreportLink, &IID_ITVOSubreportLink,
                                          &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVOSubreportLink>,
      public IVOSAXEventHandlerImpl<CKOSubreportLink>,
      public IVOXmlSerializeImpl<CKOSubreportLink>,
      public _xml_util::ISXmlSerializableImpl<CKOSubreportLink>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CKOSubreportLink, &CLSID_SubreportLink>,
      public CKOSubreportLinkProperties {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(SubreportLink)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CKOSubreportLink)
        COM_INTERFACE_ENTRY(ITVOSubreportLink)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    // The linked parameter is "LinkedPName" on the DOM path and "LinkedParameterName" on the
    // SAX path; each path reads only its own name, so it does not survive a crossing.
    BEGIN_KO_MEMBERS(CKOSubreportLink, ITVOSubreportLink)
        KO_STRING(MainReportFieldName, L"MainReportFieldName")
        KO_STRING(SubreportFieldName, L"SubreportFieldName")
        KO_STRING(LinkedParameterName, L"LinkedPName", KOSaxName{L"LinkedParameterName"})
    END_KO_MEMBERS()

    HRESULT CopyOrCompare(ITVOSubreportLink* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_AT(kBadModeLine));
    }

    virtual ~CKOSubreportLink() = default;
};

TABULON_OBJECT_ENTRY(SubreportLink, CKOSubreportLink);
