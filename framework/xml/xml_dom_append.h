// A child element that is filled before it counts as written: our own DOM appends it in place
// and takes it out again when filling fails; another DOM gets the element made by its document,
// filled, then appended, as the COM calls go.
#pragma once

#include "xml_dom_values.h"

namespace _xml_util {

// The attribute with the number's decimal text.
void SetAttribute(IXMLDOMElement* element, BSTR name, LONG value);

// The new child: appended already (*appended true) or to be appended by the caller.
ATL::CComPtr<IXMLDOMElement> NewChildElement(IXMLDOMNode* parent, const wchar_t* name, bool* appended);
// Takes an appended child out again, after a failure (which stays the one raised).
void RemoveChildAfterFailure(IXMLDOMNode* parent, IXMLDOMElement* child) noexcept;

template <class Fill>
void WriteChildElement(IXMLDOMNode* parent, const wchar_t* name, Fill&& fill) {
    bool appended = false;
    ATL::CComPtr<IXMLDOMElement> child = NewChildElement(parent, name, &appended);
    if (!appended) {
        fill(child.p);
        AppendChildNode(parent, child);
        return;
    }
    try {
        fill(child.p);
    } catch (...) {
        RemoveChildAfterFailure(parent, child);
        throw;
    }
}

}  // namespace _xml_util
