// The module frame: start-up and shut-down, the entry points, the class factories of the object
// map, and registration.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "atl/atl.h"
#include "norlib500/smartptr.h"
#include "norlib500/swcharstring.h"
#include "objectmap.h"

namespace NorLib500 {
class SResCollection;
}

// The module's type library, VireoRuvozovReportDefModelLib.
inline constexpr GUID kReportDefModelLibId = make_guid("BF40B97D-06EA-4AB1-91DE-18CB29A2B25A");
inline constexpr WORD kReportDefModelLibMajor = 1;
inline constexpr WORD kReportDefModelLibMinor = 0;
inline constexpr LCID kReportDefModelLibLcid = 0x409;
// The type-library version that the class keys record (not the library's own).
inline constexpr wchar_t kClassKeyTypeLibVersion[] = L"13.0";
inline constexpr wchar_t kProgIDPrefix[] = L"VireoRuvozov.";

// The scrambler's table in the module's resource collection: bytes in hexadecimal, blanks
// allowed between them. A missing or malformed text leaves the built-in table in force.
#define IDS_SCRAMBLE_TABLE 2101
inline constexpr size_t kMaxScrambleTableSize = 256;

// Registers and unregisters, after the classes, the type library that the module file carries.
class CTabulonModule : public ATL::CComModule {};

extern CTabulonModule _Module;

// A class's UpdateRegistry: the script of its row of the class table, with its replacements.
#define DECLARE_TABULON_REGISTRY()                                  \
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister) {          \
        return ::UpdateClassRegistry(GetObjectCLSID(), bRegister);  \
    }

HRESULT UpdateClassRegistry(REFCLSID clsid, BOOL bRegister) noexcept;

// Drive and directory of the module's file, with the trailing separator; empty when unknown.
NorLib500::SWCharString GetModuleDirectory(HINSTANCE module);

// The collection "tabulon" opened at attach (empty before attach and after detach).
NorLib500::CSmartRefCountPtr<NorLib500::SResCollection> GetModuleResources();

// The browser compatibility keys, by CLSID text without braces.
void SetActiveXCompatibilityFlags(const wchar_t* clsid) noexcept;
void RemoveActiveXCompatibilityFlags(const wchar_t* clsid) noexcept;
#define TABULON_COUNT_COMPATIBILITY_ENTRY(clsid, coclass) +1
inline constexpr size_t kActiveXCompatibilityCount = 0 TABULON_COMPATIBILITY_LIST(TABULON_COUNT_COMPATIBILITY_ENTRY);
#undef TABULON_COUNT_COMPATIBILITY_ENTRY
extern const wchar_t* const kActiveXCompatibilityList[kActiveXCompatibilityCount];

// Starts the registration tool, silently and without waiting, for the server registered for
// clsid. Answers 1 when it started, 0 when no usable registration was found or nothing started.
int ReRegisterRemainingServer(const CLSID& clsid) noexcept;
// The same for a record of the object map; 0 for a missing record or CLSID.
int ReRegisterRemainingServer(const ATL::_ATL_OBJMAP_ENTRY* record) noexcept;

// One argument quoted so that the command-line rules of ShellExecuteW give it back unchanged.
std::wstring QuoteCommandLineArgument(std::wstring_view argument);
