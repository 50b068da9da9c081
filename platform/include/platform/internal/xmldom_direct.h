// Private entry points of our XML DOM for the framework's member reads and writes: a child
// element's text and nil flag straight from the parsed tree, without a node wrapper, a BSTR or a
// VARIANT, the exact fast forms of the conversions that follow, and a member element appended
// without a wrapper. Not for clients: a DOM that is not ours
// answers E_NOINTERFACE, and the caller takes the COM path then.
#pragma once

#include <climits>
#include <cstddef>

#include "platform/xmldom.h"

// What XmlDomReadChildText found.
struct XmlDomChildText {
    // The first child of the element when that is text or CDATA: its UTF-8 bytes, NUL-terminated,
    // valid until the tree changes. NULL when the first child is none of them (or there is none).
    const char* text;
    size_t size;
    // The element's nilAttribute says "true" in any case. Looked for only when the element has no
    // text or an empty one, whose meaning it decides: false beside a text.
    bool nil;
};

// The first element child of parent named name, as XmlDomFindChildElement finds it, read in
// place. S_OK and *out filled; S_FALSE when there is no such child (*out is cleared);
// E_NOINTERFACE when parent is no node of ours; E_POINTER for a NULL argument. nilAttribute
// may be NULL (nil is then false).
STDAPI XmlDomReadChildText(IXMLDOMNode* parent, const wchar_t* name, const wchar_t* nilAttribute,
                           XmlDomChildText* out);

// The first element child of parent named name (as XmlDomFindChildElement compares names) that
// follows the child after, or the first of all when after is NULL: a collection's items one
// after the other, without a node list and a tag string each. S_OK and *out AddRef'd; S_FALSE
// when there is none; E_NOINTERFACE when parent or after is no node of ours; E_INVALIDARG when
// after is no child of parent; E_POINTER for a NULL out, parent or name; E_OUTOFMEMORY.
STDAPI XmlDomNextChildElement(IXMLDOMNode* parent, IXMLDOMNode* after, const wchar_t* name, IXMLDOMElement** out);

// A text of the tree: UTF-8, NUL-terminated, valid until the tree changes; NULL when absent.
struct XmlDomText {
    const char* text;
    size_t size;
};

// The values of the element's attributes named names[0..count), in one pass over its
// attributes (what getAttribute answers for each name, without a BSTR or a VARIANT). S_OK;
// E_NOINTERFACE when element is no node of ours; E_INVALIDARG when it is no element.
STDAPI XmlDomReadAttributes(IXMLDOMNode* element, const wchar_t* const* names, ULONG count, XmlDomText* values);
// The same with the names as UTF-8, compared byte for byte as getAttribute compares the UTF-8 of
// its name: for names the caller holds as constants, without a wide comparison each.
STDAPI XmlDomReadAttributesUtf8(IXMLDOMNode* element, const char* const* names, ULONG count, XmlDomText* values);

// The UTF-8 text as a BSTR, the same characters that the DOM's own getters answer.
STDAPI XmlDomTextToBstr(const char* text, size_t size, BSTR* out);

// The text converted as VariantChangeTypeEx(VT_BSTR -> vt, lcid, 0) converts it: a plain
// decimal text ("-12", "0.25") is read in place, anything else goes through the full
// conversion, so that the value and the HRESULT are those of the VARIANT path. vt is VT_I2,
// VT_I4 or VT_R8 (E_INVALIDARG otherwise); out receives the value only on success.
STDAPI XmlTextToNumber(const char* text, size_t size, LCID lcid, VARTYPE vt, VARIANT* out);

// The value of a text of one to nine digits after an optional '-', as XmlTextToNumber reads it
// for VT_I4 in every locale it knows (no decimal point, grouping or other sign takes part);
// false for any other text. In line: most numbers a load reads are such.
inline bool XmlTextToShortInteger(const char* text, size_t size, LONG* value) {
    if (!text || size == 0 || size > 10) return false;
    const bool negative = text[0] == '-';
    size_t i = negative ? 1 : 0;
    if (i == size || size - i > 9) return false;
    LONG v = 0;
    for (; i < size; ++i) {
        const unsigned d = unsigned(static_cast<unsigned char>(text[i])) - '0';
        if (d > 9) return false;
        v = v * 10 + LONG(d);
    }
    *value = negative ? -v : v;
    return true;
}

// v, a value of XmlTextToShortInteger, in *out as XmlTextToNumber answers it for vt (VT_I2, VT_I4
// or VT_R8); false, *out untouched, when it lies outside VT_I2's range.
inline bool XmlShortIntegerToVariant(LONG v, VARTYPE vt, VARIANT* out) {
    if (vt == VT_I2 && (v < SHRT_MIN || v > SHRT_MAX)) return false;
    out->vt = vt;
    if (vt == VT_I2) out->iVal = SHORT(v);
    else if (vt == VT_I4) out->lVal = v;
    else out->dblVal = double(v);
    return true;
}

// Whether the text is "true" compared without case, as _wcsicmp compares the wide text.
STDAPI_(BOOL) XmlTextIsTrue(const char* text, size_t size);

// Appends to parent a new element named name that holds text as its one text node (none for an
// empty text) or, for a NULL text, no text and the attribute nilAttribute="true": the same tree
// that the document's createElement, the element's put_text or setAttribute and the parent's
// appendChild make, without a wrapper or a BSTR. S_OK when appended; S_FALSE when nothing was
// done and the COM calls are to be made instead (parent no element of its document's current
// tree, name or nilAttribute no XML name); E_NOINTERFACE when parent is no node of ours;
// E_POINTER for a NULL parent or name, or a NULL text without nilAttribute; E_OUTOFMEMORY.
STDAPI XmlDomAppendTextElement(IXMLDOMNode* parent, const wchar_t* name, const wchar_t* text,
                               const wchar_t* nilAttribute);

// How many elements the chain of parentNode from node up holds, node itself included when it is
// one: what walking get_parentNode and counting NODE_ELEMENT gives, without a wrapper per
// step. S_OK; E_NOINTERFACE when node is no node of ours; E_POINTER for a NULL argument.
STDAPI XmlDomElementLevel(IXMLDOMNode* node, LONG* level);

// XmlDomAppendTextElement with the text given as UTF-8 (size bytes, no NUL inside), for texts
// made as UTF-8 (numbers, "true"): the same answers, without the wide text.
STDAPI XmlDomAppendTextElementUtf8(IXMLDOMNode* parent, const wchar_t* name, const char* text, size_t size);

// Appends to parent a new empty element named name and hands out its wrapper: the tree that the
// document's createElement and the parent's appendChild make. S_OK; S_FALSE when nothing was
// done and the COM calls are to be made instead (as for XmlDomAppendTextElement);
// E_NOINTERFACE when parent is no node of ours; E_POINTER for a NULL argument; E_OUTOFMEMORY.
STDAPI XmlDomAppendElement(IXMLDOMNode* parent, const wchar_t* name, IXMLDOMElement** out);

// The element behind node, as its query for IXMLDOMElement answers it, without a reference: it
// is valid for as long as the caller holds node. S_OK and *element set when node is an element of
// ours; S_FALSE and NULL when node is another node of ours or NULL; E_NOINTERFACE when it is no
// node of ours; E_POINTER for a NULL element.
STDAPI XmlDomElementOf(IUnknown* node, IXMLDOMElement** element);

// Sets the attribute as setAttribute with a VT_BSTR value sets it (a NULL value as an empty
// one), without a BSTR name or a VARIANT. S_OK; E_INVALIDARG when name is no XML name;
// E_NOINTERFACE when element is no element of ours; E_POINTER for a NULL element; E_OUTOFMEMORY.
STDAPI XmlDomSetAttribute(IXMLDOMNode* element, const wchar_t* name, const wchar_t* value);
// The same with the value as UTF-8 (size bytes, no NUL inside).
STDAPI XmlDomSetAttributeUtf8(IXMLDOMNode* element, const wchar_t* name, const char* value, size_t size);
