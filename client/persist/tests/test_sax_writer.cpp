// The SAX writer's text, its refusals, the namespace sink and the string scrambling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "persist/sax_class_texts.h"
#include "platform/unknown_impl.h"
#include "platform/xmldom.h"
#include "sax_test_util.h"

using namespace saxplatformtest;

namespace {

// Every check starts from its own writer, since a writer keeps its first failure. EXPECT_EQ is
// used because gtest's ASSERT macros work only in functions that return void; a failed creation is
// reported here, and the caller still gets the reference.
Ref<XmlWriter> NewWriter() {
    Ref<XmlWriter> writer;
    EXPECT_EQ(SaxCreateXmlWriter(writer.out()), S_OK);
    return writer;
}

// The document text, or the failure as text.
std::wstring TextOf(XmlWriter* writer) {
    // The writer gives its text through a second interface of the same object, so the text is
    // reached by QueryInterface and not by a method of XmlWriter.
    Ref<ISAXXmlDocument> document;
    EXPECT_EQ(writer->QueryInterface(IID_ISAXXmlDocument, document.out_void()), S_OK);
    Bstr xml;
    const HRESULT hr = document->GetXml(xml.out());
    // The cast to uint32_t keeps the code from printing as a negative number: E_INVALIDARG,
    // 0x80070057, becomes "failed 2147942487". The tests build their expected strings with the
    // same cast.
    if (FAILED(hr)) return L"failed " + std::to_wstring(uint32_t(hr));
    return xml.str();
}

// One root element "R" holding what body writes.
std::wstring Inside(const std::function<HRESULT(XmlWriter*)>& body, HRESULT expected = S_OK) {
    // For a body that writes one long 7 as N, the document ends in "<R>\n  <N>7</N>\n</R>\n", and
    // after the head, the tail and the indentation are cut away "<N>7</N>" is left. The expected
    // strings can then show just the element under test.
    Ref<XmlWriter> w = NewWriter();
    EXPECT_EQ(w->StartElement(L"R", nullptr, 0), S_OK);
    EXPECT_EQ(body(w.get()), expected);
    // The result isn't checked: after a body that was meant to fail, this call returns that
    // failure again.
    w->EndElement(L"R", nullptr);
    const std::wstring text = TextOf(w.get());
    const std::wstring head = L"<?xml version=\"1.0\"?>\n<R>";
    // A text without the usual head goes back whole. That is how "failed 2147942487" reaches a
    // caller that expects a refusal, and how "<R/>" would show that the body wrote nothing.
    if (text.rfind(head, 0) != 0) return text;
    std::wstring inner = text.substr(head.size());
    const std::wstring tail = L"\n</R>\n";
    if (inner.size() >= tail.size() && inner.compare(inner.size() - tail.size(), tail.size(), tail) == 0)
        inner.resize(inner.size() - tail.size());
    // Three characters go: the line break and the two blanks that indent a child of the root.
    // Deeper lines would keep their full indentation.
    if (inner.rfind(L"\n  ", 0) == 0) inner = inner.substr(3);
    return inner;
}

// Setting the 64-bit member fills the eight bytes that the smaller members share, so with bits 0 a
// BSTR or an interface pointer reads as NULL. Floating-point values can't be passed this way; the
// tests set dblVal or fltVal afterwards.
VARIANT Typed(VARTYPE vt, int64_t bits) {
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    v.llVal = bits;
    return v;
}

// Each row writes one value into a fresh document and compares the whole element. The rows keep
// apart what is easily confused: an empty string is "<S/>", a NULL one carries nil="true", and a
// VARIANT adds its type number as vt.
TEST(SAXWriter, ValuesAsText) {
    // The strings live outside the table because the rows capture them by reference and run only
    // in the loop below. In the third one the hex escape ends at "y", which is no hex digit, so it
    // holds U+0001 between two plain letters.
    Bstr text(L"a<b>&c\r\nd"), empty(L""), controls(std::wstring(L"x\x01y\\z")), scrambled(L"pw");
    const struct {
        const char* label;
        std::function<HRESULT(XmlWriter*)> write;
        std::wstring xml;
    } cases[] = {
        {"long", [](XmlWriter* w) { return w->WriteLong(L"N", -2147483647 - 1, nullptr, 0); }, L"<N>-2147483648</N>"},
        {"unsigned long", [](XmlWriter* w) { return w->WriteULong(L"N", 4294967295u, nullptr, 0); }, L"<N>4294967295</N>"},
        {"double", [](XmlWriter* w) { return w->WriteDouble(L"D", 0.1, nullptr, 0); }, L"<D>0.1</D>"},
        {"negative zero", [](XmlWriter* w) { return w->WriteDouble(L"D", -0.0, nullptr, 0); }, L"<D>-0</D>"},
        {"true", [](XmlWriter* w) { return w->WriteBool(L"B", VARIANT_TRUE, nullptr, 0); }, L"<B>true</B>"},
        {"false", [](XmlWriter* w) { return w->WriteBool(L"B", VARIANT_FALSE, nullptr, 0); }, L"<B>false</B>"},
        {"string", [&](XmlWriter* w) { return w->WriteString(L"S", text.get(), nullptr, 0); },
         L"<S>a&lt;b&gt;&amp;c&#13;\nd</S>"},
        {"empty string", [&](XmlWriter* w) { return w->WriteString(L"S", empty.get(), nullptr, 0); }, L"<S/>"},
        {"NULL string", [](XmlWriter* w) { return w->WriteString(L"S", nullptr, nullptr, 0); }, L"<S nil=\"true\"/>"},
        {"string XML cannot hold", [&](XmlWriter* w) { return w->WriteString(L"S", controls.get(), nullptr, 0); },
         L"<S enc=\"escaped\">x\\x1;y\\\\z</S>"},
        {"string item", [&](XmlWriter* w) { return w->WriteStringEx(L"I", empty.get(), VARIANT_TRUE, nullptr, 0); },
         L"<I/>"},
        {"NULL scrambled string", [](XmlWriter* w) { return w->WriteEncryptedString(L"P", nullptr, nullptr, 0); },
         L"<P nil=\"true\"/>"},
        {"NULL object", [](XmlWriter* w) { return w->WriteObject(L"O", nullptr, nullptr, 0); }, L"<O nil=\"true\"/>"},
        {"NULL object item", [](XmlWriter* w) { return w->WriteObjectEx(L"O", nullptr, VARIANT_TRUE, nullptr, 0); },
         L"<O nil=\"true\"/>"},
        {"empty container",
         [](XmlWriter* w) {
             // An element that gets no content between its start and its end collapses to the
             // short form, so the writer can't settle the end of the start tag before it knows
             // what follows.
             w->StartElement(L"C", nullptr, 0);
             return w->EndElement(L"C", nullptr);
         },
         L"<C/>"},
        {"VARIANT I4", [](XmlWriter* w) { return w->WriteVariant(L"V", Typed(VT_I4, 7), nullptr, 0); }, L"<V vt=\"3\">7</V>"},
        {"VARIANT empty", [](XmlWriter* w) { return w->WriteVariant(L"V", Typed(VT_EMPTY, 0), nullptr, 0); }, L"<V vt=\"0\"/>"},
        {"VARIANT bool", [](XmlWriter* w) { return w->WriteVariant(L"V", Typed(VT_BOOL, 1), nullptr, 0); },
         L"<V vt=\"11\">true</V>"},
        {"VARIANT NULL BSTR", [](XmlWriter* w) { return w->WriteVariant(L"V", Typed(VT_BSTR, 0), nullptr, 0); },
         L"<V vt=\"8\" nil=\"true\"/>"},
        {"VARIANT NULL object", [](XmlWriter* w) { return w->WriteVariant(L"V", Typed(VT_UNKNOWN, 0), nullptr, 0); },
         L"<V vt=\"13\" nil=\"true\"/>"},
        {"VARIANT by reference",
         [](XmlWriter* w) {
             // The target is a local of this lambda, so its value has to be read during the call.
             // The expected vt is 3, which is VT_I4 alone: the VT_BYREF bit is dropped and the
             // value is written as if it had been held directly.
             LONG target = 12;
             VARIANT v;
             VariantInit(&v);
             v.vt = VT_I4 | VT_BYREF;
             v.plVal = &target;
             return w->WriteVariant(L"V", v, nullptr, 0);
         },
         L"<V vt=\"3\">12</V>"},
    };
    // Inside also expects S_OK from every row, so a row fails on its result as well as on its
    // text; the label tells which one it was.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Inside(c.write), c.xml);
    }
    // The scrambled form is no plain text.
    const std::wstring p = Inside([&](XmlWriter* w) { return w->WriteEncryptedString(L"P", scrambled.get(), nullptr, 0); });
    // rfind with position 0 is a starts-with test. Only the "1:" mark is fixed here, because the
    // characters after it depend on the scrambling key.
    EXPECT_EQ(p.rfind(L"<P>1:", 0), 0u) << Narrow(p);
    EXPECT_EQ(p.find(L"pw"), std::wstring::npos);
}

// A document far larger than the pieces the text is kept in: escapes, names and long values
// that straddle the joins come out whole.
TEST(SAXWriter, LargeDocumentText) {
    // The expected text is built beside the calls, piece by piece, with the escaping spelled out
    // by hand, so the writer's own escaping is not used to check itself.
    Ref<XmlWriter> w = NewWriter();
    ASSERT_EQ(w->StartElement(L"R", nullptr, 0), S_OK);
    std::wstring expected = L"<?xml version=\"1.0\"?>\n<R>";
    // The name repeats after 7 rounds, the x run after 50 and the y run after 13. Together they
    // repeat only after 4550, more than the 4000 rounds, so no two rounds write the same element
    // and the special characters keep shifting against any fixed piece size.
    for (int i = 0; i < 4000; ++i) {
        const std::wstring name = L"Element" + std::to_wstring(i % 7);
        // For i = 1 this is "x", the six special characters and "y", written into the element
        // Element1.
        const std::wstring value = std::wstring(size_t(i % 50), L'x') + L"<&>\r\"\\" + std::wstring(size_t(i % 13), L'y');
        const std::wstring escaped = std::wstring(size_t(i % 50), L'x') + L"&lt;&amp;&gt;&#13;\"\\" +
                                     std::wstring(size_t(i % 13), L'y');
        ASSERT_EQ(w->StartElement(L"Outer", nullptr, 0), S_OK);
        // The tab and the line break at the ends matter only in an attribute: an XML parser turns
        // them into blanks there unless they are written as character references.
        ASSERT_EQ(w->WriteAttribute(L"a", (L"\t" + value + L"\n").c_str()), S_OK);
        Bstr text(value);
        ASSERT_EQ(w->WriteString(name.c_str(), text.get(), nullptr, 0), S_OK);
        ASSERT_EQ(w->EndElement(L"Outer", nullptr), S_OK);
        // The two forms differ on purpose. In the attribute the tab, line break and quote are
        // escaped and ">" stays as it is; in the element's text ">" becomes "&gt;" and the quote
        // stays.
        expected += L"\n  <Outer a=\"&#9;" + std::wstring(size_t(i % 50), L'x') + L"&lt;&amp;>&#13;&quot;\\" +
                    std::wstring(size_t(i % 13), L'y') + L"&#10;\">\n    <" + name + L">" + escaped + L"</" + name +
                    L">\n  </Outer>";
    }
    std::wstring longValue, longEscaped;
    // An ampersand stands at 0, 997 and so on up to 49850, 51 in all, and each grows from one
    // character to five. The 50000 characters therefore become 50204, in a single value.
    for (int i = 0; i < 50000; ++i) {
        longValue += i % 997 == 0 ? L'&' : wchar_t(L'a' + i % 26);
        longEscaped += i % 997 == 0 ? std::wstring(L"&amp;") : std::wstring(1, wchar_t(L'a' + i % 26));
    }
    Bstr text(longValue);
    ASSERT_EQ(w->WriteString(L"Long", text.get(), nullptr, 0), S_OK);
    expected += L"\n  <Long>" + longEscaped + L"</Long>";
    ASSERT_EQ(w->EndElement(L"R", nullptr), S_OK);
    expected += L"\n</R>\n";
    const std::wstring got = TextOf(w.get());
    // The sizes must agree first, since std::mismatch below takes only the start of the expected
    // text and would read past its end if that were shorter.
    ASSERT_EQ(got.size(), expected.size());
    // Reporting the place of the first difference keeps a failure from printing both documents in
    // full.
    const auto differ = std::mismatch(got.begin(), got.end(), expected.begin());
    EXPECT_TRUE(differ.first == got.end()) << "first difference at " << (differ.first - got.begin());
}

// Texts are looked at and copied in blocks of a few characters: every kind of character at
// every place of short texts comes out in its form, and a text XML cannot carry in the escaped form.
TEST(SAXWriter, TextsAtEveryPlaceOfABlock) {
    // The table sits on the borders of what XML allows: U+D7FF and U+E000 enclose the surrogates,
    // U+FFFE and U+001F are not allowed. U+10000 is held in a single wchar_t, so the test relies
    // on a wchar_t wider than 16 bits.
    const struct {
        wchar_t c;
        std::wstring written;
    } kinds[] = {{L'&', L"&amp;"},  {L'<', L"&lt;"},    {L'>', L"&gt;"},   {L'\r', L"&#13;"},
                 {L'\t', L"\t"},    {L'\n', L"\n"},     {L'"', L"\""},     {L'\\', L"\\"},
                 {wchar_t(0xE9), std::wstring(1, wchar_t(0xE9))},     {wchar_t(0xD7FF), std::wstring(1, wchar_t(0xD7FF))},
                 {wchar_t(0xE000), std::wstring(1, wchar_t(0xE000))}, {wchar_t(0x10000), std::wstring(1, wchar_t(0x10000))},
                 {wchar_t(0xFFFE), L"\\xfffe;"},  {wchar_t(0x1F), L"\\x1f;"}};
    // Lengths 1 to 13 give 91 places, and 14 kinds of character at each make 1274 small documents.
    // A fault that depends on where a character falls, or on a short rest at the end, shows up
    // with its length and place.
    for (size_t length = 1; length <= 13; ++length) {
        for (size_t at = 0; at < length; ++at) {
            for (const auto& k : kinds) {
                std::wstring text(length, L'a');
                text[at] = k.c;
                // Only the last two rows are written as a backslash and an x, which marks them as
                // needing the escaped form. The backslash row is written as a lone backslash and
                // so counts as plain text.
                const bool escaped = k.written.rfind(L"\\x", 0) == 0;
                // With length 3 and place 1, an ampersand gives "a&amp;a": the filler before it,
                // the written form, and the filler that remains.
                std::wstring form = std::wstring(at, L'a') + k.written + std::wstring(length - at - 1, L'a');
                if (escaped && k.c == L'\\') form = std::wstring(at, L'a') + L"\\\\" + std::wstring(length - at - 1, L'a');
                SCOPED_TRACE(testing::Message() << "length " << length << " at " << at << " character " << unsigned(k.c));
                Bstr value(text);
                EXPECT_EQ(Inside([&](XmlWriter* w) { return w->WriteString(L"S", value.get(), nullptr, 0); }),
                          (escaped ? L"<S enc=\"escaped\">" : L"<S>") + form + L"</S>");
            }
        }
    }
    // A backslash beside a character XML cannot carry is doubled in the escaped form.
    Bstr both(std::wstring(L"ab\\cd") + wchar_t(0x2) + L"efgh");
    // The semicolon ends the number, which matters here because the "e" and "f" that follow are
    // hex digits too. Doubling the backslash lets a reader tell one that was in the text from one
    // that opens an escape.
    EXPECT_EQ(Inside([&](XmlWriter* w) { return w->WriteString(L"S", both.get(), nullptr, 0); }),
              L"<S enc=\"escaped\">ab\\\\cd\\x2;efgh</S>");
}

// Names are looked at character by character whatever their length; elements nest deeper than
// any indentation kept ready.
TEST(SAXWriter, NamesAndDepths) {
    // Each length and place starts from a name of plain "n", so exactly one character decides
    // whether the name is taken, and the first place can be told from the later ones.
    for (size_t length = 1; length <= 20; ++length) {
        for (size_t at = 0; at < length; ++at) {
            SCOPED_TRACE(testing::Message() << "length " << length << " at " << at);
            std::wstring name(length, L'n');
            // The colon is legal in an XML name but refused here, as it would make a prefix.
            // U+00D7 and U+2FFF lie in gaps between the ranges of letters that XML allows, so a
            // check that joins neighbouring ranges would let them through.
            for (wchar_t bad : {L' ', L':', L'<', L'/', wchar_t(0x7F), wchar_t(0xD7), wchar_t(0x2FFF)}) {
                name[at] = bad;
                // The refusal stays with the writer, so the text that Inside returns is the
                // failure and not a document with the element left out.
                EXPECT_EQ(Inside([&](XmlWriter* w) { return w->WriteLong(name.c_str(), 1, nullptr, 0); }, E_INVALIDARG),
                          L"failed " + std::to_wstring(uint32_t(E_INVALIDARG)));
            }
            // These may stand anywhere, also in the first place, so the same expectation holds for
            // every position.
            for (wchar_t good : {L'_', wchar_t(0xE9), wchar_t(0x10000)}) {
                name[at] = good;
                EXPECT_EQ(Inside([&](XmlWriter* w) { return w->WriteLong(name.c_str(), 1, nullptr, 0); }),
                          L"<" + name + L">1</" + name + L">");
            }
            // XML allows a hyphen inside a name but not at its start, hence the refusal at place 0
            // only: "-nn" fails and "n-n" is written.
            name[at] = L'-';
            EXPECT_EQ(Inside([&](XmlWriter* w) { return w->WriteBool(name.c_str(), VARIANT_TRUE, nullptr, 0); },
                             at == 0 ? E_INVALIDARG : S_OK),
                      at == 0 ? L"failed " + std::to_wstring(uint32_t(E_INVALIDARG)) : L"<" + name + L">true</" + name + L">");
        }
    }
    Ref<XmlWriter> w = NewWriter();
    std::wstring expected = L"<?xml version=\"1.0\"?>\n";
    // Two blanks a level make 148 in front of the innermost E and 150 in front of the N inside it.
    const int depth = 75;
    for (int d = 0; d < depth; ++d) {
        ASSERT_EQ(w->StartElement(L"E", nullptr, 0), S_OK);
        // The first element gets no line break of its own, because the line of the XML declaration
        // already ended with one.
        expected += (d ? L"\n" : L"") + std::wstring(size_t(2 * d), L' ') + L"<E>";
    }
    ASSERT_EQ(w->WriteULong(L"N", 4294967295u, nullptr, 0), S_OK);
    expected += L"\n" + std::wstring(size_t(2 * depth), L' ') + L"<N>4294967295</N>";
    // Elements close from the inside out, so the indentation shrinks from 148 blanks back to none,
    // and each end tag stands under its start tag.
    for (int d = depth - 1; d >= 0; --d) {
        ASSERT_EQ(w->EndElement(L"E", nullptr), S_OK);
        expected += L"\n" + std::wstring(size_t(2 * d), L' ') + L"</E>";
    }
    EXPECT_EQ(TextOf(w.get()), expected + L"\n");
}

// Every row makes one call that must fail inside an open root element, and names the exact code.
// Changing a code here means changing what callers of the writer can rely on.
TEST(SAXWriter, Refusals) {
    // The surrogate stands behind a plain letter, so the check has to go past the first character.
    // 0x110000 is the first value above the Unicode range and fits only a wchar_t wider than 16
    // bits.
    Bstr s(L"x"), surrogate(std::wstring(L"a") + wchar_t(0xDC00)), beyond(std::wstring(1, wchar_t(0x110000)));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* label;
        std::function<HRESULT(XmlWriter*)> write;
        HRESULT hr;
    } cases[] = {
        {"NULL name", [](XmlWriter* w) { return w->WriteLong(nullptr, 1, nullptr, 0); }, E_INVALIDARG},
        {"empty name", [](XmlWriter* w) { return w->WriteLong(L"", 1, nullptr, 0); }, E_INVALIDARG},
        {"name with a blank", [](XmlWriter* w) { return w->WriteLong(L"a b", 1, nullptr, 0); }, E_INVALIDARG},
        {"name starting with a digit", [](XmlWriter* w) { return w->WriteLong(L"1a", 1, nullptr, 0); }, E_INVALIDARG},
        {"name with a prefix", [](XmlWriter* w) { return w->StartElement(L"p:a", nullptr, 0); }, E_INVALIDARG},
        {"markup in a name", [](XmlWriter* w) { return w->WriteString(L"a><b", nullptr, nullptr, 0); }, E_INVALIDARG},
        {"end of an element never started", [](XmlWriter* w) { return w->EndElement(L"Other", nullptr); }, E_UNEXPECTED},
        {"end without a name", [](XmlWriter* w) { return w->EndElement(nullptr, nullptr); }, E_UNEXPECTED},
        {"attribute after content",
         [&](XmlWriter* w) {
             // The results of such preparing calls aren't looked at; only the last call is
             // compared. If the first one failed, its code would come back from the last one too.
             w->WriteString(L"a", s.get(), nullptr, 0);
             return w->WriteAttribute(L"x", L"1");
         },
         E_UNEXPECTED},
        {"attribute twice",
         [](XmlWriter* w) {
             // The second value differs from the first, so it is the repeated name that is
             // refused. Writing both would give a document that is not well-formed.
             w->StartElement(L"a", nullptr, 0);
             w->WriteAttribute(L"x", L"1");
             return w->WriteAttribute(L"x", L"2");
         },
         E_INVALIDARG},
        {"attribute value XML cannot hold",
         [](XmlWriter* w) {
             // Element text with this character falls back to the escaped form and its enc mark,
             // but an attribute has no place for such a mark, so the value is refused.
             w->StartElement(L"a", nullptr, 0);
             return w->WriteAttribute(L"x", L"\x01");
         },
         E_INVALIDARG},
        {"comment with two dashes", [](XmlWriter* w) { return w->WriteComment(L"a--b"); }, E_INVALIDARG},
        {"comment ending in a dash", [](XmlWriter* w) { return w->WriteComment(L"a-"); }, E_INVALIDARG},
        {"VARIANT array",
         [](XmlWriter* w) {
             // The array pointer is null, and the code expected is the one for an unsupported
             // type: the refusal must come from vt.
             VARIANT v = Typed(VT_ARRAY | VT_I4, 0);
             v.parray = nullptr;
             return w->WriteVariant(L"V", v, nullptr, 0);
         },
         DISP_E_BADVARTYPE},
        {"VARIANT record", [](XmlWriter* w) { return w->WriteVariant(L"V", Typed(VT_RECORD, 0), nullptr, 0); },
         DISP_E_BADVARTYPE},
        // No text of the DOM form carries these, so neither does this one.
        {"NaN", [&](XmlWriter* w) { return w->WriteDouble(L"D", nan, nullptr, 0); }, DISP_E_OVERFLOW},
        {"infinity", [](XmlWriter* w) { return w->WriteDouble(L"D", -HUGE_VAL, nullptr, 0); }, DISP_E_OVERFLOW},
        {"VARIANT NaN",
         [&](XmlWriter* w) {
             // Typed takes whole-number bits, so the NaN is stored through dblVal afterwards; vt
             // stays VT_R8.
             VARIANT v = Typed(VT_R8, 0);
             v.dblVal = nan;
             return w->WriteVariant(L"V", v, nullptr, 0);
         },
         DISP_E_OVERFLOW},
        {"VARIANT float infinity",
         [](XmlWriter* w) {
             VARIANT v = Typed(VT_R4, 0);
             v.fltVal = HUGE_VALF;
             return w->WriteVariant(L"V", v, nullptr, 0);
         },
         DISP_E_OVERFLOW},
        {"VARIANT I8", [](XmlWriter* w) { return w->WriteVariant(L"V", Typed(VT_I8, -1), nullptr, 0); }, E_UNEXPECTED},
        {"VARIANT UI8", [](XmlWriter* w) { return w->WriteVariant(L"V", Typed(VT_UI8, 1), nullptr, 0); }, E_UNEXPECTED},
        {"string with a lone surrogate", [&](XmlWriter* w) { return w->WriteString(L"S", surrogate.get(), nullptr, 0); },
         XML_E_INVALID_CHARACTER},
        {"string item above U+10FFFF",
         [&](XmlWriter* w) { return w->WriteStringEx(L"I", beyond.get(), VARIANT_TRUE, nullptr, 0); },
         XML_E_INVALID_CHARACTER},
        {"scrambled string with a lone surrogate",
         [&](XmlWriter* w) { return w->WriteEncryptedString(L"P", surrogate.get(), nullptr, 0); },
         XML_E_INVALID_CHARACTER},
        {"DECIMAL with a scale above 28",
         [](XmlWriter* w) {
             VARIANT v;
             VariantInit(&v);
             DECIMAL d{};
             d.scale = 29;
             // The order counts: a DECIMAL covers the whole VARIANT and its reserved field lies
             // over vt. Setting vt first would have it overwritten with 0, which is VT_EMPTY.
             v.decVal = d;
             v.vt = VT_DECIMAL;
             return w->WriteVariant(L"V", v, nullptr, 0);
         },
         E_INVALIDARG},
    };
    // Four things are checked for each row: the code of the call, an error description, the same
    // code from the EndElement that would otherwise succeed, and the same code again when the text
    // is asked for.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Ref<XmlWriter> w = NewWriter();
        ASSERT_EQ(w->StartElement(L"R", nullptr, 0), S_OK);
        EXPECT_EQ(c.write(w.get()), c.hr);
        EXPECT_FALSE(ErrorDescription().empty());
        // The failure stays: the document is not to be used.
        EXPECT_EQ(w->EndElement(L"R", nullptr), c.hr);
        EXPECT_EQ(TextOf(w.get()), L"failed " + std::to_wstring(uint32_t(c.hr)));
    }
}

// One writer is used throughout, so this test also covers the passage from no document to an open
// one, a finished one, a failed one and a new one.
TEST(SAXWriter, OneRootElement) {
    Ref<XmlWriter> w = NewWriter();
    EXPECT_EQ(TextOf(w.get()), L"failed " + std::to_wstring(uint32_t(E_UNEXPECTED)));  // nothing written yet
    EXPECT_EQ(w->StartElement(L"R", nullptr, 0), S_OK);
    EXPECT_EQ(TextOf(w.get()), L"failed " + std::to_wstring(uint32_t(E_UNEXPECTED)));  // not closed yet
    EXPECT_EQ(w->EndElement(L"R", nullptr), S_OK);
    EXPECT_EQ(TextOf(w.get()), L"<?xml version=\"1.0\"?>\n<R/>\n");
    // The first root is closed, so a second one would make the text no XML document. The refusal
    // leaves the writer failed, and StartDocument below has to clear that as well as the old text.
    EXPECT_EQ(w->WriteLong(L"Second", 1, nullptr, 0), E_UNEXPECTED);
    // A new document starts afresh.
    EXPECT_EQ(w->StartDocument(L"Doc"), S_OK);
    // StartDocument has opened the root element itself, so the attribute and the namespace land on
    // Doc. Both must come before the comment, as content closes the start tag.
    EXPECT_EQ(w->WriteAttribute(L"kind", L"a\"b"), S_OK);
    // The prefix is given bare here, while the namespace sink takes the whole attribute name,
    // "xmlns:p".
    EXPECT_EQ(w->WriteNamespaceDeclaration(L"p", L"urn:p"), S_OK);
    EXPECT_EQ(w->WriteComment(L" note "), S_OK);
    EXPECT_EQ(w->WriteLong(L"N", 1, nullptr, 0), S_OK);
    EXPECT_EQ(w->EndDocument(), S_OK);
    EXPECT_EQ(TextOf(w.get()),
              L"<?xml version=\"1.0\"?>\n<Doc kind=\"a&quot;b\" xmlns:p=\"urn:p\">\n  <!-- note -->\n  <N>1</N>\n</Doc>\n");
}

// ---------------------------------------------------------------- objects

Ref<IVOXmlSerialize> NewObject(std::shared_ptr<Script> script,
                               std::function<HRESULT(XmlWriter*, PersistenceContext*)> body = {}) {
    // The script supplies what the object answers about its class and namespaces, the body what it
    // writes. Without a body the object's element stays empty.
    return Ref<IVOXmlSerialize>(static_cast<IVOXmlSerialize*>(new TestObject(std::move(script), std::move(body))));
}

// Ids follow the order in which objects are first met, so the root is 1 and the leaf 2. Writing
// the leaf a second time gives only a reference to id 2, without type, version or content.
TEST(SAXWriterObjects, ClassVersionIdAndNamespaces) {
    auto script = std::make_shared<Script>();
    // Root and leaf share this script, so the leaf declares the same namespace. The expected text
    // has it on the root only: a declaration already in force is not repeated further in.
    script->namespaces = {{L"xmlns:vos", L"urn:vireo-reports:schemas"}};
    Ref<IVOXmlSerialize> leaf = NewObject(script, [](XmlWriter* w, PersistenceContext*) {
        return w->WriteLong(L"Value", 3, nullptr, 0);
    });
    // The body captures the leaf by reference, so the leaf has to be declared before the root and
    // live until the root has been written.
    Ref<IVOXmlSerialize> root = NewObject(script, [&](XmlWriter* w, PersistenceContext*) {
        HRESULT hr = w->WriteObject(L"First", leaf.get(), nullptr, 0);
        if (SUCCEEDED(hr)) hr = w->WriteObjectEx(L"Again", leaf.get(), VARIANT_TRUE, nullptr, 0);
        return hr;
    });
    Ref<XmlWriter> w = NewWriter();
    ASSERT_EQ(w->WriteObject(L"Root", root.get(), nullptr, 0), S_OK);
    EXPECT_EQ(TextOf(w.get()),
              L"<?xml version=\"1.0\"?>\n"
              L"<Root type=\"Test.Object\" version=\"2\" id=\"1\" xmlns:vos=\"urn:vireo-reports:schemas\">\n"
              L"  <First type=\"Test.Object\" version=\"2\" id=\"2\">\n"
              L"    <Value>3</Value>\n"
              L"  </First>\n"
              L"  <Again ref=\"2\"/>\n"
              L"</Root>\n");
}

// The first three rows spoil the class name, the others the body. An object that returns S_OK can
// still fail the writing, when it leaves an element open.
TEST(SAXWriterObjects, Refusals) {
    const struct {
        const char* label;
        std::function<void(Script&)> setUp;
        std::function<HRESULT(XmlWriter*, PersistenceContext*)> body;
        HRESULT hr;
    } cases[] = {
        {"no class name", [](Script& s) { s.className.clear(); }, {}, SAX_E_NOTYPE},
        {"class name refused", [](Script& s) { s.classNameResult = E_ACCESSDENIED; }, {}, E_ACCESSDENIED},
        {"class name XML cannot hold", [](Script& s) { s.className = L"a\x02"; }, {}, E_INVALIDARG},
        {"the object's own failure", [](Script&) {}, [](XmlWriter*, PersistenceContext*) { return E_ABORT; }, E_ABORT},
        {"an element left open", [](Script&) {},
         [](XmlWriter* w, PersistenceContext*) { return w->StartElement(L"Open", nullptr, 0); }, E_UNEXPECTED},
        {"closing the object's element", [](Script&) {},
         [](XmlWriter* w, PersistenceContext*) { return w->EndElement(L"Root", nullptr); }, E_UNEXPECTED},
    };
    // WriteObject is called without an enclosing element, so the object's element is the
    // document's root. The code must come back from the call and again in place of the text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto script = std::make_shared<Script>();
        c.setUp(*script);
        Ref<IVOXmlSerialize> object = NewObject(script, c.body);
        Ref<XmlWriter> w = NewWriter();
        EXPECT_EQ(w->WriteObject(L"Root", object.get(), nullptr, 0), c.hr);
        EXPECT_EQ(TextOf(w.get()), L"failed " + std::to_wstring(uint32_t(c.hr)));
    }
}

TEST(SAXWriterObjects, AnObjectInsideItself) {
    auto script = std::make_shared<Script>();
    // The body needs the pointer of an object that is itself built from the body. So the variable
    // is captured by reference and filled in after the object exists, before anything is written.
    IVOXmlSerialize* self = nullptr;
    Ref<IVOXmlSerialize> object = NewObject(script, [&](XmlWriter* w, PersistenceContext*) {
        return w->WriteObject(L"Inner", self, nullptr, 0);
    });
    self = object.get();
    Ref<XmlWriter> w = NewWriter();
    // A finished object met again becomes a reference, as in the test above; one whose element is
    // still open is an error. Without that distinction, this body would call itself without end.
    EXPECT_EQ(w->WriteObject(L"Root", object.get(), nullptr, 0), SAX_E_CYCLE);
    EXPECT_NE(ErrorDescription().find(L"contains itself"), std::wstring::npos);
}

// The missing output pointer is checked before the missing object: with both absent the answer is
// E_POINTER, not E_INVALIDARG.
TEST(SAXWriterObjects, SaveObjectNeedsTheWritingFace) {
    Bstr xml;
    EXPECT_EQ(SaxSaveObject(nullptr, nullptr, nullptr, xml.out()), E_INVALIDARG);
    EXPECT_EQ(SaxSaveObject(nullptr, nullptr, nullptr, nullptr), E_POINTER);
    auto script = std::make_shared<Script>();
    TestFactory factory(script);
    // The factory is a COM object too, but one without the interface for writing, so the save
    // stops at the question for it.
    EXPECT_EQ(SaxSaveObject(&factory, nullptr, nullptr, xml.out()), E_NOINTERFACE);
    Ref<IVOXmlSerialize> object = NewObject(script);
    EXPECT_EQ(SaxSaveObject(object.get(), nullptr, nullptr, xml.out()), S_OK);
    // The caller passes no element name; the save names the root "Object" itself.
    EXPECT_EQ(xml.str(), L"<?xml version=\"1.0\"?>\n<Object type=\"Test.Object\" version=\"2\" id=\"1\"/>\n");
}

// The text handed out without a copy is the one a copy gives, for documents far larger and far
// smaller than the one saved before (the first piece is sized from it), with escaped texts that
// are taken back and written again across the joins of the pieces.
TEST(SAXWriterObjects, SaveObjectHandsOutTheWholeText) {
    auto script = std::make_shared<Script>();
    // The order is part of the test, because one save can affect the next: the sizes fall from
    // 30000 to 3 and 0, rise again, grow slightly from 30000 to 31000, and jump between 200000 and
    // 50.
    const int kElements[] = {30000, 3, 0, 30000, 31000, 200000, 50, 200000, 1};
    for (const int elements : kElements) {
        SCOPED_TRACE(elements);
        // The body runs twice for each size, once for the copied text and once for the saved one.
        // It depends on nothing but the element count, or the two could not be compared.
        Ref<IVOXmlSerialize> object = NewObject(script, [elements](XmlWriter* w, PersistenceContext*) {
            for (int i = 0; i < elements; ++i) {
                // The lengths run from 0 to 39, and in every third value the character XML can't
                // hold comes last. The writer has then passed up to 39 plain characters before it
                // learns that the escaped form is needed.
                std::wstring value(size_t(i % 40), L'v');
                if (i % 3 == 0) value += L'\x1';  // only the escaped form carries it
                Bstr text(value);
                const HRESULT hr = w->WriteString(i % 2 ? L"Odd" : L"Even", text.get(), nullptr, 0);
                if (FAILED(hr)) return hr;
            }
            return S_OK;
        });
        Ref<XmlWriter> w = NewWriter();
        // The name has to be "Object", the one SaxSaveObject gives its root, for the two texts to
        // be equal.
        ASSERT_EQ(w->WriteObject(L"Object", object.get(), nullptr, 0), S_OK);
        const std::wstring copied = TextOf(w.get());
        Bstr xml;
        ASSERT_EQ(SaxSaveObject(object.get(), nullptr, nullptr, xml.out()), S_OK);
        const std::wstring taken = xml.str();
        ASSERT_EQ(taken.size(), copied.size());
        // Compared as a plain bool, so that a difference doesn't print two texts of millions of
        // characters.
        EXPECT_TRUE(taken == copied);
        // Whatever block the text stands in, its length and its end are those of the text.
        EXPECT_EQ(SysStringLen(xml.get()), copied.size());
        EXPECT_EQ(std::wcslen(xml.get()), copied.size());
        // The prefix stops before the end of the tag, because the run with 0 elements closes it
        // with "/>" and the others with ">".
        EXPECT_EQ(taken.rfind(L"<?xml version=\"1.0\"?>\n<Object type=\"Test.Object\" version=\"2\" id=\"1\"", 0), 0u);
        EXPECT_EQ(taken.back(), L'\n');
    }
}

// An object whose class gives its texts once for all its objects; what it answers object by
// object may disagree, and then the answers are what is written.
class TextsObject : public SaxSerializeWithTexts {
public:
    using Interfaces = InterfaceList<IVOXmlSerialize, SaxSerializeWithTexts>;
    // All objects of one case point to the same Class, so the counters add up over the root and
    // both children. It is not owned by them and has to outlive them.
    struct Class {
        const SaxClassTexts* texts;
        std::wstring className;  // what GetClassName answers
        std::vector<std::pair<std::wstring, std::wstring>> namespaces;
        int asked = 0;       // GetClassName calls
        int declaring = 0;   // DeclareNamespaces calls
    };
    // An object made without children writes an empty element.
    TextsObject(Class* c, std::vector<Ref<IVOXmlSerialize>> children = {}) : class_(c), children_(std::move(children)) {}

    // The count is what the test is about: it shows whether the writer asked this object or relied
    // on the texts of its class. The string is a new one each time, which by COM's rules the
    // caller frees.
    STDMETHOD(GetClassName)(BSTR* name) override {
        ++class_->asked;
        *name = SysAllocString(class_->className.c_str());
        return S_OK;
    }
    STDMETHOD(GetVersion)(BSTR* version) override {
        *version = SysAllocString(L"3");
        return S_OK;
    }
    // The call is counted even when there is nothing to declare, so the test can see a question
    // that leaves no trace in the text.
    STDMETHOD(DeclareNamespaces)(NamespaceSink* sink) override {
        ++class_->declaring;
        for (const auto& [name, value] : class_->namespaces) {
            Bstr n(name), v(value);
            sink->AddNamespaceDeclaration(n.get(), v.get(), 0);
        }
        return S_OK;
    }
    // The same context is passed on to each child, and the first failure ends the loop and goes
    // back to the writer.
    STDMETHOD(Serialize)(XmlWriter* writer, PersistenceContext* context) override {
        for (size_t i = 0; i < children_.size(); ++i) {
            const HRESULT hr = writer->WriteObject(L"Child", children_[i].get(), context, 0);
            if (FAILED(hr)) return hr;
        }
        return S_OK;
    }
    // May be null; the writer must then ask every object for its answers.
    const SaxClassTexts* ClassTexts() const noexcept override { return class_->texts; }

protected:
    // Protected, so a plain TextsObject can neither stand on the stack nor be deleted from
    // outside; the objects are made as UnknownImpl types.
    ~TextsObject() = default;

private:
    Class* class_;
    std::vector<Ref<IVOXmlSerialize>> children_;
};
using TextsObjectImpl = UnknownImpl<TextsObject>;
// The same object, whose face the writer cannot reach: what the object's C++ type derives from is
// never looked at.
class UnaskedTextsObject : public TextsObject {
public:
    using Interfaces = InterfaceList<IVOXmlSerialize>;
    using TextsObject::TextsObject;
};
using UnaskedTextsObjectImpl = UnknownImpl<UnaskedTextsObject>;

// The document must be the same in every row; only the number of questions may differ. A shortcut
// that changes the text fails on the text, and one that isn't taken fails on the counts.
TEST(SAXWriterObjects, ClassTextsStandForTheAnswersOnlyWhenTheyAgree) {
    // The flag says whether objects of the class declare namespaces. With false and agreeing texts
    // DeclareNamespaces isn't called at all; with true each object is still asked.
    static const SaxClassTexts kPlain{L"Test.Texts", L"3", false};
    static const SaxClassTexts kDeclaring{L"Test.Texts", L"3", true};
    static const SaxClassTexts kOtherName{L"Test.Other", L"3", false};
    static const SaxClassTexts kOtherVersion{L"Test.Texts", L"4", false};
    struct Case {
        const char* label;
        const SaxClassTexts* texts;
        bool declares;   // the objects declare a namespace
        // Three objects are written. Agreeing texts cost one call, the check. Texts that disagree
        // cost four, the failed check and then one call for each object; without texts it is
        // three.
        int asked;       // GetClassName calls for the three objects
        int declaring;   // DeclareNamespaces calls
        bool face = true;  // the objects answer the face's IID
    } cases[] = {
        {"agreeing texts: asked once, to check them", &kPlain, false, 1, 0},
        {"namespaces asked object by object", &kDeclaring, true, 1, 3},
        {"no texts", nullptr, false, 3, 3},
        {"another class name", &kOtherName, false, 4, 3},
        {"another version", &kOtherVersion, false, 4, 3},
        {"texts not answered through QueryInterface", &kPlain, false, 3, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Declared before the references below, so it is destroyed after the objects that point to
        // it. The counters start at 0 for each case.
        TextsObject::Class cls{c.texts, L"Test.Texts", {}};
        if (c.declares) cls.namespaces = {{L"xmlns:t", L"urn:t"}};
        auto make = [&](std::vector<Ref<IVOXmlSerialize>> children = {}) {
            return c.face ? Ref<IVOXmlSerialize>(new TextsObjectImpl(&cls, std::move(children)))
                          : Ref<IVOXmlSerialize>(new UnaskedTextsObjectImpl(&cls, std::move(children)));
        };
        Ref<IVOXmlSerialize> first = make(), second = make();
        Ref<IVOXmlSerialize> root = make({first, second});
        Bstr xml;
        ASSERT_EQ(SaxSaveObject(root.get(), nullptr, nullptr, xml.out()), S_OK);
        // All three objects declare the namespace, but only the root's tag shows it, since the
        // children stand inside its scope.
        const std::wstring ns = c.declares ? L" xmlns:t=\"urn:t\"" : L"";
        EXPECT_EQ(xml.str(), L"<?xml version=\"1.0\"?>\n"
                             L"<Object type=\"Test.Texts\" version=\"3\" id=\"1\"" + ns + L">\n"
                             L"  <Child type=\"Test.Texts\" version=\"3\" id=\"2\"/>\n"
                             L"  <Child type=\"Test.Texts\" version=\"3\" id=\"3\"/>\n"
                             L"</Object>\n");
        EXPECT_EQ(cls.asked, c.asked);
        EXPECT_EQ(cls.declaring, c.declaring);
    }
}

// The sink serves sibling after sibling: each gets its own declarations, not those of the one
// before (whose room the sink keeps).
TEST(SAXWriterObjects, SiblingsDeclareTheirOwnNamespaces) {
    // A long list is followed by a shorter one, then by none, then by the long one again. Anything
    // left over from an earlier sibling would show as an extra declaration or as the tail of a
    // longer name.
    auto longer = std::make_shared<Script>(), shorter = std::make_shared<Script>(), none = std::make_shared<Script>();
    longer->namespaces = {{L"xmlns:a", L"urn:a-namespace-with-a-long-name"}, {L"xmlns", L"urn:default"}};
    shorter->namespaces = {{L"xmlns:b", L"urn:b"}};
    Ref<IVOXmlSerialize> a = NewObject(longer), b = NewObject(shorter), c = NewObject(none), d = NewObject(longer);
    // The root declares nothing, so no child finds its namespace in force already. The fourth
    // child shares the script of the first and must still write both declarations, as the first
    // one's scope has ended.
    Ref<IVOXmlSerialize> root = NewObject(none, [&](XmlWriter* w, PersistenceContext*) {
        HRESULT hr = S_OK;
        for (IVOXmlSerialize* child : {a.get(), b.get(), c.get(), d.get()})
            if (SUCCEEDED(hr)) hr = w->WriteObject(L"Child", child, nullptr, 0);
        return hr;
    });
    Bstr xml;
    ASSERT_EQ(SaxSaveObject(root.get(), nullptr, nullptr, xml.out()), S_OK);
    EXPECT_EQ(xml.str(),
              L"<?xml version=\"1.0\"?>\n"
              L"<Object type=\"Test.Object\" version=\"2\" id=\"1\">\n"
              L"  <Child type=\"Test.Object\" version=\"2\" id=\"2\" xmlns:a=\"urn:a-namespace-with-a-long-name\" "
              L"xmlns=\"urn:default\"/>\n"
              L"  <Child type=\"Test.Object\" version=\"2\" id=\"3\" xmlns:b=\"urn:b\"/>\n"
              L"  <Child type=\"Test.Object\" version=\"2\" id=\"4\"/>\n"
              L"  <Child type=\"Test.Object\" version=\"2\" id=\"5\" xmlns:a=\"urn:a-namespace-with-a-long-name\" "
              L"xmlns=\"urn:default\"/>\n"
              L"</Object>\n");
}

// ---------------------------------------------------------------- namespace sink

TEST(SAXNamespaceSink, DeclarationsInScopes) {
    // The rows below all go into this one sink, in order and in the same scope, so later checks
    // see what the accepted rows left and would notice if a refused one had left something.
    Ref<NamespaceSink> sink;
    ASSERT_EQ(SaxCreateNamespaceSink(sink.out()), S_OK);
    const struct {
        const wchar_t* name;
        const wchar_t* value;
        HRESULT hr;
    } declarations[] = {
        {L"xmlns:vos", L"urn:vireo-reports:schemas", S_OK},
        {L"xmlns", L"urn:default", S_OK},
        {L"xmlns:vos", L"urn:again", S_OK},  // same scope: replaces
        {L"xmlns:", L"urn:x", E_INVALIDARG},
        {L"xmlns:1a", L"urn:x", E_INVALIDARG},
        {L"vos", L"urn:x", E_INVALIDARG},
        {L"xmlns:p", L"", E_INVALIDARG},
        {L"xmlns:xmlns", L"urn:x", E_INVALIDARG},
        {L"xmlns:xml", L"urn:x", E_INVALIDARG},
        {L"xmlns:p", nullptr, E_INVALIDARG},
        {nullptr, L"urn:x", E_INVALIDARG},
    };
    for (const auto& d : declarations) {
        Bstr name(d.name), value(d.value);
        EXPECT_EQ(sink->AddNamespaceDeclaration(name.get(), value.get(), 0), d.hr) << Narrow(d.name ? d.name : L"NULL");
    }
    LONG count = 0;
    EXPECT_EQ(sink->GetNamespaceCount(&count), S_OK);
    // Three rows were accepted, but the third replaced the first, so two remain. The replaced
    // declaration keeps its place, which is why index 0 is still "vos" and now has the URI
    // "urn:again".
    EXPECT_EQ(count, 2);
    Bstr prefix, uri;
    EXPECT_EQ(sink->GetNamespacePrefix(0, prefix.out()), S_OK);
    EXPECT_EQ(prefix.str(), L"vos");
    EXPECT_EQ(sink->GetNamespaceUri(0, uri.out()), S_OK);
    EXPECT_EQ(uri.str(), L"urn:again");
    Bstr none;
    // Indices run from 0 to one below the count, so with two declarations 2 is the first that is
    // refused.
    EXPECT_EQ(sink->GetNamespaceUri(2, none.out()), E_INVALIDARG);
    EXPECT_EQ(sink->GetNamespaceUri(-1, none.out()), E_INVALIDARG);

    EXPECT_EQ(sink->PushScope(), S_OK);
    Bstr vos(L"xmlns:vos"), inner(L"urn:inner");
    EXPECT_EQ(sink->AddNamespaceDeclaration(vos.get(), inner.get(), 0), S_OK);
    Bstr p(L"vos"), found;
    EXPECT_EQ(sink->FindNamespaceUri(p.get(), found.out()), S_OK);
    EXPECT_EQ(found.str(), L"urn:inner");
    Bstr again(L"urn:again"), shadowed;
    // "urn:again" is still declared further out, but its prefix now means "urn:inner". Handing out
    // "vos" would lead to the wrong namespace, so the search has to report nothing found.
    EXPECT_EQ(sink->FindNamespacePrefix(again.get(), shadowed.out()), S_FALSE);  // rebound inside
    EXPECT_EQ(sink->PopScope(), S_OK);
    Bstr outer;
    EXPECT_EQ(sink->FindNamespaceUri(p.get(), outer.out()), S_OK);
    EXPECT_EQ(outer.str(), L"urn:again");
    // The scope the sink starts with can't be popped; only scopes opened by PushScope can.
    EXPECT_EQ(sink->PopScope(), E_UNEXPECTED);
    Bstr missing(L"nope"), nothing;
    // Not found is S_FALSE, which counts as success. Callers have to compare with S_OK or look at
    // the null result; SUCCEEDED alone doesn't tell them.
    EXPECT_EQ(sink->FindNamespaceUri(missing.get(), nothing.out()), S_FALSE);
    EXPECT_EQ(nothing.get(), nullptr);
    EXPECT_EQ(sink->GetNamespaceCount(nullptr), E_POINTER);
}

// A declaration after a popped scope lands in the slot that the popped one held: only the
// same declaration again is taken as it was, anything else is checked as new.
TEST(SAXNamespaceSink, DeclarationsInReusedSlots) {
    // The rows are near misses of "xmlns:p" with "urn:one", the declaration left in the slot: a
    // URI that is shorter or longer by its end, a longer prefix, none at all. A comparison that
    // looks at only part of either string would wrongly take one as unchanged.
    const struct {
        const wchar_t* name;
        const wchar_t* value;
        HRESULT hr;
        const wchar_t* prefix;  // what the sink then holds
        const wchar_t* uri;
    } cases[] = {
        {L"xmlns:p", L"urn:one", S_OK, L"p", L"urn:one"},
        {L"xmlns:p", L"urn:on", S_OK, L"p", L"urn:on"},
        {L"xmlns:p", L"urn:one-more", S_OK, L"p", L"urn:one-more"},
        {L"xmlns:pq", L"urn:one", S_OK, L"pq", L"urn:one"},
        {L"xmlns", L"urn:one", S_OK, L"", L"urn:one"},
        {L"xmlns:", L"urn:one", E_INVALIDARG, nullptr, nullptr},
        {L"xmlnsp", L"urn:one", E_INVALIDARG, nullptr, nullptr},
        {L"xmlns:p", L"", E_INVALIDARG, nullptr, nullptr},
        {L"xmlns:p", L"urn:one\x01", E_INVALIDARG, nullptr, nullptr},
        {L"xmlns:xml", L"urn:one", E_INVALIDARG, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(std::wstring(c.name) + L"=" + c.value));
        Ref<NamespaceSink> sink;
        ASSERT_EQ(SaxCreateNamespaceSink(sink.out()), S_OK);
        Bstr p(L"xmlns:p"), one(L"urn:one"), name(c.name), value(c.value);
        // These three calls leave the old declaration behind in a slot that no longer counts, and
        // the next one added takes that slot.
        ASSERT_EQ(sink->PushScope(), S_OK);
        ASSERT_EQ(sink->AddNamespaceDeclaration(p.get(), one.get(), 0), S_OK);
        ASSERT_EQ(sink->PopScope(), S_OK);
        EXPECT_EQ(sink->AddNamespaceDeclaration(name.get(), value.get(), 0), c.hr);
        // Starting from -1 shows whether the call wrote a count at all, as 0 is a valid result
        // here.
        LONG count = -1;
        EXPECT_EQ(sink->GetNamespaceCount(&count), S_OK);
        EXPECT_EQ(count, SUCCEEDED(c.hr) ? 1 : 0);
        // A refused row has nothing to read back, and its expected prefix and URI are null.
        if (FAILED(c.hr)) continue;
        Bstr prefix, uri;
        EXPECT_EQ(sink->GetNamespacePrefix(0, prefix.out()), S_OK);
        EXPECT_EQ(sink->GetNamespaceUri(0, uri.out()), S_OK);
        EXPECT_EQ(prefix.str(), c.prefix);
        EXPECT_EQ(uri.str(), c.uri);
    }
    // The same declaration again, while its prefix is declared in the scope already: replaces.
    Ref<NamespaceSink> sink;
    ASSERT_EQ(SaxCreateNamespaceSink(sink.out()), S_OK);
    Bstr p(L"xmlns:p"), one(L"urn:one"), two(L"urn:two");
    // The prefix gets "urn:one" in the outer scope and "urn:two" in an inner one that is then
    // popped. Declaring "urn:two" again outside matches the leftover exactly, yet must replace the
    // outer entry. Taking the leftover as it was would leave two entries for one prefix, hence the
    // count of 1.
    ASSERT_EQ(sink->AddNamespaceDeclaration(p.get(), one.get(), 0), S_OK);
    ASSERT_EQ(sink->PushScope(), S_OK);
    ASSERT_EQ(sink->AddNamespaceDeclaration(p.get(), two.get(), 0), S_OK);
    ASSERT_EQ(sink->PopScope(), S_OK);
    ASSERT_EQ(sink->AddNamespaceDeclaration(p.get(), two.get(), 0), S_OK);
    LONG count = 0;
    EXPECT_EQ(sink->GetNamespaceCount(&count), S_OK);
    EXPECT_EQ(count, 1);
    Bstr uri;
    EXPECT_EQ(sink->GetNamespaceUri(0, uri.out()), S_OK);
    EXPECT_EQ(uri.str(), L"urn:two");
}

// ---------------------------------------------------------------- scrambling

std::wstring Scrambled(const std::wstring& s) {
    // The length is passed separately, so a zero character inside the text is scrambled with the
    // rest and doesn't end it.
    Bstr out;
    EXPECT_EQ(SaxScrambleString(s.data(), UINT(s.size()), out.out()), S_OK);
    return out.str();
}

// The scrambling takes any wide characters, including a lone surrogate, which WriteEncryptedString
// refuses. So that refusal belongs to the writer, not to these functions.
TEST(SAXScramble, RoundTrip) {
    // The explicit length 6 keeps the zero and the "in" behind it; built from the literal alone,
    // the string would end at "nul".
    const std::wstring cases[] = {L"", L"a", L"password", std::wstring(L"nul\0in", 6), std::wstring(1, wchar_t(-1)),
                                  std::wstring(1, wchar_t(0xD800)), std::wstring(100, L'x')};
    for (const std::wstring& s : cases) {
        SCOPED_TRACE(Narrow(s));
        const std::wstring scrambled = Scrambled(s);
        EXPECT_EQ(scrambled.rfind(L"1:", 0), 0u);
        // After the two characters of the mark only the Base64 alphabet may follow, none of which
        // needs escaping in XML text.
        for (wchar_t c : scrambled.substr(2))
            EXPECT_TRUE((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'+' ||
                        c == L'/' || c == L'=');
        // An empty text is found in any string, and one letter can turn up in Base64 by chance, so
        // only longer texts are looked for.
        if (s.size() > 2) {
            EXPECT_EQ(scrambled.find(s), std::wstring::npos);
        }
        Bstr plain;
        EXPECT_EQ(SaxUnscrambleString(scrambled.c_str(), plain.out()), S_OK);
        EXPECT_EQ(plain.str(), s);
    }
}

TEST(SAXScramble, TextThatIsNoScrambledForm) {
    // The rows break the form in different ways: no mark or another number, lengths that are no
    // multiple of four, padding in the wrong place, a foreign character. "1:AAAA" and "1:AAAAAAA="
    // are whole Base64 groups, but they hold three and five bytes and are refused as well.
    const wchar_t* cases[] = {L"", L"plain", L"1:", L"2:AAAAAA==", L"1:A", L"1:AAA", L"1:AAAA", L"1:A=AA",
                              L"1:AAAA=AAA", L"1:AA*A", L"1:====", L"1:AAAAAAA="};
    for (const wchar_t* text : cases) {
        SCOPED_TRACE(Narrow(text));
        Bstr plain;
        const HRESULT hr = SaxUnscrambleString(text, plain.out());
        // "1:" alone is the empty text; everything else here is refused.
        if (std::wstring(text) == L"1:") {
            EXPECT_EQ(hr, S_OK);
            EXPECT_EQ(plain.str(), L"");
        } else {
            EXPECT_EQ(hr, SAX_E_BADVALUE);
            // A refusal leaves the output null, so a caller can't take a half-read text for a
            // result.
            EXPECT_EQ(plain.get(), nullptr);
        }
    }
    Bstr out;
    EXPECT_EQ(SaxUnscrambleString(nullptr, out.out()), E_POINTER);
    // A null text with a length above zero is refused before anything is read.
    EXPECT_EQ(SaxScrambleString(nullptr, 3, out.out()), E_POINTER);
}

TEST(SAXScramble, TheKeyIsASetting) {
    // Kept to show two things later: that another key gives another text, and that resetting
    // brings back exactly this one.
    const std::wstring builtIn = Scrambled(L"secret");
    const BYTE key[] = {1, 2, 3, 4, 5};
    // The key is shared state: it applies to every later call until it is set again, not just to
    // this test's strings.
    ASSERT_EQ(SaxSetScrambleKey(key, sizeof key), S_OK);
    const std::wstring other = Scrambled(L"secret");
    EXPECT_NE(other, builtIn);
    Bstr plain;
    EXPECT_EQ(SaxUnscrambleString(other.c_str(), plain.out()), S_OK);
    EXPECT_EQ(plain.str(), L"secret");
    Bstr wrong;
    // A wrong key is not noticed. The call succeeds and gives some other text, so callers can't
    // use the result code to learn whether the key fits.
    EXPECT_EQ(SaxUnscrambleString(builtIn.c_str(), wrong.out()), S_OK);
    EXPECT_NE(wrong.str(), L"secret");
    // Null with length 0 means the built-in key, whereas null with any other length, as in the
    // last check, is an error. Without this reset, tests that run later in the same process would
    // scramble with the key set above.
    EXPECT_EQ(SaxSetScrambleKey(nullptr, 0), S_OK);  // back to the built-in key
    EXPECT_EQ(Scrambled(L"secret"), builtIn);
    BYTE tooLong[257] = {};
    EXPECT_EQ(SaxSetScrambleKey(tooLong, sizeof tooLong), E_INVALIDARG);
    EXPECT_EQ(SaxSetScrambleKey(nullptr, 3), E_POINTER);
}

}  // namespace
