// Loading the whole string a caller hands over, and reasons that stay short however long the
// names in a hostile text are.
#include <gtest/gtest.h>

#include <string>

#include "xmldom_test_util.h"

namespace {

TEST(XmlDomWholeText, ANulInsideTheStringIsAnInvalidCharacter) {
    struct Case {
        std::wstring text;
        LONG line, linepos;
    } cases[] = {
        {std::wstring(L"<a/>") + L'\0' + L"garbage", 1, 5},
        {std::wstring(L"<a>\n x") + L'\0' + L"</a>", 2, 3},
        {std::wstring(L"<a/>") + L'\0', 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        auto d = new_document();
        Bstr text(c.text);
        VARIANT_BOOL ok = VARIANT_TRUE;
        EXPECT_EQ(d->loadXML(text, &ok), S_FALSE);
        EXPECT_EQ(ok, VARIANT_FALSE);
        ParseOutcome e = parse_error_of(d.get());
        EXPECT_EQ(e.code, XML_E_INVALID_CHARACTER);
        EXPECT_EQ(e.line, c.line);
        EXPECT_EQ(e.linepos, c.linepos);
    }
    // Up to its length, a string without NUL loads as before.
    auto d = new_document();
    EXPECT_TRUE(load_xml(d.get(), L"<a>text</a>"));
}

TEST(XmlDomWholeText, ReasonsQuoteALongNameByItsStart) {
    const std::wstring longName = L"n" + std::wstring(100000, L'\x00E9');  // two bytes each as UTF-8
    struct Case {
        std::wstring text;
        HRESULT code;
        std::wstring start;
    } cases[] = {
        {L"<a " + longName + L"='1' " + longName + L"='2'/>", XML_E_DUPLICATE_ATTRIBUTE, L"Duplicate attribute 'n\x00E9"},
        {L"<a x='1' x='2'/>", XML_E_DUPLICATE_ATTRIBUTE, L"Duplicate attribute 'x'."},
    };
    for (const Case& c : cases) {
        auto d = new_document();
        Bstr text(c.text);
        VARIANT_BOOL ok = VARIANT_TRUE;
        EXPECT_EQ(d->loadXML(text, &ok), S_FALSE);
        ParseOutcome e = parse_error_of(d.get());
        EXPECT_EQ(e.code, c.code);
        EXPECT_EQ(e.reason.rfind(c.start, 0), 0u);
        EXPECT_LT(e.reason.size(), 80u);
        EXPECT_EQ(e.reason.find(L'\xFFFD'), std::wstring::npos);  // not cut inside a character
    }
}

}  // namespace
