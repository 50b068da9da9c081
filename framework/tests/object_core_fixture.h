// A module of the test's own with the test classes' factories put in place for COM, so that
// children are created through CoCreateInstance and lock counts can be read.
#pragma once

#include <gtest/gtest.h>

#include "assert_capture.h"
#include "object_core_classes.h"

inline BEGIN_OBJECT_MAP(g_testObjectMap)
    OBJECT_ENTRY(CLSID_TestShape, CTestShape)
    OBJECT_ENTRY(CLSID_TestFrame, CTestFrame)
    OBJECT_ENTRY(CLSID_TestShapes, CTestShapes)
    OBJECT_ENTRY(CLSID_TestNamedShapes, CTestNamedShapes)
END_OBJECT_MAP()

class ObjectCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestLog::Reset();
        SetErrorInfo(0, nullptr);
        m_module.Init(g_testObjectMap, nullptr);
        for (const CLSID* clsid : {&CLSID_TestShape, &CLSID_TestFrame, &CLSID_TestShapes, &CLSID_TestNamedShapes}) {
            CComPtr<IUnknown> factory;
            ASSERT_EQ(m_module.GetClassObject(*clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)), S_OK);
            DWORD cookie = 0;
            ASSERT_EQ(CoRegisterClassObject(*clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
            m_cookies.push_back(cookie);
        }
        m_baseline = m_module.GetLockCount();
    }
    void TearDown() override {
        EXPECT_EQ(TestLog::shapesAlive, 0) << "shapes left alive";
        EXPECT_EQ(m_module.GetLockCount(), m_baseline) << "objects left alive";
        RevokeFactories();
        m_module.Term();
        TestLog::Reset();
        SetErrorInfo(0, nullptr);
    }
    // The factories' own locks leave the baseline with them.
    void RevokeFactories() {
        const LONG before = m_module.GetLockCount();
        for (DWORD cookie : m_cookies) CoRevokeClassObject(cookie);
        m_cookies.clear();
        m_baseline -= before - m_module.GetLockCount();
    }
    // Objects alive beyond those at the start of the test.
    LONG Alive() { return m_module.GetLockCount() - m_baseline; }

    CComModule m_module;
    LONG m_baseline = 0;
    std::vector<DWORD> m_cookies;
};

// A new object of class T made as COM makes one, with access to its data; one reference.
template <class T>
CComObject<T>* Make() {
    CComObject<T>* p = nullptr;
    EXPECT_EQ(CComObject<T>::CreateInstance(&p), S_OK);
    p->AddRef();
    return p;
}

// Owns one reference to a made object.
template <class T>
struct Made {
    Made() : p(Make<T>()) {}
    Made(const Made&) = delete;
    Made& operator=(const Made&) = delete;
    ~Made() {
        if (p) p->Release();
    }
    CComObject<T>* operator->() const { return p; }
    operator CComObject<T>*() const { return p; }
    CComObject<T>* p;
};

inline ULONG RefCount(IUnknown* p) {
    p->AddRef();
    return p->Release();
}

inline CComBSTR TakeBstr(BSTR b) {
    CComBSTR s;
    s.Attach(b);
    return s;
}

// The description of the thread's error information (taken off the thread), "<none>" without.
inline std::wstring ThreadErrorDescription() {
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || !info) return L"<none>";
    BSTR d = nullptr;
    info->GetDescription(&d);
    info->Release();
    std::wstring s = d ? d : L"";
    SysFreeString(d);
    return s;
}
