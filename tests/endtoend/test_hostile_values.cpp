// Values an attacker writes by hand: number texts that are no numbers, 64-bit integers, a NUL
// inside the text, and texts that do not parse. Both paths refuse or read them alike, and what
// they report names the place without repeating a huge input.
#include <cstdint>
#include <cwchar>
#include <limits>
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
        CComPtr<ITVOReportDocument> copy = CloneOf(document, VARIANT_TRUE);
        ASSERT_TRUE(copy);
        EXPECT_TRUE(Equal(copy, document));
        EXPECT_TRUE(Equal(Loaded(path, Save(path, document)), document));
    }
}

TEST_F(EndToEndTest, TheSaxReadersWordsForNaNAndInfinitiesAreRefused) {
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

// Neither path writes a NaN or an infinity, which no number text of either reads back: a double or
// float timestamp and a double member holding one are refused by both saves with one code.
TEST_F(EndToEndTest, NaNAndInfinitiesAreRefusedBySavingOnBothPaths) {
    const double specials[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity()};
    for (double d : specials) {
        SCOPED_TRACE(d);
        const CComVariant r8(d), r4(static_cast<float>(d));
        for (const CComVariant* value : {&r8, &r4}) {
            CComPtr<ITVOReportDocument> document = NewDocument();
            ASSERT_TRUE(document);
            ASSERT_EQ(document->put_Timestamp(*value), S_OK);
            std::wstring saved;
            EXPECT_EQ(DomSave(document, L"ReportDocument", &saved), DISP_E_OVERFLOW) << value->vt;
            EXPECT_EQ(SaxSave(document, &saved), DISP_E_OVERFLOW) << value->vt;
        }
    }
    // The line spacing refuses NaN and negative values, not an infinite one.
    CComPtr<ITVOIndentAndSpacingFormat> format;
    ASSERT_EQ(CoCreateInstance(CLSID_IndentAndSpacingFormat, nullptr, CLSCTX_INPROC_SERVER,
                               IID_ITVOIndentAndSpacingFormat, reinterpret_cast<void**>(&format)),
              S_OK);
    ASSERT_EQ(format->put_LineSpacing(std::numeric_limits<double>::infinity()), S_OK);
    std::wstring saved;
    EXPECT_EQ(DomSave(format, L"IndentAndSpacingFormat", &saved), DISP_E_OVERFLOW);
    EXPECT_EQ(SaxSave(format, &saved), DISP_E_OVERFLOW);
}

// Neither path carries 64-bit integers (the DOM form has no name for them), but a timestamp set
// to one through the model is compared by value: it equals its clone and differs from another.
TEST_F(EndToEndTest, SixtyFourBitTimestampsEqualTheirCloneAndAreRefusedByBothPaths) {
    auto typed = [](VARTYPE vt, uint64_t bits) {
        CComVariant v;
        v.vt = vt;
        v.ullVal = bits;
        return v;
    };
    const CComVariant cases[] = {
        typed(VT_I8, uint64_t(INT64_MIN)),
        typed(VT_I8, 4294967301u),  // differs from 5 only above the low 32 bits
        typed(VT_UI8, UINT64_MAX),
    };
    AssertCapture asserts;
    for (const CComVariant& c : cases) {
        SCOPED_TRACE(c.ullVal);
        CComPtr<ITVOReportDocument> document = NewDocument();
        ASSERT_TRUE(document);
        ASSERT_EQ(document->put_Timestamp(c), S_OK);
        for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
            CComPtr<ITVOReportDocument> copy = CloneOf(document, deep);
            ASSERT_TRUE(copy);
            EXPECT_TRUE(Equal(copy, document));
            EXPECT_TRUE(Equal(document, copy));
        }
        // Another value of the same type is told apart.
        CComPtr<ITVOReportDocument> other = NewDocument();
        ASSERT_EQ(other->put_Timestamp(typed(c.vt, 5)), S_OK);
        EXPECT_FALSE(Equal(other, document));
        std::wstring saved;
        EXPECT_EQ(DomSave(document, L"ReportDocument", &saved), E_UNEXPECTED);
        EXPECT_EQ(SaxSave(document, &saved), E_UNEXPECTED);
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

// Wherever a NUL stands, also after content that a reader could hand over as it goes, the SAX
// path refuses the text as the DOM path does, and the document keeps nothing of it.
TEST_F(EndToEndTest, ANulAnywhereIsRefusedAsOnTheDomPath) {
    const std::wstring kTexts[] = {
        std::wstring(L"<ReportDocument><Name>Orders</Name>  ") + L'\0' + L"</ReportDocument>",
        std::wstring(L"<ReportDocument><Name a=\"x") + L'\0' + L"\">Orders</Name></ReportDocument>",
        std::wstring(L"<ReportDocument><Na") + L'\0' + L"me>Orders</Name></ReportDocument>",
        std::wstring(L"<ReportDocument><Name>Orders</Na") + L'\0' + L"me></ReportDocument>",
        std::wstring(L"<ReportDocument><Name>Orders</Name><!-- ") + L'\0' + L" --></ReportDocument>",
        std::wstring(L"<ReportDocument><Name><![CDATA[Or") + L'\0' + L"ders]]></Name></ReportDocument>",
        std::wstring(L"<ReportDocument><?pi ") + L'\0' + L"?></ReportDocument>",
    };
    for (const std::wstring& xml : kTexts) {
        SCOPED_TRACE(Narrow(xml.substr(0, xml.find(L'\0'))));
        CComPtr<ITVOReportDocument> viaDom = NewDocument(), viaSax = NewDocument();
        ASSERT_TRUE(viaDom && viaSax);
        const HRESULT domHr = Load(Path::Dom, xml, viaDom);
        const std::string domError = LastErrorText();
        EXPECT_TRUE(FAILED(domHr));
        EXPECT_EQ(Load(Path::Sax, xml, viaSax), domHr);
        EXPECT_EQ(LastErrorText(), domError);
        EXPECT_EQ(Save(Path::Sax, viaSax), Save(Path::Sax, NewDocument()));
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

// The SAX reader quotes a value it cannot read by its start only: a megabyte of digits, of an id,
// of a type or of escaped text gives a short message that still shows the value's beginning.
TEST_F(EndToEndTest, AValueErrorQuotesAShortPrefixOfTheValue) {
    const std::wstring digits(1 << 20, L'9');
    const std::wstring cls = L"VireoRuvozov.ReportDocument";
    const struct Case {
        const char* name;
        std::wstring xml;
        HRESULT expected;
    } cases[] = {
        {"integer", SaxTimestamp(VT_I4, digits), SAX_E_BADVALUE},
        {"date", SaxTimestamp(VT_DATE, digits), SAX_E_BADVALUE},
        {"escaped text", L"<Root type=\"" + cls + L"\" id=\"1\"><Name enc=\"escaped\">\\x" + digits + L";</Name></Root>",
         SAX_E_BADVALUE},
        {"object id", L"<Root type=\"" + cls + L"\" id=\"" + digits + L"\"/>", SAX_E_BADVALUE},
        {"reference", L"<Root type=\"" + cls + L"\" id=\"1\"><Timestamp vt=\"13\" ref=\"" + digits + L"\"/></Root>",
         SAX_E_BADVALUE},
        {"VARIANT type", L"<Root type=\"" + cls + L"\" id=\"1\"><Timestamp vt=\"0" + digits + L"\">1</Timestamp></Root>",
         SAX_E_BADVALUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CComPtr<ITVOReportDocument> document = NewDocument();
        ASSERT_TRUE(document);
        EXPECT_EQ(Load(Path::Sax, c.xml, document), c.expected);
        const std::string text = LastErrorText();
        EXPECT_LT(text.size(), 300u) << text.substr(0, 300);
        EXPECT_NE(text.find("999999"), std::string::npos) << text.substr(0, 300);
    }
}

// One set of VARIANT values for both paths. A value the SAX reader takes is written by both writers
// and read back equal by both readers; one that the DOM form cannot carry is refused by the SAX
// reader and by both writers with the DOM save's error, and the load that refuses it reads nothing.
TEST_F(EndToEndTest, EveryTimestampKindRoundTripsOrIsRefusedAlikeOnBothPaths) {
    auto bstr = [](std::wstring text) {
        CComVariant v;
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocStringLen(text.data(), UINT(text.size()));
        return v;
    };
    auto typed = [](VARTYPE vt, auto set) {
        CComVariant v;
        v.vt = vt;
        set(v);
        return v;
    };
    const struct Kind {
        const char* name;
        int vt;
        std::wstring text;  // the SAX form's; "enc" marks the escaped form
        bool escaped;
        HRESULT refused;    // S_OK: carried; else what the SAX reader and both writers answer
        CComVariant value;  // for a refused kind: the value the writers refuse
    } kinds[] = {
        {"empty", VT_EMPTY, L"", false, S_OK, {}},
        {"null", VT_NULL, L"", false, S_OK, {}},
        {"I4", VT_I4, L"-2147483648", false, S_OK, {}},
        {"I1", VT_I1, L"-128", false, S_OK, {}},
        {"I2", VT_I2, L"-32768", false, S_OK, {}},
        {"UI1", VT_UI1, L"255", false, S_OK, {}},
        {"UI2", VT_UI2, L"65535", false, S_OK, {}},
        {"UI4 small", VT_UI4, L"7", false, S_OK, {}},
        {"UI4 large", VT_UI4, L"4294967295", false, S_OK, {}},
        {"R4", VT_R4, L"0.1", false, S_OK, {}},
        {"R8", VT_R8, L"-1.5e-300", false, S_OK, {}},
        {"CY", VT_CY, L"-92233720368547758", false, S_OK, {}},
        {"date", VT_DATE, L"45000.25", false, S_OK, {}},
        {"bool", VT_BOOL, L"true", false, S_OK, {}},
        {"decimal", VT_DECIMAL, L"-79228162514264337593543950335", false, S_OK, {}},
        {"string", VT_BSTR, L"a &lt;b&gt; \u00e9", false, S_OK, {}},
        {"string above the BMP", VT_BSTR, L"\\x1F600;", true, S_OK, {}},
        {"string of U+FFFE and a control character", VT_BSTR, L"\\xFFFE;\\x1;", true, S_OK, {}},
        {"error", VT_ERROR, L"-2147467259", false, DISP_E_TYPEMISMATCH, typed(VT_ERROR, [](VARIANT& v) { v.scode = E_FAIL; })},
        {"INT", VT_INT, L"5", false, E_UNEXPECTED, typed(VT_INT, [](VARIANT& v) { v.intVal = 5; })},
        {"UINT", VT_UINT, L"5", false, E_UNEXPECTED, typed(VT_UINT, [](VARIANT& v) { v.uintVal = 5; })},
        // The DOM form has no 64-bit integer.
        {"I8", VT_I8, L"-9007199254740993", false, E_UNEXPECTED,
         typed(VT_I8, [](VARIANT& v) { v.llVal = -9007199254740993; })},
        {"UI8", VT_UI8, L"18446744073709551615", false, E_UNEXPECTED,
         typed(VT_UI8, [](VARIANT& v) { v.ullVal = UINT64_MAX; })},
        {"date without calendar", VT_DATE, L"1e39", false, DISP_E_OVERFLOW,
         typed(VT_DATE, [](VARIANT& v) { v.date = 1e39; })},
        {"escape above U+10FFFF", VT_BSTR, L"a\\x110000;", true, XML_E_INVALID_CHARACTER,
         bstr(std::wstring(L"a") + wchar_t(0x110000))},
        {"escape of a lone surrogate", VT_BSTR, L"\\xD800;b", true, XML_E_INVALID_CHARACTER,
         bstr(wchar_t(0xD800) + std::wstring(L"b"))},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        std::wstring xml = SaxTimestamp(k.vt, k.text);
        if (k.escaped) xml.replace(xml.find(L"vt="), 0, L"enc=\"escaped\" ");
        CComPtr<ITVOReportDocument> document = NewDocument();
        ASSERT_TRUE(document);
        const HRESULT hr = Load(Path::Sax, xml, document);
        if (k.refused == S_OK) {
            ASSERT_EQ(hr, S_OK) << LastErrorText();
            for (Path first : {Path::Dom, Path::Sax}) {
                for (Path second : {Path::Dom, Path::Sax}) {
                    SCOPED_TRACE(std::string(PathName(first)) + " then " + PathName(second));
                    CComPtr<ITVOReportDocument> once = NewDocument(), twice = NewDocument();
                    ASSERT_EQ(Load(first, Save(first, document), once), S_OK) << LastErrorText();
                    ASSERT_EQ(Load(second, Save(second, once), twice), S_OK) << LastErrorText();
                    EXPECT_TRUE(Equal(once, document));
                    EXPECT_TRUE(Equal(twice, document));
                }
            }
            continue;
        }
        EXPECT_EQ(hr, k.refused) << LastErrorText();
        EXPECT_EQ(TimestampType(document), VT_EMPTY);
        ASSERT_EQ(document->put_Timestamp(k.value), S_OK);
        std::wstring saved;
        EXPECT_EQ(DomSave(document, L"ReportDocument", &saved), k.refused) << LastErrorText();
        EXPECT_EQ(SaxSave(document, &saved), k.refused) << LastErrorText();
    }
}

// A string member carries the same characters on both paths. A code point that is no character
// (a lone surrogate, one above U+10FFFF) has no text in either form: both saves refuse a name that
// holds one, where the DOM would store U+FFFD in its place, and both loads refuse its reference or
// escape. U+FFFE and control characters, which the texts carry as references or escapes, round-trip.
TEST_F(EndToEndTest, StringMembersCarryTheSameCharactersOnBothPaths) {
    const std::wstring cls = L"<Root type=\"VireoRuvozov.ReportDocument\" id=\"1\">";
    const struct Bad {
        const char* name;
        std::wstring value;
        std::wstring dom, sax;  // the texts that would carry it
    } bad[] = {
        {"lone surrogate", std::wstring(L"a") + wchar_t(0xD800), L"<ReportDocument><Name>a&#xD800;</Name></ReportDocument>",
         cls + L"<Name enc=\"escaped\">a\\xD800;</Name></Root>"},
        {"above U+10FFFF", std::wstring(1, wchar_t(0x110000)) + L"b",
         L"<ReportDocument><Name>&#x110000;b</Name></ReportDocument>", cls + L"<Name enc=\"escaped\">\\x110000;b</Name></Root>"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        CComPtr<ITVOReportDocument> document = NewDocument();
        ASSERT_TRUE(document);
        ASSERT_EQ(document->put_Name(CComBSTR(UINT(b.value.size()), b.value.data())), S_OK);
        std::wstring saved;
        EXPECT_EQ(DomSave(document, L"ReportDocument", &saved), XML_E_INVALID_CHARACTER);
        EXPECT_EQ(SaxSave(document, &saved), XML_E_INVALID_CHARACTER);
        for (Path path : {Path::Dom, Path::Sax}) {
            SCOPED_TRACE(PathName(path));
            CComPtr<ITVOReportDocument> loaded = NewDocument();
            ASSERT_TRUE(loaded);
            EXPECT_EQ(Load(path, path == Path::Dom ? b.dom : b.sax, loaded), XML_E_INVALID_CHARACTER) << LastErrorText();
        }
    }
    const std::wstring carried = std::wstring(L"x") + wchar_t(0xFFFE) + wchar_t(0xFFFF) + wchar_t(1) + wchar_t(0x1F) +
                                 wchar_t(0x1F600) + wchar_t(0x10FFFF);
    CComPtr<ITVOReportDocument> document = NewDocument();
    ASSERT_TRUE(document);
    ASSERT_EQ(document->put_Name(CComBSTR(UINT(carried.size()), carried.data())), S_OK);
    for (Path first : {Path::Dom, Path::Sax}) {
        for (Path second : {Path::Dom, Path::Sax}) {
            SCOPED_TRACE(std::string(PathName(first)) + " then " + PathName(second));
            CComPtr<ITVOReportDocument> once = Loaded(first, Save(first, document));
            ASSERT_TRUE(once);
            CComPtr<ITVOReportDocument> twice = Loaded(second, Save(second, once));
            ASSERT_TRUE(twice);
            CComBSTR name;
            ASSERT_EQ(twice->get_Name(&name), S_OK);
            EXPECT_EQ(std::wstring(name, name.Length()), carried);
        }
    }
}

// A date travels to the second on both paths. The DOM form writes a date by its calendar,
// rounded to the nearest second; the SAX reader and writer take it the same way, so a fraction
// of a second never makes the paths disagree, and a date that rounds beyond the calendar is
// refused by the SAX reader and by both writers.
TEST_F(EndToEndTest, DatesTravelToTheSecondOnBothPaths) {
    auto at = [](WORD y, WORD mo, WORD d, WORD h, WORD mi, WORD s) {
        SYSTEMTIME st{};
        st.wYear = y, st.wMonth = mo, st.wDay = d, st.wHour = h, st.wMinute = mi, st.wSecond = s;
        DATE date = 0;
        EXPECT_TRUE(SystemTimeToVariantTime(&st, &date));
        return date;
    };
    auto dated = [](double date) {
        CComVariant v;
        v.vt = VT_DATE;
        v.date = date;
        return v;
    };
    const struct Case {
        const char* name;
        const wchar_t* text;  // the SAX form's, also the value set through the model
        DATE carried;
        const wchar_t* dom;  // the DOM form's text of it
    } cases[] = {
        {"fraction rounded up", L"45000.123456789", at(2023, 3, 15, 2, 57, 47), L"2023-3-15T2:57:47.0"},
        {"fraction rounded down", L"45000.1234537037", at(2023, 3, 15, 2, 57, 46), L"2023-3-15T2:57:46.0"},
        {"into the next day", L"45000.9999999", at(2023, 3, 16, 0, 0, 0), L"2023-3-16T0:0:0.0"},
        {"before the epoch", L"-1.2500001", at(1899, 12, 29, 6, 0, 0), L"1899-12-29T6:0:0.0"},
        {"a whole second", L"45000.25", at(2023, 3, 15, 6, 0, 0), L"2023-3-15T6:0:0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CComPtr<ITVOReportDocument> loaded = Loaded(Path::Sax, SaxTimestamp(VT_DATE, c.text));
        ASSERT_TRUE(loaded);
        CComVariant value;
        ASSERT_EQ(loaded->get_Timestamp(&value), S_OK);
        ASSERT_EQ(value.vt, VT_DATE);
        EXPECT_EQ(value.date, c.carried);
        EXPECT_NE(Save(Path::Dom, loaded).find(std::wstring(L">") + c.dom + L"</Timestamp>"), std::wstring::npos);
        // Set through the model with its fraction, it is written to the second by both writers.
        CComPtr<ITVOReportDocument> set = NewDocument();
        ASSERT_TRUE(set);
        ASSERT_EQ(set->put_Timestamp(dated(std::wcstod(c.text, nullptr))), S_OK);
        EXPECT_SAME_TEXT(Save(Path::Sax, set), Save(Path::Sax, loaded));
        EXPECT_SAME_TEXT(Save(Path::Dom, set), Save(Path::Dom, loaded));
        for (Path first : {Path::Dom, Path::Sax}) {
            for (Path second : {Path::Dom, Path::Sax}) {
                SCOPED_TRACE(std::string(PathName(first)) + " then " + PathName(second));
                CComPtr<ITVOReportDocument> once = Loaded(first, Save(first, loaded));
                ASSERT_TRUE(once);
                CComPtr<ITVOReportDocument> twice = Loaded(second, Save(second, once));
                ASSERT_TRUE(twice);
                EXPECT_TRUE(Equal(once, loaded));
                EXPECT_TRUE(Equal(twice, loaded));
            }
        }
    }
    // The last second of the calendar rounds beyond it.
    const wchar_t* beyond = L"2958465.99999999";
    CComPtr<ITVOReportDocument> document = NewDocument();
    ASSERT_TRUE(document);
    EXPECT_EQ(Load(Path::Sax, SaxTimestamp(VT_DATE, beyond), document), DISP_E_OVERFLOW) << LastErrorText();
    EXPECT_EQ(TimestampType(document), VT_EMPTY);
    ASSERT_EQ(document->put_Timestamp(dated(std::wcstod(beyond, nullptr))), S_OK);
    std::wstring saved;
    EXPECT_EQ(DomSave(document, L"ReportDocument", &saved), DISP_E_OVERFLOW);
    EXPECT_EQ(SaxSave(document, &saved), DISP_E_OVERFLOW);
}

// A condition kind filed without a formula (an empty "Value" in the DOM form; the model takes one
// through InternalItem) is carried by both paths: the SAX form writes it as a nil "Value" and
// reads that back as such an entry, so no road loses it and each text is the same on a second
// trip.
TEST_F(EndToEndTest, AConditionKindWithoutFormulaTravelsOnBothPaths) {
    const std::wstring minimal =
        L"<ReportDocument xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:type=\"VireoRuvozov.ReportDocument\" "
        L"version=\"2\"><ReportDefinition xsi:type=\"VireoRuvozov.ReportDefinition\" version=\"2\"><Areas "
        L"xsi:type=\"VireoRuvozov.Areas\" version=\"2\"><Area xsi:type=\"VireoRuvozov.Area\" version=\"2\"><Sections "
        L"xsi:type=\"VireoRuvozov.Sections\" version=\"2\"><Section xsi:type=\"VireoRuvozov.Section\" version=\"2\">"
        L"<Name>S</Name><Format xsi:type=\"VireoRuvozov.SectionFormat\" version=\"2\"><ConditionFormulas "
        L"xsi:type=\"VireoRuvozov.SectionAreaFormatConditionFormulas\" version=\"2\"><Formula><ID>EnableSuppress</ID>"
        L"<Value/></Formula></ConditionFormulas></Format></Section></Sections></Area></Areas></ReportDefinition>"
        L"</ReportDocument>";
    auto formulasOf = [](ITVOReportDocument* document, const wchar_t* section) {
        CComPtr<ITVOSectionAreaFormatConditionFormulas> formulas;
        CComPtr<ITVOSectionFormat> format = SectionFormat(document, section);
        if (format) {
            EXPECT_EQ(format->get_ConditionFormulas(&formulas), S_OK);
        }
        return formulas;
    };
    // Kind 0 (EnableSuppress) without a formula; the sample's section keeps its formula beside one.
    CComPtr<ITVOReportDocument> fromDom = Loaded(Path::Dom, minimal);
    ASSERT_TRUE(fromDom);
    CComPtr<ITVOReportDocument> sample;
    ASSERT_EQ(BuildSampleReport(&sample), S_OK);
    CComPtr<ITVOSectionAreaFormatConditionFormulas> sampleFormulas = formulasOf(sample, L"DetailSection2");
    ASSERT_TRUE(sampleFormulas);
    ASSERT_EQ(sampleFormulas->put_InternalItem(1, nullptr), S_OK);
    const struct Source {
        const char* name;
        ITVOReportDocument* document;
        const wchar_t* section;
        LONG kind;      // the kind without a formula
        LONG count;     // of the collection's entries
    } sources[] = {{"DOM text", fromDom, L"S", 0, 1}, {"sample", sample, L"DetailSection2", 1, 2}};
    for (const Source& source : sources) {
        SCOPED_TRACE(source.name);
        const std::wstring sax = Save(Path::Sax, source.document);
        EXPECT_NE(sax.find(L"<Value nil=\"true\"/>"), std::wstring::npos) << Narrow(sax);
        for (Path first : {Path::Dom, Path::Sax}) {
            for (Path second : {Path::Dom, Path::Sax}) {
                SCOPED_TRACE(std::string(PathName(first)) + " then " + PathName(second));
                const std::wstring firstText = Save(first, source.document);
                CComPtr<ITVOReportDocument> once = Loaded(first, firstText);
                ASSERT_TRUE(once);
                EXPECT_SAME_TEXT(Save(first, once), firstText);
                const std::wstring secondText = Save(second, once);
                CComPtr<ITVOReportDocument> twice = Loaded(second, secondText);
                ASSERT_TRUE(twice);
                EXPECT_SAME_TEXT(Save(second, twice), secondText);
                EXPECT_TRUE(Equal(once, source.document));
                EXPECT_TRUE(Equal(twice, source.document));
                CComPtr<ITVOSectionAreaFormatConditionFormulas> formulas = formulasOf(twice, source.section);
                ASSERT_TRUE(formulas);
                LONG count = 0;
                EXPECT_EQ(formulas->get_Count(&count), S_OK);
                EXPECT_EQ(count, source.count);
                CComPtr<ITVOConditionFormula> none;
                EXPECT_EQ(formulas->get_InternalItem(source.kind, &none), S_OK);
                EXPECT_FALSE(none);
            }
        }
    }
}

// A timestamp that cannot be copied leaves the one before; VT_ERROR is never stored for it.
TEST_F(EndToEndTest, AFailedTimestampPutKeepsTheOldValue) {
    CComPtr<ITVOReportDocument> document = NewDocument();
    ASSERT_TRUE(document);
    ASSERT_EQ(document->put_Timestamp(CComVariant(LONG(7))), S_OK);
    VARIANT bad;
    VariantInit(&bad);
    bad.vt = VARTYPE(0x7FF);  // no type at all
    EXPECT_TRUE(FAILED(document->put_Timestamp(bad)));
    CComVariant now;
    ASSERT_EQ(document->get_Timestamp(&now), S_OK);
    EXPECT_EQ(now.vt, VT_I4);
    EXPECT_EQ(now.lVal, 7);
}

}  // namespace
}  // namespace endtoend
