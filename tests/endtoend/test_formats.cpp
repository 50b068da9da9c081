// The formats that report objects will hold (object format, border, font colour with its font,
// picture format), built through COM with every member set and condition formulas in place:
// carried along every road of both persistence paths and across them, cloned deep and shallow,
// and compared.
#include "endtoend_support.h"

namespace endtoend {
namespace {

// Creates the in-process object and asks at once for interface I. A failure is recorded but does
// not stop the test, because the fatal ASSERT macros cannot be used in a function that returns a
// value. The caller then gets a null pointer and has to test for it, as the builders below do.
template <class I>
CComPtr<I> Made(REFCLSID clsid) {
    CComPtr<I> object;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, ::uuidof<I>(), reinterpret_cast<void**>(&object)),
              S_OK);
    return object;
}

CComPtr<ITVOConditionFormula> Formula(const wchar_t* text) {
    CComPtr<ITVOConditionFormula> f = Made<ITVOConditionFormula>(CLSID_ConditionFormula);
    if (f) {
        EXPECT_EQ(f->put_Text(CComBSTR(text)), S_OK);
    }
    return f;
}

// Each builder returns a new object on every call, or null if it cannot be created, so a test may
// change or clone its object without touching another case.
CComPtr<IUnknown> PopulatedObjectFormat() {
    CComPtr<ITVOObjectFormat> f = Made<ITVOObjectFormat>(CLSID_ObjectFormat);
    if (!f) return nullptr;
    EXPECT_EQ(f->put_EnableSuppress(VARIANT_TRUE), S_OK);
    EXPECT_EQ(f->put_EnableKeepTogether(VARIANT_FALSE), S_OK);
    EXPECT_EQ(f->put_EnableCanGrow(VARIANT_TRUE), S_OK);
    EXPECT_EQ(f->put_HorizontalAlignment(voAlignmentDecimal), S_OK);
    EXPECT_EQ(f->put_VerticalAlignment(voAlignmentVerticalCenter), S_OK);
    // The characters <, > and & have to be escaped in XML text, so this value also checks that
    // both paths write and read the escapes alike.
    EXPECT_EQ(f->put_ToolTipText(CComBSTR(L"Amount <in EUR> & tax")), S_OK);
    EXPECT_EQ(f->put_CssClass(CComBSTR(L"amount")), S_OK);
    EXPECT_EQ(f->put_HyperlinkType(voHyperlinkTypeDrilldown), S_OK);
    EXPECT_EQ(f->put_HyperlinkText(CComBSTR(L"orders?id={t.id}")), S_OK);
    EXPECT_EQ(f->put_TextRotationAngle(voRotationAngleRotate90), S_OK);
    CComPtr<ITVOObjectFormatConditionFormulas> formulas;
    EXPECT_EQ(f->get_ConditionFormulas(&formulas), S_OK);
    // The Formula temporary gives up its reference at the end of this statement, so the formula
    // lives on only through the reference that the collection takes.
    EXPECT_EQ(formulas->put_InternalItem(voObjectFormatConditionFormulaTypeEnableSuppress, Formula(L"{t.amount} = 0")),
              S_OK);
    EXPECT_EQ(formulas->put_InternalItem(voObjectFormatConditionFormulaTypeCssClass, Formula(L"'negative'")), S_OK);
    return CComPtr<IUnknown>(f);
}

CComPtr<IUnknown> PopulatedBorder() {
    CComPtr<ITVOBorder> b = Made<ITVOBorder>(CLSID_Border);
    if (!b) return nullptr;
    EXPECT_EQ(b->put_LeftLineStyle(voLineStyleSingle), S_OK);
    EXPECT_EQ(b->put_RightLineStyle(voLineStyleDouble), S_OK);
    EXPECT_EQ(b->put_TopLineStyle(voLineStyleDashed), S_OK);
    EXPECT_EQ(b->put_BottomLineStyle(voLineStyleDotted), S_OK);
    EXPECT_EQ(b->put_HasDropShadow(VARIANT_TRUE), S_OK);
    EXPECT_EQ(b->put_BackgroundColor(0x00F0E0D0), S_OK);
    // The high bit is set: read as a signed 32-bit number this is -2147483630. The text has to
    // bring back all 32 bits, whichever sign it is written with.
    EXPECT_EQ(b->put_BorderColor(0x80000012), S_OK);
    EXPECT_EQ(b->put_EnableTightHorizontal(VARIANT_TRUE), S_OK);
    CComPtr<ITVOBorderConditionFormulas> formulas;
    EXPECT_EQ(b->get_ConditionFormulas(&formulas), S_OK);
    EXPECT_EQ(formulas->put_InternalItem(voBorderConditionFormulaTypeBackgroundColor, Formula(L"crYellow")), S_OK);
    return CComPtr<IUnknown>(b);
}

CComPtr<IUnknown> PopulatedFontColor() {
    CComPtr<ITVOFontColor> c = Made<ITVOFontColor>(CLSID_FontColor);
    if (!c) return nullptr;
    EXPECT_EQ(c->put_Color(0x00336699), S_OK);
    // The font is fetched from the colour object and changed in place. It is never put back, so
    // the setters below must act on the object's own font and not on a copy.
    CComPtr<ITVOFont> font;
    EXPECT_EQ(c->get_Font(&font), S_OK);
    EXPECT_TRUE(font);
    if (font) {
        EXPECT_EQ(font->put_Name(CComBSTR(L"Segoe UI")), S_OK);
        // CY counts ten-thousandths, so -95000 stands for -9.5.
        CY size;
        size.int64 = -95000;  // any value is kept, a negative one too
        EXPECT_EQ(font->put_Size(size), S_OK);
        EXPECT_EQ(font->put_Italic(VARIANT_TRUE), S_OK);
        EXPECT_EQ(font->put_Strikethrough(VARIANT_TRUE), S_OK);
        EXPECT_EQ(font->put_Weight(600), S_OK);
        EXPECT_EQ(font->put_Charset(204), S_OK);
    }
    CComPtr<ITVOFontColorConditionFormulas> formulas;
    EXPECT_EQ(c->get_ConditionFormulas(&formulas), S_OK);
    EXPECT_EQ(formulas->put_InternalItem(voFontColorConditionFormulaTypeColor, Formula(L"crRed")), S_OK);
    return CComPtr<IUnknown>(c);
}

CComPtr<IUnknown> PopulatedPictureFormat() {
    CComPtr<ITVOPictureFormat> p = Made<ITVOPictureFormat>(CLSID_PictureFormat);
    if (!p) return nullptr;
    // The croppings cover a negative value, a plain positive one, zero and the largest signed
    // 32-bit number.
    EXPECT_EQ(p->put_LeftCropping(-120), S_OK);
    EXPECT_EQ(p->put_TopCropping(60), S_OK);
    EXPECT_EQ(p->put_RightCropping(0), S_OK);
    EXPECT_EQ(p->put_BottomCropping(2147483647), S_OK);
    return CComPtr<IUnknown>(p);
}

// Ties a builder to the class it builds. The clsid has to name that same class, since Carried
// creates the empty target from it and loads the saved text of the built object into it.
struct FormatCase {
    const char* name;
    const CLSID* clsid;
    CComPtr<IUnknown> (*build)();
};
// The order matters: the bold and weight test takes the FontColor entry by its index, 2.
const FormatCase kFormats[] = {
    {"ObjectFormat", &CLSID_ObjectFormat, PopulatedObjectFormat},
    {"Border", &CLSID_Border, PopulatedBorder},
    {"FontColor", &CLSID_FontColor, PopulatedFontColor},
    {"PictureFormat", &CLSID_PictureFormat, PopulatedPictureFormat},
};

class FormatsTest : public EndToEndTest {
protected:
    // Whether two formats are equal through their generic face.
    static bool SameFormat(IUnknown* a, IUnknown* b) {
        // Only a is asked, so a one-sided Equals would go unnoticed in a single call; the road
        // test therefore calls this in both directions. The result starts as VARIANT_FALSE, so a
        // failed call does not pass for equality.
        CComQIPtr<ITVOObject> x(a), y(b);
        EXPECT_TRUE(x && y);
        VARIANT_BOOL equal = VARIANT_FALSE;
        EXPECT_EQ(x->Equals(y, &equal), S_OK) << LastErrorText();
        return equal == VARIANT_TRUE;
    }
    // A new object of the class loaded from what source saves along path.
    CComPtr<IUnknown> Carried(Path path, const FormatCase& c, IUnknown* source) {
        // The target starts empty and source is only read. A failed load is recorded and the
        // target is still returned, so the comparisons that follow may report the same failure
        // again.
        CComPtr<IUnknown> target = Made<IUnknown>(*c.clsid);
        EXPECT_EQ(Load(path, Save(path, source), target), S_OK) << PathName(path) << ": " << LastErrorText();
        return target;
    }
};

TEST_F(FormatsTest, EveryRoadKeepsTheTextAndAnEqualFormat) {
    for (const FormatCase& c : kFormats) {
        for (const Road& road : kRoads) {
            SCOPED_TRACE(std::string(c.name) + ", " + road.name);
            CComPtr<IUnknown> original = c.build();
            ASSERT_TRUE(original);
            // Both texts are taken before the first leg and serve as the baseline for the whole
            // road.
            const std::wstring domText = Save(Path::Dom, original);
            const std::wstring saxText = Save(Path::Sax, original);
            CComPtr<IUnknown> current = original;
            // Each leg saves the object made by the leg before. With the legs Dom and Sax, the
            // original gives a DOM copy and that copy gives a SAX copy, so a loss in any leg
            // reaches the final checks.
            for (Path leg : road.legs) current = Carried(leg, c, current);
            // The end result is saved along both paths, whichever legs it took, so a member that
            // only one writer shows is still compared.
            EXPECT_SAME_TEXT(Save(Path::Dom, current), domText);
            EXPECT_SAME_TEXT(Save(Path::Sax, current), saxText);
            EXPECT_TRUE(SameFormat(current, original));
            EXPECT_TRUE(SameFormat(original, current));
        }
    }
}

TEST_F(FormatsTest, ClonesAreEqualCarryTheSameTextAndShareOnlyWhenShallow) {
    for (const FormatCase& c : kFormats) {
        for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
            SCOPED_TRACE(std::string(c.name) + (deep ? ", deep" : ", shallow"));
            CComPtr<IUnknown> source = c.build();
            CComQIPtr<ITVOObject> object(source);
            ASSERT_TRUE(object);
            CComPtr<ITVOObject> clone;
            ASSERT_EQ(object->Clone(deep, &clone), S_OK) << LastErrorText();
            // IsEqualObject compares the COM identity (IUnknown) of both, so it works across
            // different interface pointers. Even a shallow clone has to be an object of its own.
            EXPECT_FALSE(clone.IsEqualObject(source));
            EXPECT_TRUE(SameFormat(clone, source));
            EXPECT_SAME_TEXT(Save(Path::Dom, clone), Save(Path::Dom, source));
            EXPECT_SAME_TEXT(Save(Path::Sax, clone), Save(Path::Sax, source));
            // The clone of a carried format equals the original, across the paths too.
            CComPtr<IUnknown> carried = Carried(Path::Sax, c, Carried(Path::Dom, c, clone));
            // This second clone is made from an object rebuilt from text, so even a shallow one
            // can share children only with carried, not with source.
            CComPtr<ITVOObject> again;
            ASSERT_EQ(CComQIPtr<ITVOObject>(carried)->Clone(deep, &again), S_OK);
            EXPECT_TRUE(SameFormat(again, source));
        }
    }
    // Children: a shallow clone shares the font and the formulas, a deep one has its own.
    CComQIPtr<ITVOFontColor> source(PopulatedFontColor());
    ASSERT_TRUE(source);
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        CComPtr<ITVOFontColor> clone;
        ASSERT_EQ(source->Clone(deep, &clone), S_OK);
        CComPtr<ITVOFont> a, b;
        ASSERT_EQ(source->get_Font(&a), S_OK);
        ASSERT_EQ(clone->get_Font(&b), S_OK);
        // The right side is true only for the shallow pass: there both getters must give the same
        // font object, while after a deep clone they must give two different ones.
        EXPECT_EQ(a.IsEqualObject(b), deep == VARIANT_FALSE);
        CComPtr<ITVOFontColorConditionFormulas> x, y;
        ASSERT_EQ(source->get_ConditionFormulas(&x), S_OK);
        ASSERT_EQ(clone->get_ConditionFormulas(&y), S_OK);
        EXPECT_EQ(x.IsEqualObject(y), deep == VARIANT_FALSE);
    }
}

TEST_F(FormatsTest, ALoadedFontWithBoldApartFromItsWeightTravelsAndClonesAsLoaded) {
    // Bold with a weight of 500, as a stored document may hold it: the setters cannot make it,
    // the paths and the copies keep it.
    CComPtr<ITVOFontColor> source = Made<ITVOFontColor>(CLSID_FontColor);
    ASSERT_TRUE(source);
    ASSERT_EQ(Load(Path::Dom,
                   L"<ReportDocument version=\"2\"><Color>0</Color><Font xsi:type=\"VireoRuvozov.Font\" version=\"2\">"
                   L"<Name>Arial</Name><Size.Low>100000</Size.Low><Size.High>0</Size.High><Bold>true</Bold>"
                   L"<Italic>false</Italic><Underline>false</Underline><Strikethrough>false</Strikethrough>"
                   L"<Weight>500</Weight><Charset>1</Charset></Font></ReportDocument>",
                   source),
              S_OK)
        << LastErrorText();
    // Index 2 is FontColor; if the table is reordered, Carried would create the wrong class here.
    const FormatCase& fontColor = kFormats[2];
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.name);
        CComPtr<IUnknown> current(source.p);
        for (Path leg : road.legs) current = Carried(leg, fontColor, current);
        CComPtr<ITVOObject> clone;
        // The clone is taken after the last leg, so the checks below fail if either a path or the
        // deep copy brings bold and weight into line with each other.
        ASSERT_EQ(CComQIPtr<ITVOObject>(current)->Clone(VARIANT_TRUE, &clone), S_OK);
        CComQIPtr<ITVOFontColor> cloned(clone);
        CComPtr<ITVOFont> font;
        ASSERT_EQ(cloned->get_Font(&font), S_OK);
        // Both variables start with values other than the expected ones, so a getter that succeeds
        // without writing its result is caught.
        VARIANT_BOOL bold = VARIANT_FALSE;
        SHORT weight = 0;
        EXPECT_EQ(font->get_Bold(&bold), S_OK);
        EXPECT_EQ(font->get_Weight(&weight), S_OK);
        EXPECT_EQ(bold, VARIANT_TRUE);
        EXPECT_EQ(weight, 500);
        EXPECT_TRUE(SameFormat(clone, source));
        EXPECT_SAME_TEXT(Save(Path::Sax, clone), Save(Path::Sax, source));
    }
}

}  // namespace
}  // namespace endtoend
