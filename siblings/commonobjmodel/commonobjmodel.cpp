// The common object model library: the storage object.
#include "accessors.h"
#include "commonobjmodel.h"
#include "siblingmodule.h"

namespace {

class CStorageObject
    : public Cloneable<CStorageObject,
                       ::ATL::IDispatchImpl<ITVOStorageObject, &IID_ITVOStorageObject,
                                            &LIBID_VireoRuvozovCommonObjModelLib, 1, 0>,
                       ITVOStorageObject>,
      public ISXmlSerializableImpl<CStorageObject>,
      public IVOXmlSerializeImpl<CStorageObject>,
      public IVOSAXEventHandlerImpl<CStorageObject>,
      public ::ATL::CComObjectRootEx<::ATL::CComMultiThreadModel>,
      public ::ATL::CComCoClass<CStorageObject, &CLSID_StorageObject> {
public:
    DECLARE_SIBLING_CLASS(StorageObject)
    BEGIN_COM_MAP(CStorageObject)
        COM_INTERFACE_ENTRY(ITVOStorageObject)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(IVOXmlSerialize)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    BEGIN_SAX_ELEMENT_MAP(CStorageObject)
    END_SAX_ELEMENT_MAP()

    HRESULT CopyOrCompare(ITVOStorageObject* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        CopyOrCompareMembers<ITVOStorageObject> members(other, deep, equal, mode, KO_HERE);
        return members.Result();
    }

    void ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
        if (!load) _xml_util::WriteVersionAttribute(element, context, _xml_util::kCurrentVersion);
    }
};

BEGIN_OBJECT_MAP(ObjectMap)
    OBJECT_ENTRY(CLSID_StorageObject, CStorageObject)
END_OBJECT_MAP()

}  // namespace

DEFINE_SIBLING_MODULE(ObjectMap, LIBID_VireoRuvozovCommonObjModelLib)
