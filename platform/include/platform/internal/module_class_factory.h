// Private between COM activation and the modules built on our ATL. Asked for this IID, a module's
// DllGetClassObject answers the class factory it keeps for as long as it stays loaded, without a
// reference and with the module locked once for the caller, who unlocks it with
// LockServer(FALSE) when done. A creation then costs no AddRef and Release of the factory, and
// the module's count changes once each way instead of twice. Not for clients.
#pragma once

#include "platform/types.h"

inline constexpr IID IID_PlatformModuleClassFactory = make_guid("E12F5359-AEC9-4004-8B6F-AD6006C6A03B");
