// XML DOM: documents, elements, text nodes and node lists with the usual DOM calls, over our
// own interfaces. Text is UTF-8 in files and wchar_t (BSTR) at the interfaces.
//
// Rules that callers rely on:
// - S_FALSE with a NULL out pointer for a missing child, sibling, parent or attribute;
//   E_POINTER for a NULL out pointer; E_INVALIDARG for NULL or empty names, names that are no
//   XML names, and nodes that cannot go where they are asked to.
// - One wrapper object per node while it is referenced, so interface pointers to the same node
//   compare equal, also as IUnknown. A node keeps its document alive.
// - A document and its nodes are used by one thread at a time; reference counts are atomic.
// - Loading never reads anything but the text given: document type declarations are refused,
//   only the predefined entities and character references are known, nesting is limited.
#pragma once

#include "platform/oleauto.h"
#include "platform/types.h"

enum DOMNodeType : int32_t {
    NODE_INVALID = 0,
    NODE_ELEMENT = 1,
    NODE_ATTRIBUTE = 2,
    NODE_TEXT = 3,
    NODE_CDATA_SECTION = 4,
    NODE_ENTITY_REFERENCE = 5,
    NODE_ENTITY = 6,
    NODE_PROCESSING_INSTRUCTION = 7,
    NODE_COMMENT = 8,
    NODE_DOCUMENT = 9,
    NODE_DOCUMENT_TYPE = 10,
    NODE_DOCUMENT_FRAGMENT = 11,
    NODE_NOTATION = 12
};

struct IXMLDOMNodeList;
struct IXMLDOMDocument;
struct IXMLDOMElement;
struct IXMLDOMText;

PLATFORM_INTERFACE_IID(IXMLDOMNode, "f0106840-b48c-46f2-9846-c657892c3a76");
struct IXMLDOMNode : IUnknown {
    // "#text", "#cdata-section", "#comment", "#document", the tag name, or a PI's target.
    STDMETHOD(get_nodeName)(BSTR* name) PURE;
    STDMETHOD(get_nodeType)(DOMNodeType* type) PURE;
    STDMETHOD(get_parentNode)(IXMLDOMNode** parent) PURE;
    // A live list: it follows later changes of the node's children.
    STDMETHOD(get_childNodes)(IXMLDOMNodeList** children) PURE;
    STDMETHOD(get_firstChild)(IXMLDOMNode** child) PURE;
    STDMETHOD(get_lastChild)(IXMLDOMNode** child) PURE;
    STDMETHOD(get_previousSibling)(IXMLDOMNode** sibling) PURE;
    STDMETHOD(get_nextSibling)(IXMLDOMNode** sibling) PURE;
    // The document that made the node; S_FALSE and NULL for the document itself.
    STDMETHOD(get_ownerDocument)(IXMLDOMDocument** document) PURE;
    // Moves newChild (a new node or one from elsewhere in the same document) to the end of this
    // node's children; outNewChild may be NULL.
    STDMETHOD(appendChild)(IXMLDOMNode* newChild, IXMLDOMNode** outNewChild) PURE;
    // Detaches a child; it stays usable (and can be appended again) while referenced.
    STDMETHOD(removeChild)(IXMLDOMNode* child, IXMLDOMNode** oldChild) PURE;
    // The text of the node and all its descendants, exactly as held (no whitespace folding).
    STDMETHOD(get_text)(BSTR* text) PURE;
    // Replaces an element's children by one text node; sets the data of other nodes.
    STDMETHOD(put_text)(BSTR text) PURE;
    // The node serialised as XML.
    STDMETHOD(get_xml)(BSTR* xml) PURE;

protected:
    ~IXMLDOMNode() = default;
};

PLATFORM_INTERFACE_IID(IXMLDOMNodeList, "a863689f-c1bc-43a2-a1fc-ee1e9aaaa198");
struct IXMLDOMNodeList : IUnknown {
    // S_FALSE and NULL for an index outside 0 .. length-1.
    STDMETHOD(get_item)(LONG index, IXMLDOMNode** node) PURE;
    STDMETHOD(get_length)(LONG* length) PURE;
    // The next node of the iteration, S_FALSE and NULL past the end.
    STDMETHOD(nextNode)(IXMLDOMNode** node) PURE;
    STDMETHOD(reset)() PURE;

protected:
    ~IXMLDOMNodeList() = default;
};

PLATFORM_INTERFACE_IID(IXMLDOMElement, "6b3a1a8a-51d1-453a-9a0f-e49f26af7fe4");
struct IXMLDOMElement : IXMLDOMNode {
    STDMETHOD(get_tagName)(BSTR* tagName) PURE;
    // VT_BSTR and S_OK when present; VT_NULL and S_FALSE when absent. Names are compared exactly;
    // a prefix such as "xsi:" is part of the name.
    STDMETHOD(getAttribute)(BSTR name, VARIANT* value) PURE;
    // Non-string values are turned into text with VariantChangeType.
    STDMETHOD(setAttribute)(BSTR name, VARIANT value) PURE;
    // S_FALSE when there is no such attribute.
    STDMETHOD(removeAttribute)(BSTR name) PURE;

protected:
    ~IXMLDOMElement() = default;
};

PLATFORM_INTERFACE_IID(IXMLDOMCharacterData, "db0682ce-fc3c-43b7-bb21-4022c852419e");
struct IXMLDOMCharacterData : IXMLDOMNode {
    STDMETHOD(get_data)(BSTR* data) PURE;
    STDMETHOD(put_data)(BSTR data) PURE;
    STDMETHOD(get_length)(LONG* length) PURE;

protected:
    ~IXMLDOMCharacterData() = default;
};

// Text and CDATA section nodes; comments answer only IXMLDOMCharacterData.
PLATFORM_INTERFACE_IID(IXMLDOMText, "77b0d55c-6b9f-4d69-83e9-1a7ddfaee177");
struct IXMLDOMText : IXMLDOMCharacterData {
protected:
    ~IXMLDOMText() = default;
};

// A snapshot of the outcome of the last load; errorCode 0 after a successful one.
PLATFORM_INTERFACE_IID(IXMLDOMParseError, "209bfb12-1eea-4964-8565-6e1d6b64e39f");
struct IXMLDOMParseError : IUnknown {
    STDMETHOD(get_errorCode)(LONG* code) PURE;
    // The file path of a load from a file, else an empty string.
    STDMETHOD(get_url)(BSTR* url) PURE;
    STDMETHOD(get_reason)(BSTR* reason) PURE;
    // An excerpt of the line at the error (at most a few hundred characters).
    STDMETHOD(get_srcText)(BSTR* text) PURE;
    // 1-based line and character column; 0 when the error has no position (a missing file).
    STDMETHOD(get_line)(LONG* line) PURE;
    STDMETHOD(get_linepos)(LONG* linepos) PURE;
    // 0-based character offset in the text.
    STDMETHOD(get_filepos)(LONG* filepos) PURE;

protected:
    ~IXMLDOMParseError() = default;
};

PLATFORM_INTERFACE_IID(IXMLDOMDocument, "50561a33-7800-4c20-803c-ab8fd2f1910c");
struct IXMLDOMDocument : IXMLDOMNode {
    STDMETHOD(get_documentElement)(IXMLDOMElement** element) PURE;
    // Replaces the document element (or adds one); the old one is detached.
    STDMETHOD(putref_documentElement)(IXMLDOMElement* element) PURE;
    STDMETHOD(createElement)(BSTR tagName, IXMLDOMElement** element) PURE;
    STDMETHOD(createTextNode)(BSTR data, IXMLDOMText** text) PURE;
    // Parse the text (S_OK) or leave the document empty and answer S_FALSE with the reason in
    // the parse error; *isSuccessful tells the same.
    STDMETHOD(loadXML)(BSTR text, VARIANT_BOOL* isSuccessful) PURE;
    // source: a file path as VT_BSTR. UTF-8 (with or without byte order mark), UTF-16 with a byte
    // order mark, and ISO-8859-1 or US-ASCII when the declaration names them.
    STDMETHOD(load)(VARIANT source, VARIANT_BOOL* isSuccessful) PURE;
    // destination: a file path as VT_BSTR; written as UTF-8.
    STDMETHOD(save)(VARIANT destination) PURE;
    STDMETHOD(get_parseError)(IXMLDOMParseError** error) PURE;
    // Keep whitespace-only text between elements on load (default VARIANT_FALSE). Whitespace
    // that is the whole content of an element is always kept.
    STDMETHOD(get_preserveWhiteSpace)(VARIANT_BOOL* preserve) PURE;
    STDMETHOD(put_preserveWhiteSpace)(VARIANT_BOOL preserve) PURE;
    // Deepest element nesting that a load accepts (default kXmlDefaultMaxElementDepth).
    STDMETHOD(get_maxElementDepth)(LONG* depth) PURE;
    STDMETHOD(put_maxElementDepth)(LONG depth) PURE;

protected:
    ~IXMLDOMDocument() = default;
};

inline constexpr LONG kXmlDefaultMaxElementDepth = 256;

// The document class, for class factories and the COM runtime.
inline constexpr CLSID CLSID_XmlDocument = make_guid("0f031e21-697d-48a1-81e4-31ed5fcf0542");

// A new empty document.
STDAPI CreateXmlDocument(IXMLDOMDocument** document);
// The class factory of CLSID_XmlDocument (no aggregation).
STDAPI XmlDomGetClassObject(REFCLSID clsid, REFIID iid, void** factory);
// The first child element of `parent` whose tag is `name`, without visiting the other children
// through the interfaces. Answers S_OK with the element (AddRef'd), S_FALSE with NULL when there
// is none, E_NOINTERFACE when `parent` is not a node of this DOM (walk it through IXMLDOMNode).
STDAPI XmlDomFindChildElement(IXMLDOMNode* parent, const wchar_t* name, IXMLDOMElement** out);
// The data of the node's first child when that is a text or CDATA node, as its get_data gives it.
// Answers S_OK with the text, S_FALSE with NULL when the first child is none of those,
// E_NOINTERFACE when `node` is not a node of this DOM.
STDAPI XmlDomFirstTextData(IXMLDOMNode* node, BSTR* data);

// Error codes of the parse error object.
#define XML_E_PARSE_BASE 0x0E00
#define XML_E(n) MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, XML_E_PARSE_BASE + (n))
#define XML_E_EMPTY_DOCUMENT XML_E(1)          // no root element
#define XML_E_MULTIPLE_ROOTS XML_E(2)          // a second top-level element
#define XML_E_TEXT_AT_TOP_LEVEL XML_E(3)       // text outside the root element
#define XML_E_BAD_MARKUP XML_E(4)              // '<' that starts no tag
#define XML_E_BAD_START_TAG XML_E(5)
#define XML_E_BAD_ATTRIBUTE XML_E(6)
#define XML_E_BAD_END_TAG XML_E(7)
#define XML_E_TAG_MISMATCH XML_E(8)            // end tag of another element
#define XML_E_UNCLOSED_ELEMENT XML_E(9)        // the text ends inside an element
#define XML_E_BAD_COMMENT XML_E(10)
#define XML_E_BAD_CDATA XML_E(11)
#define XML_E_BAD_PI XML_E(12)
#define XML_E_BAD_TEXT XML_E(13)
#define XML_E_DTD_PROHIBITED XML_E(14)         // <!DOCTYPE ...>
#define XML_E_UNDEFINED_ENTITY XML_E(15)
#define XML_E_BAD_REFERENCE XML_E(16)          // '&' without a well-formed reference
#define XML_E_INVALID_CHARACTER XML_E(17)      // a character that XML does not allow
#define XML_E_INVALID_UTF8 XML_E(18)
#define XML_E_DUPLICATE_ATTRIBUTE XML_E(19)
#define XML_E_TOO_DEEP XML_E(20)               // nesting beyond the document's limit
#define XML_E_MISPLACED_DECLARATION XML_E(21)  // <?xml ...?> not at the very start
#define XML_E_UNSUPPORTED_ENCODING XML_E(22)
#define XML_E_INTERNAL XML_E(23)
