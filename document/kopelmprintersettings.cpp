/*
 * Copies or compares printer settings through the header's member table; a member without a row
 * takes no part.
 */
#include "kopelmprintersettings.h"

#include "objectmap.h"

HRESULT CKOPelmPrinterSettings::CopyOrCompare(ITVOPelmPrinterSettings* other, VARIANT_BOOL deep, VARIANT_BOOL* equal,
                                              int mode) {
    return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_HERE);
}

TABULON_OBJECT_ENTRY(PelmPrinterSettings, CKOPelmPrinterSettings);
