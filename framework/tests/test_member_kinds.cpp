// The member kinds of a 4-byte BOOL flag, a 16-bit number and the halves of a CY on the DOM
// path, the CY halves' codec, and the value compare of the member walk (NaN, CY).
#include <cmath>
#include <limits>
#include <string>

#include "copyorcompare.h"
#include "member_table.h"
#include "xml_dom_test_support.h"

using namespace xmltest;

namespace {

// One member of each kind under test; m_size has two rows, one for each half, so a load puts the
// CY together from two child elements.
struct KindsRecord {
    BOOL m_flag = 0;
    SHORT m_short = 0;
    CY m_size{};

    BEGIN_KO_MEMBERS(KindsRecord, IUnknown)
        KO_FIELD_ROW(m_flag, ::ko_kinds::BoolFlag, L"Flag")
        KO_FIELD_ROW(m_short, ::ko_kinds::Short, L"Short")
        KO_FIELD_ROW(m_size, ::ko_kinds::CurrencyHalf<false>, L"Size.Low")
        KO_FIELD_ROW(m_size, ::ko_kinds::CurrencyHalf<true>, L"Size.High")
    END_KO_MEMBERS()
};

TEST(MemberKinds, FlagHeldAsBoolLoadsOneOrZeroAndSavesAnyNonZeroAsTrue) {
    KindsRecord record;
    // 5 is neither 0 nor 1, so the saved text shows that a non-zero value counts as true.
    record.m_flag = 5;
    CComPtr<IXMLDOMElement> root = NewRoot();
    KOExchangeMembers(record, root, false, nullptr);
    EXPECT_EQ(ChildText(root, L"Flag"), L"true");
    for (const auto& c : {std::pair{L"<Root><Flag>TRUE</Flag></Root>", 1}, std::pair{L"<Root><Flag>yes</Flag></Root>", 0},
                          std::pair{L"<Root/>", 0}}) {
        // Starts at 7, which no case expects, so the value compared must come from the load. The
        // word yes and a missing element both give 0.
        record.m_flag = 7;
        KOExchangeMembers(record, Parse(c.first), true, nullptr);
        EXPECT_EQ(record.m_flag, c.second);
    }
}

TEST(MemberKinds, ShortIsASixteenBitNumber) {
    KindsRecord record;
    record.m_short = -5;
    CComPtr<IXMLDOMElement> root = NewRoot();
    KOExchangeMembers(record, root, false, nullptr);
    EXPECT_EQ(ChildText(root, L"Short"), L"-5");
    KOExchangeMembers(record, Parse(L"<Root><Short>32767</Short></Root>"), true, nullptr);
    EXPECT_EQ(record.m_short, 32767);
    // 32768 is one above the largest SHORT; the load has to fail rather than wrap to -32768.
    EXPECT_TRUE(FAILED(Raised([&] { KOExchangeMembers(record, Parse(L"<Root><Short>32768</Short></Root>"), true, nullptr); })));
}

TEST(MemberKinds, CurrencyIsSavedAsTwoSignedHalvesOfItsValue) {
    struct Case {
        LONGLONG value;
        LONG low, high;
    };
    // The low half is the lower 32 bits read as a signed number, the high half the upper 32. For
    // -125000 the upper bits are all ones, so high is -1; for 1 << 32 the lower bits are empty, so
    // the halves are 0 and 1. The last two rows reach the ends of the LONG range.
    const Case cases[] = {
        {100000, 100000, 0},
        {-1, -1, -1},
        {-125000, -125000, -1},
        {LONGLONG(1) << 32, 0, 1},
        {0x7FFFFFFF80000000LL, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()},
        {std::numeric_limits<LONGLONG>::min(), 0, std::numeric_limits<LONG>::min()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        CY cy;
        cy.int64 = c.value;
        EXPECT_EQ(_sax_util::codecs::CurrencyHalf<false>::Get(cy), c.low);
        EXPECT_EQ(_sax_util::codecs::CurrencyHalf<true>::Get(cy), c.high);
        CY rebuilt;
        // Filled with a pattern that matches no case, so each Put has to replace its own half, and
        // the second must leave the first one's bits alone.
        rebuilt.int64 = 0x0123456789ABCDEFLL;
        _sax_util::codecs::CurrencyHalf<false>::Put(rebuilt, c.low);
        _sax_util::codecs::CurrencyHalf<true>::Put(rebuilt, c.high);
        EXPECT_EQ(rebuilt.int64, c.value);

        KindsRecord record;
        record.m_size = cy;
        CComPtr<IXMLDOMElement> root = NewRoot();
        KOExchangeMembers(record, root, false, nullptr);
        EXPECT_EQ(ChildText(root, L"Size.Low"), std::to_wstring(c.low));
        EXPECT_EQ(ChildText(root, L"Size.High"), std::to_wstring(c.high));
        KindsRecord loaded;
        KOExchangeMembers(loaded, ThroughText(root), true, nullptr);
        EXPECT_EQ(loaded.m_size.int64, c.value);
    }
    // A missing half reads as 0, the other half kept from the text.
    KindsRecord record;
    // All bits are set beforehand. If the absent Size.High kept them, the result would be negative
    // instead of 7.
    record.m_size.int64 = -1;
    KOExchangeMembers(record, Parse(L"<Root><Size.Low>7</Size.Low></Root>"), true, nullptr);
    EXPECT_EQ(record.m_size.int64, 7);
}

// A stand-in with the accessors the member walk calls.
struct Measures {
    double m_ratio = 0;
    CY m_size{};
    HRESULT get_Ratio(double* out) {
        *out = m_ratio;
        return S_OK;
    }
    HRESULT put_Ratio(double value) {
        m_ratio = value;
        return S_OK;
    }
    HRESULT get_Size(CY* out) {
        *out = m_size;
        return S_OK;
    }
    HRESULT put_Size(CY value) {
        m_size = value;
        return S_OK;
    }
};

// Runs the member walk in compare mode with the accessors of the other object and answers what it
// left in equal. The walk's result must be S_OK for unequal values too, since a difference is not
// an error.
bool SameMeasures(Measures& mine, Measures& other) {
    VARIANT_BOOL equal = VARIANT_FALSE;
    CopyOrCompareMembers<Measures> members(&other, VARIANT_TRUE, &equal, KOCompareMode, KO_HERE);
    members.Value(mine.m_ratio, &Measures::get_Ratio, &Measures::put_Ratio);
    members.Value(mine.m_size, &Measures::get_Size, &Measures::put_Size);
    EXPECT_EQ(members.Result(), S_OK);
    return equal == VARIANT_TRUE;
}

// Mend: two NaN doubles are the same value to a compare, so an object equals its copy.
TEST(MemberKinds, CompareTakesTwoNaNsAsEqualAndACurrencyByItsValue) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double a, b;
        LONGLONG sizeA, sizeB;
        bool equal;
    };
    // Rows one to five have equal sizes, leaving the decision to the doubles; the sixth has equal
    // doubles and the sizes 1 and 2. 0.0 equals -0.0 though their bits differ, so the compare is
    // numeric except for NaN.
    const Case cases[] = {
        {nan, nan, 1, 1, true},
        {nan, -nan, 1, 1, true},
        {nan, 1.0, 1, 1, false},
        {1.0, nan, 1, 1, false},
        {0.0, -0.0, 1, 1, true},
        {2.5, 2.5, 1, 2, false},
        {2.5, 2.5, LONGLONG(1) << 32, LONGLONG(1) << 32, true},
        {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(), 0, 0, true},
    };
    for (const Case& c : cases) {
        Measures a, b;
        a.m_ratio = c.a;
        b.m_ratio = c.b;
        a.m_size.int64 = c.sizeA;
        b.m_size.int64 = c.sizeB;
        EXPECT_EQ(SameMeasures(a, b), c.equal) << c.a << " " << c.b << " " << c.sizeA << " " << c.sizeB;
    }
    // A copy hands NaN over as it is.
    Measures source, target;
    source.m_ratio = nan;
    // Copy mode needs no place for an equal answer, so NULL is passed for it.
    CopyOrCompareMembers<Measures> copy(&target, VARIANT_TRUE, nullptr, KOCopyMode, KO_HERE);
    copy.Value(source.m_ratio, &Measures::get_Ratio, &Measures::put_Ratio);
    EXPECT_EQ(copy.Result(), S_OK);
    EXPECT_TRUE(std::isnan(target.m_ratio));
    EXPECT_TRUE(SameMeasures(source, target));
}

}  // namespace
