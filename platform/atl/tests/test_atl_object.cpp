/*
 * Creates COM objects and checks how they answer QueryInterface, count references, hold the
 * module's lock count, guard themselves with their own section and clean up after failed creation.
 * Tests that need only interfaces use CTestObject::CreateInstance, which hands back a counted
 * pointer; tests that look inside use CComObject<...>::CreateInstance, which gives an object with
 * a count of zero, so they must take the first reference themselves. Results come back partly
 * through static switches and counters on CTestObject, shared by the tests. CAliased and CChained
 * are small local classes for the order and chaining of map entries.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "atl_test_objects.h"

namespace {

class AtlObject : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so this member is constructed before and destroyed
    // after each body. The tests change CTestObject's static switches and do not put them back
    // themselves.
    TestObjectSwitches switches;
};

TEST_F(AtlObject, QueryInterfaceAnswersTheMapEntries) {
    CComPtr<ITestValue> value;
    ASSERT_EQ(CTestObject::CreateInstance(&value), S_OK);
    IUnknown* identity = static_cast<IUnknown*>(value.p);  // the first entry

    CComPtr<ITestName> name;
    ASSERT_EQ(value.QueryInterface(&name), S_OK);

    struct Case {
        const char* what;
        const IID* iid;
        HRESULT hr;
        IUnknown* expected;  // nullptr: any non-NULL answer
    };
    const Case cases[] = {
        {"IUnknown is the first entry", &IID_IUnknown, S_OK, identity},
        {"first interface", &IID_ITestValue, S_OK, value.p},
        {"second interface", &IID_ITestName, S_OK, name.p},
        {"aggregated helper", &IID_ITestInner, S_OK, nullptr},
        {"not in the map", &IID_ITestNotThere, E_NOINTERFACE, nullptr},
        {"IDispatch not in the map", &IID_IDispatch, E_NOINTERFACE, nullptr},
    };
    // COM requires the same answers whichever interface is asked. The two pointers lead to
    // different parts of one object, yet both must return the same address for IUnknown.
    for (IUnknown* asked : {static_cast<IUnknown*>(value.p), static_cast<IUnknown*>(name.p)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            void* out = reinterpret_cast<void*>(0x1);  // must be overwritten
            EXPECT_EQ(asked->QueryInterface(*c.iid, &out), c.hr);
            // A failed query hands out no reference, so the loop must skip the Release below.
            if (FAILED(c.hr)) {
                EXPECT_EQ(out, nullptr);
                continue;
            }
            ASSERT_NE(out, nullptr);
            if (c.expected) {
                EXPECT_EQ(out, static_cast<void*>(c.expected));
            }
            // Each successful query added a reference that the raw pointer does not give back by
            // itself.
            static_cast<IUnknown*>(out)->Release();
        }
        EXPECT_EQ(asked->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    }
}

TEST_F(AtlObject, AggregatedHelperAnswersThroughTheOuterIdentity) {
    CComPtr<ITestValue> value;
    ASSERT_EQ(CTestObject::CreateInstance(&value), S_OK);
    CComPtr<ITestInner> inner;
    ASSERT_EQ(value.QueryInterface(&inner), S_OK);
    LONG answer = 0;
    EXPECT_EQ(inner->Ping(&answer), S_OK);
    EXPECT_EQ(answer, 42);
    // The helper's interface belongs to the object: it answers the object's identity and IIDs.
    CComPtr<IUnknown> identity;
    ASSERT_EQ(inner.QueryInterface(&identity), S_OK);
    EXPECT_EQ(identity.p, static_cast<IUnknown*>(value.p));
    CComPtr<ITestName> name;
    EXPECT_EQ(inner.QueryInterface(&name), S_OK);
    // References taken through it count on the object.
    const ULONG before = RefCount(value);
    // A raw AddRef, outside the smart pointer's care, so the Release below must pair with it or
    // the object would outlive the test.
    inner->AddRef();
    EXPECT_EQ(RefCount(value), before + 1);
    inner->Release();
}

TEST_F(AtlObject, EmptyAggregateMemberAnswersNoInterface) {
    // Switched off before creation, because the helper is already there when CreateInstance
    // returns. The map entry stays, so the query reaches an empty member and must fail rather than
    // return S_OK with a null pointer.
    CTestObject::aggregateInner = false;
    CComPtr<ITestValue> value;
    ASSERT_EQ(CTestObject::CreateInstance(&value), S_OK);
    // A raw pointer, since a CComPtr holding this made-up address would try to release it.
    ITestInner* inner = reinterpret_cast<ITestInner*>(0x1);
    EXPECT_EQ(value->QueryInterface(IID_ITestInner, reinterpret_cast<void**>(&inner)), E_NOINTERFACE);
    EXPECT_EQ(inner, nullptr);
}

// Two entries for one IID: the first in map order answers; the first entry is the identity.
class CAliased : public ITestValue, public ITestName, public CComObjectRootEx<CComSingleThreadModel> {
public:
    // ITestName leads the map although ITestValue is the first base, so the identity follows the
    // map and not the layout of the class.
    BEGIN_COM_MAP(CAliased)
        COM_INTERFACE_ENTRY(ITestName)
        COM_INTERFACE_ENTRY_IID(IID_ITestAlias, ITestName)
        COM_INTERFACE_ENTRY_IID(IID_ITestAlias, ITestValue)
        COM_INTERFACE_ENTRY(ITestValue)
    END_COM_MAP()
    STDMETHOD(GetValue)(LONG*) override { return S_OK; }
    // These overrides only make the class concrete. The tests do not call them, and GetValue and
    // GetName report S_OK without writing their output.
    STDMETHOD(SetValue)(LONG) override { return S_OK; }
    STDMETHOD(GetName)(BSTR*) override { return S_OK; }
};

// Chains the map of its base after its own entries.
class CChained : public CAliased, public ITestInner {
public:
    // ITestInner comes before the chain, so it gives the identity even though CAliased is the
    // first base. The alias is answered from the chained map, where ITestName again wins over
    // ITestValue.
    BEGIN_COM_MAP(CChained)
        COM_INTERFACE_ENTRY(ITestInner)
        COM_INTERFACE_ENTRY_CHAIN(CAliased)
    END_COM_MAP()
    STDMETHOD(Ping)(LONG* answer) override {
        *answer = 1;
        return S_OK;
    }
};

TEST_F(AtlObject, MapOrderDecides) {
    CComObject<CAliased>* p = nullptr;
    ASSERT_EQ(CComObject<CAliased>::CreateInstance(&p), S_OK);
    // Takes the first reference. Its release at the end of the test destroys the object, so p is
    // never deleted directly.
    CComPtr<IUnknown> hold(p->GetUnknown());
    // The cast goes through ITestName because the class holds more than one IUnknown base, and a
    // direct conversion would be ambiguous.
    EXPECT_EQ(p->GetUnknown(), static_cast<IUnknown*>(static_cast<ITestName*>(p)));
    void* out = nullptr;
    ASSERT_EQ(p->QueryInterface(IID_ITestAlias, &out), S_OK);
    EXPECT_EQ(out, static_cast<void*>(static_cast<ITestName*>(p)));
    static_cast<IUnknown*>(out)->Release();
}

TEST_F(AtlObject, ChainedMapAnswersTheBaseEntries) {
    CComObject<CChained>* p = nullptr;
    ASSERT_EQ(CComObject<CChained>::CreateInstance(&p), S_OK);
    CComPtr<IUnknown> hold(p->GetUnknown());
    EXPECT_EQ(p->GetUnknown(), static_cast<IUnknown*>(static_cast<ITestInner*>(p)));
    struct Case {
        const IID* iid;
        // Holds the address of the interface part, converted from the interface pointer so that
        // the base offset is kept. Null means the query must fail.
        void* expected;
    };
    const Case cases[] = {
        {&IID_ITestInner, static_cast<ITestInner*>(p)},
        {&IID_ITestName, static_cast<ITestName*>(p)},
        {&IID_ITestAlias, static_cast<ITestName*>(p)},
        {&IID_ITestValue, static_cast<ITestValue*>(p)},
        {&IID_IUnknown, static_cast<IUnknown*>(static_cast<ITestInner*>(p))},
        {&IID_ITestNotThere, nullptr},
    };
    for (const Case& c : cases) {
        void* out = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(p->QueryInterface(*c.iid, &out), c.expected ? S_OK : E_NOINTERFACE);
        EXPECT_EQ(out, c.expected);
        if (out) static_cast<IUnknown*>(out)->Release();
    }
}

TEST_F(AtlObject, ReferenceCountAndModuleLock) {
    // Compared as a difference, so locks held elsewhere in the process do not matter.
    const LONG locks = _pAtlModule->GetLockCount();
    CComObject<CTestObject>* p = nullptr;
    ASSERT_EQ(CComObject<CTestObject>::CreateInstance(&p), S_OK);
    EXPECT_EQ(_pAtlModule->GetLockCount(), locks + 2);  // the object and its aggregated helper
    EXPECT_TRUE(p->CriticalSectionInitialised());
    EXPECT_EQ(p->m_dwRef, 0);  // created without a reference
    EXPECT_EQ(p->AddRef(), 1u);
    EXPECT_EQ(p->AddRef(), 2u);
    EXPECT_EQ(p->Release(), 1u);
    EXPECT_EQ(CTestObject::counters.destroyed, 0);
    EXPECT_EQ(CTestObject::counters.finalConstructed, 1);
    // The last Release destroys the object, so the checks after it read only static counters and
    // the module, never p.
    EXPECT_EQ(p->Release(), 0u);
    EXPECT_EQ(CTestObject::counters.finalReleased, 1);
    EXPECT_EQ(CTestObject::counters.destroyed, 1);
    EXPECT_EQ(_pAtlModule->GetLockCount(), locks);
}

// The object's own section is recursive: its thread enters it again, another thread waits until
// every entry is left.
TEST_F(AtlObject, OwnCriticalSectionIsRecursive) {
    CComObject<CTestObject>* p = nullptr;
    ASSERT_EQ(CComObject<CTestObject>::CreateInstance(&p), S_OK);
    p->AddRef();
    // Tries the lock without blocking, so a held section gives false instead of hanging the test.
    // The join makes rc readable here, and a successful try is undone at once to leave the section
    // as it was.
    auto otherThreadEnters = [&] {
        int rc = -1;
        std::thread([&] {
            rc = pthread_mutex_trylock(&p->m_critsec.m_sec);
            if (rc == 0) pthread_mutex_unlock(&p->m_critsec.m_sec);
        }).join();
        return rc == 0;
    };
    p->Lock();
    // The depth goes from 1 to 2 here, to 1 at the first Unlock and to 0 at the second; only then
    // can another thread enter.
    EXPECT_EQ(pthread_mutex_trylock(&p->m_critsec.m_sec), 0) << "entered again by its own thread";
    EXPECT_FALSE(otherThreadEnters());
    p->Unlock();
    EXPECT_FALSE(otherThreadEnters()) << "still held once";
    p->Unlock();
    EXPECT_TRUE(otherThreadEnters());
    p->Release();
}

TEST_F(AtlObject, FailedCreationLeavesNothing) {
    struct Case {
        const char* what;
        HRESULT failFinalConstruct;
        bool throwInConstructor;
        const IID* iid;
        HRESULT expected;
    };
    // The rows fail at three different stages: in FinalConstruct, in the constructor and in the
    // query for the interface. The second also shows that a C++ exception becomes an HRESULT
    // instead of leaving the call.
    const Case cases[] = {
        {"FinalConstruct fails", E_ACCESSDENIED, false, &IID_ITestValue, E_ACCESSDENIED},
        {"constructor throws", S_OK, true, &IID_ITestValue, E_OUTOFMEMORY},
        {"interface missing", S_OK, false, &IID_ITestNotThere, E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestObjectSwitches::Reset();
        // Both switches are assigned for each row, so one row's failure cannot carry over into the
        // next.
        CTestObject::failFinalConstruct = c.failFinalConstruct;
        CTestObject::throwInConstructor = c.throwInConstructor;
        const LONG locks = _pAtlModule->GetLockCount();
        void* out = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(CTestObject::_CreatorClass::CreateInstance(nullptr, *c.iid, &out), c.expected);
        EXPECT_EQ(out, nullptr);
        // The counters are compared with each other, not with a fixed number, so the row whose
        // constructor throws can share the check with those that finish construction.
        EXPECT_EQ(CTestObject::counters.constructed, CTestObject::counters.destroyed);
        EXPECT_EQ(_pAtlModule->GetLockCount(), locks);
    }
    // The last row left both failure switches off, so only the null output pointer can cause this
    // error.
    EXPECT_EQ(CTestObject::_CreatorClass::CreateInstance(nullptr, IID_ITestValue, nullptr), E_POINTER);
}

TEST_F(AtlObject, ControllingUnknownOfAPlainObjectIsItsIdentity) {
    CComObject<CTestObject>* p = nullptr;
    ASSERT_EQ(CComObject<CTestObject>::CreateInstance(&p), S_OK);
    CComPtr<IUnknown> hold(p->GetUnknown());
    EXPECT_EQ(p->GetControllingUnknown(), hold.p);
    // The controlling unknown must already be right while FinalConstruct runs, not only once
    // creation is over.
    EXPECT_EQ(CTestObject::controllingSeenInFinalConstruct, hold.p);
}

TEST_F(AtlObject, ReferencesFromManyThreads) {
    CComPtr<ITestValue> value;
    ASSERT_EQ(CTestObject::CreateInstance(&value), S_OK);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            // Eight threads make 80,000 pairs in total. The reference in value keeps the count
            // above zero meanwhile, and a single lost update would leave the final count different
            // from 1.
            for (int i = 0; i < 10000; ++i) {
                value->AddRef();
                value->Release();
            }
        });
    // Joining comes first because the count is settled only then, and destroying a thread that is
    // still joinable ends the program.
    for (auto& t : threads) t.join();
    EXPECT_EQ(RefCount(value), 1u);
}

}  // namespace
