/*
 * Tests the module object behind a COM server: finding a class in the object map, making and
 * caching its factory, deciding when the server may unload, running termination functions and
 * registering classes. A fixture calls Init before each of its tests and Term after it, over one
 * shared map whose records store the cached factories. The map's own reference to a factory does
 * not keep the server loaded, while client references, live objects and server locks do. Some
 * tests call Term themselves, so a repeated Term has to be harmless.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <latch>
#include <thread>
#include <vector>

#include "atl_test_objects.h"

namespace {

inline constexpr CLSID CLSID_Mapped = make_guid("6A0C3E11-2B1F-4C7E-9A51-0D7F3B9E2C20");
inline constexpr CLSID CLSID_Unmapped = make_guid("6A0C3E11-2B1F-4C7E-9A51-0D7F3B9E2C21");

// A class factory that counts its instances and is slow to make, to widen races.
class CCountingFactory : public CComClassFactory {
public:
    // Atomic because several threads may ask for the factory at once; a second construction must
    // be counted, not lost.
    static inline std::atomic<int> made{0};
    static inline std::atomic<int> destroyed{0};
    CCountingFactory() {
        ++made;
        // Keeps the first construction going long enough for other threads to arrive while no
        // factory has been cached yet.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~CCountingFactory() override { ++destroyed; }
};

class CMapped : public ITestValue,
                public CComObjectRootEx<CComMultiThreadModel>,
                public CComCoClass<CMapped, &CLSID_Mapped> {
public:
    // Replaces the default factory class, so that the counters see what the module creates for
    // this record.
    DECLARE_CLASSFACTORY_EX(CCountingFactory)
    DECLARE_NO_REGISTRY()
    BEGIN_COM_MAP(CMapped)
        COM_INTERFACE_ENTRY(ITestValue)
    END_COM_MAP()

    static inline std::vector<bool> objectMainCalls;
    // Logs true when the module is initialised and false when it is terminated, which lets tests
    // check both calls and their order.
    static void WINAPI ObjectMain(bool starting) { objectMainCalls.push_back(starting); }

    STDMETHOD(GetValue)(LONG* v) override {
        *v = 1;
        return S_OK;
    }
    STDMETHOD(SetValue)(LONG) override { return S_OK; }
};

// Shared and writable: pCF in a record holds the cached factory, and Term resets it. Index 1 is
// the CMapped record that several tests inspect directly, so its place matters.
BEGIN_OBJECT_MAP(objectMap)
    OBJECT_ENTRY(CLSID_TestObject, CTestObject)
    OBJECT_ENTRY(CLSID_Mapped, CMapped)
    OBJECT_ENTRY(CLSID_Mapped, CTestObject)  // never reached: the first record wins
END_OBJECT_MAP()

class AtlModule : public ::testing::Test {
protected:
    void SetUp() override {
        CCountingFactory::made = 0;
        CCountingFactory::destroyed = 0;
        // Must come before Init, which itself logs the first call.
        CMapped::objectMainCalls.clear();
        ASSERT_EQ(module.Init(objectMap, nullptr), S_OK);
    }
    void TearDown() override { module.Term(); }

    // Each test gets a new module, but the map and the static counters outlive it, which is why
    // SetUp resets them.
    CComModule module;  // the module of this test's objects while it lives
    TestObjectSwitches switches;
};

TEST_F(AtlModule, GetClassObject) {
    struct Case {
        const char* what;
        const CLSID* clsid;
        const IID* iid;
        bool nullOut;
        HRESULT expected;
    };
    const Case cases[] = {
        {"class factory", &CLSID_Mapped, &IID_IClassFactory, false, S_OK},
        {"its unknown", &CLSID_Mapped, &IID_IUnknown, false, S_OK},
        {"interface the factory lacks", &CLSID_Mapped, &IID_ITestValue, false, E_NOINTERFACE},
        {"class without a record", &CLSID_Unmapped, &IID_IClassFactory, false, CLASS_E_CLASSNOTAVAILABLE},
        {"NULL out", &CLSID_Mapped, &IID_IClassFactory, true, E_POINTER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts non-null so that a refused request has to clear it.
        void* out = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(module.GetClassObject(*c.clsid, *c.iid, c.nullOut ? nullptr : &out), c.expected);
        if (c.nullOut) continue;
        EXPECT_EQ(out != nullptr, SUCCEEDED(c.expected));
        // A successful request hands out a reference that counts as a client of the module.
        if (out) static_cast<IUnknown*>(out)->Release();
    }
}

TEST_F(AtlModule, FactoryIsMadeOnceAndCachedUntilTerm) {
    EXPECT_EQ(CMapped::objectMainCalls, std::vector<bool>({true}));
    // Init has run ObjectMain but made no factory; that waits for the first request.
    EXPECT_EQ(objectMap[1].pCF, nullptr);
    CComPtr<IClassFactory> first, second;
    ASSERT_EQ(module.GetClassObject(CLSID_Mapped, IID_IClassFactory, reinterpret_cast<void**>(&first)), S_OK);
    // Gives up the only client reference. The factory survives through the map's reference, so the
    // next request finds the same one.
    first.Release();
    ASSERT_EQ(module.GetClassObject(CLSID_Mapped, IID_IClassFactory, reinterpret_cast<void**>(&second)), S_OK);
    EXPECT_EQ(static_cast<IUnknown*>(second.p), objectMap[1].pCF);
    EXPECT_EQ(CCountingFactory::made, 1);

    // The factory makes the class of its record.
    CComPtr<ITestValue> value;
    ASSERT_EQ(second->CreateInstance(nullptr, IID_ITestValue, reinterpret_cast<void**>(&value)), S_OK);
    LONG v = 0;
    EXPECT_EQ(value->GetValue(&v), S_OK);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(second->CreateInstance(nullptr, IID_ITestValue, nullptr), E_POINTER);
    // Without this, Term would drop the map's reference but the factory would live on, and the
    // destroyed count would stay at 0.
    second.Release();

    module.Term();
    EXPECT_EQ(objectMap[1].pCF, nullptr);
    EXPECT_EQ(CCountingFactory::destroyed, 1);
    EXPECT_EQ(CMapped::objectMainCalls, std::vector<bool>({true, false}));
}

// The activation's private request: the cached factory itself, no reference to it, the module
// locked once until LockServer(FALSE); a factory made anew after Term is the one answered then.
TEST_F(AtlModule, ModuleClassFactoryIsTheCachedOneWithTheModuleLockedOnce) {
    // A raw pointer, because this request gives no reference; a smart pointer would release one
    // that was not taken.
    IClassFactory* factory = nullptr;
    ASSERT_EQ(module.GetClassObject(CLSID_Mapped, IID_PlatformModuleClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(static_cast<IUnknown*>(factory), objectMap[1].pCF);
    EXPECT_EQ(module.GetLockCount(), 1);
    EXPECT_EQ(factory->AddRef(), 2u);  // the map's reference and this one: none was handed out
    factory->Release();
    // The AddRef and Release pair must balance out and leave the lock taken by the request in
    // place.
    EXPECT_EQ(module.GetLockCount(), 1);

    ITestValue* value = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_ITestValue, reinterpret_cast<void**>(&value)), S_OK);
    // Ends the lock that came with the request. The object was created first, so the module has no
    // moment without a holder.
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(module.DllCanUnloadNow(), S_FALSE);  // the object holds the module
    value->Release();
    EXPECT_EQ(module.DllCanUnloadNow(), S_OK);

    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(module.GetClassObject(CLSID_Unmapped, IID_PlatformModuleClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);
    // A failed request must not leave a lock behind, since the caller would not know to undo it.
    EXPECT_EQ(module.GetLockCount(), 0);

    module.Term();
    // Init after Term reuses the same map, whose factory pointer was reset, so the next request
    // has to build a new factory.
    ASSERT_EQ(module.Init(objectMap, nullptr), S_OK);
    IClassFactory* again = nullptr;
    ASSERT_EQ(module.GetClassObject(CLSID_Mapped, IID_PlatformModuleClassFactory, reinterpret_cast<void**>(&again)), S_OK);
    EXPECT_EQ(static_cast<IUnknown*>(again), objectMap[1].pCF);
    // Counts from SetUp on: one factory before Term and one after.
    EXPECT_EQ(CCountingFactory::made, 2);
    EXPECT_EQ(again->LockServer(FALSE), S_OK);
    EXPECT_EQ(module.DllCanUnloadNow(), S_OK);
}

TEST_F(AtlModule, CanUnloadOnlyWithoutObjectsFactoriesOrLocks) {
    EXPECT_EQ(module.DllCanUnloadNow(), S_OK);
    // Raw pointers are used so that the exact moment of each AddRef and Release is visible in the
    // test.
    IClassFactory* factory = nullptr;
    ASSERT_EQ(module.GetClassObject(CLSID_Mapped, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    EXPECT_EQ(module.DllCanUnloadNow(), S_FALSE);  // a factory held by a client, no object
    factory->AddRef();
    factory->Release();
    // The client's extra reference came and went without changing the lock: a factory in use
    // counts once, however many references clients hold.
    EXPECT_EQ(module.GetLockCount(), 1);
    factory->Release();
    EXPECT_EQ(module.DllCanUnloadNow(), S_OK);  // the object map's own reference does not count

    ASSERT_EQ(module.GetClassObject(CLSID_Mapped, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    ITestValue* value = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_ITestValue, reinterpret_cast<void**>(&value)), S_OK);
    // From here the factory has no client, and the explicit server lock has to stand without it.
    factory->Release();
    EXPECT_EQ(module.GetLockCount(), 2);  // the object and the server lock
    value->Release();
    // The object is gone as well, so the server lock alone keeps the module loaded.
    EXPECT_EQ(module.DllCanUnloadNow(), S_FALSE);
    // LockServer works on the module's count, so the lock can be undone through a newly fetched
    // pointer to the factory.
    ASSERT_EQ(module.GetClassObject(CLSID_Mapped, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    factory->Release();
    EXPECT_EQ(module.DllCanUnloadNow(), S_OK);
}

TEST_F(AtlModule, ThreadsAskingAtOnceGetOneFactory) {
    constexpr int kThreads = 8;
    std::vector<IUnknown*> got(kThreads, nullptr);
    // Lets the threads start together; otherwise the first could finish before the others ask, and
    // no race would be tried.
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            // Each thread fills its own slot, so the results need no lock. A failed request would
            // leave NULL there.
            module.GetClassObject(CLSID_Mapped, IID_IClassFactory, reinterpret_cast<void**>(&got[size_t(t)]));
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(CCountingFactory::made, 1);
    for (IUnknown* p : got) {
        EXPECT_EQ(p, got[0]);
        // Every successful request gave its thread a reference, although the pointers are the
        // same.
        if (p) p->Release();
    }
    EXPECT_NE(got[0], nullptr);
    // The eight references led to no leftover lock, even with threads taking their first
    // references at the same time.
    EXPECT_EQ(module.GetLockCount(), 0);
}

TEST_F(AtlModule, FactoryAggregationRule) {
    CComPtr<IClassFactory> factory;
    ASSERT_EQ(module.GetClassObject(CLSID_TestObject, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    CComPtr<ITestValue> plain;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_ITestValue, reinterpret_cast<void**>(&plain)), S_OK);
    void* out = reinterpret_cast<void*>(0x1);
    // An outer object is passed together with an interface other than IUnknown, which COM does not
    // allow when aggregating.
    EXPECT_EQ(factory->CreateInstance(plain, IID_ITestValue, &out), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(out, nullptr);
}

TEST_F(AtlModule, TermFunctionsRunLastFirst) {
    // Static so that the lambda can reach it without a capture and still convert to a plain
    // function pointer. It outlives the test, hence the clear.
    static std::vector<DWORD_PTR> ran;
    ran.clear();
    auto record = [](DWORD_PTR dw) { ran.push_back(dw); };
    EXPECT_EQ(module.AddTermFunc(record, 1), S_OK);
    EXPECT_EQ(module.AddTermFunc(record, 2), S_OK);
    // The refused entry must not be queued either: the run below shows just 2 and 1.
    EXPECT_EQ(module.AddTermFunc(nullptr, 3), E_INVALIDARG);
    module.Term();
    EXPECT_EQ(ran, std::vector<DWORD_PTR>({2, 1}));
    module.Term();  // nothing runs twice
    EXPECT_EQ(ran.size(), 2u);
}

// The record of a CLSID is found in maps of every size, also among CLSIDs that differ in one
// byte only, and the first record of a CLSID listed twice wins; a CLSID without one is not found.
TEST(AtlModuleLookup, FindsTheFirstRecordOfEachClass) {
    // Writes n into the last two bytes, high byte first: 257 becomes 1, 1. An unlisted CLSID has
    // one bit of Data1 flipped, so it differs from its listed twin in a single byte.
    auto clsid = [](size_t n, bool listed) {
        CLSID c = make_guid("6A0C3E11-2B1F-4C7E-9A51-0D7F3B9E0000");
        c.Data4[6] = uint8_t(n >> 8);
        c.Data4[7] = uint8_t(n);
        if (!listed) c.Data1 ^= 0x10000u;
        return c;
    };
    // Up to 256 records the listed CLSIDs differ in the last byte alone; from 257 on the byte
    // before it varies too.
    for (size_t size : {1u, 2u, 130u, 256u, 257u, 600u}) {
        SCOPED_TRACE(size);
        std::vector<CLSID> clsids;
        // Each index ending in 9 repeats the CLSID five places earlier: record 9 repeats 4, and
        // record 19 repeats 14. A lookup for record 9 must therefore return record 4.
        for (size_t n = 0; n < size; ++n) clsids.push_back(clsid(n % 10 == 9 ? n - 5 : n, true));
        // One zeroed record more than needed serves as the terminator.
        std::vector<_ATL_OBJMAP_ENTRY> map(size + 1, _ATL_OBJMAP_ENTRY{});
        // The map stores addresses into clsids, so that vector must be complete before this loop;
        // growing it afterwards could move the elements.
        for (size_t n = 0; n < size; ++n) map[n].pclsid = &clsids[n];
        CComModule module;
        ASSERT_EQ(module.Init(map.data(), nullptr), S_OK);
        for (int round = 0; round < 2; ++round) {  // after Term as well
            for (size_t n = 0; n < size; ++n) {
                const size_t first = n % 10 == 9 ? n - 5 : n;
                ASSERT_EQ(module.FindEntry(clsids[n]), &map[first]) << n << ", round " << round;
                ASSERT_EQ(module.FindEntry(clsid(n, false)), nullptr) << n << ", round " << round;
            }
            module.Term();
        }
    }
}

// Registration walks the map in order and stops at the first failure.
std::vector<std::pair<int, BOOL>> g_registryCalls;
// Number of the record whose call should fail. Records count from 1, so -1 lets them all succeed.
int g_failAt = -1;
// The number makes a separate function for each record, so the log can tell which one was called.
template <int N>
HRESULT WINAPI RecordUpdate(BOOL reg) {
    // Logged before the result is decided, so the failing call appears in the list too.
    g_registryCalls.emplace_back(N, reg);
    return N == g_failAt ? E_ACCESSDENIED : S_OK;
}

TEST(AtlModuleRegistration, WalksTheMapInOrderUntilAFailure) {
    static constexpr CLSID a = make_guid("6A0C3E11-2B1F-4C7E-9A51-0D7F3B9E2C31");
    static constexpr CLSID b = make_guid("6A0C3E11-2B1F-4C7E-9A51-0D7F3B9E2C32");
    static constexpr CLSID c = make_guid("6A0C3E11-2B1F-4C7E-9A51-0D7F3B9E2C33");
    // The records carry nothing but a CLSID and a registration function; Init and Term have to
    // cope with the remaining null pointers.
    _ATL_OBJMAP_ENTRY map[] = {
        {&a, RecordUpdate<1>, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
        {&b, RecordUpdate<2>, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
        {&c, RecordUpdate<3>, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
        {nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    };
    CComModule module;
    module.Init(map, nullptr);
    struct Case {
        const char* what;
        bool reg;
        int failAt;
        // NULL means the whole map; otherwise just the record with this CLSID is handled.
        const CLSID* only;
        HRESULT expected;
        std::vector<int> calls;
    };
    // Unregistering walks forward as well, not in reverse. A failure ends the walk at once: when
    // the second record fails, the third is not called and the first is not undone.
    const Case cases[] = {
        {"register all", true, -1, nullptr, S_OK, {1, 2, 3}},
        {"register, second fails", true, 2, nullptr, E_ACCESSDENIED, {1, 2}},
        {"unregister all", false, -1, nullptr, S_OK, {1, 2, 3}},
        {"unregister, first fails", false, 1, nullptr, E_ACCESSDENIED, {1}},
        {"register one class", true, -1, &c, S_OK, {3}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        g_registryCalls.clear();
        g_failAt = k.failAt;
        // FALSE leaves the type library out, so the log shows the effect of the map alone.
        HRESULT hr = k.reg ? module.RegisterServer(FALSE, k.only) : module.UnregisterServer(FALSE, k.only);
        EXPECT_EQ(hr, k.expected);
        // Has to stop the test on a mismatch, because the loop below indexes both lists by the
        // expected size.
        ASSERT_EQ(g_registryCalls.size(), k.calls.size());
        for (size_t i = 0; i < k.calls.size(); ++i) {
            EXPECT_EQ(g_registryCalls[i].first, k.calls[i]);
            EXPECT_EQ(g_registryCalls[i].second, k.reg ? TRUE : FALSE);
        }
    }
    module.Term();
}

TEST(AtlModuleInstance, LocalModuleStandsInWhileItLives) {
    // The program's own module, which must be current again once the local one is destroyed.
    CAtlModule* outer = _pAtlModule;
    ASSERT_NE(outer, nullptr);
    {
        CComModule local;
        EXPECT_EQ(_pAtlModule, &local);
        // The count starts from 0 in the new module, whatever locks the outer one holds, and Lock
        // and Unlock return the new value.
        EXPECT_EQ(local.Lock(), 1);
        EXPECT_EQ(local.Unlock(), 0);
    }
    EXPECT_EQ(_pAtlModule, outer);
}

}  // namespace
