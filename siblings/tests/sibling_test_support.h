// Registers the three sibling libraries with the registration tool into the test's private
// registry, once per test program, and small helpers over their objects.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "atl/atl.h"
#include "commonobjmodel.h"
#include "itvoobject.h"
#include "kocubedefmodel.h"
#include "kodatadefmodel.h"
#include "platform/com.h"
#include "platform/registry.h"
#include "process.h"

using ATL::CComBSTR;
using ATL::CComPtr;
using ATL::CComQIPtr;

inline std::string SiblingModulePath(const char* name) {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / (std::string(name) + ".so")).string();
}

class SiblingModules : public ::testing::Environment {
public:
    void SetUp() override {
        for (const char* name : {"kodatadefmodel", "kocubedefmodel", "commonobjmodel"}) {
            test_support::RunResult r = test_support::run({TEST_REGSVR, "/s", SiblingModulePath(name)});
            ASSERT_EQ(r.status, 0) << name << ": " << r.output;
        }
        ASSERT_EQ(PlatformRegistryReload(), ERROR_SUCCESS);
    }
    void TearDown() override { CoFreeUnusedLibraries(); }
};

template <class I>
CComPtr<I> Create(REFCLSID clsid) {
    CComPtr<I> p;
    HRESULT hr = CoCreateInstance(clsid, nullptr, 23, ::uuidof<I>(), reinterpret_cast<void**>(&p));
    EXPECT_EQ(hr, S_OK);
    return p;
}

// The identity of an object (NULL for NULL); valid while the object lives.
inline IUnknown* Identity(IUnknown* p) {
    if (!p) return nullptr;
    IUnknown* u = nullptr;
    p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&u));
    if (u) u->Release();
    return u;
}

inline std::wstring Text(BSTR s) { return s ? std::wstring(s) : std::wstring(); }
