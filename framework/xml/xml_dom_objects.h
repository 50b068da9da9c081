// DOM persistence of child objects. An object is written into an element that names its class
// ("xsi:type", the class's ISPersistXml::GetClassName), carries its id in the caller's context
// ("id") and either its content or, under PersistFlagContentReference, a reference to content
// written before ("content-id"). Reading finds the object by id or content id in the context, or
// creates the class named by "xsi:type" and loads it.
//
// Creation asks the context's factory first. Without a factory, or when it cannot create the
// class, only classes of the model are created, and only in-process: the type name must begin
// with "VireoRuvozov." and hold nothing but letters, digits, points and underscores. Then the
// versioned ProgID ("<type name>.<version>") is tried, the plain ProgID, and last the module's
// own classes through the lookup that the module frame installs (SetXmlClassLookup).
//
// Objects still being loaded are never handed out by id or content id, and objects still being
// saved are not saved again inside themselves: a document cannot make an object hold itself.
// An object found by id or content id counts, where it is found, the element levels that it and
// all it holds span, toward the limit of the text's nesting (XML_E_TOO_DEEP beyond), so that no
// load builds a graph deeper than a text may be.
#pragma once

#include "xml_dom_values.h"

namespace _xml_util {

// The class of a model's type name ("VireoRuvozov.Border"), from the module's object map.
// Answers false for a name that is no class of the module.
using XmlClassLookup = bool (*)(const wchar_t* typeName, CLSID* clsid);
// Installs the lookup (NULL removes it) and answers the one before.
XmlClassLookup SetXmlClassLookup(XmlClassLookup lookup) noexcept;

// The IID for which a factory's ISupportErrorInfo is asked before its error information is taken.
inline constexpr IID kFactoryErrorInfoIid = make_guid("FBCC73B4-B3F6-11D4-9E2E-00902741EE80");

// Writes the object into element: "xsi:type", "id", then "content-id" or the object's own Save.
// A NULL object or element writes nothing.
void WriteObjectElement(IXMLDOMElement* element, ISPersistXml* object, PersistenceContext* context);
// The object of element (found or created and loaded), or NULL when it has no "xsi:type".
ATL::CComPtr<ISPersistXml> ReadObjectElement(IXMLDOMElement* element, PersistenceContext* context);

// A new child name holding the object (the object asked for ISPersistXml; one without counts as
// NULL). A NULL object gives an empty element, or none under PersistFlagOmitEmpty.
void WriteObjectChild(IXMLDOMNode* parent, const wchar_t* name, IUnknown* object, PersistenceContext* context);
// The object of child name, or NULL when the child is missing.
ATL::CComPtr<ISPersistXml> ReadObjectChild(IXMLDOMNode* parent, const wchar_t* name, PersistenceContext* context);

// An object member: released first, then the object of child name asked for I, so that a missing
// child or an object of another kind leaves the member NULL.
template <class I>
void ReadObjectMember(IXMLDOMNode* parent, const wchar_t* name, PersistenceContext* context,
                      ATL::CComPtr<I>& member) {
    member.Release();
    ATL::CComPtr<ISPersistXml> object = ReadObjectChild(parent, name, context);
    if (object && FAILED(object->QueryInterface(::uuidof<I>(), reinterpret_cast<void**>(&member))))
        member.Release();
}

// Marks an object (by COM identity) as being loaded or saved on this thread while the guard
// lives; ISPersistXml::Load and Save of every class hold one, and so do the readers above.
class CXmlObjectInProgress {
public:
    enum Kind { Loading, Saving };
    CXmlObjectInProgress(IUnknown* object, Kind kind);
    // For a caller that found the object's identity (IdentityOf) already.
    CXmlObjectInProgress(IUnknown* object, IUnknown* identity, Kind kind);
    CXmlObjectInProgress(const CXmlObjectInProgress&) = delete;
    CXmlObjectInProgress& operator=(const CXmlObjectInProgress&) = delete;
    ~CXmlObjectInProgress();

    static bool IsInProgress(IUnknown* object, Kind kind);
    // The COM identity of object (NULL for none), only to be compared while the caller holds it.
    static IUnknown* IdentityOf(IUnknown* object);
    static bool IsIdentityInProgress(IUnknown* identity, Kind kind);

private:
    void Enter(IUnknown* object, IUnknown* identity);

    IUnknown* identity_ = nullptr;
    Kind kind_;
    void* records_ = nullptr;  // the thread's records, found once (set with identity_)
};

// Creates the class of a type name: the factory first, then the model's own means (above).
ATL::CComPtr<ISPersistXml> CreatePersistXmlObject(PersistObjectFactory* factory, BSTR typeName, BSTR version);
// The model's own means alone, for the interface iid.
ATL::CComPtr<IUnknown> CreateObjectByProgID(BSTR typeName, BSTR version, REFIID iid);

}  // namespace _xml_util
