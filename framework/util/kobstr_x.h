// String equality as CopyOrCompare uses it: a NULL string equals an empty one.
#pragma once

#include "platform/types.h"

enum KOCompareBstrOptions { caseSensitive = 0, caseInsensitive = 1 };

// Compares up to the first NUL of each string; any option but caseSensitive ignores case
// (after an assertion for options that are neither).
bool CompareBstr(const wchar_t* a, const wchar_t* b, int options);
