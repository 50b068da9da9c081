// Loading XML: parse errors with position and reason, files and encodings, hostile input.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "xmldom_test_util.h"

namespace {

// The name is fixed, so each run reuses the same path. A test that writes the file removes it at
// its end, and one that needs it absent removes it first.
std::string temp_path(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string("tabulon_xmldom_parse_") + name)).string();
}

void write_bytes(const std::string& path, const std::string& bytes) {
    // Binary mode keeps the bytes as given: text mode may turn \n into \r\n, which would shift the
    // UTF-16 samples by a byte. The stream closes when the function returns, so the bytes are on
    // disk before load opens the file.
    std::ofstream f(path, std::ios::binary);
    f << bytes;
}

// Both results of one load, kept together because a parse failure shows in both: hr is S_FALSE and
// ok is VARIANT_FALSE.
struct FileLoad {
    HRESULT hr;
    VARIANT_BOOL ok;
};

FileLoad load_file(IXMLDOMDocument* d, const std::string& path) {
    // Each byte of the path becomes one wide character, which holds for ASCII paths only.
    Bstr p(std::wstring(path.begin(), path.end()));
    VARIANT v = bstr_variant(p);
    // ok starts as VARIANT_TRUE so that a failing load has to write VARIANT_FALSE itself; a load
    // that left it alone would be caught by the callers' checks.
    FileLoad r{E_FAIL, VARIANT_TRUE};
    r.hr = d->load(v, &r.ok);
    return r;
}

// The reserve matters for the inputs of a million repeats: the string is allocated once and not
// regrown while it is filled.
std::wstring repeat(const std::wstring& s, size_t n) {
    std::wstring out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

// Used after a failed load to show that neither a partly built tree nor the tree from before is
// left. A document without a root answers S_FALSE, not an error, and its xml is the empty string.
void expect_empty(IXMLDOMDocument* d) {
    Ptr<IXMLDOMElement> root;
    EXPECT_EQ(d->get_documentElement(root.out()), S_FALSE);
    EXPECT_EQ(xml_of(d), L"");
}

}  // namespace

// Duplicates are found however many attributes stand around them: the pairwise compare of a
// few and the set of many meet at sixteen.
TEST(XmlParse, DuplicateAttributesAtEveryCount) {
    // One document takes all the loads, so each good load that follows a failed one also shows
    // that the failure left nothing behind.
    auto d = new_document();
    for (int count = 1; count <= 20; ++count) {
        std::wstring attributes;
        for (int i = 0; i < count; ++i) attributes += L" a" + std::to_wstring(i) + L"='v'";
        EXPECT_TRUE(load_xml(d.get(), L"<r><e" + attributes + L"/></r>")) << count;
        // Each attribute in turn is the one repeated, at the end of the tag. With count 3 and
        // again 1 the names are a0 a1 a2 a1, so both the distance between the pair and the number
        // of attributes vary.
        for (int again = 0; again < count; ++again) {
            EXPECT_FALSE(load_xml(d.get(), L"<r><e" + attributes + L" a" + std::to_wstring(again) + L"='w'/></r>"))
                << count << " " << again;
            EXPECT_EQ(parse_error_of(d.get()).code, XML_E_DUPLICATE_ATTRIBUTE) << count << " " << again;
        }
    }
}

// Too deep a nesting and a repeated attribute are found however the markup around them reads:
// values holding markup characters, comments, CDATA sections and instructions holding tags,
// declarations, faults at the top beside them.
TEST(XmlParse, NestingAndAttributeFaultsAmongOtherMarkup) {
    // max_depth counts the elements open at once, root and empty elements included: with 3, c
    // inside b inside a loads and a d inside c does not. Where a text holds several faults, the
    // row expects the one that starts first: `<a x='1' x='2'><b/></a>` with depth 1 gives the
    // duplicate at column 1, not the nesting at b.
    struct Case {
        const wchar_t* text;
        LONG max_depth;
        HRESULT code;
        LONG line;
        LONG linepos;
    } cases[] = {
        {L"<a><b><c/></b></a>", 3, S_OK, 0, 0},
        {L"<a><b><c><d/></c></b></a>", 3, XML_E_TOO_DEEP, 1, 10},
        {L"<a><b><c x='1' y=\"2\"/></b></a>", 3, S_OK, 0, 0},
        {L"<a><b><c x='/>' y=\"<d><e>\"><![CDATA[<d><e><f>]]><!-- <d><e> --><?p <d><e>?></c></b></a>", 3, S_OK, 0, 0},
        {L"<a><b><c x='>'><d/></c></b></a>", 3, XML_E_TOO_DEEP, 1, 16},
        {L"<a><b></b><b><c></c><c><d/></c></b></a>", 3, XML_E_TOO_DEEP, 1, 24},
        {L"<?xml version=\"1.0\" encoding='a?>b'?><a><b><c/></b></a>", 3, XML_E_BAD_START_TAG, 1, 36},
        {L"<?xml version=\"1.0\"?><a><b><c><d/></c></b></a>", 3, XML_E_TOO_DEEP, 1, 31},
        {L"<a/><b><c><d/></c></b>", 2, XML_E_MULTIPLE_ROOTS, 1, 5},
        {L"<a x='1' x='2'><b/></a>", 1, XML_E_DUPLICATE_ATTRIBUTE, 1, 1},
        {L"<a><e x='1' x='2' y='3'/></a>", 256, XML_E_DUPLICATE_ATTRIBUTE, 1, 4},
        {L"<a><e x='1' y='2' x='3'/></a>", 256, XML_E_DUPLICATE_ATTRIBUTE, 1, 4},
        {L"<a><e y='1' x='2' x='3'/></a>", 256, XML_E_DUPLICATE_ATTRIBUTE, 1, 4},
        {L"<a><e x = '1'  y=\"2\"\tx\t=\t\"3\"/></a>", 256, XML_E_DUPLICATE_ATTRIBUTE, 1, 4},
        {L"<a><e x='\"' y=\"'\" x='=' /></a>", 256, XML_E_DUPLICATE_ATTRIBUTE, 1, 4},
        {L"<a><e a='1' ab='2' b='3' ba='4'/></a>", 256, S_OK, 0, 0},
        {L"<a><e x='a=b' y='c>d' z=\"e'f\"/></a>", 256, S_OK, 0, 0},
        {L"<a><!-- <e x='1' x='2'/> --><![CDATA[<e x='1' x='2'/>]]><?p <e x='1' x='2'/>?></a>", 256, S_OK, 0, 0},
        {L"<a>x='1' x='2' <e x='1'/> y=\"2\" y=\"2\"</a>", 256, S_OK, 0, 0},
        {L"<?xml version=\"1.0\" version=\"1.1\"?><a/>", 256, S_OK, 0, 0},
        {L"<?xml version=\"1.0\"?><a x='1'/><?xml version=\"1.0\"?>", 256, XML_E_MISPLACED_DECLARATION, 1, 32},
        {L"<a/><?xml version=\"1.0\"?>", 256, XML_E_MISPLACED_DECLARATION, 1, 5},
        {L" <?xml version=\"1.0\"?><a/>", 256, XML_E_MISPLACED_DECLARATION, 1, 2},
        {L"<?XML version=\"1.0\"?><a/>", 256, S_OK, 0, 0},
        {L"<a><?xml-stylesheet href=\"x\"?></a>", 256, S_OK, 0, 0},
        {L"<?xml-stylesheet href=\"x\"?><a x='1' x='2'/>", 256, XML_E_DUPLICATE_ATTRIBUTE, 1, 28},
        {L"<!DOCTYPE a><a x='1' x='2'/>", 256, XML_E_DTD_PROHIBITED, 1, 1},
        {L"<a x='1' x='2'/><!DOCTYPE a>", 256, XML_E_DUPLICATE_ATTRIBUTE, 1, 1},
        {L"text<a x='1' x='2'/>", 256, XML_E_TEXT_AT_TOP_LEVEL, 1, 1},
        {L"<a x='1' x='2'/>text", 256, XML_E_DUPLICATE_ATTRIBUTE, 1, 1},
        {L"<![CDATA[x]]><a x='1' x='2'/>", 256, XML_E_TEXT_AT_TOP_LEVEL, 1, 1},
        {L"<a/><![CDATA[x]]>", 256, XML_E_TEXT_AT_TOP_LEVEL, 1, 5},
        {L"<a/><b x='1' x='2'/>", 256, XML_E_MULTIPLE_ROOTS, 1, 5},
        {L"<a x='1' x='2'/><b/>", 256, XML_E_DUPLICATE_ATTRIBUTE, 1, 1},
        {L"<!-- c --><?p q?><a x='1' y='2'/><!-- d --><?p r?>", 256, S_OK, 0, 0},
        {L"<!-- c --><?p q?><a x='1' y='2' x='3'/><!-- d -->", 256, XML_E_DUPLICATE_ATTRIBUTE, 1, 18},
        {L"<a><b x='1' x='2'/><c><d/><d/></c></a>", 256, XML_E_DUPLICATE_ATTRIBUTE, 1, 4},
    };
    auto d = new_document();
    for (const auto& c : cases) {
        // The limit stays on the document from load to load, so it has to be set for every row
        // before the text is loaded.
        ASSERT_EQ(d->put_maxElementDepth(c.max_depth), S_OK);
        Bstr text(c.text);
        VARIANT_BOOL ok = VARIANT_FALSE;
        // Malformed text is reported as S_FALSE, which is a success code in COM; a check with
        // FAILED would not notice it.
        EXPECT_EQ(d->loadXML(text, &ok), c.code == S_OK ? S_OK : S_FALSE) << c.text;
        // The rows that load carry zeros for line and column only as fillers, so they stop here.
        if (c.code == S_OK) continue;
        auto e = parse_error_of(d.get());
        EXPECT_EQ(e.code, c.code) << c.text;
        EXPECT_EQ(e.line, c.line) << c.text;
        EXPECT_EQ(e.linepos, c.linepos) << c.text;
    }
}

// The same faults wherever they stand against the blocks in which the text is read.
TEST(XmlParse, NestingAndAttributeFaultsAtEveryOffset) {
    struct Case {
        const wchar_t* inner;  // inside <a><b>...</b></a>, at most three levels allowed
        HRESULT code;
        // A duplicate is placed at the < of its tag, not at the repeated name: in the row with two
        // c elements the second tag starts at column 5. Too deep a nesting is placed at the < of
        // the element that goes over the limit.
        LONG at;  // column of the fault in the inner text, from 1
    } cases[] = {
        {L"<c x='>' y=\"<d>\"/>", S_OK, 0},
        {L"<c x='>' y=\"<d>\" x='/>'/>", XML_E_DUPLICATE_ATTRIBUTE, 1},
        {L"<c x='>'><d/></c>", XML_E_TOO_DEEP, 10},
        {L"<c><!-- <d> --><![CDATA[<d>]]></c>", S_OK, 0},
        {L"<c/><c  a  =  \"1\"\ta='2'/>", XML_E_DUPLICATE_ATTRIBUTE, 5},
        // A comment that ends where several blocks read at once end: what follows it is read
        // as markup, not what the comment held.
        {L"<!-- a comment long enough to reach over the edge of a block of text  <c x=' -->"
         L"<c x='1' x='2'/>",
         XML_E_DUPLICATE_ATTRIBUTE, 81},
    };
    auto d = new_document();
    // a and b take two of the three levels, so c still fits and a d inside it is the fault.
    ASSERT_EQ(d->put_maxElementDepth(3), S_OK);
    // The padding is plain text inside b, so it moves the fault along without changing its kind,
    // one character at a time.
    for (const auto& c : cases)
        for (size_t pad = 0; pad < 600; ++pad) {
            const std::wstring text = L"<a><b>" + std::wstring(pad, L'p') + c.inner + L"</b></a>";
            EXPECT_EQ(load_xml(d.get(), text), c.code == S_OK) << text;
            if (c.code == S_OK) continue;
            auto e = parse_error_of(d.get());
            EXPECT_EQ(e.code, c.code) << text;
            // The opening `<a><b>` takes six columns and the padding follows it. With pad 10 and a
            // fault at inner column 5, the reported column is 6 + 10 + 5 = 21.
            EXPECT_EQ(e.linepos, LONG(6 + pad) + c.at) << text;
        }
}

TEST(XmlParse, MalformedInputGivesCodePositionAndReason) {
    // Lines and columns count from 1, and \r\n is one line end. An unclosed element is placed just
    // past the last character, so `<a>` gives column 4; a mismatch at the < of the end tag; a bad
    // reference at its &. Columns count characters, not UTF-8 bytes: after `<a>` and two non-ASCII
    // letters the & is at column 6.
    struct Case {
        const wchar_t* text;
        HRESULT code;
        LONG line;
        LONG linepos;
    } cases[] = {
        {L"", XML_E_EMPTY_DOCUMENT, 1, 1},
        {L"   \n ", XML_E_EMPTY_DOCUMENT, 2, 2},
        {L"<!-- only a comment -->", XML_E_EMPTY_DOCUMENT, 1, 24},
        {L"<a>", XML_E_UNCLOSED_ELEMENT, 1, 4},
        // Cut off right after an end tag that matches: still unclosed, not a mismatch.
        {L"<a><b>x</b>", XML_E_UNCLOSED_ELEMENT, 1, 12},
        {L"<a>\n  <b/>\n  <c>x</c>\n", XML_E_UNCLOSED_ELEMENT, 4, 1},
        {L"<a><b></a>", XML_E_TAG_MISMATCH, 1, 7},
        {L"<a>\n  <b>\n</a>", XML_E_TAG_MISMATCH, 3, 1},
        {L"<a></a></b>", XML_E_TAG_MISMATCH, 1, 8},
        {L"<a/><b/>", XML_E_MULTIPLE_ROOTS, 1, 5},
        {L"text<a/>", XML_E_TEXT_AT_TOP_LEVEL, 1, 1},
        {L"<a/>\ntail", XML_E_TEXT_AT_TOP_LEVEL, 2, 1},
        // One character is text too: the parse works in place and must not lose it.
        {L"<a/>x", XML_E_TEXT_AT_TOP_LEVEL, 1, 5},
        {L"<a/>\n&amp;", XML_E_TEXT_AT_TOP_LEVEL, 2, 1},
        {L"<a/><![CDATA[x]]>", XML_E_TEXT_AT_TOP_LEVEL, 1, 5},
        {L"<a x='1' y='2' x='3'/>", XML_E_DUPLICATE_ATTRIBUTE, 1, 1},
        {L"<a>&foo;</a>", XML_E_UNDEFINED_ENTITY, 1, 4},
        {L"<a>\r\n<b>&bad;</b></a>", XML_E_UNDEFINED_ENTITY, 2, 4},
        {L"<a>\u00e9\u20ac&x;</a>", XML_E_UNDEFINED_ENTITY, 1, 6},
        {L"<a>fish & chips</a>", XML_E_BAD_REFERENCE, 1, 9},
        {L"<a v='&#x;'/>", XML_E_BAD_REFERENCE, 1, 7},
        {L"<a>&#0;</a>", XML_E_INVALID_CHARACTER, 1, 4},
        {L"<a>&#xD800;</a>", XML_E_INVALID_CHARACTER, 1, 4},
        {L"<a>&#1114112;</a>", XML_E_INVALID_CHARACTER, 1, 4},
        {L"<a>\x01</a>", XML_E_INVALID_CHARACTER, 1, 4},
        {L"<a>\uFFFF</a>", XML_E_INVALID_CHARACTER, 1, 4},
        {L"<a>\xD800</a>", XML_E_INVALID_UTF8, 1, 4},
        {L"<!DOCTYPE a><a/>", XML_E_DTD_PROHIBITED, 1, 1},
        {L"<a/><!DOCTYPE a>", XML_E_DTD_PROHIBITED, 1, 5},
        {L"<a x=1/>", XML_E_BAD_ATTRIBUTE, 1, 6},
        {L"<a x='1'y='2'/>", XML_E_BAD_ATTRIBUTE, 1, 9},
        {L"<a><!-- x </a>", XML_E_BAD_COMMENT, 1, 4},
        {L"<a><![CDATA[x</a>", XML_E_BAD_CDATA, 1, 4},
        {L"<a><?pi </a>", XML_E_BAD_PI, 1, 4},
        // Never closed, with another opening after it: told at the first, whatever the text
        // holds besides (no reference, no line end here).
        {L"<a>x<!-- y <b/> <!-- z</a>", XML_E_BAD_COMMENT, 1, 5},
        {L"<a><![CDATA[ y <b/> <![CDATA[ z</a>", XML_E_BAD_CDATA, 1, 4},
        {L"<a></ a>", XML_E_BAD_END_TAG, 1, 4},
        {L"<a><1/></a>", XML_E_BAD_MARKUP, 1, 5},
        {L"  <?xml version='1.0'?><a/>", XML_E_MISPLACED_DECLARATION, 1, 3},
        {L"<a/><?xml version='1.0'?>", XML_E_MISPLACED_DECLARATION, 1, 5},
    };
    for (const auto& c : cases) {
        // Each row gets its own document with content already in it, so that the final check for
        // emptiness proves the failed load dropped the old tree too.
        auto d = new_document();
        ASSERT_TRUE(load_xml(d.get(), L"<previous>content</previous>"));
        Bstr text(c.text);
        // Set to the opposite of what is expected, so the check below passes only if loadXML
        // writes it.
        VARIANT_BOOL ok = VARIANT_TRUE;
        EXPECT_EQ(d->loadXML(text, &ok), S_FALSE) << c.text;
        EXPECT_EQ(ok, VARIANT_FALSE);
        auto e = parse_error_of(d.get());
        // The reason is narrowed character by character for the failure message alone; only the
        // code is compared.
        EXPECT_EQ(e.code, c.code) << c.text << " reason: " << std::string(e.reason.begin(), e.reason.end());
        EXPECT_EQ(e.line, c.line) << c.text;
        EXPECT_EQ(e.linepos, c.linepos) << c.text;
        EXPECT_FALSE(e.reason.empty()) << c.text;
        expect_empty(d.get());
    }
}

// The scan before the parse passes plain text in blocks: a fault is found, at its place,
// wherever it stands against their edges, and a reference that needs no complaint is passed.
TEST(XmlParse, FaultsFoundAtEveryOffsetInPlainText) {
    struct Case {
        const wchar_t* fault;
        HRESULT code;
    } cases[] = {
        {L"\x01", XML_E_INVALID_CHARACTER},
        {L"&bad;", XML_E_UNDEFINED_ENTITY},
        {L"&", XML_E_BAD_REFERENCE},
        {L"\uFFFF", XML_E_INVALID_CHARACTER},
        {L"\xD800", XML_E_INVALID_UTF8},
    };
    auto d = new_document();
    for (size_t offset = 0; offset < 200; ++offset) {
        const std::wstring before = L"<a>" + std::wstring(offset, L'x');
        // The text after the fault is long, so the fault is also met well before the end of the
        // input, not just in a last short piece.
        const std::wstring after = std::wstring(150, L'y') + L"</a>";
        // The same offset with a valid reference and a non-ASCII letter has to load: stopping at a
        // special character must not by itself count as a fault.
        EXPECT_TRUE(load_xml(d.get(), before + L"&amp;\u00e9" + after)) << offset;
        for (const auto& c : cases) {
            EXPECT_FALSE(load_xml(d.get(), before + c.fault + after)) << offset << " " << c.code;
            auto e = parse_error_of(d.get());
            EXPECT_EQ(e.code, c.code) << offset;
            // `<a>` takes columns 1 to 3, so the fault follows at 4 plus the offset: with ten x
            // before it, at column 14.
            EXPECT_EQ(e.linepos, LONG(4 + offset)) << offset << " " << c.code;
        }
    }
}

TEST(XmlParse, ErrorDetails) {
    auto d = new_document();
    EXPECT_FALSE(load_xml(d.get(), L"<root>\n  <item>one</item>\n  <item>&unknown;</item>\n</root>"));
    auto e = parse_error_of(d.get());
    EXPECT_EQ(e.code, XML_E_UNDEFINED_ENTITY);
    EXPECT_EQ(e.line, 3);
    EXPECT_EQ(e.linepos, 9);
    // filepos counts from 0 over the whole text, unlike line and linepos. The first line takes 7
    // characters with its line end, the second 19, and `  <item>` another 8: 7 + 19 + 8 = 34.
    EXPECT_EQ(e.filepos, 34);
    EXPECT_NE(e.reason.find(L"unknown"), std::wstring::npos);
    // src is the full line of the error, with its indentation but without the line end.
    EXPECT_EQ(e.src, L"  <item>&unknown;</item>");
    // Text given as a string has no source to name, so url stays empty; a failed file load puts
    // the path there.
    EXPECT_EQ(e.url, L"");

    // A long line gives an excerpt around the error.
    std::wstring long_line = L"<r a='" + std::wstring(100000, L'x') + L"'>&oops;</r>";
    EXPECT_FALSE(load_xml(d.get(), long_line));
    e = parse_error_of(d.get());
    // Before the & stand the six characters of `<r a='`, the 100000 of the value and the two of
    // `'>`, so it is at column 100009.
    EXPECT_EQ(e.linepos, LONG(100000 + 9));
    // src must stay short however long the line is, and still hold the place of the error.
    EXPECT_LE(e.src.size(), 300u);
    EXPECT_NE(e.src.find(L"&oops;"), std::wstring::npos);

    // The earliest fault is the one reported.
    EXPECT_FALSE(load_xml(d.get(), L"<a x='1' x='2'>&bad;</a>"));
    // The duplicate counts from the start of its tag, which comes before the reference in the
    // content.
    EXPECT_EQ(parse_error_of(d.get()).code, XML_E_DUPLICATE_ATTRIBUTE);
    EXPECT_FALSE(load_xml(d.get(), L"<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>"));
    // The DOCTYPE is refused as a whole, so it makes no difference that its subset declares e.
    EXPECT_EQ(parse_error_of(d.get()).code, XML_E_DTD_PROHIBITED);

    // Success clears the error.
    EXPECT_TRUE(load_xml(d.get(), L"<ok/>"));
    e = parse_error_of(d.get());
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(e.reason, L"");
}

TEST(XmlParse, WellFormedInputsThatLookOdd) {
    // An & or < is plain content inside comments, CDATA and instructions. The xsi prefix is
    // declared nowhere and still loads. In wide text a leading byte order mark is accepted, and
    // the encoding named in the declaration does not stop the load.
    const wchar_t* cases[] = {
        L"<a><!-- & < --><![CDATA[ & <b> ]]><?p & ?></a>",
        L"<a>&lt;&gt;&amp;&apos;&quot;&#65;&#x42;&#x1F600;</a>",
        L"\uFEFF<a/>",
        L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a/>",
        L"<a xmlns:vos=\"urn:x\" vos:b=\"1\" xsi:type=\"t\"/>",
        L"<a>\r\n</a>",
        L"<a\n  x = \"1\"\n/>",
    };
    for (const wchar_t* text : cases) {
        auto d = new_document();
        EXPECT_TRUE(load_xml(d.get(), text)) << text << " code " << parse_error_of(d.get()).code;
    }
    auto d = new_document();
    ASSERT_TRUE(load_xml(d.get(), L"<a>&lt;&gt;&amp;&apos;&quot;&#65;&#x42;&#x1F600;</a>"));
    // The reference above U+FFFF must come out as the one character it names, in whichever form
    // wchar_t holds it; the literal here is stored the same way.
    EXPECT_EQ(text_of(d.get()), L"<>&'\"AB\U0001F600");
    // Order matters for the attribute: \r\n first becomes one \n and then one space. Turning each
    // character on its own would leave two spaces between x and y.
    ASSERT_TRUE(load_xml(d.get(), L"<a v=\"x\r\ny\tz\">line\r\nend\rlast</a>"));
    auto root = root_of(d.get());
    Bstr name(L"v");
    VARIANT v;
    root->getAttribute(name, &v);
    EXPECT_STREQ(v.bstrVal, L"x y z");  // a line end, then each white space character, becomes a space
    // The string handed back by getAttribute belongs to the caller and has to be freed here.
    SysFreeString(v.bstrVal);
    EXPECT_EQ(text_of(root.get()), L"line\nend\nlast");  // line ends become \n
    // The declaration loses its byte encoding in wide text.
    ASSERT_TRUE(load_xml(d.get(), L"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>"));
    // The output puts a line end after the declaration and after the root, though the input had
    // none.
    EXPECT_EQ(xml_of(d.get()), L"<?xml version=\"1.0\"?>\n<a/>\n");
}

// References, line ends and white space in values are turned as before wherever the first of
// them stands, alone or beside the others.
TEST(XmlParse, ReferencesAndLineEndsTurnedWhereverTheyStand) {
    // The same value is expected in two forms: content keeps tabs and turns line ends into \n,
    // while an attribute has a space for either.
    struct Case {
        const wchar_t* value;  // as text and as an attribute
        const wchar_t* text;
        const wchar_t* attribute;
    } cases[] = {
        {L"plain", L"plain", L"plain"},
        {L"a&amp;b", L"a&b", L"a&b"},
        {L"a\r\nb", L"a\nb", L"a b"},
        {L"a\tb\nc", L"a\tb\nc", L"a b c"},
        {L"a\rb&lt;c", L"a\nb<c", L"a b<c"},
    };
    auto d = new_document();
    // The second ending puts a line end and a tab after the root, so even the row with a plain
    // value has a line end elsewhere in the document. The pads lie at and around 16 and 64, where
    // a reader working in blocks of such sizes changes over.
    for (const auto& c : cases)
        for (const wchar_t* after_root : {L"", L"\r\n\t"})
        for (size_t pad : {0, 1, 15, 16, 63, 64, 65, 130}) {
            const std::wstring plain(pad, L'p');
            const std::wstring text = L"<a v=\"" + plain + c.value + L"\">" + plain + c.value + L"</a>" + after_root;
            ASSERT_TRUE(load_xml(d.get(), text)) << text;
            auto root = root_of(d.get());
            EXPECT_EQ(text_of(root.get()), plain + c.text) << text;
            Bstr name(L"v");
            VARIANT v;
            // A failure has to end the test here, as there would be no string to compare or free.
            ASSERT_EQ(root->getAttribute(name, &v), S_OK);
            EXPECT_EQ(std::wstring(v.bstrVal), plain + c.attribute) << text;
            SysFreeString(v.bstrVal);
        }
}

TEST(XmlParse, FilesAndEncodings) {
    struct Case {
        const char* what;
        // Samples holding zero bytes are given with their length, since a string built from a
        // plain literal would end at the first zero. The little-endian sample is 2 bytes of mark
        // and 8 characters of 2 bytes, 18 in all.
        std::string bytes;
        // XML_E_INVALID_UTF8 covers more than its name: a lone surrogate in UTF-16 input gives it
        // too.
        HRESULT code;
        // Null marks a row that must fail, and the loop uses it to choose between checking the
        // text and checking for an empty document.
        const wchar_t* text;  // of the root, when it loads
    } cases[] = {
        {"utf-8", "<a>\xC3\xA9\xE2\x82\xAC</a>", 0, L"\u00e9\u20ac"},
        {"utf-8 with bom", "\xEF\xBB\xBF<a>\xC3\xA9</a>", 0, L"\u00e9"},
        {"utf-16le", std::string("\xFF\xFE<\0a\0>\0\xE9\0<\0/\0a\0>\0", 18), 0, L"\u00e9"},
        {"utf-16be", std::string("\xFE\xFF\0<\0a\0>\xD8\x3D\xDE\x00\0<\0/\0a\0>", 20), 0, L"\U0001F600"},
        {"latin-1", "<?xml version='1.0' encoding='ISO-8859-1'?><a>\xE9</a>", 0, L"\u00e9"},
        {"utf-16 without bom", std::string("<\0a\0/\0>\0", 8), XML_E_UNSUPPORTED_ENCODING, nullptr},
        {"unknown encoding", "<?xml version='1.0' encoding='Shift_JIS'?><a/>", XML_E_UNSUPPORTED_ENCODING, nullptr},
        {"bad utf-8", "<a>\xC3\x28</a>", XML_E_INVALID_UTF8, nullptr},
        {"overlong utf-8", "<a>\xC0\xAF</a>", XML_E_INVALID_UTF8, nullptr},
        {"utf-8 surrogate", "<a>\xED\xA0\x80</a>", XML_E_INVALID_UTF8, nullptr},
        {"cut utf-8", "<a>\xE2\x82", XML_E_INVALID_UTF8, nullptr},
        {"nul byte", std::string("<a>\0</a>", 8), XML_E_INVALID_CHARACTER, nullptr},
        {"lone utf-16 surrogate", std::string("\xFF\xFE<\0a\0>\0\x00\xD8<\0/\0a\0>\0", 18), XML_E_INVALID_UTF8, nullptr},
    };
    std::string path = temp_path("encoding.xml");
    for (const auto& c : cases) {
        // One path serves all the rows: opening the stream for output cuts the file to nothing
        // before the new bytes go in.
        write_bytes(path, c.bytes);
        auto d = new_document();
        FileLoad r = load_file(d.get(), path);
        auto e = parse_error_of(d.get());
        EXPECT_EQ(e.code, c.code) << c.what;
        EXPECT_EQ(r.hr, c.code ? S_FALSE : S_OK) << c.what;
        EXPECT_EQ(r.ok, c.code ? VARIANT_FALSE : VARIANT_TRUE) << c.what;
        if (c.text) {
            EXPECT_EQ(text_of(d.get()), c.text) << c.what;
        } else {
            expect_empty(d.get());
            // Here the source is a file, so the error names it, also where the fault is in the
            // bytes and not in opening the file.
            EXPECT_EQ(e.url, std::wstring(path.begin(), path.end())) << c.what;
        }
    }
    std::remove(path.c_str());
}

TEST(XmlParse, FileErrors) {
    auto d = new_document();
    // Gives the document content first, so that the check below shows it is emptied even when the
    // file could not be opened.
    ASSERT_TRUE(load_xml(d.get(), L"<keep/>"));
    std::string missing = temp_path("does_not_exist.xml");
    // Takes away whatever an earlier run may have left under this name; the result is ignored
    // because the file is normally not there.
    std::remove(missing.c_str());
    FileLoad r = load_file(d.get(), missing);
    EXPECT_EQ(r.hr, S_FALSE);
    EXPECT_EQ(r.ok, VARIANT_FALSE);
    auto e = parse_error_of(d.get());
    EXPECT_EQ(e.code, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(e.reason.empty());
    EXPECT_EQ(e.line, 0);
    expect_empty(d.get());

    r = load_file(d.get(), std::filesystem::temp_directory_path().string());  // a directory
    EXPECT_EQ(r.hr, S_FALSE);
    // A directory is told apart from a missing file: it exists but cannot be read as one.
    EXPECT_EQ(parse_error_of(d.get()).code, HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));

    ASSERT_TRUE(load_xml(d.get(), L"<a/>"));
    Bstr nowhere(L"/nonexistent-directory/sub/file.xml");
    // Here the folder is missing, not just the file, which is a different code from the missing
    // file above.
    EXPECT_EQ(d->save(bstr_variant(nowhere)), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
    VARIANT not_a_path;
    not_a_path.vt = VT_I4;
    not_a_path.lVal = 1;
    VARIANT_BOOL ok;
    // A variant that holds no string is a wrong call, not a bad document: it gives a failing
    // HRESULT, where a missing or malformed file gives S_FALSE.
    EXPECT_EQ(d->load(not_a_path, &ok), E_INVALIDARG);
    EXPECT_EQ(d->save(not_a_path), E_INVALIDARG);
    EXPECT_EQ(d->save(bstr_variant(nullptr)), E_INVALIDARG);
}

TEST(XmlParse, NestingLimit) {
    auto d = new_document();
    LONG depth = 0;
    d->get_maxElementDepth(&depth);
    EXPECT_EQ(depth, kXmlDefaultMaxElementDepth);
    // Builds n elements, each inside the one before: nested(2) is `<e><e></e></e>`.
    auto nested = [](size_t n) { return repeat(L"<e>", n) + repeat(L"</e>", n); };

    // The limit itself is still allowed; one level more is the first to fail.
    EXPECT_TRUE(load_xml(d.get(), nested(size_t(depth))));
    EXPECT_FALSE(load_xml(d.get(), nested(size_t(depth) + 1)));
    auto e = parse_error_of(d.get());
    EXPECT_EQ(e.code, XML_E_TOO_DEEP);
    // Each start tag is three characters, so the first element over the limit starts at three
    // times the depth plus 1. With a limit of 2 that would be column 7.
    EXPECT_EQ(e.linepos, LONG(depth * 3 + 1));

    // At least one level is needed for a root, so zero is refused.
    EXPECT_EQ(d->put_maxElementDepth(0), E_INVALIDARG);
    ASSERT_EQ(d->put_maxElementDepth(2), S_OK);
    EXPECT_TRUE(load_xml(d.get(), L"<a><b/></a>"));
    EXPECT_FALSE(load_xml(d.get(), L"<a><b><c/></b></a>"));
}

TEST(XmlParse, HostileInputFailsCleanly) {
    struct Case {
        const char* what;
        std::wstring text;
        HRESULT code;
    };
    // A million open elements count as unclosed, though they pass the depth limit as well; only
    // the closed ones give XML_E_TOO_DEEP. In the entity row each level repeats the one below ten
    // times: 10, 100, 1000, then 10000 characters for d, so its three references would grow to
    // 30000.
    const Case cases[] = {
        {"a million open elements", repeat(L"<e>", 1000000), XML_E_UNCLOSED_ELEMENT},
        {"a million nested elements, closed", repeat(L"<e>", 1000000) + repeat(L"</e>", 1000000), XML_E_TOO_DEEP},
        {"nested DTD groups", L"<!DOCTYPE a [" + repeat(L"<![", 1000000) + L"]><a/>", XML_E_DTD_PROHIBITED},
        {"nested DTD groups after the root", L"<a/><!DOCTYPE a [" + repeat(L"<![", 1000000), XML_E_DTD_PROHIBITED},
        {"entity expansion",
         L"<!DOCTYPE l [<!ENTITY a 'aaaaaaaaaa'><!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'>"
         L"<!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'><!ENTITY d '&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;'>]><l>&d;&d;&d;</l>",
         XML_E_DTD_PROHIBITED},
        {"external entity", L"<!DOCTYPE a [<!ENTITY x SYSTEM 'file:///etc/passwd'>]><a>&x;</a>", XML_E_DTD_PROHIBITED},
        {"external entity without DTD", L"<a>&x;</a>", XML_E_UNDEFINED_ENTITY},
        {"many open comments", repeat(L"<!--", 100000), XML_E_BAD_COMMENT},
        {"endless attribute", L"<a x='" + std::wstring(1000000, L'y'), XML_E_BAD_ATTRIBUTE},
        {"many references", L"<a>" + repeat(L"&amp;", 200000) + L"&nope;</a>", XML_E_UNDEFINED_ENTITY},
        {"a duplicate among many attributes",
         [] {
             std::wstring s = L"<a";
             // Comparing 50000 names pair by pair would take about 1.25 billion compares, so this
             // row would show up a check that grows with the square of the count.
             for (int i = 0; i < 50000; ++i) s += L" a" + std::to_wstring(i) + L"=\"v\"";
             return s + L" a17=\"again\"/>";
         }(),
         XML_E_DUPLICATE_ATTRIBUTE},
    };
    for (const auto& c : cases) {
        auto start = std::chrono::steady_clock::now();
        auto d = new_document();
        EXPECT_FALSE(load_xml(d.get(), c.text)) << c.what;
        EXPECT_EQ(parse_error_of(d.get()).code, c.code) << c.what;
        expect_empty(d.get());
        // The bound is wide on purpose: it covers the load and the checks above, and catches work
        // that grows out of proportion to the input, not small changes in speed.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << c.what;
    }
}

TEST(XmlParse, LargeValuesLoad) {
    auto d = new_document();
    // The letter takes two bytes in UTF-8, so the count of characters differs from the count of
    // bytes, and the sizes below must be in characters.
    std::wstring big(10 * 1000 * 1000, L'\u00e9');
    ASSERT_TRUE(load_xml(d.get(), L"<a v=\"" + big + L"\">" + big + L"</a>"));
    auto root = root_of(d.get());
    Bstr name(L"v");
    VARIANT v;
    ASSERT_EQ(root->getAttribute(name, &v), S_OK);
    EXPECT_EQ(SysStringLen(v.bstrVal), big.size());
    SysFreeString(v.bstrVal);
    // Only the lengths are compared: a failed comparison of the strings would print ten million
    // characters.
    EXPECT_EQ(text_of(root.get()).size(), big.size());

    std::wstring many = L"<a";
    for (int i = 0; i < 50000; ++i) many += L" a" + std::to_wstring(i) + L"=\"v\"";
    // The counterpart of the duplicate among many attributes: the same 50000 names without the
    // repeat must load, so the number alone is no fault.
    ASSERT_TRUE(load_xml(d.get(), many + L"/>"));
}
