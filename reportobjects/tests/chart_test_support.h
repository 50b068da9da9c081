// The chart tests run in the report document's fixture: every class of the module and of the
// sibling libraries is in place for COM (the chart definitions create their field lists in the
// data-definition library; pictures and chart styles hold storage objects of the common object
// model), and error information carries its file and line.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../document/tests/reportdocument_test_support.h"
#include "xml_test_helpers.h"

namespace chart_test {

using namespace report_document_test;
using com_test::SameObject;
using xml_test::ChildNames;
using xml_test::Children;
using xml_test::ChildText;
using xml_test::NewRoot;
using xml_test::Parse;
using xml_test::SaxSave;
using xml_test::SupportedIIDs;
using xml_test::VersionOf;
using xml_test::XmlOf;

class ChartTest : public ReportDocumentTest {
protected:
    template <class I>
    static CComPtr<I> New(REFCLSID clsid) {
        return Create<I>(clsid);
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
    // The object saved along the DOM path.
    CComPtr<IXMLDOMElement> Saved(IUnknown* object, ULONG flags = 0) {
        CComPtr<IXMLDOMElement> root = NewRoot();
        EXPECT_EQ(SaveInto(object, root, flags), S_OK);
        return root;
    }
    // The object child name of a saved object: "(missing)", "(empty)" or its "xsi:type".
    std::wstring SavedChild(IUnknown* object, const wchar_t* name, ULONG flags = 0) {
        auto children = Children(Saved(object, flags), name);
        if (children.empty()) return L"(missing)";
        CComVariant type;
        children[0]->getAttribute(CComBSTR(L"xsi:type"), &type);
        return type.vt == VT_BSTR && type.bstrVal ? std::wstring(type.bstrVal) : L"(empty)";
    }
    HRESULT DomCopy(IUnknown* source, IUnknown* target) { return DomRoundTrip(source, target); }
    HRESULT SaxCopy(IUnknown* source, IUnknown* target) { return SaxLoad(SaxSave(source), target); }

    // The class object of a class put back after Withdraw.
    void Restore(REFCLSID clsid) {
        auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(Module(), "DllGetClassObject"));
        ASSERT_NE(getClassObject, nullptr);
        CComPtr<IUnknown> factory;
        ASSERT_EQ(getClassObject(clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)), S_OK);
        DWORD cookie = 0;
        ASSERT_EQ(CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
        m_restored.push_back(cookie);
    }
    void TearDown() override {
        for (DWORD cookie : m_restored) CoRevokeClassObject(cookie);
        m_restored.clear();
        ReportDocumentTest::TearDown();
    }

private:
    std::vector<DWORD> m_restored;
};

template <class I>
bool EqualObjects(I* a, I* b) {
    return com_test::Equal(a, b);
}
template <class I>
bool EqualObjects(const CComPtr<I>& a, const CComPtr<I>& b) {
    return com_test::Equal(a.p, b.p);
}

inline std::wstring Text(BSTR b) { return b ? std::wstring(b, SysStringLen(b)) : L"(null)"; }

}  // namespace chart_test
