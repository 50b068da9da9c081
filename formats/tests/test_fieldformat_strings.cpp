// The string properties of the numeric, date, time and date-time formats: stored up to the first
// NUL, NULL and the empty string told apart by the getters but equal to every compare, and a
// getter whose copy cannot be allocated answers E_OUTOFMEMORY with NULL.
//
// The allocation failure comes from this test program's own SysAllocStringLen, which stands in
// front of the platform's for the whole process (the module's calls included) and fails the
// allocations it is told to, forwarding every other one.
#include <dlfcn.h>

#include <atomic>

#include "fieldformats_test_support.h"

namespace {
std::atomic<int> g_failingAllocations{0};
}  // namespace

STDAPI_(BSTR) SysAllocStringLen(const OLECHAR* text, UINT length) {
    using Real = BSTR (*)(const OLECHAR*, UINT);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "SysAllocStringLen"));
    if (g_failingAllocations.load() > 0) {
        --g_failingAllocations;
        return nullptr;
    }
    return real(text, length);
}

namespace field_formats_test {
namespace {

using FieldFormatStringsTest = FieldFormatsTest;

// One string property of one class, over IUnknown.
struct StringProperty {
    const char* name;
    const CLSID* clsid;
    const wchar_t* defaultText;  // nullptr: NULL by default
    std::function<HRESULT(IUnknown*, BSTR*)> get;
    std::function<HRESULT(IUnknown*, BSTR)> put;
    std::function<bool(IUnknown*, IUnknown*)> equal;
};

template <class I>
StringProperty Property(const char* name, const wchar_t* defaultText, HRESULT (STDMETHODCALLTYPE I::*get)(BSTR*),
                        HRESULT (STDMETHODCALLTYPE I::*put)(BSTR)) {
    auto typed = [](IUnknown* o) {
        CComPtr<I> p;
        EXPECT_EQ(o->QueryInterface(::uuidof<I>(), reinterpret_cast<void**>(&p)), S_OK);
        return p;
    };
    return {name,
            FieldFormatTraits<I>::clsid,
            defaultText,
            [=](IUnknown* o, BSTR* out) { return (typed(o)->*get)(out); },
            [=](IUnknown* o, BSTR value) { return (typed(o)->*put)(value); },
            [=](IUnknown* a, IUnknown* b) { return Equal<I>(typed(a), typed(b)); }};
}

const std::vector<StringProperty>& Properties() {
    using N = ITVONumericFieldFormat;
    using D = ITVODateFieldFormat;
    using T = ITVOTimeFieldFormat;
    using DT = ITVODateTimeFieldFormat;
    static const std::vector<StringProperty> properties = {
        Property<N>("ThousandSymbol", nullptr, &N::get_ThousandSymbol, &N::put_ThousandSymbol),
        Property<N>("DecimalSymbol", nullptr, &N::get_DecimalSymbol, &N::put_DecimalSymbol),
        Property<N>("CurrencySymbol", nullptr, &N::get_CurrencySymbol, &N::put_CurrencySymbol),
        Property<N>("ZeroValueString", nullptr, &N::get_ZeroValueString, &N::put_ZeroValueString),
        Property<D>("DayOfWeekSeparator", nullptr, &D::get_DayOfWeekSeparator, &D::put_DayOfWeekSeparator),
        Property<D>("DateFirstSeparator", L"/", &D::get_DateFirstSeparator, &D::put_DateFirstSeparator),
        Property<D>("DateSecondSeparator", L"/", &D::get_DateSecondSeparator, &D::put_DateSecondSeparator),
        Property<D>("DatePrefixSeparator", nullptr, &D::get_DatePrefixSeparator, &D::put_DatePrefixSeparator),
        Property<D>("DateSuffixSeparator", nullptr, &D::get_DateSuffixSeparator, &D::put_DateSuffixSeparator),
        Property<T>("HourMinuteSeparator", L":", &T::get_HourMinuteSeparator, &T::put_HourMinuteSeparator),
        Property<T>("MinuteSecondSeparator", L":", &T::get_MinuteSecondSeparator, &T::put_MinuteSecondSeparator),
        Property<T>("AMString", L" AM", &T::get_AMString, &T::put_AMString),
        Property<T>("PMString", L" PM", &T::get_PMString, &T::put_PMString),
        Property<DT>("DateTimeSeparator", L"  ", &DT::get_DateTimeSeparator, &DT::put_DateTimeSeparator),
    };
    return properties;
}

CComPtr<IUnknown> NewObject(const StringProperty& p) { return LoadedModuleTest::Create<IUnknown>(*p.clsid); }

std::wstring Read(const StringProperty& p, IUnknown* o) {
    BSTR b = nullptr;
    EXPECT_EQ(p.get(o, &b), S_OK) << p.name;
    return Text(TakeBstr(b));
}

TEST_F(FieldFormatStringsTest, DefaultsSettersAndTheCompareOfNullAndEmpty) {
    for (const StringProperty& p : Properties()) {
        SCOPED_TRACE(p.name);
        CComPtr<IUnknown> o = NewObject(p);
        EXPECT_EQ(Read(p, o), p.defaultText ? std::wstring(p.defaultText) : L"(null)");
        EXPECT_EQ(p.get(o, nullptr), E_POINTER);

        // Stored up to the first NUL; the held pointer given back changes nothing.
        CComBSTR withNul(5, L"ab\0cd");
        EXPECT_EQ(p.put(o, withNul), S_OK);
        EXPECT_EQ(Read(p, o), L"ab");

        // NULL and empty differ to the getter and are equal to the compare; a NULL one is left
        // out when empty values are omitted and a DOM load of that text gives the empty string.
        CComPtr<IUnknown> null = NewObject(p), empty = NewObject(p);
        EXPECT_EQ(p.put(null, nullptr), S_OK);
        EXPECT_EQ(p.put(empty, CComBSTR(L"")), S_OK);
        EXPECT_EQ(Read(p, null), L"(null)");
        EXPECT_EQ(Read(p, empty), L"");
        EXPECT_TRUE(p.equal(null, empty));
        EXPECT_TRUE(p.equal(empty, null));
        EXPECT_FALSE(p.equal(null, o));
        CComPtr<IUnknown> reloaded = NewObject(p);
        CComPtr<IXMLDOMElement> root = NewRoot();
        ASSERT_EQ(SaveInto(null, root, PersistFlagOmitEmpty), S_OK);
        ASSERT_EQ(LoadFrom(reloaded, Parse(XmlOf(root))), S_OK);
        EXPECT_EQ(Read(p, reloaded), L"");
        // Without the flag a NULL string is saved as nil, which a DOM load gives back as NULL.
        CComPtr<IUnknown> nil = NewObject(p);
        ASSERT_EQ(DomRoundTrip(null, nil), S_OK);
        EXPECT_EQ(Read(p, nil), L"(null)");

        // Case and blanks count.
        CComPtr<IUnknown> upper = NewObject(p), lower = NewObject(p);
        EXPECT_EQ(p.put(upper, CComBSTR(L"X ")), S_OK);
        EXPECT_EQ(p.put(lower, CComBSTR(L"x ")), S_OK);
        EXPECT_FALSE(p.equal(upper, lower));
    }
}

// A getter whose copy cannot be allocated answers E_OUTOFMEMORY with NULL and leaves the property
// as it was; a NULL property needs no copy.
TEST_F(FieldFormatStringsTest, GetterThatCannotAllocateAnswersOutOfMemory) {
    for (const StringProperty& p : Properties()) {
        SCOPED_TRACE(p.name);
        CComPtr<IUnknown> o = NewObject(p);
        ASSERT_EQ(p.put(o, CComBSTR(L"held")), S_OK);
        BSTR out = reinterpret_cast<BSTR>(&out);  // any stale value
        g_failingAllocations = 1;
        const HRESULT hr = p.get(o, &out);
        const int unused = g_failingAllocations.exchange(0);
        ASSERT_EQ(unused, 0) << "the getter made no allocation";
        EXPECT_EQ(hr, E_OUTOFMEMORY);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(Read(p, o), L"held");

        ASSERT_EQ(p.put(o, nullptr), S_OK);
        out = reinterpret_cast<BSTR>(&out);
        g_failingAllocations = 1;
        EXPECT_EQ(p.get(o, &out), S_OK);
        g_failingAllocations = 0;
        EXPECT_EQ(out, nullptr);
    }
}

// A setter whose copy cannot be allocated answers E_OUTOFMEMORY and keeps the value it held.
TEST_F(FieldFormatStringsTest, SetterThatCannotAllocateKeepsTheOldValue) {
    for (const StringProperty& p : Properties()) {
        SCOPED_TRACE(p.name);
        CComPtr<IUnknown> o = NewObject(p);
        CComBSTR value(L"new");
        g_failingAllocations = 1;
        const HRESULT hr = p.put(o, value);
        g_failingAllocations = 0;
        EXPECT_EQ(hr, E_OUTOFMEMORY);
        EXPECT_EQ(Read(p, o), p.defaultText ? std::wstring(p.defaultText) : L"(null)");
    }
}

}  // namespace
}  // namespace field_formats_test
