// How much of an image is cut off on each side (a negative cropping adds that much space), in
// twips; the picture and blob field objects derive their scaling from it.
#include "atl/atl.h"
#include "cloneable.h"
#include "isxmlserializableimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "member_table.h"
#include "objectmap.h"
#include "sax_handler_impl.h"
#include "tabulon.h"

// The croppings as one rectangle: left, top, right, bottom.
struct CPictureFormatData {
    LONG m_LeftCropping = 0;
    LONG m_TopCropping = 0;
    LONG m_RightCropping = 0;
    LONG m_BottomCropping = 0;
};

// No error-info support.
class CPictureFormat
    : public Cloneable<CPictureFormat,
                       ATL::IDispatchImpl<ITVOPictureFormat, &IID_ITVOPictureFormat,
                                          &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVOPictureFormat>,
      public IVOSAXEventHandlerImpl<CPictureFormat>,
      public IVOXmlSerializeImpl<CPictureFormat>,
      public _xml_util::ISXmlSerializableImpl<CPictureFormat>,
      public _xml_util::ISPersistXmlContentReferenceImpl<CPictureFormat, ITVOPictureFormat>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CPictureFormat, &CLSID_PictureFormat>,
      public CPictureFormatData {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(PictureFormat)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CPictureFormat)
        COM_INTERFACE_ENTRY(ITVOPictureFormat)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ISPersistXmlContentReference)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    virtual ~CPictureFormat() = default;

    // Any value is stored, negative ones included. A DOM load gives 0 for a missing cropping; on
    // the SAX path one whose element does not arrive keeps its value.
    BEGIN_KO_MEMBERS(CPictureFormat, ITVOPictureFormat)
        KO_LONG(LeftCropping, LONG, L"LeftCropping")
        KO_LONG(TopCropping, LONG, L"TopCropping")
        KO_LONG(RightCropping, LONG, L"RightCropping")
        KO_LONG(BottomCropping, LONG, L"BottomCropping")
    END_KO_MEMBERS()

    HRESULT CopyOrCompare(ITVOPictureFormat* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_HERE);
    }
};

TABULON_OBJECT_ENTRY(PictureFormat, CPictureFormat);
