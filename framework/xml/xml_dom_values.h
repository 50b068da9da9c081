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

#include <string_view>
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

// While an object's writer holds the answer of QueryPersistenceContext for a context, the
// object's own writes borrow it for that context instead of querying again.
class CQueriedContext {
public:
    CQueriedContext(PersistenceContext* given, PersistenceContext* answered) noexcept;
    CQueriedContext(const CQueriedContext&) = delete;
    CQueriedContext& operator=(const CQueriedContext&) = delete;
    ~CQueriedContext();

    // QueryPersistenceContext(context), borrowed while a writer holds it, else queried into held.
    static PersistenceContext* Borrow(PersistenceContext* context, ATL::CComPtr<PersistenceContext>& held);

private:
    PersistenceContext* given_;
    PersistenceContext* answered_;
};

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
// The same for a value that is at hand as ASCII as well (the same text): our own DOM takes that.
void SetAttribute(IXMLDOMElement* element, BSTR name, const wchar_t* value, std::string_view ascii);
// The attribute's value: VT_BSTR when present, VT_NULL when absent.
ATL::CComVariant GetAttribute(IXMLDOMElement* element, BSTR name);

// Raises what saving answers for a value that no text of the form carries back: DISP_E_OVERFLOW
// for a NaN or an infinity (no number text reads as one), XML_E_INVALID_CHARACTER for a string
// holding a code point that is no character (the DOM would store U+FFFD in its place).
void RequireXmlText(const VARIANT& value);
void RequireCharacters(const wchar_t* text, size_t length);

// ---------------------------------------------------------------- element values
void SetElementValue(IXMLDOMElement* element, const VARIANT& value);
// VT_BSTR with the first child's text; a NULL string for an "xsi:nil" element without text;
// VT_EMPTY otherwise.
void GetElementValue(IXMLDOMElement* element, VARIANT* value);
void SetElementText(IXMLDOMElement* element, BSTR text);
void GetElementText(IXMLDOMElement* element, BSTR* text);

// ---------------------------------------------------------------- child values
// One WriteChild and one ReadChild per value kind, chosen by the member's type; a VARIANT_BOOL
// (the same type as SHORT) and enums name their kind with a tag argument.

// The tag map of an enum member, written as its tag.
struct AsTag {
    const CEnumXmlTag& map;
};
// The tag map of a flag-set member, written as a tag list ("Table, WithChart").
struct AsTagList {
    const CEnumXmlTag& map;
};
// A VARIANT_BOOL member: written from any non-zero value as "true", read as 0xFFFF or 0.
struct AsVariantBool {};

void WriteChild(IXMLDOMNode* parent, const wchar_t* name, const VARIANT& value);
// The child's value unconverted; VT_EMPTY when it is missing.
void ReadChild(IXMLDOMNode* parent, const wchar_t* name, VARIANT* value);

void WriteChild(IXMLDOMNode* parent, const wchar_t* name, BSTR value, PersistenceContext* context);
// Frees *member and replaces it with the child's text.
void ReadChild(IXMLDOMNode* parent, const wchar_t* name, BSTR* member);
void WriteChild(IXMLDOMNode* parent, const wchar_t* name, const _bstr_t& value, PersistenceContext* context);
void ReadChild(IXMLDOMNode* parent, const wchar_t* name, _bstr_t* member);

void WriteChild(IXMLDOMNode* parent, const wchar_t* name, LONG value);
void ReadChild(IXMLDOMNode* parent, const wchar_t* name, LONG* value);
void WriteChild(IXMLDOMNode* parent, const wchar_t* name, SHORT value);
void ReadChild(IXMLDOMNode* parent, const wchar_t* name, SHORT* value);
void WriteChild(IXMLDOMNode* parent, const wchar_t* name, double value);
void ReadChild(IXMLDOMNode* parent, const wchar_t* name, double* value);
// "true" or "false"; reads true only for a text equal to "true" ignoring case.
void WriteChild(IXMLDOMNode* parent, const wchar_t* name, bool value);
void ReadChild(IXMLDOMNode* parent, const wchar_t* name, bool* value);
void WriteChild(IXMLDOMNode* parent, const wchar_t* name, VARIANT_BOOL value, AsVariantBool);
void ReadChild(IXMLDOMNode* parent, const wchar_t* name, VARIANT_BOOL* value, AsVariantBool);

// A string child from a text of the program's own (a tag, a kind's text: characters only, which
// need no check), written as a BSTR of it would be; NULL as the NULL string.
void WriteFixedTextChild(IXMLDOMNode* parent, const wchar_t* name, const wchar_t* text, PersistenceContext* context);

// An enum passed without its tag map would be written as a number.
template <class E>
    requires std::is_enum_v<E>
void WriteChild(IXMLDOMNode* parent, const wchar_t* name, E value) = delete;

// ---------------------------------------------------------------- enums and flag sets
// The value's tag (else the map's default tag, else a NULL string) as a string child.
void WriteChild(IXMLDOMNode* parent, const wchar_t* name, LONG value, AsTag tags, PersistenceContext* context);
// The value whose tag the child holds; the map's default value or the member's own value for a
// text that is no tag (see CEnumXmlTag::TagToValue).
void ReadChild(IXMLDOMNode* parent, const wchar_t* name, LONG* value, AsTag tags);
// A flag set as a tag list ("Table, WithChart").
void WriteChild(IXMLDOMNode* parent, const wchar_t* name, LONG flags, AsTagList tags, PersistenceContext* context);
void ReadChild(IXMLDOMNode* parent, const wchar_t* name, LONG* flags, AsTagList tags);

template <class E, class Tags>
    requires std::is_enum_v<E> && (std::is_same_v<Tags, AsTag> || std::is_same_v<Tags, AsTagList>)
void WriteChild(IXMLDOMNode* parent, const wchar_t* name, E value, Tags tags, PersistenceContext* context) {
    WriteChild(parent, name, LONG(value), tags, context);
}
template <class E, class Tags>
    requires std::is_enum_v<E> && (std::is_same_v<Tags, AsTag> || std::is_same_v<Tags, AsTagList>)
void ReadChild(IXMLDOMNode* parent, const wchar_t* name, E* value, Tags tags) {
    LONG v = LONG(*value);
    ReadChild(parent, name, &v, tags);
    *value = E(v);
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
// The same from the attribute's text already read (NULL when absent or empty).
ATL::CComBSTR ResolveVersion(ATL::CComBSTR attribute, PersistenceContext* context);

}  // namespace _xml_util
