// Single values on the DOM path: strings, numbers, booleans, enums and flag sets, the NULL
// marker, child lookup and the version attribute.
#include <cstring>

#include "xml_dom_test_support.h"

using namespace xmltest;

namespace {

// Each read runs on the element as written and on the element after a trip through its text.
struct Views {
    // The very nodes that the writer made, not yet serialised.
    CComPtr<IXMLDOMElement> memory;
    // The same content parsed into a new document, so escaping, blanks and line ends have passed
    // through the serialiser and the parser.
    CComPtr<IXMLDOMElement> text;
};
// The text view is a snapshot taken at this call: whatever is written to root later shows in the
// memory view alone. Write first, then call this.
Views BothViews(IXMLDOMElement* root) { return {root, ThroughText(root)}; }

// present and nil describe the element in the DOM, readBack what a reader gets from it. They are
// kept apart because an element that was left out reads back as an empty string and not as NULL.
struct StringCase {
    const char* label;
    const wchar_t* value;  // NULL: a NULL string
    ULONG flags;
    bool present;
    bool nil;
    const wchar_t* readBack;  // NULL: reads back NULL
};

// NULL and the empty string have to stay distinct. NULL becomes an element with xsi:nil="true" and
// reads back NULL; the empty string becomes an element without that attribute and reads back with
// length 0. PersistFlagOmitEmpty drops the element of a NULL string but still writes an empty one,
// so a NULL that was omitted comes back as an empty string.
TEST(XmlDomValues, StringsWriteAndReadBack) {
    const StringCase cases[] = {
        {"NULL", nullptr, 0, true, true, nullptr},
        {"NULL, omitting empty values", nullptr, PersistFlagOmitEmpty, false, false, L""},
        {"empty", L"", 0, true, false, L""},
        {"empty, omitting empty values", L"", PersistFlagOmitEmpty, true, false, L""},
        {"markup characters", L"a<b>&c\"d'e]]>", 0, true, false, L"a<b>&c\"d'e]]>"},
        {"blanks only", L"   ", 0, true, false, L"   "},
        {"blanks around", L"  x y  ", 0, true, false, L"  x y  "},
        {"line ends and tabs", L"one\ntwo\tthree", 0, true, false, L"one\ntwo\tthree"},
        {"beyond ASCII", L"Z\u00fcrich \u20ac \U0001D11E", 0, true, false, L"Z\u00fcrich \u20ac \U0001D11E"},
        {"looks like nil", L"true", 0, true, false, L"true"},
    };
    for (const StringCase& c : cases) {
        SCOPED_TRACE(c.label);
        CComPtr<IXMLDOMElement> root = NewRoot();
        CComPtr<PersistenceContext> context = NewContext(c.flags);
        // A null pointer gives a CComBSTR whose m_str is NULL, an empty literal gives one that
        // owns a string of length 0. The first four cases depend on this difference.
        CComBSTR value(c.value);
        WriteChild(root, L"Name", value, context);
        Views views = BothViews(root);
        for (IXMLDOMElement* view : {views.memory.p, views.text.p}) {
            SCOPED_TRACE(view == views.memory.p ? "in memory" : "through text");
            CComPtr<IXMLDOMElement> child = FindChildElement(view, L"Name");
            // Wrong presence ends the test here. The omitted case passes with a null child, which
            // is why the attribute check below needs its own condition.
            ASSERT_EQ(child != nullptr, c.present);
            if (child) {
                EXPECT_EQ(AttributeOf(child, L"xsi:nil"), c.nil ? L"true" : L"(none)");
            }
            // The old content shows a read that stores nothing; with an empty variable such a read
            // would look like a correct NULL.
            CComBSTR read(L"previous");
            ReadChild(view, L"Name", &read);
            if (c.readBack) {
                // Has to be an ASSERT, since building a std::wstring from a null pointer is
                // undefined.
                ASSERT_TRUE(read.m_str != nullptr);
                // The BSTR's own length is used, so extra characters behind a terminator would
                // count as a difference.
                EXPECT_EQ(std::wstring(read, read.Length()), c.readBack);
            } else {
                EXPECT_TRUE(read.m_str == nullptr);
            }
            _bstr_t shared(L"previous");
            ReadChild(view, L"Name", &shared);
            // For this holder the test compares just NULL against not NULL; the characters were
            // compared on the CComBSTR above.
            EXPECT_EQ(static_cast<const wchar_t*>(shared) == nullptr, c.readBack == nullptr);
        }
    }
}

// A default _bstr_t holds no string at all and has to be written like a NULL BSTR, as a nil
// element. With the null context there is no omit flag that could drop it.
TEST(XmlDomValues, SharedStringHolder) {
    CComPtr<IXMLDOMElement> root = NewRoot();
    WriteChild(root, L"Null", _bstr_t(), nullptr);
    WriteChild(root, L"Text", _bstr_t(L"x&y"), nullptr);
    EXPECT_EQ(AttributeOf(FindChildElement(root, L"Null"), L"xsi:nil"), L"true");
    _bstr_t text;
    ReadChild(ThroughText(root), L"Text", &text);
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(text)), L"x&y");
}

// The doubles are compared with exact equality after the trip, so the text must carry enough
// digits to restore the value: 0.1 + 0.2 is 0.30000000000000004 and would fail if it were written
// as 0.3.
TEST(XmlDomValues, NumbersWriteAndReadBack) {
    // The smallest LONG is built by a subtraction because 2147483648 alone does not fit a LONG, so
    // its negation cannot be written as one literal of that type.
    const LONG longs[] = {0, 1, -1, 2147483647, -2147483647 - 1, 1000000};
    const SHORT shorts[] = {0, 7, -32768, 32767};
    // Covers both ends of the exponent range: 1e300 is huge, and -4.9e-324 is the negative
    // denormal next to zero, which a writer with fixed decimals would turn into 0.
    const double doubles[] = {0.0, 0.5, -1.25, 0.1 + 0.2, 1e300, -4.9e-324, 123456789.125, 1.0 / 3.0};
    CComPtr<IXMLDOMElement> root = NewRoot();
    // Each child is named by a type letter and its array index, so L4 holds longs[4] and S2 holds
    // shorts[2]. Distinct names matter because a lookup stops at the first element of a name.
    for (size_t i = 0; i < std::size(longs); ++i) WriteChild(root, (L"L" + std::to_wstring(i)).c_str(), longs[i]);
    for (size_t i = 0; i < std::size(shorts); ++i) WriteChild(root, (L"S" + std::to_wstring(i)).c_str(), shorts[i]);
    for (size_t i = 0; i < std::size(doubles); ++i)
        WriteChild(root, (L"D" + std::to_wstring(i)).c_str(), doubles[i]);
    // The stored text is checked too: a writer and a reader that agree on a wrong format would
    // still pass the round trip below.
    EXPECT_EQ(ChildText(root, L"L4"), L"-2147483648");
    EXPECT_EQ(ChildText(root, L"S2"), L"-32768");
    EXPECT_EQ(ChildText(root, L"D1"), L"0.5");  // a point, no grouping
    EXPECT_EQ(ChildText(root, L"D6"), L"123456789.125");
    Views views = BothViews(root);
    for (IXMLDOMElement* view : {views.memory.p, views.text.p}) {
        for (size_t i = 0; i < std::size(longs); ++i) {
            // 99 is in none of the arrays, so a read that leaves the variable alone fails the
            // comparison.
            LONG v = 99;
            ReadChild(view, (L"L" + std::to_wstring(i)).c_str(), &v);
            EXPECT_EQ(v, longs[i]);
        }
        for (size_t i = 0; i < std::size(shorts); ++i) {
            SHORT v = 99;
            ReadChild(view, (L"S" + std::to_wstring(i)).c_str(), &v);
            EXPECT_EQ(v, shorts[i]);
        }
        for (size_t i = 0; i < std::size(doubles); ++i) {
            double v = 99;
            ReadChild(view, (L"D" + std::to_wstring(i)).c_str(), &v);
            EXPECT_EQ(v, doubles[i]) << i;
        }
    }
}

// Our DOM takes number texts made in place; each is the text that the VARIANT conversion gives,
// which a VARIANT child (written through that conversion) shows.
TEST(XmlDomValues, NumberTextsAreThoseOfTheVariantConversion) {
    const LONG longs[] = {0, 7, -1, 2147483647, -2147483647 - 1};
    const SHORT shorts[] = {0, -32768, 32767};
    // The whole numbers lie around a change in length, 999999999999999 with 15 digits against 1e15
    // and 1e16, where a text may switch to exponent form. 4503599627370497 is 2 to the 52nd plus
    // 1, still exact in a double.
    const double doubles[] = {0.0, -0.0, 1.0, -1.0, 42.0, 999999999999999.0, -999999999999999.0, 1e15, 1e16,
                              -1e15, 0.5, -2.5, 1e-5, 1e300, 123456789012345.0, 4503599627370497.0};
    CComPtr<IXMLDOMElement> root = NewRoot();
    int k = 0;
    // Writes one value twice, as T and k through the overload of its own type and as V and k
    // through a VARIANT, then compares the two texts. The set callback must fill the union member
    // that belongs to vt, because the conversion reads the member that vt names.
    auto check = [&](auto value, VARTYPE vt, auto set) {
        const std::wstring typed = L"T" + std::to_wstring(k), converted = L"V" + std::to_wstring(k);
        // Counted up after both names are made, so the number printed on a failure is one higher
        // than in the names: a mismatch of T0 and V0 prints 1.
        ++k;
        WriteChild(root, typed.c_str(), value);
        CComVariant v;
        v.vt = vt;
        set(v, value);
        WriteChild(root, converted.c_str(), static_cast<const VARIANT&>(v));
        EXPECT_EQ(ChildText(root, typed.c_str()), ChildText(root, converted.c_str())) << k;
    };
    for (LONG l : longs) check(l, VT_I4, [](VARIANT& v, LONG x) { v.lVal = x; });
    for (SHORT s : shorts) check(s, VT_I2, [](VARIANT& v, SHORT x) { v.iVal = x; });
    for (double d : doubles) check(d, VT_R8, [](VARIANT& v, double x) { v.dblVal = x; });
    EXPECT_EQ(ChildText(root, L"T8"), L"0");  // -0.0
    WriteChild(root, L"Yes", true);
    WriteChild(root, L"No", false);
    EXPECT_EQ(ChildText(root, L"Yes"), L"true");
    EXPECT_EQ(ChildText(root, L"No"), L"false");
}

// One table serves both the LONG and the double reads; value applies to the LONG read, and the
// double read is checked by its HRESULT.
struct NumberTextCase {
    const char* label;
    const wchar_t* xml;  // the element below <Root>
    HRESULT hr;
    LONG value;  // read as long when hr is S_OK
};

// A missing element, an empty one and one whose content begins with a comment or an element all
// read as 0 without an error, while nil and letters raise DISP_E_TYPEMISMATCH. The name is matched
// exactly and the first match counts: of 1 and 2 under the same name 1 is read, and an element n
// is no N.
TEST(XmlDomValues, NumberTexts) {
    const NumberTextCase cases[] = {
        {"missing", L"<Root/>", S_OK, 0},
        {"empty", L"<Root><N/></Root>", S_OK, 0},
        {"blanks around", L"<Root><N> 42 </N></Root>", S_OK, 42},
        {"not a number", L"<Root><N>abc</N></Root>", DISP_E_TYPEMISMATCH, 0},
        {"nil", L"<Root><N xsi:nil=\"true\"/></Root>", DISP_E_TYPEMISMATCH, 0},
        {"too large", L"<Root><N>2147483648</N></Root>", DISP_E_OVERFLOW, 0},
        {"comment first", L"<Root><N><!--c-->5</N></Root>", S_OK, 0},
        {"second element of the name", L"<Root><N>1</N><N>2</N></Root>", S_OK, 1},
        {"other case", L"<Root><n>3</n></Root>", S_OK, 0},
        {"element inside", L"<Root><N><X>4</X></N></Root>", S_OK, 0},
    };
    for (const NumberTextCase& c : cases) {
        SCOPED_TRACE(c.label);
        CComPtr<IXMLDOMElement> root = Parse(c.xml);
        ASSERT_TRUE(root);
        // No case expects 777, so it shows both a successful read that stored nothing and a failed
        // read that stored something.
        LONG value = 777;
        EXPECT_EQ(Raised([&] { ReadChild(root, L"N", &value); }), c.hr);
        EXPECT_EQ(value, c.hr == S_OK ? c.value : 777);  // a failed read stores nothing
        double d = 7.5;
        // The target type decides about overflow: 2147483648 is one above the largest LONG but an
        // ordinary double. The other texts must give the same HRESULT for both types.
        HRESULT hr = Raised([&] { ReadChild(root, L"N", &d); });
        if (c.hr == DISP_E_OVERFLOW) EXPECT_EQ(hr, S_OK);  // fits a double
        else EXPECT_EQ(hr, c.hr);
    }
    SHORT s = 5;
    // 40000 fits a LONG but exceeds the SHORT maximum of 32767, so the range check must use the
    // type of the member and not that of a wider intermediate value.
    EXPECT_EQ(Raised([&] { ReadChild(Parse(L"<Root><N>40000</N></Root>"), L"N", &s); }), DISP_E_OVERFLOW);
    EXPECT_EQ(s, 5);
}

// The typed readers take the text straight from our DOM; each answers what the unconverted
// value (which goes through the COM path) converted with VariantChangeTypeEx answers: the same
// value bits and the same HRESULT, texts that the in-place forms take and those they leave.
TEST(XmlDomValues, TypedReadsAgreeWithTheConvertedVariant) {
    // Fragments placed inside Root. They mix plain integers with leading zeros, signs, bare
    // points, exponents and grouping commas, values on both sides of the SHORT limits (32768,
    // -32768, -32769), more digits than a LONG can hold, a CDATA section and nil in two spellings.
    const wchar_t* const texts[] = {
        L"<N>12</N>",       L"<N>-0</N>",         L"<N>-2147483648</N>", L"<N>007</N>",    L"<N>2.5</N>",
        L"<N>-3.5</N>",     L"<N>0.1</N>",        L"<N>1e3</N>",         L"<N>+5</N>",     L"<N>1,000</N>",
        L"<N> 7</N>",       L"<N>.5</N>",         L"<N>5.</N>",          L"<N>-</N>",      L"<N>32768</N>", L"<N>-32768</N>", L"<N>-32769</N>", L"<N>999999999</N>",
        L"<N>-999999999</N>", L"<N>1234567890</N>", L"<N>-00</N>",
        L"<N>1.7976931348623157e308</N>",         L"<N>123456789012345678901234567890</N>", L"<N/>",
        L"<N xsi:nil=\"true\"/>", L"<N xsi:nil=\"TRUE\">4</N>", L"<N><![CDATA[9]]></N>", L"",
        L"<N>true</N>",     L"<N>True</N>",       L"<N>\u00e9</N>",
    };
    // Computes the reference answer: the child is read unconverted and then converted under
    // kXmlLcid. For 12 this gives the string first and then the LONG 12. The variable behind out
    // is filled on success alone, so its type tells the caller whether there is a value to
    // compare.
    auto expected = [](IXMLDOMElement* root, VARTYPE vt, VARIANT* out) {
        CComVariant v;
        ReadChild(root, L"N", &v);
        // A value that has the wanted type already skips the conversion. Source and destination
        // may be the same VARIANT here, which VariantChangeTypeEx permits.
        HRESULT hr = v.vt == vt ? S_OK : VariantChangeTypeEx(&v, &v, kXmlLcid, 0, vt);
        if (SUCCEEDED(hr)) CheckResult(VariantCopy(out, &v));
        return hr;
    };
    for (const wchar_t* text : texts) {
        // PrintToString makes a narrow, escaped form of the wide text that the trace can show.
        SCOPED_TRACE(testing::PrintToString(std::wstring(text)));
        CComPtr<IXMLDOMElement> root = Parse((std::wstring(L"<Root>") + text + L"</Root>").c_str());
        ASSERT_TRUE(root);
        CComVariant want;
        LONG l = 77;
        // This comparison also fills want, which the next check needs.
        ASSERT_EQ(Raised([&] { ReadChild(root, L"N", &l); }), expected(root, VT_I4, &want));
        // After a failed conversion want is still empty; then there is no value to compare and the
        // equal HRESULTs are the whole result.
        if (want.vt == VT_I4) {
            EXPECT_EQ(l, want.lVal);
        }
        SHORT sh = 77;
        // A failed conversion does not touch want, so it is cleared to make sure that the type
        // seen below comes from this conversion.
        want.Clear();
        ASSERT_EQ(Raised([&] { ReadChild(root, L"N", &sh); }), expected(root, VT_I2, &want));
        if (want.vt == VT_I2) {
            EXPECT_EQ(sh, want.iVal);
        }
        double d = 7.5;
        want.Clear();
        ASSERT_EQ(Raised([&] { ReadChild(root, L"N", &d); }), expected(root, VT_R8, &want));
        if (want.vt == VT_R8) {
            // Compared byte by byte, because == takes 0.0 and -0.0 for equal, and a text such as
            // -0 could give either.
            EXPECT_EQ(std::memcmp(&d, &want.dblVal, sizeof d), 0);
        }
        CComBSTR b(L"before");
        want.Clear();
        ASSERT_EQ(Raised([&] { ReadChild(root, L"N", &b); }), expected(root, VT_BSTR, &want));
        // Each of these texts must convert to a string, and bstrVal may be read in the lines below
        // just because this type is confirmed first.
        ASSERT_EQ(want.vt, VT_BSTR);
        EXPECT_EQ(b.m_str == nullptr, want.bstrVal == nullptr);
        if (b.m_str && want.bstrVal) {
            EXPECT_STREQ(b.m_str, want.bstrVal);
        }
        bool flag = true;
        ReadChild(root, L"N", &flag);
        CComVariant raw;
        ReadChild(root, L"N", &raw);
        // The boolean read has no error to compare: the word true in any letter case gives true,
        // and all else, such as 12, gives false. The type and the pointer are tested before
        // _wcsicmp, which needs a real string.
        EXPECT_EQ(flag, raw.vt == VT_BSTR && raw.bstrVal && _wcsicmp(raw.bstrVal, L"true") == 0);
    }
}

struct BoolCase {
    const wchar_t* xml;
    bool value;
};

// A boolean read raises nothing for a text it does not know. The word true counts in any case but
// without blanks or extra letters; even 1 and -1 are false, although -1 is the numeric value of
// VARIANT_TRUE.
TEST(XmlDomValues, Booleans) {
    const BoolCase cases[] = {
        {L"<Root><B>true</B></Root>", true},   {L"<Root><B>TRUE</B></Root>", true},
        {L"<Root><B>tRuE</B></Root>", true},   {L"<Root><B>1</B></Root>", false},
        {L"<Root><B>yes</B></Root>", false},   {L"<Root><B>-1</B></Root>", false},
        {L"<Root><B> true</B></Root>", false}, {L"<Root><B/></Root>", false},
        {L"<Root/>", false},                   {L"<Root><B xsi:nil=\"true\"/></Root>", false},
        {L"<Root><B>false</B></Root>", false}, {L"<Root><B>tru\u00e9</B></Root>", false},
        {L"<Root><B>truee</B></Root>", false},
    };
    for (const BoolCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.xml)));
        // Starts as the opposite of the expected value, so a read that stores nothing fails.
        bool b = !c.value;
        ReadChild(Parse(c.xml), L"B", &b);
        EXPECT_EQ(b, c.value);
        // 1 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so the read has to store one of
        // the two proper values.
        VARIANT_BOOL vb = 1;
        // VARIANT_BOOL is a typedef of short. Without the tag argument the call could not be told
        // from the read of a SHORT number.
        ReadChild(Parse(c.xml), L"B", &vb, AsVariantBool{});
        EXPECT_EQ(vb, c.value ? VARIANT_TRUE : VARIANT_FALSE);
    }
    // Written as words, also when empty values are left out.
    CComPtr<IXMLDOMElement> root = NewRoot();
    CComPtr<PersistenceContext> omit = NewContext(PersistFlagOmitEmpty);
    WriteChild(root, L"Yes", true);
    WriteChild(root, L"No", false);
    // A nonzero value other than VARIANT_TRUE is written as true as well.
    WriteChild(root, L"Odd", VARIANT_BOOL(1), AsVariantBool{});
    EXPECT_EQ(ChildText(root, L"Yes"), L"true");
    EXPECT_EQ(ChildText(root, L"No"), L"false");
    EXPECT_EQ(ChildText(root, L"Odd"), L"true");
}

// A plain variant child records no type: the double 2.5 comes back as a string and the caller has
// to convert it. An empty and a missing child both come back as VT_EMPTY and cannot be told apart.
TEST(XmlDomValues, PlainVariants) {
    CComPtr<IXMLDOMElement> root = NewRoot();
    WriteChild(root, L"Number", CComVariant(2.5));
    WriteChild(root, L"Empty", CComVariant());
    // VT_NULL is refused here with an error, unlike a NULL string, which is written as a nil
    // element.
    EXPECT_EQ(Raised([&] { WriteChild(root, L"Null", MakeVariant(VT_NULL)); }), DISP_E_TYPEMISMATCH);
    Views views = BothViews(root);
    for (IXMLDOMElement* view : {views.memory.p, views.text.p}) {
        CComVariant v;
        ReadChild(view, L"Number", &v);
        ASSERT_EQ(v.vt, VT_BSTR);  // unconverted
        EXPECT_STREQ(v.bstrVal, L"2.5");
        // v still holds the string of the read before, so this also shows that the reader replaces
        // an old value.
        ReadChild(view, L"Empty", &v);
        EXPECT_EQ(v.vt, VT_EMPTY);
        ReadChild(view, L"Missing", &v);
        EXPECT_EQ(v.vt, VT_EMPTY);
    }
}

// One write and one read per case. before and readBack are equal where the element gives no usable
// value and the member must survive the read.
struct EnumCase {
    const char* label;
    const CEnumXmlTag* map;
    LONG value;
    ULONG flags;
    const wchar_t* text;  // NULL: an "xsi:nil" element; L"(missing)": no element
    LONG before;          // the member's value when it is read back
    LONG readBack;
};

// The lines map has no default: the value 7 has no tag, so it is written as nil or left out, and
// the read keeps the member. The styles map has one: 200 is written as None, which reads back as
// 255, so a value without a tag does not survive the trip.
TEST(XmlDomValues, EnumMembers) {
    const CEnumXmlTag* lines = &CLineStyleEnumTagMap::Instance();
    const CEnumXmlTag* styles = &CRuvozoVtyleEnumTagMap::Instance();
    const EnumCase cases[] = {
        {"tag", lines, 3, 0, L"Dashed", 0, 3},
        {"no tag: NULL, keeps the member", lines, 7, 0, nullptr, 2, 2},
        {"no tag, omitting: no element, keeps the member", lines, 7, PersistFlagOmitEmpty, L"(missing)", 2, 2},
        {"default tag", styles, 200, 0, L"None", 0, 255},
        {"own tag in a map with default", styles, 3, PersistFlagOmitEmpty, L"Table", 0, 3},
    };
    for (const EnumCase& c : cases) {
        SCOPED_TRACE(c.label);
        CComPtr<IXMLDOMElement> root = NewRoot();
        WriteChild(root, L"E", c.value, AsTag{*c.map}, NewContext(c.flags));
        CComPtr<IXMLDOMElement> child = FindChildElement(root, L"E");
        // Compared as text, since comparing the two pointers would compare addresses.
        if (c.text && std::wstring(c.text) == L"(missing)") {
            EXPECT_FALSE(child);
        } else {
            ASSERT_TRUE(child);
            EXPECT_EQ(AttributeOf(child, L"xsi:nil"), c.text ? L"(none)" : L"true");
            if (c.text) {
                EXPECT_EQ(ChildText(root, L"E"), c.text);
            }
        }
        // Preloaded because keeping the member is a result of its own: for the value 7 it starts
        // as 2 and has to be 2 after the read.
        LONG member = c.before;
        ReadChild(ThroughText(root), L"E", &member, AsTag{*c.map});
        EXPECT_EQ(member, c.readBack);
    }
    // Texts that are no tag: the member stays, unless the map has a default tag.
    LONG member = 4;
    // dashed differs from the tag Dashed in letter case alone, so tags are matched with case.
    ReadChild(Parse(L"<Root><E>dashed</E></Root>"), L"E", &member, AsTag{*lines});
    EXPECT_EQ(member, 4);
    ReadChild(Parse(L"<Root><E>NoSuchStyle</E></Root>"), L"E", &member, AsTag{*styles});
    EXPECT_EQ(member, 255);
    // The same read has to work for a member of an enum type and not just for a LONG; the text
    // Dotted stores 4 in it.
    enum Shade { kNone = 0, kDotted = 4 } shade = kNone;
    ReadChild(Parse(L"<Root><E>Dotted</E></Root>"), L"E", &shade, AsTag{*lines});
    EXPECT_EQ(shade, kDotted);
}

// A flag set is written as a list of tags and read back as their combined bits. Table stands for
// 3, so in 259 (256 + 3) the tag WithChart supplies the 256.
TEST(XmlDomValues, FlagSets) {
    const CEnumXmlTag& styles = CRuvozoVtyleEnumTagMap::Instance();
    CComPtr<IXMLDOMElement> root = NewRoot();
    WriteChild(root, L"F", 259, AsTagList{styles}, nullptr);
    LONG flags = 0;
    ReadChild(ThroughText(root), L"F", &flags, AsTagList{styles});
    EXPECT_EQ(flags, 259);
    flags = 1;
    // Blanks around a tag do not count, and the comma separates the tags.
    ReadChild(Parse(L"<Root><F> Table ,WithChart</F></Root>"), L"F", &flags, AsTagList{styles});
    EXPECT_EQ(flags, 259);
    // flags comes in as 259 and leaves as 255, so an unmatched list replaces the old bits with the
    // default and does not add to them.
    ReadChild(Parse(L"<Root><F>Nothing,Known</F></Root>"), L"F", &flags, AsTagList{styles});
    EXPECT_EQ(flags, 255);  // nothing matched: the map's default
    flags = 7;
    ReadChild(Parse(L"<Root><F xsi:nil=\"true\"/></Root>"), L"F", &flags, AsTagList{styles});
    EXPECT_EQ(flags, 7);  // a NULL list keeps the member
}

// The search passes over text, comments and processing instructions and takes the first element
// whose name matches in full and in case. Name therefore finds b, although name stands before it,
// and the shorter Nam finds nothing.
TEST(XmlDomValues, FindChildElement) {
    CComPtr<IXMLDOMElement> root =
        Parse(L"<Root>text<!--c--><name>a</name><Name>b</Name><Name>c</Name><?pi x?></Root>");
    EXPECT_EQ(ChildText(root, L"Name"), L"b");
    EXPECT_EQ(ChildText(root, L"name"), L"a");
    EXPECT_FALSE(FindChildElement(root, L"NAME"));
    EXPECT_FALSE(FindChildElement(root, L"Nam"));
    // A null parent answers with no child and raises nothing, so lookups can be chained without a
    // check in between.
    EXPECT_FALSE(FindChildElement(nullptr, L"Name"));
}

// Both calls lack an object they need and must raise E_POINTER, which Raised turns back into an
// HRESULT, instead of following a null pointer.
TEST(XmlDomValues, ElementsOfADocumentWithoutOwner) {
    CComPtr<IXMLDOMDocument> document;
    ASSERT_EQ(CreateXmlDocument(&document), S_OK);
    // The document itself has no owner document to make children with.
    EXPECT_EQ(Raised([&] { WriteChild(document, L"N", 1); }), E_POINTER);
    EXPECT_EQ(Raised([&] { SetElementText(nullptr, nullptr); }), E_POINTER);
}

// ---------------------------------------------------------------- version

struct VersionWriteCase {
    const char* label;
    // Where this is false, recorded must be NULL, because the test stores it through the context.
    bool withContext;
    ULONG flags;
    const wchar_t* recorded;  // the context's version before the save
    const wchar_t* first;     // "version" of the first and second element ("(none)": left out)
    const wchar_t* second;
    const wchar_t* recordedAfter;
};

// Under PersistFlagVersionKnown a version that the context already records is left out. With
// nothing recorded, the first element gets 2 and records it, so the second has no attribute. A
// different recorded version is kept: with 1 recorded both elements carry 2 and the record stays
// 1. Without the flag both elements carry the attribute and the record becomes 2.
TEST(XmlDomValues, WriteVersionAttribute) {
    const VersionWriteCase cases[] = {
        {"no context", false, 0, nullptr, L"2", L"2", nullptr},
        {"context that knows versions", true, PersistFlagVersionKnown, nullptr, L"2", L"(none)", L"2"},
        {"recorded version differs", true, PersistFlagVersionKnown, L"1", L"2", L"2", L"1"},
        {"same version recorded", true, PersistFlagVersionKnown, L"2", L"(none)", L"(none)", L"2"},
        {"context without the flag", true, 0, L"1", L"2", L"2", L"2"},
    };
    for (const VersionWriteCase& c : cases) {
        SCOPED_TRACE(c.label);
        CComPtr<PersistenceContext> context = c.withContext ? NewContext(c.flags) : nullptr;
        if (c.recorded) context->SetVersion(CComBSTR(c.recorded));
        CComPtr<IXMLDOMElement> first = NewRoot(L"A");
        CComPtr<IXMLDOMElement> second = NewRoot(L"B");
        // The order of the two calls matters: the first may record the version in the context, and
        // the second is judged by that record.
        WriteVersionAttribute(first, context, L"2");
        WriteVersionAttribute(second, context, L"2");
        EXPECT_EQ(AttributeOf(first, L"version"), c.first);
        EXPECT_EQ(AttributeOf(second, L"version"), c.second);
        if (context) {
            CComBSTR recorded;
            context->GetVersion(&recorded);
            // Both sides map NULL to the same marker, since a std::wstring cannot be built from a
            // null pointer.
            EXPECT_EQ(recorded ? std::wstring(recorded) : L"(none)", c.recordedAfter ? c.recordedAfter : L"(none)");
        }
    }
    // A null element is answered with E_INVALIDARG here, not with the E_POINTER of the child
    // helpers.
    EXPECT_EQ(Raised([] { WriteVersionAttribute(nullptr, nullptr, L"2"); }), E_INVALIDARG);
    CComPtr<IXMLDOMElement> root = NewRoot();
    // An empty or NULL version leaves the element without the attribute and raises nothing.
    WriteVersionAttribute(root, nullptr, L"");
    WriteVersionAttribute(root, nullptr, nullptr);
    EXPECT_EQ(AttributeOf(root, L"version"), L"(none)");
}

struct VersionReadCase {
    const char* label;
    const wchar_t* xml;
    bool withContext;
    const wchar_t* recorded;
    const wchar_t* result;  // NULL: none
    const wchar_t* recordedAfter;
};

// The attribute wins over the recorded version, and the recorded one over the default 1. A read
// records its result in a context that has none yet, but never changes a recorded version: the
// attribute 5 against a recorded 2 returns 5 and leaves 2. An empty attribute counts as missing.
// Without a context there is no default either, and the result is NULL.
TEST(XmlDomValues, ReadVersionAttribute) {
    const VersionReadCase cases[] = {
        {"fresh context, no attribute", L"<E/>", true, nullptr, L"1", L"1"},
        {"fresh context, attribute", L"<E version=\"3\"/>", true, nullptr, L"3", L"3"},
        {"recorded, no attribute", L"<E/>", true, L"2", L"2", L"2"},
        {"recorded, attribute", L"<E version=\"5\"/>", true, L"2", L"5", L"2"},
        {"empty attribute", L"<E version=\"\"/>", true, L"2", L"2", L"2"},
        {"no context, no attribute", L"<E/>", false, nullptr, nullptr, nullptr},
        {"no context, attribute", L"<E version=\"2\"/>", false, nullptr, L"2", nullptr},
    };
    for (const VersionReadCase& c : cases) {
        SCOPED_TRACE(c.label);
        CComPtr<PersistenceContext> context = c.withContext ? NewContext() : nullptr;
        if (c.recorded) context->SetVersion(CComBSTR(c.recorded));
        CComBSTR version = ReadVersionAttribute(Parse(c.xml), context);
        if (c.result) EXPECT_STREQ(version, c.result);
        else EXPECT_TRUE(version.m_str == nullptr);
        if (context) {
            CComBSTR recorded;
            context->GetVersion(&recorded);
            EXPECT_STREQ(recorded, c.recordedAfter);
        }
    }
}

TEST(XmlDomValues, ContextThatIsNoPersistenceContext) {
    // Any object may come as the context; one that is not a PersistenceContext counts as none.
    CComPtr<ITestRecord> record = CTestRecord::Make();
    // The cast changes the type of the pointer and nothing else. A helper that called a
    // PersistenceContext method straight through it would land in the vtable of a different
    // interface, so the helpers have to identify the object first.
    auto* notAContext = reinterpret_cast<PersistenceContext*>(record.p);
    EXPECT_FALSE(ContextOmitsEmptyValues(notAContext));
    CComPtr<IXMLDOMElement> root = NewRoot();
    // The results must equal those for a null context: the NULL string is written as nil and the
    // version attribute is written.
    WriteChild(root, L"S", nullptr, notAContext);
    EXPECT_EQ(AttributeOf(FindChildElement(root, L"S"), L"xsi:nil"), L"true");
    WriteVersionAttribute(root, notAContext, L"2");
    EXPECT_EQ(AttributeOf(root, L"version"), L"2");
}

}  // namespace

namespace {

// The names are one set shared by the process. A repeated initialisation must keep the same
// object, since users hold plain pointers to it and to its strings; termination ends the life of
// all of them.
TEST(XmlDomNames, StartUpHookBuildsAndTerminationReleases) {
    ASSERT_EQ(InitializeXmlNames(), S_OK);
    const XmlNames* names = &Names();
    EXPECT_EQ(InitializeXmlNames(), S_OK);  // once
    EXPECT_EQ(&Names(), names);
    const struct {
        // Borrowed from the name set and not to be freed here; it is valid until TerminateXmlNames
        // runs.
        BSTR name;
        const wchar_t* text;
    } expected[] = {
        {names->xsiType, L"xsi:type"},       {names->xsiNil, L"xsi:nil"},
        {names->id, L"id"},                  {names->contentId, L"content-id"},
        {names->version, L"version"},        {names->defaultVersion, L"1"},
        {names->variantType, L"VariantType"}, {names->dateTime, L"dateTime"},
        {names->dateFormat, L"%d-%u-%uT%u:%u:%u.%u"}, {names->encrAlgo, L"EncrAlgo"},
        {names->encrAlgoValue, L"DV8-EncryptPasswordDB"}, {names->xmlnsVos, L"xmlns:vos"},
        {names->areaPairTexts[0], L"vos:Report"}, {names->areaPairTexts[3], L"vos:Details"},
        {names->areaPairTexts[4], L""},      {names->areaTypeTexts[1], L"vos:Footer"},
        {names->namespaceDeclarationName, L"xmlns:vos"},
        {names->namespaceDeclarationValue, L"urn:vireo-reports:schemas"},
    };
    for (const auto& e : expected) {
        ASSERT_TRUE(e.name);
        EXPECT_STREQ(e.name, e.text);
        // SysStringLen reads the length stored in front of the characters, so this holds for real
        // BSTRs and not for a literal cast to the type.
        EXPECT_EQ(SysStringLen(e.name), std::wcslen(e.text));
    }
    EXPECT_EQ(names->nilTrue.vt, VT_BSTR);
    EXPECT_STREQ(names->nilTrue.bstrVal, L"true");
    EXPECT_STREQ(names->vosNamespace.bstrVal, L"urn:vireo-reports:schemas");

    // After termination the next use builds a fresh set, and persistence works on.
    TerminateXmlNames();
    // InitializeXmlNames is deliberately not called before this write, so the helpers must build
    // the names on first use. The old names pointer may no longer be followed.
    CComPtr<IXMLDOMElement> root = NewRoot();
    WriteChild(root, L"S", nullptr, nullptr);
    EXPECT_EQ(AttributeOf(FindChildElement(root, L"S"), L"xsi:nil"), L"true");
    // Succeeds on a set that the write above has already built, and leaves the names in place for
    // later tests.
    EXPECT_EQ(InitializeXmlNames(), S_OK);
}

}  // namespace
