/*
 * Moves collections between memory and DOM elements through the CXmlSerializableContainer
 * interface, which hides whether a vector or a map lies behind it. Writing asks for the count and
 * has each item fill its own element by index; reading clears the container and hands it the
 * matching child elements in document order. A named container gets an element of its own, an
 * unnamed one uses the parent directly.
 */
#include "xml_dom_containers.h"

#include "xml_dom_append.h"

#include "platform/internal/xmldom_direct.h"

namespace _xml_util {

using ATL::CComBSTR;
using ATL::CComPtr;

void CAtlComPointerSerializer::Write(IXMLDOMElement* element, IUnknown* item, PersistenceContext* context) {
    CComPtr<ISPersistXml> object;
    // An item that does not offer ISPersistXml is passed on as NULL, just like a missing item.
    if (item && FAILED(item->QueryInterface(IID_ISPersistXml, reinterpret_cast<void**>(&object)))) object.Release();
    WriteObjectElement(element, object, context);
}

void CEnumTypeSerializer::WriteChild(IXMLDOMNode* parent, const wchar_t* name, LONG key) const {
    // The qualified name is needed because this method hides the free function of the same name.
    _xml_util::WriteChild(parent, name, key, AsTag{map_}, nullptr);
}

LONG CEnumTypeSerializer::Read(IXMLDOMElement* element) const {
    CComBSTR text;
    GetElementText(element, &text);
    return map_.TagToValue(text, 0);
}

void WriteContainerItems(IXMLDOMNode* node, const wchar_t* itemName, CXmlSerializableContainer& container,
                         PersistenceContext* context) {
    const LONG count = container.GetCount();
    // WriteChildElement takes out an item whose writing fails; the items before it stay.
    for (LONG i = 0; i < count; ++i)
        WriteChildElement(node, itemName, [&](IXMLDOMElement* item) { container.WriteItem(item, context, i); });
}

void ReadContainerItems(IXMLDOMNode* node, const wchar_t* itemName, CXmlSerializableContainer& container,
                        PersistenceContext* context) {
    container.Clear();
    if (!node || !itemName) return;
    // Our own DOM hands out the items one after the other; a load leaves the tree as it is.
    {
        CComPtr<IXMLDOMElement> item;
        HRESULT hr = XmlDomNextChildElement(node, nullptr, itemName, &item);
        // E_NOINTERFACE on the first request means that the node is not of our own DOM, and the
        // general walk below takes over.
        if (hr != E_NOINTERFACE) {
            while (hr == S_OK) {
                container.ReadItem(item, context);
                CComPtr<IXMLDOMElement> next;
                // The next item goes into a pointer of its own because the current one must stay
                // held as the starting point of the search.
                hr = XmlDomNextChildElement(node, item, itemName, &next);
                item = std::move(next);
            }
            CheckDomResult(hr, node);
            return;
        }
    }
    CComPtr<IXMLDOMNodeList> children;
    CheckDomResult(node->get_childNodes(&children), node);
    if (!children) return;
    LONG length = 0;
    CheckDomResult(children->get_length(&length), children);
    for (LONG i = 0; i < length; ++i) {
        CComPtr<IXMLDOMNode> child;
        CheckDomResult(children->get_item(i, &child), children);
        if (!child) continue;
        DOMNodeType type = NODE_INVALID;
        CheckDomResult(child->get_nodeType(&type), child);
        if (type != NODE_ELEMENT) continue;
        CComPtr<IXMLDOMElement> item;
        if (FAILED(child->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&item))) || !item) continue;
        CComBSTR tag;
        CheckDomResult(item->get_tagName(&tag), item);
        // wcscmp stops at the first zero character, so the lengths are compared too, which rules
        // out a tag that goes on after one.
        if (!tag || std::wcscmp(tag, itemName) != 0 || tag.Length() != std::wcslen(itemName)) continue;
        container.ReadItem(item, context);
    }
}

void WriteXmlContainer(IXMLDOMNode* parent, const wchar_t* containerName, const wchar_t* itemName,
                       CXmlSerializableContainer& container, PersistenceContext* context) {
    if (!containerName || !*containerName) {
        WriteContainerItems(parent, itemName, container, context);
        return;
    }
    bool appended = false;
    CComPtr<IXMLDOMElement> element = NewChildElement(parent, containerName, &appended);
    // The container element joins its parent before the items are written, unlike an item in a
    // foreign DOM, which is filled first.
    if (!appended) AppendChildNode(parent, element);
    WriteContainerItems(element, itemName, container, context);
}

void ReadXmlContainer(IXMLDOMNode* parent, const wchar_t* containerName, const wchar_t* itemName,
                      CXmlSerializableContainer& container, PersistenceContext* context) {
    // Clearing here empties the container even when its element is missing and the function
    // returns early.
    container.Clear();
    if (!containerName || !*containerName) {
        ReadContainerItems(parent, itemName, container, context);
        return;
    }
    CComPtr<IXMLDOMElement> element = FindChildElement(parent, containerName);
    if (!element) return;
    ReadContainerItems(element, itemName, container, context);
}

}  // namespace _xml_util
