// What the test module exports beyond the server's entry points, so that the tests can look at
// the frame from inside. The tests find them with GetProcAddress; the names are the types'
// names without "Fn".
#pragma once

#include <cstddef>

#include "platform/oleauto.h"

extern "C" {
// VariantUtil::StringToFieldValue(VT_BOOL, text, lcid) inside the module.
using TabulonTestParseBoolFn = HRESULT (*)(const wchar_t* text, LCID lcid, VARIANT_BOOL* value);
// The scrambler's table in force; builtIn tells whether it is the built-in one.
using TabulonTestScrambleTableFn = size_t (*)(const unsigned char** bytes, BOOL* builtIn);
// ReRegisterRemainingServer for the first record of the object map.
using TabulonTestReRegisterRemainingServerFn = int (*)();
// Entry i of the compatibility list, NULL past its end.
using TabulonTestCompatibilityEntryFn = const wchar_t* (*)(UINT index);
// The CLSID of record i of the object map, NULL at its closing record.
using TabulonTestObjectMapEntryFn = const CLSID* (*)(UINT index);
// The module named as the source of errors (g_hKOModuleInstance).
using TabulonTestErrorModuleFn = HINSTANCE (*)();
// The file of the collection that the module holds, as a new string; NULL when it holds none.
using TabulonTestResourcesFn = BSTR (*)();
// The argument as the frame quotes it for the registration tool.
using TabulonTestQuoteFn = BSTR (*)(const wchar_t* argument);
// The class of an XML type name through the class lookup that the frame installs for DOM loads;
// FALSE when none is installed or it knows no such class.
using TabulonTestXmlClassLookupFn = BOOL (*)(const wchar_t* typeName, CLSID* clsid);
}
