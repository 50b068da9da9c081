// The field format: its seven slots, each created on first get (with the format's name when that
// fails), the copy that passes them as held, the compare that creates the missing ones on both
// sides, the DOM load that empties a slot whose element is missing and the SAX load that keeps it.
#include "fieldformats_test_support.h"

namespace field_formats_test {
namespace {

using FieldFormatTest = FieldFormatsTest;
using RegisteredFieldFormatTest = RegisteredFieldFormatsTest;

CComPtr<ITVOFieldFormat> NewFieldFormat() { return LoadedModuleTest::Create<ITVOFieldFormat>(CLSID_FieldFormat); }

// One slot: its property, element, class and the name its failed creation reports.
struct Slot {
    const char* property;
    const wchar_t* element;
    const CLSID* clsid;
    const wchar_t* failureName;
    // The slot's getter and setter over IUnknown, so that one table serves all seven.
    std::function<HRESULT(ITVOFieldFormat*, IUnknown**)> get;
    std::function<HRESULT(ITVOFieldFormat*, IUnknown*)> put;
};

template <class I>
Slot MakeSlot(const char* property, const wchar_t* element, const wchar_t* failureName,
              HRESULT (STDMETHODCALLTYPE ITVOFieldFormat::*get)(I**),
              HRESULT (STDMETHODCALLTYPE ITVOFieldFormat::*put)(I*)) {
    return {property,
            element,
            FieldFormatTraits<I>::clsid,
            failureName,
            [get](ITVOFieldFormat* f, IUnknown** out) {
                if (!out) return (f->*get)(nullptr);
                I* typed = nullptr;
                HRESULT hr = (f->*get)(&typed);
                *out = typed;
                return hr;
            },
            [put](ITVOFieldFormat* f, IUnknown* value) {
                CComPtr<I> typed;
                if (value) {
                    EXPECT_EQ(value->QueryInterface(::uuidof<I>(), reinterpret_cast<void**>(&typed)), S_OK);
                }
                return (f->*put)(typed);
            }};
}

// The slots in the exchange order.
const std::vector<Slot>& Slots() {
    static const std::vector<Slot> slots = {
        MakeSlot<ITVOCommonFieldFormat>("CommonFormat", L"CommonFormat", L"CommonFieldFormat",
                                        &ITVOFieldFormat::get_CommonFormat, &ITVOFieldFormat::put_CommonFormat),
        MakeSlot<ITVODateFieldFormat>("DateFormat", L"DateFormat", L"DateFieldFormat", &ITVOFieldFormat::get_DateFormat,
                                      &ITVOFieldFormat::put_DateFormat),
        MakeSlot<ITVONumericFieldFormat>("NumericFormat", L"NumericFormat", L"NumericFieldFormat",
                                         &ITVOFieldFormat::get_NumericFormat, &ITVOFieldFormat::put_NumericFormat),
        MakeSlot<ITVOBooleanFieldFormat>("BooleanFormat", L"BooleanFormat", L"BooleanFieldFormat",
                                         &ITVOFieldFormat::get_BooleanFormat, &ITVOFieldFormat::put_BooleanFormat),
        MakeSlot<ITVOTimeFieldFormat>("TimeFormat", L"TimeFormat", L"TimeFieldFormat", &ITVOFieldFormat::get_TimeFormat,
                                      &ITVOFieldFormat::put_TimeFormat),
        MakeSlot<ITVODateTimeFieldFormat>("DateTimeFormat", L"DateTimeFormat", L"DateTimeFieldFormat",
                                          &ITVOFieldFormat::get_DateTimeFormat, &ITVOFieldFormat::put_DateTimeFormat),
        MakeSlot<ITVOStringFieldFormat>("StringFormat", L"StringFormat", L"StringFieldFormat",
                                        &ITVOFieldFormat::get_StringFormat, &ITVOFieldFormat::put_StringFormat),
    };
    return slots;
}

std::vector<std::wstring> AllElements() {
    std::vector<std::wstring> names;
    for (const Slot& s : Slots()) names.push_back(s.element);
    return names;
}

CComPtr<IUnknown> SlotOf(ITVOFieldFormat* f, const Slot& s) {
    CComPtr<IUnknown> p;
    EXPECT_EQ(s.get(f, &p), S_OK) << s.property;
    return p;
}

// The elements the field format's save writes when empty values are omitted: the filled slots.
std::vector<std::wstring> FilledSlots(FieldFormatsTest& t, ITVOFieldFormat* f) {
    return t.SavedNames(f, PersistFlagOmitEmpty);
}

// A field format whose seven formats each have every member changed, the formulas included.
CComPtr<ITVOFieldFormat> FullyPopulated() {
    CComPtr<ITVOFieldFormat> f = NewFieldFormat();
    EXPECT_EQ(f->put_CommonFormat(Populated<ITVOCommonFieldFormat>()), S_OK);
    EXPECT_EQ(f->put_BooleanFormat(Populated<ITVOBooleanFieldFormat>()), S_OK);
    EXPECT_EQ(f->put_NumericFormat(Populated<ITVONumericFieldFormat>()), S_OK);
    EXPECT_EQ(f->put_DateFormat(Populated<ITVODateFieldFormat>()), S_OK);
    EXPECT_EQ(f->put_TimeFormat(Populated<ITVOTimeFieldFormat>()), S_OK);
    EXPECT_EQ(f->put_DateTimeFormat(Populated<ITVODateTimeFieldFormat>()), S_OK);
    EXPECT_EQ(f->put_StringFormat(Populated<ITVOStringFieldFormat>()), S_OK);
    CComPtr<ITVONumericFieldFormat> numeric;
    EXPECT_EQ(f->get_NumericFormat(&numeric), S_OK);
    CComPtr<ITVONumericFieldFormatConditionFormulas> formulas;
    EXPECT_EQ(numeric->get_ConditionFormulas(&formulas), S_OK);
    EXPECT_EQ(formulas->put_Formula(voNumericFieldFormatConditionFormulaTypeNDecimalPlaces, NewFormula(L"3")), S_OK);
    CComPtr<ITVODateTimeFieldFormat> dateTime;
    EXPECT_EQ(f->get_DateTimeFormat(&dateTime), S_OK);
    CComPtr<ITVODateTimeFieldFormatConditionFormulas> dtFormulas;
    EXPECT_EQ(dateTime->get_ConditionFormulas(&dtFormulas), S_OK);
    EXPECT_EQ(dtFormulas->put_Formula(voDateTimeFieldFormatConditionFormulaTypeDateTimeOrder, NewFormula(L"1")), S_OK);
    return f;
}

// ---------------------------------------------------------------- creation

TEST_F(FieldFormatTest, NewFieldFormatHoldsNoFormatAndHasItsInterfaceMap) {
    CComPtr<ITVOFieldFormat> f = NewFieldFormat();
    ASSERT_TRUE(f);
    com_test::ExpectClassName(f, L"VireoRuvozov.FieldFormat");
    EXPECT_EQ(SupportedIIDs(f), (std::vector<IID>{IID_ITVOFieldFormat, IID_IDispatch, IID_IVOSAXEventHandler,
                                                  IID_IVOXmlSerialize, IID_ISPersistXml,
                                                  IID_ISPersistXmlContentReference, IID_IMarshal, IID_ITVOObject}));
    CComPtr<ISupportErrorInfo> support;
    EXPECT_EQ(f->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)), E_NOINTERFACE);

    // Every slot is saved as a null object, in the exchange order; none when empty values are omitted.
    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(SaveInto(f, root), S_OK);
    EXPECT_EQ(VersionOf(root), L"2");
    EXPECT_EQ(ChildNames(root), AllElements());
    for (const Slot& s : Slots()) EXPECT_EQ(ChildText(root, s.element), L"") << s.property;
    EXPECT_TRUE(FilledSlots(*this, f).empty());
}

TEST_F(RegisteredFieldFormatTest, ProgIdCreatesTheFieldFormat) {
    CLSID clsid = GUID_NULL;
    ASSERT_EQ(CLSIDFromProgID(L"VireoRuvozov.FieldFormat", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_FieldFormat);
    EXPECT_TRUE(Create<ITVOFieldFormat>(clsid));
}

// A get creates its format before it tests out, so a NULL out leaves it in place; every later get
// answers that object; a put replaces it and a NULL put lets the next get make a new one.
TEST_F(FieldFormatTest, EachSlotIsCreatedOnFirstGetAndReplacedByAPut) {
    for (const Slot& s : Slots()) {
        SCOPED_TRACE(s.property);
        CComPtr<ITVOFieldFormat> f = NewFieldFormat();
        EXPECT_EQ(s.get(f, nullptr), E_POINTER);
        EXPECT_EQ(FilledSlots(*this, f), (std::vector<std::wstring>{s.element}));
        CComPtr<IUnknown> first = SlotOf(f, s);
        ASSERT_TRUE(first);
        EXPECT_TRUE(SameObject(SlotOf(f, s), first));

        CComPtr<IUnknown> other;
        ASSERT_EQ(CoCreateInstance(*s.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                   reinterpret_cast<void**>(&other)),
                  S_OK);
        EXPECT_EQ(s.put(f, other), S_OK);
        EXPECT_TRUE(SameObject(SlotOf(f, s), other));
        EXPECT_EQ(s.put(f, nullptr), S_OK);
        EXPECT_TRUE(FilledSlots(*this, f).empty());
        CComPtr<IUnknown> fresh = SlotOf(f, s);
        EXPECT_TRUE(fresh && !SameObject(fresh, other) && !SameObject(fresh, first));
    }
    // Reading the numeric format alone leaves the other six empty.
    CComPtr<ITVOFieldFormat> f = NewFieldFormat();
    CComPtr<ITVONumericFieldFormat> numeric;
    ASSERT_EQ(f->get_NumericFormat(&numeric), S_OK);
    EXPECT_EQ(FilledSlots(*this, f), (std::vector<std::wstring>{L"NumericFormat"}));
    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(SaveInto(f, root), S_OK);
    EXPECT_EQ(ChildNames(root), AllElements());
}

// Without its class a slot's format is not made: the getter answers the creation's code with
// "<its text> - <format's name>" from the field format's file; the slot stays empty.
TEST_F(FieldFormatTest, FailedCreationIsReportedWithTheFormatsName) {
    for (const Slot& s : Slots()) {
        SCOPED_TRACE(s.property);
        CComPtr<ITVOFieldFormat> f = NewFieldFormat();
        Revoke(*s.clsid);
        SetErrorInfo(0, nullptr);
        CComPtr<IUnknown> p;
        const HRESULT hr = s.get(f, &p);
        EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);
        EXPECT_FALSE(p);
        const ErrorReport r = TakeErrorReport();
        ASSERT_TRUE(r.present);
        EXPECT_EQ(r.hr, hr);
        const std::wstring suffix = std::wstring(L" - ") + s.failureName;
        ASSERT_GT(r.description.size(), suffix.size()) << Narrow(r.description);
        EXPECT_EQ(r.description.substr(r.description.size() - suffix.size()), suffix);
        EXPECT_EQ(r.FileTitle(), L"kofieldformat");
        EXPECT_GT(r.line, 0);
        EXPECT_TRUE(FilledSlots(*this, f).empty());
        // Also with a NULL out pointer the creation's code comes first.
        EXPECT_EQ(s.get(f, nullptr), hr);
        SetErrorInfo(0, nullptr);
        // A compare needs every slot; a copy reads only what is held.
        VARIANT_BOOL equal = VARIANT_TRUE;
        EXPECT_EQ(f->Equals(NewFieldFormat(), &equal), hr);
        EXPECT_EQ(f->CopyTo(NewFieldFormat(), VARIANT_TRUE), S_OK);
        const DWORD cookie = Restore(*s.clsid);
        EXPECT_TRUE(SlotOf(f, s));
        CoRevokeClassObject(cookie);
        SetErrorInfo(0, nullptr);
    }
}

// ---------------------------------------------------------------- compare

TEST_F(FieldFormatTest, CompareCreatesTheMissingFormatsOnBothSides) {
    CComPtr<ITVOFieldFormat> a = NewFieldFormat(), b = NewFieldFormat();
    EXPECT_TRUE(Equal<ITVOFieldFormat>(a, b));
    EXPECT_EQ(FilledSlots(*this, a), AllElements());
    EXPECT_EQ(FilledSlots(*this, b), AllElements());

    // A changed numeric format ends the compare there: the four formats after it are not made.
    CComPtr<ITVOFieldFormat> changed = NewFieldFormat(), fresh = NewFieldFormat();
    CComPtr<ITVONumericFieldFormat> numeric;
    ASSERT_EQ(changed->get_NumericFormat(&numeric), S_OK);
    ASSERT_EQ(numeric->put_NDecimalPlaces(4), S_OK);
    EXPECT_FALSE(Equal<ITVOFieldFormat>(changed, fresh));
    const std::vector<std::wstring> reached = {L"CommonFormat", L"DateFormat", L"NumericFormat"};
    EXPECT_EQ(FilledSlots(*this, changed), reached);
    EXPECT_EQ(FilledSlots(*this, fresh), reached);

    // A missing format equals one at its defaults, not one that was changed.
    for (const Slot& s : Slots()) {
        SCOPED_TRACE(s.property);
        CComPtr<ITVOFieldFormat> held = NewFieldFormat(), empty = NewFieldFormat();
        ASSERT_TRUE(SlotOf(held, s));
        EXPECT_TRUE(Equal<ITVOFieldFormat>(empty, held));
    }
    com_test::ExpectCompareRefusesNull(a, b);
}

// ---------------------------------------------------------------- copy

TEST_F(FieldFormatTest, CopyPassesTheSlotsAsHeld) {
    // A source that holds its numeric format alone (a compare would fill every slot, so each
    // copy gets a source of its own).
    auto numericOnly = [](CComPtr<ITVONumericFieldFormat>& numeric) {
        CComPtr<ITVOFieldFormat> f = NewFieldFormat();
        EXPECT_EQ(f->get_NumericFormat(&numeric), S_OK);
        EXPECT_EQ(numeric->put_CurrencySymbol(CComBSTR(L"$")), S_OK);
        return f;
    };
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        SCOPED_TRACE(deep ? "deep" : "shallow");
        CComPtr<ITVONumericFieldFormat> numeric;
        CComPtr<ITVOFieldFormat> source = numericOnly(numeric);
        CComPtr<ITVOFieldFormat> target = FullyPopulated();
        ASSERT_EQ(source->CopyTo(target, deep), S_OK);
        EXPECT_EQ(FilledSlots(*this, target), (std::vector<std::wstring>{L"NumericFormat"}));
        CComPtr<ITVONumericFieldFormat> copied;
        ASSERT_EQ(target->get_NumericFormat(&copied), S_OK);
        EXPECT_EQ(SameObject(copied, numeric), deep == VARIANT_FALSE);
        EXPECT_TRUE(Equal<ITVONumericFieldFormat>(copied, numeric));
        EXPECT_TRUE(Equal<ITVOFieldFormat>(target, source));
    }
    CComPtr<ITVONumericFieldFormat> numeric;
    CComPtr<ITVOFieldFormat> source = numericOnly(numeric);
    CComPtr<ITVOFieldFormat> clone;
    ASSERT_EQ(source->Clone(VARIANT_TRUE, &clone), S_OK);
    EXPECT_EQ(FilledSlots(*this, clone), (std::vector<std::wstring>{L"NumericFormat"}));

    // The deep flag goes down to the typed formats: a deep clone of the field format gives the
    // numeric format a collection of its own, a shallow one shares it.
    CComPtr<ITVONumericFieldFormatConditionFormulas> formulas;
    ASSERT_EQ(numeric->get_ConditionFormulas(&formulas), S_OK);
    ASSERT_EQ(formulas->put_Formula(voNumericFieldFormatConditionFormulaTypeCurrencySymbol, NewFormula(L"\"$\"")), S_OK);
    CComPtr<ITVOFieldFormat> deep;
    ASSERT_EQ(source->Clone(VARIANT_TRUE, &deep), S_OK);
    CComPtr<ITVONumericFieldFormat> deepNumeric;
    ASSERT_EQ(deep->get_NumericFormat(&deepNumeric), S_OK);
    CComPtr<ITVONumericFieldFormatConditionFormulas> deepFormulas;
    ASSERT_EQ(deepNumeric->get_ConditionFormulas(&deepFormulas), S_OK);
    EXPECT_FALSE(SameObject(deepFormulas, formulas));
    EXPECT_EQ(CountOf(deepFormulas), 1);
}

// ---------------------------------------------------------------- persistence

TEST_F(FieldFormatTest, AFullyPopulatedFieldFormatTravelsBothPathsAndAcross) {
    CComPtr<ITVOFieldFormat> source = FullyPopulated();
    EXPECT_EQ(SavedNames(source), AllElements());
    std::vector<std::wstring> opened;
    for (const Slot& s : Slots()) opened.push_back(std::wstring(L"<") + s.element);
    const std::wstring sax = SaxSave(source);
    EXPECT_TRUE(InOrder(sax, opened)) << Narrow(sax);

    CComPtr<ITVOFieldFormat> dom = NewFieldFormat(), viaSax = NewFieldFormat(), middle = NewFieldFormat(),
                             across = NewFieldFormat();
    ASSERT_EQ(DomRoundTrip(source, dom), S_OK);
    ASSERT_EQ(SaxCopy(source, viaSax), S_OK);
    ASSERT_EQ(AcrossCopy(source, middle, across), S_OK);
    for (ITVOFieldFormat* copy : {dom.p, viaSax.p, across.p}) {
        EXPECT_EQ(FilledSlots(*this, copy), AllElements());
        EXPECT_TRUE(Equal<ITVOFieldFormat>(copy, source));
        EXPECT_TRUE(Equal<ITVOFieldFormat>(source, copy));
    }
    EXPECT_EQ(DomText(across), DomText(source));
    EXPECT_EQ(SaxSave(dom), sax);
    EXPECT_FALSE(Equal<ITVOFieldFormat>(source, NewFieldFormat()));
}

// A DOM load empties every slot whose element is missing, null or of another class; a SAX load
// keeps the slots whose element does not arrive.
TEST_F(FieldFormatTest, DomLoadEmptiesMissingSlotsAndSaxLoadKeepsThem) {
    CComPtr<ITVOFieldFormat> numericOnly = NewFieldFormat();
    CComPtr<ITVONumericFieldFormat> numeric;
    ASSERT_EQ(numericOnly->get_NumericFormat(&numeric), S_OK);
    ASSERT_EQ(numeric->put_NDecimalPlaces(7), S_OK);

    CComPtr<ITVOFieldFormat> dom = FullyPopulated();
    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(SaveInto(numericOnly, root, PersistFlagOmitEmpty), S_OK);
    ASSERT_EQ(LoadFrom(dom, Parse(XmlOf(root))), S_OK);
    EXPECT_EQ(FilledSlots(*this, dom), (std::vector<std::wstring>{L"NumericFormat"}));
    EXPECT_TRUE(Equal<ITVOFieldFormat>(dom, numericOnly));

    CComPtr<ITVOFieldFormat> sax = FullyPopulated();
    CComPtr<ITVOCommonFieldFormat> commonBefore;
    ASSERT_EQ(sax->get_CommonFormat(&commonBefore), S_OK);
    ASSERT_EQ(SaxLoad(SaxText(L"FieldFormat", L""), sax), S_OK);
    EXPECT_EQ(FilledSlots(*this, sax), AllElements());
    CComPtr<ITVOCommonFieldFormat> commonAfter;
    ASSERT_EQ(sax->get_CommonFormat(&commonAfter), S_OK);
    EXPECT_TRUE(SameObject(commonAfter, commonBefore));
    EXPECT_TRUE(Equal<ITVOFieldFormat>(sax, FullyPopulated()));

    // An element that holds a format of another class leaves its slot empty on the DOM path and
    // fails the SAX load.
    CComPtr<ITVOFieldFormat> wrong = FullyPopulated();
    ASSERT_EQ(LoadFrom(wrong, Element(L"<NumericFormat xsi:type=\"VireoRuvozov.DateFieldFormat\" version=\"2\"/>"
                                      L"<DateFormat xsi:type=\"VireoRuvozov.DateFieldFormat\" version=\"2\"/>")),
              S_OK);
    EXPECT_EQ(FilledSlots(*this, wrong), (std::vector<std::wstring>{L"DateFormat"}));
    const std::wstring wrongSax =
        SaxText(L"FieldFormat", L"<NumericFormat type=\"VireoRuvozov.DateFieldFormat\" version=\"2\"/>");
    EXPECT_EQ(SaxLoad(wrongSax, NewFieldFormat()), E_NOINTERFACE);
}

TEST_F(FieldFormatTest, ContentReferenceComparesAndClonesTheContent) {
    CComPtr<ITVOFieldFormat> f = FullyPopulated();
    CComPtr<ISPersistXmlContentReference> content;
    ASSERT_EQ(f->QueryInterface(IID_ISPersistXmlContentReference, reinterpret_cast<void**>(&content)), S_OK);
    VARIANT_BOOL same = VARIANT_FALSE;
    EXPECT_EQ(content->IsSameContent(FullyPopulated(), &same), S_OK);
    EXPECT_EQ(same, VARIANT_TRUE);
    EXPECT_EQ(content->IsSameContent(NewFieldFormat(), &same), S_OK);
    EXPECT_EQ(same, VARIANT_FALSE);
    EXPECT_EQ(content->IsSameContent(NewFormat<ITVONumericFieldFormat>(), &same), S_FALSE);
    CComPtr<IUnknown> cloned;
    ASSERT_EQ(content->CloneContent(&cloned), S_OK);
    CComPtr<ITVOFieldFormat> clone;
    ASSERT_EQ(cloned->QueryInterface(IID_ITVOFieldFormat, reinterpret_cast<void**>(&clone)), S_OK);
    EXPECT_FALSE(SameObject(clone, f));
    EXPECT_TRUE(Equal<ITVOFieldFormat>(clone, f));
}

}  // namespace
}  // namespace field_formats_test

namespace field_formats_test {
namespace {

// The DISPIDs of the type library reach the classes' members, the gaps included.
TEST_F(FieldFormatTest, DispatchIdsOfTheEightClasses) {
    const struct {
        const CLSID* clsid;
        const wchar_t* name;
        DISPID id;
    } kCases[] = {
        {&CLSID_FieldFormat, L"CommonFormat", 1},       {&CLSID_FieldFormat, L"DateTimeFormat", 6},
        {&CLSID_FieldFormat, L"StringFormat", 9},       {&CLSID_FieldFormat, L"Clone", 1001},
        {&CLSID_CommonFieldFormat, L"EnableSuppressIfDuplicated", 1},
        {&CLSID_CommonFieldFormat, L"ConditionFormulas", 3},
        {&CLSID_BooleanFieldFormat, L"OutputFormat", 51}, {&CLSID_BooleanFieldFormat, L"ConditionFormulas", 54},
        {&CLSID_NumericFieldFormat, L"NDecimalPlaces", 51}, {&CLSID_NumericFieldFormat, L"DisplayReverseSign", 63},
        {&CLSID_NumericFieldFormat, L"ConditionFormulas", 65},
        {&CLSID_DateFieldFormat, L"DayFormat", 53},     {&CLSID_DateFieldFormat, L"SystemDefaultType", 56},
        {&CLSID_DateFieldFormat, L"ConditionFormulas", 67},
        {&CLSID_TimeFieldFormat, L"TimeBase", 51},      {&CLSID_TimeFieldFormat, L"HourMinuteSeparator", 59},
        {&CLSID_DateTimeFieldFormat, L"DateTimeOrder", 51}, {&CLSID_DateTimeFieldFormat, L"ConditionFormulas", 53},
        {&CLSID_StringFieldFormat, L"IndentAndSpacingFormat", 51}, {&CLSID_StringFieldFormat, L"EnableWordWrap", 56},
        {&CLSID_StringFieldFormat, L"ClassName", 1004},
    };
    for (const auto& k : kCases) {
        CComPtr<IDispatch> d = Create<IDispatch>(*k.clsid);
        ASSERT_TRUE(d);
        DISPID id = -999;
        LPOLESTR names[] = {const_cast<LPOLESTR>(k.name)};
        EXPECT_EQ(d->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK) << Narrow(k.name);
        EXPECT_EQ(id, k.id) << Narrow(k.name);
    }
}

// A late-bound put hands the date-time format any object as its collection; another kind of
// collection is refused and the one held stays.
TEST_F(FieldFormatTest, LateBoundPutOfAnotherCollectionKindLeavesTheDateTimeFormulas) {
    CComPtr<ITVODateTimeFieldFormat> f = NewFormat<ITVODateTimeFieldFormat>();
    CComPtr<ITVODateTimeFieldFormatConditionFormulas> held;
    ASSERT_EQ(f->get_ConditionFormulas(&held), S_OK);
    CComPtr<IDispatch> other = Create<IDispatch>(CLSID_TimeFieldFormatConditionFormulas);
    CComVariant value(other);
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&value, &named, 1, 1};
    ATL::CComQIPtr<IDispatch> d(f);
    EXPECT_TRUE(FAILED(d->Invoke(53, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr)));
    CComPtr<ITVODateTimeFieldFormatConditionFormulas> after;
    ASSERT_EQ(f->get_ConditionFormulas(&after), S_OK);
    EXPECT_EQ(after, held);
}

}  // namespace
}  // namespace field_formats_test
