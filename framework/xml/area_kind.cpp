#include "area_kind.h"

#include <algorithm>
#include <cwchar>

namespace _xml_util {

namespace {

constexpr LONG kReportHeader = 1;
constexpr LONG kPageHeader = 2;
constexpr LONG kGroupHeader = 3;
constexpr LONG kDetail = 4;
constexpr LONG kGroupFooter = 5;
constexpr LONG kPageFooter = 7;
constexpr LONG kReportFooter = 8;

constexpr wchar_t kPairReport[] = L"vos:Report";
constexpr wchar_t kPairPage[] = L"vos:Page";
constexpr wchar_t kPairGroup[] = L"vos:Group";
constexpr wchar_t kPairDetails[] = L"vos:Details";
constexpr wchar_t kTypeHeader[] = L"vos:Header";
constexpr wchar_t kTypeFooter[] = L"vos:Footer";
constexpr wchar_t kTypeDetails[] = L"vos:Details";
constexpr wchar_t kEmpty[] = L"";

struct KindTexts {
    LONG kind;
    const wchar_t* pairType;
    const wchar_t* areaType;
    size_t pairLength;
    size_t areaLength;
};

template <size_t P, size_t A>
constexpr KindTexts Kind(LONG kind, const wchar_t (&pairType)[P], const wchar_t (&areaType)[A]) {
    return {kind, pairType, areaType, P - 1, A - 1};
}

constexpr KindTexts kKinds[] = {
    Kind(kReportHeader, kPairReport, kTypeHeader), Kind(kPageHeader, kPairPage, kTypeHeader),
    Kind(kGroupHeader, kPairGroup, kTypeHeader),   Kind(kDetail, kPairDetails, kTypeDetails),
    Kind(kGroupFooter, kPairGroup, kTypeFooter),   Kind(kPageFooter, kPairPage, kTypeFooter),
    Kind(kReportFooter, kPairReport, kTypeFooter),
};

// The longest text of a kind, so that a longer one is told apart without being read whole.
constexpr size_t kLongest = [] {
    size_t most = 0;
    for (const KindTexts& k : kKinds) most = std::max({most, k.pairLength, k.areaLength});
    return most;
}();

// The length of text, or kLongest + 1 for any longer text (read no further).
size_t LengthUpTo(const wchar_t* text) noexcept {
    size_t n = 0;
    while (n <= kLongest && text[n]) ++n;
    return n;
}

// Case folding of the ASCII letters only: the constants are ASCII, and no other character may
// stand in for one of their letters. Both texts have length characters; compared here, as they
// are a few characters long.
bool EqualsIgnoringCase(const wchar_t* a, const wchar_t* b, size_t length) noexcept {
    auto fold = [](wchar_t c) { return (c >= L'A' && c <= L'Z') ? wchar_t(c - L'A' + L'a') : c; };
    for (size_t i = 0; i < length; ++i)
        if (a[i] != b[i] && fold(a[i]) != fold(b[i])) return false;
    return true;
}

}  // namespace

AreaKindTexts AreaKindToTexts(LONG kind) noexcept {
    for (const KindTexts& k : kKinds)
        if (k.kind == kind) return {k.pairType, k.areaType};
    return {kEmpty, kEmpty};
}

bool IsWrittenAreaKind(LONG kind) noexcept { return AreaKindToTexts(kind).pairType[0] != 0; }

LONG ParseAreaKind(const wchar_t* pairType, const wchar_t* areaType) noexcept {
    if (!pairType || !areaType) return 0;
    // The texts share their prefix and mostly differ in length: only those of the same lengths
    // are compared, and a pair text that the kind before had too only once.
    const size_t pairLength = LengthUpTo(pairType), areaLength = LengthUpTo(areaType);
    const wchar_t* pairAsked = nullptr;
    bool pairMatches = false;
    for (const KindTexts& k : kKinds) {
        if (k.pairLength != pairLength || k.areaLength != areaLength) continue;
        if (k.pairType != pairAsked) {
            pairAsked = k.pairType;
            pairMatches = EqualsIgnoringCase(pairType, k.pairType, pairLength);
        }
        if (pairMatches && EqualsIgnoringCase(areaType, k.areaType, areaLength)) return k.kind;
    }
    return 0;
}

}  // namespace _xml_util
