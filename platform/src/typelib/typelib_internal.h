// Shared by the type-library sources of the platform; not part of its interface.
#pragma once

#include <string>

#include "platform/typelib.h"

namespace platform::typelib {

// The interface view of a dual interface of the same library: index | this bit.
inline constexpr HREFTYPE kHrefInterfaceView = 0x20000000u;

// Member names compare without regard to ASCII case; identifiers of type libraries are ASCII.
bool names_equal(const wchar_t* a, const wchar_t* b);

// Builds the VARIANT of a [defaultvalue] (VT_BSTR values are allocated).
HRESULT default_to_variant(const TypeLibDefaultValue& dv, VARIANT* out);

// "maj.min" in hexadecimal, as the TypeLib registry keys name versions.
std::wstring version_text(WORD major, WORD minor);

// A library object over an announced record; `module` is released with the last reference.
HRESULT make_typelib(const TypeLibRecord* rec, HMODULE module, ITypeLib** out);
// The best announced record for a LIBID and version: same major, highest minor not below `minor`.
const TypeLibRecord* find_announced(const GUID& libid, WORD major, WORD minor);
// Loads the library of the module at `path`; `want` (may be NULL) picks one of several libraries.
HRESULT load_from_path(LPCOLESTR path, const GUID* want, ITypeLib** out);

}  // namespace platform::typelib
