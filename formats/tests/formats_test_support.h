// The formats tests load the module and put its class objects in place for COM, so that objects
// are created, and create their children, the way a client's process does it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atl/atl.h"
#include "platform/com.h"
#include "platform/errorinfo.h"
#include "platform/loader.h"
#include "tabulon.h"

using ATL::CComBSTR;
using ATL::CComPtr;
using ATL::CComVariant;

class FormatsTest : public ::testing::Test {
public:
    static std::wstring Wide(const char* s) { return std::wstring(s, s + std::char_traits<char>::length(s)); }

    template <class I>
    static CComPtr<I> Create(REFCLSID clsid) {
        CComPtr<I> p;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, ::uuidof<I>(), reinterpret_cast<void**>(&p)),
                  S_OK);
        return p;
    }

protected:
    void SetUp() override {
        SetErrorInfo(0, nullptr);
        m_module = LoadLibraryW(Wide(TABULON_MODULE_PATH).c_str());
        ASSERT_NE(m_module, nullptr);
        auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(m_module, "DllGetClassObject"));
        ASSERT_NE(getClassObject, nullptr);
        for (const CLSID* clsid : Classes()) {
            CComPtr<IUnknown> factory;
            ASSERT_EQ(getClassObject(*clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)), S_OK);
            DWORD cookie = 0;
            ASSERT_EQ(CoRegisterClassObject(*clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
            m_cookies.push_back({clsid, cookie});
        }
    }
    void TearDown() override {
        for (const auto& entry : m_cookies) CoRevokeClassObject(entry.cookie);
        m_cookies.clear();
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


private:
    static std::vector<const CLSID*> Classes() {
        return {&CLSID_ConditionFormula,
                &CLSID_BooleanFieldFormatConditionFormulas,
                &CLSID_BorderConditionFormulas,
                &CLSID_CommonFieldFormatConditionFormulas,
                &CLSID_DateFieldFormatConditionFormulas,
                &CLSID_DateTimeFieldFormatConditionFormulas,
                &CLSID_FontColorConditionFormulas,
                &CLSID_NumericFieldFormatConditionFormulas,
                &CLSID_ObjectFormatConditionFormulas,
                &CLSID_PageMarginConditionFormulas,
                &CLSID_SectionAreaFormatConditionFormulas,
                &CLSID_TimeFieldFormatConditionFormulas};
    }
    struct Registered {
        const CLSID* clsid;
        DWORD cookie;
    };
    HMODULE m_module = nullptr;
    std::vector<Registered> m_cookies;
};

// The persistence tests create the objects of a document by ProgID, so the module registers.
class FormatsRegisteredTest : public FormatsTest {
protected:
    void SetUp() override {
        FormatsTest::SetUp();
        ASSERT_EQ(ModuleFunction("DllRegisterServer")(), S_OK);
    }
    void TearDown() override {
        EXPECT_EQ(ModuleFunction("DllUnregisterServer")(), S_OK);
        FormatsTest::TearDown();
    }
    LPFNREGISTERSERVER ModuleFunction(const char* name) {
        HMODULE module = Module();
        auto fn = module ? reinterpret_cast<LPFNREGISTERSERVER>(GetProcAddress(module, name)) : nullptr;
        return fn ? fn : +[]() -> HRESULT { return E_UNEXPECTED; };
    }
};

inline CComBSTR TakeBstr(BSTR b) {
    CComBSTR s;
    s.Attach(b);
    return s;
}

inline bool SameObject(IUnknown* a, IUnknown* b) {
    CComPtr<IUnknown> ua, ub;
    if (a) a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ua));
    if (b) b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ub));
    return ua == ub;
}

inline CComPtr<ITVOConditionFormula> NewFormula(const wchar_t* text, LONG syntax = 1, LONG nullTreatment = 0) {
    CComPtr<ITVOConditionFormula> f = FormatsTest::Create<ITVOConditionFormula>(CLSID_ConditionFormula);
    if (!f) return f;
    EXPECT_EQ(f->put_Text(CComBSTR(text)), S_OK);
    EXPECT_EQ(f->put_Syntax(static_cast<VoFormulaSyntaxEnum>(syntax)), S_OK);
    EXPECT_EQ(f->put_FormulaNullTreatment(static_cast<VoFormulaNullTreatmentEnum>(nullTreatment)), S_OK);
    return f;
}
