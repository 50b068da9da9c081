/*
 * Joins the fixed class table with the records that classes define in their own sources, and packs
 * the rows that have one into ObjectMap. The join rests on weak references: a record that nobody
 * defines gives its row a null pointer. FillObjectMap has to run before the module object reads
 * the map, which holds empty records until then.
 */
#include "objectmap.h"

#include "koassert_x.h"

// A record that no class defines resolves to a null address, so a row knows whether the module
// has its class without depending on which sources were linked, or in which order.
#define TABULON_WEAK_OBJECT_RECORD(coclass, clsid, script, help) \
    extern const TabulonObjectRecord g_tabulonObjectRecord_##coclass __attribute__((weak));
TABULON_CLASS_TABLE(TABULON_WEAK_OBJECT_RECORD)
#undef TABULON_WEAK_OBJECT_RECORD

namespace {

#define TABULON_CLASS_ROW(coclass, clsid, script, help) \
    {#coclass, make_guid(clsid), script, help, &g_tabulonObjectRecord_##coclass},
const TabulonClassRow kClassRows[] = {TABULON_CLASS_TABLE(TABULON_CLASS_ROW)};
#undef TABULON_CLASS_ROW


}  // namespace

ATL::_ATL_OBJMAP_ENTRY ObjectMap[kTabulonClassCount + 1] = {};

const TabulonClassRow* TabulonClassRows() noexcept { return kClassRows; }

const TabulonClassRow* FindTabulonClassRow(REFCLSID clsid) noexcept {
    for (const TabulonClassRow& row : kClassRows)
        if (row.clsid == clsid) return &row;
    return nullptr;
}

void FillObjectMap() noexcept {
    size_t n = 0;
    for (const TabulonClassRow& row : kClassRows) {
        const TabulonObjectRecord* record = row.record;
        if (!record) continue;
        if (record->pfnGetObjectCLSID() != row.clsid) {
            KO_ASSERT(record->pfnGetObjectCLSID() == row.clsid);
            continue;
        }
        // n moves on only for an accepted row, so the map has no gaps: records for rows 0, 2 and 5
        // land in entries 0, 1 and 2.
        ObjectMap[n++] = {&row.clsid,
                          record->pfnUpdateRegistry,
                          record->pfnGetClassObject,
                          record->pfnCreateInstance,
                          nullptr,
                          0,
                          record->pfnGetObjectDescription,
                          record->pfnGetCategoryMap,
                          record->pfnObjectMain};
    }
    // Runs through the extra last entry, so the map stays closed even when every row has a record.
    for (; n <= kTabulonClassCount; ++n) ObjectMap[n] = {};
}
