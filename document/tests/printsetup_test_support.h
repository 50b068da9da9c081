// The page margins and print settings tests load the module and put its class objects in place
// for COM, so that objects (and their lazily created children) are made the way a client's
// process makes them. Both persistence paths go through the persist library.
#pragma once

#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "atl/atl.h"
#include "com_test_helpers.h"
#include "formula_test_support.h"
#include "persist/persistcontext.h"
#include "persist/saxpersist.h"
#include "platform/com.h"
#include "platform/errorinfo.h"
#include "platform/loader.h"
#include "platform/xmldom.h"
#include "loaded_module_test.h"
#include "xml_test_helpers.h"
#include "tabulon.h"

namespace printsetup_test {

using ATL::CComBSTR;
using ATL::CComPtr;
using ATL::CComVariant;

template <class I>
CComPtr<I> Create(REFCLSID clsid) {
    return LoadedModuleTest::Create<I>(clsid);
}

// Registers the module too, so that Revoke can take a class away from COM altogether.
class PrintSetupTest : public LoadedModuleTest {
protected:
    std::vector<const CLSID*> Classes() const override {
        return {&CLSID_PageMargins, &CLSID_PelmPrinterSettings, &CLSID_PelmPageSettings,
                &CLSID_PageMarginConditionFormulas, &CLSID_ConditionFormula};
    }
    void SetUp() override {
        LoadedModuleTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(ModuleFunction("DllRegisterServer")(), S_OK);
        m_registered = true;
    }
    void TearDown() override {
        Unregister();
        LoadedModuleTest::TearDown();
    }

    void Unregister() {
        if (m_registered) {
            EXPECT_EQ(ModuleFunction("DllUnregisterServer")(), S_OK);
        }
        m_registered = false;
    }

    // Takes one class's class object away and the module's registration, so that creating the
    // class fails.
    void Revoke(REFCLSID clsid) {
        LoadedModuleTest::Revoke(clsid);
        Unregister();
    }

private:
    bool m_registered = false;
};

using com_test::CountOf;
using com_test::Equal;
using formula_test::NewFormula;

// ---------------------------------------------------------------- DOM path

using namespace xml_test;


inline CComPtr<PersistenceContext> NewContext(ULONG flags = 0) {
    CComPtr<PersistenceContext> context;
    EXPECT_EQ(CreatePersistenceContext(flags, nullptr, &context), S_OK);
    return context;
}

inline HRESULT DomSave(IUnknown* object, IXMLDOMElement* element, ULONG flags = 0) {
    return PersistOf(object)->Save(element, FALSE, NewContext(flags));
}
inline HRESULT DomLoad(IUnknown* object, IXMLDOMElement* element) {
    return PersistOf(object)->Load(element, NewContext());
}

// Saved, written out as text and read back, the way a stored file comes back.
inline HRESULT DomRoundTrip(IUnknown* from, IUnknown* into) {
    CComPtr<IXMLDOMElement> root = NewRoot();
    HRESULT hr = DomSave(from, root);
    if (FAILED(hr)) return hr;
    return DomLoad(into, Parse(XmlOf(root)));
}

// ---------------------------------------------------------------- SAX path

inline HRESULT SaxLoad(const std::wstring& xml, IUnknown* object) {
    return SaxLoadObjectInto(xml.c_str(), object, nullptr, nullptr);
}

}  // namespace printsetup_test
