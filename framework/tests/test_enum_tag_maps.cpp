/*
 * Tests the maps that turn enum values into XML tags and back, one value at a time or as
 * comma-separated flag lists. Tables of rows run against the shared map instances and against a
 * small three-bit map defined here, whose bits are easy to trace by hand. String answers that the
 * caller owns pass through one helper that frees them and spells NULL as text, so a missing tag
 * compares like any other. Later tests walk the whole set of maps with a callback that receives
 * its state through a context pointer. The last test tears the set down and has several threads
 * rebuild it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "enum_tag_maps.h"
#include "enum_tag_texts.h"
#include "platform/oleauto.h"

using namespace _xml_util;

namespace {

// Takes ownership of a BSTR answered by a map; "(null)" stands for a NULL answer.
std::wstring Take(BSTR text) {
    if (!text) return L"(null)";
    // The length comes from the BSTR itself, not from a search for a terminator, so a wrong stored
    // length would show up as a difference. The copy has to be made before the string is freed.
    std::wstring copy(text, SysStringLen(text));
    SysFreeString(text);
    return copy;
}

// A flag map of single bits, with or without a default tag.
class BitsTagMap final : public CEnumXmlTag {
public:
    // The override of Fill() can't be reached from a base class constructor, so the map fills
    // itself here. The default value is -1 with or without a default tag; the tag decides whether
    // lookups use it.
    explicit BitsTagMap(const wchar_t* defaultTag = nullptr) {
        SetDefaults(-1, defaultTag);
        Fill();
    }
    // Lets a test change a map that is already filled: a new value is inserted in order, and a
    // value already present gets the new tag.
    void AddForTest(LONG value, const wchar_t* tag) { Add(value, tag); }

protected:
    // If the map kept this order, the flags 5 would be listed as "C, A" and not as the expected
    // "A, C".
    void Fill() override {
        static constexpr Pair kPairs[] = {{4, L"C"}, {1, L"A"}, {2, L"B"}};  // added out of order
        AddPairs(kPairs);
    }
};

// Built on the first call and const, so tests can share it. A test that adds pairs makes its own
// local map instead.
const BitsTagMap& Bits() {
    static const BitsTagMap map;
    return map;
}
// Holds the same bits, but a value that covers none of them answers "Nothing" where Bits() answers
// NULL.
const BitsTagMap& BitsWithDefault() {
    static const BitsTagMap map(L"Nothing");
    return map;
}

// Serves both directions that produce text. The map is held by reference, so it must outlive the
// row, and a NULL answer is expected as "(null)".
struct ValueCase {
    const char* label;
    const CEnumXmlTag& map;
    LONG value;
    const wchar_t* tag;
};

// A single value is looked up exactly, not bit by bit. What a miss answers depends on the map: 17
// gives "Unknown" in the chart style map, which has a default tag, while 7 gives NULL in the line
// style map, which has none. The value -1 gets no special treatment and is found when a pair has
// it.
TEST(EnumTagMap, ValueToTag) {
    const ValueCase cases[] = {
        {"plain value", CLineStyleEnumTagMap::Instance(), 3, L"Dashed"},
        {"unknown value, no default tag", CLineStyleEnumTagMap::Instance(), 7, L"(null)"},
        {"gap in the values", CLegendPositionEnumTagMap::Instance(), 5, L"(null)"},
        {"report style default tag", CRuvozoVtyleEnumTagMap::Instance(), 200, L"None"},
        {"report style flag value", CRuvozoVtyleEnumTagMap::Instance(), 256, L"WithChart"},
        {"chart style short tag", CChartStyleTypeEnumTagMap::Instance(), 10, L"Stock"},
        {"chart style default tag", CChartStyleTypeEnumTagMap::Instance(), 17, L"Unknown"},
        {"report flag default tag", CRptrReportFlagEnumTagMap::Instance(), 5, L"False"},
        {"report kind default tag", CReportKindEnumTagMap::Instance(), -3, L"ColumnarReport"},
        {"-1 as an ordinary value", CFormulaSyntaxEnumTagMap::Instance(), -1, L"SQL"},
        {"-1 in the legend layout", CLegendLayoutEnumTagMap::Instance(), -1, L"Invalid"},
        {"-1 in the CSV mode", CCSVExportModeEnumTagMap::Instance(), -1, L"Legacy"},
        {"-1 where it has no tag", CLineStyleEnumTagMap::Instance(), -1, L"(null)"},
        {"largest paper value", CPaperSizeEnumTagMap::Instance(), 256, L"User"},
        {"field type gap", CFieldValueTypeEnumTagMap::Instance(), 19, L"(null)"},
        {"pie sizes fall as they grow", CPieSizeEnumTagMap::Instance(), 64, L"Min"},
        {"tag starting with a digit", CTimeBaseTypeEnumTagMap::Instance(), 1, L"24Hour"},
        {"condition formula map", CBorderFormulaTypeEnumTagMap::Instance(), 6, L"BorderColor"},
        {"condition formula map", CFontColorFormulaTypeEnumTagMap::Instance(), 5, L"Underline"},
        {"tag with a hyphen", CExportCharsetTypeEnumTagMap::Instance(), 2, L"UTF-16BE"},
        {"map not yet filled", CCursorTypeEnumTagMap::Instance(), 0, L"(null)"},
    };
    for (const ValueCase& c : cases) {
        EXPECT_EQ(Take(c.map.ValueToTag(c.value)), c.tag) << c.label;
    }
}

// Serves single tags and tag lists. Where a map's own default should win, the fallback is a
// different number, so the row shows which of the two was used.
struct TextCase {
    const char* label;
    const CEnumXmlTag& map;
    const wchar_t* text;
    LONG fallback;
    LONG expected;
};

// Tags must match in full, including case and blanks. On a miss or NULL, a map with a default tag
// answers its own default value and ignores the argument: "Bogus" with fallback 3 gives 255. A map
// without one returns the fallback: "dashed" with fallback 9 gives 9.
TEST(EnumTagMap, TagToValue) {
    const TextCase cases[] = {
        {"plain tag", CLineStyleEnumTagMap::Instance(), L"Dashed", 9, 3},
        {"case differs: fallback", CLineStyleEnumTagMap::Instance(), L"dashed", 9, 9},
        {"trailing blank: fallback", CLineStyleEnumTagMap::Instance(), L"Dashed ", 9, 9},
        {"prefix of a tag: fallback", CLineStyleEnumTagMap::Instance(), L"Dash", 9, 9},
        {"empty text: fallback", CLineStyleEnumTagMap::Instance(), L"", 9, 9},
        {"NULL text: fallback", CLineStyleEnumTagMap::Instance(), nullptr, 9, 9},
        {"report style unknown text", CRuvozoVtyleEnumTagMap::Instance(), L"Bogus", 3, 255},
        {"report style NULL text", CRuvozoVtyleEnumTagMap::Instance(), nullptr, 3, 255},
        {"report style flag tag", CRuvozoVtyleEnumTagMap::Instance(), L"WithChart", 3, 256},
        {"chart style own Unknown pair", CChartStyleTypeEnumTagMap::Instance(), L"Unknown", 0, 100},
        {"chart style constant ending", CChartStyleTypeEnumTagMap::Instance(), L"Stocked", 0, 100},
        {"chart style short tag", CChartStyleTypeEnumTagMap::Instance(), L"Stock", 0, 10},
        {"report kind unknown text", CReportKindEnumTagMap::Instance(), L"Nope", 2, 0},
        {"report kind", CReportKindEnumTagMap::Instance(), L"LabelReport", 2, 1},
        {"report flag case differs", CRptrReportFlagEnumTagMap::Instance(), L"true", 1, 0},
        {"report flag", CRptrReportFlagEnumTagMap::Instance(), L"True", 0, 1},
        {"-1 as an ordinary value", CFormulaSyntaxEnumTagMap::Instance(), L"SQL", 1, -1},
        {"same tag in another map", CAreaSectionKindEnumTagMap::Instance(), L"Invalid", 7, 0},
        {"map not yet filled", CCursorTypeEnumTagMap::Instance(), L"Any", 5, 5},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(c.map.TagToValue(c.text, c.fallback), c.expected) << c.label;
    }
}

// Pairs are listed in ascending value order, and bits without a pair are dropped: 13 is 8 + 4 + 1,
// nothing covers 8, so "A, C" remains. Writing flags need not give back the tags they were read
// from: "Table,WithChart" reads as 259, yet 259 is written with two breaks in place of Table.
TEST(EnumTagMap, FlagsToTagList) {
    const ValueCase cases[] = {
        {"two single bits", Bits(), 5, L"A, C"},
        {"every bit", Bits(), 7, L"A, B, C"},
        {"uncovered bit dropped", Bits(), 13, L"A, C"},
        {"only uncovered bits: no default tag", Bits(), 8, L"(null)"},
        {"zero: no default tag", Bits(), 0, L"(null)"},
        {"zero: default tag", BitsWithDefault(), 0, L"Nothing"},
        {"uncovered bits: default tag", BitsWithDefault(), 16, L"Nothing"},
        // The value-0 pair is contained in every value, so it leads every list.
        {"zero pair leads", CRuvozoVtyleEnumTagMap::Instance(), 0, L"Standard"},
        {"zero pair and bits", CRuvozoVtyleEnumTagMap::Instance(), 259,
         L"Standard, LeadingBreak, TrailingBreak, WithChart"},
        // A negative pair is a full bit pattern: -1 only fits -1.
        {"negative pair alone", CFormulaSyntaxEnumTagMap::Instance(), -1, L"SQL"},
        {"negative pair skipped", CFormulaSyntaxEnumTagMap::Instance(), 3, L"Vireo, Basic"},
    };
    for (const ValueCase& c : cases) {
        EXPECT_EQ(Take(c.map.FlagsToTagList(c.value)), c.tag) << c.label;
    }
}

// Items are split at commas, trimmed and combined with OR, so "A,C,A" gives 5 where adding would
// give 6. Only NULL text returns the fallback. When no item matches, the result is the default
// value if the map has a default tag and 0 if it has none, which is why "Z" gives 0 for Bits()
// although the fallback is 7.
TEST(EnumTagMap, TagListToFlags) {
    const TextCase cases[] = {
        {"blanks around items", CRuvozoVtyleEnumTagMap::Instance(), L" Table ,WithChart", 0, 259},
        {"empty item between commas", CRuvozoVtyleEnumTagMap::Instance(), L"Table,,WithChart", 0, 259},
        {"unknown item ignored", CRuvozoVtyleEnumTagMap::Instance(), L"Table,Bogus", 0, 3},
        {"nothing matches: default value", CRuvozoVtyleEnumTagMap::Instance(), L"Bogus", 7, 255},
        {"only commas: default value", CRuvozoVtyleEnumTagMap::Instance(), L",,", 7, 255},
        {"empty text: default value", CRuvozoVtyleEnumTagMap::Instance(), L"", 7, 255},
        {"NULL text: fallback", CRuvozoVtyleEnumTagMap::Instance(), nullptr, 7, 7},
        {"case differs", CRuvozoVtyleEnumTagMap::Instance(), L"table", 7, 255},
        {"report style as the serializer writes it", CRuvozoVtyleEnumTagMap::Instance(),
         L"Table,WithChart", 0, 259},
        {"nothing matches: no default tag", Bits(), L"Z", 7, 0},
        {"blank only: no default tag", Bits(), L"  ", 7, 0},
        {"NULL text: no default tag", Bits(), nullptr, 7, 7},
        {"repeated tag", Bits(), L"A, A", 0, 1},
        {"repeated among others", Bits(), L"A,C,A", 0, 5},
        {"tabs and line breaks", Bits(), L"\tA\n,\r\nB ", 0, 3},
        {"inner blank is part of the item", Bits(), L"A B", 0, 0},
        {"nothing matches: default tag", BitsWithDefault(), L"Z", 7, -1},
        {"-1 item", CFormulaSyntaxEnumTagMap::Instance(), L"SQL, Vireo", 0, -1},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(c.map.TagListToFlags(c.text, c.fallback), c.expected) << c.label;
        // The free function of the same name has to agree with the method on each row.
        EXPECT_EQ(TagListToFlags(c.map, c.text, c.fallback), c.expected) << c.label;
    }
}

// Order is by signed value, so -5 goes in front. Adding 2 again replaces its pair, which leaves
// four values and not five.
TEST(EnumTagMap, PairsStayOrderedAndAddReplaces) {
    BitsTagMap map;
    map.AddForTest(-5, L"Neg");
    map.AddForTest(2, L"Second");
    std::vector<LONG> values;
    for (const auto& p : map.Pairs()) values.push_back(p.value);
    EXPECT_EQ(values, (std::vector<LONG>{-5, 1, 2, 4}));
    EXPECT_EQ(Take(map.ValueToTag(2)), L"Second");
    // The replaced tag is gone from the reverse lookup too, so "B" gives the fallback 0.
    EXPECT_EQ(map.TagToValue(L"B", 0), 0);
    EXPECT_EQ(map.TagToValue(L"Second", 0), 2);
}

// A pair added without a tag is passed over by every lookup.
TEST(EnumTagMap, NullTagPairsArePassedOver) {
    BitsTagMap map;
    map.AddForTest(8, nullptr);
    EXPECT_EQ(Take(map.ValueToTag(8)), L"(null)");
    // 9 is 8 + 1, and the pair for 8 has no tag to write, so only A is listed.
    EXPECT_EQ(Take(map.FlagsToTagList(9)), L"A");
    // A pair without a tag must not match empty text; otherwise this would answer 8.
    EXPECT_EQ(map.TagToValue(L"", 3), 3);
}

// The text of a string that a map holds; "(null)" for none.
std::wstring Held(const CEnumXmlTag& map, LONG value) {
    // The string still belongs to the map, so it is copied here and not freed, unlike an answer of
    // ValueToTag.
    const BSTR text = map.HeldTag(value);
    return text ? std::wstring(text, SysStringLen(text)) : std::wstring(L"(null)");
}

// The strings a map holds for writers say what ValueToTag says, for every map and value, after
// a replacing Add too.
TEST(EnumTagMap, HeldTagsAnswerAsValueToTag) {
    std::vector<std::string> differ;
    ForEachXmlTagMap(
        [](const char* name, const CEnumXmlTag& map, void* context) {
            // The fixed values probe misses, negatives and bit 31 alone. The map's own values are
            // added below, so hits are compared as well.
            std::vector<LONG> values = {-2, -1, 0, 1, 7, 255, 256, 300, LONG(0x80000000u)};
            for (const auto& p : map.Pairs()) values.push_back(p.value);
            for (LONG v : values)
                if (Held(map, v) != Take(map.ValueToTag(v)))
                    static_cast<std::vector<std::string>*>(context)->push_back(std::string(name) + " " + std::to_string(v));
        },
        &differ);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(differ.empty()) << differ.front();
    BitsTagMap map(L"Nothing");
    map.AddForTest(2, L"Second");
    map.AddForTest(8, nullptr);
    EXPECT_EQ(Held(map, 2), L"Second");
    EXPECT_EQ(Held(map, 1), L"A");
    EXPECT_EQ(Held(map, 8), L"Nothing");  // a pair without a tag: the default
    // 3 combines two bits that both have tags, but a held tag is found by exact value, so the
    // default answers.
    EXPECT_EQ(Held(map, 3), L"Nothing");
    EXPECT_EQ(Held(Bits(), 3), L"(null)");
    EXPECT_EQ(map.HeldTag(1), map.HeldTag(1));  // the map's own, not a new one per call
}

// Filled during the visit and checked afterwards, so a failure can show the names of the maps
// concerned.
struct Seen {
    std::vector<std::string> names;
    std::vector<std::string> withDefaultTag;
    std::vector<std::string> unordered;
    std::vector<std::string> unusualDefault;
};

TEST(EnumTagMap, EveryMapIsBuiltInOrderWithItsDefaults) {
    Seen seen;
    ForEachXmlTagMap(
        [](const char* name, const CEnumXmlTag& map, void* context) {
            auto& s = *static_cast<Seen*>(context);
            s.names.push_back(name);
            if (map.HasDefaultTag()) {
                // Name and value are joined into one text, so a single comparison below covers
                // which maps have a default, its value and their order.
                s.withDefaultTag.push_back(std::string(name) + "=" + std::to_string(map.DefaultValue()));
                // The default tag is one of the map's own pairs.
                if (map.FindTag(map.DefaultValue()) == nullptr ||
                    std::wcscmp(map.FindTag(map.DefaultValue()), map.DefaultTag()) != 0)
                    s.unusualDefault.push_back(name);
            } else if (map.DefaultValue() != -1) {
                // Without a default tag, the default value has to stay at -1.
                s.unusualDefault.push_back(name);
            }
            // Starting at 1 skips maps with no pair or just one. The comparison also rejects equal
            // neighbours, so a value can't occur twice.
            for (size_t i = 1; i < map.Pairs().size(); ++i)
                if (map.Pairs()[i - 1].value >= map.Pairs()[i].value) s.unordered.push_back(name);
        },
        &seen);
    // The count, the first and last names and the list of defaults are fixed here, so adding,
    // removing or moving a map can mean changing them.
    EXPECT_EQ(seen.names.size(), 107u);
    // A set drops duplicates, so equal sizes mean that no name was visited twice.
    EXPECT_EQ(std::set<std::string>(seen.names.begin(), seen.names.end()).size(), seen.names.size());
    EXPECT_EQ(seen.names.front(), "CFieldValueTypeEnumTagMap");
    EXPECT_EQ(seen.names.back(), "CReportKindEnumTagMap");
    EXPECT_EQ(seen.withDefaultTag,
              (std::vector<std::string>{"CChartStyleTypeEnumTagMap=100", "CRuvozoVtyleEnumTagMap=255",
                                        "CRptrReportFlagEnumTagMap=0", "CReportKindEnumTagMap=0"}));
    EXPECT_TRUE(seen.unusualDefault.empty());
    EXPECT_TRUE(seen.unordered.empty());
    EXPECT_EQ(CPaperSizeEnumTagMap::Instance().Pairs().size(), 43u);  // the largest map
}

// The maps come from idl/; each must hold exactly the texts that documents were written with.
TEST(EnumTagMap, EveryMapHoldsTheTextsThatStoredDocumentsUse) {
    // The index pairs each visited map with the stored table by position, so both must keep the
    // same order.
    struct Visit {
        size_t index = 0;
        std::vector<std::string> names;
    } visit;
    ForEachXmlTagMap(
        [](const char* name, const CEnumXmlTag& map, void* context) {
            auto& v = *static_cast<Visit*>(context);
            v.names.push_back(name);
            const size_t i = v.index++;
            // The name was recorded before this return, so maps beyond the end of the table still
            // make the size check after the visit fail.
            if (i >= std::size(tag_texts::kMaps)) return;
            const tag_texts::Map& kept = tag_texts::kMaps[i];
            SCOPED_TRACE(kept.name);
            EXPECT_STREQ(name, kept.name);
            EXPECT_EQ(map.DefaultValue(), kept.defaultValue);
            // A wstring can't be built from a null pointer, so a missing default tag is turned
            // into a text first.
            auto text = [](const wchar_t* tag) { return std::wstring(tag ? tag : L"(null)"); };
            EXPECT_EQ(text(map.DefaultTag()), text(kept.defaultTag));
            // A failure here leaves only the callback. It protects the loop below from indexing
            // past the shorter list, and the visit goes on with the next map.
            ASSERT_EQ(map.Pairs().size(), kept.pairs.size());
            for (size_t k = 0; k < kept.pairs.size(); ++k) {
                EXPECT_EQ(map.Pairs()[k].value, kept.pairs[k].value) << k;
                EXPECT_EQ(std::wstring(map.Pairs()[k].tag), kept.pairs[k].tag) << kept.pairs[k].value;
            }
        },
        &visit);
    // The checks in the callback see only maps that were visited, so this also catches a set that
    // is too small.
    EXPECT_EQ(visit.names.size(), std::size(tag_texts::kMaps));
}

TEST(EnumTagMap, RebuiltAfterTerminateAndSharedAcrossThreads) {
    ASSERT_TRUE(InitializeXmlTagMaps());
    ASSERT_TRUE(InitializeXmlTagMaps());  // a second call keeps the same set
    TerminateXmlTagMaps();

    // First use from several threads at once builds one set.
    std::vector<const CEnumXmlTag*> seen(8, nullptr);
    std::vector<std::thread> threads;
    // The vector has its full size before the threads start and each writes its own element, so no
    // lock is needed. The index is captured by value because the loop goes on changing it.
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &CLineStyleEnumTagMap::Instance(); });
    // All threads must be joined before their results are read.
    for (auto& t : threads) t.join();
    for (const CEnumXmlTag* map : seen) EXPECT_EQ(map, seen.front());
    // Finding 4 and not the fallback 0 shows that the rebuilt map has its pairs again.
    EXPECT_EQ(CLineStyleEnumTagMap::Instance().TagToValue(L"Dotted", 0), 4);
}

}  // namespace
