/*
 * Checks string equality under both case options, and the gate in front of the assert macro. Each
 * test sets up an AssertCapture before its calls and then reads the raised asserts through that
 * class's static functions, so the capture has to stand first.
 */
#include <gtest/gtest.h>

#include "assert_capture.h"
#include "koassert_x.h"
#include "kobstr_x.h"

TEST(CompareBstr, NullEqualsEmptyAndCaseFollowsTheOption) {
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        bool sensitive;
        bool insensitive;
    };
    const Case cases[] = {
        {nullptr, nullptr, true, true},
        {nullptr, L"", true, true},
        {L"", nullptr, true, true},
        {nullptr, L"x", false, false},
        {L"x", nullptr, false, false},
        {L"Areas", L"Areas", true, true},
        {L"Areas", L"aREAS", false, true},
        {L"\u00c4rea", L"\u00e4REA", false, true},
        {L"Area", L"Areas", false, false},
        {L"ab\0c", L"ab\0d", true, true},  // strings end at their first NUL
    };
    AssertCapture asserts;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        EXPECT_EQ(CompareBstr(c.a, c.b, caseSensitive), c.sensitive);
        EXPECT_EQ(CompareBstr(c.a, c.b, caseInsensitive), c.insensitive);
    }
    // One pointer on both sides equals itself, and none of the calls with a valid option may have
    // raised an assert.
    const wchar_t* same = L"same";
    EXPECT_TRUE(CompareBstr(same, same, caseSensitive));
    EXPECT_TRUE(AssertCapture::raised().empty());
}

TEST(CompareBstr, OtherOptionsAssertAndIgnoreCase) {
    AssertCapture asserts;
    // 7 is neither option, yet an answer comes back beside the assert: the names differ in case
    // alone and count as equal.
    EXPECT_TRUE(CompareBstr(L"Name", L"NAME", 7));
    ASSERT_EQ(AssertCapture::raised().size(), 1u);
    const auto& r = AssertCapture::raised()[0];
    EXPECT_EQ(r.expression, "options == caseSensitive || options == caseInsensitive");
    EXPECT_NE(r.file.find("kobstr_x"), std::string::npos);
}

TEST(KoAssert, AsksShouldAssertFirst) {
    AssertCapture asserts;
    int evaluated = 0;
    // Counts its runs and yields false: the first run makes evaluated 1, and 1 < 0 does not hold.
    auto failing = [&] { return ++evaluated < 0; };
    NorLib500::SetAssertEnabled(false);
    KO_ASSERT(failing());
    EXPECT_EQ(evaluated, 0);
    NorLib500::SetAssertEnabled(true);
    KO_ASSERT(failing());
    // Holds after exactly one run of the lambda, and a condition that holds adds nothing to the
    // list.
    KO_ASSERT(evaluated == 1);
    EXPECT_EQ(AssertCapture::expressions(), std::vector<std::string>{"failing()"});
    EXPECT_GT(AssertCapture::raised()[0].line, 0);
}
