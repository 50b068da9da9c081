// The tests of the field format and its seven typed formats load the module, put these classes,
// their condition-formula collections and the indent-and-spacing format in place for COM, and
// persist them through a context whose factory creates them by class name. Error information
// comes from the extended error object, so that its file and line can be read.
//
// Each typed format has a FieldFormatTraits<I> that the shared typed tests read: its classes, its
// element order, and one change per member away from the defaults.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "atl/atl.h"
#include "com_test_helpers.h"
#include "field_format_classes.h"
#include "object_formats_test_support.h"
#include "persisting_module_test.h"
#include "platform/com.h"
#include "platform/errorinfo.h"
#include "tabulon.h"
#include "xml_test_helpers.h"

namespace field_formats_test {

using ATL::CComBSTR;
using ATL::CComPtr;
using ATL::CComVariant;

using com_test::Equal;
using com_test::ErrorReport;
using com_test::SameObject;
using com_test::TakeBstr;
using com_test::TakeErrorReport;
using xml_test::ChildNames;
using xml_test::Children;
using xml_test::ChildText;
using xml_test::NewRoot;
using xml_test::Parse;
using xml_test::SaxSave;
using xml_test::SupportedIIDs;
using xml_test::VersionOf;
using xml_test::XmlOf;

using object_formats_test::InOrder;
using object_formats_test::Narrow;
using object_formats_test::Text;

// Whether every piece stands in text, each after the one before.
inline bool InOrder(const std::wstring& text, const std::vector<std::wstring>& pieces) {
    size_t at = 0;
    for (const std::wstring& piece : pieces) {
        // The search resumes where the previous piece was found, so a piece that stands only
        // before that place fails: in "a b" the pieces b, a give false, since the search for a
        // starts at index 2. An empty list of pieces gives true.
        at = text.find(piece, at);
        if (at == std::wstring::npos) return false;
    }
    return true;
}

// Fixture for the format tests. The base loads the module and persists objects; this class adds
// the list of classes, the error class and helpers that carry an object along the DOM path, the
// SAX path or both. The helpers return text, names or an HRESULT, so that a test can compare two
// objects or two saved forms.
class FieldFormatsTest : public PersistingModuleTest {
public:
    // A DOM element of the saved form around body, for loads.
    static CComPtr<IXMLDOMElement> Element(const std::wstring& body) {
        // The root declares the xsi prefix, so body may use xsi attributes without declaring them;
        // with the prefix undeclared, a namespace-aware parser would reject such a body.
        return Parse(L"<Root xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" version=\"2\">" + body +
                     L"</Root>");
    }
    // A SAX text of an object of the coclass around body, for loads.
    static std::wstring SaxText(const wchar_t* coclass, const std::wstring& body) {
        // The joined name is a temporary that lives until the end of the full expression, so the
        // pointer from c_str() stays valid throughout the call.
        return xml_test::SaxDocument((std::wstring(L"VireoRuvozov.") + coclass).c_str(), body);
    }
    // The HRESULT is that of the load into target; the save hands over its text directly.
    HRESULT SaxCopy(IUnknown* source, IUnknown* target) { return SaxLoad(SaxSave(source), target); }
    // Saved along the DOM path, loaded into a new object, saved along the SAX path and loaded
    // into target.
    HRESULT AcrossCopy(IUnknown* source, IUnknown* middle, IUnknown* target) {
        // The middle object carries the state from one path to the other, so a member that either
        // path loses or alters shows up in target. When the DOM trip fails, its error is returned
        // and target is not touched.
        HRESULT hr = DomRoundTrip(source, middle);
        return FAILED(hr) ? hr : SaxCopy(middle, target);
    }
    // The object's DOM text, saved with flags.
    std::wstring DomText(IUnknown* object, ULONG flags = 0) {
        // Each call saves into a fresh root, so nothing from an earlier save can mix in. A failed
        // save is reported but does not end the function: the text of whatever the root then holds
        // is still returned.
        CComPtr<IXMLDOMElement> root = NewRoot();
        EXPECT_EQ(SaveInto(object, root, flags), S_OK);
        return XmlOf(root);
    }
    // The names of the elements that the object's DOM save writes.
    std::vector<std::wstring> SavedNames(IUnknown* object, ULONG flags = 0) {
        // The names come in document order and can be compared directly with the Order() of the
        // format's traits, which lists element names and not property names.
        CComPtr<IXMLDOMElement> root = NewRoot();
        EXPECT_EQ(SaveInto(object, root, flags), S_OK);
        return ChildNames(root);
    }

protected:
    // This list and the named one below come from the same helper namespace; a further format
    // class has to be entered there before tests on this fixture can create it or load it by name.
    std::vector<const CLSID*> Classes() const override { return field_format_classes::Classes(); }
    std::vector<NamedClass> NamedClasses() const override { return field_format_classes::Named(); }

    void SetUp() override {
        PersistingModuleTest::SetUp();
        // A fatal assertion in the base returns only from the base's own SetUp, so the check is
        // needed to stop here too; otherwise the error class would be registered on a fixture that
        // is only half set up.
        if (HasFatalFailure()) return;
        ASSERT_EQ(m_errorClass.Register(), S_OK);
    }
    void TearDown() override {
        // Drops the error object that the thread may still hold, so that it neither outlives the
        // error class and the module nor shows up in the next test. The steps then undo SetUp in
        // reverse order, with the base last.
        SetErrorInfo(0, nullptr);
        m_errorClass.Revoke();
        PersistingModuleTest::TearDown();
    }

    // Puts a class object back that Revoke took away; answers its cookie.
    DWORD Restore(REFCLSID clsid) {
        // The factory is asked of the module's own export and not of COM, because after a revoke
        // COM no longer has the class object to hand out.
        auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(Module(), "DllGetClassObject"));
        CComPtr<IUnknown> factory;
        EXPECT_EQ(getClassObject(clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)), S_OK);
        DWORD cookie = 0;
        // Multiple use lets this one registration serve any number of creations until it is
        // revoked. The cookie stays 0 if the registration fails; otherwise the caller owns it and
        // needs it for CoRevokeClassObject.
        EXPECT_EQ(CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
        return cookie;
    }

private:
    // The test framework builds a new fixture for each test, so this registration is never shared
    // between tests.
    com_test::ExtendedErrorClassRegistration m_errorClass;
};

// The same with the module registered, for creation by ProgID.
class RegisteredFieldFormatsTest : public FieldFormatsTest {
protected:
    void SetUp() override {
        FieldFormatsTest::SetUp();
        if (HasFatalFailure()) return;
        // Runs after the base SetUp because the export can be called only once the module is
        // loaded.
        ASSERT_EQ(ModuleFunction("DllRegisterServer")(), S_OK);
    }
    void TearDown() override {
        // A non-fatal check, so that a failed unregistration is reported and the base still tears
        // down. Unregistering comes first, while the module is still loaded.
        EXPECT_EQ(ModuleFunction("DllUnregisterServer")(), S_OK);
        FieldFormatsTest::TearDown();
    }
};

using object_formats_test::CountOf;
using object_formats_test::NewFormula;

// One change of one member away from its default, through the setter.
template <class I>
struct MemberChange {
    // The property name, used in failure messages. It can differ from the element name in Order():
    // the property EnableUseLeadZero is saved as UseLeadZero.
    const char* member;
    // Returns the setter's HRESULT, so the caller decides how a refused value is reported.
    std::function<HRESULT(I*)> apply;
};

// Declared without a definition: a typed test on an interface that has no specialization fails to
// compile instead of running with empty traits.
template <class I>
struct FieldFormatTraits;

// The traits of a format with a condition-formula collection.
template <class I, class C, class K, const CLSID* CollectionClass>
struct WithConditionFormulas {
    using Formulas = C;
    using FormulaKind = K;
    // The CLSID is held by address, as a template argument must be here; tests dereference it to
    // create a collection of their own. The two member pointers below let generic code get and put
    // the collection without naming the format's interface.
    static constexpr const CLSID* formulasClass = CollectionClass;
    static constexpr auto getFormulas = &I::get_ConditionFormulas;
    static constexpr auto putFormulas = &I::put_ConditionFormulas;
};

// The traits of the common format. Its second property is called EnableSystemDefault while its
// element is UseSystemDefault, so the change and the order use different names for the same
// member.
template <>
struct FieldFormatTraits<ITVOCommonFieldFormat>
    : WithConditionFormulas<ITVOCommonFieldFormat, ITVOCommonFieldFormatConditionFormulas,
                            VoCommonFieldFormatConditionFormulaTypeEnum, &CLSID_CommonFieldFormatConditionFormulas> {
    using I = ITVOCommonFieldFormat;
    static constexpr const CLSID* clsid = &CLSID_CommonFieldFormat;
    static constexpr const wchar_t* coclass = L"CommonFieldFormat";
    // Whether the class supports error information. The numeric and time format classes are
    // declared without it, and their traits say false.
    static constexpr bool errorInfo = true;
    // One kind from this format's own enumeration, kept as a LONG so that the shared tests can
    // handle the kinds of all formats alike.
    static constexpr LONG formulaKind = voCommonFieldFormatConditionFormulaTypeUseSystemDefault;
    static std::vector<std::wstring> Order() { return {L"SuppressIfDuplicated", L"UseSystemDefault", L"ConditionFormulas"}; }
    static std::vector<MemberChange<I>> Changes() {
        return {{"EnableSuppressIfDuplicated", [](I* f) { return f->put_EnableSuppressIfDuplicated(VARIANT_TRUE); }},
                {"EnableSystemDefault", [](I* f) { return f->put_EnableSystemDefault(VARIANT_FALSE); }}};
    }
};

template <>
struct FieldFormatTraits<ITVOBooleanFieldFormat>
    : WithConditionFormulas<ITVOBooleanFieldFormat, ITVOBooleanFieldFormatConditionFormulas,
                            VoBooleanFieldFormatConditionFormulaTypeEnum, &CLSID_BooleanFieldFormatConditionFormulas> {
    using I = ITVOBooleanFieldFormat;
    static constexpr const CLSID* clsid = &CLSID_BooleanFieldFormat;
    static constexpr const wchar_t* coclass = L"BooleanFieldFormat";
    static constexpr bool errorInfo = false;
    static constexpr LONG formulaKind = voBooleanFieldFormatConditionFormulaTypeOutputFormat;
    static std::vector<std::wstring> Order() { return {L"OutputFormat", L"ConditionFormulas"}; }
    static std::vector<MemberChange<I>> Changes() {
        // The format has a single property of its own, so one change is enough; the formulas are
        // not among the changes.
        return {{"OutputFormat", [](I* f) { return f->put_OutputFormat(voBooleanOutputFormatYOrN); }}};
    }
};

template <>
struct FieldFormatTraits<ITVONumericFieldFormat>
    : WithConditionFormulas<ITVONumericFieldFormat, ITVONumericFieldFormatConditionFormulas,
                            VoNumericFieldFormatConditionFormulaTypeEnum, &CLSID_NumericFieldFormatConditionFormulas> {
    using I = ITVONumericFieldFormat;
    static constexpr const CLSID* clsid = &CLSID_NumericFieldFormat;
    static constexpr const wchar_t* coclass = L"NumericFieldFormat";
    static constexpr bool errorInfo = false;
    static constexpr LONG formulaKind = voNumericFieldFormatConditionFormulaTypeCurrencySymbol;
    // This must follow the member table of the numeric format class, which sets the order of the
    // saved elements. There are fifteen names: the fourteen members changed below and the formulas
    // at the end.
    static std::vector<std::wstring> Order() {
        return {L"CurrencySymbolFormat", L"RoundingFormat", L"NegativeFormat",   L"NDecimalPlaces",
                L"UseLeadZero",          L"SuppressIfZero", L"ThousandsSeparator", L"ThousandSymbol",
                L"DecimalSymbol",        L"CurrencySymbol", L"OneCurrencySymbolPerPage", L"DisplayReverseSign",
                L"ZeroValueString",      L"CurrencyPosition", L"ConditionFormulas"};
    }
    // Each value has to differ from the default and be accepted by its setter. The decimal places
    // go from 2 to 0, the lower end of the allowed 0 to 10, and the thousands separator is
    // switched off because it starts on. The currency symbol ends in a space, which a round trip
    // has to keep.
    static std::vector<MemberChange<I>> Changes() {
        return {
            {"CurrencySymbolFormat", [](I* f) { return f->put_CurrencySymbolFormat(voCurrencySymbolTypeFloatingSymbol); }},
            {"RoundingFormat", [](I* f) { return f->put_RoundingFormat(voRoundingTypeRoundToThousand); }},
            {"NegativeFormat", [](I* f) { return f->put_NegativeFormat(voNegativeTypeBracketed); }},
            {"NDecimalPlaces", [](I* f) { return f->put_NDecimalPlaces(0); }},
            {"EnableUseLeadZero", [](I* f) { return f->put_EnableUseLeadZero(VARIANT_TRUE); }},
            {"EnableSuppressIfZero", [](I* f) { return f->put_EnableSuppressIfZero(VARIANT_TRUE); }},
            {"ThousandsSeparator", [](I* f) { return f->put_ThousandsSeparator(VARIANT_FALSE); }},
            {"ThousandSymbol", [](I* f) { return f->put_ThousandSymbol(CComBSTR(L".")); }},
            {"DecimalSymbol", [](I* f) { return f->put_DecimalSymbol(CComBSTR(L",")); }},
            {"CurrencySymbol", [](I* f) { return f->put_CurrencySymbol(CComBSTR(L"EUR ")); }},
            {"OneCurrencySymbolPerPage", [](I* f) { return f->put_OneCurrencySymbolPerPage(VARIANT_TRUE); }},
            {"DisplayReverseSign", [](I* f) { return f->put_DisplayReverseSign(VARIANT_TRUE); }},
            {"ZeroValueString", [](I* f) { return f->put_ZeroValueString(CComBSTR(L"-")); }},
            {"CurrencyPosition",
             [](I* f) { return f->put_CurrencyPosition(voCurrencyPositionFormatTrailingCurrencyOutsideNegative); }},
        };
    }
};

template <>
struct FieldFormatTraits<ITVODateFieldFormat>
    : WithConditionFormulas<ITVODateFieldFormat, ITVODateFieldFormatConditionFormulas,
                            VoDateFieldFormatConditionFormulaTypeEnum, &CLSID_DateFieldFormatConditionFormulas> {
    using I = ITVODateFieldFormat;
    static constexpr const CLSID* clsid = &CLSID_DateFieldFormat;
    static constexpr const wchar_t* coclass = L"DateFieldFormat";
    static constexpr bool errorInfo = false;
    static constexpr LONG formulaKind = voDateFieldFormatConditionFormulaTypeDateOrder;
    // Nine enumerations come first, then the five separators and the formulas. Tests compare
    // positions as well as names, so a moved element needs a change here.
    static std::vector<std::wstring> Order() {
        return {L"YearFormat",          L"MonthFormat",        L"DayFormat",           L"SystemDefaultType",
                L"DateOrder",           L"DayOfWeekType",      L"DayOfWeekPosition",   L"EraType",
                L"CalendarType",        L"DayOfWeekSeparator", L"DateFirstSeparator",  L"DateSecondSeparator",
                L"DatePrefixSeparator", L"DateSuffixSeparator", L"ConditionFormulas"};
    }
    // The five separators get five different texts, so that two members exchanged while saving,
    // loading or copying are noticed; equal texts would hide it.
    static std::vector<MemberChange<I>> Changes() {
        return {
            {"YearFormat", [](I* f) { return f->put_YearFormat(voYearFormatLongYear); }},
            {"MonthFormat", [](I* f) { return f->put_MonthFormat(voMonthFormatLongMonth); }},
            {"DayFormat", [](I* f) { return f->put_DayFormat(voDayFormatNumericDay); }},
            {"SystemDefaultType", [](I* f) { return f->put_SystemDefaultType(voDateSystemDefaultTypeNotUsingDefaults); }},
            {"DateOrder", [](I* f) { return f->put_DateOrder(voDateOrderDayMonthYear); }},
            {"DayOfWeekType", [](I* f) { return f->put_DayOfWeekType(voDayOfWeekTypeLong); }},
            {"DayOfWeekPosition", [](I* f) { return f->put_DayOfWeekPosition(voDayOfWeekPositionTrailing); }},
            {"EraType", [](I* f) { return f->put_EraType(voDateEraTypeLongEra); }},
            {"CalendarType", [](I* f) { return f->put_CalendarType(voDateCalendarTypeHebrewCalendar); }},
            {"DayOfWeekSeparator", [](I* f) { return f->put_DayOfWeekSeparator(CComBSTR(L", ")); }},
            {"DateFirstSeparator", [](I* f) { return f->put_DateFirstSeparator(CComBSTR(L".")); }},
            {"DateSecondSeparator", [](I* f) { return f->put_DateSecondSeparator(CComBSTR(L"-")); }},
            {"DatePrefixSeparator", [](I* f) { return f->put_DatePrefixSeparator(CComBSTR(L"[")); }},
            {"DateSuffixSeparator", [](I* f) { return f->put_DateSuffixSeparator(CComBSTR(L"]")); }},
        };
    }
};

template <>
struct FieldFormatTraits<ITVOTimeFieldFormat>
    : WithConditionFormulas<ITVOTimeFieldFormat, ITVOTimeFieldFormatConditionFormulas,
                            VoTimeFieldFormatConditionFormulaTypeEnum, &CLSID_TimeFieldFormatConditionFormulas> {
    using I = ITVOTimeFieldFormat;
    static constexpr const CLSID* clsid = &CLSID_TimeFieldFormat;
    static constexpr const wchar_t* coclass = L"TimeFieldFormat";
    static constexpr bool errorInfo = false;
    static constexpr LONG formulaKind = voTimeFieldFormatConditionFormulaTypeAMString;
    // The order of the time format's member table: four strings, five enumerations, then the
    // formulas.
    static std::vector<std::wstring> Order() {
        return {L"HourMinuteSeparator", L"MinuteSecondSeparator", L"AMString",   L"PMString",
                L"SecondFormat",        L"MinuteFormat",          L"HourFormat", L"AMPMFormat",
                L"TimeBase",            L"ConditionFormulas"};
    }
    // Both time separators start as a colon, so they are changed to different letters; a mix-up of
    // the two then shows. The AM and PM texts lose the leading space that their defaults have, and
    // the base goes from 12 to 24 hours.
    static std::vector<MemberChange<I>> Changes() {
        return {
            {"HourMinuteSeparator", [](I* f) { return f->put_HourMinuteSeparator(CComBSTR(L"h")); }},
            {"MinuteSecondSeparator", [](I* f) { return f->put_MinuteSecondSeparator(CComBSTR(L"m")); }},
            {"AMString", [](I* f) { return f->put_AMString(CComBSTR(L"am")); }},
            {"PMString", [](I* f) { return f->put_PMString(CComBSTR(L"pm")); }},
            {"SecondFormat", [](I* f) { return f->put_SecondFormat(voSecondFormatNoSecond); }},
            {"MinuteFormat", [](I* f) { return f->put_MinuteFormat(voMinuteFormatNoLeadingZeroNumericMinute); }},
            {"HourFormat", [](I* f) { return f->put_HourFormat(voHourFormatNoLeadingZeroNumericHour); }},
            {"AMPMFormat", [](I* f) { return f->put_AMPMFormat(voAMPMFormatBefore); }},
            {"TimeBase", [](I* f) { return f->put_TimeBase(voTimeBase24Hour); }},
        };
    }
};

template <>
struct FieldFormatTraits<ITVODateTimeFieldFormat>
    : WithConditionFormulas<ITVODateTimeFieldFormat, ITVODateTimeFieldFormatConditionFormulas,
                            VoDateTimeFieldFormatConditionFormulaTypeEnum, &CLSID_DateTimeFieldFormatConditionFormulas> {
    using I = ITVODateTimeFieldFormat;
    static constexpr const CLSID* clsid = &CLSID_DateTimeFieldFormat;
    static constexpr const wchar_t* coclass = L"DateTimeFieldFormat";
    static constexpr bool errorInfo = false;
    static constexpr LONG formulaKind = voDateTimeFieldFormatConditionFormulaTypeDateTimeSeparator;
    static std::vector<std::wstring> Order() { return {L"DateTimeSeparator", L"DateTimeOrder", L"ConditionFormulas"}; }
    // The separator has a space on both sides of its word, so a path that trims text would give a
    // different value.
    static std::vector<MemberChange<I>> Changes() {
        return {{"DateTimeSeparator", [](I* f) { return f->put_DateTimeSeparator(CComBSTR(L" at ")); }},
                {"DateTimeOrder", [](I* f) { return f->put_DateTimeOrder(voDateTimeOrderTimeThenDate); }}};
    }
};

// The string format has no formulas; its child is the indent-and-spacing format.
template <>
struct FieldFormatTraits<ITVOStringFieldFormat> {
    using I = ITVOStringFieldFormat;
    // These traits do not derive from WithConditionFormulas and so have no formula members. A
    // shared test that reads formulaKind or formulasClass cannot be instantiated for the string
    // format.
    static constexpr const CLSID* clsid = &CLSID_StringFieldFormat;
    static constexpr const wchar_t* coclass = L"StringFieldFormat";
    static constexpr bool errorInfo = true;
    // The child format is saved in the middle, between the text format and the reading order, and
    // not at the end where the other formats have their formulas.
    static std::vector<std::wstring> Order() {
        return {L"MaxNumberOfLines", L"CharacterSpacing", L"TextFormat", L"IndentAndSpacingFormat", L"ReadingOrder",
                L"EnableWordWrap"};
    }
    static std::vector<MemberChange<I>> Changes() {
        return {
            {"MaxNumberOfLines", [](I* f) { return f->put_MaxNumberOfLines(3); }},
            {"CharacterSpacing", [](I* f) { return f->put_CharacterSpacing(120); }},
            {"TextFormat", [](I* f) { return f->put_TextFormat(voTextFormatHTMLText); }},
            {"IndentAndSpacingFormat",
             [](I* f) {
                 // The parent's own putter is not used here: the change is made on the child that
                 // the getter returns, so it counts as a change of the parent only if that child
                 // is the one the parent holds. The smart pointer releases the reference when the
                 // lambda ends.
                 CComPtr<ITVOIndentAndSpacingFormat> child;
                 HRESULT hr = f->get_IndentAndSpacingFormat(&child);
                 return FAILED(hr) ? hr : child->put_LeftIndent(360);
             }},
            {"ReadingOrder", [](I* f) { return f->put_ReadingOrder(voReadingOrderRightToLeft); }},
            {"EnableWordWrap", [](I* f) { return f->put_EnableWordWrap(VARIANT_FALSE); }},
        };
    }
};

// A new format of I.
template <class I>
CComPtr<I> NewFormat() {
    // The CLSID is looked up through the traits, so the interface alone selects the class.
    return LoadedModuleTest::Create<I>(*FieldFormatTraits<I>::clsid);
}

// A format of I with every change applied.
template <class I>
CComPtr<I> Populated() {
    CComPtr<I> f = NewFormat<I>();
    // A creation that failed is returned as null before any setter is called through it; callers
    // have to test the result before use.
    if (!f) return f;
    // A refused change is reported with its member's name and the loop goes on, so one run shows
    // every setter that fails. The formulas keep their initial state, since no list of changes
    // touches them.
    for (const auto& change : FieldFormatTraits<I>::Changes()) EXPECT_EQ(change.apply(f), S_OK) << change.member;
    return f;
}

}  // namespace field_formats_test
