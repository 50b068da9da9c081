// The two suppression settings of a text object: the object is left out when its data repeat
// those shown before it, and the blank lines that empty embedded fields leave are dropped. The
// text object and the field heading object create one on first get.
#include "accessors.h"
#include "atl/atl.h"
#include "cloneable.h"
#include "isxmlserializableimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "member_table.h"
#include "objectmap.h"
#include "sax_handler_impl.h"
#include "tabulon.h"

namespace {
// The line that a bad CopyOrCompare mode is reported with.
constexpr int kBadModeLine = 65;
}  // namespace

struct CTextObjectFormatData {
    // Kept as given: a stored 1 is answered as 1.
    VARIANT_BOOL m_EnableSuppressIfDuplicated = VARIANT_FALSE;
    VARIANT_BOOL m_EnableSuppressEmbedBlankLines = VARIANT_FALSE;
};

class CTextObjectFormat
    : public Cloneable<CTextObjectFormat,
                       ATL::IDispatchImpl<ITVOTextObjectFormat, &IID_ITVOTextObjectFormat,
                                          &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVOTextObjectFormat>,
      public IVOSAXEventHandlerImpl<CTextObjectFormat>,
      public IVOXmlSerializeImpl<CTextObjectFormat>,
      public _xml_util::ISXmlSerializableImpl<CTextObjectFormat>,
      public _xml_util::ISPersistXmlContentReferenceImpl<CTextObjectFormat, ITVOTextObjectFormat>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CTextObjectFormat, &CLSID_TextObjectFormat>,
      public CTextObjectFormatData {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(TextObjectFormat)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CTextObjectFormat)
        COM_INTERFACE_ENTRY(ITVOTextObjectFormat)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ISPersistXmlContentReference)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    // The elements are the property names without "Enable". A copy hands over VARIANT_TRUE or
    // VARIANT_FALSE, a compare takes any non-zero value as true; a missing element loads false.
    BEGIN_KO_MEMBERS(CTextObjectFormat, ITVOTextObjectFormat)
        KO_VBOOL(EnableSuppressIfDuplicated, L"SuppressIfDuplicated")
        KO_VBOOL(EnableSuppressEmbedBlankLines, L"SuppressEmbedBlankLines")
    END_KO_MEMBERS()

    virtual ~CTextObjectFormat() = default;

    HRESULT CopyOrCompare(ITVOTextObjectFormat* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_AT(kBadModeLine));
    }
};

TABULON_OBJECT_ENTRY(TextObjectFormat, CTextObjectFormat);
