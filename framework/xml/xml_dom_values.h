// DOM persistence of single values: a member is a child element of its object's element, named
// after the member, holding its value as one text node; the helpers below write and read one
// kind of value each. They keep no state and raise every failure as _com_error (E_OUTOFMEMORY as
// std::bad_alloc), which the Save and Load boundary turns into its HRESULT.
//
// Text conversions use LCID 0x0809 (so "." before the decimals and no grouping), whatever the
// process or user locale. A NULL string is an element with "xsi:nil"="true" and no text (or no
// element at all under PersistFlagOmitEmpty) and reads back as NULL; an empty string is an empty
// element. No empty text node is ever written, so a document reads the same in memory as after
// a trip through its text.
//
// Readers always set their output, also when the child is missing: strings become empty,
// numbers 0, booleans false. A text that does not convert raises the conversion's HRESULT and
// leaves the output as it was.
#pragma once

#include <type_traits>

#include "atl/combstr.h"
#include "atl/comptr.h"
#include "atl/comvariant.h"
#include "enum_xml_tag.h"
#include "persist.h"
#include "platform/comdef.h"
#include "platform/xmldom.h"
#include "xml_names.h"

namespace _xml_util {

// The locale of every text conversion of the DOM path.
inline constexpr LCID kXmlLcid = 0x0809;

// Raises hr when it fails; with source, the error information that source gives for iid.
void CheckResult(HRESULT hr);
void CheckDomResult(HRESULT hr, IUnknown* source);

// The caller's context as PersistenceContext, or NULL when there is none (a NULL context or one
// that answers E_NOINTERFACE); other failures of the query are raised.
ATL::CComPtr<PersistenceContext> QueryPersistenceContext(PersistenceContext* context);

// ---------------------------------------------------------------- elements
// The first child element whose tag name equals name exactly, or NULL.
ATL::CComPtr<IXMLDOMElement> FindChildElement(IXMLDOMNode* parent, const wchar_t* name);
// A new element made by parent's owner document (E_POINTER without one), not yet appended.
ATL::CComPtr<IXMLDOMElement> CreateChildElement(IXMLDOMNode* parent, const wchar_t* name);
void AppendChildNode(IXMLDOMNode* parent, IXMLDOMNode* child);
// Appends a text node with the text unless the text is NULL or empty.
void AppendTextNode(IXMLDOMElement* element, BSTR text);
// The element's first child when that is a text (or CDATA) node, else NULL.
ATL::CComPtr<IXMLDOMText> FirstTextChild(IXMLDOMElement* element);

void SetAttribute(IXMLDOMElement* element, BSTR name, const VARIANT& value);
void SetAttribute(IXMLDOMElement* element, BSTR name, const wchar_t* value);
// The attribute's value: VT_BSTR when present, VT_NULL when absent.
ATL::CComVariant GetAttribute(IXMLDOMElement* element, BSTR name);

// ---------------------------------------------------------------- element values
void SetElementValue(IXMLDOMElement* element, const VARIANT& value);
// VT_BSTR with the first child's text; a NULL string for an "xsi:nil" element without text;
// VT_EMPTY otherwise.
void GetElementValue(IXMLDOMElement* element, VARIANT* value);
void SetElementText(IXMLDOMElement* element, BSTR text);
void GetElementText(IXMLDOMElement* element, BSTR* text);

// ---------------------------------------------------------------- child values
void WriteVariantChild(IXMLDOMNode* parent, const wchar_t* name, const VARIANT& value);
// The child's value unconverted; VT_EMPTY when it is missing.
void ReadVariantChild(IXMLDOMNode* parent, const wchar_t* name, VARIANT* value);

void WriteBstrChild(IXMLDOMNode* parent, const wchar_t* name, BSTR value, PersistenceContext* context);
// Frees *member and replaces it with the child's text.
void ReadBstrChild(IXMLDOMNode* parent, const wchar_t* name, BSTR* member);
void WriteBstrTChild(IXMLDOMNode* parent, const wchar_t* name, const _bstr_t& value, PersistenceContext* context);
void ReadBstrTChild(IXMLDOMNode* parent, const wchar_t* name, _bstr_t& member);

void WriteLongChild(IXMLDOMNode* parent, const wchar_t* name, LONG value);
void ReadLongChild(IXMLDOMNode* parent, const wchar_t* name, LONG* value);
void WriteShortChild(IXMLDOMNode* parent, const wchar_t* name, SHORT value);
void ReadShortChild(IXMLDOMNode* parent, const wchar_t* name, SHORT* value);
void WriteDoubleChild(IXMLDOMNode* parent, const wchar_t* name, double value);
void ReadDoubleChild(IXMLDOMNode* parent, const wchar_t* name, double* value);
// "true" or "false"; reads true only for a text equal to "true" ignoring case.
void WriteBoolChild(IXMLDOMNode* parent, const wchar_t* name, bool value);
void ReadBoolChild(IXMLDOMNode* parent, const wchar_t* name, bool* value);
// VARIANT_BOOL members: written from any non-zero value as "true", read as 0xFFFF or 0.
void WriteBoolChild(IXMLDOMNode* parent, const wchar_t* name, VARIANT_BOOL value);
void ReadBoolChild(IXMLDOMNode* parent, const wchar_t* name, VARIANT_BOOL* value);

// ---------------------------------------------------------------- enums and flag sets
// The value's tag (else the map's default tag, else a NULL string) as a string child.
void WriteEnumChild(IXMLDOMNode* parent, const wchar_t* name, const CEnumXmlTag& map, LONG value,
                    PersistenceContext* context);
// The value whose tag the child holds; the map's default value or the member's own value for a
// text that is no tag (see CEnumXmlTag::TagToValue).
void ReadEnumChild(IXMLDOMNode* parent, const wchar_t* name, const CEnumXmlTag& map, LONG* value);
// A flag set as a tag list ("Table, WithChart").
void WriteFlagsChild(IXMLDOMNode* parent, const wchar_t* name, const CEnumXmlTag& map, LONG flags,
                     PersistenceContext* context);
void ReadFlagsChild(IXMLDOMNode* parent, const wchar_t* name, const CEnumXmlTag& map, LONG* flags);

template <class E>
    requires std::is_enum_v<E>
void WriteEnumChild(IXMLDOMNode* parent, const wchar_t* name, const CEnumXmlTag& map, E value,
                    PersistenceContext* context) {
    WriteEnumChild(parent, name, map, LONG(value), context);
}
template <class E>
    requires std::is_enum_v<E>
void ReadEnumChild(IXMLDOMNode* parent, const wchar_t* name, const CEnumXmlTag& map, E* value) {
    LONG v = LONG(*value);
    ReadEnumChild(parent, name, map, &v);
    *value = E(v);
}
template <class E>
    requires std::is_enum_v<E>
void WriteFlagsChild(IXMLDOMNode* parent, const wchar_t* name, const CEnumXmlTag& map, E flags,
                     PersistenceContext* context) {
    WriteFlagsChild(parent, name, map, LONG(flags), context);
}
template <class E>
    requires std::is_enum_v<E>
void ReadFlagsChild(IXMLDOMNode* parent, const wchar_t* name, const CEnumXmlTag& map, E* flags) {
    LONG v = LONG(*flags);
    ReadFlagsChild(parent, name, map, &v);
    *flags = E(v);
}

// ---------------------------------------------------------------- context and version
// True when the context carries PersistFlagOmitEmpty.
bool ContextOmitsEmptyValues(PersistenceContext* context);

// The "version" attribute of an object's element: written unless a context that carries
// PersistFlagVersionKnown has recorded the same version; recorded in the context when it had
// none (or does not keep track). A NULL element raises E_INVALIDARG; a NULL or empty version
// writes nothing.
void WriteVersionAttribute(IXMLDOMElement* element, PersistenceContext* context, const wchar_t* version);

// The version under which an element was written: its "version" attribute, else the version the
// context recorded, else "1" (recorded then); without a context the attribute or NULL.
ATL::CComBSTR ReadVersionAttribute(IXMLDOMElement* element, PersistenceContext* context);

}  // namespace _xml_util
