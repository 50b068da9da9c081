// Helpers of the module's class tests for the two persistence paths: documents to save into and
// load from, the children and texts of a saved element, and the SAX text of an object.
#pragma once

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "atl/atl.h"
#include "persist/saxpersist.h"
#include "persist.h"
#include "platform/xmldom.h"

namespace xml_test {

using ATL::CComBSTR;
using ATL::CComPtr;
using ATL::CComVariant;

// A new document's root element "Root".
inline CComPtr<IXMLDOMElement> NewRoot() {
    CComPtr<IXMLDOMDocument> document;
    EXPECT_EQ(CreateXmlDocument(&document), S_OK);
    CComPtr<IXMLDOMElement> root;
    EXPECT_EQ(document->createElement(CComBSTR(L"Root"), &root), S_OK);
    EXPECT_EQ(document->putref_documentElement(root), S_OK);
    return root;
}

// The root element of a document read from text.
inline CComPtr<IXMLDOMElement> Parse(const std::wstring& xml) {
    CComPtr<IXMLDOMDocument> document;
    EXPECT_EQ(CreateXmlDocument(&document), S_OK);
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(document->loadXML(CComBSTR(xml.c_str()), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE) << std::string(xml.begin(), xml.end());
    CComPtr<IXMLDOMElement> root;
    document->get_documentElement(&root);
    return root;
}

// A document's root element "Root" with the xsi namespace and the given children.
inline std::wstring RootWith(const std::wstring& body) {
    return L"<Root xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" version=\"2\">" + body + L"</Root>";
}

inline std::wstring XmlOf(IXMLDOMNode* node) {
    CComBSTR xml;
    EXPECT_EQ(node->get_xml(&xml), S_OK);
    return xml ? std::wstring(xml, xml.Length()) : std::wstring();
}

inline CComPtr<ISPersistXml> PersistOf(IUnknown* object) {
    CComPtr<ISPersistXml> persist;
    EXPECT_EQ(object->QueryInterface(IID_ISPersistXml, reinterpret_cast<void**>(&persist)), S_OK);
    return persist;
}

// The child elements named name (every child element for NULL), in document order.
inline std::vector<CComPtr<IXMLDOMElement>> Children(IXMLDOMNode* node, const wchar_t* name) {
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
inline std::vector<std::wstring> ChildNames(IXMLDOMNode* node) {
    std::vector<std::wstring> names;
    for (const auto& element : Children(node, nullptr)) {
        CComBSTR tag;
        element->get_tagName(&tag);
        names.emplace_back(tag, tag.Length());
    }
    return names;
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

inline std::wstring VersionOf(IXMLDOMElement* element) {
    CComVariant version;
    element->getAttribute(CComBSTR(L"version"), &version);
    return version.vt == VT_BSTR && version.bstrVal ? std::wstring(version.bstrVal) : std::wstring(L"(none)");
}

inline std::vector<IID> SupportedIIDs(IUnknown* object) {
    ULONG n = 0;
    IID* iids = nullptr;
    EXPECT_EQ(PersistOf(object)->GetSupportedIIDs(&n, &iids), S_OK);
    std::vector<IID> out(iids, iids + n);
    CoTaskMemFree(iids);
    return out;
}

// The text of a SAX document whose root is an object of class className holding body.
inline std::wstring SaxDocument(const wchar_t* className, const std::wstring& body) {
    return std::wstring(L"<Object type=\"") + className + L"\" version=\"2\">" + body + L"</Object>";
}

// The object's text along the SAX path.
inline std::wstring SaxSave(IUnknown* object) {
    BSTR xml = nullptr;
    EXPECT_EQ(SaxSaveObject(object, nullptr, nullptr, &xml), S_OK);
    CComBSTR owned;
    owned.Attach(xml);
    return owned ? std::wstring(owned, owned.Length()) : std::wstring();
}

}  // namespace xml_test
