// ITVOObject: the face every class shows whatever its own interface is, so that generic code
// (collections, VARIANT comparison) can clone, copy and compare objects it does not know.
// Declared with the persistence interfaces, from which it takes its IID.
#pragma once

#include "persist.h"
