// The date-time field format: its defaults, the separator on each path, and a formulas slot that
// takes only a collection of the date-time formulas, from its setter and from both loads.
#include "fieldformats_test_support.h"

namespace field_formats_test {
namespace {

using DateTimeFormatTest = FieldFormatsTest;
using I = ITVODateTimeFieldFormat;

std::wstring SeparatorOf(I* f) {
    BSTR b = nullptr;
    EXPECT_EQ(f->get_DateTimeSeparator(&b), S_OK);
    return Text(TakeBstr(b));
}

LONG OrderOf(I* f) {
    VoDateTimeOrderEnum v{};
    EXPECT_EQ(f->get_DateTimeOrder(&v), S_OK);
    return v;
}

TEST_F(DateTimeFormatTest, DefaultsAndTheSeparatorOnEachPath) {
    CComPtr<I> f = NewFormat<I>();
    EXPECT_EQ(OrderOf(f), voDateTimeOrderDateThenTime);
    EXPECT_EQ(SeparatorOf(f), L"  ");
    EXPECT_EQ(f->get_DateTimeOrder(nullptr), E_POINTER);
    EXPECT_EQ(ChildText(Parse(DomText(f)), L"DateTimeSeparator"), L"  ");

    // An order without a tag is stored, left out with empty values omitted, and a reload keeps 0.
    ASSERT_EQ(f->put_DateTimeOrder(VoDateTimeOrderEnum(4)), S_OK);
    EXPECT_EQ(OrderOf(f), 4);
    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(SaveInto(f, root, PersistFlagOmitEmpty), S_OK);
    EXPECT_EQ(ChildText(root, L"DateTimeOrder"), L"(missing)");
    CComPtr<I> loaded = NewFormat<I>();
    ASSERT_EQ(LoadFrom(loaded, Parse(XmlOf(root))), S_OK);
    EXPECT_EQ(OrderOf(loaded), 0);

    CComPtr<I> dom = NewFormat<I>(), sax = NewFormat<I>();
    ASSERT_EQ(LoadFrom(dom, Element(L"<DateTimeOrder>TimeOnly</DateTimeOrder>")), S_OK);
    ASSERT_EQ(SaxLoad(SaxText(L"DateTimeFieldFormat", L"<DateTimeOrder>TimeOnly</DateTimeOrder>"), sax), S_OK);
    EXPECT_EQ(SeparatorOf(dom), L"");
    EXPECT_EQ(SeparatorOf(sax), L"  ");
    EXPECT_EQ(OrderOf(dom), voDateTimeOrderTimeOnly);
    EXPECT_EQ(OrderOf(sax), voDateTimeOrderTimeOnly);

    CComPtr<I> single = NewFormat<I>();
    ASSERT_EQ(single->put_DateTimeSeparator(CComBSTR(L" ")), S_OK);
    EXPECT_FALSE(Equal<I>(single, NewFormat<I>()));
}

// Another kind of collection, whose kinds mean other things, never reaches the slot: the setter
// answers E_NOINTERFACE and keeps the collection held, a DOM load leaves the slot empty and a
// SAX load fails.
TEST_F(DateTimeFormatTest, FormulasSlotTakesOnlyTheDateTimeCollection) {
    CComPtr<I> f = NewFormat<I>();
    CComPtr<ITVODateTimeFieldFormatConditionFormulas> held;
    ASSERT_EQ(f->get_ConditionFormulas(&held), S_OK);
    ASSERT_EQ(held->put_Formula(voDateTimeFieldFormatConditionFormulaTypeDateTimeOrder, NewFormula(L"1")), S_OK);

    // A late-bound caller can hand over any collection through this parameter.
    CComPtr<ITVODateFieldFormatConditionFormulas> dateFormulas =
        Create<ITVODateFieldFormatConditionFormulas>(CLSID_DateFieldFormatConditionFormulas);
    ASSERT_EQ(f->put_ConditionFormulas(reinterpret_cast<ITVODateTimeFieldFormatConditionFormulas*>(dateFormulas.p)),
              E_NOINTERFACE);
    CComPtr<ITVODateTimeFieldFormatConditionFormulas> after;
    ASSERT_EQ(f->get_ConditionFormulas(&after), S_OK);
    EXPECT_EQ(after, held);

    // Its own kind, through any of its faces, is taken; NULL empties the slot.
    CComPtr<ITVOConditionFormulas> plain;
    CComPtr<ITVODateTimeFieldFormatConditionFormulas> other =
        Create<ITVODateTimeFieldFormatConditionFormulas>(CLSID_DateTimeFieldFormatConditionFormulas);
    ASSERT_EQ(other->QueryInterface(IID_ITVOConditionFormulas, reinterpret_cast<void**>(&plain)), S_OK);
    ASSERT_EQ(f->put_ConditionFormulas(reinterpret_cast<ITVODateTimeFieldFormatConditionFormulas*>(plain.p)), S_OK);
    after.Release();
    ASSERT_EQ(f->get_ConditionFormulas(&after), S_OK);
    EXPECT_TRUE(SameObject(after, other));
    ASSERT_EQ(f->put_ConditionFormulas(held), S_OK);

    // A saved date-time format whose collection is given another class's name.
    std::wstring dom = DomText(f);
    const std::wstring own = L"VireoRuvozov.DateTimeFieldFormatConditionFormulas";
    const size_t at = dom.find(own);
    ASSERT_NE(at, std::wstring::npos) << Narrow(dom);
    dom.replace(at, own.size(), L"VireoRuvozov.DateFieldFormatConditionFormulas");
    CComPtr<I> domLoaded = NewFormat<I>();
    ASSERT_EQ(LoadFrom(domLoaded, Parse(dom)), S_OK);
    EXPECT_EQ(SavedNames(domLoaded, PersistFlagOmitEmpty), (std::vector<std::wstring>{L"DateTimeSeparator", L"DateTimeOrder"}));
    CComPtr<ITVODateTimeFieldFormatConditionFormulas> made;
    ASSERT_EQ(domLoaded->get_ConditionFormulas(&made), S_OK);
    EXPECT_EQ(CountOf(made), 0);

    std::wstring sax = SaxSave(f);
    const size_t saxAt = sax.find(own);
    ASSERT_NE(saxAt, std::wstring::npos) << Narrow(sax);
    sax.replace(saxAt, own.size(), L"VireoRuvozov.DateFieldFormatConditionFormulas");
    EXPECT_EQ(SaxLoad(sax, NewFormat<I>()), E_NOINTERFACE);

    // Its own class loads on both paths.
    CComPtr<I> viaDom = NewFormat<I>(), viaSax = NewFormat<I>();
    ASSERT_EQ(DomRoundTrip(f, viaDom), S_OK);
    ASSERT_EQ(SaxCopy(f, viaSax), S_OK);
    EXPECT_TRUE(Equal<I>(viaDom, f));
    EXPECT_TRUE(Equal<I>(viaSax, f));
}

}  // namespace
}  // namespace field_formats_test
