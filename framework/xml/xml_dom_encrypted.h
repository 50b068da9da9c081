// DOM persistence of scrambled strings (passwords): the element carries
// "EncrAlgo"="DV8-EncryptPasswordDB" and the printable scrambled form of the string's UTF-8
// bytes, so that every character survives. A NULL or empty string gives the attribute and no text;
// both read back as NULL.
#pragma once

#include "xml_dom_values.h"

namespace _xml_util {

void SetElementEncryptedText(IXMLDOMElement* element, BSTR text);
// Replaces *text with the plain text of the element; leaves it untouched when the element holds
// no text.
void GetElementEncryptedText(IXMLDOMElement* element, BSTR* text);

// A NULL text is left out under PersistFlagOmitEmpty.
void WriteEncryptedStringChild(IXMLDOMNode* parent, const wchar_t* name, BSTR text, PersistenceContext* context);
void WriteEncryptedBstrChild(IXMLDOMNode* parent, const wchar_t* name, BSTR member, PersistenceContext* context);
// The plain text of child name into *text, when the child is present and holds text.
void ReadEncryptedStringChild(IXMLDOMNode* parent, const wchar_t* name, BSTR* text);
// Replaces the member: NULL for a missing, empty or text-less child.
void ReadEncryptedBstrChild(IXMLDOMNode* parent, const wchar_t* name, BSTR* member);

}  // namespace _xml_util
