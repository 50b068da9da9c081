// The simple text: its text, kept under "TextValue", and its font colour, made on first get.
#include "reportobjects_test_support.h"

namespace reportobjects_test {
namespace {

using T = ITVOSimpleTextObject;
using SimpleTextTest = ReportObjectsTest;

// Without an argument the text is not put at all, which differs from putting an empty one: a new
// object answers NULL.
CComPtr<T> NewText(const wchar_t* text = nullptr) {
    CComPtr<T> o = LoadedModuleTest::Create<T>(CLSID_SimpleTextObject);
    if (o && text) {
        EXPECT_EQ(o->put_Text(CComBSTR(text)), S_OK);
    }
    return o;
}
std::wstring TextOf(T* o) {
    CComBSTR text;
    EXPECT_EQ(o->get_Text(&text), S_OK);
    return Text(text);
}
// Reading the colour makes one if none is held, so this helper can change the object. Where that
// matters, the tests look at the saved XML instead.
CComPtr<ITVOFontColor> FontColorOf(T* o) { return ChildOf(o, &T::get_FontColor); }

TEST_F(SimpleTextTest, TheFontColourIsMadeOnFirstGetAndReplacedByAPut) {
    CComPtr<T> o = NewText();
    EXPECT_EQ(TextOf(o), L"(null)");
    EXPECT_EQ(o->get_Text(nullptr), E_POINTER);
    EXPECT_EQ(o->get_FontColor(nullptr), E_POINTER);
    // The save does not go through the getter, so a colour that was not asked for is not made, and
    // the flag leaves its element out.
    EXPECT_EQ(ChildType(Saved(o, PersistFlagOmitEmpty), L"FontColor"), L"(missing)");
    CComPtr<ITVOFontColor> first = FontColorOf(o);
    ASSERT_TRUE(first);
    EXPECT_TRUE(SameObject(FontColorOf(o), first));
    CComPtr<ITVOFontColor> other = Create<ITVOFontColor>(CLSID_FontColor);
    EXPECT_EQ(o->put_FontColor(other), S_OK);
    EXPECT_TRUE(SameObject(FontColorOf(o), other));
    // A NULL put drops the held colour, and the next get makes another. Since first and other are
    // still referenced here, the new object cannot reuse their addresses and pass for one of them.
    EXPECT_EQ(o->put_FontColor(nullptr), S_OK);
    CComPtr<ITVOFontColor> fresh = FontColorOf(o);
    EXPECT_TRUE(fresh && !SameObject(fresh, other) && !SameObject(fresh, first));

    // With its class revoked, the font colour cannot be made, while the text object itself still
    // can.
    Revoke(CLSID_FontColor);
    CComPtr<T> bare = NewText();
    // Error info belongs to the thread, so an older entry is cleared first; otherwise the check
    // below could pick it up.
    SetErrorInfo(0, nullptr);
    // A marker address that is compared but not dereferenced shows whether a failing getter writes
    // to its out pointer. It must be a raw pointer, because a CComPtr would call Release on it.
    ITVOFontColor* untouched = reinterpret_cast<ITVOFontColor*>(0x1);
    const HRESULT hr = bare->get_FontColor(&untouched);
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(untouched, reinterpret_cast<ITVOFontColor*>(0x1));
    CComPtr<IErrorInfo> info;
    // GetErrorInfo answers S_OK only when an entry is there, so the failure is reported by its
    // HRESULT alone.
    EXPECT_NE(GetErrorInfo(0, &info), S_OK);
    VARIANT_BOOL equal = VARIANT_TRUE;
    // The compare needs the font colour getter, and the code of its failure comes out of Equals
    // unchanged.
    EXPECT_EQ(bare->Equals(NewText(), &equal), hr);
}

// A compare reads both font colours through their getters, so two new texts are equal and
// each holds one afterwards; texts compare case-sensitively, NULL equal to empty.
TEST_F(SimpleTextTest, CompareTakesTextAndFontColour) {
    CComPtr<T> a = NewText(), b = NewText();
    EXPECT_TRUE(Equal<T>(a, b));
    for (T* o : {a.p, b.p}) EXPECT_EQ(ChildType(Saved(o, PersistFlagOmitEmpty), L"FontColor"), L"VireoRuvozov.FontColor");
    EXPECT_TRUE(Equal<T>(NewText(L""), NewText()));
    EXPECT_FALSE(Equal<T>(NewText(L"Total"), NewText(L"total")));
    EXPECT_TRUE(Equal<T>(NewText(L"Total"), NewText(L"Total")));
    CComPtr<T> coloured = NewText(L"Total");
    EXPECT_EQ(FontColorOf(coloured)->put_Color(0x0000FF), S_OK);
    // Both orders are tried, because the object that holds a changed colour may stand on either
    // side.
    EXPECT_FALSE(Equal<T>(coloured, NewText(L"Total")));
    EXPECT_FALSE(Equal<T>(NewText(L"Total"), coloured));
}

TEST_F(SimpleTextTest, CopiesCloneOrShareTheFontColourTheSourceHolds) {
    for (const HeldChildCopy& c : kHeldChildCopies) {
        SCOPED_TRACE(c.name);
        CComPtr<T> source = NewText(L"Grand total");
        if (c.sourceHolds) {
            EXPECT_EQ(FontColorOf(source)->put_Color(0x336699), S_OK);
        }
        CComPtr<T> target = NewText();
        // The target gets a colour of its own first, so that the copy has something to replace.
        // Keeping the reference also stops a later object from taking the same address.
        CComPtr<ITVOFontColor> before = FontColorOf(target);
        ASSERT_EQ(source->CopyTo(target, c.deep), S_OK);
        EXPECT_EQ(TextOf(target), L"Grand total");
        CComPtr<ITVOFontColor> after = FontColorOf(target);
        EXPECT_FALSE(SameObject(after, before));
        // The colours are the same object only for a shallow copy from a source that holds one. If
        // the source holds none, this get makes its colour after the copy, so the target cannot
        // share it.
        EXPECT_EQ(SameObject(after, FontColorOf(source)), c.sourceHolds && !c.deep);
        EXPECT_TRUE(Equal<T>(target, source));
    }
}

TEST_F(SimpleTextTest, BothPathsWriteFontColourAndTextAfterTheSharedMembers) {
    CComPtr<T> source = NewText(L"Page <1> & more");
    ChangeBase(source);
    EXPECT_EQ(FontColorOf(source)->put_Color(0x00AA00), S_OK);
    CComPtr<IXMLDOMElement> saved = Saved(source);
    // The text goes through the XML escaping and back: the angle brackets and the ampersand must
    // return as they were.
    EXPECT_EQ(ChildText(saved, L"TextValue"), L"Page <1> & more");
    EXPECT_EQ(ChildType(saved, L"FontColor"), L"VireoRuvozov.FontColor");
    EXPECT_EQ(ChildText(saved, L"Text"), L"(missing)");
    CComPtr<T> dom = NewText(), sax = NewText(), across = NewText();
    ASSERT_EQ(DomRoundTrip(source, dom), S_OK);
    ASSERT_EQ(SaxRoundTrip(source, sax), S_OK);
    // The object loaded by SAX is saved and loaded again by DOM, so the two formats are checked
    // against each other as well.
    ASSERT_EQ(DomRoundTrip(sax, across), S_OK);
    for (T* o : {dom.p, sax.p, across.p}) {
        EXPECT_TRUE(Equal<T>(o, source));
        EXPECT_EQ(TextOf(o), L"Page <1> & more");
        EXPECT_FALSE(SameObject(FontColorOf(o), FontColorOf(source)));
    }
    // A DOM load without them gives an empty text and no font colour (the next get makes one);
    // a font colour element of another class is not kept either.
    ASSERT_EQ(LoadFromText(dom, L"<Root/>"), S_OK);
    // The text is now empty rather than the NULL of a new object, because the load puts what it
    // found, which was nothing.
    EXPECT_EQ(TextOf(dom), L"");
    EXPECT_EQ(ChildType(Saved(dom), L"FontColor"), L"");
    ASSERT_EQ(LoadFromText(dom, L"<Root xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                                L"<FontColor xsi:type=\"VireoRuvozov.Border\"/></Root>"),
              S_OK);
    EXPECT_EQ(ChildType(Saved(dom), L"FontColor"), L"");
    // The SAX path keeps what does not arrive.
    CComPtr<ITVOFontColor> held = FontColorOf(sax);
    // Only Top arrives, so the text and the very same colour object must still be there
    // afterwards.
    ASSERT_EQ(SaxLoad(SaxDocument(L"VireoRuvozov.SimpleTextObject", L"<Top>1</Top>"), sax), S_OK);
    EXPECT_EQ(TextOf(sax), L"Page <1> & more");
    EXPECT_TRUE(SameObject(FontColorOf(sax), held));
}

}  // namespace
}  // namespace reportobjects_test
