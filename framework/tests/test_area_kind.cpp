/*
 * Checks the mapping between numeric area kinds and the pair of texts that stands for each, in
 * both directions. One table drives AreaKindToTexts and IsWrittenAreaKind and sends the resulting
 * texts back through ParseAreaKind, so the three have to agree on every row. A second table gives
 * ParseAreaKind texts that differ in case, prefix or pairing, and the last test pins the XML
 * namespace and element names.
 */
#include <gtest/gtest.h>

#include <string>

#include "area_kind.h"

using namespace _xml_util;

namespace {

struct KindCase {
    LONG kind;
    const wchar_t* pairType;
    const wchar_t* areaType;
};

// Kind 6 is a gap inside the range and is tested along with values beyond both ends, so a plain
// check for 1 to 8 would not pass.
TEST(AreaKind, TextsOfEveryKindAndBack) {
    const KindCase cases[] = {
        {1, L"vos:Report", L"vos:Header"}, {2, L"vos:Page", L"vos:Header"},
        {3, L"vos:Group", L"vos:Header"},  {4, L"vos:Details", L"vos:Details"},
        {5, L"vos:Group", L"vos:Footer"},  {7, L"vos:Page", L"vos:Footer"},
        {8, L"vos:Report", L"vos:Footer"}, {0, L"", L""},
        {6, L"", L""},                     {255, L"", L""},
        {-1, L"", L""},                    {9, L"", L""},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.kind);
        const AreaKindTexts texts = AreaKindToTexts(c.kind);
        // ASSERT and not EXPECT, because building a std::wstring from a null pointer is undefined;
        // a kind without texts has to give empty strings.
        ASSERT_NE(texts.pairType, nullptr);
        ASSERT_NE(texts.areaType, nullptr);
        EXPECT_EQ(std::wstring(texts.pairType), c.pairType);
        EXPECT_EQ(std::wstring(texts.areaType), c.areaType);
        // An empty pairType in the row marks an unwritten kind: 5 expects true, 6 expects false.
        const bool written = c.pairType[0] != 0;
        EXPECT_EQ(IsWrittenAreaKind(c.kind), written);
        // Kinds without texts are not written and so come back as 0.
        EXPECT_EQ(ParseAreaKind(texts.pairType, texts.areaType), written ? c.kind : 0);
    }
}

struct ParseCase {
    const char* label;
    const wchar_t* pairType;
    const wchar_t* areaType;
    LONG expected;
};

// Case is ignored but the two texts must belong together: VOS:REPORT with VOS:HEADER gives 1,
// vos:Details with vos:Header gives 0.
TEST(AreaKind, Parse) {
    const ParseCase cases[] = {
        {"capitals", L"VOS:REPORT", L"VOS:HEADER", 1},
        {"mixed case", L"vOs:rEpOrT", L"Vos:Header", 1},
        {"mixed case footer", L"VOS:group", L"vos:FOOTER", 5},
        {"without the prefix", L"Report", L"Header", 0},
        {"other prefix", L"xyz:Report", L"xyz:Header", 0},
        {"details with header", L"vos:Details", L"vos:Header", 0},
        {"details with footer", L"vos:Details", L"vos:Footer", 0},
        {"group with details", L"vos:Group", L"vos:Details", 0},
        {"swapped texts", L"vos:Header", L"vos:Report", 0},
        {"trailing blank", L"vos:Report ", L"vos:Header", 0},
        {"longer than every text", L"vos:Details ", L"vos:Details", 0},
        {"a text after a kind's", L"vos:Report", L"vos:HeaderFooter", 0},
        {"type only", L"", L"vos:Header", 0},
        {"pair only", L"vos:Report", L"", 0},
        {"NULL pair", nullptr, L"vos:Header", 0},
        {"NULL type", L"vos:Report", nullptr, 0},
        {"both NULL", nullptr, nullptr, 0},
        // No character outside ASCII folds onto a letter of the constants.
        {"long s is no s", L"vo\u017F:Report", L"vos:Header", 0},
    };
    for (const ParseCase& c : cases) {
        EXPECT_EQ(ParseAreaKind(c.pairType, c.areaType), c.expected) << c.label;
    }
}

TEST(AreaKind, NamespaceAndElementNames) {
    EXPECT_EQ(std::wstring(kAreaKindNamespaceAttribute), std::wstring(L"xmlns:") + kAreaKindNamespacePrefix);
    EXPECT_EQ(std::wstring(kAreaKindNamespaceUri), L"urn:vireo-reports:schemas");
    EXPECT_EQ(std::wstring(kAreaPairTypeElement), L"AreaPairType");
    EXPECT_EQ(std::wstring(kAreaTypeElement), L"AreaType");
}

}  // namespace
