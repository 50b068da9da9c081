// Assertions: callers ask ShouldAssert and then report through SAssert; execution goes on.
#pragma once

#include "norlib500/config.h"

namespace NorLib500 {

using AssertHook = void (*)(const char* file, int line, const char* expression);

// Whether assertions are reported at all (true unless switched off).
NORLIB_API bool ShouldAssert();
NORLIB_API bool SetAssertEnabled(bool enabled);  // answers the previous setting

// Hands the assertion to the hook; without one writes a line on stderr.
NORLIB_API void SAssert(const char* file, int line, const char* expression);
// Installs a hook (NULL restores the stderr line) and answers the previous one.
NORLIB_API AssertHook SetAssertHook(AssertHook hook);

}  // namespace NorLib500
