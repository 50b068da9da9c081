/*
 * Stores strings, numbers, booleans, enums, flag sets and a version as child elements and
 * attributes of an XML DOM, and reads them back. Most operations first try the direct XmlDom...
 * calls of our own DOM; E_NOINTERFACE from them sends the work to the COM interfaces, and so does
 * S_FALSE when an element is appended. Both routes keep the same distinctions: a NULL string is an
 * element with xsi:nil, an empty string is an element without text, and a missing child reads as
 * VT_EMPTY before conversion to the wanted type. Failures leave as _com_error exceptions. The
 * persistence context decides whether NULL strings are left out and whether a version must be
 * repeated, and a per-thread record spares asking it for its interface again.
 */
#include "xml_dom_values.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>
#include <string_view>

#include "persist/context_version.h"
#include "xml_dom_append.h"

#include "platform/internal/xmldom_direct.h"

namespace _xml_util {

namespace {
// Names().xsiNil for the calls of our own DOM, which take plain strings.
constexpr wchar_t kXsiNil[] = L"xsi:nil";
}  // namespace

using ATL::CComBSTR;
using ATL::CComPtr;
using ATL::CComVariant;

void CheckResult(HRESULT hr) {
    if (FAILED(hr)) _com_issue_error(hr);
}

// Raises with the error information that the DOM object offers for IXMLDOMNode, so the parser's
// own description can travel with the HRESULT.
void CheckDomResult(HRESULT hr, IUnknown* source) {
    if (FAILED(hr)) _com_issue_errorex(hr, source, IID_IXMLDOMNode);
}

// A NULL context and one that answers E_NOINTERFACE both give NULL, which callers treat as "no
// context". Any other failure is raised.
CComPtr<PersistenceContext> QueryPersistenceContext(PersistenceContext* context) {
    CComPtr<PersistenceContext> pc;
    if (!context) return pc;
    HRESULT hr = context->QueryInterface(IID_PersistenceContext, reinterpret_cast<void**>(&pc));
    if (hr == E_NOINTERFACE) return CComPtr<PersistenceContext>();
    CheckResult(hr);
    return pc;
}

namespace {
// The context that the innermost object writer of this thread queried, and its answer.
struct QueriedContext {
    // Compared by address only. Neither pointer holds a reference, so both objects must outlive
    // the CQueriedContext that recorded them.
    PersistenceContext* given = nullptr;
    // May be NULL: the given context was asked and has no such interface, which is also an answer
    // worth keeping.
    PersistenceContext* answered = nullptr;
};
thread_local QueriedContext t_queried;
}  // namespace

// Saves the record it replaces, so scopes nest: an inner writer with another context hides the
// outer one until it ends. Scopes must end in reverse order and on the thread that began them.
CQueriedContext::CQueriedContext(PersistenceContext* given, PersistenceContext* answered) noexcept
    : given_(t_queried.given), answered_(t_queried.answered) {
    t_queried = QueriedContext{given, answered};
}

CQueriedContext::~CQueriedContext() { t_queried = QueriedContext{given_, answered_}; }

// The result is borrowed. It lives as long as the enclosing CQueriedContext scope's context or,
// when a query was needed, as long as the caller's held; the caller must therefore keep held alive
// while using the pointer.
PersistenceContext* CQueriedContext::Borrow(PersistenceContext* context, CComPtr<PersistenceContext>& held) {
    const QueriedContext& known = t_queried;
    // A NULL context must not match the idle record, whose given is NULL too.
    if (context && context == known.given) return known.answered;
    held = QueryPersistenceContext(context);
    return held;
}

// ---------------------------------------------------------------- elements

namespace {

// Exact comparison, case and any prefix included. The length is compared first, which also keeps
// wmemcmp within both strings; an empty tag may be a NULL BSTR, hence the L"" in its place.
bool TagNameIs(IXMLDOMElement* element, const wchar_t* name) {
    CComBSTR tag;
    CheckDomResult(element->get_tagName(&tag), element);
    const size_t n = std::wcslen(name);
    return tag.Length() == n && std::wmemcmp(tag.m_str ? tag.m_str : L"", name, n) == 0;
}

// The node as an element, or NULL when it is none.
CComPtr<IXMLDOMElement> AsElement(IXMLDOMNode* node) {
    CComPtr<IXMLDOMElement> element;
    DOMNodeType type = NODE_INVALID;
    CheckDomResult(node->get_nodeType(&type), node);
    // The node type is asked before the interface, so text and comment nodes cost no
    // QueryInterface. A refused interface counts as "no element" and is not raised.
    if (type == NODE_ELEMENT &&
        FAILED(node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element))))
        element = nullptr;
    return element;
}

// Nodes can be created only through a document, so a node that has none raises E_POINTER here
// instead of failing later on a NULL pointer.
CComPtr<IXMLDOMDocument> OwnerDocument(IXMLDOMNode* node) {
    if (!node) _com_issue_error(E_POINTER);
    CComPtr<IXMLDOMDocument> document;
    CheckDomResult(node->get_ownerDocument(&document), node);
    if (!document) _com_issue_error(E_POINTER);
    return document;
}

}  // namespace

// The first direct child element with this name in document order, or NULL. Later children of the
// same name are not reached, and deeper descendants are not searched.
CComPtr<IXMLDOMElement> FindChildElement(IXMLDOMNode* parent, const wchar_t* name) {
    if (!parent || !name) return CComPtr<IXMLDOMElement>();
    // Our own DOM finds it without a wrapper and a tag string per child.
    {
        CComPtr<IXMLDOMElement> found;
        HRESULT hr = XmlDomFindChildElement(parent, name, &found);
        // Any answer but E_NOINTERFACE is final: a failure is raised, and success with found still
        // NULL means there is no such child, so the walk below is not repeated.
        if (hr != E_NOINTERFACE) {
            CheckDomResult(hr, parent);
            return found;
        }
    }
    CComPtr<IXMLDOMNode> child;
    CheckDomResult(parent->get_firstChild(&child), parent);
    while (child) {
        CComPtr<IXMLDOMElement> element = AsElement(child);
        if (element && TagNameIs(element, name)) return element;
        CComPtr<IXMLDOMNode> next;
        CheckDomResult(child->get_nextSibling(&next), child);
        child = std::move(next);
    }
    return CComPtr<IXMLDOMElement>();
}

// Creates the element in the parent's document but does not insert it; the caller fills it and
// then calls AppendChildNode.
CComPtr<IXMLDOMElement> CreateChildElement(IXMLDOMNode* parent, const wchar_t* name) {
    CComPtr<IXMLDOMDocument> document = OwnerDocument(parent);
    CComBSTR tag(name);
    CComPtr<IXMLDOMElement> element;
    CheckDomResult(document->createElement(tag, &element), document);
    if (!element) _com_issue_error(E_POINTER);
    return element;
}

void AppendChildNode(IXMLDOMNode* parent, IXMLDOMNode* child) {
    if (!parent || !child) _com_issue_error(E_POINTER);
    CheckDomResult(parent->appendChild(child, nullptr), parent);
}

// NULL and empty text add no node, so an empty string leaves the element without children.
// GetElementText reads such an element back as an empty string.
void AppendTextNode(IXMLDOMElement* element, BSTR text) {
    if (!text || !*text) return;
    CComPtr<IXMLDOMDocument> document = OwnerDocument(element);
    CComPtr<IXMLDOMText> node;
    CheckDomResult(document->createTextNode(text, &node), document);
    if (!node) _com_issue_error(E_POINTER);
    AppendChildNode(element, node);
}

// Looks at the very first child only: when a comment or an element comes before the text, the
// result is NULL. A CDATA section counts as text because its interface derives from IXMLDOMText.
CComPtr<IXMLDOMText> FirstTextChild(IXMLDOMElement* element) {
    CComPtr<IXMLDOMText> text;
    CComPtr<IXMLDOMNode> child;
    CheckDomResult(element->get_firstChild(&child), element);
    if (!child) return text;
    DOMNodeType type = NODE_INVALID;
    CheckDomResult(child->get_nodeType(&type), child);
    if ((type == NODE_TEXT || type == NODE_CDATA_SECTION) &&
        FAILED(child->QueryInterface(IID_IXMLDOMText, reinterpret_cast<void**>(&text))))
        text = nullptr;
    return text;
}

void SetAttribute(IXMLDOMElement* element, BSTR name, const VARIANT& value) {
    if (!element) _com_issue_error(E_POINTER);
    CheckDomResult(element->setAttribute(name, value), element);
}

void SetAttribute(IXMLDOMElement* element, BSTR name, const wchar_t* value) {
    // Our own DOM takes the text as it is, without a VARIANT copy of it.
    if (element) {
        // Here too E_NOINTERFACE alone leads to the COM call; with a NULL element the COM path
        // raises E_POINTER.
        HRESULT hr = XmlDomSetAttribute(element, name, value);
        if (hr != E_NOINTERFACE) {
            CheckDomResult(hr, element);
            return;
        }
    }
    CComVariant v(value);
    SetAttribute(element, name, v);
}

// Takes the same text twice: ascii goes to our own DOM and needs no terminator, value goes to any
// other DOM through a VARIANT. The two must agree, or the stored attribute would depend on the DOM
// in use.
void SetAttribute(IXMLDOMElement* element, BSTR name, const wchar_t* value, std::string_view ascii) {
    if (element) {
        HRESULT hr = XmlDomSetAttributeUtf8(element, name, ascii.data(), ascii.size());
        if (hr != E_NOINTERFACE) {
            CheckDomResult(hr, element);
            return;
        }
    }
    CComVariant v(value);
    SetAttribute(element, name, v);
}

// The longest LONG, -2147483648, has 11 characters, so 16 leave room for the terminator of the
// wide copy.
void SetAttribute(IXMLDOMElement* element, BSTR name, LONG value) {
    char text[16];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    wchar_t wide[16];
    size_t n = 0;
    // Digits and the minus sign are ASCII, so widening each char gives the same character.
    for (const char* c = text; c < end; ++c) wide[n++] = wchar_t(*c);
    wide[n] = 0;
    SetAttribute(element, name, wide, std::string_view(text, n));
}

// The flag tells the caller what is left to do: true means the element is already in the parent,
// and a later failure needs RemoveChildAfterFailure; false means it is detached and must still be
// appended. A NULL parent falls through to CreateChildElement, which raises E_POINTER.
CComPtr<IXMLDOMElement> NewChildElement(IXMLDOMNode* parent, const wchar_t* name, bool* appended) {
    *appended = false;
    if (parent && name) {
        CComPtr<IXMLDOMElement> child;
        HRESULT hr = XmlDomAppendElement(parent, name, &child);
        if (hr == S_OK) {
            *appended = true;
            return child;
        }
        if (hr != S_FALSE && hr != E_NOINTERFACE) CheckDomResult(hr, parent);
    }
    return CreateChildElement(parent, name);
}

// The result is dropped on purpose of the noexcept contract: a failed removal cannot replace the
// failure being handled. Neither pointer may be NULL.
void RemoveChildAfterFailure(IXMLDOMNode* parent, IXMLDOMElement* child) noexcept {
    parent->removeChild(child, nullptr);
}

// Only failure codes raise, so a missing attribute comes back as a value that is no VT_BSTR;
// callers test vt before using the text.
CComVariant GetAttribute(IXMLDOMElement* element, BSTR name) {
    if (!element) _com_issue_error(E_POINTER);
    CComVariant value;
    CheckDomResult(element->getAttribute(name, &value), element);
    return value;
}

// Each wchar_t is taken as one whole code point, so surrogates are refused even in pairs, as is
// anything above 0x10FFFF.
void RequireCharacters(const wchar_t* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        const uint32_t c = uint32_t(text[i]);
        // One unsigned comparison covers D800 to DFFF: 0xDFFF gives 0x7FF and is refused, 0xE000
        // gives 0x800 and passes, and 0xD7FF wraps to 0xFFFFFFFF and passes.
        if (c - 0xD800u < 0x800u || c > 0x10FFFFu) _com_issue_error(XML_E_INVALID_CHARACTER);
    }
}

// Called before any node is created or changed, so a refused value leaves the document as it was.
// Infinity and NaN raise DISP_E_OVERFLOW; types not listed pass and are left to the text
// conversion.
void RequireXmlText(const VARIANT& value) {
    switch (value.vt) {
    case VT_R8:
        if (!std::isfinite(value.dblVal)) _com_issue_error(DISP_E_OVERFLOW);
        break;
    case VT_R4:
        if (!std::isfinite(value.fltVal)) _com_issue_error(DISP_E_OVERFLOW);
        break;
    case VT_BSTR:
        // SysStringLen counts characters after an embedded null too, so they are checked as well.
        if (value.bstrVal) RequireCharacters(value.bstrVal, SysStringLen(value.bstrVal));
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- element values

void SetElementValue(IXMLDOMElement* element, const VARIANT& value) {
    if (!element) _com_issue_error(E_POINTER);
    RequireXmlText(value);
    // A NULL BSTR gets the nil attribute, because without it the element would look the same as
    // one for an empty string.
    if (value.vt == VT_BSTR && !value.bstrVal) {
        SetAttribute(element, Names().xsiNil, Names().nilTrue);
        return;
    }
    CComVariant text;
    CheckResult(VariantChangeTypeEx(&text, &value, kXmlLcid, 0, VT_BSTR));
    // The text is added after whatever the element holds, and the reader looks at the first child
    // only, so the element should still be empty here.
    AppendTextNode(element, text.bstrVal);
}

void GetElementValue(IXMLDOMElement* element, VARIANT* value) {
    if (!value) _com_issue_error(E_POINTER);
    // Cleared before anything is read: a NULL element or one with neither text nor nil gives
    // VT_EMPTY, and a failure later leaves VT_EMPTY as well.
    CheckResult(VariantClear(value));
    if (!element) return;
    // A lambda so that the attribute is fetched only for empty or missing text; an element with
    // real text never pays for it.
    auto isNil = [&] {
        CComVariant nil = GetAttribute(element, Names().xsiNil);
        return nil.vt == VT_BSTR && nil.bstrVal && _wcsicmp(nil.bstrVal, L"true") == 0;
    };
    CComBSTR data;
    bool hasText;
    HRESULT hr = XmlDomFirstTextData(element, &data);
    // Another DOM: the presence of a text node, not the length of its data, decides hasText. Our
    // own DOM tells the same by S_OK.
    if (hr == E_NOINTERFACE) {
        CComPtr<IXMLDOMText> text = FirstTextChild(element);
        if (text) CheckDomResult(text->get_data(&data), text);
        hasText = text != nullptr;
    } else {
        CheckDomResult(hr, element);
        hasText = hr == S_OK;
    }
    // A NULL data would leave as the NULL string, so text that is empty but not nil is turned into
    // an empty BSTR first.
    if (hasText) {
        // An empty text node in a nil element (another writer's) still means NULL.
        if (data.Length() == 0 && isNil()) data.Empty();
        else if (!data) data = L"";
        value->vt = VT_BSTR;
        value->bstrVal = data.Detach();
        return;
    }
    if (isNil()) {
        value->vt = VT_BSTR;
        value->bstrVal = nullptr;
    }
}

void SetElementText(IXMLDOMElement* element, BSTR text) {
    // A plain VARIANT that only borrows the caller's string; a CComVariant would free it at the
    // end.
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = text;
    SetElementValue(element, v);
}

void GetElementText(IXMLDOMElement* element, BSTR* text) {
    if (!text) _com_issue_error(E_POINTER);
    CComVariant value;
    GetElementValue(element, &value);
    // An element with neither text nor nil arrives as VT_EMPTY, which converts to an empty string.
    // NULL therefore comes back only for nil.
    if (value.vt != VT_BSTR) CheckResult(VariantChangeTypeEx(&value, &value, kXmlLcid, 0, VT_BSTR));
    // The old string is freed only now, after everything that can raise, so a failed read leaves
    // the caller's value intact.
    SysFreeString(*text);
    *text = value.bstrVal;
    // The string now belongs to the caller; without this the destructor of value would free it.
    value.vt = VT_EMPTY;
}

// ---------------------------------------------------------------- child values

namespace {

// The child joins the parent as the last step, so a failed conversion or text assignment leaves
// the parent unchanged.
void WriteChildThroughCom(IXMLDOMNode* parent, const wchar_t* name, const VARIANT& value) {
    CComPtr<IXMLDOMElement> child = CreateChildElement(parent, name);
    if (value.vt == VT_BSTR && !value.bstrVal) {
        SetAttribute(child, Names().xsiNil, Names().nilTrue);
    } else {
        // The element is new and empty, so its text can be set in one step, and a string
        // needs no converted copy.
        CComVariant converted;
        // Meaningful for VT_BSTR only; for other types it is replaced by the converted text before
        // use.
        BSTR text = value.bstrVal;
        if (value.vt != VT_BSTR) {
            CheckResult(VariantChangeTypeEx(&converted, &value, kXmlLcid, 0, VT_BSTR));
            text = converted.bstrVal;
        }
        if (text && *text) CheckDomResult(child->put_text(text), child);
    }
    AppendChildNode(parent, child);
}

}  // namespace

void WriteChild(IXMLDOMNode* parent, const wchar_t* name, const VARIANT& value) {
    RequireXmlText(value);
    // Our own DOM appends the element without a wrapper; anything it leaves (another DOM, a
    // text that does not convert, an odd parent or name) takes the COM calls, with their errors.
    if (parent && name) {
        CComVariant converted;
        const wchar_t* text = nullptr;  // NULL: the NULL string
        HRESULT hr = S_OK;
        if (value.vt == VT_BSTR) {
            text = value.bstrVal;
        } else {
            hr = VariantChangeTypeEx(&converted, &value, kXmlLcid, 0, VT_BSTR);
            // For a value that is no string, NULL text must not reach the DOM, where it would be
            // written as nil.
            text = converted.bstrVal ? converted.bstrVal : L"";
        }
        // A failed conversion is not raised here: the COM path below repeats it and raises its
        // error.
        if (SUCCEEDED(hr)) {
            hr = XmlDomAppendTextElement(parent, name, text, kXsiNil);
            if (hr == S_OK) return;
            if (hr != S_FALSE && hr != E_NOINTERFACE) CheckDomResult(hr, parent);
        }
    }
    WriteChildThroughCom(parent, name, value);
}

// The VARIANT is emptied first, so a missing child gives VT_EMPTY and a failed read does not keep
// the old value.
void ReadChild(IXMLDOMNode* parent, const wchar_t* name, VARIANT* value) {
    if (!value) _com_issue_error(E_POINTER);
    CheckResult(VariantClear(value));
    if (CComPtr<IXMLDOMElement> child = FindChildElement(parent, name)) GetElementValue(child, value);
}

namespace {

// What GetElementValue would make of the child, read in place from our own DOM: its text (a
// VT_BSTR of it), a NULL string, VT_EMPTY (no child, or no text and no nil), or NotOurs when the
// DOM is another's and only the COM path can read it.
enum class DirectValue { NotOurs, Text, Null, Empty };

// Fills t and classifies it. Nil counts only without text: an element with both nil and "abc" is
// Text, as in GetElementValue.
DirectValue ReadDirectChild(IXMLDOMNode* parent, const wchar_t* name, XmlDomChildText* t) {
    if (!parent || !name) return DirectValue::Empty;  // FindChildElement finds nothing either
    HRESULT hr = XmlDomReadChildText(parent, name, kXsiNil, t);
    if (hr == E_NOINTERFACE) return DirectValue::NotOurs;
    CheckDomResult(hr, parent);
    if (hr != S_OK) return DirectValue::Empty;
    // An empty text node in a nil element (another writer's) still means NULL.
    if (t->nil && (!t->text || t->size == 0)) return DirectValue::Null;
    return t->text ? DirectValue::Text : DirectValue::Empty;
}

bool IsAsciiText(const char* text, size_t size) {
    // The cast matters where char is signed: a byte such as 0xC3 would be negative and pass the
    // comparison.
    for (size_t i = 0; i < size; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
    return true;
}

// The child's value as vt (VT_BSTR, VT_I2, VT_I4 or VT_R8) from what ReadDirectChild found; the
// output is untouched when the text does not convert.
CComVariant ConvertChild(IXMLDOMNode* parent, const wchar_t* name, VARTYPE vt, DirectValue found,
                         const XmlDomChildText& t) {
    CComVariant value;
    switch (found) {
    case DirectValue::Text:
        if (vt == VT_BSTR) {
            BSTR text = nullptr;
            CheckResult(XmlDomTextToBstr(t.text, t.size, &text));
            value.vt = VT_BSTR;
            value.bstrVal = text;
        } else {
            CheckResult(XmlTextToNumber(t.text, t.size, kXmlLcid, vt, &value));
        }
        return value;
    // A NULL string stays NULL for VT_BSTR; for a number type it goes to the conversion at the
    // end, which decides whether it fails.
    case DirectValue::Null:
        value.vt = VT_BSTR;
        value.bstrVal = nullptr;
        break;
    case DirectValue::Empty:
        break;
    case DirectValue::NotOurs:
        ReadChild(parent, name, &value);
        break;
    }
    // VT_EMPTY converts to 0 or to an empty string, so a missing child reads as 0 through the
    // number readers and as "" through the string readers.
    if (value.vt != vt) CheckResult(VariantChangeTypeEx(&value, &value, kXmlLcid, 0, vt));
    return value;
}

// The child's number as vt (VT_I2, VT_I4 or VT_R8); a text of our own DOM is converted into a
// plain VARIANT, which a number leaves with nothing to clear.
VARIANT ReadNumberChild(IXMLDOMNode* parent, const wchar_t* name, VARTYPE vt) {
    XmlDomChildText t;
    const DirectValue found = ReadDirectChild(parent, name, &t);
    VARIANT number;
    number.vt = VT_EMPTY;
    if (found == DirectValue::Text) {
        // A short integer, as the conversion reads it, without the call.
        LONG v = 0;
        // Both steps must accept: the text as a short integer, then the value in the type vt. If
        // either declines, the full conversion below decides and raises its own error.
        if (XmlTextToShortInteger(t.text, t.size, &v) && XmlShortIntegerToVariant(v, vt, &number)) return number;
        CheckResult(XmlTextToNumber(t.text, t.size, kXmlLcid, vt, &number));
        return number;
    }
    CComVariant value = ConvertChild(parent, name, vt, found, t);
    // Copies the bits of the VARIANT only; setting value to VT_EMPTY afterwards leaves a single
    // holder.
    number = value;  // of type vt: nothing to clear
    value.vt = VT_EMPTY;
    return number;
}

// The child's text as a BSTR (the caller's), as ConvertChild makes it for VT_BSTR.
BSTR ReadBstrChild(IXMLDOMNode* parent, const wchar_t* name) {
    XmlDomChildText t;
    const DirectValue found = ReadDirectChild(parent, name, &t);
    if (found == DirectValue::Text) {
        BSTR text = nullptr;
        CheckResult(XmlDomTextToBstr(t.text, t.size, &text));
        return text;
    }
    CComVariant value = ConvertChild(parent, name, VT_BSTR, found, t);
    // Disarms the destructor and leaves the bstrVal field as it is, so the string can still be
    // returned and belongs to the caller.
    value.vt = VT_EMPTY;
    return value.bstrVal;
}

// Appends the child with a text made as UTF-8 through our own DOM; false when the DOM is
// another's or leaves the child to the COM calls.
bool AppendTextChild(IXMLDOMNode* parent, const wchar_t* name, const char* text, size_t size) {
    // A false result means nothing was appended and the caller must write the child another way.
    // Real failures raise.
    if (!parent || !name) return false;
    HRESULT hr = XmlDomAppendTextElementUtf8(parent, name, text, size);
    if (hr == S_OK) return true;
    if (hr != S_FALSE && hr != E_NOINTERFACE) CheckDomResult(hr, parent);
    return false;
}

// 3.0 passes all three tests and is written directly as "3"; 2.5 differs from its trunc and 1e15
// is not below the limit, so both go through the VARIANT conversion. NaN and infinity go there
// too, where RequireXmlText raises.
template <class T>
void WriteNumberChild(IXMLDOMNode* parent, const wchar_t* name, VARTYPE vt, T value) {
    // Integers, and doubles that hold one of fewer than 16 digits, have the plain decimal text
    // that the VARIANT conversion gives them.
    char text[24];
    if constexpr (std::is_same_v<T, double>) {
        // The limit also keeps the cast to long long in range; a double outside it would make the
        // cast undefined.
        if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
            const auto end = std::to_chars(text, text + sizeof text, static_cast<long long>(value)).ptr;
            if (AppendTextChild(parent, name, text, size_t(end - text))) return;
        }
    } else {
        const auto end = std::to_chars(text, text + sizeof text, value).ptr;
        if (AppendTextChild(parent, name, text, size_t(end - text))) return;
    }
    CComVariant v;
    v.vt = vt;
    if constexpr (std::is_same_v<T, LONG>) v.lVal = value;
    else if constexpr (std::is_same_v<T, SHORT>) v.iVal = value;
    else v.dblVal = value;
    WriteChild(parent, name, static_cast<const VARIANT&>(v));
}

}  // namespace

// Only a NULL string can be left out; an empty one is written even when the context omits empty
// values.
void WriteChild(IXMLDOMNode* parent, const wchar_t* name, BSTR value, PersistenceContext* context) {
    if (!value && ContextOmitsEmptyValues(context)) return;
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = value;
    WriteChild(parent, name, v);
}

void ReadChild(IXMLDOMNode* parent, const wchar_t* name, BSTR* member) {
    if (!member) _com_issue_error(E_POINTER);
    // Read before the old string is freed, so a failure keeps the member. A missing child gives an
    // empty string, nil gives NULL.
    BSTR value = ReadBstrChild(parent, name);
    SysFreeString(*member);
    *member = value;
}

void WriteChild(IXMLDOMNode* parent, const wchar_t* name, const _bstr_t& value, PersistenceContext* context) {
    WriteChild(parent, name, static_cast<wchar_t*>(value), context);
}

void ReadChild(IXMLDOMNode* parent, const wchar_t* name, _bstr_t* member) {
    if (!member) _com_issue_error(E_POINTER);
    BSTR value = ReadBstrChild(parent, name);
    // The _bstr_t takes the string over without a copy. If constructing it throws, the string is
    // still ours and must be freed here.
    try {
        *member = _bstr_t(value, false);
    } catch (...) {
        SysFreeString(value);
        throw;
    }
}

void WriteChild(IXMLDOMNode* parent, const wchar_t* name, LONG value) {
    WriteNumberChild(parent, name, VT_I4, value);
}

void ReadChild(IXMLDOMNode* parent, const wchar_t* name, LONG* value) {
    if (!value) _com_issue_error(E_POINTER);
    *value = ReadNumberChild(parent, name, VT_I4).lVal;
}

void WriteChild(IXMLDOMNode* parent, const wchar_t* name, SHORT value) {
    WriteNumberChild(parent, name, VT_I2, value);
}

void ReadChild(IXMLDOMNode* parent, const wchar_t* name, SHORT* value) {
    if (!value) _com_issue_error(E_POINTER);
    *value = ReadNumberChild(parent, name, VT_I2).iVal;
}

void WriteChild(IXMLDOMNode* parent, const wchar_t* name, double value) {
    WriteNumberChild(parent, name, VT_R8, value);
}

void ReadChild(IXMLDOMNode* parent, const wchar_t* name, double* value) {
    if (!value) _com_issue_error(E_POINTER);
    *value = ReadNumberChild(parent, name, VT_R8).dblVal;
}

void WriteChild(IXMLDOMNode* parent, const wchar_t* name, bool value) {
    // The sizes must match the literals, since the text is passed by length.
    if (value ? AppendTextChild(parent, name, "true", 4) : AppendTextChild(parent, name, "false", 5)) return;
    CComBSTR text(value ? L"true" : L"false");
    WriteChild(parent, name, text.m_str, nullptr);
}

// True only for "true" in any case; another text, a nil or a missing child is false. "1", for
// example, is ASCII of length 1 and ends as false.
void ReadChild(IXMLDOMNode* parent, const wchar_t* name, bool* value) {
    if (!value) _com_issue_error(E_POINTER);
    XmlDomChildText t;
    switch (ReadDirectChild(parent, name, &t)) {
    case DirectValue::Text:
        // "false", "true" and the other ASCII texts of another length are told without the call.
        if (t.size == 5 && std::memcmp(t.text, "false", 5) == 0) {
            *value = false;
            return;
        }
        if (t.size == 4 && std::memcmp(t.text, "true", 4) == 0) {
            *value = true;
            return;
        }
        // ASCII text of another length cannot equal "true" in any case. Four-byte texts such as
        // "TRUE", and non-ASCII ones, are left to XmlTextIsTrue.
        if (t.size != 4 && IsAsciiText(t.text, t.size)) {
            *value = false;
            return;
        }
        *value = XmlTextIsTrue(t.text, t.size) != FALSE;
        return;
    case DirectValue::Null:
    case DirectValue::Empty:
        *value = false;
        return;
    case DirectValue::NotOurs:
        break;
    }
    CComVariant text;
    ReadChild(parent, name, &text);
    *value = text.vt == VT_BSTR && text.bstrVal && _wcsicmp(text.bstrVal, L"true") == 0;
}

// VARIANT_BOOL is a typedef of short, so the AsVariantBool argument is what keeps this overload
// apart from the SHORT one. Any nonzero value is written as "true".
void WriteChild(IXMLDOMNode* parent, const wchar_t* name, VARIANT_BOOL value, AsVariantBool) {
    WriteChild(parent, name, value != VARIANT_FALSE);
}

void ReadChild(IXMLDOMNode* parent, const wchar_t* name, VARIANT_BOOL* value, AsVariantBool) {
    if (!value) _com_issue_error(E_POINTER);
    bool b = false;
    ReadChild(parent, name, &b);
    *value = b ? VARIANT_TRUE : VARIANT_FALSE;
}

// ---------------------------------------------------------------- enums and flag sets

void WriteFixedTextChild(IXMLDOMNode* parent, const wchar_t* name, const wchar_t* text, PersistenceContext* context) {
    // Our own DOM takes the text as it is, without a BSTR copy of it.
    if (parent && name) {
        // The omission has to be tested here because the direct call knows no context; on the
        // fallback path WriteChild tests it.
        if (!text && ContextOmitsEmptyValues(context)) return;
        const HRESULT hr = XmlDomAppendTextElement(parent, name, text, kXsiNil);
        if (hr == S_OK) return;
        if (hr != S_FALSE && hr != E_NOINTERFACE) CheckDomResult(hr, parent);
    }
    CComBSTR copy(text);
    // A copy that came out NULL for a non-NULL text would otherwise be written as nil.
    if (text && !copy) throw std::bad_alloc();
    WriteChild(parent, name, copy.m_str, context);
}

// A value without a tag of its own is written with the map's default tag, so it does not come back
// as the same number unless the map leads that tag to it.
void WriteChild(IXMLDOMNode* parent, const wchar_t* name, LONG value, AsTag tags, PersistenceContext* context) {
    const wchar_t* text = tags.map.FindTag(value);
    WriteFixedTextChild(parent, name, text ? text : tags.map.DefaultTag(), context);
}

// The caller's present value is passed to TagToValue along with the tag, so it should be
// initialised before the call. Nil is passed as NULL and a missing child as L"", which keeps the
// two apart for the map.
void ReadChild(IXMLDOMNode* parent, const wchar_t* name, LONG* value, AsTag tags) {
    if (!value) _com_issue_error(E_POINTER);
    // Tags are short ASCII: our own DOM's text is matched from a copy on the stack.
    XmlDomChildText t;
    switch (ReadDirectChild(parent, name, &t)) {
    case DirectValue::Null:
        *value = tags.map.TagToValue(nullptr, *value);
        return;
    case DirectValue::Empty:
        *value = tags.map.TagToValue(L"", *value);
        return;
    case DirectValue::Text: {
        wchar_t tag[64];
        // At most 63 characters fit beside the terminator. Longer or non-ASCII text leaves the
        // switch and is read again as a BSTR.
        bool ascii = t.size < std::size(tag);
        for (size_t i = 0; ascii && i < t.size; ++i) {
            ascii = static_cast<unsigned char>(t.text[i]) < 0x80;
            tag[i] = wchar_t(t.text[i]);
        }
        if (!ascii) break;
        tag[t.size] = 0;
        *value = tags.map.TagToValue(tag, *value);
        return;
    }
    case DirectValue::NotOurs:
        break;
    }
    CComBSTR text;
    ReadChild(parent, name, &text);
    *value = tags.map.TagToValue(text, *value);
}

void WriteChild(IXMLDOMNode* parent, const wchar_t* name, LONG flags, AsTagList tags, PersistenceContext* context) {
    CComBSTR list;
    // Attach takes over the returned BSTR without a copy, and list frees it.
    list.Attach(tags.map.FlagsToTagList(flags));
    WriteChild(parent, name, list.m_str, context);
}

void ReadChild(IXMLDOMNode* parent, const wchar_t* name, LONG* flags, AsTagList tags) {
    if (!flags) _com_issue_error(E_POINTER);
    CComBSTR text;
    ReadChild(parent, name, &text);
    *flags = TagListToFlags(tags.map, text, *flags);
}

// ---------------------------------------------------------------- context and version

bool ContextOmitsEmptyValues(PersistenceContext* context) {
    // Keeps the queried interface alive until the flags are read, in case Borrow had to ask for
    // it. Without a context nothing is omitted; a failing GetFlags raises.
    CComPtr<PersistenceContext> held;
    PersistenceContext* const pc = CQueriedContext::Borrow(context, held);
    if (!pc) return false;
    ULONG flags = 0;
    CheckResult(pc->GetFlags(&flags));
    return (flags & PersistFlagOmitEmpty) != 0;
}

void WriteVersionAttribute(IXMLDOMElement* element, PersistenceContext* context, const wchar_t* version) {
    if (!element) _com_issue_error(E_INVALIDARG);
    if (!version || !*version) return;
    // Every class writes the current version: its BSTR is made once, and our own DOM takes it as
    // the ASCII text it is.
    static const CComBSTR current(kCurrentVersion);
    // The array's last element is the terminator and is left out; each wide character is narrowed
    // to one char, which holds only for an ASCII version.
    static const std::string currentAscii(std::begin(kCurrentVersion), std::end(kCurrentVersion) - 1);
    CComBSTR other;
    // If the shared BSTR could not be made, current.m_str is NULL and the version is copied like
    // any other.
    const bool isCurrent = std::wcscmp(version, kCurrentVersion) == 0 && current.m_str;
    if (!isCurrent) other = version;
    const CComBSTR& text = isCurrent ? current : other;
    auto write = [&] {
        if (isCurrent) SetAttribute(element, Names().version, text.m_str, currentAscii);
        else SetAttribute(element, Names().version, text.m_str);
    };
    CComPtr<PersistenceContext> held;
    PersistenceContext* const pc = CQueriedContext::Borrow(context, held);
    if (!pc) {
        write();
        return;
    }
    ULONG flags = 0;
    CheckResult(pc->GetFlags(&flags));
    // With a version already recorded, an equal one (ignoring case) needs no attribute, since
    // ResolveVersion supplies it from the context. A different one is written on this element
    // alone and the recorded version stays.
    if (flags & PersistFlagVersionKnown) {
        CComBSTR recorded;
        if (SUCCEEDED(pc->GetVersion(&recorded)) && recorded.Length() > 0) {
            if (_wcsicmp(recorded, text) == 0) return;
            write();
            return;
        }
    }
    // No version is recorded yet: write it, then record it, so that later elements of the same
    // version can omit theirs once the context reports it as known.
    write();
    pc->SetVersion(text);
}

CComBSTR ReadVersionAttribute(IXMLDOMElement* element, PersistenceContext* context) {
    CComBSTR result;
    if (!element) return result;
    CComVariant attribute = GetAttribute(element, Names().version);
    if (attribute.vt == VT_BSTR && attribute.bstrVal && *attribute.bstrVal) {
        // Moves the string out of the VARIANT without a copy; VT_EMPTY keeps the VARIANT from
        // freeing it.
        result.Attach(attribute.bstrVal);
        attribute.vt = VT_EMPTY;
    }
    return ResolveVersion(std::move(result), context);
}

// The element's own version wins, then the one recorded in the context, then kDefaultVersion. When
// the context has none, the version chosen here is recorded for the elements that follow. Without
// a usable context the result may stay NULL.
CComBSTR ResolveVersion(CComBSTR result, PersistenceContext* context) {
    // With a version of its own the element needs the context's only when it has none yet; our
    // context tells that without a copy.
    if (result && context) {
        CComPtr<PersistenceContextVersionState> state;
        if (SUCCEEDED(context->QueryInterface(IID_PersistenceContextVersionState, reinterpret_cast<void**>(&state))) &&
            state && state->HasVersion())
            return result;
    }
    CComPtr<PersistenceContext> pc = QueryPersistenceContext(context);
    if (!pc) return result;
    CComBSTR recorded;
    // A failing GetVersion counts as "none recorded" and does not stop the read.
    if (FAILED(pc->GetVersion(&recorded))) recorded.Empty();
    if (recorded.Length() == 0) {
        if (!result) result = kDefaultVersion;
        pc->SetVersion(result);
    } else if (!result) {
        result = recorded;
    }
    return result;
}

}  // namespace _xml_util
