// A loaded-module fixture whose persistence goes through a context with a factory that creates
// the test's classes by their XML class name (several of them register no ProgID to be found by).
#pragma once

#include <cwchar>
#include <string>
#include <vector>

#include "loaded_module_test.h"
#include "persist/persistcontext.h"
#include "persist/saxpersist.h"
#include "platform/unknown_impl.h"
#include "xml_test_helpers.h"

struct NamedClass {
    const wchar_t* name;
    const CLSID* clsid;
};

// Creates the classes it is given by their XML class name.
class NamedClassFactory : public PersistObjectFactory {
public:
    using Interfaces = InterfaceList<PersistObjectFactory>;

    explicit NamedClassFactory(std::vector<NamedClass> classes) : m_classes(std::move(classes)) {}

    STDMETHOD(CreateObject)(BSTR typeName, BSTR, REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        for (const auto& c : m_classes)
            if (typeName && std::wcscmp(typeName, c.name) == 0)
                return CoCreateInstance(*c.clsid, nullptr, CLSCTX_INPROC_SERVER, riid, out);
        return CLASS_E_CLASSNOTAVAILABLE;
    }

protected:
    ~NamedClassFactory() = default;

private:
    std::vector<NamedClass> m_classes;
};

class PersistingModuleTest : public LoadedModuleTest {
protected:
    // The classes the factory creates by name.
    virtual std::vector<NamedClass> NamedClasses() const = 0;

    void SetUp() override {
        LoadedModuleTest::SetUp();
        m_factory.Attach(new UnknownImpl<NamedClassFactory>(NamedClasses()));
    }
    void TearDown() override {
        m_factory.Release();
        LoadedModuleTest::TearDown();
    }

    ATL::CComPtr<PersistenceContext> NewContext(ULONG flags = 0) {
        ATL::CComPtr<PersistenceContext> context;
        EXPECT_EQ(CreatePersistenceContext(flags, m_factory, &context), S_OK);
        return context;
    }

    // ---- DOM path
    HRESULT SaveInto(IUnknown* object, IXMLDOMElement* element, ULONG flags = 0) {
        return xml_test::PersistOf(object)->Save(element, FALSE, NewContext(flags));
    }
    HRESULT LoadFrom(IUnknown* object, IXMLDOMElement* element) {
        return xml_test::PersistOf(object)->Load(element, NewContext());
    }
    // Saved, then loaded from the saved text into target.
    HRESULT DomRoundTrip(IUnknown* source, IUnknown* target) {
        ATL::CComPtr<IXMLDOMElement> root = xml_test::NewRoot();
        HRESULT hr = SaveInto(source, root);
        if (FAILED(hr)) return hr;
        return LoadFrom(target, xml_test::Parse(xml_test::XmlOf(root)));
    }

    // ---- SAX path
    HRESULT SaxLoad(const std::wstring& xml, IUnknown* object) {
        return SaxLoadObjectInto(xml.c_str(), object, nullptr, m_factory);
    }

private:
    ATL::CComPtr<NamedClassFactory> m_factory;
};
