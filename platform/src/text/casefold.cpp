// Case mapping fixed by this platform, the same under every locale: ASCII, Latin-1, Latin
// Extended-A, Greek, Cyrillic and the fullwidth Latin letters. Characters with no single-character
// counterpart (sharp s, dotted and dotless i, final forms without a partner) map to themselves.
#include "platform/oleauto.h"

namespace {

bool in(wchar_t c, wchar_t lo, wchar_t hi) { return c >= lo && c <= hi; }
bool odd(wchar_t c) { return (c & 1) != 0; }

wchar_t upper_of(wchar_t c) {
    if (c < 0x80) return in(c, L'a', L'z') ? wchar_t(c - 0x20) : c;
    if (c < 0x100) {
        if (in(c, 0xE0, 0xFE) && c != 0xF7) return wchar_t(c - 0x20);
        if (c == 0xFF) return 0x178;
        return c;
    }
    if (c < 0x180) {
        if (in(c, 0x100, 0x12F) || in(c, 0x132, 0x137) || in(c, 0x14A, 0x177))
            return odd(c) ? wchar_t(c - 1) : c;
        if (in(c, 0x139, 0x148) || in(c, 0x179, 0x17E)) return odd(c) ? c : wchar_t(c - 1);
        return c;
    }
    if (in(c, 0x370, 0x3FF)) {
        if (in(c, 0x3B1, 0x3C1) || in(c, 0x3C3, 0x3CB)) return wchar_t(c - 0x20);
        if (c == 0x3C2) return 0x3A3;
        if (c == 0x3AC) return 0x386;
        if (in(c, 0x3AD, 0x3AF)) return wchar_t(c - 0x25);
        if (c == 0x3CC) return 0x38C;
        if (in(c, 0x3CD, 0x3CE)) return wchar_t(c - 0x3F);
        return c;
    }
    if (in(c, 0x400, 0x52F)) {
        if (in(c, 0x430, 0x44F)) return wchar_t(c - 0x20);
        if (in(c, 0x450, 0x45F)) return wchar_t(c - 0x50);
        if (in(c, 0x460, 0x481) || in(c, 0x48A, 0x4BF) || in(c, 0x4D0, 0x52F)) return odd(c) ? wchar_t(c - 1) : c;
        if (in(c, 0x4C1, 0x4CE)) return odd(c) ? c : wchar_t(c - 1);
        if (c == 0x4CF) return 0x4C0;
        return c;
    }
    if (in(c, 0xFF41, 0xFF5A)) return wchar_t(c - 0x20);
    return c;
}

wchar_t lower_of(wchar_t c) {
    if (c < 0x80) return in(c, L'A', L'Z') ? wchar_t(c + 0x20) : c;
    if (c < 0x100) {
        if (in(c, 0xC0, 0xDE) && c != 0xD7) return wchar_t(c + 0x20);
        return c;
    }
    if (c < 0x180) {
        if (c == 0x178) return 0xFF;
        if (in(c, 0x100, 0x12F) || in(c, 0x132, 0x137) || in(c, 0x14A, 0x177))
            return odd(c) ? c : wchar_t(c + 1);
        if (in(c, 0x139, 0x148) || in(c, 0x179, 0x17E)) return odd(c) ? wchar_t(c + 1) : c;
        return c;
    }
    if (in(c, 0x370, 0x3FF)) {
        if (in(c, 0x391, 0x3A1) || in(c, 0x3A3, 0x3AB)) return wchar_t(c + 0x20);
        if (c == 0x386) return 0x3AC;
        if (in(c, 0x388, 0x38A)) return wchar_t(c + 0x25);
        if (c == 0x38C) return 0x3CC;
        if (in(c, 0x38E, 0x38F)) return wchar_t(c + 0x3F);
        return c;
    }
    if (in(c, 0x400, 0x52F)) {
        if (in(c, 0x410, 0x42F)) return wchar_t(c + 0x20);
        if (in(c, 0x400, 0x40F)) return wchar_t(c + 0x50);
        if (in(c, 0x460, 0x481) || in(c, 0x48A, 0x4BF) || in(c, 0x4D0, 0x52F)) return odd(c) ? c : wchar_t(c + 1);
        if (in(c, 0x4C1, 0x4CE)) return odd(c) ? wchar_t(c + 1) : c;
        if (c == 0x4C0) return 0x4CF;
        return c;
    }
    if (in(c, 0xFF21, 0xFF3A)) return wchar_t(c + 0x20);
    return c;
}

// Upper then lower, so that both sigmas and every other pair meet in one form.
wchar_t fold(wchar_t c) { return lower_of(upper_of(c)); }

}  // namespace

STDAPI_(wchar_t) PlatformToUpperW(wchar_t c) { return upper_of(c); }
STDAPI_(wchar_t) PlatformToLowerW(wchar_t c) { return lower_of(c); }

STDAPI_(DWORD) CharUpperBuffW(LPWSTR lpsz, DWORD cchLength) {
    if (!lpsz) return 0;
    for (DWORD i = 0; i < cchLength; ++i) lpsz[i] = upper_of(lpsz[i]);
    return cchLength;
}

STDAPI_(DWORD) CharLowerBuffW(LPWSTR lpsz, DWORD cchLength) {
    if (!lpsz) return 0;
    for (DWORD i = 0; i < cchLength; ++i) lpsz[i] = lower_of(lpsz[i]);
    return cchLength;
}

// A NULL string compares as an empty one.
STDAPI_(INT) _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t n) {
    if (!a) a = L"";
    if (!b) b = L"";
    for (size_t i = 0; i < n; ++i) {
        wchar_t x = fold(a[i]), y = fold(b[i]);
        if (x != y) return INT(x) - INT(y);
        if (x == 0) return 0;
    }
    return 0;
}

STDAPI_(INT) _wcsicmp(const wchar_t* a, const wchar_t* b) { return _wcsnicmp(a, b, size_t(-1)); }

STDAPI VarBstrCmp(BSTR bstrLeft, BSTR bstrRight, LCID, ULONG dwFlags) {
    // Whole lengths count, embedded NULs included; NULL is the empty string. Letters are ordered
    // as words are, without regard to case first, and then lower case before upper case.
    UINT la = SysStringLen(bstrLeft), lb = SysStringLen(bstrRight);
    UINT common = la < lb ? la : lb;
    for (UINT i = 0; i < common; ++i) {
        wchar_t x = fold(bstrLeft[i]), y = fold(bstrRight[i]);
        if (x != y) return x < y ? VARCMP_LT : VARCMP_GT;
    }
    if (la != lb) return la < lb ? VARCMP_LT : VARCMP_GT;
    if (dwFlags & NORM_IGNORECASE) return VARCMP_EQ;
    for (UINT i = 0; i < common; ++i) {
        wchar_t x = bstrLeft[i], y = bstrRight[i];
        if (x == y) continue;
        bool xLower = upper_of(x) != x;
        bool yLower = upper_of(y) != y;
        if (xLower != yLower) return xLower ? VARCMP_LT : VARCMP_GT;
        return x < y ? VARCMP_LT : VARCMP_GT;
    }
    return VARCMP_EQ;
}
