// The whole layer.
#pragma once

#include "atl/combstr.h"
#include "atl/comobject.h"
#include "atl/comptr.h"
#include "atl/comvariant.h"
#include "atl/dispatch.h"
#include "atl/enumerator.h"
#include "atl/module.h"
#include "atl/objroot.h"
#include "atl/registrar.h"
#include "atl/threading.h"
