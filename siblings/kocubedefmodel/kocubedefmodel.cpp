// The cube-definition model library: the cube view document.
#include "accessors.h"
#include "kocubedefmodel.h"
#include "siblingmodule.h"

namespace {

class CCubeViewDocument
    : public Cloneable<CCubeViewDocument,
                       ::ATL::IDispatchImpl<ITVOCubeViewDocument, &IID_ITVOCubeViewDocument,
                                            &LIBID_VireoRuvozovCubeDefModelLib, 1, 0>,
                       ITVOCubeViewDocument>,
      public ISXmlSerializableImpl<CCubeViewDocument>,
      public IVOXmlSerializeImpl<CCubeViewDocument>,
      public IVOSAXEventHandlerImpl<CCubeViewDocument>,
      public ::ATL::CComObjectRootEx<::ATL::CComMultiThreadModel>,
      public ::ATL::CComCoClass<CCubeViewDocument, &CLSID_CubeViewDocument> {
public:
    DECLARE_SIBLING_CLASS(CubeViewDocument)
    BEGIN_COM_MAP(CCubeViewDocument)
        COM_INTERFACE_ENTRY(ITVOCubeViewDocument)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(IVOXmlSerialize)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    BEGIN_SAX_ELEMENT_MAP(CCubeViewDocument)
    END_SAX_ELEMENT_MAP()

    HRESULT CopyOrCompare(ITVOCubeViewDocument* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        CopyOrCompareMembers<ITVOCubeViewDocument> members(other, deep, equal, mode, KO_HERE);
        return members.Result();
    }

    void ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
        if (!load) _xml_util::WriteVersionAttribute(element, context, _xml_util::kCurrentVersion);
    }
};

BEGIN_OBJECT_MAP(ObjectMap)
    OBJECT_ENTRY(CLSID_CubeViewDocument, CCubeViewDocument)
END_OBJECT_MAP()

}  // namespace

DEFINE_SIBLING_MODULE(ObjectMap, LIBID_VireoRuvozovCubeDefModelLib)
