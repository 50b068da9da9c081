// The utility library: strings, messages, resources, assertions, tracing, number parsing.
#pragma once

#include "norlib500/numbers.h"
#include "norlib500/sassert.h"
#include "norlib500/smartptr.h"
#include "norlib500/sresmanager.h"
#include "norlib500/sresstring.h"
#include "norlib500/strace.h"
#include "norlib500/swcharstring.h"
