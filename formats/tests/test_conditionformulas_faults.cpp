// Copy and compare against a collection that fails: a copy stops at the first failure with error
// information, a compare takes a failing Count as 0 and a failing item as a difference.
#include <vector>

#include "formats_test_support.h"

namespace {

// A collection of another implementation that refuses what it is told to refuse.
class FaultyFormulas final : public ITVOConditionFormulas {
public:
    // Compared with the number of puts accepted so far: 1 lets the first through and refuses the
    // second. A refused put isn't recorded, so the later ones are refused as well.
    int refusePutAt = -1;  // the put that fails (0-based), -1: none
    bool refuseCount = false;
    bool refuseItem = false;
    // Reported as it stands and tied to no stored items, so a test can claim an entry that
    // get_InternalItem then doesn't deliver.
    LONG count = 0;
    // Kinds of the accepted puts in order of arrival; the formulas themselves are not kept.
    std::vector<LONG> putKeys;

    STDMETHOD(QueryInterface)(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // Any other interface is refused, so callers can reach this object only through the public
        // collection methods.
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_ITVOConditionFormulas) {
            *out = static_cast<ITVOConditionFormulas*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++m_refs; }
    // Doesn't delete at zero, because the tests create these objects on the stack.
    STDMETHOD_(ULONG, Release)() override { return --m_refs; }
    STDMETHOD(GetTypeInfoCount)(UINT*) override { return E_NOTIMPL; }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
    STDMETHOD(Clone)(VARIANT_BOOL, ITVOConditionFormulas**) override { return E_NOTIMPL; }
    STDMETHOD(CopyTo)(ITVOConditionFormulas*, VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHOD(Equals)(ITVOConditionFormulas*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(get_ClassName)(BSTR*) override { return E_NOTIMPL; }
    STDMETHOD(get_Count)(LONG* out) override {
        // Leaves the output untouched on failure, so a caller can't rely on it having been set.
        if (refuseCount) return E_FAIL;
        *out = count;
        return S_OK;
    }
    STDMETHOD(get_InternalItem)(LONG, ITVOConditionFormula** out) override {
        *out = nullptr;
        // Both results come with a null formula; only the code tells a failing lookup from an
        // absent entry.
        return refuseItem ? E_ACCESSDENIED : S_FALSE;
    }
    STDMETHOD(put_InternalItem)(LONG id, ITVOConditionFormula*) override {
        if (int(putKeys.size()) == refusePutAt) return E_ACCESSDENIED;
        putKeys.push_back(id);
        return S_OK;
    }
    STDMETHOD(RemoveAll)() override {
        // Also restarts the position that refusePutAt is compared with.
        putKeys.clear();
        return S_OK;
    }
    STDMETHOD(RemoveInternalItem)(LONG) override { return S_OK; }
    STDMETHOD(reserved9)() override { return S_OK; }
    STDMETHOD(reserved8)() override { return S_OK; }
    STDMETHOD(reserved7)() override { return S_OK; }
    STDMETHOD(reserved6)() override { return S_OK; }
    STDMETHOD(reserved5)() override { return S_OK; }
    STDMETHOD(reserved4)() override { return S_OK; }
    STDMETHOD(reserved3)() override { return S_OK; }
    STDMETHOD(reserved2)() override { return S_OK; }
    STDMETHOD(reserved1)() override { return S_OK; }
    STDMETHOD(reserved0)() override { return S_OK; }

private:
    // The initial reference stands for the owning stack frame, so balanced calls don't bring the
    // count to zero.
    ULONG m_refs = 1;
};

using ConditionFormulasFaults = FormatsTest;

TEST_F(ConditionFormulasFaults, CopyStopsAtTheFirstFailedPutWithErrorInformation) {
    CComPtr<ITVOConditionFormulas> c = Create<ITVOConditionFormulas>(CLSID_ObjectFormatConditionFormulas);
    ASSERT_TRUE(c);
    // Stored as 5, 1, 9 but handed over in ascending order. With the second put refused, kind 1
    // arrives, 5 fails, and the copy returns that failure code.
    for (LONG id : {5, 1, 9}) ASSERT_EQ(c->put_InternalItem(id, NewFormula(L"f")), S_OK);
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        // A new target for each pass, since the recorded puts decide which one is refused.
        FaultyFormulas target;
        target.refusePutAt = 1;
        // Clears the thread's error object, so the one found after the copy can't be left over
        // from an earlier call.
        SetErrorInfo(0, nullptr);
        EXPECT_EQ(c->CopyTo(&target, deep), E_ACCESSDENIED);
        EXPECT_EQ(target.putKeys, std::vector<LONG>{1}) << "the entries handed over before stay";
        IErrorInfo* info = nullptr;
        // Gives S_OK only if an error object was set. It also passes ownership to the caller,
        // hence the Release below.
        EXPECT_EQ(GetErrorInfo(0, &info), S_OK);
        ASSERT_NE(info, nullptr);
        info->Release();
    }
}

TEST_F(ConditionFormulasFaults, CompareTakesAFailingCountAsZeroAndAFailingItemAsADifference) {
    struct Case {
        const char* what;
        LONG entries;  // in the module's collection
        bool refuseCount;
        LONG count;
        bool refuseItem;
        bool equal;
    };
    // In the first two cases the failing count reads as 0, which equals nothing held and differs
    // from one entry. In the last two the counts agree at 1, so the item lookup decides, and both
    // an error and an absent entry make a difference.
    const Case cases[] = {
        {"failing count, nothing held", 0, true, 0, false, true},
        {"failing count, one held", 1, true, 0, false, false},
        {"failing item", 1, false, 1, true, false},
        {"absent item", 1, false, 1, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CComPtr<ITVOConditionFormulas> c = Create<ITVOConditionFormulas>(CLSID_TimeFieldFormatConditionFormulas);
        for (LONG i = 0; i < k.entries; ++i) ASSERT_EQ(c->put_InternalItem(i, NewFormula(L"t")), S_OK);
        FaultyFormulas other;
        other.refuseCount = k.refuseCount;
        other.count = k.count;
        other.refuseItem = k.refuseItem;
        // 3 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a result that was never written
        // fails the check.
        VARIANT_BOOL equal = 3;
        // The comparison itself succeeds even when the other side fails; the failure shows only in
        // the flag.
        EXPECT_EQ(c->Equals(&other, &equal), S_OK);
        EXPECT_EQ(equal, k.equal ? VARIANT_TRUE : VARIANT_FALSE);
    }
}

}  // namespace
