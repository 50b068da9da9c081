// The common object model library: the storage object, which keeps what it stores as one text
// (picture data, a chart template, a spreadsheet).
#include "commonobjmodel.h"
#include "siblingmodule.h"

namespace {

class CStorageObject
    : public CSiblingObject<CStorageObject,
                            ::ATL::IDispatchImpl<ITVOStorageObject, &IID_ITVOStorageObject,
                                                 &LIBID_VireoRuvozovCommonObjModelLib, 1, 0>,
                            ITVOStorageObject, &CLSID_StorageObject> {
public:
    DECLARE_SIBLING_CLASS(StorageObject)
    SIBLING_COM_MAP(CStorageObject, ITVOStorageObject)
    BEGIN_KO_MEMBERS(CStorageObject, ITVOStorageObject)
        KO_STRING(Contents, L"Contents")
    END_KO_MEMBERS()
    SIBLING_MEMBERWISE_COPY_OR_COMPARE(ITVOStorageObject)

private:
    ::ATL::CComBSTR m_Contents;
};

BEGIN_OBJECT_MAP(ObjectMap)
    OBJECT_ENTRY(CLSID_StorageObject, CStorageObject)
END_OBJECT_MAP()

}  // namespace

DEFINE_SIBLING_MODULE(ObjectMap, LIBID_VireoRuvozovCommonObjModelLib)
