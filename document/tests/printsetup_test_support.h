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
#include "persist/persistcontext.h"
#include "persist/saxpersist.h"
#include "platform/com.h"
#include "platform/errorinfo.h"
#include "platform/loader.h"
#include "platform/xmldom.h"
#include "loaded_module_test.h"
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
    LPFNREGISTERSERVER ModuleFunction(const char* name) {
        auto fn = Module() ? reinterpret_cast<LPFNREGISTERSERVER>(GetProcAddress(Module(), name)) : nullptr;
        return fn ? fn : +[]() -> HRESULT { return E_UNEXPECTED; };
    }
    bool m_registered = false;
};

inline CComPtr<ITVOConditionFormula> NewFormula(const wchar_t* text) {
    CComPtr<ITVOConditionFormula> f = Create<ITVOConditionFormula>(CLSID_ConditionFormula);
    if (f) {
        EXPECT_EQ(f->put_Text(CComBSTR(text)), S_OK);
    }
    return f;
}

inline LONG CountOf(ITVOConditionFormulas* c) {
    LONG n = -1;
    EXPECT_EQ(c->get_Count(&n), S_OK);
    return n;
}

template <class I>
bool Equal(I* a, I* b) {
    VARIANT_BOOL equal = VARIANT_FALSE;
    EXPECT_EQ(a->Equals(b, &equal), S_OK);
    return equal == VARIANT_TRUE;
}

// ---------------------------------------------------------------- DOM path

inline CComPtr<IXMLDOMElement> NewRoot() {
    CComPtr<IXMLDOMDocument> document;
    EXPECT_EQ(CreateXmlDocument(&document), S_OK);
    CComPtr<IXMLDOMElement> root;
    EXPECT_EQ(document->createElement(CComBSTR(L"Root"), &root), S_OK);
    EXPECT_EQ(document->putref_documentElement(root), S_OK);
    return root;
}

inline CComPtr<IXMLDOMElement> Parse(const std::wstring& xml) {
    CComPtr<IXMLDOMDocument> document;
    EXPECT_EQ(CreateXmlDocument(&document), S_OK);
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(document->loadXML(CComBSTR(xml.c_str()), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    CComPtr<IXMLDOMElement> root;
    document->get_documentElement(&root);
    return root;
}

inline std::wstring XmlOf(IXMLDOMNode* node) {
    CComBSTR xml;
    EXPECT_EQ(node->get_xml(&xml), S_OK);
    return xml ? std::wstring(xml, xml.Length()) : std::wstring();
}

inline CComPtr<PersistenceContext> NewContext(ULONG flags = 0) {
    CComPtr<PersistenceContext> context;
    EXPECT_EQ(CreatePersistenceContext(flags, nullptr, &context), S_OK);
    return context;
}

inline CComPtr<ISPersistXml> PersistOf(IUnknown* object) {
    CComPtr<ISPersistXml> persist;
    EXPECT_EQ(object->QueryInterface(IID_ISPersistXml, reinterpret_cast<void**>(&persist)), S_OK);
    return persist;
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

inline std::vector<CComPtr<IXMLDOMElement>> Children(IXMLDOMNode* node, const wchar_t* name) {
    std::vector<CComPtr<IXMLDOMElement>> out;
    CComPtr<IXMLDOMNode> child;
    node->get_firstChild(&child);
    while (child) {
        CComPtr<IXMLDOMElement> element;
        if (SUCCEEDED(child->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element))) && element) {
            CComBSTR tag;
            element->get_tagName(&tag);
            if (tag && std::wcscmp(tag, name) == 0) out.push_back(element);
        }
        CComPtr<IXMLDOMNode> next;
        child->get_nextSibling(&next);
        child = next;
    }
    return out;
}

// The text of child name: "(missing)" without it, "(nil)" for an "xsi:nil" one.
inline std::wstring ChildText(IXMLDOMNode* parent, const wchar_t* name) {
    auto children = Children(parent, name);
    if (children.empty()) return L"(missing)";
    CComVariant nil;
    children[0]->getAttribute(CComBSTR(L"xsi:nil"), &nil);
    if (nil.vt == VT_BSTR && nil.bstrVal && std::wcscmp(nil.bstrVal, L"true") == 0) return L"(nil)";
    CComBSTR text;
    children[0]->get_text(&text);
    return text ? std::wstring(text, text.Length()) : std::wstring();
}

inline std::vector<IID> SupportedIIDs(IUnknown* object) {
    ULONG n = 0;
    IID* iids = nullptr;
    EXPECT_EQ(PersistOf(object)->GetSupportedIIDs(&n, &iids), S_OK);
    std::vector<IID> out(iids, iids + n);
    CoTaskMemFree(iids);
    return out;
}

// ---------------------------------------------------------------- SAX path

inline std::wstring SaxSave(IUnknown* object) {
    BSTR xml = nullptr;
    EXPECT_EQ(SaxSaveObject(object, nullptr, nullptr, &xml), S_OK);
    CComBSTR owned;
    owned.Attach(xml);
    return owned ? std::wstring(owned, owned.Length()) : std::wstring();
}

inline HRESULT SaxLoad(const std::wstring& xml, IUnknown* object) {
    return SaxLoadObjectInto(xml.c_str(), object, nullptr, nullptr);
}

}  // namespace printsetup_test
