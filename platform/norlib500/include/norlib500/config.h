// Export marker of the utility library; everything else in it is hidden.
#pragma once

#include "platform/types.h"

#define NORLIB_API __attribute__((visibility("default")))
