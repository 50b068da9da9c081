// A test fixture that loads the module and puts the class objects of the classes under test in
// place for COM, so that objects are created, and create their children, the way a client's
// process does it. At the end no object of the module may be left alive.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atl/atl.h"
#include "platform/com.h"
#include "platform/errorinfo.h"
#include "platform/loader.h"

// The child that owner's getter answers (created on first get by the classes that do so).
template <class O, class C>
ATL::CComPtr<C> ChildOf(O* owner, HRESULT (STDMETHODCALLTYPE O::*get)(C**)) {
    ATL::CComPtr<C> child;
    EXPECT_EQ((owner->*get)(&child), S_OK);
    return child;
}

// Whether owner holds its child as held: a shallow copy into probe hands the child over, so
// probe's getter answers the very object that owner's answers. Leaves owner holding a child.
template <class O, class C>
bool HandsOverItsChild(O* owner, O* probe, HRESULT (STDMETHODCALLTYPE O::*get)(C**)) {
    EXPECT_EQ(owner->CopyTo(probe, VARIANT_FALSE), S_OK);
    ATL::CComPtr<C> handed = ChildOf(probe, get);
    return handed && handed == ChildOf(owner, get);
}

// The copies a test of a lazily created child goes through: deep and shallow, from a source that
// holds its child and from one that holds none.
struct HeldChildCopy {
    const char* name;
    bool sourceHolds;
    VARIANT_BOOL deep;
};
inline constexpr HeldChildCopy kHeldChildCopies[] = {
    {"deep", true, VARIANT_TRUE},
    {"shallow", true, VARIANT_FALSE},
    {"none held, deep", false, VARIANT_TRUE},
    {"none held, shallow", false, VARIANT_FALSE},
};

// Class objects put in place for COM, each with its cookie; revoked one by one or all at once.
class RegisteredClassObjects {
public:
    RegisteredClassObjects() = default;
    RegisteredClassObjects(const RegisteredClassObjects&) = delete;
    RegisteredClassObjects& operator=(const RegisteredClassObjects&) = delete;
    ~RegisteredClassObjects() { RevokeAll(); }

    // Registers factory for clsid (which must outlive the entry).
    HRESULT Register(const CLSID* clsid, IUnknown* factory) {
        DWORD cookie = 0;
        const HRESULT hr = CoRegisterClassObject(*clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
        if (SUCCEEDED(hr)) m_cookies.push_back({clsid, cookie});
        return hr;
    }
    // Takes one class's class object away, so that creating it fails.
    void Revoke(REFCLSID clsid) {
        for (auto it = m_cookies.begin(); it != m_cookies.end(); ++it) {
            if (*it->clsid == clsid) {
                CoRevokeClassObject(it->cookie);
                m_cookies.erase(it);
                return;
            }
        }
    }
    void RevokeAll() {
        for (const auto& entry : m_cookies) CoRevokeClassObject(entry.cookie);
        m_cookies.clear();
    }

private:
    struct Registered {
        const CLSID* clsid;
        DWORD cookie;
    };
    std::vector<Registered> m_cookies;
};

class LoadedModuleTest : public ::testing::Test {
public:
    static std::wstring Wide(const char* s) { return std::wstring(s, s + std::char_traits<char>::length(s)); }

    template <class I>
    static ATL::CComPtr<I> Create(REFCLSID clsid) {
        ATL::CComPtr<I> p;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, ::uuidof<I>(), reinterpret_cast<void**>(&p)),
                  S_OK);
        return p;
    }

protected:
    // The classes whose class objects the test puts in place.
    virtual std::vector<const CLSID*> Classes() const = 0;

    void SetUp() override {
        SetErrorInfo(0, nullptr);
        m_module = LoadLibraryW(Wide(TABULON_MODULE_PATH).c_str());
        ASSERT_NE(m_module, nullptr);
        auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(m_module, "DllGetClassObject"));
        ASSERT_NE(getClassObject, nullptr);
        for (const CLSID* clsid : Classes()) {
            ATL::CComPtr<IUnknown> factory;
            ASSERT_EQ(getClassObject(*clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)), S_OK);
            ASSERT_EQ(m_classObjects.Register(clsid, factory), S_OK);
        }
    }
    void TearDown() override {
        m_classObjects.RevokeAll();
        if (m_module) {
            auto canUnload = reinterpret_cast<LPFNCANUNLOADNOW>(GetProcAddress(m_module, "DllCanUnloadNow"));
            if (canUnload) {
                EXPECT_EQ(canUnload(), S_OK) << "objects left alive";
            }
            FreeLibrary(m_module);
        }
        SetErrorInfo(0, nullptr);
    }

    HMODULE Module() const { return m_module; }

    // The module's DllRegisterServer or DllUnregisterServer; one that answers E_UNEXPECTED when
    // the module has no such entry.
    LPFNREGISTERSERVER ModuleFunction(const char* name) const {
        auto fn = m_module ? reinterpret_cast<LPFNREGISTERSERVER>(GetProcAddress(m_module, name)) : nullptr;
        return fn ? fn : +[]() -> HRESULT { return E_UNEXPECTED; };
    }

    // Takes one class's class object away, so that creating it fails.
    void Revoke(REFCLSID clsid) { m_classObjects.Revoke(clsid); }

private:
    HMODULE m_module = nullptr;
    RegisteredClassObjects m_classObjects;
};

// Fixture F with the module registered while each test runs, for creation by ProgID.
template <class F>
class WithModuleRegistered : public F {
protected:
    void SetUp() override {
        F::SetUp();
        if (this->HasFatalFailure()) return;
        ASSERT_EQ(this->ModuleFunction("DllRegisterServer")(), S_OK);
    }
    void TearDown() override {
        EXPECT_EQ(this->ModuleFunction("DllUnregisterServer")(), S_OK);
        F::TearDown();
    }
};

// The child made on the first get stays until a put replaces it (the same one put again
// included); a NULL put lets the next get make a new empty one.
template <class O, class C>
void ExpectChildKeptReplacedAndRemade(O* owner, HRESULT (STDMETHODCALLTYPE O::*get)(C**),
                                      HRESULT (STDMETHODCALLTYPE O::*put)(C*), REFCLSID childClass) {
    ATL::CComPtr<C> first = ChildOf(owner, get);
    ASSERT_TRUE(first);
    LONG count = -1;
    EXPECT_EQ(first->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ChildOf(owner, get), first);

    ATL::CComPtr<C> other = LoadedModuleTest::Create<C>(childClass);
    EXPECT_EQ((owner->*put)(other), S_OK);
    EXPECT_EQ(ChildOf(owner, get), other);
    EXPECT_EQ((owner->*put)(other), S_OK);
    EXPECT_EQ(ChildOf(owner, get), other);
    EXPECT_EQ((owner->*put)(nullptr), S_OK);
    ATL::CComPtr<C> fresh = ChildOf(owner, get);
    EXPECT_TRUE(fresh && fresh != other && fresh != first);
}

// A get whose child cannot be made answers the creation's own code, sets no error information
// and holds nothing, so the next get tries again with the same answer. Returns that code.
template <class O, class C>
HRESULT ExpectChildCreationFails(O* owner, HRESULT (STDMETHODCALLTYPE O::*get)(C**)) {
    SetErrorInfo(0, nullptr);
    ATL::CComPtr<C> child;
    const HRESULT hr = (owner->*get)(&child);
    EXPECT_TRUE(FAILED(hr));
    EXPECT_FALSE(child);
    ATL::CComPtr<IErrorInfo> info;
    EXPECT_NE(GetErrorInfo(0, &info), S_OK);
    EXPECT_EQ((owner->*get)(&child), hr);
    return hr;
}
