/*
 * Enters the collection of report objects into the object map.
 */
#include "koreportobjects.h"

#include "objectmap.h"

TABULON_OBJECT_ENTRY(ReportObjects, CKOReportObjects);
