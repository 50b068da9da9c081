// The common field format: its defaults, switches kept as given, and what a DOM load and a SAX
// load do with a switch that is missing.
#include "fieldformats_test_support.h"

namespace field_formats_test {
namespace {

using CommonFormatTest = FieldFormatsTest;
using I = ITVOCommonFieldFormat;

// Holds the raw VARIANT_BOOL values, not bool, so that a stored 1 or 2 can be told from
// VARIANT_TRUE, which is -1.
struct Switches {
    VARIANT_BOOL suppress, systemDefault;
};

// A failing getter is recorded without ending the test; the zeroed struct keeps the values defined
// even if nothing was written.
Switches SwitchesOf(I* f) {
    Switches s{};
    EXPECT_EQ(f->get_EnableSuppressIfDuplicated(&s.suppress), S_OK);
    EXPECT_EQ(f->get_EnableSystemDefault(&s.systemDefault), S_OK);
    return s;
}

TEST_F(CommonFormatTest, DefaultsAndSwitchesKeptAsGiven) {
    CComPtr<I> f = NewFormat<I>();
    Switches s = SwitchesOf(f);
    EXPECT_EQ(s.suppress, VARIANT_FALSE);
    EXPECT_EQ(s.systemDefault, VARIANT_TRUE);
    EXPECT_EQ(f->get_EnableSuppressIfDuplicated(nullptr), E_POINTER);
    EXPECT_EQ(f->get_EnableSystemDefault(nullptr), E_POINTER);

    // A put of 1 reads back 1; its copy reads VARIANT_TRUE, and the two compare equal.
    ASSERT_EQ(f->put_EnableSystemDefault(1), S_OK);
    // 2 is neither 1 nor -1, so reading it back shows that the setter does not normalise.
    ASSERT_EQ(f->put_EnableSuppressIfDuplicated(2), S_OK);
    s = SwitchesOf(f);
    EXPECT_EQ(s.systemDefault, 1);
    EXPECT_EQ(s.suppress, 2);
    CComPtr<I> clone;
    ASSERT_EQ(f->Clone(VARIANT_TRUE, &clone), S_OK);
    s = SwitchesOf(clone);
    EXPECT_EQ(s.systemDefault, VARIANT_TRUE);
    EXPECT_EQ(s.suppress, VARIANT_TRUE);
    // Compared both ways because the raw 1 and 2 change sides; a bitwise compare with the clone's
    // -1 would fail.
    EXPECT_TRUE(Equal<I>(clone, f));
    EXPECT_TRUE(Equal<I>(f, clone));
    // The save writes text by truth value, so the held 1 and 2 both become "true".
    EXPECT_EQ(ChildText(Parse(DomText(f)), L"UseSystemDefault"), L"true");
    EXPECT_EQ(ChildText(Parse(DomText(f)), L"SuppressIfDuplicated"), L"true");
}

TEST_F(CommonFormatTest, MissingSwitchLoadsFalseOnTheDomAndKeepsItsValueOnSax) {
    const struct {
        const char* what;
        const wchar_t* body;
        // The switches expected after a DOM load. A new format starts with the system default on,
        // so VARIANT_FALSE there proves the load overwrote it, even for the text "1".
        Switches dom;
    } kCases[] = {
        {"nothing", L"", {VARIANT_FALSE, VARIANT_FALSE}},
        {"both true, any case", L"<SuppressIfDuplicated>TRUE</SuppressIfDuplicated><UseSystemDefault>True</UseSystemDefault>",
         {VARIANT_TRUE, VARIANT_TRUE}},
        {"other text", L"<UseSystemDefault>1</UseSystemDefault>", {VARIANT_FALSE, VARIANT_FALSE}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        CComPtr<I> f = NewFormat<I>();
        ASSERT_EQ(LoadFrom(f, Element(c.body)), S_OK);
        const Switches s = SwitchesOf(f);
        EXPECT_EQ(s.suppress, c.dom.suppress);
        EXPECT_EQ(s.systemDefault, c.dom.systemDefault);
    }
    CComPtr<I> sax = NewFormat<I>();
    // Suppress starts as VARIANT_FALSE, so it is turned on first; otherwise a kept value would
    // look the same as one reset by the load. The system default is already on.
    ASSERT_EQ(sax->put_EnableSuppressIfDuplicated(VARIANT_TRUE), S_OK);
    ASSERT_EQ(SaxLoad(SaxText(L"CommonFieldFormat", L""), sax), S_OK);
    const Switches s = SwitchesOf(sax);
    EXPECT_EQ(s.suppress, VARIANT_TRUE);
    EXPECT_EQ(s.systemDefault, VARIANT_TRUE);
}

}  // namespace
}  // namespace field_formats_test
