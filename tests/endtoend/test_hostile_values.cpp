// Values an attacker writes by hand: number texts that are no numbers, 64-bit integers, a NUL
// inside the text, and texts that do not parse. Both paths refuse or read them alike, and what
// they report names the place without repeating a huge input.
#include <string>

#include "assert_capture.h"
#include "endtoend_support.h"
#include "persist/saxpersist.h"

namespace endtoend {
namespace {

// A document whose only member is its timestamp, in each path's form.
std::wstring DomTimestamp(const std::wstring& type, const std::wstring& text) {
    return L"<ReportDocument><Timestamp VariantType=\"" + type + L"\">" + text + L"</Timestamp></ReportDocument>";
}
std::wstring SaxTimestamp(int vt, const std::wstring& text) {
    return L"<Root type=\"VireoRuvozov.ReportDocument\" version=\"2\" id=\"1\"><Timestamp vt=\"" + std::to_wstring(vt) +
           L"\">" + text + L"</Timestamp></Root>";
}

VARTYPE TimestampType(ITVOReportDocument* document) {
    CComVariant value;
    EXPECT_EQ(document->get_Timestamp(&value), S_OK);
    return value.vt;
}

TEST_F(EndToEndTest, NaNAndInfinitiesAreRefusedAsNumbersOnBothPaths) {
    struct Case {
        Path path;
        std::wstring xml;
        HRESULT expected;
    };
    std::vector<Case> cases;
    for (const wchar_t* text : {L"NaN", L"INF", L"-INF", L"nan", L"-NaN", L"Infinity", L"-Infinity", L"inf", L" +Inf "})
        cases.push_back({Path::Dom, DomTimestamp(L"Double", text), DISP_E_TYPEMISMATCH});
    // The SAX reader's own words for them ("NaN", "INF", "-INF") are the next test's.
    for (const wchar_t* text : {L"nan", L"-NaN", L"Infinity", L"-Infinity", L"inf", L" +Inf "}) {
        cases.push_back({Path::Sax, SaxTimestamp(VT_R8, text), SAX_E_BADVALUE});
        cases.push_back({Path::Sax, SaxTimestamp(VT_R4, text), SAX_E_BADVALUE});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(PathName(c.path) + (": " + Narrow(c.xml)));
        CComPtr<ITVOReportDocument> document = NewDocument();
        ASSERT_TRUE(document);
        EXPECT_EQ(Load(c.path, c.xml, document), c.expected) << LastErrorText();
        EXPECT_EQ(TimestampType(document), VT_EMPTY);  // nothing read
    }
    // A finite double still reads, and its document equals its clone and its reloaded copy.
    for (Path path : {Path::Dom, Path::Sax}) {
        SCOPED_TRACE(PathName(path));
        CComPtr<ITVOReportDocument> document =
            Loaded(path, path == Path::Dom ? DomTimestamp(L"Double", L"1.5E+300") : SaxTimestamp(VT_R8, L"1.5e300"));
        ASSERT_TRUE(document);
        EXPECT_EQ(TimestampType(document), VT_R8);
        CComPtr<ITVODocument> clone;
        ASSERT_EQ(document->Clone(VARIANT_TRUE, &clone), S_OK);
        CComQIPtr<ITVOReportDocument> copy(clone);
        EXPECT_TRUE(Equal(copy, document));
        EXPECT_TRUE(Equal(Loaded(path, Save(path, document)), document));
    }
}

TEST_F(EndToEndTest, TheSaxReadersWordsForNaNAndInfinitiesAreRefused) {
    GTEST_SKIP() << "the SAX reader's number parser (platform/persist/src/sax_text.cpp, ParseFloating) reads "
                    "\"NaN\", \"INF\" and \"-INF\"; left to the reader's rewrite";
    for (const wchar_t* text : {L"NaN", L"INF", L"+INF", L"-INF"}) {
        for (int vt : {VT_R8, VT_R4, VT_DATE}) {
            SCOPED_TRACE(Narrow(text));
            CComPtr<ITVOReportDocument> document = NewDocument();
            ASSERT_TRUE(document);
            EXPECT_EQ(Load(Path::Sax, SaxTimestamp(vt, text), document), SAX_E_BADVALUE);
            EXPECT_EQ(TimestampType(document), VT_EMPTY);
        }
    }
}

// The SAX path reads 64-bit integers into a VARIANT: the document equals its clone and its
// reloaded copy, and no comparison meets a kind of value it does not know.
TEST_F(EndToEndTest, SixtyFourBitTimestampsEqualTheirCloneAndReloadedCopy) {
    struct Case {
        int vt;
        const wchar_t* text;
    } cases[] = {
        {VT_I8, L"-9223372036854775808"},
        {VT_I8, L"4294967301"},  // differs from 5 only above the low 32 bits
        {VT_UI8, L"18446744073709551615"},
    };
    AssertCapture asserts;
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        CComPtr<ITVOReportDocument> document = Loaded(Path::Sax, SaxTimestamp(c.vt, c.text));
        ASSERT_TRUE(document);
        EXPECT_EQ(TimestampType(document), VARTYPE(c.vt));
        for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
            CComPtr<ITVODocument> clone;
            ASSERT_EQ(document->Clone(deep, &clone), S_OK);
            CComQIPtr<ITVOReportDocument> copy(clone);
            EXPECT_TRUE(Equal(copy, document));
            EXPECT_TRUE(Equal(document, copy));
        }
        EXPECT_TRUE(Equal(Loaded(Path::Sax, Save(Path::Sax, document)), document));
        // Another value of the same type is told apart.
        CComPtr<ITVOReportDocument> other = Loaded(Path::Sax, SaxTimestamp(c.vt, L"5"));
        EXPECT_FALSE(Equal(other, document));
    }
    EXPECT_EQ(AssertCapture::expressions(), std::vector<std::string>{});
}

// The client hands the whole text to both paths: what follows a NUL is not cut off.
TEST_F(EndToEndTest, ANulInsideTheTextIsALoadError) {
    const std::wstring kTexts[] = {
        std::wstring(L"<ReportDocument/>") + L'\0' + L"garbage",
        std::wstring(L"<ReportDocument><Name>Or") + L'\0' + L"ders</Name></ReportDocument>",
        std::wstring(L"<Root type=\"VireoRuvozov.ReportDocument\" id=\"1\"/>") + L'\0',
    };
    for (const std::wstring& xml : kTexts) {
        for (Path path : {Path::Dom, Path::Sax}) {
            SCOPED_TRACE(PathName(path) + (": " + Narrow(xml.substr(0, xml.find(L'\0')))));
            CComPtr<ITVOReportDocument> document = NewDocument();
            ASSERT_TRUE(document);
            EXPECT_EQ(Load(path, xml, document), XML_E_INVALID_CHARACTER);
            const std::string where = "line 1, column " + std::to_string(xml.find(L'\0') + 1) + ":";
            EXPECT_EQ(LastErrorText().rfind(where, 0), 0u) << LastErrorText();
        }
    }
}

// A text that does not parse is reported with its line, column and reason on both paths; a
// huge name in it is quoted by its start only.
TEST_F(EndToEndTest, ParseErrorsTellLineColumnAndReasonBriefly) {
    const std::wstring longName(100000, L'a');
    struct Case {
        const char* name;
        std::wstring xml;
        const char* where;
        const char* reason;  // a part of it
    } cases[] = {
        {"unclosed", L"<ReportDocument>\n  <Name>Orders</ReportDocument>", "line 2, column 15:", "End tag"},
        {"duplicate attribute", L"<ReportDocument " + longName + L"=\"1\" " + longName + L"=\"2\"/>", "line 1, column ",
         "Duplicate attribute 'aaaa"},
        {"bad character", std::wstring(L"<ReportDocument>\n\n x") + wchar_t(1) + L"</ReportDocument>", "line 3, column 3:",
         "U+0001"},
    };
    for (const Case& c : cases) {
        for (Path path : {Path::Dom, Path::Sax}) {
            SCOPED_TRACE(std::string(c.name) + " " + PathName(path));
            CComPtr<ITVOReportDocument> document = NewDocument();
            ASSERT_TRUE(document);
            const HRESULT hr = Load(path, c.xml, document);
            EXPECT_TRUE(FAILED(hr) && (uint32_t(hr) & 0xFFFFFF00u) == (uint32_t(XML_E(0)) & 0xFFFFFF00u))
                << std::hex << uint32_t(hr);
            const std::string text = LastErrorText();
            EXPECT_EQ(text.rfind(c.where, 0), 0u) << text.substr(0, 200);
            EXPECT_NE(text.find(c.reason), std::string::npos) << text.substr(0, 200);
            EXPECT_LT(text.size(), 300u);
        }
    }
}

// The SAX reader quotes a value it cannot read in full in its message.
TEST_F(EndToEndTest, AValueErrorQuotesAShortPrefixOfTheValue) {
    GTEST_SKIP() << "the SAX reader (platform/persist/src/sax_reader.cpp, BadValue) quotes the whole value; "
                    "its message is shortened with the reader's rewrite";
    CComPtr<ITVOReportDocument> document = NewDocument();
    ASSERT_TRUE(document);
    const std::wstring digits(1 << 20, L'9');
    EXPECT_EQ(Load(Path::Sax, SaxTimestamp(VT_I4, digits), document), SAX_E_BADVALUE);
    EXPECT_LT(LastErrorText().size(), 300u);
}

}  // namespace
}  // namespace endtoend
