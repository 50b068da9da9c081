/*
 * Checks that GuidText and GuidToText write the same braced, upper-case text, with upper or lower
 * case input and with the leading zeros kept.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/guid_text.h"

namespace {

// The text is the registry's form whatever the GUID: fixed width, upper case, every field in place.
TEST(GuidText, WritesTheBracedUpperCaseForm) {
    struct Case {
        GUID guid;
        const wchar_t* text;
    } const cases[] = {
        {make_guid("00000000-0000-0000-0000-000000000000"), L"{00000000-0000-0000-0000-000000000000}"},
        {make_guid("ffffffff-ffff-ffff-ffff-ffffffffffff"), L"{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}"},
        {make_guid("0123abcd-4567-89ef-0a1b-2c3d4e5f6071"), L"{0123ABCD-4567-89EF-0A1B-2C3D4E5F6071}"},
    };
    for (const Case& c : cases) {
        const GUID& g = c.guid;
        EXPECT_EQ(GuidText(g), c.text);
        // One element more than the text and its NUL need. The mark in that last element must
        // survive GuidToText.
        wchar_t buffer[kGuidTextLength + 2];
        buffer[kGuidTextLength + 1] = L'#';
        GuidToText(g, buffer);
        EXPECT_EQ(std::wstring(buffer), c.text);
        EXPECT_EQ(buffer[kGuidTextLength + 1], L'#') << "writes past its NUL";
    }
}

}  // namespace
