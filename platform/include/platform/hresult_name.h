// HRESULTs named for the people who read a program's messages.
#pragma once

#include <string>

#include "platform/types.h"

// The symbolic name of a code that the platform defines ("S_FALSE", "E_POINTER",
// "DISP_E_BADINDEX", "XML_E_UNCLOSED_ELEMENT"; "HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)" for a
// Win32 code without a name of its own), NULL for any other code.
STDAPI_(LPCSTR) PlatformHresultName(HRESULT hr);

// One line for a person: the code in hex, its name when known, then after a colon `detail` when
// given, else, for a failure, the system's message (FormatMessageW) when there is one:
//   0x8002801C TYPE_E_REGISTRYACCESS: The registry could not be accessed.
//   0x80040E09 XML_E_UNCLOSED_ELEMENT: line 1, column 34: The text ends before ...
//   0x00000001 S_FALSE
PLATFORM_API std::string DescribeHresult(HRESULT hr, const std::string& detail = {});
