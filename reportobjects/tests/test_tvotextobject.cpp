// The text object and what it is made of: paragraph elements (plain, field, text), their
// collection, paragraphs and the paragraph collection, and the field heading that shares the
// text part. get_Text, the font-colour and reading-order fallbacks, both paths and across them,
// copies and compares.
#include "reportobjects_test_support.h"

namespace reportobjects_test {
namespace {

using ATL::CComQIPtr;
using TextTest = ReportObjectsTest;

// Makes a text element through the static Create of the module fixture, since a free function has
// no test instance. The checks are EXPECTs, so a failing setter is reported and the element is
// still returned.
CComPtr<ITVOParagraphTextElement> NewText(const wchar_t* text, LONG spacing = 0) {
    auto e = LoadedModuleTest::Create<ITVOParagraphTextElement>(CLSID_ParagraphTextElement);
    EXPECT_EQ(e->put_Text(CComBSTR(text)), S_OK);
    EXPECT_EQ(e->put_CharacterSpacing(spacing), S_OK);
    return e;
}
CComPtr<ITVOParagraphFieldElement> NewField(const wchar_t* source) {
    auto e = LoadedModuleTest::Create<ITVOParagraphFieldElement>(CLSID_ParagraphFieldElement);
    EXPECT_EQ(e->put_DataSource(CComBSTR(source)), S_OK);
    return e;
}
// The returned collection is the paragraph's own, so what a test adds through it becomes part of
// the paragraph. Asking twice gives the same object.
CComPtr<ITVOParagraphElements> ElementsOf(ITVOParagraph* p) { return ChildOf(p, &ITVOParagraph::get_ParagraphElements); }
CComPtr<ITVOParagraphs> ParagraphsOf(ITVOTextObject* t) { return ChildOf(t, &ITVOTextObject::get_Paragraphs); }

// A paragraph holding the elements given (NULL items too), appended to t when given.
CComPtr<ITVOParagraph> AddParagraph(ITVOTextObject* t, std::initializer_list<ITVOParagraphElement*> elements) {
    auto p = LoadedModuleTest::Create<ITVOParagraph>(CLSID_Paragraph);
    CComPtr<ITVOParagraphElements> items = ElementsOf(p);
    // Callers often pass temporaries such as NewText(L"A"), which the list holds as raw pointers.
    // They live until the end of the full expression that contains the call, so Add has to take
    // its own reference for the element to outlive that line.
    for (ITVOParagraphElement* e : elements) EXPECT_EQ(items->Add(e), S_OK);
    if (t) {
        EXPECT_EQ(ParagraphsOf(t)->Add(p), S_OK);
    }
    return p;
}
// Demands a real BSTR even when there is no text: a text object without paragraphs has to answer
// an allocated empty string, not NULL. A field heading's unset name is different and does come
// back as NULL.
std::wstring TextOf(ITVOTextObject* t) {
    CComBSTR s;
    EXPECT_EQ(t->get_Text(&s), S_OK);
    EXPECT_TRUE(s.m_str);
    return Text(s);
}
// Finds out by QueryInterface which of the three getters applies, so that one helper serves
// elements, paragraphs and text objects. An object with none of the three interfaces gives an
// empty pointer without a failed check.
CComPtr<ITVOFontColor> FontColorOf(IUnknown* o) {
    CComPtr<ITVOFontColor> f;
    CComQIPtr<ITVOParagraphElement> e(o);
    CComQIPtr<ITVOParagraph> p(o);
    CComQIPtr<ITVOTextObject> t(o);
    if (e) {
        EXPECT_EQ(e->get_FontColor(&f), S_OK);
    } else if (p) {
        EXPECT_EQ(p->get_FontColor(&f), S_OK);
    } else if (t) {
        EXPECT_EQ(t->get_FontColor(&f), S_OK);
    }
    return f;
}
OLE_COLOR ColorOf(ITVOFontColor* f) {
    OLE_COLOR c = 0;
    EXPECT_EQ(f->get_Color(&c), S_OK);
    return c;
}
CComPtr<ITVOFontColor> NewFontColor(OLE_COLOR color) {
    auto f = LoadedModuleTest::Create<ITVOFontColor>(CLSID_FontColor);
    EXPECT_EQ(f->put_Color(color), S_OK);
    return f;
}

// A text object of two paragraphs with text and field elements, tab stops, an indent, an
// alignment and a reading order, a line limit and a named base.
CComPtr<ITVOTextObject> RichText() {
    auto t = LoadedModuleTest::Create<ITVOTextObject>(CLSID_TextObject);
    ChangeBase(t, L"Rich");
    EXPECT_EQ(t->put_MaxNumberOfLines(3), S_OK);
    // With the second paragraph this makes the text "Total: {Orders.Amount}\n{Orders.Date} end": a
    // field element contributes its data source as it stands. The text element's spacing of 2
    // differs from the default of 0, so a load that lost it would show in the compare.
    CComPtr<ITVOParagraph> first = AddParagraph(t, {NewText(L"Total: ", 2), NewField(L"{Orders.Amount}")});
    CComPtr<ITVOParagraph> second = AddParagraph(t, {NewField(L"{Orders.Date}"), NewText(L" end")});
    // The tab stops and the indent are changed through the objects the getters return, so nothing
    // has to be put back into the paragraph.
    CComPtr<ITVOTabStops> stops = ChildOf(first.p, &ITVOParagraph::get_TabStops);
    auto stop = LoadedModuleTest::Create<ITVOTabStop>(CLSID_TabStop);
    EXPECT_EQ(stop->put_XOffset(720), S_OK);
    EXPECT_EQ(stops->Add(stop), S_OK);
    CComPtr<ITVOIndentAndSpacingFormat> indent = ChildOf(second.p, &ITVOParagraph::get_IndentAndSpacingFormat);
    EXPECT_EQ(indent->put_FirstLineIndent(360), S_OK);
    EXPECT_EQ(second->put_Alignment(voAlignmentRight), S_OK);
    // Only the second paragraph reads right to left. The first keeps its default, so a load that
    // mixed up the two paragraphs would not compare equal.
    EXPECT_EQ(second->put_ReadingOrder(voReadingOrderRightToLeft), S_OK);
    return t;
}

// One body runs for the plain, the field and the text element, since they differ here in their
// kind alone. The font colour they make on demand has to have the same defaults in each class.
TEST_F(TextTest, ElementsAreMadeWithTheirKindAndABoldFourteenPointFontColour) {
    struct Case { const CLSID* clsid; const wchar_t* progId; VoParagraphElementKindEnum kind; };
    for (const Case& c : {Case{&CLSID_ParagraphElement, L"VireoRuvozov.ParagraphElement", voParagraphElementKindInvalid},
                          Case{&CLSID_ParagraphFieldElement, L"VireoRuvozov.ParagraphFieldElement", voParagraphElementKindField},
                          Case{&CLSID_ParagraphTextElement, L"VireoRuvozov.ParagraphTextElement", voParagraphElementKindText}}) {
        SCOPED_TRACE(Narrow(c.progId));
        CComPtr<ITVOParagraphElement> e = CreatedByProgId<ITVOParagraphElement>(c.progId, *c.clsid);
        ASSERT_TRUE(e);
        VoParagraphElementKindEnum kind{};
        EXPECT_EQ(e->get_Kind(&kind), S_OK);
        EXPECT_EQ(kind, c.kind);
        // Made before out is tested.
        EXPECT_EQ(e->get_FontColor(nullptr), E_POINTER);
        CComPtr<ITVOFontColor> f = FontColorOf(e), again = FontColorOf(e);
        // The second get must answer the object made by the first. Were a new one made on each
        // call, a change made through the returned pointer would be lost.
        EXPECT_TRUE(SameObject(f, again));
        CComPtr<ITVOFont> font = ChildOf(f.p, &ITVOFontColor::get_Font);
        VARIANT_BOOL bold = VARIANT_FALSE;
        CY size{};
        SHORT weight = 0;
        EXPECT_EQ(font->get_Bold(&bold), S_OK);
        EXPECT_EQ(font->get_Size(&size), S_OK);
        EXPECT_EQ(font->get_Weight(&weight), S_OK);
        EXPECT_EQ(bold, VARIANT_TRUE);
        // A CY counts in ten-thousandths, so 14 points are 14 * 10000 = 140000.
        EXPECT_EQ(size.int64, 140000);
        EXPECT_EQ(weight, 700);
        // The kind is stored as given and is not tied to the class: 7 reads back as 7, and the
        // element remains the class it was created as.
        EXPECT_EQ(e->put_Kind(VoParagraphElementKindEnum(7)), S_OK);
        EXPECT_EQ(e->get_Kind(&kind), S_OK);
        EXPECT_EQ(kind, 7);
    }
}

TEST_F(TextTest, ElementsMeetOnlyTheirOwnClassAndKeepItAlongBothPaths) {
    // Each temporary smart pointer dies at the end of this statement. The base-typed pointer takes
    // its own reference first, so the element survives. Going through .p uses the plain conversion
    // from derived to base interface.
    CComPtr<ITVOParagraphElement> field(NewField(L"{A}").p), text(NewText(L"a").p);
    // Copying a field element into a text element is refused, and the target must come out
    // untouched: its text is still "a" afterwards.
    EXPECT_EQ(field->CopyTo(text, VARIANT_TRUE), E_NOINTERFACE);
    CComBSTR kept;
    EXPECT_EQ(CComQIPtr<ITVOParagraphTextElement>(text)->get_Text(&kept), S_OK);
    EXPECT_EQ(Text(kept), L"a");
    EXPECT_FALSE(Equal<ITVOParagraphElement>(field, text));
    // Two fields whose source was put as NULL are equal. For text elements both the spacing and
    // the letter case of the text count, as the next two compares show.
    EXPECT_TRUE(Equal<ITVOParagraphElement>(NewField(nullptr), NewField(nullptr)));
    EXPECT_FALSE(Equal<ITVOParagraphElement>(NewText(L"a", 1), NewText(L"a", 2)));
    EXPECT_FALSE(Equal<ITVOParagraphElement>(NewText(L"a"), NewText(L"A")));

    // A collection of a field, a text and a plain element keeps their classes both ways.
    auto elements = Create<ITVOParagraphElements>(CLSID_ParagraphElements);
    auto plain = Create<ITVOParagraphElement>(CLSID_ParagraphElement);
    // The kind is set to something other than the default on purpose. The plain element does not
    // save it, so the loaded copies below can show that it was lost.
    EXPECT_EQ(plain->put_Kind(voParagraphElementKindTab), S_OK);
    for (ITVOParagraphElement* e : {field.p, text.p, plain.p}) EXPECT_EQ(elements->Add(e), S_OK);
    CComPtr<IXMLDOMElement> saved = Saved(elements);
    EXPECT_EQ(ChildNames(saved), (std::vector<std::wstring>{L"Element", L"Element", L"Element"}));
    std::vector<CComPtr<IXMLDOMElement>> items = Children(saved, L"Element");
    // The two derived elements write their kind and their own members after the font colour. The
    // plain one writes the font colour alone, which is why its kind cannot come back from a load.
    EXPECT_EQ(ChildNames(items[0]), (std::vector<std::wstring>{L"FontColor", L"Kind", L"DataSource", L"FieldFormat"}));
    EXPECT_EQ(ChildNames(items[1]), (std::vector<std::wstring>{L"FontColor", L"Kind", L"Text", L"CharacterSpacing"}));
    EXPECT_EQ(ChildNames(items[2]), (std::vector<std::wstring>{L"FontColor"}));
    auto dom = Create<ITVOParagraphElements>(CLSID_ParagraphElements);
    auto sax = Create<ITVOParagraphElements>(CLSID_ParagraphElements);
    EXPECT_EQ(DomRoundTrip(elements, dom), S_OK);
    EXPECT_EQ(SaxRoundTrip(elements, sax), S_OK);
    for (ITVOParagraphElements* loaded : {dom.p, sax.p}) {
        ASSERT_EQ(com_test::CountOf(loaded), 3);
        CComPtr<ITVOParagraphElement> item;
        EXPECT_EQ(loaded->get_Item(0, &item), S_OK);
        EXPECT_TRUE(CComQIPtr<ITVOParagraphFieldElement>(item));
        // Taking the address of a CComPtr asserts in debug builds that it is empty, and would
        // otherwise drop the held reference without releasing it. So the item is released before
        // each reuse.
        item.Release();
        EXPECT_EQ(loaded->get_Item(1, &item), S_OK);
        EXPECT_TRUE(CComQIPtr<ITVOParagraphTextElement>(item));
        item.Release();
        // The plain element carries its font colour alone: its kind is what it was made with.
        EXPECT_EQ(loaded->get_Item(2, &item), S_OK);
        VoParagraphElementKindEnum kind{};
        EXPECT_EQ(item->get_Kind(&kind), S_OK);
        EXPECT_EQ(kind, voParagraphElementKindInvalid);
        // Equal although the plain elements differ in kind: the original has the tab kind and the
        // loaded one the invalid kind. The compare therefore does not look at the kind of a plain
        // element.
        EXPECT_TRUE(Equal<ITVOParagraphElements>(loaded, elements));
    }
}

TEST_F(TextTest, TextJoinsTheParagraphsElementsPassingOverNullItems) {
    auto t = Create<ITVOTextObject>(CLSID_TextObject);
    EXPECT_EQ(TextOf(t), L"");
    EXPECT_EQ(t->get_Paragraphs(nullptr), E_POINTER);
    EXPECT_EQ(TextOf(t), L"");  // and no collection was made on the way
    auto tab = Create<ITVOParagraphElement>(CLSID_ParagraphElement);
    AddParagraph(t, {NewText(L"A"), NewField(L"B")});
    AddParagraph(t, {});
    AddParagraph(t, {NewText(L"C"), tab, nullptr});
    // The newline stands between paragraphs, not after each: "AB", then the empty paragraph's
    // nothing, then "C" gives "AB\n\nC". The plain element and the NULL item after "C" add no
    // text.
    EXPECT_EQ(TextOf(t), L"AB\n\nC");
    // A NULL paragraph contributes nothing but keeps its separator.
    EXPECT_EQ(ParagraphsOf(t)->Add(nullptr), S_OK);
    // Four paragraphs have three separators between them. The last one follows "C" and has nothing
    // after it.
    EXPECT_EQ(TextOf(t), L"AB\n\nC\n");
    EXPECT_EQ(t->get_Text(nullptr), E_POINTER);
}

// The put goes down two levels: the text object passes the font colour to its paragraphs, and a
// paragraph passes it on to its elements, with a clone made for each receiver. The get goes up the
// other way, through the first paragraph to its first element.
TEST_F(TextTest, FontColourComesFromTheFirstParagraphAndGoesToEachAsItsOwnClone) {
    auto t = Create<ITVOTextObject>(CLSID_TextObject);
    // Without paragraphs the object's own, made once and kept.
    CComPtr<ITVOFontColor> own = FontColorOf(t);
    EXPECT_TRUE(SameObject(own, FontColorOf(t)));
    CComPtr<ITVOParagraph> p1 = AddParagraph(t, {NewText(L"x"), NewText(L"y")});
    // This paragraph stays empty so that the test can see what a paragraph does with a font colour
    // when there is no element to pass it to: it keeps the clone itself.
    CComPtr<ITVOParagraph> p2 = AddParagraph(t, {});
    CComPtr<ITVOParagraph> p3 = AddParagraph(t, {NewField(L"z")});
    CComPtr<ITVOFontColor> red = NewFontColor(0xFF);
    EXPECT_EQ(t->put_FontColor(red), S_OK);
    CComPtr<ITVOFontColor> f1 = FontColorOf(p1), f2 = FontColorOf(p2), f3 = FontColorOf(p3);
    for (ITVOFontColor* f : {f1.p, f2.p, f3.p}) {
        // Equal in value but not the same object. If red itself were handed out, a later change to
        // it would recolour every paragraph at once.
        EXPECT_FALSE(SameObject(f, red));
        EXPECT_TRUE(Equal<ITVOFontColor>(f, red));
    }
    EXPECT_FALSE(SameObject(f1, f3));
    // The first paragraph answers its first element's; the object answers the first paragraph's.
    CComPtr<ITVOParagraphElement> e0, e1;
    EXPECT_EQ(ElementsOf(p1)->get_Item(0, &e0), S_OK);
    EXPECT_EQ(ElementsOf(p1)->get_Item(1, &e1), S_OK);
    EXPECT_TRUE(SameObject(f1, FontColorOf(e0)));
    // Elements of the same paragraph do not share a clone either, so recolouring one leaves its
    // neighbour alone.
    EXPECT_FALSE(SameObject(FontColorOf(e0), FontColorOf(e1)));
    EXPECT_TRUE(SameObject(FontColorOf(t), f1));
    // A paragraph without elements answers the clone it was given.
    EXPECT_EQ(ColorOf(f2), 0xFFu);
    // NULL reaches every element; element 0 then makes a new bold 14-point one.
    EXPECT_EQ(t->put_FontColor(nullptr), S_OK);
    CComPtr<ITVOFontColor> fresh;
    // Element 1 had a red clone until the NULL arrived. Colour 0 shows that the clone was dropped
    // and that the getter made a default one instead of answering NULL.
    EXPECT_EQ(e1->get_FontColor(&fresh), S_OK);
    EXPECT_EQ(ColorOf(fresh), 0u);
    // An element added later does not get the paragraph's font colour.
    EXPECT_EQ(p2->put_FontColor(red), S_OK);
    CComPtr<ITVOParagraphTextElement> late = NewText(L"late");
    EXPECT_EQ(ElementsOf(p2)->Add(late), S_OK);
    // The paragraph's put reaches just the elements present at that moment. Adding an element
    // afterwards copies nothing to it, so this one makes its own default with colour 0.
    EXPECT_EQ(ColorOf(FontColorOf(late)), 0u);
}

TEST_F(TextTest, NullParagraphsAndElementsArePassedOverByTheFallbacks) {
    auto t = Create<ITVOTextObject>(CLSID_TextObject);
    // The NULL is added first so that it takes index 0, the place the object's getters look at.
    // The real paragraph, added next, is at index 1.
    EXPECT_EQ(ParagraphsOf(t)->Add(nullptr), S_OK);
    CComPtr<ITVOParagraph> p = AddParagraph(t, {nullptr, NewText(L"x")});
    CComPtr<ITVOFontColor> red = NewFontColor(0xFF);
    // Paragraph 0 is NULL: the object's own font colour and reading order answer.
    EXPECT_EQ(t->put_FontColor(red), S_OK);
    // What the object keeps for itself is the very pointer it was given. The clones are made for
    // paragraphs and elements.
    EXPECT_TRUE(SameObject(FontColorOf(t), red));
    EXPECT_EQ(t->put_ReadingOrder(voReadingOrderRightToLeft), S_OK);
    VoReadingOrderEnum order{};
    EXPECT_EQ(t->get_ReadingOrder(&order), S_OK);
    EXPECT_EQ(order, voReadingOrderRightToLeft);
    // The put did not stop at the NULL in front: the paragraph behind it received the order too.
    EXPECT_EQ(p->get_ReadingOrder(&order), S_OK);
    EXPECT_EQ(order, voReadingOrderRightToLeft);
    // Element 0 of the paragraph is NULL: the paragraph answers the clone it was given, and
    // element 1 got one of its own.
    CComPtr<ITVOFontColor> pf = FontColorOf(p);
    EXPECT_TRUE(Equal<ITVOFontColor>(pf, red));
    EXPECT_FALSE(SameObject(pf, red));
    CComPtr<ITVOParagraphElement> e1;
    EXPECT_EQ(ElementsOf(p)->get_Item(1, &e1), S_OK);
    EXPECT_TRUE(Equal<ITVOFontColor>(FontColorOf(e1), red));
    EXPECT_FALSE(SameObject(FontColorOf(e1), pf));
}

// Makes element 0 fail to create its font colour while the text object still has one of its own,
// to see which of them the caller gets. The answer is neither: the failure is returned and the out
// pointer is cleared.
TEST_F(TextTest, AFailingFontColourGetterLeavesNullInTheOutPointer) {
    auto t = Create<ITVOTextObject>(CLSID_TextObject);
    AddParagraph(t, {NewText(L"x")});
    CComPtr<ITVOFontColor> f;
    ASSERT_EQ(t->get_FontColor(&f), S_OK);  // the own one and element 0's are made
    f.Release();
    auto u = Create<ITVOTextObject>(CLSID_TextObject);
    // Has to run before the paragraph is added. Without paragraphs the object makes and keeps its
    // own font colour; afterwards the call would go to element 0 instead.
    ASSERT_EQ(u->get_FontColor(&f), S_OK);  // u's own font colour exists
    f.Release();
    AddParagraph(u, {NewText(L"y")});       // element 0 has none yet
    // From here on a new font colour cannot be made. All those the test needs must exist by now,
    // and element 0 of u must still be without one, or the getter would have nothing left to fail
    // on.
    Revoke(CLSID_FontColor);
    // The out pointer starts at a value that is neither NULL nor a real object, so reading NULL
    // afterwards proves that the getter wrote it. It is a raw pointer because a CComPtr would
    // start as NULL and would try to release the bogus value.
    ITVOFontColor* out = reinterpret_cast<ITVOFontColor*>(0x1);
    EXPECT_TRUE(FAILED(u->get_FontColor(&out)));
    EXPECT_EQ(out, nullptr);
}

TEST_F(TextTest, ReadingOrderIsTheObjectsOwnUntilItHasParagraphs) {
    auto t = Create<ITVOTextObject>(CLSID_TextObject);
    EXPECT_EQ(t->put_ReadingOrder(voReadingOrderRightToLeft), S_OK);
    VoReadingOrderEnum order{};
    EXPECT_EQ(t->get_ReadingOrder(&order), S_OK);
    EXPECT_EQ(order, voReadingOrderRightToLeft);
    // Neither the own reading order nor the own font colour is saved, copied or compared.
    EXPECT_EQ(t->put_FontColor(NewFontColor(0xFF)), S_OK);
    auto fresh = Create<ITVOTextObject>(CLSID_TextObject);
    EXPECT_TRUE(Equal<ITVOTextObject>(t, fresh));
    auto loaded = Create<ITVOTextObject>(CLSID_TextObject);
    EXPECT_EQ(DomRoundTrip(t, loaded), S_OK);
    EXPECT_EQ(loaded->get_ReadingOrder(&order), S_OK);
    // The order put before the save was right to left, so left to right here is the default of the
    // new object and not a loaded value.
    EXPECT_EQ(order, voReadingOrderLeftToRight);
    EXPECT_EQ(ColorOf(FontColorOf(loaded)), 0u);
    // With paragraphs every one gets it and the first answers.
    CComPtr<ITVOParagraph> p1 = AddParagraph(t, {}), p2 = AddParagraph(t, {});
    // The order has to be put again: the paragraphs were added after the first put and were made
    // with left to right.
    EXPECT_EQ(t->put_ReadingOrder(voReadingOrderRightToLeft), S_OK);
    EXPECT_EQ(p2->get_ReadingOrder(&order), S_OK);
    EXPECT_EQ(order, voReadingOrderRightToLeft);
    // A change made directly to the first paragraph shows through the text object, which answers
    // from that paragraph and not from the value last put on itself.
    EXPECT_EQ(p1->put_ReadingOrder(voReadingOrderLeftToRight), S_OK);
    EXPECT_EQ(t->get_ReadingOrder(&order), S_OK);
    EXPECT_EQ(order, voReadingOrderLeftToRight);
    EXPECT_EQ(t->put_MaxNumberOfLines(-5), S_OK);
    // The line limit has no range check, so -5 comes back unchanged.
    LONG lines = 0;
    EXPECT_EQ(t->get_MaxNumberOfLines(&lines), S_OK);
    EXPECT_EQ(lines, -5);
}

TEST_F(TextTest, ParagraphsAreMadeWithTheirDefaultsAndChildrenOnFirstGet) {
    auto p = CreatedByProgId<ITVOParagraph>(L"VireoRuvozov.Paragraph", CLSID_Paragraph);
    ASSERT_TRUE(p);
    VoAlignmentEnum alignment{};
    VoReadingOrderEnum order{};
    EXPECT_EQ(p->get_Alignment(&alignment), S_OK);
    EXPECT_EQ(p->get_ReadingOrder(&order), S_OK);
    EXPECT_EQ(alignment, voAlignmentLeft);
    EXPECT_EQ(order, voReadingOrderLeftToRight);
    EXPECT_EQ(p->get_ParagraphElements(nullptr), E_POINTER);  // made anyway
    EXPECT_TRUE(SameObject(ElementsOf(p), ElementsOf(p)));
    // The own font colour is a plain new one while the paragraph has no element.
    EXPECT_EQ(ColorOf(FontColorOf(p)), 0u);
    // Two new paragraphs compare equal, and both hold their three children afterwards.
    auto a = Create<ITVOParagraph>(CLSID_Paragraph), b = Create<ITVOParagraph>(CLSID_Paragraph);
    EXPECT_TRUE(Equal<ITVOParagraph>(a, b));
    EXPECT_EQ(ChildNames(Saved(b)),
              (std::vector<std::wstring>{L"TabStops", L"Elements", L"IndentAndSpacingFormat", L"Alignment", L"ReadingOrder"}));
    // An alignment without a tag is saved without text and leaves a loaded one as it was.
    EXPECT_EQ(a->put_Alignment(VoAlignmentEnum(9)), S_OK);
    auto c = Create<ITVOParagraph>(CLSID_Paragraph);
    EXPECT_EQ(DomRoundTrip(a, c), S_OK);
    EXPECT_EQ(c->get_Alignment(&alignment), S_OK);
    EXPECT_EQ(alignment, voAlignmentLeft);
}

TEST_F(TextTest, ARichTextTravelsBothPathsAndAcross) {
    CComPtr<ITVOTextObject> t = RichText();
    EXPECT_EQ(TextOf(t), L"Total: {Orders.Amount}\n{Orders.Date} end");
    EXPECT_EQ(ChildNames(Saved(t)).back(), L"TextObjectFormat");
    auto dom = Create<ITVOTextObject>(CLSID_TextObject), sax = Create<ITVOTextObject>(CLSID_TextObject);
    // The crossed copies start from loaded objects, not from the original: what the DOM path
    // loaded is saved by SAX, and the reverse. A value that one path writes in a form only it can
    // read would be lost here.
    auto domThenSax = Create<ITVOTextObject>(CLSID_TextObject), saxThenDom = Create<ITVOTextObject>(CLSID_TextObject);
    EXPECT_EQ(DomRoundTrip(t, dom), S_OK);
    EXPECT_EQ(SaxRoundTrip(t, sax), S_OK);
    EXPECT_EQ(SaxRoundTrip(dom, domThenSax), S_OK);
    EXPECT_EQ(DomRoundTrip(sax, saxThenDom), S_OK);
    for (ITVOTextObject* loaded : {dom.p, sax.p, domThenSax.p, saxThenDom.p}) {
        EXPECT_TRUE(Equal<ITVOTextObject>(loaded, t));
        EXPECT_EQ(TextOf(loaded), TextOf(t));
        // Compares the saved text as well, which also catches a difference that the object compare
        // does not look at.
        EXPECT_EQ(XmlOf(Saved(loaded)), XmlOf(Saved(t)));
    }
    // The tab stop and the indent tell paragraphs apart.
    CComPtr<ITVOParagraph> p0;
    // The loaded copy is changed, and only at its lowest level: one tab stop moves from 720 to 1.
    // The compare has to go down through paragraphs and tab stops to notice it.
    EXPECT_EQ(ParagraphsOf(dom)->get_Item(0, &p0), S_OK);
    CComPtr<ITVOTabStop> stop;
    EXPECT_EQ(ChildOf(p0.p, &ITVOParagraph::get_TabStops)->get_Item(0, &stop), S_OK);
    EXPECT_EQ(stop->put_XOffset(1), S_OK);
    EXPECT_FALSE(Equal<ITVOTextObject>(dom, t));
}

TEST_F(TextTest, DeepCopiesCloneEveryLevelShallowCopiesShareTheChildren) {
    CComPtr<ITVOTextObject> t = RichText();
    CComPtr<ITVOReportObject> deep, shallow;
    ASSERT_EQ(t->Clone(VARIANT_TRUE, &deep), S_OK);
    ASSERT_EQ(t->Clone(VARIANT_FALSE, &shallow), S_OK);
    // Clone answers the base report object interface, so the text object's interface has to be
    // queried before the paragraphs can be reached.
    CComQIPtr<ITVOTextObject> d(deep.p), s(shallow.p);
    EXPECT_TRUE(Equal<ITVOTextObject>(d, t));
    EXPECT_TRUE(Equal<ITVOTextObject>(s, t));
    // A shallow copy holds the same paragraph collection, so a paragraph added through either
    // object would appear in both.
    EXPECT_TRUE(SameObject(ParagraphsOf(s), ParagraphsOf(t)));
    EXPECT_FALSE(SameObject(ParagraphsOf(d), ParagraphsOf(t)));
    CComPtr<ITVOParagraph> mine, theirs;
    // Index 1 is the paragraph that starts with the {Orders.Date} field, which is why the cloned
    // element 0 is expected to be a field element below.
    EXPECT_EQ(ParagraphsOf(t)->get_Item(1, &mine), S_OK);
    EXPECT_EQ(ParagraphsOf(d)->get_Item(1, &theirs), S_OK);
    EXPECT_FALSE(SameObject(mine, theirs));
    EXPECT_FALSE(SameObject(ElementsOf(mine), ElementsOf(theirs)));
    CComPtr<ITVOParagraphElement> e;
    EXPECT_EQ(ElementsOf(theirs)->get_Item(0, &e), S_OK);
    EXPECT_TRUE(CComQIPtr<ITVOParagraphFieldElement>(e));
    // A change below is seen by the compare.
    EXPECT_EQ(CComQIPtr<ITVOParagraphFieldElement>(e)->put_DataSource(CComBSTR(L"{Other}")), S_OK);
    EXPECT_FALSE(Equal<ITVOTextObject>(d, t));
    // FindIndexOf searches by value.
    CComPtr<ITVOParagraph> copy;
    // The clone is another object with equal content, so finding it at index 1 shows that identity
    // plays no part. The start value of -2 is no index, so the 1 must come from the call.
    ASSERT_EQ(mine->Clone(VARIANT_TRUE, &copy), S_OK);
    LONG index = -2;
    EXPECT_EQ(ParagraphsOf(t)->FindIndexOf(copy, &index), S_OK);
    EXPECT_EQ(index, 1);
}

TEST_F(TextTest, FieldHeadingNamesItsFieldAndMeetsOnlyFieldHeadings) {
    auto h = CreatedByProgId<ITVOFieldHeadingObject>(L"VireoRuvozov.FieldHeadingObject", CLSID_FieldHeadingObject);
    ASSERT_TRUE(h);
    CComBSTR name;
    EXPECT_EQ(h->get_FieldObjectName(&name), S_OK);
    // A name that was never set is a NULL BSTR, while the text of the same object is an empty
    // string.
    EXPECT_FALSE(name.m_str);
    EXPECT_EQ(TextOf(h), L"");
    auto named = [](const wchar_t* n) {
        auto o = LoadedModuleTest::Create<ITVOFieldHeadingObject>(CLSID_FieldHeadingObject);
        CComBSTR b(n);  // the setter copies
        EXPECT_EQ(o->put_FieldObjectName(b), S_OK);
        return o;
    };
    // Names are compared with regard to letter case, and NULL counts as equal to the empty string.
    EXPECT_FALSE(Equal<ITVOFieldHeadingObject>(named(L"Amount"), named(L"amount")));
    EXPECT_TRUE(Equal<ITVOFieldHeadingObject>(named(nullptr), named(L"")));
    auto text = Create<ITVOTextObject>(CLSID_TextObject);
    // A heading can be used through the text object's interface, yet it is not copied into a plain
    // text object. The class has to match, not just the shared part.
    EXPECT_EQ(h->CopyTo(text, VARIANT_TRUE), E_NOINTERFACE);
    EXPECT_FALSE(Equal<ITVOReportObject>(h, text));
    // Its paragraphs, lines, format and name travel both paths.
    CComPtr<ITVOFieldHeadingObject> full = named(L"Amount");
    AddParagraph(full, {NewText(L"Amount")});
    EXPECT_EQ(full->put_MaxNumberOfLines(1), S_OK);
    auto dom = Create<ITVOFieldHeadingObject>(CLSID_FieldHeadingObject);
    auto sax = Create<ITVOFieldHeadingObject>(CLSID_FieldHeadingObject);
    EXPECT_EQ(DomRoundTrip(full, dom), S_OK);
    // The SAX trip starts from the copy the DOM trip loaded, so comparing the last object with the
    // first covers both paths in one check.
    EXPECT_EQ(SaxRoundTrip(dom, sax), S_OK);
    EXPECT_TRUE(Equal<ITVOFieldHeadingObject>(sax, full));
    EXPECT_EQ(TextOf(sax), L"Amount");
}

}  // namespace
}  // namespace reportobjects_test

namespace reportobjects_test {
namespace {

// The paragraph, element and link collections hold their items through the item interface: an
// object without it is refused and leaves the collection as it was, and one loaded under the
// item's element becomes a NULL item on both paths.
class ItemsTest : public ReportObjectsTest {
public:
    using ReportObjectsTest::LoadFromText;
    using ReportObjectsTest::Saved;
    using ReportObjectsTest::SaxLoad;
};

// Runs the same checks for one collection class. The fixture is passed in because a free function
// needs it to reach the load and save helpers. The item type is deduced from the item given, so
// only the collection interface is named by the caller.
template <class C, class Item>
void ExpectItemsHeldAsItems(ItemsTest& test, REFCLSID clsid, const wchar_t* itemType, CComPtr<Item> item) {
    CComPtr<C> c = LoadedModuleTest::Create<C>(clsid);
    CComPtr<ITVOFontColor> stranger = LoadedModuleTest::Create<ITVOFontColor>(CLSID_FontColor);
    // The cast changes the pointer's type but not the object behind it, which still has the font
    // colour's method table. Only the IUnknown methods, which come first in every COM interface,
    // may be called through it. The collection must therefore query for the item interface before
    // it does anything else.
    Item* posing = reinterpret_cast<Item*>(stranger.p);
    EXPECT_EQ(c->Add(item), S_OK);
    EXPECT_EQ(c->Add(posing), E_NOINTERFACE);
    EXPECT_EQ(c->Insert(0, posing), E_NOINTERFACE);
    EXPECT_EQ(c->put_Item(0, posing), E_NOINTERFACE);
    EXPECT_EQ(com_test::CountOf(c), 1);
    // NULL is a permitted item, unlike an object of the wrong class. The collection now holds two
    // items: the real one at 0 and the NULL at 1.
    EXPECT_EQ(c->Add(nullptr), S_OK);
    std::wstring dom = XmlOf(test.Saved(c));
    // The quotes are part of the search. Without them "VireoRuvozov.Paragraph" would also match
    // the start of longer class names such as "VireoRuvozov.ParagraphElements".
    const std::wstring type = std::wstring(L"\"") + itemType + L"\"";
    ASSERT_NE(dom.find(type), std::wstring::npos) << Narrow(dom);
    // Replaces the first match only, which belongs to item 0. The loader then creates a font
    // colour where an item is expected.
    dom.replace(dom.find(type), type.size(), L"\"VireoRuvozov.FontColor\"");
    CComPtr<C> fromDom = LoadedModuleTest::Create<C>(clsid);
    ASSERT_EQ(test.LoadFromText(fromDom, dom), S_OK);
    // The misfit does not fail the load and is not skipped: it keeps its place as a NULL, so the
    // count stays 2 and later indexes do not move.
    ASSERT_EQ(com_test::CountOf(fromDom), 2);
    CComPtr<Item> first;
    EXPECT_EQ(fromDom->get_Item(0, &first), S_OK);
    EXPECT_FALSE(first);
    std::wstring sax = SaxSave(c);
    ASSERT_NE(sax.find(type), std::wstring::npos) << Narrow(sax);
    sax.replace(sax.find(type), type.size(), L"\"VireoRuvozov.FontColor\"");
    CComPtr<C> fromSax = LoadedModuleTest::Create<C>(clsid);
    ASSERT_EQ(test.SaxLoad(sax, fromSax), S_OK);
    ASSERT_EQ(com_test::CountOf(fromSax), 2);
    first.Release();
    EXPECT_EQ(fromSax->get_Item(0, &first), S_OK);
    EXPECT_FALSE(first);
    EXPECT_TRUE(Equal<C>(fromSax, fromDom));
}

TEST_F(ItemsTest, CollectionsHoldTheirItemsThroughTheItemInterface) {
    {
        SCOPED_TRACE("paragraphs");
        ExpectItemsHeldAsItems<ITVOParagraphs>(*this, CLSID_Paragraphs, L"VireoRuvozov.Paragraph",
                                               Create<ITVOParagraph>(CLSID_Paragraph));
    }
    {
        SCOPED_TRACE("elements");
        // The type name is that of the class created, ParagraphTextElement, because that is what
        // is saved. The collection holds the element through the base interface, which is why the
        // item is created as ITVOParagraphElement.
        ExpectItemsHeldAsItems<ITVOParagraphElements>(*this, CLSID_ParagraphElements,
                                                      L"VireoRuvozov.ParagraphTextElement",
                                                      Create<ITVOParagraphElement>(CLSID_ParagraphTextElement));
    }
    {
        SCOPED_TRACE("links");
        ExpectItemsHeldAsItems<ITVOSubreportLinks>(*this, CLSID_SubreportLinks, L"VireoRuvozov.SubreportLink",
                                                   Create<ITVOSubreportLink>(CLSID_SubreportLink));
    }
}

}  // namespace
}  // namespace reportobjects_test

namespace reportobjects_test {
namespace {

TEST_F(TextTest, TheTypeLibraryDescribesTheTextAndSubreportMembers) {
    // Each row is used in both directions: the id must lead to the help text, and the name must
    // lead back to the id. A member that is renamed or renumbered therefore fails here, which
    // matters to late-bound callers that stored the id.
    const struct {
        const CLSID* clsid;
        DISPID id;
        const wchar_t* name;
        const wchar_t* help;
    } kCases[] = {
        {&CLSID_TextObject, 51, L"FontColor", L"Font and color properties for text object."},
        {&CLSID_TextObject, 52, L"Paragraphs", L"Paragraphs object of text field."},
        {&CLSID_TextObject, 53, L"MaxNumberOfLines", L"Max number of lines in the field."},
        {&CLSID_TextObject, 54, L"ReadingOrder", L"Reading order"},
        {&CLSID_TextObject, 55, L"Text", L"Returns the text content of the text field."},
        {&CLSID_TextObject, 56, L"TextObjectFormat", L"property TextObjectFormat"},
        {&CLSID_FieldHeadingObject, 100, L"FieldObjectName", L"The heading-to FieldObject's Name."},
        {&CLSID_SubreportObject, 51, L"SubreportName", L"The name of the subreport."},
        {&CLSID_SubreportObject, 52, L"EnableOnDemand", L"True if it's an on-demand subreport."},
        {&CLSID_SubreportObject, 53, L"SubreportLinks", L"property SubreportLinks"},
        {&CLSID_SubreportObject, 54, L"IsImported", L"True if it's an imported subreport."},
        {&CLSID_SubreportObject, 55, L"EnableReimport", L"True if re-import subreport when opening."},
        {&CLSID_SubreportObject, 56, L"SubreportLocation", L"property SubreportLocation"},
        {&CLSID_Paragraph, 1, L"IndentAndSpacingFormat", L"Indent and spacing format for the paragraph."},
        {&CLSID_Paragraph, 2, L"ParagraphElements", L"All paragraph elements in the paragraph."},
        {&CLSID_Paragraph, 3, L"TabStops", L"All tab stops in the paragraph."},
        {&CLSID_Paragraph, 4, L"Alignment", L"Alignment of the paragraph."},
        {&CLSID_Paragraph, 5, L"ReadingOrder", L"Reading order."},
        {&CLSID_Paragraph, 6, L"FontColor", L"Font settings of the paragraph."},
        {&CLSID_ParagraphElement, 1, L"FontColor", L"Font and color properties for the paragraph element."},
        {&CLSID_ParagraphElement, 2, L"Kind", L"Paragraph element kind"},
        {&CLSID_ParagraphTextElement, 40, L"Text", L"Text of the element."},
        {&CLSID_ParagraphTextElement, 41, L"CharacterSpacing", L"Times of normal Spacing between characters."},
        {&CLSID_ParagraphFieldElement, 40, L"DataSource", L"Field data source"},
        {&CLSID_ParagraphFieldElement, 41, L"FieldFormat", L"Field Format"},
        {&CLSID_SubreportLink, 1, L"MainReportFieldName", L"property MainReportFieldName"},
        {&CLSID_SubreportLink, 2, L"SubreportFieldName", L"property SubreportFieldName"},
        {&CLSID_SubreportLink, 3, L"LinkedParameterName", L"property LinkedParameterName"},
        {&CLSID_SubreportLinks, 1010, L"Count", L"property Count"},
        {&CLSID_Paragraphs, 1016, L"FindIndexOf", L"method FindIndexOf, 0-based index"},
        {&CLSID_ParagraphElements, 0, L"Item", L"property Item, 0-based index"},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(Narrow(k.name));
        CComPtr<IDispatch> d = Create<IDispatch>(*k.clsid);
        ASSERT_TRUE(d);
        CComPtr<ITypeInfo> info;
        ASSERT_EQ(d->GetTypeInfo(0, 0, &info), S_OK);
        CComBSTR help;
        EXPECT_EQ(info->GetDocumentation(k.id, nullptr, &help, nullptr, nullptr), S_OK);
        EXPECT_EQ(Text(help), k.help);
        // GetIDsOfNames takes non-const string pointers although the names are input only, hence
        // the cast.
        LPOLESTR names[] = {const_cast<LPOLESTR>(k.name)};
        // Starts at DISPID_UNKNOWN, so a lookup that wrote nothing cannot pass for the Item
        // member, whose id is 0.
        DISPID id = -1;
        EXPECT_EQ(d->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
        EXPECT_EQ(id, k.id);
    }
    // The reserved methods follow the members.
    CComPtr<IDispatch> text = Create<IDispatch>(CLSID_TextObject);
    LPOLESTR reserved[] = {const_cast<LPOLESTR>(L"reserved19"), const_cast<LPOLESTR>(L"reserved10")};
    DISPID ids[2] = {};
    // The two names are looked up in separate calls because GetIDsOfNames treats any name after
    // the first as a parameter of that member.
    EXPECT_EQ(text->GetIDsOfNames(IID_NULL, reserved, 1, 0, &ids[0]), S_OK);
    EXPECT_EQ(text->GetIDsOfNames(IID_NULL, reserved + 1, 1, 0, &ids[1]), S_OK);
    // The ids rise while the numbers in the names fall: from reserved19 at 0x0B to reserved10 at
    // 0x14 is nine steps both ways. Inserting or reordering a method among them would shift these
    // values.
    EXPECT_EQ(ids[0], DISPID(0x6003000B));
    EXPECT_EQ(ids[1], DISPID(0x60030014));
}

}  // namespace
}  // namespace reportobjects_test
