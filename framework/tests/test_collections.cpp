/*
 * Runs one set of tests against two COM collections of shapes, one indexed by a LONG and one by a
 * VARIANT, and then tests the name lookup that the VARIANT index adds. ByPosition and ByVariant
 * supply the class, the interface and the conversion of a position to an index, so the typed tests
 * are written once. Most tests build a collection with Filled and recognise items by their widths
 * or by pointer. Failures inside items are provoked through the static switches of TestLog, which
 * are set after the collections have been filled.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "object_core_fixture.h"

namespace {

// The two kinds of collection, with their index as a position.
struct ByPosition {
    using Class = CTestShapes;
    using I = ITestShapes;
    static LONG At(LONG i) { return i; }
};
// The index is an integer variant here, so the shared tests select by position in this collection
// too; names are left to the NamedShapes tests.
struct ByVariant {
    using Class = CTestNamedShapes;
    using I = ITestNamedShapes;
    static CComVariant At(LONG i) { return CComVariant(int(i)); }
};

// A NULL name leaves the name unset, which is not the same as passing an empty one. The caller
// receives the reference in the returned pointer.
CComPtr<ITestShape> NewShape(const wchar_t* name, LONG width = 10) {
    CComPtr<ITestShape> s;
    EXPECT_EQ(CTestShape::CreateInstance(&s), S_OK);
    if (name) s->put_Name(CComBSTR(name));
    s->put_Width(width);
    return s;
}

// An object that is not a shape, handed in where a shape is expected.
ITestShape* NotAShape(ITestFrame* frame) { return reinterpret_cast<ITestShape*>(frame); }

template <class K>
class Collections : public ObjectCoreTest {
protected:
    using Class = typename K::Class;
    using I = typename K::I;

    // A collection of new shapes named after names (NULL: a NULL slot), widths 1, 2, ...
    CComPtr<I> Filled(std::vector<const wchar_t*> names) {
        // The width advances for real shapes only, since width++ is not evaluated for a NULL name:
        // {a, NULL, b} gives widths 1, none, 2.
        CComPtr<I> c;
        EXPECT_EQ(Class::CreateInstance(&c), S_OK);
        LONG width = 1;
        for (const wchar_t* n : names) EXPECT_EQ(c->Add(n ? NewShape(n, width++) : nullptr), S_OK);
        return c;
    }
    static LONG Count(I* c) {
        LONG n = -1;
        EXPECT_EQ(c->get_Count(&n), S_OK);
        return n;
    }
    static CComPtr<ITestShape> ItemAt(I* c, LONG i) {
        CComPtr<ITestShape> p;
        EXPECT_EQ(c->get_Item(K::At(i), &p), S_OK);
        return p;
    }
    // Answers -1 for a NULL slot, which cannot be mistaken for an item from Filled because those
    // widths start at 1.
    static LONG WidthAt(I* c, LONG i) {
        LONG w = -1;
        if (CComPtr<ITestShape> p = ItemAt(c, i)) p->get_Width(&w);
        return w;
    }
};

using Kinds = ::testing::Types<ByPosition, ByVariant>;
// Google Test calls GetName for each type and puts the result into the suite name, so a failure
// shows which collection it came from instead of a bare number.
struct KindNames {
    template <class T>
    static std::string GetName(int) {
        return std::is_same_v<T, ByPosition> ? "ByPosition" : "ByVariant";
    }
};
TYPED_TEST_SUITE(Collections, Kinds, KindNames);

// Reading and replacing report a bad position as DISP_E_BADINDEX, removing and inserting as
// E_INVALIDARG. With three items the last valid position is 2, but Insert also takes 3, the place
// behind the last item.
TYPED_TEST(Collections, PositionsOutOfRangeAnswerTheirCodes) {
    using K = TypeParam;
    using I = typename K::I;
    struct Case {
        const char* op;
        LONG index;
        HRESULT expected;
    };
    const Case cases[] = {
        {"get", -1, DISP_E_BADINDEX},  {"get", 3, DISP_E_BADINDEX},    {"get", 2, S_OK},
        {"put", -1, DISP_E_BADINDEX},  {"put", 3, DISP_E_BADINDEX},    {"put", 0, S_OK},
        {"remove", -1, E_INVALIDARG},  {"remove", 3, E_INVALIDARG},    {"remove", 2, S_OK},
        {"insert", -1, E_INVALIDARG},  {"insert", 4, E_INVALIDARG},    {"insert", 3, S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.index));
        // Each row gets a fresh collection, since a successful put, remove or insert would change
        // the starting point of the next row.
        CComPtr<I> coll = this->Filled({L"a", L"b", L"c"});
        CComPtr<ITestShape> x = NewShape(L"x");
        const std::string op = c.op;
        // No row expects E_FAIL, so an op that matches none of the branches below fails the test
        // instead of passing unnoticed.
        HRESULT hr = E_FAIL;
        // The invalid start value shows whether a failed get_Item clears the out pointer; it must
        // never be released, hence the check for success further down.
        ITestShape* out = reinterpret_cast<ITestShape*>(0x1);
        if (op == "get") hr = coll->get_Item(K::At(c.index), &out);
        if (op == "put") hr = coll->put_Item(K::At(c.index), x);
        if (op == "remove") hr = coll->Remove(K::At(c.index));
        if (op == "insert") hr = coll->Insert(K::At(c.index), x);
        EXPECT_EQ(hr, c.expected);
        if (op == "get" && FAILED(hr)) {
            EXPECT_EQ(out, nullptr);
        }
        if (op == "get" && SUCCEEDED(hr) && out) out->Release();
        // A refused operation must leave the three items alone, so the count moves only on
        // success.
        LONG expectedCount = 3;
        if (SUCCEEDED(hr) && op == "remove") expectedCount = 2;
        if (SUCCEEDED(hr) && op == "insert") expectedCount = 4;
        EXPECT_EQ(this->Count(coll), expectedCount);
    }

    CComPtr<I> coll = this->Filled({L"a", L"b", L"c"});
    EXPECT_EQ(coll->get_Item(K::At(0), nullptr), E_POINTER);
    EXPECT_EQ(coll->get_Count(nullptr), E_POINTER);
    // Insert at the count appends, at 0 goes first; Remove moves the later items down.
    CComPtr<ITestShape> last = NewShape(L"last", 50), first = NewShape(L"first", 60);
    ASSERT_EQ(coll->Insert(K::At(3), last), S_OK);
    ASSERT_EQ(coll->Insert(K::At(0), first), S_OK);
    // Inserting 50 at 3 makes 1, 2, 3, 50, and inserting 60 at 0 then shifts these up by one.
    // Removing position 1 takes out width 1, so width 2 moves into its place.
    const std::vector<LONG> widths = {60, 1, 2, 3, 50};
    for (LONG i = 0; i < 5; ++i) EXPECT_EQ(this->WidthAt(coll, i), widths[size_t(i)]) << i;
    ASSERT_EQ(coll->Remove(K::At(1)), S_OK);
    EXPECT_EQ(this->WidthAt(coll, 1), 2);
    // put_Item replaces the slot, releasing the old item.
    first.Release();
    CComPtr<ITestShape> replaced = this->ItemAt(coll, 0);
    ASSERT_EQ(coll->put_Item(K::At(0), last), S_OK);
    // The local first has already let go, so once the slot is overwritten the reference in
    // replaced is the one that remains.
    EXPECT_EQ(RefCount(replaced), 1u);
    EXPECT_EQ(this->ItemAt(coll, 0).p, last.p);
}

TYPED_TEST(Collections, EnsureCapacityReservesWithoutChangingAnything) {
    // Negative values and values below the current count of 2 are accepted as well and must not
    // cut the collection short.
    for (LONG capacity : {-5, 0, 1, 100}) {
        SCOPED_TRACE(capacity);
        auto coll = this->Filled({L"a", L"b"});
        CComPtr<ITestShape> a = this->ItemAt(coll, 0);
        EXPECT_EQ(coll->EnsureCapacity(capacity), S_OK);
        EXPECT_EQ(this->Count(coll), 2);
        // Compares pointers, because the slot must still hold the same object and not an equal
        // copy.
        EXPECT_EQ(this->ItemAt(coll, 0).p, a.p);
    }
}

TYPED_TEST(Collections, NullItemsAreKept) {
    using K = TypeParam;
    auto coll = this->Filled({L"a"});
    ASSERT_EQ(coll->Add(nullptr), S_OK);
    // The Add made {a, NULL}; inserting in front gives {NULL, a, NULL}, so slots 0 and 2 are the
    // empty ones.
    ASSERT_EQ(coll->Insert(K::At(0), nullptr), S_OK);
    EXPECT_EQ(this->Count(coll), 3);
    for (LONG i : {0, 2}) {
        // An empty slot is a successful answer with a null pointer, unlike a bad position. The
        // invalid start value proves that the null was written.
        ITestShape* out = reinterpret_cast<ITestShape*>(0x1);
        EXPECT_EQ(coll->get_Item(K::At(i), &out), S_OK);
        EXPECT_EQ(out, nullptr);
    }
    CComPtr<IUnknown> unk;
    ASSERT_EQ(coll->get__NewEnum(&unk), S_OK);
    CComPtr<IEnumVARIANT> e;
    ASSERT_EQ(unk->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&e)), S_OK);
    VARIANT v[3];
    ULONG fetched = 0;
    ASSERT_EQ(e->Next(3, v, &fetched), S_OK);
    ASSERT_EQ(fetched, 3u);
    // The enumerator hands out a NULL slot as VT_DISPATCH with a null pointer, so the caller sees
    // the same variant type for each element.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(v[i].vt, VT_DISPATCH);
    EXPECT_EQ(v[0].pdispVal, nullptr);
    EXPECT_NE(v[1].pdispVal, nullptr);
    EXPECT_EQ(v[2].pdispVal, nullptr);
    for (VARIANT& x : v) VariantClear(&x);
}

// The search goes by Equals and not by identity, so a deep clone finds its original. A miss is
// S_FALSE with index -1, which SUCCEEDED alone cannot tell from a hit.
TYPED_TEST(Collections, FindIndexOfFindsEqualContent) {
    auto coll = this->Filled({L"a", L"b", L"c", nullptr});
    CComPtr<ITestShape> third = this->ItemAt(coll, 2), second = this->ItemAt(coll, 1);
    CComPtr<ITestShape> cloneOfThird;
    ASSERT_EQ(third->Clone(VARIANT_TRUE, &cloneOfThird), S_OK);
    CComPtr<ITestShape> stranger = NewShape(L"z");
    auto empty = this->Filled({});
    auto noNull = this->Filled({L"a"});
    struct Case {
        const char* what;
        typename TestFixture::I* coll;
        ITestShape* item;
        LONG index;
        HRESULT hr;
    };
    const Case cases[] = {
        {"clone of the third", coll, cloneOfThird, 2, S_OK},
        {"the second itself", coll, second, 1, S_OK},
        {"equal to none", coll, stranger, -1, S_FALSE},
        {"NULL finds the NULL slot", coll, nullptr, 3, S_OK},
        {"NULL without a NULL slot", noNull, nullptr, -1, S_FALSE},
        {"empty collection", empty, cloneOfThird, -1, S_FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 99 is no result of any row, so the check also proves that the index is written when
        // nothing is found.
        LONG index = 99;
        EXPECT_EQ(c.coll->FindIndexOf(c.item, &index), c.hr);
        EXPECT_EQ(index, c.index);
    }
    EXPECT_EQ(coll->FindIndexOf(third, nullptr), E_POINTER);

    // A failing Equals ends the search with its code and error information.
    TestLog::failGetName = E_ACCESSDENIED;
    LONG index = 99;
    EXPECT_EQ(coll->FindIndexOf(stranger, &index), E_ACCESSDENIED);
    // The index is reset to -1 on failure too, so a caller does not go on with a stale position.
    EXPECT_EQ(index, -1);
    EXPECT_EQ(ThreadErrorDescription(), L"name refused");
}

TYPED_TEST(Collections, EnumeratorIsASnapshotThatHoldsTheModule) {
    auto coll = this->Filled({L"a", L"b"});
    CComPtr<ITestShape> a = this->ItemAt(coll, 0), b = this->ItemAt(coll, 1);
    EXPECT_EQ(coll->get__NewEnum(nullptr), E_POINTER);
    // Taken while the collection and its shapes exist, so the enumerator below adds exactly one to
    // it.
    const LONG alive = this->Alive();
    CComPtr<IEnumVARIANT> e;
    {
        CComPtr<IUnknown> unk;
        ASSERT_EQ(coll->get__NewEnum(&unk), S_OK);
        ASSERT_EQ(unk->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&e)), S_OK);
        void* none = reinterpret_cast<void*>(0x1);
        // The enumerator offers no IDispatch; the IUnknown from get__NewEnum is to be queried for
        // IEnumVARIANT.
        EXPECT_EQ(unk->QueryInterface(IID_IDispatch, &none), E_NOINTERFACE);
    }
    EXPECT_EQ(this->Alive(), alive + 1);
    ASSERT_EQ(coll->Add(NewShape(L"added")), S_OK);
    coll.Release();  // the enumerator lives on its own

    VARIANT v[3];
    ULONG fetched = 0;
    // Three are asked for but two delivered, hence S_FALSE: the shape added after get__NewEnum is
    // not part of the snapshot.
    EXPECT_EQ(e->Next(3, v, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    EXPECT_TRUE(IsEqualObject(v[0].pdispVal, a));
    EXPECT_TRUE(IsEqualObject(v[1].pdispVal, b));
    // Clears the fetched elements alone, because the test never initialised v and the third may
    // hold no valid variant.
    for (ULONG i = 0; i < fetched; ++i) VariantClear(&v[i]);
    EXPECT_EQ(e->Reset(), S_OK);
    EXPECT_EQ(e->Skip(1), S_OK);
    CComPtr<IEnumVARIANT> copy;
    // A clone takes over the current position, so after Skip(1) its first element is b.
    ASSERT_EQ(e->Clone(&copy), S_OK);
    ASSERT_EQ(copy->Next(1, v, nullptr), S_OK);
    EXPECT_TRUE(IsEqualObject(v[0].pdispVal, b));
    VariantClear(&v[0]);
    // Reading from the copy did not move the original, which still stands before b. One element is
    // left, so skipping two comes up short.
    EXPECT_EQ(e->Skip(2), S_FALSE);
    copy.Release();
    e.Release();
    // The added shape was held by the collection and died with it, while a and b are still held
    // here. Taking away the enumerator and the collection leaves one less than at the start.
    EXPECT_EQ(this->Alive(), alive - 1);  // the collection went too
}

TYPED_TEST(Collections, CompareIsOrderSensitive) {
    struct Case {
        const char* what;
        std::vector<const wchar_t*> a, b;
        bool equal;
    };
    const Case cases[] = {
        {"equal items", {L"a", L"b"}, {L"a", L"b"}, true},
        {"another order", {L"a", L"b"}, {L"b", L"a"}, false},
        {"two empty", {}, {}, true},
        {"another count", {L"a"}, {L"a", L"b"}, false},
        {"NULL slots alike", {L"a", nullptr}, {L"a", nullptr}, true},
        {"NULL against an item", {nullptr}, {L"a"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto a = this->Filled(c.a), b = this->Filled(c.b);
        // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a call that leaves the result
        // untouched is noticed.
        VARIANT_BOOL eq = 7;
        EXPECT_EQ(a->Equals(b, &eq), S_OK);
        EXPECT_EQ(eq, c.equal ? VARIANT_TRUE : VARIANT_FALSE);
    }

    // Every mode but copy compares, without an assertion; the result is preset unequal.
    auto a = this->Filled({L"a"}), b = this->Filled({L"a"}), other = this->Filled({L"b"});
    // CopyOrCompare is called on the class itself, so the interface pointer is cast down to the
    // type that belongs to this K.
    auto* impl = static_cast<typename TestFixture::Class*>(a.p);
    for (int mode : {1, 2, -1}) {
        SCOPED_TRACE(mode);
        AssertCapture asserts;
        VARIANT_BOOL eq = 7;
        EXPECT_EQ(impl->CopyOrCompare(b, VARIANT_TRUE, &eq, mode), S_OK);
        EXPECT_EQ(eq, VARIANT_TRUE);
        // eq still holds VARIANT_TRUE from the call before, so the next check fails unless this
        // call writes its own result.
        EXPECT_EQ(impl->CopyOrCompare(other, VARIANT_TRUE, &eq, mode), S_OK);
        EXPECT_EQ(eq, VARIANT_FALSE);
        EXPECT_EQ(impl->CopyOrCompare(b, VARIANT_TRUE, nullptr, mode), E_POINTER);
        EXPECT_TRUE(AssertCapture::raised().empty());
    }
    // Mode 0 is the copy left out of the loop above; with both pointers null it answers E_POINTER.
    EXPECT_EQ(impl->CopyOrCompare(nullptr, VARIANT_TRUE, nullptr, 0), E_POINTER);
}

// Equals is true after either kind of clone, so the depth is told apart by object identity and by
// whether a change to the clone's item reaches the source.
TYPED_TEST(Collections, DeepCloneHoldsClonesShallowCopySharesTheItems) {
    auto source = this->Filled({L"a", nullptr, L"b"});
    CComPtr<ITestShape> a = this->ItemAt(source, 0);
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        SCOPED_TRACE(deep ? "deep" : "shallow");
        CComPtr<typename TestFixture::I> clone;
        ASSERT_EQ(source->Clone(deep, &clone), S_OK);
        ASSERT_EQ(this->Count(clone), 3);
        EXPECT_FALSE(this->ItemAt(clone, 1));
        CComPtr<ITestShape> cloneA = this->ItemAt(clone, 0);
        EXPECT_EQ(IsEqualObject(cloneA, a), !deep);
        VARIANT_BOOL eq = VARIANT_FALSE;
        EXPECT_EQ(source->Equals(clone, &eq), S_OK);
        EXPECT_EQ(eq, VARIANT_TRUE);
        ASSERT_EQ(cloneA->put_Width(77), S_OK);
        // A deep clone has its own shape, so the source keeps width 1; a shallow one shares it, so
        // 77 shows up in the source.
        EXPECT_EQ(this->WidthAt(source, 0), deep ? 1 : 77);
        // Undoes the 77 in the shared shape, so that the source is back at its original widths.
        a->put_Width(1);
    }

    // A copy replaces whatever the target held.
    auto target = this->Filled({L"x", L"y", L"z", L"w"});
    // The target starts with four items and ends with three, so the copy replaces and does not
    // append.
    ASSERT_EQ(source->CopyTo(target, VARIANT_FALSE), S_OK);
    ASSERT_EQ(this->Count(target), 3);
    EXPECT_EQ(this->ItemAt(target, 0).p, a.p);
    auto empty = this->Filled({});
    // Copying from an empty collection empties the target; it is not skipped as having nothing to
    // do.
    ASSERT_EQ(empty->CopyTo(target, VARIANT_TRUE), S_OK);
    EXPECT_EQ(this->Count(target), 0);

    // A failing clone of an item ends the copy with its code.
    TestLog::failPutWidth = E_ACCESSDENIED;
    CComPtr<typename TestFixture::I> none;
    // Cloning a shape goes through its width setter, so the refused setter surfaces here and no
    // half-filled clone is handed out.
    EXPECT_EQ(source->Clone(VARIANT_TRUE, &none), E_ACCESSDENIED);
    EXPECT_FALSE(none);
}

TYPED_TEST(Collections, ObjectsWithoutTheItemInterfaceAreRefused) {
    using K = TypeParam;
    auto coll = this->Filled({L"a"});
    CComPtr<ITestShape> a = this->ItemAt(coll, 0);
    CComPtr<ITestFrame> frame;
    ASSERT_EQ(CTestFrame::CreateInstance(&frame), S_OK);
    struct Case {
        const char* what;
        std::function<HRESULT()> call;
    };
    // Each call passes a frame behind an ITestShape pointer. Only the IUnknown methods, which come
    // first in every COM interface, may be called through it, so the collection has to query for
    // the item interface before it uses anything else.
    const Case cases[] = {
        {"Add", [&] { return coll->Add(NotAShape(frame)); }},
        {"Insert", [&] { return coll->Insert(K::At(0), NotAShape(frame)); }},
        {"put_Item", [&] { return coll->put_Item(K::At(0), NotAShape(frame)); }},
        {"FindIndexOf", [&] {
             LONG i = 0;
             return coll->FindIndexOf(NotAShape(frame), &i);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), E_NOINTERFACE);
        EXPECT_EQ(this->Count(coll), 1);
        EXPECT_EQ(this->ItemAt(coll, 0).p, a.p);
    }
    // The refused calls must not keep a reference; the local frame holds the one that is left.
    EXPECT_EQ(RefCount(frame), 1u);

    // The loaders' entry asks any interface of the object for the item interface.
    auto* impl = static_cast<typename TestFixture::Class*>(coll.p);
    EXPECT_EQ(impl->StoreItem(frame), E_NOINTERFACE);
    CComPtr<ITestShape> b = NewShape(L"b");
    CComPtr<IDispatch> bDispatch;
    ASSERT_EQ(b->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&bDispatch)), S_OK);
    // StoreItem appends, and the IDispatch pointer is turned into the item interface first, which
    // is why the stored pointer equals b.p below.
    EXPECT_EQ(impl->StoreItem(bDispatch), S_OK);
    EXPECT_EQ(impl->StoreItem(nullptr), S_OK);
    ASSERT_EQ(this->Count(coll), 3);
    EXPECT_EQ(this->ItemAt(coll, 1).p, b.p);
    EXPECT_FALSE(this->ItemAt(coll, 2));
}

// ---------------------------------------------------------------- by name
class NamedShapes : public Collections<ByVariant> {};

// Sets the fields directly, so that a NULL name is still a VT_BSTR and takes the lookup by name.
// The CComVariant owns the string and frees it.
CComVariant Name(const wchar_t* n) {
    CComVariant v;
    v.vt = VT_BSTR;
    v.bstrVal = n ? SysAllocString(n) : nullptr;
    return v;
}

TEST_F(NamedShapes, NamesSelectTheFirstItemOfThatNameCaseSensitively) {
    auto coll = Filled({L"a", L"b", L"a", nullptr, L"", L"1"});
    CComBSTR byRef(L"b");
    VARIANT ref;
    // The variant refers to the string variable and does not own it. A copy in the table still
    // points to byRef, which must therefore outlive the cases.
    ref.vt = VT_BSTR | VT_BYREF;
    ref.pbstrVal = &byRef;
    struct Case {
        const char* what;
        CComVariant index;
        HRESULT hr;
        LONG width;  // of the item found
    };
    // The widths are 1, 2, 3, none, 4, 5. An empty name passes over the NULL slot and finds width
    // 4, and the text "1" finds the shape of that name with width 5, not position 1 with width 2.
    const Case cases[] = {
        {"first of two", Name(L"a"), S_OK, 1},
        {"by reference", ref, S_OK, 2},
        {"another case", Name(L"A"), E_INVALIDARG, -1},
        {"empty name", Name(L""), S_OK, 4},
        {"NULL name counts as empty", Name(nullptr), S_OK, 4},
        {"digits are a name", Name(L"1"), S_OK, 5},
        {"no such name", Name(L"zz"), E_INVALIDARG, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CComPtr<ITestShape> found;
        EXPECT_EQ(coll->get_Item(c.index, &found), c.hr);
        LONG w = -1;
        if (found) found->get_Width(&w);
        EXPECT_EQ(w, c.width);
    }

    // Remove by name takes the first of that name; Insert by name goes before it.
    ASSERT_EQ(coll->Remove(Name(L"a")), S_OK);
    // Without the first a the order is b, a, NULL, and so on. Inserting x before the remaining a
    // puts width 70 at position 1 and pushes that a, width 3, to position 2.
    EXPECT_EQ(WidthAt(coll, 0), 2);
    CComPtr<ITestShape> x = NewShape(L"x", 70);
    ASSERT_EQ(coll->Insert(Name(L"a"), x), S_OK);
    EXPECT_EQ(WidthAt(coll, 1), 70);
    EXPECT_EQ(WidthAt(coll, 2), 3);
    ASSERT_EQ(coll->put_Item(Name(L"x"), NewShape(L"y", 80)), S_OK);
    EXPECT_EQ(WidthAt(coll, 1), 80);
}

// An unknown name is E_INVALIDARG for all four operations, whereas reading a bad position is
// DISP_E_BADINDEX. Inserting at position 0 works even here, because it equals the count.
TEST_F(NamedShapes, EmptyCollectionKnowsNoName) {
    auto coll = Filled({});
    CComPtr<ITestShape> s = NewShape(L"Details");
    ITestShape* out = nullptr;
    EXPECT_EQ(coll->get_Item(Name(L"Details"), &out), E_INVALIDARG);
    EXPECT_EQ(coll->get_Item(Name(L"Details"), nullptr), E_INVALIDARG);  // the index comes first
    EXPECT_EQ(coll->get_Item(ByVariant::At(0), &out), DISP_E_BADINDEX);
    EXPECT_EQ(coll->Remove(Name(L"Details")), E_INVALIDARG);
    EXPECT_EQ(coll->Insert(Name(L"Details"), s), E_INVALIDARG);
    EXPECT_EQ(coll->put_Item(Name(L"Details"), s), E_INVALIDARG);
    EXPECT_EQ(coll->Insert(ByVariant::At(0), s), S_OK);
    EXPECT_EQ(Count(coll), 1);
}

// A variant that holds no string is converted to a 32-bit position. An empty one becomes 0 and
// finds the first item, and a value that does not fit gives the conversion's own error.
TEST_F(NamedShapes, OtherIndexesAreConvertedToPositions) {
    auto coll = Filled({L"a", L"b", L"c"});
    struct Case {
        const char* what;
        CComVariant index;
        HRESULT hr;
        LONG width;
    };
    CComVariant i2(short(1)), r8(1.0), empty, big(1e20), yes(true);
    const Case cases[] = {
        {"VT_I2", i2, S_OK, 2},
        {"VT_R8", r8, S_OK, 2},
        {"VT_EMPTY", empty, S_OK, 1},
        {"VT_BOOL true is -1", yes, DISP_E_BADINDEX, -1},
        {"beyond 32 bits", big, DISP_E_OVERFLOW, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CComPtr<ITestShape> found;
        EXPECT_EQ(coll->get_Item(c.index, &found), c.hr);
        LONG w = -1;
        if (found) found->get_Width(&w);
        EXPECT_EQ(w, c.width);
    }
    // A conversion that fails is the answer of every operation with an index.
    CComPtr<ITestShape> x = NewShape(L"x");
    EXPECT_EQ(coll->put_Item(big, x), DISP_E_OVERFLOW);
    EXPECT_EQ(coll->Remove(big), DISP_E_OVERFLOW);
    EXPECT_EQ(coll->Insert(big, x), DISP_E_OVERFLOW);
    EXPECT_EQ(Count(coll), 3);
}

// A name that cannot be read is not treated as a name that does not match: the getter's code comes
// back, not E_INVALIDARG, and nothing is removed.
TEST_F(NamedShapes, FailingNameGetterIsTheAnswer) {
    auto coll = Filled({L"a"});
    TestLog::failGetName = E_ACCESSDENIED;
    CComPtr<ITestShape> found;
    EXPECT_EQ(coll->get_Item(Name(L"a"), &found), E_ACCESSDENIED);
    EXPECT_EQ(coll->Remove(Name(L"a")), E_ACCESSDENIED);
    TestLog::failGetName = S_OK;
    EXPECT_EQ(Count(coll), 1);
}

TEST_F(NamedShapes, ErrorInfoIsSupportedForTheCollectionInterfaceOnly) {
    auto coll = Filled({});
    CComPtr<ISupportErrorInfo> support;
    ASSERT_EQ(coll->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_ITestNamedShapes), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_ITestShapes), S_FALSE);

    // A collection of the other kind is another class.
    CComPtr<ITestShapes> positional;
    ASSERT_EQ(CTestShapes::CreateInstance(&positional), S_OK);
    CComPtr<ITVOObject> a, b;
    coll->QueryInterface(IID_ITVOObject, reinterpret_cast<void**>(&a));
    positional->QueryInterface(IID_ITVOObject, reinterpret_cast<void**>(&b));
    VARIANT_BOOL eq = 7;
    // A collection of the other class is refused with an error, not reported as unequal.
    EXPECT_EQ(a->Equals(b, &eq), E_POINTER);
    EXPECT_EQ(a->CopyTo(b, VARIANT_TRUE), E_POINTER);
}

TEST_F(NamedShapes, ReachedThroughIDispatch) {
    auto coll = Filled({L"a", L"b"});
    CComPtr<IDispatch> d;
    ASSERT_EQ(coll->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d)), S_OK);
    // DISPPARAMS expects the arguments last to first, hence the reverse iterators. raw holds plain
    // copies of the variants and is not cleared, since args keeps ownership of their strings and
    // lives until Invoke has returned.
    auto call = [&](DISPID id, WORD flags, std::vector<CComVariant> args, VARIANT* result) {
        std::vector<VARIANT> raw(args.rbegin(), args.rend());
        DISPPARAMS dp{raw.data(), nullptr, UINT(raw.size()), 0};
        return d->Invoke(id, IID_NULL, 0, flags, &dp, result, nullptr, nullptr);
    };
    CComVariant count, item, missing, enumerator;
    ASSERT_EQ(call(1010, DISPATCH_PROPERTYGET, {}, &count), S_OK);
    EXPECT_EQ(count.lVal, 2);
    ASSERT_EQ(call(DISPID_VALUE, DISPATCH_PROPERTYGET, {Name(L"b")}, &item), S_OK);
    ASSERT_EQ(item.vt, VT_DISPATCH);
    EXPECT_TRUE(IsEqualObject(item.pdispVal, ItemAt(coll, 1)));
    // The getter's own code has to come through Invoke unchanged, not replaced by a general
    // dispatch error.
    EXPECT_EQ(call(DISPID_VALUE, DISPATCH_PROPERTYGET, {Name(L"B")}, &missing), E_INVALIDARG);
    // DISPID_NEWENUM is what automation clients call for a For Each loop; the enumerator arrives
    // as a plain IUnknown.
    ASSERT_EQ(call(DISPID_NEWENUM, DISPATCH_PROPERTYGET, {}, &enumerator), S_OK);
    EXPECT_EQ(enumerator.vt, VT_UNKNOWN);
}

}  // namespace
