/*
 * Copies or compares page margins through the member table in the header and enters the class in
 * the object map.
 */
#include "kopagemargins.h"

#include "condition_formula_member.h"
#include "copyorcompare.h"
#include "objectmap.h"
#include "xml_dom_objects.h"
#include "xml_dom_values.h"
#include "xml_names.h"

HRESULT CKOPageMargins::CopyOrCompare(ITVOPageMargins* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) {
    return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_HERE);
}

TABULON_OBJECT_ENTRY(PageMargins, CKOPageMargins);
