// The sort-info and report-options tests load the module and put its class objects in place for
// COM, the way a client's process does it, and give the persistence paths a factory for these
// classes (they have no ProgID to be found by).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cwchar>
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

using ATL::CComBSTR;
using ATL::CComPtr;
using ATL::CComVariant;

// Creates the module's classes of these tests by their XML class name.
class TestClassFactory final : public PersistObjectFactory {
public:
    STDMETHOD(QueryInterface)(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_PersistObjectFactory) {
            *out = static_cast<PersistObjectFactory*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++m_refs; }
    STDMETHOD_(ULONG, Release)() override {
        ULONG n = --m_refs;
        if (n == 0) delete this;
        return n;
    }
    STDMETHOD(CreateObject)(BSTR typeName, BSTR, REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        static const struct {
            const wchar_t* name;
            const CLSID* clsid;
        } kClasses[] = {{L"VireoRuvozov.SortInfo", &CLSID_SortInfo},
                        {L"VireoRuvozov.SortInfos", &CLSID_SortInfos},
                        {L"VireoRuvozov.ReportOptions", &CLSID_ReportOptions}};
        for (const auto& c : kClasses)
            if (typeName && std::wcscmp(typeName, c.name) == 0)
                return CoCreateInstance(*c.clsid, nullptr, CLSCTX_INPROC_SERVER, riid, out);
        return CLASS_E_CLASSNOTAVAILABLE;
    }

private:
    std::atomic<ULONG> m_refs{0};
};

class DocumentTest : public LoadedModuleTest {
protected:
    std::vector<const CLSID*> Classes() const override {
        return {&CLSID_SortInfo, &CLSID_SortInfos, &CLSID_ReportOptions};
    }
    void SetUp() override {
        LoadedModuleTest::SetUp();
        m_factory = new TestClassFactory;
    }
    void TearDown() override {
        m_factory.Release();
        LoadedModuleTest::TearDown();
    }

    CComPtr<PersistenceContext> NewContext(ULONG flags = 0) {
        CComPtr<PersistenceContext> context;
        EXPECT_EQ(CreatePersistenceContext(flags, m_factory, &context), S_OK);
        return context;
    }

    // ---- DOM path
    static CComPtr<IXMLDOMElement> NewRoot() {
        CComPtr<IXMLDOMDocument> document;
        EXPECT_EQ(CreateXmlDocument(&document), S_OK);
        CComPtr<IXMLDOMElement> root;
        EXPECT_EQ(document->createElement(CComBSTR(L"Root"), &root), S_OK);
        EXPECT_EQ(document->putref_documentElement(root), S_OK);
        return root;
    }
    static CComPtr<IXMLDOMElement> Parse(const std::wstring& xml) {
        CComPtr<IXMLDOMDocument> document;
        EXPECT_EQ(CreateXmlDocument(&document), S_OK);
        VARIANT_BOOL ok = VARIANT_FALSE;
        EXPECT_EQ(document->loadXML(CComBSTR(xml.c_str()), &ok), S_OK);
        EXPECT_EQ(ok, VARIANT_TRUE) << std::string(xml.begin(), xml.end());
        CComPtr<IXMLDOMElement> root;
        document->get_documentElement(&root);
        return root;
    }
    static std::wstring XmlOf(IXMLDOMNode* node) {
        CComBSTR xml;
        EXPECT_EQ(node->get_xml(&xml), S_OK);
        return xml ? std::wstring(xml, xml.Length()) : std::wstring();
    }
    static CComPtr<ISPersistXml> PersistOf(IUnknown* object) {
        CComPtr<ISPersistXml> persist;
        EXPECT_EQ(object->QueryInterface(IID_ISPersistXml, reinterpret_cast<void**>(&persist)), S_OK);
        return persist;
    }
    HRESULT SaveInto(IUnknown* object, IXMLDOMElement* element, ULONG flags = 0) {
        return PersistOf(object)->Save(element, FALSE, NewContext(flags));
    }
    HRESULT LoadFrom(IUnknown* object, IXMLDOMElement* element) {
        return PersistOf(object)->Load(element, NewContext());
    }
    // Saved, then loaded from the saved text into target.
    HRESULT DomRoundTrip(IUnknown* source, IUnknown* target) {
        CComPtr<IXMLDOMElement> root = NewRoot();
        HRESULT hr = SaveInto(source, root);
        if (FAILED(hr)) return hr;
        return LoadFrom(target, Parse(XmlOf(root)));
    }

    static std::vector<CComPtr<IXMLDOMElement>> Children(IXMLDOMNode* node, const wchar_t* name) {
        std::vector<CComPtr<IXMLDOMElement>> out;
        CComPtr<IXMLDOMNode> child;
        node->get_firstChild(&child);
        while (child) {
            CComPtr<IXMLDOMElement> element;
            if (SUCCEEDED(child->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element))) && element) {
                CComBSTR tag;
                element->get_tagName(&tag);
                if (tag && (!name || std::wcscmp(tag, name) == 0)) out.push_back(element);
            }
            CComPtr<IXMLDOMNode> next;
            child->get_nextSibling(&next);
            child = next;
        }
        return out;
    }
    // The names of the child elements in document order.
    static std::vector<std::wstring> ChildNames(IXMLDOMNode* node) {
        std::vector<std::wstring> names;
        for (const auto& element : Children(node, nullptr)) {
            CComBSTR tag;
            element->get_tagName(&tag);
            names.emplace_back(tag, tag.Length());
        }
        return names;
    }
    // The text of child name: "(missing)" without it, "(nil)" for an "xsi:nil" one.
    static std::wstring ChildText(IXMLDOMNode* parent, const wchar_t* name) {
        auto children = Children(parent, name);
        if (children.empty()) return L"(missing)";
        CComVariant nil;
        children[0]->getAttribute(CComBSTR(L"xsi:nil"), &nil);
        if (nil.vt == VT_BSTR && nil.bstrVal && std::wcscmp(nil.bstrVal, L"true") == 0) return L"(nil)";
        CComBSTR text;
        children[0]->get_text(&text);
        return text ? std::wstring(text, text.Length()) : std::wstring();
    }
    static std::wstring VersionOf(IXMLDOMElement* element) {
        CComVariant version;
        element->getAttribute(CComBSTR(L"version"), &version);
        return version.vt == VT_BSTR && version.bstrVal ? std::wstring(version.bstrVal) : std::wstring(L"(none)");
    }

    // ---- SAX path
    std::wstring SaxSave(IUnknown* object) {
        BSTR xml = nullptr;
        EXPECT_EQ(SaxSaveObject(object, nullptr, nullptr, &xml), S_OK);
        CComBSTR owned;
        owned.Attach(xml);
        return owned ? std::wstring(owned, owned.Length()) : std::wstring();
    }
    HRESULT SaxLoad(const std::wstring& xml, IUnknown* object) {
        return SaxLoadObjectInto(xml.c_str(), object, nullptr, m_factory);
    }

    static std::vector<IID> SupportedIIDs(IUnknown* object) {
        ULONG n = 0;
        IID* iids = nullptr;
        EXPECT_EQ(PersistOf(object)->GetSupportedIIDs(&n, &iids), S_OK);
        std::vector<IID> out(iids, iids + n);
        CoTaskMemFree(iids);
        return out;
    }

private:
    CComPtr<TestClassFactory> m_factory;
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

template <class I>
bool AreEqualObjects(I* a, I* b) {
    VARIANT_BOOL equal = VARIANT_FALSE;
    EXPECT_EQ(a->Equals(b, &equal), S_OK);
    return equal == VARIANT_TRUE;
}
