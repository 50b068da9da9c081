// Element paths, the lookup and the walks of element maps, and the handler's element callbacks.
#include <gtest/gtest.h>

#include <cstddef>
#include <cwchar>
#include <iterator>
#include <string>
#include <vector>

#include "persist/sax_known_names.h"
#include "persist/saxpersist.h"
#include "sax_test_support.h"
#include "sax_token_iterator.h"

using namespace saxtest;

namespace {

// Narrows character by character, which keeps plain ASCII intact and would mangle anything wider.
// That is enough here, since the result only labels SCOPED_TRACE output and is never compared.
std::string N(const std::wstring& s) { return std::string(s.begin(), s.end()); }

// One row of the parser's table: the path given, whether it parses, and the four parts expected. A
// path that does not parse is still expected to leave all four parts empty, so the strings count
// in every row.
struct PathCase {
    const wchar_t* path;
    bool parsed;
    const wchar_t* container;
    const wchar_t* item;
    const wchar_t* key;
    const wchar_t* value;
};

// At least two names are needed. The first two of three are container and item, and with two the
// item comes first and the container stays empty. Repeated slashes and commas collapse, brackets
// may be left out, and extra names are dropped: "A/B/[K,V]/Ignored/More" gives A, B, K and V,
// while "A/B/C" takes C as the key with no value.
TEST(SAXElementPath, ParseElementPath) {
    const PathCase cases[] = {
        {L"Formula/[ID,Value]", true, L"", L"Formula", L"ID", L"Value"},
        {L"Formulas/Formula/[ID,Value]", true, L"Formulas", L"Formula", L"ID", L"Value"},
        {L"A/B/[K,V]/Ignored/More", true, L"A", L"B", L"K", L"V"},
        {L"//Formula///[ID,Value]", true, L"", L"Formula", L"ID", L"Value"},
        {L"Formula/[,,ID,,,Value,]", true, L"", L"Formula", L"ID", L"Value"},
        {L"Formula/[ID,Value,Third]", true, L"", L"Formula", L"ID", L"Value"},
        {L"Formula/ID,Value", true, L"", L"Formula", L"ID", L"Value"},
        {L"Formula/[ID]", true, L"", L"Formula", L"ID", L""},
        {L"Formula/[]", true, L"", L"Formula", L"", L""},
        {L"A/B/C", true, L"A", L"B", L"C", L""},
        {L"Formula", false, L"", L"", L"", L""},
        {L"Formula/", false, L"", L"", L"", L""},
        {L"///", false, L"", L"", L"", L""},
        {L"", false, L"", L"", L"", L""},
        {nullptr, false, L"", L"", L"", L""},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.path ? N(c.path) : "NULL");
        SAXElementPath path;
        // A leftover in the output shows that the parser clears it on its own. For "Formula",
        // which answers false, the item must come back empty and not as "stale".
        path.item = L"stale";
        EXPECT_EQ(ParseElementPath(c.path, &path), c.parsed);
        EXPECT_EQ(path.container, c.container);
        EXPECT_EQ(path.item, c.item);
        EXPECT_EQ(path.key, c.key);
        EXPECT_EQ(path.value, c.value);
    }
}

// A lone name is the item, and the first of two names is the container. A dot does not separate,
// so a dotted name stays whole, and names after the second are dropped. A slash at either end
// still counts: both "Container/" and "/Item" give their one name as the container and leave the
// item empty.
TEST(SAXElementPath, SplitContainerPath) {
    const struct {
        const wchar_t* path;
        const wchar_t* container;
        const wchar_t* item;
    } cases[] = {
        {L"Area", L"", L"Area"},
        {L"VireoRuvozov.ExportOptions", L"", L"VireoRuvozov.ExportOptions"},
        {L"Objects/ReportObject", L"Objects", L"ReportObject"},
        {L"A/B/C", L"A", L"B"},
        {L"A//B", L"A", L"B"},
        {L"Container/", L"Container", L""},
        {L"/Item", L"Item", L""},
        {L"", L"", L""},
        {nullptr, L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path ? N(c.path) : "NULL");
        // Both outputs start filled, so a row that expects an empty part, the NULL path included,
        // passes only when the call overwrites that part.
        std::wstring container = L"stale", item = L"stale";
        SplitContainerPath(c.path, &container, &item);
        EXPECT_EQ(container, c.container);
        EXPECT_EQ(item, c.item);
    }
}

// Neighbouring delimiters each come out as their own token, with no empty text token between them:
// "a,,b" gives four tokens. Where two delimiters match at one place, the one added first wins and
// not the longest: with "ab" before "a", "xaby" splits into x, ab, y, and in the other order into
// x, a, by.
TEST(SAXElementPath, TokenIteratorAnswersDelimitersAsTokens) {
    const struct {
        const wchar_t* text;
        std::vector<const wchar_t*> delimiters;
        std::vector<std::wstring> tokens;  // delimiter tokens in brackets
    } cases[] = {
        {L"a,,b", {L","}, {L"a", L"[,]", L"[,]", L"b"}},
        {L",a,", {L","}, {L"[,]", L"a", L"[,]"}},
        {L"xaby", {L"ab", L"a"}, {L"x", L"[ab]", L"y"}},
        {L"xaby", {L"a", L"ab"}, {L"x", L"[a]", L"by"}},
        {L"plain", {}, {L"plain"}},
        {L"", {L","}, {}},
        {nullptr, {L","}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? N(c.text) : "NULL");
        TokenIterator it(c.text);
        // The order of these calls is part of what is tested, because it settles which of two
        // overlapping delimiters is taken.
        for (const wchar_t* d : c.delimiters) it.AddDelimiter(d);
        std::vector<std::wstring> tokens;
        while (it.Next()) tokens.push_back(it.IsDelimiter() ? L"[" + it.Token() + L"]" : it.Token());
        EXPECT_EQ(tokens, c.tokens);
    }
    // A long token grows the buffer as often as needed.
    const std::wstring longText(1000, L'x');
    // With no delimiter added, the whole text is one name, and the call after it must report the
    // end.
    TokenIterator it(longText.c_str());
    ASSERT_TRUE(it.NextName());
    EXPECT_EQ(it.Token(), longText);
    EXPECT_FALSE(it.Next());
}

// ---------------------------------------------------------------- lookup

class SAXElementMapTest : public ::testing::Test {
protected:
    // Runs before each test, so every test starts from a fresh node with no values or handler
    // state left by another. The assertions stop a test here before it could use a null node or
    // map.
    void SetUp() override {
        node_ = NewNode();
        ASSERT_TRUE(node_);
        self_ = node_->Self();
        map_ = CSAXElementMapImpl<CSAXTestNode>::ElementMapOf(self_);
        ASSERT_NE(map_, nullptr);
    }

    // Gives the callbacks as an outside caller sees them, through the interface and its virtual
    // calls. No reference is added, so the pointer is good only while node_ holds the object.
    IVOSAXEventHandler* Handler() { return static_cast<IVOSAXEventHandler*>(self_); }

    // This is the only reference the fixture holds. self_ points into the same object without
    // counting, so it must not be used once node_ is released.
    CComPtr<ISAXTestNode> node_;
    CSAXTestNode* self_ = nullptr;
    const SAXElementMapEntry* map_ = nullptr;
};

// A plain entry also answers for every path below it, so "Name/Sub/Deeper" finds Name. A list
// entry answers for its wrapper and its item, and a map entry for wrapper, item, key and value,
// but not for other names in those places. Names must match whole and in case: "Nam" and "int32"
// find nothing.
TEST_F(SAXElementMapTest, FindElementEntryAddressesTheMember) {
    CSAXTestNode* n = self_;
    const struct {
        const wchar_t* name;
        const wchar_t* entry;  // NULL: not found
        const void* member;
    } cases[] = {
        {L"Int32", L"Int32", &n->m_i32},
        {L"Ratio", L"Ratio", &n->m_ratio},
        {L"Name/Sub", L"Name", &n->m_name},
        {L"Name/Sub/Deeper", L"Name", &n->m_name},
        {L"Shared", L"Shared", &n->m_shared},  // the base part's wins over the node's own
        {L"BaseName", L"BaseName", &n->m_baseName},
        {L"RootValue", L"RootValue", &n->m_rootValue},  // two chains down
        {L"RootList", L"RootList/Entry", &n->m_rootList},
        {L"RootList/Entry", L"RootList/Entry", &n->m_rootList},
        {L"Numbers", L"Numbers/Number", &n->m_numbers},
        {L"Numbers/Number", L"Numbers/Number", &n->m_numbers},
        {L"Item", L"Item", &n->m_items},
        {L"Objects", L"Objects/Object/[Key,Value]", &n->m_objects},
        {L"Objects/Object", L"Objects/Object/[Key,Value]", &n->m_objects},
        {L"Objects/Object/Key", L"Objects/Object/[Key,Value]", &n->m_objects},
        {L"Objects/Object/Value", L"Objects/Object/[Key,Value]", &n->m_objects},
        {L"AreaType", L"AreaType", &n->m_areaKind},
        {L"Skipped", L"Skipped", nullptr},
        {L"Objects/Object/Other", nullptr, nullptr},
        {L"Objects/Key", nullptr, nullptr},
        {L"Numbers/Other", nullptr, nullptr},
        {L"Nam", nullptr, nullptr},
        {L"int32", nullptr, nullptr},
        {L"Unknown", nullptr, nullptr},
        {L"", nullptr, nullptr},
        {nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name ? N(c.name) : "NULL");
        // An offset no lookup should give. It shows that a miss writes 0 instead of leaving the
        // caller's value, which the check for the rows without an entry relies on.
        LONG base = -7;
        const SAXElementMapEntry* e = FindElementEntry(map_, c.name, &base);
        if (!c.entry) {
            EXPECT_EQ(e, nullptr);
            EXPECT_EQ(base, 0);
            continue;
        }
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(std::wstring(e->name), c.entry);
        // A row with an entry but a null member, as for "Skipped", checks only which entry was
        // found and says nothing about an address.
        if (c.member) {
            // The address is made of the object, the offset of the part whose map held the entry,
            // and the entry itself. For RootValue, two chains down, it comes out right only if the
            // lookup reports the offset of that part from the node and not from the part in
            // between.
            EXPECT_EQ(ElementMember(self_, base, e), c.member);
        }
    }
}

// The class's index answers every name as the walk over its map does, chains included.
TEST_F(SAXElementMapTest, TheIndexAnswersAsTheMapWalk) {
    // The names cover whole matches, near misses by one character, trailing and doubled slashes,
    // paths below plain entries, and the bracketed text of a map entry taken literally. The plain
    // walk serves as the expected answer, so no results are listed here.
    const wchar_t* const names[] = {
        L"Int32", L"Int32/Sub", L"Int32/", L"Int3", L"Int32X", L"Name", L"Name/Sub", L"Name//", L"Shared",
        L"Shared/Sub", L"BaseName", L"RootValue", L"RootValue/Sub", L"RootList", L"RootList/", L"RootList/Entry",
        L"RootList/Entry/More", L"RootList/Other", L"Numbers", L"Numbers/Number", L"Numbers/Number/X", L"Item",
        L"Item/Sub", L"Objects", L"Objects/", L"Objects/Object", L"Objects/Object/[Key,Value]",
        L"Objects/Object/[Key", L"Objects/Object/Key", L"Objects/Object/Value", L"Objects/Object/Key/X",
        L"Objects/Key", L"Texts", L"Texts/Text", L"Texts/Text/Key", L"Texts/Text/Value", L"AreaType",
        L"AreaPairType", L"Skipped", L"Skipped/Sub", L"/", L"/Int32", L"Unknown", L"Unknown/Int32", L"int32", L"",
        nullptr,
    };
    for (const wchar_t* name : names) {
        SCOPED_TRACE(name ? N(name) : "NULL");
        LONG walked = -7, indexed = -7;
        // Starts true for the NULL name, where the right answer is false, and false for the
        // others, where a full match has to set it. A call that leaves the flag alone is noticed
        // in both cases.
        bool whole = !name;
        const SAXElementMapEntry* expected = FindElementEntry(map_, name, &walked);
        EXPECT_EQ(CSAXElementMapImpl<CSAXTestNode>::FindElementEntry(self_, name, &indexed, &whole), expected);
        EXPECT_EQ(indexed, walked);
        // The flag means that the name equals the entry's own text, not just that an entry was
        // found. "Objects/Object/[Key,Value]" is whole, while "Objects/Object/Key" finds the same
        // entry and is not. The test for an entry comes first, so wcscmp never receives the NULL
        // name, which finds nothing.
        EXPECT_EQ(whole, expected && expected->name && std::wcscmp(name, expected->name) == 0);
    }
    // Odd names in a map of its own: doubled separators, an empty name, a repeated name.
    const SAXElementMapEntry odd[] = {
        {L"A//B", 0, 0, -1, nullptr, nullptr, nullptr, nullptr}, {L"", 1, 0, -1, nullptr, nullptr, nullptr, nullptr},
        {L"K/[X,Y]", 2, 0, -1, nullptr, nullptr, nullptr, nullptr}, {L"P", 3, 0, -1, nullptr, nullptr, nullptr, nullptr},
        {L"P", 4, 0, -1, nullptr, nullptr, nullptr, nullptr},     {nullptr, 0, 0, -1, nullptr, nullptr, nullptr, nullptr},
    };
    // The results are compared as pointers into this array, so for the repeated "P" it matters
    // which of the two entries the index answers, and not only that one was found.
    const SAXElementIndex index(odd);
    for (const wchar_t* name : {L"A", L"A/", L"A//", L"A//B", L"A/B", L"/", L"/x", L"K", L"K/X", L"K/Y", L"K/Z",
                                L"K/[X,Y]", L"P", L"P/", L"P/q", L"PP", L"X"}) {
        SCOPED_TRACE(N(name));
        LONG walked = -7, indexed = -7;
        bool whole = false;
        const SAXElementMapEntry* expected = FindElementEntry(odd, name, &walked);
        EXPECT_EQ(index.Find(name, &indexed, &whole), expected);
        EXPECT_EQ(indexed, walked);
        EXPECT_EQ(whole, expected && expected->name && std::wcscmp(name, expected->name) == 0);
    }
    // An index may be built from no map at all: it finds nothing and still sets the offset to 0.
    SAXElementIndex none(nullptr);
    LONG base = -7;
    EXPECT_EQ(none.Find(L"Int32", &base), nullptr);
    EXPECT_EQ(base, 0);
}

TEST_F(SAXElementMapTest, TheAuxiliaryMemberIsTheEntrysOwn) {
    LONG base = 0;
    // The key's path leads to the entry of the whole text map, whose auxiliary member is the
    // string where a key waits for its value. A plain entry such as Int32 has none and answers
    // NULL.
    const SAXElementMapEntry* e = FindElementEntry(map_, L"Texts/Text/Key", &base);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(ElementAux(self_, base, e), &self_->m_textKey);
    e = FindElementEntry(map_, L"Int32", &base);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(ElementAux(self_, base, e), nullptr);
}

TEST_F(SAXElementMapTest, SerializeWritesBasePartsFirst) {
    RecordingWriter writer;
    ASSERT_EQ(self_->Serialize(&writer, nullptr), S_OK);
    // Keeps the copy of the first six calls below within the vector, and ends the test here if
    // fewer were recorded.
    ASSERT_GE(writer.calls.size(), 8u);
    const std::vector<std::wstring> head(writer.calls.begin(), writer.calls.begin() + 6);
    // The order goes from the innermost part outwards: two elements of the root part, then
    // BaseName and Shared of the base part, then Int8, the first of the node itself. An empty list
    // still writes its start and end, and a string without text is written as null.
    EXPECT_EQ(head, (std::vector<std::wstring>{L"Long(RootValue=0)", L"Start(RootList)", L"End(RootList)",
                                               L"String(BaseName=null)", L"Long(Shared=0)", L"Long(Int8=0)"}));
    // Both "Shared" entries are written, each its own member; "Skipped" is not written at all.
    int shared = 0;
    for (const auto& call : writer.calls) {
        if (call.find(L"(Shared=") != std::wstring::npos) ++shared;
        EXPECT_EQ(call.find(L"Skipped"), std::wstring::npos);
    }
    // Lookup only ever reaches the base part's Shared, while writing walks each map in full and so
    // gives both members under the same name.
    EXPECT_EQ(shared, 2);
}

TEST_F(SAXElementMapTest, SerializeWithoutWriter) {
    // A missing writer is refused with an error code before anything is written. The second
    // argument may be NULL, as the successful calls in the test above show.
    EXPECT_EQ(self_->Serialize(nullptr, nullptr), E_INVALIDARG);
}

TEST_F(SAXElementMapTest, TheFaceOfWriting) {
    CComBSTR version;
    EXPECT_EQ(self_->GetVersion(&version), S_OK);
    EXPECT_EQ(std::wstring(version), L"2");
    // The missing output pointer is answered with an error code and not written through.
    EXPECT_EQ(self_->GetVersion(nullptr), E_POINTER);
    CComBSTR name;
    EXPECT_EQ(self_->GetClassName(&name), S_OK);
    EXPECT_EQ(std::wstring(name), L"VireoRuvozov.SAXTestNode");
    // A class whose kinds are no "vos:" texts declares nothing, with or without a sink.
    CComPtr<CSAXTestFormula> formula = NewFormula(L"x");
    EXPECT_EQ(formula->DeclareNamespaces(nullptr), S_OK);
}

TEST(SAXAreaKindNamespace, DeclaresVos) {
    // Unlike the formula's DeclareNamespaces above, which has nothing to declare and accepts NULL,
    // this call has a prefix to store and fails without a sink.
    EXPECT_EQ(DeclareAreaKindNamespace(nullptr), E_FAIL);
    CComPtr<NamespaceSink> sink;
    ASSERT_EQ(SaxCreateNamespaceSink(&sink), S_OK);
    EXPECT_EQ(DeclareAreaKindNamespace(sink), S_OK);
    CComBSTR uri;
    // Reads the binding back from the sink by its prefix, so the test sees what was stored and not
    // only that the call succeeded.
    EXPECT_EQ(sink->FindNamespaceUri(CComBSTR(L"vos"), &uri), S_OK);
    EXPECT_EQ(std::wstring(uri), L"urn:vireo-reports:schemas");
}

// ---------------------------------------------------------------- element callbacks

TEST_F(SAXElementMapTest, StartElementAnswersTheKind) {
    // The answer tells the caller which value call must follow. Integer widths fold together, so
    // Int8 and Int32 are both Long. A wrapper such as Numbers answers None because only its items
    // carry values, and NULL or an empty name stands for the object itself. A name outside the map
    // gives S_FALSE, which is not a failure.
    const struct {
        const wchar_t* name;
        HRESULT hr;
        ValueKind kind;
    } cases[] = {
        {nullptr, S_OK, ValueKindObject},
        {L"", S_OK, ValueKindObject},
        {L"Int8", S_OK, ValueKindLong},
        {L"Int32", S_OK, ValueKindLong},
        {L"UInt8", S_OK, ValueKindULong},
        {L"UInt32", S_OK, ValueKindULong},
        {L"Ratio", S_OK, ValueKindDouble},
        {L"Flag", S_OK, ValueKindBool},
        {L"WideFlag", S_OK, ValueKindBool},
        {L"Visible", S_OK, ValueKindBool},
        {L"Tag", S_OK, ValueKindVariant},
        {L"Name", S_OK, ValueKindString},
        {L"Password", S_OK, ValueKindEncryptedString},
        {L"Child", S_OK, ValueKindObject},
        {L"ConditionFormulas", S_OK, ValueKindObject},
        {L"LineStyle", S_OK, ValueKindString},
        {L"Flags", S_OK, ValueKindString},
        {L"ReportStyle", S_OK, ValueKindString},
        {L"AreaPairType", S_OK, ValueKindString},
        {L"AreaType", S_OK, ValueKindString},
        {L"Numbers", S_OK, ValueKindNone},
        {L"Numbers/Number", S_OK, ValueKindLong},
        {L"Labels/Label", S_OK, ValueKindString},
        {L"Values/Value", S_OK, ValueKindVariant},
        {L"Kids", S_OK, ValueKindNone},
        {L"Kids/Kid", S_OK, ValueKindObject},
        {L"Item", S_OK, ValueKindObject},
        {L"Objects", S_OK, ValueKindNone},
        {L"Objects/Object", S_OK, ValueKindNone},
        {L"Objects/Object/Key", S_OK, ValueKindString},
        {L"Objects/Object/Value", S_OK, ValueKindObject},
        {L"Variants/Entry/Value", S_OK, ValueKindVariant},
        {L"Texts", S_OK, ValueKindString},  // the string map answers a string for every element
        {L"Texts/Text", S_OK, ValueKindString},
        {L"Skipped", S_OK, ValueKindNone},  // always set, also for an entry without serializer
        {L"Unknown", S_FALSE, ValueKindNone},
        {L"int32", S_FALSE, ValueKindNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name ? N(c.name) : "NULL");
        // A kind no row expects, so each row proves that the call sets the output, also when it
        // answers S_FALSE.
        ValueKind kind = ValueKind(99);
        EXPECT_EQ(Handler()->StartElement(c.name, nullptr, &kind), c.hr);
        EXPECT_EQ(kind, c.kind);
    }
    // The output is required even for a known name.
    EXPECT_EQ(Handler()->StartElement(L"Int32", nullptr, nullptr), E_POINTER);
}

TEST_F(SAXElementMapTest, TheObjectsOwnElementEmptiesVectorsAndMapsOnly) {
    CSAXTestNode* n = self_;
    n->m_i32 = 5;
    n->m_name = L"kept";
    // This list belongs to the root part and m_numbers to the node, so the test sees whether the
    // reset follows the chain as well as its own map.
    n->m_rootList = {1, 2};
    n->m_numbers = {3};
    n->m_labels.emplace_back(L"a");
    n->m_kids.push_back(NewNode());
    n->m_texts[CComBSTR(L"k")] = L"v";
    n->m_objects[CComBSTR(L"o")] = CComPtr<IUnknown>(NewNode());
    n->m_textKey = L"pending";
    n->m_child = NewNode();
    ValueKind kind = ValueKindNone;
    // The NULL name starts the object's own element, and this is the step that empties the
    // collections. Without it a second load into the same object would append to the lists left by
    // the first.
    ASSERT_EQ(Handler()->StartElement(nullptr, nullptr, &kind), S_OK);
    EXPECT_EQ(kind, ValueKindObject);
    EXPECT_TRUE(n->m_rootList.empty());
    EXPECT_TRUE(n->m_numbers.empty());
    EXPECT_TRUE(n->m_labels.empty());
    EXPECT_TRUE(n->m_kids.empty());
    EXPECT_TRUE(n->m_texts.empty());
    EXPECT_TRUE(n->m_objects.empty());
    // Plain values and the child survive the start, so an element that never appears in the input
    // leaves its member as it was before.
    EXPECT_EQ(n->m_i32, 5);
    EXPECT_EQ(std::wstring(n->m_name), L"kept");
    EXPECT_EQ(std::wstring(n->m_textKey), L"pending");  // pending keys are left alone
    EXPECT_TRUE(n->m_child);
}

TEST_F(SAXElementMapTest, EndElementAndTheReservedOperation) {
    // Ending needs no matching start: Int32 is accepted here although nothing was started. Only a
    // name outside the map is answered differently, again with S_FALSE and not with an error.
    EXPECT_EQ(Handler()->EndElement(nullptr), S_OK);
    EXPECT_EQ(Handler()->EndElement(L""), S_OK);
    EXPECT_EQ(Handler()->EndElement(L"Int32"), S_OK);
    EXPECT_EQ(Handler()->EndElement(L"Skipped"), S_OK);
    EXPECT_EQ(Handler()->EndElement(L"Unknown"), S_FALSE);
    EXPECT_EQ(Handler()->Characters(L"x", 1), E_NOTIMPL);
}

TEST_F(SAXElementMapTest, ValuesForNamesOutsideTheMap) {
    // A start for an unknown name answers S_FALSE so that the caller can skip it, but a value for
    // one is an error. The object's own element, named by NULL or an empty name, takes no value
    // either.
    EXPECT_EQ(Handler()->LongValue(L"Unknown", 1), E_UNEXPECTED);
    EXPECT_EQ(Handler()->LongValue(L"int32", 1), E_UNEXPECTED);
    EXPECT_EQ(Handler()->LongValue(nullptr, 1), E_UNEXPECTED);
    EXPECT_EQ(Handler()->StringValue(L"", nullptr), E_UNEXPECTED);
    EXPECT_EQ(Handler()->LongValue(L"Skipped", 1), S_OK);  // an entry without serializer takes anything
}

// The handler tries the element it saw last, the one that holds it and the one after it in the
// map before it looks a name up. Whatever it tried, the name decides: also when the caller
// writes another name into the same buffer, jumps around in the map, names a base part's
// element or ends an element that never started.
TEST_F(SAXElementMapTest, EveryCallAnswersForTheNameItIsGiven) {
    CSAXTestNode* n = self_;
    // Every name is passed at this one address, so a handler that recognised its last element by
    // pointer instead of by text would answer for the wrong one.
    wchar_t buffer[32] = {};
    enum Op { Start, End, Long, Double, Bool };
    // The steps run in order on one node, and each depends on what the handler remembered from
    // those before it, so moving or removing a row changes what the later ones test. The value
    // carries whole numbers, fractions and flags alike, and the kind is compared for starts only.
    const struct {
        Op op;
        const wchar_t* name;  // copied into the one buffer
        double value;
        HRESULT hr;
        ValueKind kind;  // of a start
    } steps[] = {
        {Start, nullptr, 0, S_OK, ValueKindObject},
        {Start, L"Int8", 0, S_OK, ValueKindLong},
        {Long, L"Int16", 16, S_OK, ValueKindNone},  // the buffer now says Int16, the handler saw Int8
        {End, L"Int16", 0, S_OK, ValueKindNone},
        {Start, L"Int32", 0, S_OK, ValueKindLong},  // skips UInt8 and the rest
        {Long, L"Int32", 32, S_OK, ValueKindNone},
        {Long, L"Int3", 3, E_UNEXPECTED, ValueKindNone},
        {Long, L"Int32X", 3, E_UNEXPECTED, ValueKindNone},
        {End, L"Int32", 0, S_OK, ValueKindNone},
        {Start, L"Shared", 0, S_OK, ValueKindLong},  // the base part's
        {Long, L"Shared", 7, S_OK, ValueKindNone},
        {End, L"Shared", 0, S_OK, ValueKindNone},
        {Start, L"Ratio", 0, S_OK, ValueKindDouble},  // back in the map
        {Double, L"Ratio", 2.5, S_OK, ValueKindNone},
        {Start, L"Flag", 0, S_OK, ValueKindBool},
        {Bool, L"WideFlag", 1, S_OK, ValueKindNone},
        {Bool, L"FlagX", 1, E_UNEXPECTED, ValueKindNone},
        {End, L"Unknown", 0, S_FALSE, ValueKindNone},
        {Start, L"Numbers", 0, S_OK, ValueKindNone},
        {Start, L"Numbers/Number", 0, S_OK, ValueKindLong},
        {Long, L"Numbers/Number", 1, S_OK, ValueKindNone},
        {End, L"Numbers/Number", 0, S_OK, ValueKindNone},
        {Start, L"Numbers/Number", 0, S_OK, ValueKindLong},
        {Long, L"Numbers/Number", 2, S_OK, ValueKindNone},
        {End, L"Numbers/Number", 0, S_OK, ValueKindNone},
        {End, L"Numbers", 0, S_OK, ValueKindNone},
        {Start, L"Numbers/Numbers", 0, S_FALSE, ValueKindNone},
        {Start, L"RootList/Entry", 0, S_OK, ValueKindLong},  // two chains down
        {Long, L"RootList/Entry", 4, S_OK, ValueKindNone},
        {End, L"RootList", 0, S_OK, ValueKindNone},
        {Start, L"Int8/Sub", 0, S_OK, ValueKindLong},  // below a plain entry
        {Long, L"Int8/Sub", 8, S_OK, ValueKindNone},
        {Start, L"Int8", 0, S_OK, ValueKindLong},
        {Long, L"UInt8", 9, E_UNEXPECTED, ValueKindNone},  // the kind is the entry's to check
        {End, L"UInt8", 0, S_OK, ValueKindNone},
        {Start, L"Skipped", 0, S_OK, ValueKindNone},
        {Long, L"Skipped", 1, S_OK, ValueKindNone},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        const auto& s = steps[i];
        SCOPED_TRACE(std::to_string(i) + " " + (s.name ? N(s.name) : "NULL"));
        const wchar_t* name = nullptr;
        if (s.name) {
            // The strict comparison leaves room for the terminating zero that wcscpy adds.
            ASSERT_LT(std::wcslen(s.name), std::size(buffer));
            std::wcscpy(buffer, s.name);
            name = buffer;
        }
        ValueKind kind = ValueKind(99);
        switch (s.op) {
            case Start:
                EXPECT_EQ(Handler()->StartElement(name, nullptr, &kind), s.hr);
                EXPECT_EQ(kind, s.kind);
                break;
            case End: EXPECT_EQ(Handler()->EndElement(name), s.hr); break;
            case Long: EXPECT_EQ(Handler()->LongValue(name, LONG(s.value)), s.hr); break;
            case Double: EXPECT_EQ(Handler()->DoubleValue(name, s.value), s.hr); break;
            case Bool: EXPECT_EQ(Handler()->BoolValue(name, s.value ? VARIANT_TRUE : VARIANT_FALSE), s.hr); break;
        }
    }
    // The value came from "Int8/Sub": a path below a plain entry stores into that entry's member.
    EXPECT_EQ(n->m_i8, 8);
    EXPECT_EQ(n->m_i16, 16);
    EXPECT_EQ(n->m_i32, 32);
    EXPECT_EQ(n->m_shared, 7);
    // The 7 went to the base part's member, which lookup finds first, and the node's own member of
    // the same name stays untouched.
    EXPECT_EQ(n->m_ownShared, 0);
    EXPECT_EQ(n->m_ratio, 2.5);
    // Flag was started but the value named WideFlag, so only the latter may be set.
    EXPECT_FALSE(n->m_flag);
    EXPECT_TRUE(n->m_wideFlag);
    // Each value for an item appends to its list, so the two Number elements leave 1 and 2 in the
    // order they came.
    EXPECT_EQ(n->m_numbers, (std::vector<int>{1, 2}));
    EXPECT_EQ(n->m_rootList, (std::vector<int>{4}));
    // The LongValue for UInt8 was refused because that entry holds an unsigned kind, and a refused
    // value must leave the member alone.
    EXPECT_EQ(n->m_u8, 0);
}

// The face of known names that our reader calls answers every element as the public calls do,
// the value and the end of an element taking what the start found for its name: names in map
// order and out of it, a base part's and a chain's, a wrapper and its items, a path below a plain
// entry (no known name), an element outside the map and one that both walks pass over.
TEST_F(SAXElementMapTest, TheReadersFaceAnswersAsThePublicCalls) {
    // A second node takes every step through the face while the fixture's node takes the same step
    // through the public calls, so the two can be compared at the end.
    CComPtr<ISAXTestNode> other = NewNode();
    ASSERT_TRUE(other);
    CSAXTestNode* viaFace = other->Self();
    CComPtr<SaxKnownNameHandler> face;
    ASSERT_EQ(other->QueryInterface(IID_SaxKnownNameHandler, reinterpret_cast<void**>(&face)), S_OK);
    ASSERT_TRUE(face);
    // The face is the handler itself under a wider interface and not a separate object. Calls
    // through either pointer reach the same state.
    EXPECT_EQ(static_cast<IVOSAXEventHandler*>(face.p), static_cast<IVOSAXEventHandler*>(viaFace));

    enum Op { Start, End, Long, Double, Bool, String };
    // Nesting follows from the order alone: values and ends belong to the innermost element still
    // open. That is why the item of Numbers is ended first and a second end closes the wrapper.
    const struct {
        Op op;
        const wchar_t* name;  // of a start; the others are the innermost started element's
        double value;
    } steps[] = {
        {Start, L"Int8", 0},       {Long, nullptr, 8},       {End, nullptr, 0},
        {Start, L"Int32", 0},      {Long, nullptr, 32},      {End, nullptr, 0},
        {Start, L"Shared", 0},     {Long, nullptr, 7},       {End, nullptr, 0},
        {Start, L"Ratio", 0},      {Double, nullptr, 2.5},   {End, nullptr, 0},
        {Start, L"Flag", 0},       {Bool, nullptr, 1},       {End, nullptr, 0},
        {Start, L"Unknown", 0},  // S_FALSE: skipped with all it holds, not ended
        {Start, L"Numbers", 0},    {Start, L"Numbers/Number", 0}, {Long, nullptr, 1}, {End, nullptr, 0},
        {Start, L"Numbers/Number", 0}, {Long, nullptr, 2}, {End, nullptr, 0}, {End, nullptr, 0},
        {Start, L"RootList", 0},   {Start, L"RootList/Entry", 0}, {Long, nullptr, 4}, {End, nullptr, 0},
        {End, nullptr, 0},
        {Start, L"Int8/Sub", 0},   {Long, nullptr, 9},       {End, nullptr, 0},
        {Start, L"Name", 0},       {String, nullptr, 0},     {End, nullptr, 0},
        {Start, L"Skipped", 0},    {End, nullptr, 0},
        {Start, L"Int16", 0},      {Long, nullptr, 16},      {End, nullptr, 0},
        {Start, L"Int8", 0},       {Long, nullptr, 10},      {End, nullptr, 0},
    };
    ValueKind kind = ValueKindNone, faceKind = ValueKindNone;
    ASSERT_EQ(Handler()->StartElement(nullptr, nullptr, &kind), S_OK);
    ASSERT_EQ(face->StartElement(nullptr, nullptr, &faceKind), S_OK);
    std::vector<std::pair<std::wstring, uint32_t>> open;  // the started elements and what the face found
    const CComBSTR text(L"text");
    for (size_t i = 0; i < std::size(steps); ++i) {
        const auto& s = steps[i];
        SCOPED_TRACE(std::to_string(i) + " " + (s.name ? N(s.name) : open.empty() ? "" : N(open.back().first)));
        HRESULT hr = E_FAIL, faceHr = E_FAIL;
        if (s.op == Start) {
            kind = faceKind = ValueKind(99);
            // StartKnown fills this in with what it found for the name. The caller keeps it and
            // hands it back with the value and the end of the same element, which spares the face
            // another lookup.
            uint32_t known = 0;
            hr = Handler()->StartElement(s.name, nullptr, &kind);
            faceHr = face->StartKnown(s.name, std::wcslen(s.name), &faceKind, &known);
            EXPECT_EQ(faceKind, kind);
            // Only an accepted start is kept open. Unknown answers S_FALSE and is not pushed, so
            // the table has no end for it, and one there would close the wrong element.
            if (hr == S_OK) open.emplace_back(s.name, known);
        } else {
            // A table with one end too many stops here, before back() is called on an empty
            // vector.
            ASSERT_FALSE(open.empty());
            // Points into the string held by the open element, so the element may be popped only
            // after both end calls have used the name.
            const wchar_t* name = open.back().first.c_str();
            const uint32_t known = open.back().second;
            const LONG l = LONG(s.value);
            // The face reads a flag as a byte of 0 or 1, while the public call takes a
            // VARIANT_BOOL, whose true is -1. The same flag is therefore passed in two forms.
            const BYTE flag = s.value ? 1 : 0;
            switch (s.op) {
                case End:
                    hr = Handler()->EndElement(name);
                    faceHr = face->EndKnown(name, known);
                    open.pop_back();
                    break;
                case Long:
                    hr = Handler()->LongValue(name, l);
                    // The face has one call for all values: a pointer to the value and the kind
                    // that says how to read it.
                    faceHr = face->ValueKnown(name, known, &l, ValueKindLong);
                    break;
                case Double:
                    hr = Handler()->DoubleValue(name, s.value);
                    faceHr = face->ValueKnown(name, known, &s.value, ValueKindDouble);
                    break;
                case Bool:
                    hr = Handler()->BoolValue(name, flag ? VARIANT_TRUE : VARIANT_FALSE);
                    faceHr = face->ValueKnown(name, known, &flag, ValueKindBool);
                    break;
                default:
                    hr = Handler()->StringValue(name, text);
                    // A string is passed as the BSTR itself and not as the address of one, unlike
                    // the numbers and flags above.
                    faceHr = face->ValueKnown(name, known, static_cast<BSTR>(text), ValueKindString);
                    break;
            }
        }
        EXPECT_EQ(faceHr, hr);
    }
    EXPECT_TRUE(open.empty());
    EXPECT_EQ(Handler()->EndElement(nullptr), S_OK);
    EXPECT_EQ(face->EndElement(nullptr), S_OK);
    // Comparing the nodes shows that the two ways agree. The checks after it pin actual values,
    // since both could agree on a wrong result.
    EXPECT_TRUE(NodesEqual(viaFace, self_));
    // Three values reached this member: 8, then 9 through "Int8/Sub", then 10. The last one stays.
    EXPECT_EQ(viaFace->m_i8, 10);
    EXPECT_EQ(viaFace->m_i16, 16);
    EXPECT_EQ(viaFace->m_shared, 7);
    EXPECT_EQ(viaFace->m_numbers, (std::vector<int>{1, 2}));
    EXPECT_EQ(viaFace->m_rootList, (std::vector<int>{4}));
    EXPECT_EQ(viaFace->m_name, text);
}

// A class that answers the end of an element and the numbers itself, and one below it that also
// answers the starts itself (which its handler's class cannot see).
class CSAXOwnCallsNode : public IVOXmlSerializeImpl<CSAXOwnCallsNode>,
                         public IVOSAXEventHandlerImpl<CSAXOwnCallsNode>,
                         public CComObjectRootEx<CComMultiThreadModel> {
public:
    DECLARE_KO_CLASS_NAME(SAXOwnCallsNode)

    BEGIN_COM_MAP(CSAXOwnCallsNode)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
    END_COM_MAP()

    BEGIN_SAX_ELEMENT_MAP(CSAXOwnCallsNode)
        SAX_ELEMENT(L"Int32", m_i32, g_SAXIntSerializer)
    END_SAX_ELEMENT_MAP()

    STDMETHOD(EndElement)(LPCWSTR name) override {
        // Counts and then passes the call on. The qualified name calls the handler's version
        // directly, as an unqualified call would come back here and never end.
        ++m_ends;
        return IVOSAXEventHandlerImpl::EndElement(name);
    }
    STDMETHOD(LongValue)(LPCWSTR name, LONG value) override {
        // Recorded before the handler has judged the value, so the list shows what arrived and
        // m_i32 shows what was stored.
        m_longs.push_back(value);
        return IVOSAXEventHandlerImpl::LongValue(name, value);
    }

    int m_i32 = 0;
    int m_ends = 0;
    std::vector<LONG> m_longs;
};

class CSAXOwnStartsNode : public CSAXOwnCallsNode {
public:
    BEGIN_COM_MAP(CSAXOwnStartsNode)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
    END_COM_MAP()

    STDMETHOD(StartElement)(LPCWSTR name, void* attributes, ValueKind* kind) override {
        ++m_starts;
        // Goes on to the class above, so the starts are counted without changing what they do.
        return CSAXOwnCallsNode::StartElement(name, attributes, kind);
    }

    int m_starts = 0;
};

// Through the face of known names, the calls a class answers itself are its own; a class below
// the handler's that answers one itself is given no face, and our reader reaches it through the
// public calls.
TEST(SAXHandlerFace, CallsTheClassAnswersItselfAreItsOwn) {
    CComObject<CSAXOwnCallsNode>* node = nullptr;
    ASSERT_EQ(CComObject<CSAXOwnCallsNode>::CreateInstance(&node), S_OK);
    // CreateInstance hands out an object with a reference count of zero, so this pointer takes the
    // first reference. Without it the next QueryInterface and release would destroy the node while
    // the raw pointer is still in use.
    CComPtr<IUnknown> holdNode(node->GetUnknown());
    CComPtr<SaxKnownNameHandler> face;
    ASSERT_EQ(node->QueryInterface(IID_SaxKnownNameHandler, reinterpret_cast<void**>(&face)), S_OK);
    ValueKind kind = ValueKindNone;
    ASSERT_EQ(face->StartElement(nullptr, nullptr, &kind), S_OK);
    uint32_t known = kSaxNoKnownName;
    // The length counts the characters without the terminating zero, so Int32 is 5.
    ASSERT_EQ(face->StartKnown(L"Int32", 5, &kind, &known), S_OK);
    EXPECT_EQ(kind, ValueKindLong);
    EXPECT_FALSE(SaxEndsNothing(known));  // its end is the class's: never left out
    const LONG five = 5;
    EXPECT_EQ(face->ValueKnown(L"Int32", known, &five, ValueKindLong), S_OK);
    EXPECT_EQ(face->EndKnown(L"Int32", known), S_OK);
    EXPECT_EQ(node->m_i32, 5);
    // The 5 was sent through the face alone, so finding it here proves that the face went through
    // the class's own LongValue and did not store straight into the member.
    EXPECT_EQ(node->m_longs, (std::vector<LONG>{5}));
    EXPECT_EQ(node->m_ends, 1);
    // Our reader, through the face, calls the end the class answers after every value.
    EXPECT_EQ(SaxLoadObjectInto(L"<Object><Int32>6</Int32><Int32>7</Int32></Object>", node->GetUnknown(), nullptr, nullptr),
              S_OK);
    EXPECT_EQ(node->m_ends, 4);  // the one before, the object's own element and Int32 twice
    // A repeated plain element overwrites, so the second Int32 wins.
    EXPECT_EQ(node->m_i32, 7);

    CComObject<CSAXOwnStartsNode>* below = nullptr;
    ASSERT_EQ(CComObject<CSAXOwnStartsNode>::CreateInstance(&below), S_OK);
    CComPtr<IUnknown> holdBelow(below->GetUnknown());
    CComPtr<SaxKnownNameHandler> none;
    // With no face to be had, the load that follows works through the public calls, and the
    // counters show that both the class's starts and its parent's ends were reached.
    EXPECT_EQ(below->QueryInterface(IID_SaxKnownNameHandler, reinterpret_cast<void**>(&none)), E_NOINTERFACE);
    EXPECT_EQ(SaxLoadObjectInto(L"<Object><Int32>7</Int32></Object>", below->GetUnknown(), nullptr, nullptr), S_OK);
    EXPECT_EQ(below->m_starts, 2);  // the object's own element and Int32
    EXPECT_EQ(below->m_ends, 2);
    EXPECT_EQ(below->m_longs, (std::vector<LONG>{7}));
    EXPECT_EQ(below->m_i32, 7);
}

// ResetElements accepts the object's own map and the maps of its chain, each at its own base
// offset, and nothing else; a refused pointer is never read.
TEST_F(SAXElementMapTest, ResetElementsTakesOnlyMapsOfTheChain) {
    const SAXElementMapEntry* base = CSAXElementMapImpl<CSAXTestBasePart>::GetElementMap();
    const SAXElementMapEntry* root = CSAXElementMapImpl<CSAXTestRootPart>::GetElementMap();
    ASSERT_NE(base, nullptr);
    ASSERT_NE(root, nullptr);
    CSAXTestNode* n = self_;
    // The cast moves the pointer to the base part inside the node, and subtracting as char
    // pointers gives the distance in bytes, which is how ResetElements expects the offset.
    const LONG baseOffset = LONG(reinterpret_cast<char*>(static_cast<CSAXTestBasePart*>(n)) - reinterpret_cast<char*>(n));
    const LONG rootOffset = LONG(reinterpret_cast<char*>(static_cast<CSAXTestRootPart*>(n)) - reinterpret_cast<char*>(n));
    // If the base part lay at the start of the node, the row that pairs its map with offset 0
    // would be a valid pair and could not expect a refusal.
    ASSERT_NE(baseOffset, 0);
    CComPtr<CSAXTestFormula> other = NewFormula(L"x");
    ValueKind kind = ValueKindNone;
    other->StartElement(nullptr, nullptr, &kind);  // builds the other class's map
    const SAXElementMapEntry* foreign = CSAXElementMapImpl<CSAXTestFormula>::GetElementMap();
    ASSERT_NE(foreign, nullptr);
    // Smaller than a map entry, so it could not be read as one. The call has to refuse it by
    // comparing addresses.
    int notAMap = 0;
    const struct {
        const char* label;
        const void* map;
        LONG offset;
        HRESULT hr;
    } cases[] = {
        {"own map", map_, 0, S_OK},
        {"own map, other offset", map_, 8, E_INVALIDARG},
        {"base map", base, baseOffset, S_OK},
        {"base map, offset 0", base, 0, E_INVALIDARG},
        {"root map", root, rootOffset, S_OK},
        {"root map, base's offset", root, baseOffset + 8, E_INVALIDARG},
        {"another class's map", foreign, 0, E_INVALIDARG},
        {"the middle of the own map", map_ + 1, 0, E_INVALIDARG},
        {"no map at all", &notAMap, 0, E_INVALIDARG},
        {"a wild pointer", reinterpret_cast<void*>(uintptr_t(0x10)), 0, E_INVALIDARG},
        {"NULL", nullptr, 0, S_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Both lists are filled again for every row, because an accepted map empties them and the
        // next row could not tell its own effect from the last one's.
        n->m_numbers = {1};
        n->m_rootList = {2};
        EXPECT_EQ(Handler()->ResetElements(const_cast<void*>(c.map), c.offset), c.hr);
        // The node's own list is emptied only by the node's own map. The root part's list is
        // emptied by any accepted map, since the own map and the base map both chain down to the
        // root. For the base map, m_numbers keeps its 1 and m_rootList ends empty. NULL is
        // accepted but empties nothing, hence the extra condition.
        const bool own = c.hr == S_OK && c.map == map_;
        const bool reachesRoot = c.hr == S_OK && c.map != nullptr;
        EXPECT_EQ(n->m_numbers.empty(), own);
        EXPECT_EQ(n->m_rootList.empty(), reachesRoot);
    }
}

}  // namespace
