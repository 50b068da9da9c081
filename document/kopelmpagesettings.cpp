/*
 * Copies or compares page settings through the header's member table and enters the class in the
 * object map.
 */
#include "kopelmpagesettings.h"

#include "objectmap.h"

HRESULT CKOPelmPageSettings::CopyOrCompare(ITVOPelmPageSettings* other, VARIANT_BOOL deep, VARIANT_BOOL* equal,
                                           int mode) {
    return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_HERE);
}

TABULON_OBJECT_ENTRY(PelmPageSettings, CKOPelmPageSettings);
