// The chart text options: texts that answer NULL when empty, ten font colours made on their first
// get with the defaults of their text element, and copies, compares and both persistence paths
// over them.
#include <cstring>

#include "accessors.h"
#include "chart_test_support.h"

namespace chart_test {
namespace {

using Options = ITVOChartTextOptions;
using FontGet = HRESULT (STDMETHODCALLTYPE Options::*)(ITVOFontColor**);
using FontPut = HRESULT (STDMETHODCALLTYPE Options::*)(ITVOFontColor*);
using TextGet = HRESULT (STDMETHODCALLTYPE Options::*)(BSTR*);
using TextPut = HRESULT (STDMETHODCALLTYPE Options::*)(BSTR);

// One row for each font property, so that a single loop can put every font through the same
// checks. The name is both the element name looked up in a save and the label in failure messages;
// bold, italic and points are the defaults expected from the first get.
struct FontMember {
    const wchar_t* name;
    FontGet get;
    FontPut put;
    bool bold, italic;
    // Whole points. A CY counts ten-thousandths, so 14 here is compared with an int64 of 140000.
    LONGLONG points;
};
// A font property without a row here is missed by the loops over fonts. The title is bold and not
// italic, the subtitle is plain, and the other eight share bold italic at 8 points.
const FontMember kFonts[] = {
    {L"TitleFont", &Options::get_TitleFont, &Options::put_TitleFont, true, false, 14},
    {L"SubtitleFont", &Options::get_SubtitleFont, &Options::put_SubtitleFont, false, false, 10},
    {L"FootnoteFont", &Options::get_FootnoteFont, &Options::put_FootnoteFont, true, true, 8},
    {L"GroupTitleFont", &Options::get_GroupTitleFont, &Options::put_GroupTitleFont, true, true, 8},
    {L"SeriesTitleFont", &Options::get_SeriesTitleFont, &Options::put_SeriesTitleFont, true, true, 8},
    {L"DataTitleFont", &Options::get_DataTitleFont, &Options::put_DataTitleFont, true, true, 8},
    {L"GroupLabelFont", &Options::get_GroupLabelFont, &Options::put_GroupLabelFont, true, true, 8},
    {L"DataLabelFont", &Options::get_DataLabelFont, &Options::put_DataLabelFont, true, true, 8},
    {L"SeriesLabelFont", &Options::get_SeriesLabelFont, &Options::put_SeriesLabelFont, true, true, 8},
    {L"LegendFont", &Options::get_LegendFont, &Options::put_LegendFont, true, true, 8},
};

// The same idea for the texts. The name also supplies the value that Populated stores, so Title
// holds "Title text" and two mixed-up members would show.
struct TextMember {
    const wchar_t* name;
    TextGet get;
    TextPut put;
};
const TextMember kTexts[] = {
    {L"Title", &Options::get_Title, &Options::put_Title},
    {L"Subtitle", &Options::get_Subtitle, &Options::put_Subtitle},
    {L"Footnote", &Options::get_Footnote, &Options::put_Footnote},
    {L"GroupTitle", &Options::get_GroupTitle, &Options::put_GroupTitle},
    {L"SeriesTitle", &Options::get_SeriesTitle, &Options::put_SeriesTitle},
    {L"DataTitle", &Options::get_DataTitle, &Options::put_DataTitle},
};

class ChartTextOptionsTest : public ChartTest {
protected:
    CComPtr<Options> NewOptions() { return New<Options>(CLSID_ChartTextOptions); }
    // The out value starts as a junk pointer, so a NULL can come only from the getter writing it.
    // The caller owns the string that comes back, which is why it is copied and then freed;
    // SysFreeString accepts NULL.
    static std::wstring TextOf(Options* o, TextGet get) {
        BSTR b = reinterpret_cast<BSTR>(1);
        EXPECT_EQ((o->*get)(&b), S_OK);
        const std::wstring t = Text(b);
        SysFreeString(b);
        return t;
    }
    // The font returned is the one inside the font colour, not a copy: callers change it through
    // this pointer and expect the options to compare differently afterwards.
    static CComPtr<ITVOFont> FontOf(ITVOFontColor* c) {
        CComPtr<ITVOFont> f;
        EXPECT_EQ(c->get_Font(&f), S_OK);
        return f;
    }
    // The options with every text and the title font set.
    CComPtr<Options> Populated() {
        // Only TitleFont is fetched here, so the other nine fonts stay unmade. The clone test
        // relies on that when it expects no SubtitleFont in the deep clone.
        CComPtr<Options> o = NewOptions();
        for (const auto& t : kTexts) EXPECT_EQ((o->*t.put)(CComBSTR((std::wstring(t.name) + L" text").c_str())), S_OK);
        CComPtr<ITVOFontColor> title = ChildOf(o.p, &Options::get_TitleFont);
        EXPECT_EQ(title->put_Color(0x0000FF), S_OK);
        EXPECT_EQ(FontOf(title)->put_Name(CComBSTR(L"Georgia")), S_OK);
        return o;
    }
};

TEST_F(ChartTextOptionsTest, NewOptionsHoldNothingAndAnswerTheirClass) {
    CComPtr<Options> o = NewOptions();
    ASSERT_TRUE(o);
    com_test::ExpectClassName(o, L"VireoRuvozov.ChartTextOptions");
    // The vectors are compared element by element, so an interface added, dropped or reported in
    // another order fails here.
    EXPECT_EQ(SupportedIIDs(o), (std::vector<IID>{IID_ITVOChartTextOptions, IID_IDispatch, IID_IVOSAXEventHandler,
                                                  IID_IVOXmlSerialize, IID_ISPersistXml, IID_IMarshal, IID_ITVOObject}));
    // Although ISupportErrorInfo is refused, a failed font get still leaves an error report, as
    // FailedFontColorIsReportedWithItsName checks.
    for (const IID* iid : {&IID_ISupportErrorInfo, &IID_ISPersistXmlContentReference}) {
        CComPtr<IUnknown> none;
        EXPECT_EQ(o->QueryInterface(*iid, reinterpret_cast<void**>(&none)), E_NOINTERFACE);
    }
    for (const auto& t : kTexts) {
        EXPECT_EQ(TextOf(o, t.get), L"(null)") << Narrow(t.name);
        EXPECT_EQ((o->*t.get)(nullptr), E_POINTER);
    }
    // No font is made until it is fetched: a save writes null objects.
    for (const auto& f : kFonts) EXPECT_EQ(SavedChild(o, f.name), L"") << Narrow(f.name);
}

TEST_F(ChartTextOptionsTest, IsRegisteredWithItsProgId) {
    ASSERT_EQ(ModuleFunction("DllRegisterServer")(), S_OK);
    CLSID clsid = GUID_NULL;
    // The lookups use EXPECT, which does not leave the test, so the class is unregistered again
    // even when one of them fails.
    EXPECT_EQ(CLSIDFromProgID(L"VireoRuvozov.ChartTextOptions", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_ChartTextOptions);
    EXPECT_EQ(ModuleFunction("DllUnregisterServer")(), S_OK);
}

// An empty text reads as NULL, as no text does; others read back as put, up to a first NUL.
TEST_F(ChartTextOptionsTest, TextsAnswerNullWhenEmpty) {
    // The length is given apart from the text because of the last row: a scan for the terminator
    // would stop after "A", while SysAllocStringLen with 3 stores the NUL and the "B" as well.
    const struct {
        const wchar_t* put;
        UINT length;
        const wchar_t* read;
    } kCases[] = {
        {nullptr, 0, L"(null)"},
        {L"", 0, L"(null)"},
        {L"Sales", 5, L"Sales"},
        {L"A\0B", 3, L"A"},
    };
    CComPtr<Options> o = NewOptions();
    for (const auto& t : kTexts) {
        // The rows run in order on one object, so "A" also has to replace the "Sales" left by the
        // row before it.
        for (const auto& c : kCases) {
            BSTR value = c.put ? SysAllocStringLen(c.put, c.length) : nullptr;
            EXPECT_EQ((o->*t.put)(value), S_OK);
            // The caller's string is freed before the value is read back, so the options must have
            // kept their own copy.
            SysFreeString(value);
            EXPECT_EQ(TextOf(o, t.get), c.read) << Narrow(t.name);
        }
    }
}

TEST_F(ChartTextOptionsTest, EachFontIsMadeOnItsFirstGetWithItsDefaults) {
    CComPtr<Options> o = NewOptions();
    for (const auto& f : kFonts) {
        CComPtr<ITVOFontColor> color = ChildOf(o.p, f.get);
        ASSERT_TRUE(color) << Narrow(f.name);
        // A second get has to answer the very same object, which shows that the first one was kept
        // and not merely handed out.
        EXPECT_EQ(ChildOf(o.p, f.get), color) << Narrow(f.name);
        CComPtr<ITVOFont> font = FontOf(color);
        // 1 is neither VARIANT_TRUE, which is -1, nor VARIANT_FALSE, which is 0, so a getter that
        // leaves its out value untouched fails the checks below.
        VARIANT_BOOL bold = 1, italic = 1;
        CY size{};
        SHORT weight = 0;
        EXPECT_EQ(font->get_Bold(&bold), S_OK);
        EXPECT_EQ(font->get_Italic(&italic), S_OK);
        EXPECT_EQ(font->get_Size(&size), S_OK);
        EXPECT_EQ(font->get_Weight(&weight), S_OK);
        EXPECT_EQ(bold, f.bold ? VARIANT_TRUE : VARIANT_FALSE) << Narrow(f.name);
        EXPECT_EQ(italic, f.italic ? VARIANT_TRUE : VARIANT_FALSE) << Narrow(f.name);
        EXPECT_EQ(size.int64, f.points * 10000) << Narrow(f.name);
        // The weight has no column in the table because it follows from bold: 700 with it, 400
        // without.
        EXPECT_EQ(weight, f.bold ? 700 : 400) << Narrow(f.name);
        // The rest is what a new font colour holds.
        CComPtr<ITVOFontColor> plain = New<ITVOFontColor>(CLSID_FontColor);
        CComPtr<ITVOFont> plainFont = FontOf(plain);
        // Bold, italic and size are made the same on the plain font first, so a difference found
        // by the compare must lie in some other member.
        EXPECT_EQ(plainFont->put_Bold(bold), S_OK);
        EXPECT_EQ(plainFont->put_Italic(italic), S_OK);
        EXPECT_EQ(plainFont->put_Size(size), S_OK);
        EXPECT_TRUE(EqualObjects<ITVOFontColor>(color, plain)) << Narrow(f.name);
    }
}

TEST_F(ChartTextOptionsTest, FontGetWithNullOutMakesTheFontFirst) {
    for (const auto& f : kFonts) {
        CComPtr<Options> o = NewOptions();
        EXPECT_EQ((o->*f.get)(nullptr), E_POINTER);
        // The save serves as the probe, since a get would make the font itself and hide whether
        // the failed call had done so.
        EXPECT_EQ(SavedChild(o, f.name), L"VireoRuvozov.FontColor") << Narrow(f.name);
    }
}

TEST_F(ChartTextOptionsTest, FontPutReplacesAndNullLetsTheNextGetMakeADefaultOne) {
    for (const auto& f : kFonts) {
        CComPtr<Options> o = NewOptions();
        CComPtr<ITVOFontColor> first = ChildOf(o.p, f.get);
        CComPtr<ITVOFontColor> other = New<ITVOFontColor>(CLSID_FontColor);
        EXPECT_EQ((o->*f.put)(other), S_OK);
        EXPECT_EQ(ChildOf(o.p, f.get), other);
        // Putting the object that is already held must succeed too, and the null put after it must
        // still clear the member.
        EXPECT_EQ((o->*f.put)(other), S_OK);
        EXPECT_EQ((o->*f.put)(nullptr), S_OK);
        EXPECT_EQ(SavedChild(o, f.name), L"");
        CComPtr<ITVOFontColor> fresh = ChildOf(o.p, f.get);
        // The test still holds first and other, so neither address can be reused and a different
        // pointer does mean a new object.
        EXPECT_TRUE(fresh && fresh != first && fresh != other);
        // The first font was left unchanged, so equality shows that the replacement got this
        // member's own defaults again.
        EXPECT_TRUE(EqualObjects(fresh, first)) << Narrow(f.name);
    }
}

// "<text of hr> - FontColor" from this class's file; the font stays NULL and the next get tries
// again.
TEST_F(ChartTextOptionsTest, FailedFontColorIsReportedWithItsName) {
    CComPtr<Options> o = NewOptions();
    // Only the font colour class is withdrawn. Options can still be created, which the compare and
    // the copy below need.
    Withdraw(CLSID_FontColor);
    for (const auto& f : kFonts) {
        // Error information belongs to the thread. Clearing it keeps the report of the previous
        // font from passing for this one's.
        SetErrorInfo(0, nullptr);
        CComPtr<ITVOFontColor> color;
        const HRESULT hr = (o->*f.get)(&color);
        EXPECT_TRUE(FAILED(hr));
        EXPECT_FALSE(color);
        const ErrorReport r = TakeErrorReport();
        EXPECT_TRUE(EndsWith(r.description, L" - FontColor")) << Narrow(r.description);
        EXPECT_EQ(r.FileTitle(), L"kocharttextoptions");
        EXPECT_EQ(SavedChild(o, f.name), L"");
    }
    // A compare needs the fonts; a copy passes what is held.
    VARIANT_BOOL equal = VARIANT_TRUE;
    EXPECT_TRUE(FAILED(o->Equals(NewOptions(), &equal)));
    // The gets above all failed, so no font is held and a deep copy has nothing to clone; it
    // succeeds without the class.
    EXPECT_EQ(o->CopyTo(NewOptions(), VARIANT_TRUE), S_OK);
    Restore(CLSID_FontColor);
    // The failure is not remembered: once the class is back, the same object makes its font.
    EXPECT_TRUE(ChildOf(o.p, &Options::get_LegendFont));
}

TEST_F(ChartTextOptionsTest, CompareMakesEveryFontOnBothSidesAndComparesTexts) {
    CComPtr<Options> a = NewOptions(), b = NewOptions();
    // Neither side has fetched a font, so the class names found below can come only from this
    // compare.
    EXPECT_TRUE(EqualObjects(a, b));
    for (const auto& f : kFonts) {
        EXPECT_EQ(SavedChild(a, f.name), L"VireoRuvozov.FontColor");
        EXPECT_EQ(SavedChild(b, f.name), L"VireoRuvozov.FontColor");
    }
    const struct {
        const char* what;
        const wchar_t *left, *right;
        bool equal;
    } kCases[] = {
        {"same text", L"Sales", L"Sales", true},
        {"case differs", L"Sales", L"sales", false},
        {"NULL and empty", nullptr, L"", true},
        {"NULL and text", nullptr, L"x", false},
    };
    for (const auto& t : kTexts) {
        for (const auto& c : kCases) {
            CComPtr<Options> l = NewOptions(), r = NewOptions();
            // CComBSTR keeps a null pointer as NULL but allocates a zero-length string for L"", so
            // the third row really sets the two kinds of empty against each other.
            EXPECT_EQ((l->*t.put)(CComBSTR(c.left)), S_OK);
            EXPECT_EQ((r->*t.put)(CComBSTR(c.right)), S_OK);
            EXPECT_EQ(EqualObjects(l, r), c.equal) << c.what << " " << Narrow(t.name);
            // The reverse compare catches a test that looks at the texts of one side only, as with
            // NULL against "x".
            EXPECT_EQ(EqualObjects(r, l), c.equal) << c.what << " " << Narrow(t.name);
        }
    }
    CComPtr<Options> changed = NewOptions();
    // The legend font is italic by default, so setting it to false is a real change.
    EXPECT_EQ(FontOf(ChildOf(changed.p, &Options::get_LegendFont))->put_Italic(VARIANT_FALSE), S_OK);
    EXPECT_FALSE(EqualObjects(changed, NewOptions()));
    com_test::ExpectCompareRefusesNull(a, b);
}

TEST_F(ChartTextOptionsTest, DeepCloneHasItsOwnFontsShallowCloneSharesThem) {
    // A new object's clone has no fonts.
    CComPtr<Options> fresh = NewOptions(), freshClone;
    ASSERT_EQ(fresh->Clone(VARIANT_TRUE, &freshClone), S_OK);
    EXPECT_EQ(SavedChild(freshClone, L"TitleFont"), L"");

    CComPtr<Options> source = Populated();
    CComPtr<ITVOFontColor> title = ChildOf(source.p, &Options::get_TitleFont);
    CComPtr<Options> deep, shallow;
    ASSERT_EQ(source->Clone(VARIANT_TRUE, &deep), S_OK);
    ASSERT_EQ(source->Clone(VARIANT_FALSE, &shallow), S_OK);
    // This must come before the compares below, because a compare makes every font on both sides
    // and would fill in the missing one.
    EXPECT_EQ(SavedChild(deep, L"SubtitleFont"), L"");
    CComPtr<ITVOFontColor> deepTitle = ChildOf(deep.p, &Options::get_TitleFont);
    EXPECT_NE(deepTitle, title);
    EXPECT_TRUE(EqualObjects(deepTitle, title));
    // A shallow clone shares the pointer, so a later change to the title font through either
    // object shows in both.
    EXPECT_EQ(ChildOf(shallow.p, &Options::get_TitleFont), title);
    EXPECT_TRUE(EqualObjects(deep, source));
    EXPECT_TRUE(EqualObjects(shallow, source));
    for (const auto& t : kTexts) EXPECT_EQ(TextOf(deep, t.get), std::wstring(t.name) + L" text");

    // A copy from an object that never fetched a font takes the target's font away.
    CComPtr<Options> target = Populated();
    ASSERT_EQ(NewOptions()->CopyTo(target, VARIANT_TRUE), S_OK);
    EXPECT_EQ(SavedChild(target, L"TitleFont"), L"");
    EXPECT_EQ(TextOf(target, &Options::get_Title), L"(null)");
}

TEST_F(ChartTextOptionsTest, DomPathWritesTheMembersInOrderAndLoadsNullFontsBack) {
    CComPtr<Options> source = Populated();
    CComPtr<IXMLDOMElement> root = Saved(source);
    EXPECT_EQ(VersionOf(root), L"2");
    // All ten fonts are listed although only the title font was made: without the omit flag, an
    // unmade font is still written as a null element.
    EXPECT_EQ(ChildNames(root),
              (std::vector<std::wstring>{L"Title", L"Subtitle", L"Footnote", L"TitleFont", L"SubtitleFont",
                                         L"FootnoteFont", L"GroupTitle", L"SeriesTitle", L"DataTitle",
                                         L"GroupTitleFont", L"SeriesTitleFont", L"DataTitleFont", L"GroupLabelFont",
                                         L"DataLabelFont", L"SeriesLabelFont", L"LegendFont"}));
    CComPtr<Options> loaded = NewOptions();
    // Going through text gives the load a newly parsed document instead of the nodes the save
    // built.
    ASSERT_EQ(LoadFrom(loaded, Parse(XmlOf(root))), S_OK);
    EXPECT_TRUE(EqualObjects(loaded, source));

    // A new object saves no texts (omitted) and null fonts; loaded into a full one it leaves
    // empty texts and no fonts, which come back with their defaults.
    CComPtr<Options> target = Populated();
    ASSERT_EQ(DomCopy(NewOptions(), target), S_OK);
    for (const auto& t : kTexts) EXPECT_EQ(TextOf(target, t.get), L"(null)");
    for (const auto& f : kFonts) EXPECT_EQ(SavedChild(target, f.name), L"");
    // This compare creates the fonts on both sides, so it has to follow the checks that the load
    // left none.
    EXPECT_TRUE(EqualObjects(target, NewOptions()));
    CComPtr<IXMLDOMElement> omitted = Saved(NewOptions(), PersistFlagOmitEmpty);
    EXPECT_TRUE(ChildNames(omitted).empty());
}

TEST_F(ChartTextOptionsTest, SaxPathCarriesTextsAndFontsAndKeepsWhatDoesNotArrive) {
    CComPtr<Options> source = Populated();
    CComPtr<Options> loaded = NewOptions();
    ASSERT_EQ(SaxCopy(source, loaded), S_OK);
    EXPECT_TRUE(EqualObjects(loaded, source));
    // Equal content in separate objects: the loaded options got a font colour of their own.
    EXPECT_NE(ChildOf(loaded.p, &Options::get_TitleFont), ChildOf(source.p, &Options::get_TitleFont));

    CComPtr<Options> kept = Populated();
    // Only Subtitle arrives, so Title keeps its old value. The DOM load above differs: there,
    // members absent from the document end up empty.
    ASSERT_EQ(SaxLoad(SaxText(L"ChartTextOptions", L"<Subtitle>Other</Subtitle>"), kept), S_OK);
    EXPECT_EQ(TextOf(kept, &Options::get_Subtitle), L"Other");
    EXPECT_EQ(TextOf(kept, &Options::get_Title), L"Title text");
}

// The getters that copy a stored text answer E_OUTOFMEMORY when the copy cannot be made: here a
// stored string whose length no allocation can hold.
TEST(ChartTextAllocation, StringGettersAnswerOutOfMemoryWhenTheCopyFails) {
    // A hand-made BSTR: the first four bytes are the length prefix, the characters start at offset
    // 4, and the zeroed rest ends the string.
    alignas(4) unsigned char block[16] = {};
    // The prefix counts bytes, so this claims 4294967280 of them, or 2147483640 characters,
    // although only two are there.
    const uint32_t huge = 0xFFFFFFF0u;
    std::memcpy(block, &huge, sizeof huge);
    std::memcpy(block + 4, L"ab", 2 * sizeof(wchar_t));
    ATL::CComBSTR member;
    member.m_str = reinterpret_cast<BSTR>(block + 4);
    for (auto get : {&KOGetString, &KOGetStringNullIfEmpty}) {
        // Starting from a non-null value shows that the getters clear the out pointer when they
        // fail.
        BSTR out = reinterpret_cast<BSTR>(1);
        EXPECT_EQ(get(member, &out), E_OUTOFMEMORY);
        EXPECT_EQ(out, nullptr);
    }
    // The string lies on the stack, so it must be detached before the CComBSTR destructor hands it
    // to SysFreeString.
    member.m_str = nullptr;
}

}  // namespace
}  // namespace chart_test
