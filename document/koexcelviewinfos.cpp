/*
 * Enters the view-info collection in the object map; the class itself is header-only.
 */
#include "koexcelviewinfos.h"

#include "objectmap.h"

TABULON_OBJECT_ENTRY(ExcelViewInfos, CKOExcelViewInfos);
