/*
 * Binds the name Areas to its collection class through the object-entry macro.
 */
#include "tvoareas.h"

#include "objectmap.h"

TABULON_OBJECT_ENTRY(Areas, CTVOAreas);
