// The object map: one record per class of the module, always in the order of the class table
// below, whatever the order in which the linker meets the classes.
//
// A class adds its record with one line in its own source file, at global scope:
//
//     TABULON_OBJECT_ENTRY(Border, CKOBorder);
//
// The first argument is the coclass name of its row, the second the class, which brings the
// creators and the CLSID of CComCoClass and an UpdateRegistry (DECLARE_TABULON_REGISTRY()).
// The record is constant data, so it is in place before any static initialiser runs; the module
// frame builds the map from the rows that have a record at start-up. Rows without a record stay
// out of the map, and their CLSIDs answer CLASS_E_CLASSNOTAVAILABLE like any unknown one (as do
// the coclasses that the type library only describes, which have no row).
#pragma once

#include <cstddef>

#include "atl/atl.h"

// Every class of the module in map order, TABULON_CLASS_TABLE(X) with X(coclass, CLSID, registry
// script, help string), comes from the coclasses of tabulon.idl (idlgen --tables). Script 300
// registers the class key, 301 the class key and the ProgID "VireoRuvozov.<coclass>".
#include "tabulon_classes.h"

// What a class contributes to its row of the object map.
struct TabulonObjectRecord {
    const CLSID& (*pfnGetObjectCLSID)();
    ATL::_ATL_UPDATEREGISTRYFUNC* pfnUpdateRegistry;
    ATL::_ATL_CREATORFUNC* pfnGetClassObject;
    ATL::_ATL_CREATORFUNC* pfnCreateInstance;
    ATL::_ATL_DESCRIPTIONFUNC* pfnGetObjectDescription;
    ATL::_ATL_CATMAPFUNC* pfnGetCategoryMap;
    ATL::_ATL_OBJECTMAINFUNC* pfnObjectMain;
};

// One record name per row; a class defines the one of its row.
#define TABULON_DECLARE_OBJECT_RECORD(coclass, clsid, script, help) \
    extern const TabulonObjectRecord g_tabulonObjectRecord_##coclass __attribute__((visibility("hidden")));
TABULON_CLASS_TABLE(TABULON_DECLARE_OBJECT_RECORD)
#undef TABULON_DECLARE_OBJECT_RECORD

// The sizeof test fails to compile for a name that is not a coclass of the table, which would
// otherwise define a record that no row ever sees.
#define TABULON_OBJECT_ENTRY(coclass, cls)                                                       \
    static_assert(sizeof(g_tabulonObjectRecord_##coclass) == sizeof(TabulonObjectRecord),       \
                  "TABULON_OBJECT_ENTRY: " #coclass " is no coclass of the class table");       \
    constinit const TabulonObjectRecord g_tabulonObjectRecord_##coclass = {                      \
        &cls::GetObjectCLSID,                                                                    \
        &cls::UpdateRegistry,                                                                    \
        &cls::_ClassFactoryCreatorClass::CreateInstance,                                         \
        &cls::_CreatorClass::CreateInstance,                                                     \
        &cls::GetObjectDescription,                                                              \
        &cls::GetCategoryMap,                                                                    \
        &cls::ObjectMain}

// One row of the class table with the record of its class, if the module has it.
struct TabulonClassRow {
    const char* coclass;
    CLSID clsid;
    UINT script;
    const char* helpString;
    const TabulonObjectRecord* record;
};

#define TABULON_COUNT_CLASS_ROW(coclass, clsid, script, help) +1
inline constexpr size_t kTabulonClassCount = 0 TABULON_CLASS_TABLE(TABULON_COUNT_CLASS_ROW);
#undef TABULON_COUNT_CLASS_ROW

// The rows in map order.
const TabulonClassRow* TabulonClassRows() noexcept;
// The row of clsid, or nullptr.
const TabulonClassRow* FindTabulonClassRow(REFCLSID clsid) noexcept;

// The map handed to the module: the records present, in row order, closed by an empty record.
extern ATL::_ATL_OBJMAP_ENTRY ObjectMap[kTabulonClassCount + 1];
// Fills ObjectMap from the rows; run once by the frame's start-up, before the module is
// initialised. A record whose class answers another CLSID than its row is left out.
void FillObjectMap() noexcept;
