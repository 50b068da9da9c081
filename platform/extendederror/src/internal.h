// Shared by the library and the module build; hidden, so neither copy binds to the other.
#pragma once

#include "extendederror/extendederror.h"

namespace exterr {
HRESULT createObject(REFIID riid, void** ppv);
LONG objectCount();
}  // namespace exterr
