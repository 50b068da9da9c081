/*
 * Binds the name Sections to its collection class through the object-entry macro.
 */
#include "tvosections.h"

#include "objectmap.h"

TABULON_OBJECT_ENTRY(Sections, CTVOSections);
