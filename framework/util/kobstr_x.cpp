/*
 * Compares two strings by settling the pointers first: two NULLs are equal at once, so each later
 * dereference meets a non-NULL string.
 */
#include "kobstr_x.h"

#include <cwchar>

#include "koassert_x.h"
#include "norlib500/swcharstring.h"

bool CompareBstr(const wchar_t* a, const wchar_t* b, int options) {
    KO_ASSERT(options == caseSensitive || options == caseInsensitive);
    if (a == b) return true;
    if (!a) return *b == 0;
    if (!b) return *a == 0;
    if (options == caseSensitive) return std::wcscmp(a, b) == 0;
    return NorLib500::CompareNoCase(a, b) == 0;
}
