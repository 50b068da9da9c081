// The module's assertion: asks the utility library whether to report, then reports the source
// file, line and expression text; execution always goes on.
#pragma once

#include "norlib500/sassert.h"
#include "source_line.h"

#define KO_ASSERT(expr)                                                     \
    do {                                                                    \
        if (::NorLib500::ShouldAssert() && !(expr))                         \
            ::NorLib500::SAssert(KO_HERE, #expr);                           \
    } while (0)
