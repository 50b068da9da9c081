// The cube-definition model library: the cube view document.
#include "kocubedefmodel.h"
#include "siblingmodule.h"

namespace {

SIBLING_PLAIN_CLASS(CCubeViewDocument, CubeViewDocument, ITVOCubeViewDocument, LIBID_VireoRuvozovCubeDefModelLib)

BEGIN_OBJECT_MAP(ObjectMap)
    OBJECT_ENTRY(CLSID_CubeViewDocument, CCubeViewDocument)
END_OBJECT_MAP()

}  // namespace

DEFINE_SIBLING_MODULE(ObjectMap, LIBID_VireoRuvozovCubeDefModelLib)
