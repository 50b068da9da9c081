// The font colour: its font made at construction (and a construction that fails with it), a
// Font getter that creates nothing, the lazily created collection, copy and compare, and both
// persistence paths.
#include "object_formats_test_support.h"

namespace object_formats_test {
namespace {

using FontColorTest = ObjectFormatsTest;
using I = ITVOFontColor;

CComPtr<I> NewFontColor() { return LoadedModuleTest::Create<I>(CLSID_FontColor); }

// A null result is not a failure: get_Font answers S_OK when no font is held, so callers must
// check before they use the pointer.
CComPtr<ITVOFont> FontOf(I* c) {
    CComPtr<ITVOFont> font;
    EXPECT_EQ(c->get_Font(&font), S_OK);
    return font;
}
OLE_COLOR ColorOf(I* c) {
    // Starts from a value the tests do not use as a colour, so a getter that leaves it unwritten
    // is noticed.
    OLE_COLOR color = 0x1234;
    EXPECT_EQ(c->get_Color(&color), S_OK);
    return color;
}
// Calling this changes the object, because the getter creates the collection when none is held.
// Where a test asks whether one exists, HoldsFormulas has to come first.
CComPtr<ITVOFontColorConditionFormulas> FormulasOf(I* c) { return ChildOf(c, &I::get_ConditionFormulas); }
bool HoldsFormulas(I* c) { return HoldsChild(c, CLSID_FontColor, &I::get_ConditionFormulas); }

// Dereferences the font straight away, so it must not be null.
std::wstring NameOf(ITVOFont* font) {
    CComBSTR name;
    EXPECT_EQ(font->get_Name(&name), S_OK);
    return Text(name);
}

// Sets no formulas. put_Bold also lifts the font's weight to 700, so the font differs from a new
// one in name, Bold and Weight.
CComPtr<I> ChangedFontColor() {
    CComPtr<I> c = NewFontColor();
    EXPECT_EQ(c->put_Color(0x000080FF), S_OK);
    CComPtr<ITVOFont> font = FontOf(c);
    EXPECT_EQ(font->put_Name(CComBSTR(L"Verdana")), S_OK);
    EXPECT_EQ(font->put_Bold(VARIANT_TRUE), S_OK);
    return c;
}

TEST_F(FontColorTest, NewFontColorHoldsANewFontAndAnswersItsInterfaces) {
    CComPtr<I> c = NewFontColor();
    ASSERT_TRUE(c);
    EXPECT_EQ(ColorOf(c), 0u);
    CComPtr<ITVOFont> font = FontOf(c);
    ASSERT_TRUE(font);
    // Compares contents with a separately made font, whereas the next check compares pointers and
    // so asks for the very same object.
    EXPECT_TRUE(Equal<ITVOFont>(font, Create<ITVOFont>(CLSID_Font)));
    EXPECT_EQ(FontOf(c), font);  // the same font each time
    EXPECT_FALSE(HoldsFormulas(NewFontColor()));
    EXPECT_EQ(c->get_Font(nullptr), E_POINTER);
    EXPECT_EQ(c->get_Color(nullptr), E_POINTER);
    EXPECT_EQ(SupportedIIDs(c), StandardIIDs<I>());
    CComBSTR name;
    EXPECT_EQ(c->get_ClassName(&name), S_OK);
    EXPECT_STREQ(name, L"VireoRuvozov.FontColor");
    CComPtr<I> byProgId = CreatedByProgId<I>(L"VireoRuvozov.FontColor", CLSID_FontColor);
    ASSERT_TRUE(byProgId);
    EXPECT_TRUE(FontOf(byProgId));
}

TEST_F(FontColorTest, ConstructionFailsWhenTheFontCannotBeMade) {
    // Must be made before the font class is revoked, since afterwards no further font colour can
    // be constructed; the Clone check below needs a source.
    CComPtr<I> existing = NewFontColor();
    Revoke(CLSID_Font);
    CComPtr<I> c;
    const HRESULT hr =
        CoCreateInstance(CLSID_FontColor, nullptr, CLSCTX_INPROC_SERVER, IID_ITVOFontColor, reinterpret_cast<void**>(&c));
    EXPECT_TRUE(FAILED(hr));
    EXPECT_FALSE(c);
    // Clone makes its object the same way, so it fails likewise and hands out nothing.
    CComPtr<I> clone;
    // The very HRESULT of the failed construction is expected, so Clone passes the error on rather
    // than replacing it.
    EXPECT_EQ(existing->Clone(VARIANT_TRUE, &clone), hr);
    EXPECT_FALSE(clone);
}

TEST_F(FontColorTest, PointerSettersStoreWhatTheyAreGiven) {
    CComPtr<I> c = NewFontColor();
    CComPtr<ITVOFont> other = Create<ITVOFont>(CLSID_Font);
    // The pointer itself is stored, not a copy of the font: the getter returns the same object.
    EXPECT_EQ(c->put_Font(other), S_OK);
    EXPECT_EQ(FontOf(c), other);
    EXPECT_EQ(c->put_Font(nullptr), S_OK);
    // Starts as a non-null raw pointer without a reference of its own, to prove that the getter
    // writes NULL over it. The font stays owned by "other".
    ITVOFont* none = other;
    EXPECT_EQ(c->get_Font(&none), S_OK);  // NULL, and still S_OK
    EXPECT_EQ(none, nullptr);
    // Colours are stored as given, including values with the top bit set.
    for (OLE_COLOR color : {0xFFFFFFFFu, 0x80000008u, 0u}) {
        EXPECT_EQ(c->put_Color(color), S_OK);
        EXPECT_EQ(ColorOf(c), color);
    }
    EXPECT_EQ(c->get_ConditionFormulas(nullptr), E_POINTER);
    // The call with a null pointer failed, yet the collection now exists: it is created before the
    // output pointer is checked.
    EXPECT_TRUE(HoldsFormulas(c));
    CComPtr<ITVOFontColorConditionFormulas> first = FormulasOf(c);
    EXPECT_EQ(c->put_ConditionFormulas(nullptr), S_OK);
    // Clearing the collection makes the next read create another. "first" still keeps the old one
    // alive, so its address cannot be reused and the comparison of pointers is sound.
    CComPtr<ITVOFontColorConditionFormulas> fresh = FormulasOf(c);
    EXPECT_TRUE(fresh && fresh != first);

    CComPtr<I> lacking = NewFontColor();
    Revoke(CLSID_FontColorConditionFormulas);
    // Clears the thread's error object, so that one found after the call could only come from the
    // getter. GetErrorInfo then answers something other than S_OK, so this failure leaves no error
    // object behind.
    SetErrorInfo(0, nullptr);
    CComPtr<ITVOFontColorConditionFormulas> formulas;
    EXPECT_TRUE(FAILED(lacking->get_ConditionFormulas(&formulas)));
    CComPtr<IErrorInfo> info;
    EXPECT_NE(GetErrorInfo(0, &info), S_OK);
}

TEST_F(FontColorTest, CopyCloneAndCompare) {
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        SCOPED_TRACE(deep ? "deep" : "shallow");
        CComPtr<I> source = ChangedFontColor();
        CComPtr<ITVOFontColorConditionFormulas> held = FormulasOf(source);
        // Puts a formula in the source's collection, so the equality checks below also cover what
        // it contains.
        EXPECT_EQ(held->put_InternalItem(voFontColorConditionFormulaTypeColor, NewFormula(L"crBlue")), S_OK);
        CComPtr<I> target = NewFontColor();
        ASSERT_EQ(source->CopyTo(target, deep), S_OK);
        EXPECT_EQ(ColorOf(target), ColorOf(source));
        // A shallow copy shares the source's font and formulas, so a later change to either shows
        // in both objects. A deep copy gets objects of its own that are equal in content.
        EXPECT_EQ(FontOf(target) == FontOf(source), deep == VARIANT_FALSE);
        EXPECT_EQ(FormulasOf(target) == held, deep == VARIANT_FALSE);
        EXPECT_EQ(NameOf(FontOf(target)), L"Verdana");
        EXPECT_TRUE(Equal<I>(target, source));
        CComPtr<I> clone;
        ASSERT_EQ(source->Clone(deep, &clone), S_OK);
        EXPECT_EQ(FontOf(clone) == FontOf(source), deep == VARIANT_FALSE);
        EXPECT_TRUE(Equal<I>(clone, source));
    }
    // Fonts: two NULL ones are equal, one NULL one is not; copying a missing font clears the target's.
    CComPtr<I> a = NewFontColor(), b = NewFontColor(), c = NewFontColor();
    EXPECT_EQ(a->put_Font(nullptr), S_OK);
    EXPECT_EQ(b->put_Font(nullptr), S_OK);
    EXPECT_TRUE(Equal<I>(a, b));
    EXPECT_FALSE(Equal<I>(a, c));
    EXPECT_FALSE(Equal<I>(c, a));
    ASSERT_EQ(a->CopyTo(c, VARIANT_TRUE), S_OK);
    EXPECT_FALSE(FontOf(c));
    // Differences.
    CComPtr<I> x = ChangedFontColor(), y = ChangedFontColor();
    EXPECT_EQ(y->put_Color(1), S_OK);
    EXPECT_FALSE(Equal<I>(x, y));
    CComPtr<I> z = ChangedFontColor();
    // FontOf returns the held font itself, so the change reaches z without a put_Font.
    EXPECT_EQ(FontOf(z)->put_Italic(VARIANT_TRUE), S_OK);
    EXPECT_FALSE(Equal<I>(x, z));
    CComPtr<I> w = ChangedFontColor();
    // Only one side has a formula; colour and font are still equal, so the collections alone
    // decide.
    EXPECT_EQ(FormulasOf(w)->put_InternalItem(voFontColorConditionFormulaTypeStyle, NewFormula(L"1")), S_OK);
    EXPECT_FALSE(Equal<I>(x, w));
    // Comparing creates a collection on both sides.
    CComPtr<I> p = NewFontColor(), q = NewFontColor();
    EXPECT_TRUE(Equal<I>(p, q));
    EXPECT_TRUE(HoldsFormulas(p));
    EXPECT_TRUE(HoldsFormulas(q));
    ExpectContentReference<I>(ChangedFontColor(), Create<ITVOFont>(CLSID_Font));
}

// ---------------------------------------------------------------- persistence

TEST_F(FontColorTest, DomSaveAndALoadWithoutFont) {
    CComPtr<I> c = ChangedFontColor();
    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(SaveInto(c, root), S_OK);
    EXPECT_EQ(VersionOf(root), L"2");
    // ConditionFormulas is written although no formula was set; the save with PersistFlagOmitEmpty
    // further down leaves it out.
    EXPECT_EQ(ChildNames(root), (std::vector<std::wstring>{L"Color", L"Font", L"ConditionFormulas"}));
    // 0x80FF in decimal: 128 * 256 + 255 = 33023.
    EXPECT_EQ(ChildText(root, L"Color"), L"33023");
    auto font = Children(root, L"Font");
    ASSERT_EQ(font.size(), 1u);
    CComVariant type;
    font[0]->getAttribute(CComBSTR(L"xsi:type"), &type);
    ASSERT_EQ(type.vt, VT_BSTR);
    EXPECT_STREQ(type.bstrVal, L"VireoRuvozov.Font");
    EXPECT_EQ(ChildText(font[0], L"Name"), L"Verdana");

    // Only "Color": the DOM path leaves no font, which saves as a null object; the SAX path keeps
    // the font made with the object.
    const std::wstring body = L"<Color>255</Color>";
    CComPtr<I> viaDom = NewFontColor(), viaSax = NewFontColor();
    ASSERT_EQ(LoadFromText(viaDom, L"<Root>" + body + L"</Root>"), S_OK);
    ASSERT_EQ(SaxLoad(SaxDocument(L"VireoRuvozov.FontColor", body), viaSax), S_OK);
    EXPECT_EQ(ColorOf(viaDom), 255u);
    EXPECT_EQ(ColorOf(viaSax), 255u);
    EXPECT_FALSE(FontOf(viaDom));
    EXPECT_TRUE(FontOf(viaSax));
    CComPtr<IXMLDOMElement> again = NewRoot();
    ASSERT_EQ(SaveInto(viaDom, again), S_OK);
    auto nullFont = Children(again, L"Font");
    ASSERT_EQ(nullFont.size(), 1u);
    CComPtr<IXMLDOMNode> content;
    // The element is present but has no content, which is how a null font is told apart from a
    // missing element.
    nullFont[0]->get_firstChild(&content);
    EXPECT_FALSE(content);
    CComPtr<IXMLDOMElement> omitted = NewRoot();
    ASSERT_EQ(SaveInto(viaDom, omitted, PersistFlagOmitEmpty), S_OK);
    EXPECT_EQ(ChildNames(omitted), (std::vector<std::wstring>{L"Color"}));
    const std::wstring sax = SaxSave(viaDom);
    CComPtr<I> reread = NewFontColor();
    // The new object starts with a font and loses it here: on the SAX path a null element clears
    // the font, while a missing one keeps it.
    ASSERT_EQ(SaxLoad(sax, reread), S_OK);
    EXPECT_FALSE(FontOf(reread));

    // A colour that is no number fails the load; a missing one gives 0.
    EXPECT_TRUE(FAILED(LoadFromText(NewFontColor(), L"<Root><Color>red</Color></Root>")));
    // Starts from a colour other than 0, so the check shows that the load overwrote it.
    CComPtr<I> noColor = ChangedFontColor();
    ASSERT_EQ(LoadFromText(noColor, L"<Root/>"), S_OK);
    EXPECT_EQ(ColorOf(noColor), 0u);
}

TEST_F(FontColorTest, BothPathsRoundTripEveryMember) {
    CComPtr<I> source = ChangedFontColor();
    EXPECT_EQ(FormulasOf(source)->put_InternalItem(voFontColorConditionFormulaTypeSize, NewFormula(L"12")), S_OK);
    CComPtr<I> viaDom = NewFontColor(), viaSax = NewFontColor(), across = NewFontColor();
    ASSERT_EQ(DomRoundTrip(source, viaDom), S_OK);
    ASSERT_EQ(SaxRoundTrip(source, viaSax), S_OK);
    // Carries the object through SAX and then DOM, so each format must write what the other's load
    // produced.
    ASSERT_EQ(DomRoundTrip(viaSax, across), S_OK);
    for (I* loaded : {viaDom.p, viaSax.p, across.p}) {
        EXPECT_TRUE(Equal<I>(loaded, source));
        EXPECT_EQ(NameOf(FontOf(loaded)), L"Verdana");
        EXPECT_EQ(CountOf(FormulasOf(loaded)), 1);
    }
    const std::wstring xml = SaxSave(source);
    EXPECT_TRUE(InOrder(xml, {L"<Color>33023<", L"<Font", L"<Name>Verdana<", L"<ConditionFormulas"})) << Narrow(xml);
    EXPECT_EQ(SaxSave(across), xml);
    // A collection without formulas is written as none on both paths.
    CComPtr<I> empty = NewFontColor();
    // Called for its side effect: it creates an empty collection, and the returned pointer is
    // dropped.
    FormulasOf(empty);
    // The tag is left open in the search text, so an element whose name merely begins this way
    // would be found too.
    EXPECT_EQ(SaxSave(empty).find(L"<Formula"), std::wstring::npos);
    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(SaveInto(empty, root, PersistFlagOmitEmpty), S_OK);
    EXPECT_EQ(ChildNames(root), (std::vector<std::wstring>{L"Color", L"Font"}));
}

}  // namespace
}  // namespace object_formats_test
