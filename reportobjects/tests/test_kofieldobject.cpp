// The field object: its data source under two names, the field format made on first get (with
// its name when that fails), the font colour it never makes, the field value type with its tags,
// and a field object with all seven typed formats populated along both paths, across them,
// through copies and compares. What it shares with every report object is tested with the others.
#include "reportobjects_test_support.h"

namespace reportobjects_test {
namespace {

using FieldObjectTest = ReportObjectsTest;
using F = ITVOFieldObject;

CComPtr<F> NewField() { return LoadedModuleTest::Create<F>(CLSID_FieldObject); }

std::wstring DataSourceOf(F* f) {
    CComBSTR s;
    EXPECT_EQ(f->get_DataSource(&s), S_OK);
    return Text(s);
}
LONG ValueTypeOf(F* f) {
    VoFieldValueTypeEnum v{};
    EXPECT_EQ(f->get_FieldValueType(&v), S_OK);
    return v;
}
CComPtr<ITVOFontColor> FontColorOf(F* f) {
    CComPtr<ITVOFontColor> c;
    EXPECT_EQ(f->get_FontColor(&c), S_OK);
    return c;
}
CComPtr<ITVOFieldFormat> FieldFormatOf(F* f) { return ChildOf(f, &F::get_FieldFormat); }

CComPtr<ITVOConditionFormula> Formula(const wchar_t* text) {
    CComPtr<ITVOConditionFormula> formula = LoadedModuleTest::Create<ITVOConditionFormula>(CLSID_ConditionFormula);
    if (formula) {
        EXPECT_EQ(formula->put_Text(CComBSTR(text)), S_OK);
    }
    return formula;
}

// A field object whose field format holds all seven typed formats away from their defaults,
// condition formulas included, with a font colour.
CComPtr<F> PopulatedField() {
    CComPtr<F> f = NewField();
    ChangeBase(f, L"Amount1");
    EXPECT_EQ(f->put_DataSource(CComBSTR(L"{Orders.Amount}")), S_OK);
    EXPECT_EQ(f->put_FieldValueType(voFieldValueTypeCurrency), S_OK);
    CComPtr<ITVOFontColor> color = LoadedModuleTest::Create<ITVOFontColor>(CLSID_FontColor);
    EXPECT_EQ(color->put_Color(0x000080), S_OK);
    EXPECT_EQ(f->put_FontColor(color), S_OK);
    CComPtr<ITVOFieldFormat> format = FieldFormatOf(f);
    CComPtr<ITVOCommonFieldFormat> common;
    CComPtr<ITVOBooleanFieldFormat> boolean;
    CComPtr<ITVONumericFieldFormat> numeric;
    CComPtr<ITVODateFieldFormat> date;
    CComPtr<ITVOTimeFieldFormat> time;
    CComPtr<ITVODateTimeFieldFormat> dateTime;
    CComPtr<ITVOStringFieldFormat> string;
    EXPECT_EQ(format->get_CommonFormat(&common), S_OK);
    EXPECT_EQ(format->get_BooleanFormat(&boolean), S_OK);
    EXPECT_EQ(format->get_NumericFormat(&numeric), S_OK);
    EXPECT_EQ(format->get_DateFormat(&date), S_OK);
    EXPECT_EQ(format->get_TimeFormat(&time), S_OK);
    EXPECT_EQ(format->get_DateTimeFormat(&dateTime), S_OK);
    EXPECT_EQ(format->get_StringFormat(&string), S_OK);
    EXPECT_EQ(common->put_EnableSuppressIfDuplicated(VARIANT_TRUE), S_OK);
    EXPECT_EQ(boolean->put_OutputFormat(voBooleanOutputFormatYesOrNo), S_OK);
    EXPECT_EQ(numeric->put_NDecimalPlaces(3), S_OK);
    EXPECT_EQ(numeric->put_CurrencySymbol(CComBSTR(L"EUR")), S_OK);
    EXPECT_EQ(date->put_DateOrder(voDateOrderDayMonthYear), S_OK);
    EXPECT_EQ(time->put_TimeBase(voTimeBase24Hour), S_OK);
    EXPECT_EQ(dateTime->put_DateTimeSeparator(CComBSTR(L" at ")), S_OK);
    EXPECT_EQ(string->put_MaxNumberOfLines(2), S_OK);
    CComPtr<ITVONumericFieldFormatConditionFormulas> formulas;
    EXPECT_EQ(numeric->get_ConditionFormulas(&formulas), S_OK);
    EXPECT_EQ(formulas->put_Formula(voNumericFieldFormatConditionFormulaTypeNDecimalPlaces, Formula(L"2")), S_OK);
    return f;
}

TEST_F(FieldObjectTest, NewFieldObjectAndItsAccessors) {
    CComPtr<F> f = NewField();
    EXPECT_EQ(ValueTypeOf(f), voFieldValueTypeUnknown);
    EXPECT_FALSE(FontColorOf(f));
    EXPECT_EQ(DataSourceOf(f), L"(null)");
    EXPECT_EQ(f->get_FieldValueType(nullptr), E_POINTER);
    EXPECT_EQ(f->get_FontColor(nullptr), E_POINTER);
    EXPECT_EQ(f->get_DataSource(nullptr), E_POINTER);
    EXPECT_EQ(f->get_DataSourceName(nullptr), E_POINTER);

    // The two names of the data source are one property.
    ASSERT_EQ(f->put_DataSourceName(CComBSTR(L"{Orders.ID}")), S_OK);
    EXPECT_EQ(DataSourceOf(f), L"{Orders.ID}");
    ASSERT_EQ(f->put_DataSource(CComBSTR(L"{Orders.Region}")), S_OK);
    CComBSTR name;
    ASSERT_EQ(f->get_DataSourceName(&name), S_OK);
    EXPECT_STREQ(name, L"{Orders.Region}");

    // The value type is stored as given; the font colour is held, never made.
    ASSERT_EQ(f->put_FieldValueType(VoFieldValueTypeEnum(19)), S_OK);
    EXPECT_EQ(ValueTypeOf(f), 19);
    CComPtr<ITVOFontColor> color = Create<ITVOFontColor>(CLSID_FontColor);
    ASSERT_EQ(f->put_FontColor(color), S_OK);
    EXPECT_EQ(FontColorOf(f), color);
    ASSERT_EQ(f->put_FontColor(nullptr), S_OK);
    EXPECT_FALSE(FontColorOf(f));
}

// The format is made on the first get, before out is tested, and then kept; NULL lets the next
// get make a new one. Without its class the getter answers the creation's code with
// "<its text> - FieldFormat".
TEST_F(FieldObjectTest, FieldFormatIsCreatedOnFirstGet) {
    CComPtr<F> f = NewField();
    EXPECT_EQ(ChildType(Saved(f), L"FieldFormat"), L"");
    EXPECT_EQ(f->get_FieldFormat(nullptr), E_POINTER);
    EXPECT_EQ(ChildType(Saved(f), L"FieldFormat"), L"VireoRuvozov.FieldFormat");
    CComPtr<ITVOFieldFormat> first = FieldFormatOf(f);
    EXPECT_EQ(FieldFormatOf(f), first);
    CComPtr<ITVOFieldFormat> other = Create<ITVOFieldFormat>(CLSID_FieldFormat);
    ASSERT_EQ(f->put_FieldFormat(other), S_OK);
    EXPECT_EQ(FieldFormatOf(f), other);
    ASSERT_EQ(f->put_FieldFormat(nullptr), S_OK);
    CComPtr<ITVOFieldFormat> fresh = FieldFormatOf(f);
    EXPECT_TRUE(fresh && fresh != other && fresh != first);

    // The road of a request: the numeric format is made on its first get, then set.
    CComPtr<ITVONumericFieldFormat> numeric;
    ASSERT_EQ(fresh->get_NumericFormat(&numeric), S_OK);
    EXPECT_EQ(numeric->put_NDecimalPlaces(11), E_INVALIDARG);
    EXPECT_EQ(numeric->put_NDecimalPlaces(4), S_OK);

    CComPtr<F> failing = NewField();
    Revoke(CLSID_FieldFormat);
    SetErrorInfo(0, nullptr);
    CComPtr<ITVOFieldFormat> none;
    const HRESULT hr = failing->get_FieldFormat(&none);
    EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(none);
    const com_test::ErrorReport r = com_test::TakeErrorReport();
    ASSERT_TRUE(r.present);
    const std::wstring suffix = L" - FieldFormat";
    ASSERT_GT(r.description.size(), suffix.size());
    EXPECT_EQ(r.description.substr(r.description.size() - suffix.size()), suffix);
    EXPECT_EQ(ChildType(Saved(failing), L"FieldFormat"), L"");
    VARIANT_BOOL equal = VARIANT_TRUE;
    EXPECT_EQ(failing->Equals(NewField(), &equal), hr);
    SetErrorInfo(0, nullptr);
}

TEST_F(FieldObjectTest, ValueTypeIsSavedAsItsTag) {
    CComPtr<F> f = NewField();
    EXPECT_EQ(ChildText(Saved(f), L"FieldValueType"), L"unknown");
    ASSERT_EQ(LoadFrom(f, Parse(L"<R version=\"2\"><FieldValueType>xsd:string</FieldValueType></R>")), S_OK);
    EXPECT_EQ(ValueTypeOf(f), voFieldValueTypeString);
    for (const wchar_t* text : {L"string", L"XSD:STRING", L""}) {
        ASSERT_EQ(LoadFrom(f, Parse(std::wstring(L"<R><FieldValueType>") + text + L"</FieldValueType></R>")), S_OK);
        EXPECT_EQ(ValueTypeOf(f), voFieldValueTypeString) << Narrow(text);
    }
    ASSERT_EQ(LoadFrom(f, Parse(L"<R/>")), S_OK);
    EXPECT_EQ(ValueTypeOf(f), voFieldValueTypeString);

    // 19 has no tag: nil, or nothing with empty values omitted; a reload keeps the loading value.
    ASSERT_EQ(f->put_FieldValueType(VoFieldValueTypeEnum(19)), S_OK);
    EXPECT_EQ(ChildText(Saved(f), L"FieldValueType"), L"(nil)");
    EXPECT_EQ(ChildText(Saved(f, PersistFlagOmitEmpty), L"FieldValueType"), L"(missing)");
    CComPtr<F> loading = NewField();
    ASSERT_EQ(DomRoundTrip(f, loading), S_OK);
    EXPECT_EQ(ValueTypeOf(loading), voFieldValueTypeUnknown);
    ASSERT_EQ(SaxRoundTrip(f, loading), S_OK);
    EXPECT_EQ(ValueTypeOf(loading), voFieldValueTypeUnknown);
}

// A compare makes the field format on both sides, never a font colour; two missing font colours
// are equal, one missing and one held are not.
TEST_F(FieldObjectTest, CompareMakesTheFieldFormatButNoFontColor) {
    CComPtr<F> a = NewField(), b = NewField();
    EXPECT_TRUE(Equal<ITVOReportObject>(a, b));
    EXPECT_EQ(ChildType(Saved(a), L"FieldFormat"), L"VireoRuvozov.FieldFormat");
    EXPECT_EQ(ChildType(Saved(b), L"FieldFormat"), L"VireoRuvozov.FieldFormat");
    EXPECT_FALSE(FontColorOf(a));
    EXPECT_FALSE(FontColorOf(b));
    ASSERT_EQ(b->put_FontColor(Create<ITVOFontColor>(CLSID_FontColor)), S_OK);
    EXPECT_FALSE(Equal<ITVOReportObject>(a, b));
    EXPECT_FALSE(Equal<ITVOReportObject>(b, a));

    const struct {
        const char* what;
        std::function<HRESULT(F*)> change;
    } kChanges[] = {
        {"data source", [](F* f) { return f->put_DataSource(CComBSTR(L"{x}")); }},
        {"data source case", [](F* f) { return f->put_DataSource(CComBSTR(L"{ORDERS.AMOUNT}")); }},
        {"value type", [](F* f) { return f->put_FieldValueType(voFieldValueTypeDate); }},
        {"numeric format",
         [](F* f) {
             CComPtr<ITVONumericFieldFormat> n;
             HRESULT hr = FieldFormatOf(f)->get_NumericFormat(&n);
             return FAILED(hr) ? hr : n->put_NDecimalPlaces(0);
         }},
        {"font colour",
         [](F* f) {
             CComPtr<ITVOFontColor> c = FontColorOf(f);
             return c ? c->put_Color(1) : E_FAIL;
         }},
    };
    for (const auto& c : kChanges) {
        CComPtr<F> one = PopulatedField(), two = PopulatedField();
        EXPECT_TRUE(Equal<ITVOReportObject>(one, two)) << c.what;
        ASSERT_EQ(c.change(two), S_OK) << c.what;
        EXPECT_FALSE(Equal<ITVOReportObject>(one, two)) << c.what;
    }
}

TEST_F(FieldObjectTest, CopiesCloneOrShareTheFormatAndTheFontColor) {
    CComPtr<F> source = PopulatedField();
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        SCOPED_TRACE(deep ? "deep" : "shallow");
        CComPtr<F> target = NewField();
        ASSERT_EQ(source->CopyTo(target, deep), S_OK);
        EXPECT_EQ(FieldFormatOf(target) == FieldFormatOf(source), deep == VARIANT_FALSE);
        EXPECT_EQ(FontColorOf(target) == FontColorOf(source), deep == VARIANT_FALSE);
        EXPECT_TRUE(Equal<ITVOReportObject>(target, source));
        EXPECT_EQ(DataSourceOf(target), L"{Orders.Amount}");
        EXPECT_EQ(ValueTypeOf(target), voFieldValueTypeCurrency);
    }
    // A source without format or font colour takes them from the target.
    CComPtr<F> target = PopulatedField();
    ASSERT_EQ(NewField()->CopyTo(target, VARIANT_TRUE), S_OK);
    EXPECT_FALSE(FontColorOf(target));
    EXPECT_TRUE(Equal<ITVOFieldFormat>(FieldFormatOf(target), Create<ITVOFieldFormat>(CLSID_FieldFormat)));
}

// All seven typed formats, their formulas included, travel each path, both across, and clones.
TEST_F(FieldObjectTest, APopulatedFieldObjectTravelsBothPathsAndAcross) {
    CComPtr<F> source = PopulatedField();
    const std::vector<std::wstring> formats = {L"CommonFormat", L"DateFormat", L"NumericFormat", L"BooleanFormat",
                                               L"TimeFormat", L"DateTimeFormat", L"StringFormat"};
    CComPtr<IXMLDOMElement> saved = Saved(source);
    ASSERT_EQ(Children(saved, L"FieldFormat").size(), 1u);
    EXPECT_EQ(ChildNames(Children(saved, L"FieldFormat")[0]), formats);
    EXPECT_EQ(ChildText(saved, L"DataSource"), L"{Orders.Amount}");
    EXPECT_EQ(ChildText(saved, L"FieldValueType"), L"currency");

    CComPtr<F> dom = NewField(), sax = NewField(), middle = NewField(), across = NewField();
    ASSERT_EQ(DomRoundTrip(source, dom), S_OK);
    ASSERT_EQ(SaxRoundTrip(source, sax), S_OK);
    ASSERT_EQ(DomRoundTrip(source, middle), S_OK);
    ASSERT_EQ(SaxRoundTrip(middle, across), S_OK);
    for (F* copy : {dom.p, sax.p, across.p}) {
        EXPECT_TRUE(Equal<ITVOReportObject>(copy, source));
        EXPECT_TRUE(Equal<ITVOReportObject>(source, copy));
    }
    EXPECT_EQ(XmlOf(Saved(across)), XmlOf(Saved(source)));
    EXPECT_EQ(SaxSave(dom), SaxSave(source));
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        CComPtr<ITVOReportObject> clone;
        ASSERT_EQ(source->Clone(deep, &clone), S_OK);
        EXPECT_TRUE(Equal<ITVOReportObject>(clone, source));
        EXPECT_EQ(XmlOf(Saved(clone)), XmlOf(Saved(source)));
    }

    // A DOM load without the two children empties them; a SAX load keeps them.
    CComPtr<F> emptied = PopulatedField(), kept = PopulatedField();
    ASSERT_EQ(LoadFrom(emptied, Parse(L"<R version=\"2\"/>")), S_OK);
    EXPECT_FALSE(FontColorOf(emptied));
    EXPECT_EQ(DataSourceOf(emptied), L"");
    EXPECT_EQ(ValueTypeOf(emptied), voFieldValueTypeCurrency);
    EXPECT_EQ(ChildType(Saved(emptied), L"FieldFormat"), L"");
    ASSERT_EQ(SaxLoad(SaxDocument(L"VireoRuvozov.FieldObject", L""), kept), S_OK);
    EXPECT_TRUE(Equal<ITVOReportObject>(kept, PopulatedField()));
}

}  // namespace
}  // namespace reportobjects_test
