// The tests of the chart definitions, style and text options run in the fixture of the graphic
// and chart objects, which puts these classes in place along with the sibling libraries' field
// lists and storage objects.
#pragma once

#include <string>

#include "graphic_test_support.h"

namespace chart_test {

using namespace reportobjects_test;

class ChartTest : public ChildObjectsTest {
protected:
    template <class I>
    static CComPtr<I> New(REFCLSID clsid) {
        return Create<I>(clsid);
    }
    // Takes a class of the module or of a sibling library away.
    void Withdraw(REFCLSID clsid) {
        Revoke(clsid);
        RevokeSibling(clsid);
    }

    // A DOM element of the saved form around body, for loads.
    static CComPtr<IXMLDOMElement> Element(const std::wstring& body) { return Parse(ChildObjectsTest::Element(body)); }
    // A SAX text of an object of class name around body, for loads.
    static std::wstring SaxText(const wchar_t* className, const std::wstring& body) {
        return SaxDocument((std::wstring(L"VireoRuvozov.") + className).c_str(), body);
    }
    HRESULT DomCopy(IUnknown* source, IUnknown* target) { return DomRoundTrip(source, target); }
    HRESULT SaxCopy(IUnknown* source, IUnknown* target) { return SaxRoundTrip(source, target); }
};

template <class I>
bool EqualObjects(I* a, I* b) {
    return com_test::Equal(a, b);
}
template <class I>
bool EqualObjects(const CComPtr<I>& a, const CComPtr<I>& b) {
    return com_test::Equal(a.p, b.p);
}

}  // namespace chart_test
