// The common object model library: the storage object.
#include "commonobjmodel.h"
#include "siblingmodule.h"

namespace {

SIBLING_PLAIN_CLASS(CStorageObject, StorageObject, ITVOStorageObject, LIBID_VireoRuvozovCommonObjModelLib)

BEGIN_OBJECT_MAP(ObjectMap)
    OBJECT_ENTRY(CLSID_StorageObject, CStorageObject)
END_OBJECT_MAP()

}  // namespace

DEFINE_SIBLING_MODULE(ObjectMap, LIBID_VireoRuvozovCommonObjModelLib)
