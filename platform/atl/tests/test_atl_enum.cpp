/*
 * Tests VARIANT enumerators of two kinds: one that owns a snapshot or an array it was given, and
 * one that walks a container belonging to somebody else. Items are mostly multiples of ten, so a
 * fetched value tells which index it came from. Next hands out copies that the caller must clear,
 * which the Take helper does while reading them. Clones share the items but move independently,
 * and an enumerator keeps both its objects and the module alive until it is released.
 */
#include <gtest/gtest.h>

#include <vector>

#include "atl_test_objects.h"

namespace {

// Items(3) yields 0, 10, 20.
std::vector<CComVariant> Items(int n) {
    std::vector<CComVariant> items;
    for (int i = 0; i < n; ++i) items.emplace_back(i * 10);
    return items;
}

// Reads what Next hands out into values (VT_I4 items) and frees them.
std::vector<LONG> Take(VARIANT* got, ULONG n) {
    std::vector<LONG> values;
    for (ULONG i = 0; i < n; ++i) {
        // The test items are not negative, so -1 marks a wrong type without stopping the loop
        // before the remaining items are freed.
        values.push_back(got[i].vt == VT_I4 ? got[i].lVal : -1);
        VariantClear(&got[i]);
    }
    return values;
}

CComPtr<IEnumVARIANT> Snapshot(const std::vector<CComVariant>& items) {
    CComPtr<IEnumVARIANT> e;
    // An ASSERT cannot be used in a function that returns a value, so after a failure the caller
    // receives a NULL pointer.
    EXPECT_EQ(AtlCreateEnumVARIANTSnapshot(items.data(), ULONG(items.size()), &e), S_OK);
    return e;
}

TEST(AtlEnum, NextSkipReset) {
    struct Step {
        const char* what;
        enum { Next, Skip, Reset } op;
        ULONG count;
        HRESULT hr;
        std::vector<LONG> values;  // what Next fetched
    };
    // The steps run on one enumerator and rely on the position left by those before. After one,
    // two and a skip of one, the position is 4, so asking for five gives just 40 and S_FALSE. A
    // step that fetches or skips fewer than asked stops at the end, and later ones find nothing
    // until Reset.
    const Step steps[] = {
        {"one", Step::Next, 1, S_OK, {0}},
        {"two", Step::Next, 2, S_OK, {10, 20}},
        {"skip one", Step::Skip, 1, S_OK, {}},
        {"more than left", Step::Next, 5, S_FALSE, {40}},
        {"at the end", Step::Next, 1, S_FALSE, {}},
        {"skip at the end", Step::Skip, 1, S_FALSE, {}},
        {"reset", Step::Reset, 0, S_OK, {}},
        {"none asked", Step::Next, 0, S_OK, {}},
        {"skip past the end", Step::Skip, 9, S_FALSE, {}},
        {"after the skip", Step::Next, 1, S_FALSE, {}},
        {"reset again", Step::Reset, 0, S_OK, {}},
        {"skip none", Step::Skip, 0, S_OK, {}},
        {"all", Step::Next, 5, S_OK, {0, 10, 20, 30, 40}},
    };
    const auto items = Items(5);
    CComPtr<IEnumVARIANT> e = Snapshot(items);
    ASSERT_TRUE(e);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.op == Step::Reset) {
            EXPECT_EQ(e->Reset(), s.hr);
        } else if (s.op == Step::Skip) {
            EXPECT_EQ(e->Skip(s.count), s.hr);
        } else {
            // Left uninitialised on purpose of the contract: Next treats the slots as raw output.
            // Eight is enough for the largest request, five.
            VARIANT got[8];
            // A start value no step can produce shows that the count is written even when nothing
            // was fetched.
            ULONG fetched = 99;
            EXPECT_EQ(e->Next(s.count, got, &fetched), s.hr);
            EXPECT_EQ(Take(got, fetched), s.values);
        }
    }
}

TEST(AtlEnum, NextArguments) {
    const auto items = Items(3);
    CComPtr<IEnumVARIANT> e = Snapshot(items);
    VARIANT got[2];
    ULONG fetched = 99;
    EXPECT_EQ(e->Next(2, got, nullptr), E_POINTER);  // a count is needed for more than one
    EXPECT_EQ(e->Next(1, nullptr, &fetched), E_POINTER);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(e->Next(1, got, nullptr), S_OK);  // one item without a count
    // Still the first item: the two refused calls did not move the position.
    EXPECT_EQ(Take(got, 1), std::vector<LONG>({0}));
    EXPECT_EQ(e->Clone(nullptr), E_POINTER);
}

TEST(AtlEnum, SnapshotIgnoresLaterChanges) {
    auto items = Items(3);
    CComPtr<IEnumVARIANT> e = Snapshot(items);
    // Both an overwrite and a growth of the source, which may also move its storage. The
    // enumerator must depend on neither.
    items[0] = 99;
    items.emplace_back(123);
    VARIANT got[5];
    ULONG fetched = 0;
    EXPECT_EQ(e->Next(5, got, &fetched), S_FALSE);
    EXPECT_EQ(Take(got, fetched), std::vector<LONG>({0, 10, 20}));

    CComPtr<IEnumVARIANT> empty;
    ASSERT_EQ(AtlCreateEnumVARIANTSnapshot(nullptr, 0, &empty), S_OK);
    EXPECT_EQ(empty->Next(1, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    empty.Release();
    // NULL is accepted with a count of 0 but not with items promised behind it.
    EXPECT_EQ(AtlCreateEnumVARIANTSnapshot(nullptr, 2, &empty), E_INVALIDARG);
    EXPECT_EQ(empty.p, nullptr);
}

TEST(AtlEnum, TakesOverAnArray) {
    // CreateInstance of CComObject returns an object with no references yet. The query below takes
    // the first one, and p stays usable as long as e holds it.
    CComObject<CComEnumVARIANT>* p = nullptr;
    ASSERT_EQ(CComObject<CComEnumVARIANT>::CreateInstance(&p), S_OK);
    CComPtr<IEnumVARIANT> e;
    ASSERT_EQ(p->QueryInterface(&e), S_OK);
    // Allocated with new[] because ownership passes to the enumerator in Init; after that neither
    // the array nor its strings may be freed here.
    auto* array = new VARIANT[2];
    for (int i = 0; i < 2; ++i) {
        VariantInit(&array[i]);
        array[i].vt = VT_BSTR;
        array[i].bstrVal = SysAllocString(i ? L"second" : L"first");
    }
    ASSERT_EQ(p->Init(array, array + 2, nullptr, AtlFlagTakeOwnership), S_OK);  // freed with it
    VARIANT got[2];
    ULONG fetched = 0;
    EXPECT_EQ(e->Next(2, got, &fetched), S_OK);
    ASSERT_EQ(fetched, 2u);
    EXPECT_STREQ(got[1].bstrVal, L"second");
    // Different buffers: the fetched string is a copy, so clearing it leaves the enumerator's own
    // item intact.
    EXPECT_NE(got[1].bstrVal, array[1].bstrVal);
    VariantClear(&got[0]);
    VariantClear(&got[1]);
    EXPECT_EQ(p->Init(array + 1, array, nullptr), E_INVALIDARG);
}

TEST(AtlEnum, CloneSharesItemsNotPosition) {
    const auto items = Items(4);
    CComPtr<IEnumVARIANT> e = Snapshot(items);
    ASSERT_EQ(e->Skip(1), S_OK);
    CComPtr<IEnumVARIANT> clone;
    ASSERT_EQ(e->Clone(&clone), S_OK);
    e.Release();  // the clone keeps the items alive
    VARIANT got[4];
    ULONG fetched = 0;
    // The clone took over position 1, so three of the four items are left and the request for four
    // falls short.
    EXPECT_EQ(clone->Next(4, got, &fetched), S_FALSE);
    EXPECT_EQ(Take(got, fetched), std::vector<LONG>({10, 20, 30}));
    CComPtr<IEnumVARIANT> second;
    ASSERT_EQ(clone->Clone(&second), S_OK);
    EXPECT_EQ(second->Next(1, got, &fetched), S_FALSE);  // at the end too
    EXPECT_EQ(second->Reset(), S_OK);
    EXPECT_EQ(second->Next(1, got, &fetched), S_OK);
    EXPECT_EQ(Take(got, fetched), std::vector<LONG>({0}));
}

TEST(AtlEnum, ItemsHoldTheirObjectsAndTheEnumeratorLocksTheModule) {
    TestObjectSwitches switches;
    CComPtr<ITestValue> value;
    ASSERT_EQ(CTestObject::CreateInstance(&value), S_OK);
    // Reference and lock counts are taken as baselines, since the program's module may already be
    // locked by something else.
    const ULONG refs = RefCount(value);
    const LONG locks = _pAtlModule->GetLockCount();
    std::vector<CComVariant> items;
    items.emplace_back(static_cast<IUnknown*>(value.p));
    {
        CComPtr<IEnumVARIANT> e = Snapshot(items);
        EXPECT_EQ(_pAtlModule->GetLockCount(), locks + 1);
        // Drops the vector's reference, so that the one extra reference counted next can belong to
        // the snapshot alone.
        items.clear();
        EXPECT_EQ(RefCount(value), refs + 1);  // the snapshot's own reference
        CComPtr<IUnknown> identity;
        EXPECT_EQ(e.QueryInterface(&identity), S_OK);
        CComPtr<IDispatch> none;
        EXPECT_EQ(e.QueryInterface(&none), E_NOINTERFACE);
        VARIANT got;
        ULONG fetched = 0;
        ASSERT_EQ(e->Next(1, &got, &fetched), S_OK);
        EXPECT_EQ(got.vt, VT_UNKNOWN);
        // One reference is held by the snapshot and one by the fetched copy.
        EXPECT_EQ(RefCount(value), refs + 2);
        VariantClear(&got);
    }
    EXPECT_EQ(RefCount(value), refs);
    EXPECT_EQ(_pAtlModule->GetLockCount(), locks);
}

TEST(AtlEnum, OverAContainerThatAnotherOwns) {
    using Items = std::vector<CComVariant>;
    using Enum = CComEnumOnSTL<IEnumVARIANT, &IID_IEnumVARIANT, VARIANT, _Copy<VARIANT>, Items>;
    // The alias above hides the helper function of the same name, hence the global qualifier. The
    // container is declared before the enumerators so that it is destroyed after them.
    Items items = ::Items(3);
    CComObject<Enum>* p = nullptr;
    ASSERT_EQ(CComObject<Enum>::CreateInstance(&p), S_OK);
    CComPtr<IEnumVARIANT> e;
    ASSERT_EQ(p->QueryInterface(&e), S_OK);
    VARIANT got[3];
    ULONG fetched = 99;
    EXPECT_EQ(e->Next(1, got, &fetched), E_FAIL);  // not initialised yet
    // With no owner object passed, nothing keeps the container alive for the enumerator; the
    // caller has to see to that.
    ASSERT_EQ(p->Init(nullptr, items), S_OK);
    EXPECT_EQ(e->Skip(1), S_OK);
    CComPtr<IEnumVARIANT> clone;
    ASSERT_EQ(e->Clone(&clone), S_OK);
    EXPECT_EQ(e->Next(3, got, &fetched), S_FALSE);
    EXPECT_EQ(Take(got, fetched), std::vector<LONG>({10, 20}));
    items[2] = 77;  // no snapshot: changes show
    EXPECT_EQ(clone->Next(3, got, &fetched), S_FALSE);
    EXPECT_EQ(Take(got, fetched), std::vector<LONG>({10, 77}));
    EXPECT_EQ(clone->Skip(1), S_FALSE);
    EXPECT_EQ(clone->Reset(), S_OK);
    // Landing exactly on the end counts as a full skip; S_FALSE comes from trying to go beyond it.
    EXPECT_EQ(clone->Skip(3), S_OK);
}

}  // namespace
