// The tests of the text and cross-tab formats (indent and spacing, text object, tab stop and tab
// stops, cross-tab format and style) load the module, put these classes in place for COM, and
// persist them through a context whose factory creates them by class name (three of them
// register no ProgID). Error information comes from the extended error object, so that its file
// and line can be read.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atl/atl.h"
#include "com_test_helpers.h"
#include "persisting_module_test.h"
#include "platform/com.h"
#include "platform/errorinfo.h"
#include "platform/registry.h"
#include "tabulon.h"
#include "xml_test_helpers.h"

using ATL::CComBSTR;
using ATL::CComPtr;
using ATL::CComVariant;

using com_test::ErrorReport;
using com_test::SameObject;
using com_test::TakeBstr;
using com_test::TakeErrorReport;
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

class TextFormatsTest : public PersistingModuleTest {
protected:
    std::vector<const CLSID*> Classes() const override {
        return {&CLSID_IndentAndSpacingFormat, &CLSID_TextObjectFormat, &CLSID_TabStop,
                &CLSID_TabStops,               &CLSID_CrossTabFormat,   &CLSID_CrossTabStyle};
    }
    std::vector<NamedClass> NamedClasses() const override {
        return {{L"VireoRuvozov.IndentAndSpacingFormat", &CLSID_IndentAndSpacingFormat},
                {L"VireoRuvozov.TextObjectFormat", &CLSID_TextObjectFormat},
                {L"VireoRuvozov.TabStop", &CLSID_TabStop},
                {L"VireoRuvozov.TabStops", &CLSID_TabStops},
                {L"VireoRuvozov.CrossTabFormat", &CLSID_CrossTabFormat},
                {L"VireoRuvozov.CrossTabStyle", &CLSID_CrossTabStyle}};
    }

    void SetUp() override {
        PersistingModuleTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(m_errorClass.Register(), S_OK);
    }
    void TearDown() override {
        SetErrorInfo(0, nullptr);
        m_errorClass.Revoke();
        PersistingModuleTest::TearDown();
    }

    // A DOM element of the saved form around body, for loads.
    static CComPtr<IXMLDOMElement> Element(const std::wstring& body) {
        return Parse(L"<Root xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" version=\"2\">" + body +
                     L"</Root>");
    }
    // A SAX text of an object of class name around body, for loads.
    static std::wstring SaxText(const wchar_t* className, const std::wstring& body) {
        return std::wstring(L"<Object type=\"VireoRuvozov.") + className + L"\" version=\"2\">" + body + L"</Object>";
    }

    // The object saved along the DOM path and loaded into target.
    HRESULT DomCopy(IUnknown* source, IUnknown* target) { return DomRoundTrip(source, target); }
    // The same along the SAX path.
    HRESULT SaxCopy(IUnknown* source, IUnknown* target) { return SaxLoad(SaxSave(source), target); }

    // Whether the thread carries error information (taken off it).
    static bool ErrorInfoSet() { return TakeErrorReport().present; }

private:
    com_test::ExtendedErrorClassRegistration m_errorClass;
};

// The same with the module registered, for creation by ProgID.
class RegisteredTextFormatsTest : public TextFormatsTest {
protected:
    void SetUp() override {
        TextFormatsTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(ModuleFunction("DllRegisterServer")(), S_OK);
    }
    void TearDown() override {
        EXPECT_EQ(ModuleFunction("DllUnregisterServer")(), S_OK);
        TextFormatsTest::TearDown();
    }

    // The CLSID registered for the ProgID "VireoRuvozov.<coclass>", or GUID_NULL for none.
    static CLSID ClassOfProgId(const wchar_t* coclass) {
        CLSID clsid = GUID_NULL;
        if (FAILED(CLSIDFromProgID((std::wstring(L"VireoRuvozov.") + coclass).c_str(), &clsid))) clsid = GUID_NULL;
        return clsid;
    }
};

inline std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

template <class I>
bool EqualObjects(I* a, I* b) {
    return com_test::Equal(a, b);
}
