// Case folding of the scripts in use, independent of the process locale.
#include <cstdint>

#include "norlib500/swcharstring.h"

namespace NorLib500 {

namespace {
// Latin Extended-A: pairs (upper even, lower odd) except the runs where the upper letter is odd.
bool latinExtAOddUpper(uint32_t c) { return (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E); }
// Letters whose two cases are neighbours, so one step up or down converts them. The excluded ones
// have no partner next to them: 0x178, for instance, has its lower case at 0xFF, outside this
// block.
bool latinExtAPaired(uint32_t c) {
    return c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x178 &&
           c != 0x17F;
}
}  // namespace

wchar_t FoldToLower(wchar_t wc) {
    const uint32_t c = uint32_t(wc);
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? wchar_t(c + 32) : wc;
    // 0xD7 is the multiplication sign amid the capitals; without the exclusion it would turn into
    // the division sign 0xF7.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return wchar_t(c + 32);
    if (c == 0x178) return wchar_t(0xFF);
    if (c == 0x130) return wchar_t('i');
    if (latinExtAPaired(c)) {
        // Parity tells the case: 0x100 is even and becomes 0x101, while 0x139 lies in an odd-upper
        // run and becomes 0x13A.
        const bool upper = latinExtAOddUpper(c) ? (c & 1) : !(c & 1);
        return upper ? wchar_t(c + 1) : wc;
    }
    // 0x3A2 is unassigned, and adding 32 would make it the final sigma 0x3C2.
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return wchar_t(c + 32);
    if (c == 0x386) return wchar_t(0x3AC);
    if (c >= 0x388 && c <= 0x38A) return wchar_t(c + 37);
    if (c == 0x38C) return wchar_t(0x3CC);
    if (c == 0x38E || c == 0x38F) return wchar_t(c + 63);
    if (c >= 0x410 && c <= 0x42F) return wchar_t(c + 32);
    if (c >= 0x400 && c <= 0x40F) return wchar_t(c + 80);
    if (((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF)) && !(c & 1)) return wchar_t(c + 1);
    if (c >= 0xFF21 && c <= 0xFF3A) return wchar_t(c + 32);
    return wc;
}

wchar_t FoldToUpper(wchar_t wc) {
    const uint32_t c = uint32_t(wc);
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? wchar_t(c - 32) : wc;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return wchar_t(c - 32);
    if (c == 0xFF) return wchar_t(0x178);
    if (c == 0x131) return wchar_t('I');
    if (latinExtAPaired(c)) {
        const bool lower = latinExtAOddUpper(c) ? !(c & 1) : (c & 1);
        return lower ? wchar_t(c - 1) : wc;
    }
    // Both sigmas share one capital: 0x3C2 minus 32 would hit the unassigned 0x3A2, so it goes to
    // 0x3A3.
    if (c >= 0x3B1 && c <= 0x3CB) return wchar_t(c == 0x3C2 ? 0x3A3 : c - 32);
    if (c == 0x3AC) return wchar_t(0x386);
    if (c >= 0x3AD && c <= 0x3AF) return wchar_t(c - 37);
    if (c == 0x3CC) return wchar_t(0x38C);
    if (c == 0x3CD || c == 0x3CE) return wchar_t(c - 63);
    if (c >= 0x430 && c <= 0x44F) return wchar_t(c - 32);
    if (c >= 0x450 && c <= 0x45F) return wchar_t(c - 80);
    if (((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF)) && (c & 1)) return wchar_t(c - 1);
    if (c >= 0xFF41 && c <= 0xFF5A) return wchar_t(c - 32);
    return wc;
}

namespace {
// One key per letter: both cases, and the final and plain sigma, meet here.
uint32_t foldKey(wchar_t c) { return uint32_t(FoldToLower(FoldToUpper(c))); }
}  // namespace

int CompareNoCase(const wchar_t* a, const wchar_t* b) {
    if (!a) a = L"";
    if (!b) b = L"";
    for (;; ++a, ++b) {
        // The lower-case keys decide the order, so an underscore (0x5F) sorts before A, whose key
        // is 0x61. A text that ends first has key 0 there and sorts lower.
        const uint32_t x = foldKey(*a), y = foldKey(*b);
        if (x != y) return x < y ? -1 : 1;
        if (!x) return 0;
    }
}

// Goes by the given lengths, so a NUL is compared like other characters. When the common part is
// equal, the shorter text sorts first.
int CompareNoCaseN(const wchar_t* a, size_t na, const wchar_t* b, size_t nb) {
    const size_t n = na < nb ? na : nb;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t x = foldKey(a[i]), y = foldKey(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return na < nb ? -1 : na > nb ? 1 : 0;
}

}  // namespace NorLib500
