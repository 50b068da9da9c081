/*
 * Builds CTestObject as the inner part of a hand-written outer object and checks the rules of COM
 * aggregation. The outer object holds the inner unknown, which keeps its own count, while
 * interfaces obtained through it send QueryInterface, AddRef and Release to the outer object.
 * Tests therefore read the outer's refs, the static counters of CTestObject and the module's lock
 * count to see who owns what and when it dies. The fixture resets the static switches around each
 * test. The last part checks which kinds of creation a class permits through its creator
 * declaration.
 */
#include <gtest/gtest.h>

#include "atl_test_objects.h"

namespace {

// A hand-made outer object: answers IUnknown and ITestName itself, everything else through its
// inner object, and counts its own references.
struct ManualOuter : ITestName {
    // Starts at 1 for whoever made it with new, so each test ends its own hold with Release, not
    // delete.
    LONG refs = 1;
    IUnknown* inner = nullptr;  // the inner non-delegating unknown, one reference

    virtual ~ManualOuter() = default;
    STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // Its own IIDs come before the inner object. IUnknown thus always gives the same pointer,
        // and ITestName is answered here although CTestObject implements it too.
        if (iid == IID_IUnknown || iid == IID_ITestName) {
            *ppv = static_cast<ITestName*>(this);
            AddRef();
            return S_OK;
        }
        // No AddRef here: an interface of the inner object delegates its count, so the inner's
        // QueryInterface has already raised refs.
        return inner ? inner->QueryInterface(iid, ppv) : E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ULONG(++refs); }
    STDMETHOD_(ULONG, Release)() override {
        LONG l = --refs;
        if (l == 0) {
            // From 0, an AddRef and Release pair made while the inner object dies would reach 0
            // again and delete this object twice. From 1000 it goes to 1001 and back.
            refs = 1000;  // releasing the inner may come back here
            if (inner) inner->Release();
            delete this;
        }
        // Returns the local copy, since refs no longer exist after the delete.
        return ULONG(l);
    }
    STDMETHOD(GetName)(BSTR* name) override {
        *name = SysAllocString(L"outer");
        return S_OK;
    }
    // The same cast as in QueryInterface, so that the pointers compare equal in identity checks.
    IUnknown* Identity() { return static_cast<ITestName*>(this); }
};

class AtlAggregation : public ::testing::Test {
protected:
    TestObjectSwitches switches;
};

// Asking an aggregate for anything but IUnknown at creation would hand out a delegating pointer
// and lose the inner unknown. The creator and the class factory must both refuse before they
// construct an object.
TEST_F(AtlAggregation, OnlyIUnknownCanBeAskedOfAnAggregate) {
    auto* outer = new ManualOuter;
    // Tests compare with the count found at the start, so locks held elsewhere do not matter.
    const LONG locks = _pAtlModule->GetLockCount();
    struct Case {
        const char* what;
        HRESULT (*create)(IUnknown* outer, REFIID, void**);
    };
    const Case cases[] = {
        {"creator", [](IUnknown* o, REFIID iid, void** ppv) { return CTestObject::_CreatorClass::CreateInstance(o, iid, ppv); }},
        {"class factory", [](IUnknown* o, REFIID iid, void** ppv) {
             CComObjectNoLock<CComClassFactory> factory;
             // The factory creates through the function given here, so this case runs the same
             // creator one layer further out.
             factory.SetVoid(reinterpret_cast<void*>(&CTestObject::_CreatorClass::CreateInstance));
             return factory.CreateInstance(o, iid, ppv);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A value other than null, so that the check below proves the failed call cleared the
        // output.
        void* out = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(c.create(outer->Identity(), IID_ITestValue, &out), CLASS_E_NOAGGREGATION);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(CTestObject::counters.constructed, 0);
        EXPECT_EQ(_pAtlModule->GetLockCount(), locks);
    }
    CComAggObject<CTestObject>* agg = reinterpret_cast<CComAggObject<CTestObject>*>(0x1);
    // An aggregated object cannot exist without an outer one, so a null outer is refused as well.
    EXPECT_EQ(CComAggObject<CTestObject>::CreateInstance(nullptr, &agg), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(agg, nullptr);
    outer->Release();
}

TEST_F(AtlAggregation, InnerUnknownDoesNotDelegate) {
    auto* outer = new ManualOuter;
    // The result goes straight into outer->inner, which takes over the one reference; from then on
    // the outer object can pass on IIDs it does not know.
    ASSERT_EQ(CTestObject::_CreatorClass::CreateInstance(outer->Identity(), IID_IUnknown,
                                                         reinterpret_cast<void**>(&outer->inner)),
              S_OK);
    // Such a reference would form a cycle with outer->inner, and neither object would ever be
    // freed.
    EXPECT_EQ(outer->refs, 1);  // the aggregate holds no reference to its outer object
    EXPECT_EQ(CTestObject::controllingSeenInFinalConstruct, outer->Identity());

    // The inner unknown answers IUnknown with itself and keeps its own count.
    IUnknown* self = nullptr;
    ASSERT_EQ(outer->inner->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&self)), S_OK);
    EXPECT_EQ(self, outer->inner);
    // The count goes from 1 to 2 and back to the one reference in outer->inner, with the outer's
    // refs untouched.
    EXPECT_EQ(self->Release(), 1u);
    EXPECT_EQ(outer->refs, 1);
    EXPECT_EQ(outer->inner->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    EXPECT_EQ(outer->inner->QueryInterface(IID_ITestValue, nullptr), E_POINTER);

    // Its interfaces delegate to the outer object: identity, other IIDs and the count.
    ITestValue* value = nullptr;
    ASSERT_EQ(outer->inner->QueryInterface(IID_ITestValue, reinterpret_cast<void**>(&value)), S_OK);
    // The inner unknown was asked, but the new reference is counted on the outer object: 1 for the
    // test and 1 for value.
    EXPECT_EQ(outer->refs, 2);
    IUnknown* identity = nullptr;
    ASSERT_EQ(value->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    EXPECT_EQ(identity, outer->Identity());
    identity->Release();
    ITestName* name = nullptr;
    ASSERT_EQ(value->QueryInterface(IID_ITestName, reinterpret_cast<void**>(&name)), S_OK);
    EXPECT_EQ(name, static_cast<ITestName*>(outer));  // the outer's own, not the inner's
    name->Release();

    // What the inner object aggregates itself sits on the outer object too.
    ITestInner* helper = nullptr;
    // The request passes through two levels: the outer asks the inner unknown, whose map forwards
    // it to the helper. The helper was created with the outer as its controlling unknown, so its
    // identity is the outer's.
    ASSERT_EQ(outer->QueryInterface(IID_ITestInner, reinterpret_cast<void**>(&helper)), S_OK);
    ASSERT_EQ(helper->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    EXPECT_EQ(identity, outer->Identity());
    identity->Release();
    helper->Release();

    // Release on an inner interface returns the outer's count, here 2 less 1.
    EXPECT_EQ(value->Release(), 1u);
    EXPECT_EQ(outer->refs, 1);
    outer->Release();
}

TEST_F(AtlAggregation, OuterControlsLifetime) {
    const LONG locks = _pAtlModule->GetLockCount();
    auto* outer = new ManualOuter;
    ASSERT_EQ(CTestObject::_CreatorClass::CreateInstance(outer->Identity(), IID_IUnknown,
                                                         reinterpret_cast<void**>(&outer->inner)),
              S_OK);
    EXPECT_EQ(_pAtlModule->GetLockCount(), locks + 2);  // the aggregate and its own helper

    CComPtr<ITestValue> value;
    ASSERT_EQ(outer->QueryInterface(IID_ITestValue, reinterpret_cast<void**>(&value)), S_OK);
    EXPECT_EQ(value->SetValue(5), S_OK);
    // refs drops from 2 to 1, the last one being held through value.
    outer->Release();  // the client's pointer keeps the whole aggregate
    EXPECT_EQ(CTestObject::counters.destroyed, 0);
    LONG v = 0;
    EXPECT_EQ(value->GetValue(&v), S_OK);
    EXPECT_EQ(v, 5);

    // refs reaches 0, so the outer releases its inner unknown, which destroys the CTestObject and
    // its helper, and then deletes itself. outer must not be used after this.
    value.Release();  // the last reference of the outer object
    EXPECT_EQ(CTestObject::counters.destroyed, 1);
    EXPECT_EQ(CTestObject::counters.finalReleased, 1);
    EXPECT_EQ(_pAtlModule->GetLockCount(), locks);
}

TEST_F(AtlAggregation, ControllingUnknownIsTheOuterObject) {
    auto* outer = new ManualOuter;
    ASSERT_EQ(CTestObject::_CreatorClass::CreateInstance(outer->Identity(), IID_IUnknown,
                                                         reinterpret_cast<void**>(&outer->inner)),
              S_OK);
    // The cast holds because the unknown returned for an aggregate is the CComAggObject itself;
    // the CTestObject is its member m_contained, with a different IUnknown.
    auto* agg = static_cast<CComAggObject<CTestObject>*>(outer->inner);
    EXPECT_EQ(agg->m_contained.GetControllingUnknown(), outer->Identity());
    CTestObject& object = agg->m_contained;
    // The same call through the base class, as FinalConstruct makes it, must also reach the outer
    // object and not the identity of CTestObject.
    EXPECT_EQ(object.GetControllingUnknown(), outer->Identity());  // through the virtual
    EXPECT_TRUE(object.CriticalSectionInitialised());
    outer->Release();
}

// A FinalConstruct that fails must leave nothing behind: the half-made aggregate is destroyed, its
// error code is returned, and the outer object keeps its count.
TEST_F(AtlAggregation, FailedAggregateIsDestroyed) {
    CTestObject::failFinalConstruct = E_ACCESSDENIED;
    const LONG locks = _pAtlModule->GetLockCount();
    auto* outer = new ManualOuter;
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(CTestObject::_CreatorClass::CreateInstance(outer->Identity(), IID_IUnknown, &out), E_ACCESSDENIED);
    EXPECT_EQ(out, nullptr);
    // One construction and one destruction show that the failure came after the constructor,
    // unlike the early refusal in the first test.
    EXPECT_EQ(CTestObject::counters.constructed, 1);
    EXPECT_EQ(CTestObject::counters.destroyed, 1);
    EXPECT_EQ(outer->refs, 1);
    EXPECT_EQ(_pAtlModule->GetLockCount(), locks);
    outer->Release();
}

// Has no CComCoClass base, so its _CreatorClass comes from the declaration macro alone.
class CPlainOnly : public ITestValue, public CComObjectRootEx<CComMultiThreadModel> {
public:
    DECLARE_NOT_AGGREGATABLE(CPlainOnly)
    BEGIN_COM_MAP(CPlainOnly)
        COM_INTERFACE_ENTRY(ITestValue)
    END_COM_MAP()
    STDMETHOD(GetValue)(LONG*) override { return S_OK; }
    STDMETHOD(SetValue)(LONG) override { return S_OK; }
};

// The counterpart: the same class except for the declaration, so a different result can only come
// from that macro.
class COnlyAggregated : public ITestValue, public CComObjectRootEx<CComMultiThreadModel> {
public:
    DECLARE_ONLY_AGGREGATABLE(COnlyAggregated)
    BEGIN_COM_MAP(COnlyAggregated)
        COM_INTERFACE_ENTRY(ITestValue)
    END_COM_MAP()
    STDMETHOD(GetValue)(LONG*) override { return S_OK; }
    STDMETHOD(SetValue)(LONG) override { return S_OK; }
};

// Each declaration is tried with and without an outer object. The refusals differ:
// CLASS_E_NOAGGREGATION where aggregation is barred, E_FAIL where it is required.
TEST_F(AtlAggregation, CreatorDeclarations) {
    auto* outer = new ManualOuter;
    struct Case {
        const char* what;
        HRESULT (*create)(void*, REFIID, void**);
        // A flag in place of the pointer, because the outer object is made at run time and picked
        // in the loop.
        bool withOuter;
        const IID* iid;
        HRESULT expected;
    };
    const Case cases[] = {
        {"not aggregatable, plain", CPlainOnly::_CreatorClass::CreateInstance, false, &IID_ITestValue, S_OK},
        {"not aggregatable, aggregated", CPlainOnly::_CreatorClass::CreateInstance, true, &IID_IUnknown,
         CLASS_E_NOAGGREGATION},
        {"only aggregatable, plain", COnlyAggregated::_CreatorClass::CreateInstance, false, &IID_ITestValue, E_FAIL},
        {"only aggregatable, aggregated", COnlyAggregated::_CreatorClass::CreateInstance, true, &IID_IUnknown, S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* out = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(c.create(c.withOuter ? outer->Identity() : nullptr, *c.iid, &out), c.expected);
        // The output must be set exactly when creation succeeds.
        EXPECT_EQ(out != nullptr, SUCCEEDED(c.expected));
        // Releases the only reference. The aggregated object dies here before its outer, which is
        // possible because outer->inner was never set to it.
        if (out) static_cast<IUnknown*>(out)->Release();
    }
    outer->Release();
}

}  // namespace
