// The string field format: its defaults, the signed checks of its two counts, the word wrap it
// normalises, its indent-and-spacing format made on first get, what each load does with a
// missing element, and counts below 0 that only a load can give, which copies and clones carry.
#include "platform/unknown_impl.h"
#include "fieldformats_test_support.h"

namespace field_formats_test {
namespace {

using StringFormatTest = FieldFormatsTest;
using I = ITVOStringFieldFormat;

// Filled by position in the tables below: lines, spacing, text format, reading order, wrap. The
// indent-and-spacing child is not part of it, so tests that care about the child check it on their
// own.
struct Layout {
    LONG lines, spacing, textFormat, readingOrder;
    VARIANT_BOOL wrap;
};

Layout LayoutOf(I* f) {
    Layout v{};
    // The getters take pointers to the enum types, so the values are read into variables of those
    // types and then widened to LONG. That lets a row hold a number such as 9 for the text format.
    VoTextFormatEnum text{};
    VoReadingOrderEnum order{};
    EXPECT_EQ(f->get_MaxNumberOfLines(&v.lines), S_OK);
    EXPECT_EQ(f->get_CharacterSpacing(&v.spacing), S_OK);
    EXPECT_EQ(f->get_TextFormat(&text), S_OK);
    EXPECT_EQ(f->get_ReadingOrder(&order), S_OK);
    EXPECT_EQ(f->get_EnableWordWrap(&v.wrap), S_OK);
    v.textFormat = text;
    v.readingOrder = order;
    return v;
}

void ExpectLayout(I* f, const Layout& want) {
    const Layout v = LayoutOf(f);
    EXPECT_EQ(v.lines, want.lines);
    EXPECT_EQ(v.spacing, want.spacing);
    EXPECT_EQ(v.textFormat, want.textFormat);
    EXPECT_EQ(v.readingOrder, want.readingOrder);
    EXPECT_EQ(v.wrap, want.wrap);
}

// A string format of another implementation whose count setters refuse what the module's refuse;
// it records the puts it is given.
class ForeignStringFormat : public com_test::ForeignObjectStub<ITVOStringFieldFormat> {
public:
    using Interfaces = InterfaceList<ITVOStringFieldFormat, IDispatch>;

    // Setter names in call order, including the call that was refused, so a test can tell where a
    // copy stopped.
    std::vector<std::string> puts;

    STDMETHOD(get_IndentAndSpacingFormat)(ITVOIndentAndSpacingFormat**) override { return E_NOTIMPL; }
    // Recorded under the short name Indent, which the expected list in the last test has to use
    // too. The object is accepted without being looked at or kept.
    STDMETHOD(put_IndentAndSpacingFormat)(ITVOIndentAndSpacingFormat*) override { return Put("Indent", true); }
    STDMETHOD(get_CharacterSpacing)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_CharacterSpacing)(LONG v) override { return Put("CharacterSpacing", v >= 0); }
    STDMETHOD(get_MaxNumberOfLines)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_MaxNumberOfLines)(LONG v) override { return Put("MaxNumberOfLines", v >= 0); }
    STDMETHOD(get_TextFormat)(VoTextFormatEnum*) override { return E_NOTIMPL; }
    STDMETHOD(put_TextFormat)(VoTextFormatEnum) override { return Put("TextFormat", true); }
    STDMETHOD(get_ReadingOrder)(VoReadingOrderEnum*) override { return E_NOTIMPL; }
    STDMETHOD(put_ReadingOrder)(VoReadingOrderEnum) override { return Put("ReadingOrder", true); }
    STDMETHOD(get_EnableWordWrap)(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(put_EnableWordWrap)(VARIANT_BOOL) override { return Put("EnableWordWrap", true); }

protected:
    ~ForeignStringFormat() = default;

private:
    HRESULT Put(const char* name, bool accepted) {
        // Recorded before the answer, so the put that ends a copy is still in the list.
        puts.push_back(name);
        return accepted ? S_OK : E_INVALIDARG;
    }
};

TEST_F(StringFormatTest, DefaultsAndSetterRules) {
    CComPtr<I> f = NewFormat<I>();
    // Word wrap is the one member of the layout that does not start at 0. This matters for loads,
    // where a missing element can either keep this true or replace it with false.
    ExpectLayout(f, {0, 0, 0, 0, VARIANT_TRUE});
    EXPECT_EQ(f->get_MaxNumberOfLines(nullptr), E_POINTER);
    EXPECT_EQ(f->get_EnableWordWrap(nullptr), E_POINTER);
    EXPECT_EQ(f->get_IndentAndSpacingFormat(nullptr), E_POINTER);

    // The rows run in turn on one format, so each after column includes the earlier changes: the 4
    // lines set by one row stay through the rest. LONG(0x80000000) is -2147483648, which a signed
    // check refuses. Word wrap given as 1 is stored as VARIANT_TRUE, which is -1, so the getter
    // does not return the number that was put.
    const struct {
        const char* what;
        HRESULT (*put)(I*);
        HRESULT hr;
        Layout after;
    } kCases[] = {
        {"spacing -1", [](I* x) { return x->put_CharacterSpacing(-1); }, E_INVALIDARG, {0, 0, 0, 0, VARIANT_TRUE}},
        {"spacing max", [](I* x) { return x->put_CharacterSpacing(2147483647); }, S_OK,
         {0, 2147483647, 0, 0, VARIANT_TRUE}},
        {"spacing 0", [](I* x) { return x->put_CharacterSpacing(0); }, S_OK, {0, 0, 0, 0, VARIANT_TRUE}},
        {"lines -1", [](I* x) { return x->put_MaxNumberOfLines(-1); }, E_INVALIDARG, {0, 0, 0, 0, VARIANT_TRUE}},
        {"lines 4", [](I* x) { return x->put_MaxNumberOfLines(4); }, S_OK, {4, 0, 0, 0, VARIANT_TRUE}},
        {"lines min", [](I* x) { return x->put_MaxNumberOfLines(LONG(0x80000000)); }, E_INVALIDARG,
         {4, 0, 0, 0, VARIANT_TRUE}},
        {"wrap 0", [](I* x) { return x->put_EnableWordWrap(0); }, S_OK, {4, 0, 0, 0, VARIANT_FALSE}},
        {"wrap 1", [](I* x) { return x->put_EnableWordWrap(1); }, S_OK, {4, 0, 0, 0, VARIANT_TRUE}},
        {"text format 9", [](I* x) { return x->put_TextFormat(VoTextFormatEnum(9)); }, S_OK,
         {4, 0, 9, 0, VARIANT_TRUE}},
        {"reading order RTL", [](I* x) { return x->put_ReadingOrder(voReadingOrderRightToLeft); }, S_OK,
         {4, 0, 9, 1, VARIANT_TRUE}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // Clears any older error object, so the check after the put sees only what the put itself
        // left behind.
        SetErrorInfo(0, nullptr);
        EXPECT_EQ(c.put(f), c.hr);
        EXPECT_FALSE(TakeErrorReport().present);
        ExpectLayout(f, c.after);
    }
}

// The child is made on first get, before out is tested; without its class the getter answers
// the creation's code with "<its text> - IndentAndSpacingFormat" from this class's file.
TEST_F(StringFormatTest, IndentAndSpacingFormatIsCreatedOnFirstGet) {
    CComPtr<I> f = NewFormat<I>();
    // Nothing has asked for the child yet, so its element is saved without content. The call with
    // a null pointer that follows fails but still makes the child, and the next save, which omits
    // empty values, then contains the element.
    EXPECT_EQ(ChildText(Parse(DomText(f)), L"IndentAndSpacingFormat"), L"");
    EXPECT_EQ(f->get_IndentAndSpacingFormat(nullptr), E_POINTER);
    EXPECT_EQ(Children(Parse(DomText(f, PersistFlagOmitEmpty)), L"IndentAndSpacingFormat").size(), 1u);
    CComPtr<ITVOIndentAndSpacingFormat> first = ChildOf(f.p, &I::get_IndentAndSpacingFormat);
    EXPECT_EQ(ChildOf(f.p, &I::get_IndentAndSpacingFormat), first);
    CComPtr<ITVOIndentAndSpacingFormat> other =
        Create<ITVOIndentAndSpacingFormat>(CLSID_IndentAndSpacingFormat);
    ASSERT_EQ(f->put_IndentAndSpacingFormat(other), S_OK);
    EXPECT_EQ(ChildOf(f.p, &I::get_IndentAndSpacingFormat), other);
    ASSERT_EQ(f->put_IndentAndSpacingFormat(nullptr), S_OK);
    CComPtr<ITVOIndentAndSpacingFormat> fresh = ChildOf(f.p, &I::get_IndentAndSpacingFormat);
    // The test still holds first and other, so their addresses cannot be used again and comparing
    // pointers proves that a new object was made. Putting null therefore drops the child, and the
    // next get makes another.
    EXPECT_TRUE(fresh && fresh != other && fresh != first);

    // A compare creates it on both sides; a shallow copy shares it, a deep one clones it.
    CComPtr<I> a = NewFormat<I>(), b = NewFormat<I>();
    EXPECT_TRUE(Equal<I>(a, b));
    // The child of b was not asked for by the test. The element is there because the compare made
    // it, so comparing two formats can change what they save afterwards.
    EXPECT_EQ(Children(Parse(DomText(b, PersistFlagOmitEmpty)), L"IndentAndSpacingFormat").size(), 1u);
    EXPECT_TRUE(HandsOverItsChild(a.p, NewFormat<I>().p, &I::get_IndentAndSpacingFormat));
    CComPtr<I> deep = NewFormat<I>();
    // The compare above has already given a its child, so the deep copy has one to clone.
    ASSERT_EQ(a->CopyTo(deep, VARIANT_TRUE), S_OK);
    EXPECT_NE(ChildOf(deep.p, &I::get_IndentAndSpacingFormat), ChildOf(a.p, &I::get_IndentAndSpacingFormat));

    CComPtr<I> failing = NewFormat<I>();
    // Comes after everything in this test that needs the class, since from here on creating the
    // child fails. The format itself is made one line earlier and has not yet made its child.
    Revoke(CLSID_IndentAndSpacingFormat);
    SetErrorInfo(0, nullptr);
    CComPtr<ITVOIndentAndSpacingFormat> none;
    const HRESULT hr = failing->get_IndentAndSpacingFormat(&none);
    EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(none);
    const ErrorReport r = TakeErrorReport();
    ASSERT_TRUE(r.present);
    const std::wstring suffix = L" - IndentAndSpacingFormat";
    // The start of the description is the creation's own text, so only the end is compared. This
    // check also guards the subtraction below: with a text shorter than the 25 characters of the
    // suffix, the unsigned result would wrap and substr would throw.
    ASSERT_GT(r.description.size(), suffix.size());
    EXPECT_EQ(r.description.substr(r.description.size() - suffix.size()), suffix);
    EXPECT_EQ(r.FileTitle(), L"tvostringfieldformat");
    // The failed get leaves the format without a child but usable: it still saves, with the
    // element empty.
    EXPECT_EQ(ChildText(Parse(DomText(failing)), L"IndentAndSpacingFormat"), L"");
}

// A DOM load with no elements sets both counts to 0 and word wrap to false, although a new format
// has true. It keeps the text format and the reading order, and it drops the child, which is
// missing from the names saved afterwards. A SAX load changes just what arrives, so there the wrap
// stays true.
TEST_F(StringFormatTest, MissingElementsOnEachPath) {
    CComPtr<I> dom = Populated<I>(), sax = NewFormat<I>();
    ASSERT_EQ(LoadFrom(dom, Element(L"")), S_OK);
    ExpectLayout(dom, {0, 0, voTextFormatHTMLText, voReadingOrderRightToLeft, VARIANT_FALSE});
    EXPECT_EQ(SavedNames(dom, PersistFlagOmitEmpty),
              (std::vector<std::wstring>{L"MaxNumberOfLines", L"CharacterSpacing", L"TextFormat", L"ReadingOrder",
                                         L"EnableWordWrap"}));
    ASSERT_EQ(SaxLoad(SaxText(L"StringFieldFormat", L"<TextFormat>RTFText</TextFormat>"), sax), S_OK);
    ExpectLayout(sax, {0, 0, voTextFormatRTFText, 0, VARIANT_TRUE});
    // The two members treat letter case differently: TRUE in capitals is read as true, while
    // rtftext is not a known tag and leaves HTMLText in place.
    ASSERT_EQ(LoadFrom(dom, Element(L"<EnableWordWrap>TRUE</EnableWordWrap><TextFormat>rtftext</TextFormat>")), S_OK);
    ExpectLayout(dom, {0, 0, voTextFormatHTMLText, voReadingOrderRightToLeft, VARIANT_TRUE});
    EXPECT_TRUE(FAILED(LoadFrom(NewFormat<I>(), Element(L"<CharacterSpacing>wide</CharacterSpacing>"))));
}

// Counts below 0, which only a load stores, go with every copy onto another string format and
// with every clone, so that a loaded format always clones and equals its clone; the setters still
// refuse them, and a format of another implementation gets them through its setters.
TEST_F(StringFormatTest, LoadedCountsBelowZeroAreCopiedAsHeld) {
    // Word wrap is given on purpose: without it the DOM path would end with false and the SAX path
    // with true, and one expected layout could not serve both. The reading order is left out and
    // stays at the new format's 0 on either path.
    const std::wstring body = L"<MaxNumberOfLines>-5</MaxNumberOfLines><CharacterSpacing>-2</CharacterSpacing>"
                              L"<TextFormat>RTFText</TextFormat><EnableWordWrap>true</EnableWordWrap>";
    const Layout kLoaded = {-5, -2, voTextFormatRTFText, 0, VARIANT_TRUE};
    for (bool viaDom : {true, false}) {
        SCOPED_TRACE(viaDom ? "DOM" : "SAX");
        CComPtr<I> loaded = NewFormat<I>();
        ASSERT_EQ(viaDom ? LoadFrom(loaded, Element(body)) : SaxLoad(SaxText(L"StringFieldFormat", body), loaded), S_OK);
        ExpectLayout(loaded, kLoaded);
        for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
            CComPtr<I> clone;
            ASSERT_EQ(loaded->Clone(deep, &clone), S_OK);
            ExpectLayout(clone, kLoaded);
            EXPECT_TRUE(Equal<I>(clone, loaded));
            EXPECT_TRUE(Equal<I>(loaded, clone));
        }
        // Starts from a populated format, so the 0 expected for the reading order has to come from
        // the copy and is not a default left in place.
        CComPtr<I> target = Populated<I>();
        ASSERT_EQ(loaded->CopyTo(target, VARIANT_TRUE), S_OK);
        ExpectLayout(target, kLoaded);
        EXPECT_EQ(target->put_MaxNumberOfLines(-5), E_INVALIDARG);
        EXPECT_EQ(target->put_CharacterSpacing(-2), E_INVALIDARG);
        ExpectLayout(target, kLoaded);
    }
    CComPtr<I> loaded = NewFormat<I>();
    ASSERT_EQ(LoadFrom(loaded, Element(body)), S_OK);
    auto* foreign = new UnknownImpl<ForeignStringFormat>();
    CComPtr<I> target;
    // Attach takes over the reference without adding one. The raw pointer is used for the list of
    // puts and must not outlive target.
    target.Attach(foreign);
    ASSERT_EQ(Populated<I>()->CopyTo(target, VARIANT_TRUE), S_OK);
    EXPECT_EQ(foreign->puts, (std::vector<std::string>{"MaxNumberOfLines", "CharacterSpacing", "TextFormat", "Indent",
                                                       "ReadingOrder", "EnableWordWrap"}));
    foreign->puts.clear();
    EXPECT_EQ(loaded->CopyTo(target, VARIANT_TRUE), E_INVALIDARG);
    // MaxNumberOfLines comes first in the copy order and its -5 is refused, so the copy stops
    // there. The CharacterSpacing of -2, which would be refused as well, is not tried.
    EXPECT_EQ(foreign->puts, (std::vector<std::string>{"MaxNumberOfLines"}));
}

}  // namespace
}  // namespace field_formats_test
