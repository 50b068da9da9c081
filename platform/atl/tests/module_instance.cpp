// The module object of the test program.
#include "atl/atl.h"

ATL::CComModule _Module;
