// The caller's side of SAX persistence: an XmlWriter that turns IVOXmlSerialize::Serialize into
// XML text, a NamespaceSink, and a reader that parses XML text and drives IVOSAXEventHandler.
//
// The XML form (what the writer writes, the reader reads):
//   <?xml version="1.0"?>
//   <Root type="VireoRuvozov.Border" version="2" id="1" xmlns:vos="...">
//     <LeftLineStyle>Dashed</LeftLineStyle>          a string (enum tags are strings)
//     <Name nil="true"/>                             a NULL string, object or VARIANT object
//     <Text enc="escaped">a\x1;b\\c</Text>          a string with characters that XML cannot hold
//     <Password>1:0Q2ybs...</Password>               a scrambled string (WriteEncryptedString)
//     <Width>120</Width> <Ratio>0.25</Ratio> <Visible>true</Visible>
//     <Tag vt="3">5</Tag>                            a VARIANT: its type, then its value
//     <Border type="VireoRuvozov.Border" version="2" id="2">...</Border>   a child object
//     <Link ref="2"/>                                the same object written before
//     <Items><Item>..</Item></Items>                 containers and map items: plain elements
//   </Root>
// Every object element carries the class name and version that the object answers, which is
// what the reader needs to create it again, and an id, so that an object reached twice is
// written once and read back as one object. An object that contains itself cannot be written.
//
// The reader reports an object's own element to its handler with a NULL name and every element
// below by its path ("Items/Item"); it picks the value callback by the kind that StartElement
// answers, delivers scrambled strings (kind 9) unscrambled through StringValue, does not
// descend into elements answered S_FALSE, descends into elements that carry no value (kind 0, or a
// string kind on an element that holds elements), creates each child object through the
// object factory and loads it before handing it over with ObjectValue, and, among the children
// of one element, delivers the first element of each pair of SaxSetElementPairs before the
// second, whatever the document's order. Objects are created through the factory handed to the load, else the context's, and,
// when that answers CLASS_E_CLASSNOTAVAILABLE, through the ProgID factory of persistcontext.h
// (classes of the model's prefix only).
//
// A "ref" refers to an object whose element stands before it. The nesting limit counts a
// reference as the object it refers to with all it holds, and an object as two levels more than
// its element: a text whose objects would so nest deeper than 256 levels is refused with
// XML_E_TOO_DEEP before any handler is called. A VARIANT of a type or value that the DOM form
// cannot carry (VT_INT, VT_UINT, VT_ERROR, a date without calendar form, a string with a code
// point that is no character) is refused by reader and writer with the DOM save's code.
//
// Malformed XML answers the parser's XML_E_* code (xmldom.h), text that is no value of its kind
// SAX_E_BADVALUE, and so on below; every failure sets error information that says where.
#pragma once

#include "persist.h"
#include "platform/types.h"

// The text of what our writer wrote.
PLATFORM_INTERFACE_IID(ISAXXmlDocument, "4BF478FB-0210-43FD-91D4-B15A3F066F65");
struct ISAXXmlDocument : IUnknown {
    // The document: E_UNEXPECTED until one root element has been written and closed, or the
    // failure that ended the writing.
    STDMETHOD(GetXml)(BSTR* xml) PURE;

protected:
    ~ISAXXmlDocument() = default;
};

#define SAX_E_BADVALUE MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x0F01)      // text that is no value of its kind
#define SAX_E_NOTYPE MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x0F02)        // an object without class name
#define SAX_E_BADREFERENCE MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x0F03)  // "ref" to no object read before; "id" twice
#define SAX_E_CYCLE MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x0F04)         // an object inside itself
#define SAX_E_BADKIND MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x0F05)       // a handler answered an unknown kind

// A new writer (its XmlWriter face; ISAXXmlDocument answers the text).
STDAPI SaxCreateXmlWriter(XmlWriter** writer);
// A new, empty namespace sink.
STDAPI SaxCreateNamespaceSink(NamespaceSink** sink);

// Writes object (its IVOXmlSerialize) as a document whose root element is rootName (NULL:
// "Object"); context is handed to the object's Serialize and may be NULL.
STDAPI SaxSaveObject(IUnknown* object, LPCOLESTR rootName, PersistenceContext* context, BSTR* xml);

// Creates the object that the root element names and loads it from xml; answers riid.
STDAPI SaxLoadObject(LPCOLESTR xml, PersistenceContext* context, PersistObjectFactory* factory, REFIID riid,
                     void** object);

// Loads xml into an existing object (its IVOSAXEventHandler); the root's class is not checked.
STDAPI SaxLoadObjectInto(LPCOLESTR xml, IUnknown* object, PersistenceContext* context, PersistObjectFactory* factory);

// A pair of element names: among the children of one element, the reader hands over the first
// element named first before the first named second, wherever it stands.
struct SaxElementPair {
    LPCOLESTR first;
    LPCOLESTR second;
};
// The pairs that the reader orders, for every load from then on (the default is the model's:
// an area's "AreaPairType" before its "AreaType", a formula's "ID" before its "Value"); 0
// pairs: the document's order. Answers E_INVALIDARG for an empty name.
STDAPI SaxSetElementPairs(const SaxElementPair* pairs, ULONG count);
// The default pairs (static; the caller does not free them).
STDAPI SaxDefaultElementPairs(const SaxElementPair** pairs, ULONG* count);

// The key that scrambles the strings of WriteEncryptedString (a setting: NULL or 0 bytes go
// back to the built-in key). Writer and reader must use the same key. At most 256 bytes.
STDAPI SaxSetScrambleKey(const BYTE* key, ULONG size);

// The scrambled form of a string and back, as the writer and reader use them. The reverse
// answers SAX_E_BADVALUE for a text that is no scrambled form.
STDAPI SaxScrambleString(LPCOLESTR text, UINT length, BSTR* scrambled);
STDAPI SaxUnscrambleString(LPCOLESTR scrambled, BSTR* text);
