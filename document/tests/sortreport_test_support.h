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
#include "xml_test_helpers.h"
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

using xml_test::ChildNames;
using xml_test::Children;
using xml_test::ChildText;
using xml_test::NewRoot;
using xml_test::Parse;
using xml_test::PersistOf;
using xml_test::SaxSave;
using xml_test::SupportedIIDs;
using xml_test::VersionOf;
using xml_test::XmlOf;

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

    // ---- SAX path
    HRESULT SaxLoad(const std::wstring& xml, IUnknown* object) {
        return SaxLoadObjectInto(xml.c_str(), object, nullptr, m_factory);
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
