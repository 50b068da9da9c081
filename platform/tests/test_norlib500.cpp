/*
 * Tests the helper library from its strings and number parsing up to localized resources and
 * reference counting. Most checks are tables of inputs and results, and outputs are filled with a
 * marker beforehand so that a refused input can be seen to leave them alone. Assertion and trace
 * hooks are plain functions, so what they receive is collected in globals that the tests clear
 * before use. The resource tests write small text files into a directory of their own and read
 * them back through collections, between one SResManager::Initialize and its matching Terminate.
 * Locales set for a thread are undone within the same test, because later lookups on that thread
 * depend on them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "norlib500/norlib500.h"
#include "platform/oleauto.h"

using namespace NorLib500;

// ---------------------------------------------------------------- strings

TEST(SWCharString, ConstructsFromEverySource) {
    EXPECT_TRUE(SWCharString(static_cast<const wchar_t*>(nullptr)).empty());
    EXPECT_TRUE(SWCharString(static_cast<const char*>(nullptr)).empty());
    EXPECT_EQ(SWCharString("gr\xC3\xBC\xC3\x9F").str(), L"gr\u00fc\u00df");  // ANSI code page is UTF-8

    const OLECHAR raw[] = {L'a', 0, L'b'};
    // SysAllocStringLen goes by the count and does not look for a NUL, so all three characters
    // arrive, the middle one included.
    BSTR b = SysAllocStringLen(raw, 3);
    SWCharString fromBstr = SWCharString::FromBSTR(b);
    EXPECT_EQ(fromBstr.length(), 3u);  // stored length, embedded NUL kept
    BSTR back = fromBstr.AllocSysString();
    EXPECT_EQ(SysStringLen(back), 3u);
    EXPECT_EQ(back[2], L'b');
    SysFreeString(back);
    SysFreeString(b);
    EXPECT_TRUE(SWCharString::FromBSTR(nullptr).empty());

    // The expected text is split in two because a hex escape takes every hex digit that follows:
    // written together, \xAC1 would be read as a single escape.
    EXPECT_EQ(SWCharString(L"\u20ac1").ToNarrow(), "\xE2\x82\xAC" "1");
}

TEST(SWCharString, StreamsTextsAndNumbers) {
    SWCharString s;
    // 4000000000 is above the signed 32-bit range, so treating it as signed would print a negative
    // number. The null text at the end adds nothing.
    s << L"n=" << -12 << L' ' << 4000000000u << " " << 2.5 << L" " << 1e20 << static_cast<const wchar_t*>(nullptr);
    EXPECT_EQ(s.str(), L"n=-12 4000000000 2.5 1e+20");
}

TEST(SWCharString, CompareNoCaseFoldsWithoutLocale) {
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        int sensitive;
        int insensitive;
    };
    const Case cases[] = {
        {L"Report", L"report", -1, 0},
        {L"STRASSE", L"strasse", -1, 0},
        {L"\u00c9T\u00c9", L"\u00e9t\u00e9", -1, 0},                // Latin-1
        {L"\u0141\u00d3D\u0179", L"\u0142\u00f3d\u017a", -1, 0},    // Latin Extended-A, odd/even pairs
        {L"\u03a3\u039f\u03a6\u039f\u03a3", L"\u03c3\u03bf\u03c6\u03bf\u03c2", -1, 0},  // final sigma
        {L"\u041c\u041e\u0421\u041a\u0412\u0410", L"\u043c\u043e\u0441\u043a\u0432\u0430", -1, 0},
        {L"\u0401", L"\u0451", -1, 0},
        {L"abc", L"abd", -1, -1},
        {L"abc", L"ab", 1, 1},
        {L"", L"", 0, 0},
        {L"_", L"A", 1, -1},  // folds to lower case, so '_' sorts before letters
    };
    for (const Case& c : cases) {
        // The distance to the start of the array gives the row number. This works only because the
        // loop binds c by reference; a copy would lie outside the array.
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        EXPECT_EQ(SWCharString(c.a).compare(c.b), c.sensitive);
        EXPECT_EQ(SWCharString(c.a).compareNoCase(c.b), c.insensitive);
        // Only the sign of the free function counts, whereas the two members above must return
        // exactly -1, 0 or 1.
        EXPECT_EQ(CompareNoCase(c.a, c.b) < 0 ? -1 : CompareNoCase(c.a, c.b) > 0 ? 1 : 0, c.insensitive);
    }
    EXPECT_EQ(CompareNoCase(nullptr, L""), 0);
    const wchar_t withNul[] = {L'a', 0, L'b'};
    // A comparison that stopped at the NUL would see only the folded letter a on both sides and
    // call them equal.
    EXPECT_NE(SWCharString(withNul, 3).compareNoCase(L"A"), 0);  // stored lengths count
    // The capital of U+00FF is U+0178, outside Latin-1, so a fixed offset between small and
    // capital letters would not do here.
    SWCharString up(L"stra\u00dfe \u00ff");
    up.MakeUpper();
    EXPECT_EQ(up.str(), L"STRA\u00dfE \u0178");  // sharp s has no single upper letter
}

// ---------------------------------------------------------------- messages

TEST(SResString, InsertsInOrder) {
    struct Case {
        const wchar_t* format;
        std::vector<const wchar_t*> values;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"%1 - %2", {L"Class not registered", L"Areas"}, L"Class not registered - Areas"},
        {L"%2 before %1", {L"a", L"b"}, L"b before a"},
        {L"%1%1", {L"x"}, L"xx"},
        {L"100%% of %1", {L"it"}, L"100% of it"},
        {L"%3 missing", {L"a"}, L"%3 missing"},
        {L"%0 and % and trailing %", {L"a"}, L"%0 and % and trailing %"},
        {L"%10", {L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9", L"ten"}, L"ten"},
        {L"%1 keeps %2 literal", {L"%2", L"no"}, L"%2 keeps no literal"},
    };
    // The last row inserts the text %2 for %1 and expects it to stay %2: inserted text is not
    // scanned again. A second pass over the result would turn it into "no".
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        SResString msg(c.format, '%');
        // Each << supplies the next number, so the first value belongs to %1. In the row with ten
        // values, %10 must be read as number ten; read as %1 followed by 0 it would give "10"
        // instead of "ten".
        for (const wchar_t* v : c.values) msg << v;
        EXPECT_EQ(SWCharString(msg).str(), c.expected);
    }
    // With # as the marker, %1 is ordinary text and stays. Whole numbers, doubles and narrow text
    // can all be inserted.
    SWCharString numbers = SResString(L"%1: #1, #2, #3", '#') << -7 << 2.25 << "narrow";
    EXPECT_EQ(numbers.str(), L"%1: -7, 2.25, narrow");
    SWCharString nullValue = SResString(L"[%1]", '%') << static_cast<const wchar_t*>(nullptr);
    EXPECT_EQ(nullValue.str(), L"[]");
}

// ---------------------------------------------------------------- numbers

TEST(NeutralString, ParsesLong) {
    struct Case {
        const wchar_t* text;
        bool ok;
        LONG value;
    };
    // The limits come in pairs: 2147483647 fits and 2147483648 does not, -2147483648 fits and
    // -2147483649 does not. The minimum is written as -2147483647 - 1 because 2147483648 does not
    // fit an int before the minus is applied.
    const Case cases[] = {
        {L"0", true, 0},           {L"12", true, 12},
        {L"-12", true, -12},       {L"+12", true, 12},
        {L" 42\t", true, 42},      {L"2147483647", true, 2147483647},
        {L"-2147483648", true, -2147483647 - 1},
        {L"2147483648", false, 0}, {L"-2147483649", false, 0},
        {L"99999999999999999999999", false, 0},
        {L"", false, 0},           {L"-", false, 0},
        {L"12a", false, 0},        {L"1 2", false, 0},
        {L"1.5", false, 0},        {L"1,000", false, 0},
        {L"0x10", false, 0},       {L"1e3", false, 0},
        {L"--1", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "text \"" << SWCharString(c.text).ToNarrow() << "\"");
        // A refused text must leave the variable as it was, so for "12a" the call returns false
        // and v still holds 777.
        LONG v = 777;
        EXPECT_EQ(NeutralString::ToNumber(c.text, v), c.ok);
        EXPECT_EQ(v, c.ok ? c.value : 777);
    }
}

TEST(NeutralString, ParsesULong) {
    struct Case {
        const wchar_t* text;
        bool ok;
        ULONG value;
    };
    // A minus sign is refused even in -0, whose value would fit, while a plus sign is accepted.
    const Case cases[] = {
        {L"4294967295", true, 4294967295u}, {L"4294967296", false, 0}, {L"+7", true, 7},
        {L"-1", false, 0},                  {L"-0", false, 0},        {L"1.0", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "text \"" << SWCharString(c.text).ToNarrow() << "\"");
        ULONG v = 777;
        EXPECT_EQ(NeutralString::ToNumber(c.text, v), c.ok);
        EXPECT_EQ(v, c.ok ? c.value : 777u);
    }
}

TEST(NeutralString, ParsesDouble) {
    struct Case {
        const wchar_t* text;
        bool ok;
        double value;
    };
    // Too small and too large are treated differently: 1e-400 is accepted as 0, but 1e400 is
    // refused and does not become infinity. Digits on one side of the point are enough, so .5 and
    // 5. parse while a lone point does not. An exponent mark needs digits after it.
    const Case cases[] = {
        {L"2.5", true, 2.5},       {L"-2.7", true, -2.7},      {L".5", true, 0.5},
        {L"5.", true, 5.0},        {L"1E+20", true, 1e20},     {L"1e-3", true, 0.001},
        {L"-1.25E2", true, -125},  {L"0.000", true, 0},        {L"1e-400", true, 0},
        {L"1e400", false, 0},      {L"1e", false, 0},          {L"1e+", false, 0},
        {L".", false, 0},          {L"2,5", false, 0},         {L"1,000.5", false, 0},
        {L"inf", false, 0},        {L"nan", false, 0},         {L"0x1p3", false, 0},
        {L"2.5x", false, 0},       {L"", false, 0},            {L"1.7976931348623157e308", true, 1.7976931348623157e308},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "text \"" << SWCharString(c.text).ToNarrow() << "\"");
        double v = 777;
        EXPECT_EQ(NeutralString::ToNumber(c.text, v), c.ok);
        EXPECT_DOUBLE_EQ(v, c.ok ? c.value : 777);
    }
}

TEST(SStringConvByLocale, HonoursSeparators) {
    struct Case {
        LCID lcid;
        const wchar_t* text;
        bool ok;
        double value;
    };
    // The LCID picks the separators: 0x0409 and 0x0809 group with a comma and use a decimal point,
    // 0x0407 does the reverse, and 0x040C has a decimal comma with a plain or no-break space
    // between groups.
    const Case cases[] = {
        {0x0409, L"1,234,567.5", true, 1234567.5},
        {0x0809, L"1,234.25", true, 1234.25},
        {0x0809, L"-12,345", true, -12345},
        {0x0809, L"1234.5", true, 1234.5},      // grouping is optional
        {0x0409, L"1,23.5", false, 0},          // groups after the first have three digits
        {0x0409, L"1234,567", false, 0},        // the first group has at most three
        {0x0409, L",123", false, 0},
        {0x0409, L"1,,234", false, 0},
        {0x0409, L"1,234,", false, 0},
        {0x0409, L"2,5", false, 0},
        {0x0407, L"1.234,5", true, 1234.5},
        {0x0407, L"2.5", false, 0},
        {0x040C, L"1\u00a0234,5", true, 1234.5},
        {0x040C, L"1 234,5", true, 1234.5},
        {0x0400, L"1,000.5", true, 1000.5},     // the user default reads as English
        {0, L"1,000.5", false, 0},              // neutral knows no grouping
        {0x0411, L"1", false, 0},               // a locale without known conventions
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.lcid << " \"" << SWCharString(c.text).ToNarrow() << "\"");
        double v = 777;
        EXPECT_EQ(SStringConvByLocale::FromString(c.text, c.lcid, v), c.ok);
        EXPECT_DOUBLE_EQ(v, c.ok ? c.value : 777);
    }
    LONG l = 0;
    // The same separators apply to whole numbers, and the range is checked after the groups are
    // joined: -2147483648 is the lowest LONG, while 2147483648 is one too many. 1,234.0 is refused
    // for a LONG even though its fraction is zero.
    EXPECT_TRUE(SStringConvByLocale::FromString(L"-2,147,483,648", 0x0809, l));
    EXPECT_EQ(l, -2147483647 - 1);
    EXPECT_FALSE(SStringConvByLocale::FromString(L"2,147,483,648", 0x0809, l));
    EXPECT_FALSE(SStringConvByLocale::FromString(L"1,234.0", 0x0809, l));
    ULONG ul = 0;
    EXPECT_TRUE(SStringConvByLocale::FromString(L"4,294,967,295", 0x0409, ul));
    EXPECT_EQ(ul, 4294967295u);
}

// ---------------------------------------------------------------- assertions and tracing

namespace {
// Holds copies of the texts, so a record does not depend on how long the pointers given to the
// hook stay valid.
struct Captured {
    std::string file;
    int line;
    std::string expression;
};
std::vector<Captured> g_asserts;
void captureAssert(const char* file, int line, const char* expression) { g_asserts.push_back({file, line, expression}); }

std::vector<std::wstring> g_traces;
// The level is dropped; only the finished text of each trace line is kept.
void captureTrace(int, const wchar_t* text) { g_traces.emplace_back(text); }
}  // namespace

TEST(SAssert, HookCapturesAndExecutionGoesOn) {
    g_asserts.clear();
    // The hook that was in place is handed back and kept, so that it can be restored below.
    AssertHook previous = SetAssertHook(captureAssert);
    EXPECT_TRUE(ShouldAssert());
    SAssert("file_x", 12, "p != NULL");
    ASSERT_EQ(g_asserts.size(), 1u);
    EXPECT_EQ(g_asserts[0].file, "file_x");
    EXPECT_EQ(g_asserts[0].line, 12);
    EXPECT_EQ(g_asserts[0].expression, "p != NULL");
    // Returns true although it switches assertions off, so the result is not the new state.
    EXPECT_TRUE(SetAssertEnabled(false));
    EXPECT_FALSE(ShouldAssert());
    SetAssertEnabled(true);
    // Restored before the call with null texts, because captureAssert builds std::string objects
    // from its arguments and could not take null.
    EXPECT_EQ(SetAssertHook(previous), &captureAssert);
    testing::internal::CaptureStderr();
    SAssert(nullptr, 3, nullptr);  // the default report copes with missing texts
    EXPECT_NE(testing::internal::GetCapturedStderr().find("assertion failed"), std::string::npos);
}

TEST(STrace, WritesOnlyWhenEnabled) {
    g_traces.clear();
    NORLIB_TRACE(0) << L"never";
    EXPECT_TRUE(g_traceIsOff);
    // Level 0 is the highest that passes, so level 1 is dropped. Of the four trace statements in
    // this test, just the one at level 0 between EnableTrace and DisableTrace reaches the hook.
    EnableTrace(0, captureTrace);
    NORLIB_TRACE(0) << L"level " << 0;
    NORLIB_TRACE(1) << L"too deep";
    DisableTrace();
    NORLIB_TRACE(0) << L"off again";
    ASSERT_EQ(g_traces.size(), 1u);
    EXPECT_EQ(g_traces[0], L"level 0");
}

// ---------------------------------------------------------------- resources

class ResourceFiles : public testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/norlib500-XXXXXX";
        // mkdtemp overwrites the X characters in place, which is why the template is a writable
        // array and not a pointer to a literal. Each test gets its own directory.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        ASSERT_TRUE(SResManager::Initialize());
    }
    void TearDown() override {
        // Balances the Initialize in SetUp. Leaving it out would keep the count above zero and
        // break InitializeIsCounted, which expects to reach zero.
        EXPECT_TRUE(SResManager::Terminate());
        std::filesystem::remove_all(dir_);
    }
    // Binary mode passes the bytes on unchanged, so the byte order mark and the mix of CR LF and
    // LF reach the reader as written. A failed ASSERT here leaves only this helper, not the
    // calling test.
    void write(const std::string& name, const std::string& content) {
        FILE* f = std::fopen((dir_ + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }
    std::wstring wdir() const { return SWCharString(dir_.c_str()).str(); }

    std::string dir_;
};

TEST_F(ResourceFiles, LooksUpByThreadLocaleWithFallbacks) {
    write("tabulon.res",
          "\xEF\xBB\xBF# localized boolean words\r\n"
          "\r\n"
          "1\t0\tTrue\r\n"
          "1\t0x0407\tWahr\r\n"
          "1\t0x0009\tTrue (English)\n"
          "2\t0\tFalse\n"
          "2\t1031\tFalsch\n"
          "3\t0x040C\tVrai\n"
          "3\t0x080C\tVrai (Belgique)\n"
          "4\t0\tTab\\there\\nnewline \\\\ \\q\n"
          "5\t0\tfirst\n"
          "5\t0\tsecond\n"
          "bad line without tabs\n"
          "x\t0\tnot a number\n"
          "6\t0x\tno lcid digits\n"
          "7\t0\t\n");
    auto coll = SResManager::GetCollection(L"tabulon", (wdir() + L"/").c_str(), nullptr);
    ASSERT_TRUE(coll);
    EXPECT_FALSE(coll->IsEmpty());
    EXPECT_EQ(coll->GetName().str(), L"tabulon");
    // Ten pairs of id and LCID remain: three for id 1, two each for ids 2 and 3, and one each for
    // 4, 5 and 7. The second line for id 5 replaces the first, and the three malformed lines are
    // skipped without spoiling the others.
    EXPECT_EQ(coll->GetCount(), 10u);

    struct Case {
        LCID lcid;
        UINT id;
        bool found;
        const wchar_t* text;
    };
    // The search goes from the exact LCID to the same language and then to neutral 0. The language
    // is the low ten bits, so 0x0C0C, 0x040C and 0x080C all belong to 0x00C; with no exact entry
    // for 0x0C0C, the lower of the other two gives "Vrai".
    const Case cases[] = {
        {0x0407, 1, true, L"Wahr"},            // exact
        {0x0407, 2, true, L"Falsch"},          // exact, decimal lcid in the file
        {0x0807, 1, true, L"Wahr"},            // same language, other sub-language
        {0x0809, 1, true, L"True (English)"},  // language without sub-language
        {0x0411, 1, true, L"True"},            // neutral
        {0x0411, 3, false, nullptr},           // no neutral string
        {0x0C0C, 3, true, L"Vrai"},            // lowest LCID of the language
        {0x0409, 4, true, L"Tab\there\nnewline \\ \\q"},
        {0x0409, 5, true, L"second"},
        {0x0409, 6, false, nullptr},
        {0x0409, 7, true, L""},
        {0x0409, 99, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.lcid << " id " << std::dec << c.id);
        ASSERT_TRUE(SResManager::ThreadInitialize(c.lcid));
        // Tells a miss from an empty hit: id 7 is found and sets an empty text, while id 6 is not
        // found and leaves "untouched" in place.
        SWCharString out(L"untouched");
        EXPECT_EQ(coll->LoadString(c.id, out), c.found);
        EXPECT_EQ(out.str(), c.found ? c.text : L"untouched");
        EXPECT_TRUE(SResManager::ThreadUninitialize());
    }
    // The loop has undone its locales, and id 4 has just a neutral entry, so the result is the
    // same whatever the default locale is.
    SWCharString msg = SResString(*coll, 4, '%');
    EXPECT_EQ(msg.str(), L"Tab\there\nnewline \\ \\q");
}

TEST_F(ResourceFiles, ThreadLocalesNestPerThread) {
    write("words.res", "1\t0x0409\tyes\n1\t0x0407\tja\n1\t0x040C\toui\n");
    auto coll = SResManager::GetCollection(L"words", wdir().c_str(), nullptr);  // no trailing separator
    ASSERT_TRUE(coll);
    EXPECT_EQ(SResManager::GetThreadLocale(), SResManager::GetDefaultLocale());
    // Nothing has been set for this thread yet, so there is nothing to undo and the call says so.
    EXPECT_FALSE(SResManager::ThreadUninitialize());
    EXPECT_EQ(coll->GetString(1).str(), L"yes");
    SResManager::ThreadInitialize(0x0407);
    // Locales stack up: this one hides 0x0407 until it is undone, after which "ja" comes back.
    SResManager::ThreadInitialize(0x040C);
    EXPECT_EQ(coll->GetString(1).str(), L"oui");
    std::wstring other;
    std::thread([&] { other = coll->GetString(1).str(); }).join();
    EXPECT_EQ(other, L"yes");  // another thread keeps the default
    SResManager::ThreadUninitialize();
    EXPECT_EQ(coll->GetString(1).str(), L"ja");
    // LOCALE_USER_DEFAULT is resolved when it is set: GetThreadLocale then gives the default
    // locale and not the placeholder value.
    SResManager::ThreadInitialize(LOCALE_USER_DEFAULT);
    EXPECT_EQ(SResManager::GetThreadLocale(), SResManager::GetDefaultLocale());
    // Two levels are still open, the user default and 0x0407 below it, so two calls are needed to
    // get back to the start.
    SResManager::ThreadUninitialize();
    SResManager::ThreadUninitialize();
    EXPECT_EQ(coll->GetString(1).str(), L"yes");
}

TEST_F(ResourceFiles, MissingOrRefusedGivesEmptyCollection) {
    // The first name is merely missing. The others hold a path separator, are "..", or are empty
    // or null, and are refused as file names.
    const wchar_t* names[] = {L"absent", L"../etc/passwd", L"a/b", L"a\\b", L"..", L"", nullptr};
    for (const wchar_t* name : names) {
        auto coll = SResManager::GetCollection(name, wdir().c_str(), nullptr);
        // Even a refused name gives a collection object, so a caller can look up strings without
        // testing for null and simply finds none.
        ASSERT_TRUE(coll);
        EXPECT_TRUE(coll->IsEmpty());
        SWCharString out;
        EXPECT_FALSE(coll->LoadString(1, out));
    }
    EXPECT_TRUE(SResManager::GetCollection(L"x", L"/nonexistent/dir/", nullptr)->IsEmpty());
}

TEST_F(ResourceFiles, FindsTheFileBesideTheModule) {
    // No directory: the module's own (here the test program's) directory.
    const std::string exeDir = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    const std::string path = exeDir + "/norlib500_test_beside.res";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("1\t0\tbeside\n", f);
    std::fclose(f);
    auto coll = SResManager::GetCollection(L"norlib500_test_beside", nullptr, nullptr);
    // Removed before the string is asked for, so the lookup must work from what GetCollection has
    // already read.
    std::filesystem::remove(path);
    EXPECT_EQ(coll->GetString(1).str(), L"beside");
}

TEST(CSmartRefCountPtr, CountsReferences) {
    // Lives on the stack and only notes its deletion, so it can still be examined after the count
    // has reached 0.
    struct Counted {
        int refs = 0;
        bool deleted = false;
        void AddRef() { ++refs; }
        void Release() {
            if (--refs == 0) deleted = true;
        }
    } obj;
    {
        CSmartRefCountPtr<Counted> a(&obj);
        EXPECT_EQ(obj.refs, 1);
        CSmartRefCountPtr<Counted> b = a;
        EXPECT_EQ(obj.refs, 2);
        // A move hands over the reference held by b: the count stays 2 and b ends up empty.
        CSmartRefCountPtr<Counted> c = std::move(b);
        EXPECT_EQ(obj.refs, 2);
        EXPECT_FALSE(b);
        a = c;  // same object: the count stays
        EXPECT_EQ(obj.refs, 2);
        c = nullptr;
        EXPECT_EQ(obj.refs, 1);
        // Detach gives up the pointer without releasing it, and Attach takes it back without
        // adding a reference. The count stays 1 throughout, and the end of the block releases it.
        Counted* raw = a.Detach();
        EXPECT_EQ(raw, &obj);
        a.Attach(raw);
    }
    EXPECT_EQ(obj.refs, 0);
    EXPECT_TRUE(obj.deleted);
}

// Two Initialize calls need two Terminate calls, and a third has nothing left to end. The count
// must be zero at the start, which holds as long as every other user balances its calls.
TEST(SResManager, InitializeIsCounted) {
    EXPECT_TRUE(SResManager::Initialize());
    EXPECT_TRUE(SResManager::Initialize());
    EXPECT_TRUE(SResManager::Terminate());
    EXPECT_TRUE(SResManager::IsInitialized());
    EXPECT_TRUE(SResManager::Terminate());
    EXPECT_FALSE(SResManager::IsInitialized());
    EXPECT_FALSE(SResManager::Terminate());
}
