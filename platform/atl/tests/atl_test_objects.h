// Interfaces and classes that the layer's tests build objects from.
#pragma once

#include <atomic>

#include "atl/atl.h"

using namespace ATL;

PLATFORM_INTERFACE_IID(ITestValue, "6A0C3E11-2B1F-4C7E-9A51-0D7F3B9E2C01");
struct ITestValue : IUnknown {
    STDMETHOD(GetValue)(LONG* value) PURE;
    STDMETHOD(SetValue)(LONG value) PURE;

protected:
    // Protected, so that nobody deletes an object through an interface pointer, and not virtual,
    // so that the vtable holds interface methods only.
    ~ITestValue() = default;
};

PLATFORM_INTERFACE_IID(ITestName, "6A0C3E11-2B1F-4C7E-9A51-0D7F3B9E2C02");
struct ITestName : IUnknown {
    STDMETHOD(GetName)(BSTR* name) PURE;

protected:
    ~ITestName() = default;
};

// Answered only by the aggregated helper object.
PLATFORM_INTERFACE_IID(ITestInner, "6A0C3E11-2B1F-4C7E-9A51-0D7F3B9E2C03");
struct ITestInner : IUnknown {
    STDMETHOD(Ping)(LONG* answer) PURE;

protected:
    ~ITestInner() = default;
};

inline constexpr IID IID_ITestAlias = make_guid("6A0C3E11-2B1F-4C7E-9A51-0D7F3B9E2C04");
// No map in this header lists this IID, so the maps of CTestObject and CTestInner answer it with
// E_NOINTERFACE.
inline constexpr IID IID_ITestNotThere = make_guid("6A0C3E11-2B1F-4C7E-9A51-0D7F3B9E2C05");

inline constexpr CLSID CLSID_TestObject = make_guid("6A0C3E11-2B1F-4C7E-9A51-0D7F3B9E2C10");
inline constexpr CLSID CLSID_TestInner = make_guid("6A0C3E11-2B1F-4C7E-9A51-0D7F3B9E2C11");
inline constexpr CLSID CLSID_TestPlainOnly = make_guid("6A0C3E11-2B1F-4C7E-9A51-0D7F3B9E2C12");

// What the test classes did, for the tests to look at.
struct TestCounters {
    // Atomic, so that objects made and destroyed on several threads are still counted right.
    std::atomic<int> constructed{0};
    std::atomic<int> finalConstructed{0};
    std::atomic<int> finalReleased{0};
    std::atomic<int> destroyed{0};
    // The four stores are separate, so no test object should be created or destroyed meanwhile.
    void Reset() {
        constructed = finalConstructed = finalReleased = destroyed = 0;
    }
};

// Aggregatable helper: stands for an object that another one aggregates (as a marshaler).
class CTestInner : public ITestInner,
                   public CComObjectRootEx<CComMultiThreadModel>,
                   public CComCoClass<CTestInner, &CLSID_TestInner> {
public:
    DECLARE_NO_REGISTRY()
    BEGIN_COM_MAP(CTestInner)
        COM_INTERFACE_ENTRY(ITestInner)
    END_COM_MAP()
    DECLARE_GET_CONTROLLING_UNKNOWN()

    STDMETHOD(Ping)(LONG* answer) override {
        if (!answer) return E_POINTER;
        *answer = 42;
        return S_OK;
    }
};

// The main test class: two interfaces, an aggregated helper, FinalConstruct that can be made to fail.
class CTestObject : public ITestValue,
                    public ITestName,
                    public CComObjectRootEx<CComMultiThreadModel>,
                    public CComCoClass<CTestObject, &CLSID_TestObject> {
public:
    DECLARE_NO_REGISTRY()
    BEGIN_COM_MAP(CTestObject)
        COM_INTERFACE_ENTRY(ITestValue)
        COM_INTERFACE_ENTRY(ITestName)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_ITestInner, m_spInner)
    END_COM_MAP()
    DECLARE_GET_CONTROLLING_UNKNOWN()

    static inline TestCounters counters;
    // When false, m_spInner stays empty and the map does not answer IID_ITestInner.
    static inline bool aggregateInner = true;
    static inline HRESULT failFinalConstruct = S_OK;
    static inline bool throwInConstructor = false;
    // Holds no reference and may outlive the object it points to: compare it, never call through
    // it.
    static inline IUnknown* controllingSeenInFinalConstruct = nullptr;

    CTestObject() {
        // Thrown before counting. A constructor that throws gets no destructor call, so
        // constructed and destroyed both stay as they were.
        if (throwInConstructor) throw std::bad_alloc();
        ++counters.constructed;
    }
    virtual ~CTestObject() { ++counters.destroyed; }

    // The order matters to the tests: the call is counted and the controlling unknown noted before
    // a chosen failure returns, and the helper is made last, so a failed object never has one.
    HRESULT FinalConstruct() {
        ++counters.finalConstructed;
        controllingSeenInFinalConstruct = GetControllingUnknown();
        // A reference taken and dropped here must not destroy the object.
        ITestValue* self = nullptr;
        // While aggregated this asks the outer object, which may not know its inner yet and then
        // refuses ITestValue; self stays null and nothing is released.
        GetControllingUnknown()->QueryInterface(&self);
        if (self) self->Release();
        if (FAILED(failFinalConstruct)) return failFinalConstruct;
        // The helper gets this object's own controlling unknown, not this object, so that its
        // interfaces delegate straight to the outermost one. An aggregate may be asked only for
        // IUnknown at creation.
        if (aggregateInner)
            return CTestInner::_CreatorClass::CreateInstance(GetControllingUnknown(), IID_IUnknown,
                                                             reinterpret_cast<void**>(&m_spInner));
        return S_OK;
    }
    // Drops the helper while this object is still whole. CComPtr's Release also empties the
    // member, so its destructor does not release again.
    void FinalRelease() {
        ++counters.finalReleased;
        m_spInner.Release();
    }

    STDMETHOD(GetValue)(LONG* value) override {
        if (!value) return E_POINTER;
        *value = m_value;
        return S_OK;
    }
    STDMETHOD(SetValue)(LONG value) override {
        m_value = value;
        return S_OK;
    }
    STDMETHOD(GetName)(BSTR* name) override {
        if (!name) return E_POINTER;
        *name = SysAllocString(L"test");
        return S_OK;
    }

    // With this thread model m_critsec remembers whether its Init succeeded, which shows that
    // creation ran the initial construct step.
    bool CriticalSectionInitialised() const { return m_critsec.IsInitialized(); }

    // Not zero, so that a read of the untouched value differs from a zeroed variable.
    LONG m_value = 7;
    // Owns the helper's inner unknown, the one reference that keeps the helper alive; the
    // aggregate entry of the map reads it.
    CComPtr<IUnknown> m_spInner;
};

// Resets the switches and counters of the test classes around each test.
struct TestObjectSwitches {
    TestObjectSwitches() { Reset(); }
    // The switches are static and outlive a test, so they are restored even when an assertion
    // leaves the test early.
    ~TestObjectSwitches() { Reset(); }
    static void Reset() {
        CTestObject::counters.Reset();
        CTestObject::aggregateInner = true;
        CTestObject::failFinalConstruct = S_OK;
        CTestObject::throwInConstructor = false;
        CTestObject::controllingSeenInFinalConstruct = nullptr;
    }
};

// Release returns the count after the pair: with two references it goes 2, 3, 2 and gives 2. The
// caller must hold a reference, or the Release would destroy the object.
inline ULONG RefCount(IUnknown* p) {
    p->AddRef();
    return p->Release();
}
