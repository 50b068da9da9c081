/*
 * Tests the locale-aware parsers for numbers and dates and the VARIANT helpers built around them:
 * text to a typed value, following references, conversion to LONG and double, and equality. Most
 * tests walk a table of cases and compare the result code, the value and the assertions raised.
 * AssertCapture collects those assertions as expression texts, so an expected one is part of the
 * result and an unexpected one fails the test. Outputs start at 99 or 777, which shows whether a
 * call left them untouched. The resource collection, the word identifiers and the trace sink are
 * shared settings, so tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "assert_capture.h"
#include "itvoobject.h"
#include "koformat_x.h"
#include "norlib500/sresmanager.h"
#include "norlib500/strace.h"
#include "variantutil_x.h"

namespace {

using Asserts = std::vector<std::string>;

VARIANT i4(LONG v) {
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_I4;
    x.lVal = v;
    return x;
}

VARIANT r8(double v) {
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_R8;
    x.dblVal = v;
    return x;
}

// Fills the value from a raw bit pattern, so a case can state exactly what is stored. Narrower
// members read the low bytes: typed(VT_I1, 0xFB) is 251 - 256 = -5.
VARIANT typed(VARTYPE vt, uint64_t bits) {
    VARIANT x;
    VariantInit(&x);
    x.ullVal = bits;
    x.vt = vt;
    return x;
}

VARIANT dec(const wchar_t* text) {
    VARIANT x;
    DECIMAL d{};
    EXPECT_EQ(VarDecFromStr(text, LCID_EN_GB, 0, &d), S_OK);
    x.decVal = d;
    // The type has to be set last. A DECIMAL covers the whole VARIANT, and its reserved first
    // field lies over vt, so assigning decVal afterwards would overwrite the type.
    x.vt = VT_DECIMAL;
    return x;
}

// Owns a VARIANT holding a string.
struct Text {
    // Case tables copy this VARIANT bit by bit and so share its string. The Text must outlive the
    // table, and the copies must not be cleared.
    VARIANT v;
    explicit Text(const wchar_t* s) {
        VariantInit(&v);
        v.vt = VT_BSTR;
        // NULL gives a VT_BSTR with a null pointer, which the tests tell apart from an empty
        // string.
        v.bstrVal = s ? SysAllocString(s) : nullptr;
    }
    ~Text() { VariantClear(&v); }
};

// A class of the object model as far as comparison sees it: equal when the `key`s match.
class ModelObject : public ITVOObject {
public:
    // Passing a failure code makes Equals fail, to show how comparison treats an object that
    // cannot answer.
    explicit ModelObject(int key, HRESULT failure = S_OK) : key(key), failure(failure) {}
    virtual ~ModelObject() = default;
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_ITVOObject) {
            *ppv = static_cast<ITVOObject*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++refs); }
    // Nothing is deleted at zero, because the tests keep these objects on the stack. The count
    // only shows whether references were given back.
    STDMETHODIMP_(ULONG) Release() override { return ULONG(--refs); }
    STDMETHODIMP Clone(VARIANT_BOOL, ITVOObject**) override { return E_NOTIMPL; }
    STDMETHODIMP CopyTo(ITVOObject*, VARIANT_BOOL) override { return E_NOTIMPL; }
    // The cast is unchecked, so other must be a ModelObject. On failure *equal is not written, and
    // a caller has to look at the result code first.
    STDMETHODIMP Equals(ITVOObject* other, VARIANT_BOOL* equal) override {
        if (failure) return failure;
        *equal = static_cast<ModelObject*>(other)->key == key ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    int key;
    HRESULT failure;
    // Starts at one for the test's own reference, so a balanced call leaves it at one again.
    int refs = 1;
};

// A COM object without ITVOObject; `face` is a second interface pointer of the same object.
class PlainObject : public IUnknown {
public:
    virtual ~PlainObject() = default;
    // Forwards QueryInterface to the owner, so asking either pointer for IUnknown gives the same
    // address. That is how COM defines identity, while the two raw pointers differ.
    struct Face : IUnknown {
        PlainObject* owner;
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return owner->QueryInterface(riid, ppv); }
        STDMETHODIMP_(ULONG) AddRef() override { return owner->AddRef(); }
        STDMETHODIMP_(ULONG) Release() override { return owner->Release(); }
        virtual ~Face() = default;
    } face;
    PlainObject() { face.owner = this; }
    // A request for ITVOObject ends in E_NOINTERFACE, which leaves identity as the only means of
    // comparing such an object.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++refs); }
    STDMETHODIMP_(ULONG) Release() override { return ULONG(--refs); }
    int refs = 1;
};

// Borrows the pointer without AddRef, so the result must not be passed to VariantClear.
// VT_DISPATCH can use punkVal too, since both pointers share one place in the union.
VARIANT object(IUnknown* p, VARTYPE vt = VT_UNKNOWN) {
    VARIANT x;
    VariantInit(&x);
    x.vt = vt;
    x.punkVal = p;
    return x;
}

}  // namespace

TEST(KoFormat, NumberParsers) {
    struct Case {
        LCID lcid;
        const wchar_t* text;
        // The two parsers are judged separately, since a text may be a double but no LONG: 2.5 has
        // a fraction, and 2147483648 is one more than the largest LONG.
        HRESULT hrLong, hrDouble;
        LONG l;
        double d;
    } cases[] = {
        {0, L"12", S_OK, S_OK, 12, 12},
        {0, L" -7 ", S_OK, S_OK, -7, -7},
        {0, L"2.5", E_FAIL, S_OK, 0, 2.5},
        {0, L"1E+20", E_FAIL, S_OK, 0, 1e20},
        {0, L"1,234", E_FAIL, E_FAIL, 0, 0},  // no grouping in the neutral form
        {LCID_EN_GB, L"1,234", S_OK, S_OK, 1234, 1234},
        {LCID_EN_GB, L"1,234.5", E_FAIL, S_OK, 0, 1234.5},
        {0x0407, L"1.234,5", E_FAIL, S_OK, 0, 1234.5},
        {0, L"x", E_FAIL, E_FAIL, 0, 0},
        {0, L"", E_FAIL, E_FAIL, 0, 0},
        {0, nullptr, E_FAIL, E_FAIL, 0, 0},
        {0, L"2147483648", E_FAIL, S_OK, 0, 2147483648.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        LONG l = 99;
        double d = 99;
        EXPECT_EQ(ParseLong(c.lcid, c.text, &l), c.hrLong);
        // A failed parse must not touch the output, so the 99 set before the call is still there.
        EXPECT_EQ(l, SUCCEEDED(c.hrLong) ? c.l : 99);
        EXPECT_EQ(ParseDouble(c.lcid, c.text, &d), c.hrDouble);
        EXPECT_EQ(d, SUCCEEDED(c.hrDouble) ? c.d : 99);
    }
    ULONG ul = 0;
    EXPECT_EQ(ParseULong(0, L"4294967295", &ul), S_OK);
    EXPECT_EQ(ul, 4294967295u);
    // A minus sign is refused rather than wrapped around to 4294967295.
    EXPECT_EQ(ParseULong(0, L"-1", &ul), E_FAIL);

    // Created before the calls with a null output, which raise assertions on purpose. The
    // expressions are compared in the order of the calls.
    AssertCapture asserts;
    EXPECT_EQ(ParseLong(0, L"1", nullptr), E_POINTER);
    EXPECT_EQ(ParseULong(0, L"1", nullptr), E_POINTER);
    EXPECT_EQ(ParseDouble(0, L"1", nullptr), E_POINTER);
    EXPECT_EQ(ParseDateTime(0, L"1", nullptr), E_POINTER);
    EXPECT_EQ(AssertCapture::expressions(),
              (Asserts{"plVal != NULL", "pulVal != NULL", "pdbVal != NULL", "pdateVal != NULL"}));
    EXPECT_NE(AssertCapture::raised()[0].file.find("koformat_x"), std::string::npos);
}

TEST(KoFormat, DateParser) {
    // Day number of 5 March 2024 counted from 30 December 1899: 1 January is 45292, and 31 + 29 +
    // 4 days later is 45356.
    const double march5 = 45356;
    // The time is a fraction of a day: 50400 + 420 + 9 = 50829 seconds out of 86400, about 0.588.
    const double t140709 = (14 * 3600 + 7 * 60 + 9) / 86400.0;
    struct Case {
        LCID lcid;
        const wchar_t* text;
        HRESULT hr;
        // Before day zero the time still counts away from zero. 29 December 1899 is day -1, and
        // six o'clock adds a quarter to its magnitude, which gives -1.25 and not -0.75.
        double date;
    } cases[] = {
        {0, L"2024-3-5T14:7:9.0", S_OK, march5 + t140709},
        {0, L"2024-03-05T14:07:09.000", S_OK, march5 + t140709},
        {0, L" 2024-3-5", S_OK, march5},  // fields that do not scan stay 0
        {0, L"2024-3-5T", S_OK, march5},
        {0, L"1899-12-29T6:0:0.0", S_OK, -1.25},
        {0, L"", E_FAIL, 0},
        {0, L"   ", E_FAIL, 0},
        {0, nullptr, E_FAIL, 0},
        {0, L"abc", E_FAIL, 0},  // every field 0: no date
        {0, L"2024", E_FAIL, 0},
        {0, L"2024-13-5", E_FAIL, 0},
        {0, L"2024-2-30", E_FAIL, 0},
        {0, L"2024-3-5T24:0:0.0", E_FAIL, 0},
        {0, L"2024-65537-5", E_FAIL, 0},  // would be month 1 when cut to 16 bits
        {0, L"2024--1-5", E_FAIL, 0},
        {0, L"-2024-3-5", E_FAIL, 0},
        {LCID_EN_GB, L"2024-3-5T14:7:9.0", E_NOTIMPL, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        DATE d = 99;
        EXPECT_EQ(ParseDateTime(c.lcid, c.text, &d), c.hr);
        // The tolerance of 1e-9 days is under a tenth of a millisecond, enough for the rounding of
        // the division by 86400.
        if (SUCCEEDED(c.hr)) EXPECT_NEAR(d, c.date, 1e-9);
        else EXPECT_EQ(d, 99);
    }
}

// Covers the conversion type by type. Small integers are cut to their width after an assertion:
// 300 becomes 300 - 256 = 44. The unsigned checks only have an upper bound, so -1 becomes 255
// without one. An unsupported type raises an assertion but answers S_OK and leaves the result
// alone, so a caller has to look at vt as well.
TEST(VariantUtil, StringToFieldValue) {
    struct Case {
        VARTYPE type;
        const wchar_t* text;
        LCID lcid;
        HRESULT hr;
        VARTYPE vt;  // VT_I4 with 777: the result left as it was
        // The expected contents as a bit pattern, compared only in the width of the type. Strings
        // are compared by their text instead, so their entry is 0.
        uint64_t bits;
        Asserts asserts;
    };
    const Case cases[] = {
        {VT_BOOL, L"YES", 0, S_OK, VT_BOOL, 0xFFFF, {}},
        {VT_BOOL, L"True", 0, S_OK, VT_BOOL, 0xFFFF, {}},
        {VT_BOOL, L"-1", 0, S_OK, VT_BOOL, 0xFFFF, {}},
        {VT_BOOL, L"2.5", 0, S_OK, VT_BOOL, 0xFFFF, {}},
        {VT_BOOL, L"0", 0, S_OK, VT_BOOL, 0, {}},
        {VT_BOOL, L"0.00", 0, S_OK, VT_BOOL, 0, {}},
        {VT_BOOL, L"no", 0, S_OK, VT_BOOL, 0, {}},
        {VT_BOOL, L"maybe", 0, E_FAIL, VT_I4, 777, {"false"}},
        {VT_UI1, L"300", 0, S_OK, VT_UI1, 44, {"lVal <= UCHAR_MAX"}},
        {VT_UI1, L"-1", 0, S_OK, VT_UI1, 255, {}},
        {VT_I1, L"200", 0, S_OK, VT_I1, 0xC8, {"SCHAR_MIN <= lVal && lVal <= SCHAR_MAX"}},
        {VT_I2, L"40000", 0, S_OK, VT_I2, 40000, {"SHRT_MIN <= lVal && lVal <= SHRT_MAX"}},
        {VT_UI2, L"70000", 0, S_OK, VT_UI2, 70000 - 65536, {"lVal <= USHRT_MAX"}},
        {VT_I4, L"-12", 0, S_OK, VT_I4, 0xFFFFFFF4, {}},
        {VT_I4, L"1,234", LCID_EN_GB, S_OK, VT_I4, 1234, {}},
        {VT_I4, L"x", 0, E_FAIL, VT_I4, 777, {}},
        {VT_UI4, L"4294967295", 0, S_OK, VT_UI4, 4294967295u, {}},
        {VT_R8, L"0.1", 0, S_OK, VT_R8, std::bit_cast<uint64_t>(0.1), {}},
        {VT_R4, L"0.1", 0, S_OK, VT_R4, std::bit_cast<uint32_t>(0.1f), {}},
        {VT_R4, L"1e300", 0, S_OK, VT_R4, std::bit_cast<uint32_t>(HUGE_VALF), {}},
        {VT_R8, L"one", 0, E_FAIL, VT_I4, 777, {}},
        {VT_DATE, L"2024-3-5T0:0:0.0", 0, S_OK, VT_DATE, std::bit_cast<uint64_t>(45356.0), {}},
        {VT_DATE, L"2024-3-5T0:0:0.0", LCID_EN_GB, E_NOTIMPL, VT_DATE, 0, {}},
        {VT_DATE, L"soon", 0, E_FAIL, VT_DATE, 0, {}},
        {VT_BSTR, L"text", 0, S_OK, VT_BSTR, 0, {}},
        {VT_EMPTY, L"anything", 0, S_OK, VT_EMPTY, 0, {}},
        {VT_CY, L"1", 0, S_OK, VT_I4, 777, {"false"}},
        {VT_NULL, L"1", 0, S_OK, VT_I4, 777, {"false"}},
        {VT_DISPATCH, L"1", 0, S_OK, VT_I4, 777, {"false"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        AssertCapture asserts;
        // Starting from a valid VT_I4 shows what a failure does to the result. Most failing types
        // leave 777 in place, while a failed date leaves a VT_DATE of 0.
        VARIANT result = i4(777);
        EXPECT_EQ(VariantUtil::StringToFieldValue(c.type, c.text, &result, c.lcid), c.hr);
        EXPECT_EQ(result.vt, c.vt);
        // Each type is compared through a member of its own width, because the remaining bytes of
        // the union are not part of the value. For VT_EMPTY the check of vt is enough.
        switch (c.vt) {
        case VT_BSTR: EXPECT_STREQ(result.bstrVal, c.text); break;
        case VT_I1: case VT_UI1: EXPECT_EQ(result.bVal, c.bits); break;
        case VT_I2: case VT_UI2: case VT_BOOL: EXPECT_EQ(result.uiVal, c.bits); break;
        case VT_I4: case VT_UI4: case VT_R4: EXPECT_EQ(result.ulVal, c.bits); break;
        case VT_R8: case VT_DATE: EXPECT_EQ(result.ullVal, c.bits); break;
        default: break;
        }
        // An empty list is checked too, so an assertion that a case does not name makes it fail.
        EXPECT_EQ(AssertCapture::expressions(), c.asserts);
        for (const auto& raised : AssertCapture::raised())
            EXPECT_NE(raised.file.find("variantutil_x"), std::string::npos) << raised.file;
        // The VT_BSTR case leaves a string in the result, which has to be freed before the next
        // round.
        VariantClear(&result);
    }

    VARIANT dst;
    VariantInit(&dst);
    ASSERT_EQ(VariantUtil::StringToFieldValue(VT_DECIMAL, L"1.50", &dst, 0), S_OK);
    VARIANT want = dec(L"1.50");
    // A decimal does not fit into the 64 bits of the table. Equality of two decimals also covers
    // the scale, so this shows that the trailing zero of 1.50 was kept.
    EXPECT_TRUE(VariantEquals(dst, want));
    EXPECT_EQ(VariantUtil::StringToFieldValue(VT_DECIMAL, L"1.5.0", &dst, 0), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(dst.vt, VT_DECIMAL);

    // A string held before is released when it is replaced (the sanitizer run sees the leak).
    VARIANT held;
    VariantInit(&held);
    ASSERT_EQ(VariantUtil::StringToFieldValue(VT_BSTR, L"first", &held, 0), S_OK);
    ASSERT_EQ(VariantUtil::StringToFieldValue(VT_I4, L"5", &held, 0), S_OK);
    EXPECT_EQ(held.vt, VT_I4);

    AssertCapture asserts;
    EXPECT_EQ(VariantUtil::StringToFieldValue(VT_I4, nullptr, &held, 0), E_POINTER);
    EXPECT_EQ(VariantUtil::StringToFieldValue(VT_I4, L"1", nullptr, 0), E_POINTER);
    EXPECT_EQ(AssertCapture::expressions(),
              (Asserts{"valueStr != NULL && pFieldVal != NULL", "valueStr != NULL && pFieldVal != NULL"}));
    // Neither call with a null argument may disturb the 5 stored before.
    EXPECT_EQ(held.lVal, 5);
}

namespace {

// A resource collection with localized words, read from a file of its own.
class LocalizedWords : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this has to be a writable array. The
        // unique directory keeps parallel runs apart.
        char tmpl[] = "/tmp/variantutil_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        std::ofstream res(dir_ + "/tabulon.res");
        // A line holds identifier, locale and word, separated by tabs. The same two identifiers
        // occur in both locales, so the locale decides which word is found.
        res << "2001\t0x0809\tAye\n2002\t0x0809\tNay\n2001\t0x0407\tJa\n2002\t0x0407\tNein\n";
        // The stream buffers its output, so the file must be closed before the collection reads
        // it.
        res.close();
        std::wstring wdir(dir_.begin(), dir_.end());
        auto collection = NorLib500::SResManager::GetCollection(L"tabulon", wdir.c_str(), nullptr);
        ASSERT_TRUE(collection);
        ASSERT_EQ(collection->GetCount(), 4u);
        VariantUtil::SetResourceCollection(collection.get());
    }
    void TearDown() override {
        // The collection is a static setting, and without this the tests that run later would
        // still look words up in it.
        VariantUtil::SetResourceCollection(nullptr);
        std::remove((dir_ + "/tabulon.res").c_str());
        // rmdir only removes an empty directory, so the file has to go first.
        rmdir(dir_.c_str());
    }
    std::string dir_;
};

}  // namespace

// With a locale given, a text may match a word from the resources in any letter case, convert by
// the platform's rules or parse as a number of that locale. If none of these applies, the call
// fails with one assertion and the result stays as it was.
TEST_F(LocalizedWords, BooleansInALocale) {
    struct Case {
        const wchar_t* text;
        LCID lcid;
        HRESULT hr;
        VARIANT_BOOL value;
        Asserts asserts;
    } cases[] = {
        {L"aye", LCID_EN_GB, S_OK, VARIANT_TRUE, {}},
        {L"NAY", LCID_EN_GB, S_OK, VARIANT_FALSE, {}},
        {L"Nein", 0x0407, S_OK, VARIANT_FALSE, {}},
        {L"True", LCID_EN_GB, S_OK, VARIANT_TRUE, {}},      // the platform's conversion
        {L"1,234.5", LCID_EN_GB, S_OK, VARIANT_TRUE, {}},   // a number of the locale
        {L"0,0", 0x0407, S_OK, VARIANT_FALSE, {}},          // a number of a locale the platform lacks
        {L"Aye", 0x0407, E_FAIL, 0, {"false"}},
        {L"", LCID_EN_GB, E_FAIL, 0, {"false"}},  // an empty word matches nothing
        {L"yes", LCID_EN_GB, E_FAIL, 0, {"false"}},  // the neutral words are not the locale's
    };
    // The lookup must not leave the thread in another locale, so the value from before the loop is
    // compared after each case.
    LCID before = NorLib500::SResManager::GetThreadLocale();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        AssertCapture asserts;
        VARIANT result = i4(777);
        EXPECT_EQ(VariantUtil::StringToFieldValue(VT_BOOL, c.text, &result, c.lcid), c.hr);
        EXPECT_EQ(AssertCapture::expressions(), c.asserts);
        if (SUCCEEDED(c.hr)) {
            EXPECT_EQ(result.vt, VT_BOOL);
            EXPECT_EQ(result.boolVal, c.value);
        } else {
            EXPECT_EQ(result.vt, VT_I4);
            EXPECT_EQ(result.lVal, 777);
        }
        EXPECT_EQ(NorLib500::SResManager::GetThreadLocale(), before);
    }

    // Without resource identifiers the words are reported missing and never match.
    UINT t = VariantUtil::sm_nIDS_TRUE, f = VariantUtil::sm_nIDS_FALSE;
    VariantUtil::sm_nIDS_TRUE = VariantUtil::sm_nIDS_FALSE = 0;
    {
        AssertCapture asserts;
        VARIANT result = i4(777);
        EXPECT_EQ(VariantUtil::StringToFieldValue(VT_BOOL, L"Aye", &result, LCID_EN_GB), E_FAIL);
        EXPECT_EQ(AssertCapture::expressions(), (Asserts{"sm_nIDS_TRUE != 0 && sm_nIDS_FALSE != 0", "false"}));
    }
    VariantUtil::sm_nIDS_TRUE = t;
    VariantUtil::sm_nIDS_FALSE = f;

    // Nor without a collection.
    VariantUtil::SetResourceCollection(nullptr);
    // Captures whatever is raised without comparing it. Only the refusal matters in this last
    // step.
    AssertCapture asserts;
    VARIANT result = i4(777);
    EXPECT_EQ(VariantUtil::StringToFieldValue(VT_BOOL, L"Aye", &result, LCID_EN_GB), E_FAIL);
}

namespace {
// The sink is passed as a plain function pointer and cannot carry state, so its lines go into this
// shared vector. It keeps its contents between tests and has to be cleared before use.
std::vector<std::wstring>& traced() {
    static std::vector<std::wstring> lines;
    return lines;
}
void traceSink(int, const wchar_t* text) { traced().push_back(text); }
}  // namespace

TEST(VariantUtil, TheOneTracePoint) {
    traced().clear();
    NorLib500::EnableTrace(0, &traceSink);
    VARIANT v;
    VariantInit(&v);
    VariantUtil::StringToFieldValue(VT_I4, L"1", &v, 0);
    VariantUtil::StringToFieldValue(VT_BSTR, L"text", &v, 0);
    NorLib500::DisableTrace();
    // This string would be traced if the sink were still active, so the single line expected below
    // also proves that DisableTrace works.
    VariantUtil::StringToFieldValue(VT_BSTR, L"quiet", &v, 0);
    VariantClear(&v);
    ASSERT_EQ(traced().size(), 1u);
    EXPECT_EQ(traced()[0],
              L"TO ENHANCE: VariantUtil::StringToFieldValue - for better performance, we should avoid using this "
              L"function if the field value is a VT_BSTR \n");
}

// A view has the type without VT_BYREF and the value found behind the reference. Strings, objects
// and arrays keep the same pointer, so they still belong to the test, which frees the string and
// the array itself at the end.
TEST(VariantUtil, DerefVariant) {
    CHAR c = -3;
    USHORT us = 65000;
    VARIANT_BOOL b = VARIANT_TRUE;
    ULONG ul = 0xDEADBEEF;
    FLOAT f = 0.5f;
    DOUBLE d = -2.25;
    CY cy;
    cy.int64 = 12345;
    VARIANT decimal = dec(L"-1.125");
    BSTR text = SysAllocString(L"shared");
    PlainObject obj;
    IUnknown* punk = &obj;
    SAFEARRAY* psa = SafeArrayCreateVector(VT_I4, 0, 1);
    VARIANT inner = i4(42);

    struct Case {
        VARTYPE vt;
        void* ref;
        // Differs from vt only for VT_VARIANT, where the view takes the type of the inner value: a
        // reference to the VT_I4 holding 42 reads as VT_I4.
        VARTYPE want;
        uint64_t bits;
    } cases[] = {
        {VT_I1, &c, VT_I1, 0xFD},
        {VT_UI2, &us, VT_UI2, 65000},
        {VT_BOOL, &b, VT_BOOL, 0xFFFF},
        {VT_UI4, &ul, VT_UI4, 0xDEADBEEF},
        {VT_ERROR, &ul, VT_ERROR, 0xDEADBEEF},
        {VT_R4, &f, VT_R4, std::bit_cast<uint32_t>(0.5f)},
        {VT_R8, &d, VT_R8, std::bit_cast<uint64_t>(-2.25)},
        {VT_DATE, &d, VT_DATE, std::bit_cast<uint64_t>(-2.25)},
        {VT_CY, &cy, VT_CY, 12345},
        {VT_BSTR, &text, VT_BSTR, uint64_t(reinterpret_cast<uintptr_t>(text))},
        {VT_UNKNOWN, &punk, VT_UNKNOWN, uint64_t(reinterpret_cast<uintptr_t>(punk))},
        {VT_ARRAY, &psa, VT_ARRAY, uint64_t(reinterpret_cast<uintptr_t>(psa))},
        {VT_VARIANT, &inner, VT_I4, 42},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.vt);
        VARIANT ref;
        ref.vt = VARTYPE(k.vt | VT_BYREF);
        ref.byref = k.ref;
        VARIANT view = DerefVariant(ref);
        EXPECT_EQ(view.vt, k.want);
        uint64_t bits = view.ullVal;
        // Only the bytes that belong to the type are compared, since the rest of the union may
        // hold anything. For CHAR -3 that leaves 0xFD.
        if (k.want == VT_I1) bits &= 0xFF;
        if (k.want == VT_UI2 || k.want == VT_BOOL) bits &= 0xFFFF;
        if (k.want == VT_UI4 || k.want == VT_ERROR || k.want == VT_R4 || k.want == VT_I4) bits &= 0xFFFFFFFF;
        EXPECT_EQ(bits, k.bits);
    }
    VARIANT decRef;
    // Tested apart from the table because a DECIMAL is wider than the 64-bit pattern compared
    // there.
    decRef.vt = VT_DECIMAL | VT_BYREF;
    decRef.pdecVal = &decimal.decVal;
    VARIANT view = DerefVariant(decRef);
    EXPECT_EQ(view.vt, VT_DECIMAL);
    EXPECT_TRUE(VariantEquals(view, decimal));
    EXPECT_EQ(obj.refs, 1);  // a view takes no reference

    VARIANT plain = i4(5);
    EXPECT_EQ(DerefVariant(plain).lVal, 5);

    AssertCapture asserts;
    VARIANT typedArray;
    // An array with an element type is not followed, unlike the bare VT_ARRAY in the table. Like a
    // null reference, it gives VT_EMPTY and one assertion.
    typedArray.vt = VT_ARRAY | VT_I4 | VT_BYREF;
    typedArray.pparray = &psa;
    EXPECT_EQ(DerefVariant(typedArray).vt, VT_EMPTY);
    VARIANT nothing;
    nothing.vt = VT_I4 | VT_BYREF;
    nothing.byref = nullptr;
    EXPECT_EQ(DerefVariant(nothing).vt, VT_EMPTY);
    EXPECT_EQ(AssertCapture::expressions(), (Asserts{"false", "false"}));
    SafeArrayDestroy(psa);
    SysFreeString(text);
}

// Numbers are cut towards zero, so -2.7 gives -2, but a string must hold a whole number for LONG.
// The types not handled here, such as VT_DATE, VT_CY and VT_UINT, raise an assertion, answer S_OK
// and leave the output at 99. S_OK alone therefore does not prove that a value was written.
TEST(VariantUtil, VariantToLongAndDouble) {
    Text twelve(L"12"), x(L"x"), half(L"2.5"), none(nullptr);
    SHORT s = -9;
    VARIANT byRef;
    byRef.vt = VT_I2 | VT_BYREF;
    byRef.piVal = &s;
    VARIANT nul;
    VariantInit(&nul);
    nul.vt = VT_NULL;
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        VARIANT value;
        HRESULT hrLong;
        // An unsigned 32-bit value keeps its bits when it becomes a LONG, so 0xFFFFFFFF is -1 here
        // but 4294967295 as a double.
        LONG l;
        HRESULT hrDouble;
        double d;
        // A null string fails with E_POINTER and no assertion, while text that does not parse
        // raises one, so the two are told apart here.
        bool assertLong, assertDouble;
    } cases[] = {
        {r8(-2.7), S_OK, -2, S_OK, -2.7, false, false},
        {r8(2.7), S_OK, 2, S_OK, 2.7, false, false},
        {twelve.v, S_OK, 12, S_OK, 12, false, false},
        {half.v, E_FAIL, 99, S_OK, 2.5, true, false},
        {x.v, E_FAIL, 99, E_FAIL, 99, true, true},
        {none.v, E_POINTER, 99, E_POINTER, 99, false, false},
        {typed(VT_DATE, std::bit_cast<uint64_t>(45356.0)), S_OK, 99, S_OK, 99, true, true},
        {typed(VT_BOOL, 0xFFFF), S_OK, -1, S_OK, -1, false, false},
        {typed(VT_UI4, 0xFFFFFFFF), S_OK, -1, S_OK, 4294967295.0, false, false},
        {typed(VT_INT, 0xFFFFFFFE), S_OK, -2, S_OK, -2, false, false},
        {typed(VT_UINT, 7), S_OK, 99, S_OK, 99, true, true},
        {typed(VT_I1, 0xFB), S_OK, -5, S_OK, -5, false, false},
        {typed(VT_UI1, 200), S_OK, 200, S_OK, 200, false, false},
        {typed(VT_UI2, 60000), S_OK, 60000, S_OK, 60000, false, false},
        {typed(VT_R4, std::bit_cast<uint32_t>(-0.5f)), S_OK, 0, S_OK, -0.5, false, false},
        {typed(VT_CY, 10000), S_OK, 99, S_OK, 99, true, true},
        {dec(L"-7.9"), S_OK, -7, S_OK, -7.9, false, false},
        {byRef, S_OK, -9, S_OK, -9, false, false},
        {typed(VT_EMPTY, 0), S_OK, 0, S_OK, 0, false, false},
        {nul, S_OK, 0, S_OK, 0, false, false},
        {r8(3e9), DISP_E_OVERFLOW, 99, S_OK, 3e9, false, false},  // no 32-bit value to answer
        {r8(kNaN), DISP_E_OVERFLOW, 99, S_OK, kNaN, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        AssertCapture asserts;
        LONG l = 99;
        EXPECT_EQ(VariantToLong(c.value, &l), c.hrLong);
        EXPECT_EQ(l, c.l);
        EXPECT_EQ(AssertCapture::expressions(), c.assertLong ? Asserts{"false"} : Asserts{});
        // Both conversions share one capture, so the first one's assertions must be dropped before
        // the second is checked.
        AssertCapture::raised().clear();
        double d = 99;
        EXPECT_EQ(VariantToDouble(c.value, &d), c.hrDouble);
        // NaN is not equal to itself, so EXPECT_EQ would fail even on the right result.
        if (std::isnan(c.d)) EXPECT_TRUE(std::isnan(d));
        else EXPECT_EQ(d, c.d);
        EXPECT_EQ(AssertCapture::expressions(), c.assertDouble ? Asserts{"false"} : Asserts{});
    }
    AssertCapture asserts;
    VARIANT one = i4(1);
    EXPECT_EQ(VariantToLong(one, nullptr), E_POINTER);
    EXPECT_EQ(VariantToDouble(one, nullptr), E_POINTER);
    EXPECT_EQ(AssertCapture::expressions(), (Asserts{"pVal != NULL", "pVal != NULL"}));
}

TEST(VariantUtil, VariantEquals) {
    Text five(L"5"), a1(L"abc"), a2(L"abc"), upper(L"ABC"), empty(L""), none(nullptr);
    // The strings differ only after an embedded zero, so a comparison that stops at the first zero
    // would call them equal. SysAllocStringLen is needed to store all three characters.
    const OLECHAR withNul1[] = {L'a', 0, L'b'}, withNul2[] = {L'a', 0, L'c'};
    VARIANT n1, n2;
    n1.vt = n2.vt = VT_BSTR;
    n1.bstrVal = SysAllocStringLen(withNul1, 3);
    n2.bstrVal = SysAllocStringLen(withNul2, 3);
    VARIANT ref1, ref2;
    ref1.vt = ref2.vt = VT_VARIANT | VT_BYREF;
    ref1.pvarVal = ref2.pvarVal = &a1.v;
    VARIANT nul;
    VariantInit(&nul);
    nul.vt = VT_NULL;
    const double kNaN = std::numeric_limits<double>::quiet_NaN();

    // m1 and m1b are different objects with the same key, which separates equality by Equals from
    // equality by address.
    ModelObject m1(1), m1b(1), m2(2), broken(3, E_FAIL);
    PlainObject p, q;

    // Numbers of different types are compared by value, so 5 equals 5.0, but 0xFFFFFFFF is not -1
    // despite the same bits. Large 64-bit values must not pass through a narrower form:
    // 0x100000005 cut to 32 bits is 5, and as doubles UINT64_MAX and UINT64_MAX - 1 both round to
    // 2^64.
    struct Case {
        VARIANT a, b;
        bool equal;
    } cases[] = {
        {i4(5), r8(5.0), true},
        {five.v, i4(5), false},
        {typed(VT_EMPTY, 0), nul, false},
        {typed(VT_EMPTY, 0), typed(VT_EMPTY, 0), true},
        {nul, nul, true},
        {none.v, empty.v, false},
        {none.v, none.v, true},
        {a1.v, a2.v, true},
        {a1.v, upper.v, false},
        {n1, n2, false},
        {ref1, ref2, true},
        {ref1, a2.v, true},
        {r8(kNaN), r8(kNaN), false},
        {dec(L"1.5"), dec(L"1.50"), false},  // the stored forms differ
        {dec(L"1.5"), dec(L"1.5"), true},
        {dec(L"1.5"), r8(1.5), true},
        {typed(VT_UI1, 200), typed(VT_I2, 200), true},
        {typed(VT_UI4, 0xFFFFFFFF), i4(-1), false},
        {typed(VT_BOOL, 0xFFFF), i4(-1), false},  // booleans are not numbers here
        {typed(VT_CY, 5), typed(VT_CY, 5), true},
        // 64-bit integers by their whole value, as the SAX path reads them into a VARIANT.
        {typed(VT_I8, 0x100000005), typed(VT_I8, 0x100000005), true},
        {typed(VT_I8, 0x100000005), typed(VT_I8, 5), false},
        {typed(VT_UI8, UINT64_MAX), typed(VT_UI8, UINT64_MAX), true},
        {typed(VT_UI8, UINT64_MAX), typed(VT_UI8, UINT64_MAX - 1), false},
        {typed(VT_DATE, std::bit_cast<uint64_t>(1.5)), r8(1.5), false},
        {object(&m1), object(&m1b, VT_DISPATCH), true},
        {object(&m1), object(&m2), false},
        {object(&broken), object(&m1), false},
        {object(&m1), object(&p), false},
        {object(&p), object(&p.face), true},  // one identity, two interface pointers
        {object(&p), object(&q), false},
        {object(nullptr), object(nullptr, VT_DISPATCH), true},
        {object(nullptr), object(&p), false},
        {object(&p), i4(0), false},
    };
    {
        AssertCapture none;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
            EXPECT_EQ(VariantEquals(c.a, c.b), c.equal);
            // Equality must not depend on the order. For the broken object the two directions
            // differ inside: one fails in its Equals, the other compares keys 1 and 3.
            EXPECT_EQ(VariantEquals(c.b, c.a), c.equal);
        }
        EXPECT_EQ(AssertCapture::expressions(), Asserts{});  // every kind of value is known
    }
    // Comparison may take references while it queries interfaces, but it has to give them all
    // back, also where the objects turn out to be different.
    EXPECT_EQ(m1.refs, 1);
    EXPECT_EQ(p.refs, 1);
    AssertCapture asserts;
    SAFEARRAY* psa = SafeArrayCreateVector(VT_I4, 0, 1);
    VARIANT arr;
    arr.vt = VT_ARRAY | VT_I4;
    arr.parray = psa;
    // Arrays are not compared at all: even the same array against itself is unequal and raises an
    // assertion.
    EXPECT_FALSE(VariantEquals(arr, arr));
    EXPECT_EQ(AssertCapture::expressions(), (Asserts{"false"}));
    SafeArrayDestroy(psa);
    // These two strings are not held by a Text, so they are freed by hand once the copies in the
    // table are no longer used.
    VariantClear(&n1);
    VariantClear(&n2);
}
