// What a client of the report definition model needs around the model itself: registering the
// module and its sibling libraries, an object factory for loading, both persistence paths over
// XML text, and text files. Shared by the main example, the end-to-end tests and the benchmark.
#pragma once

#include <string>
#include <vector>

#include "atl/atl.h"
#include "persist.h"
#include "platform/xmldom.h"
#include "tabulon.h"

namespace tabulon_client {

using ATL::CComBSTR;
using ATL::CComPtr;
using ATL::CComQIPtr;
using ATL::CComVariant;

std::string Narrow(const wchar_t* s);
inline std::string Narrow(const std::wstring& s) { return Narrow(s.c_str()); }
std::wstring Widen(const std::string& s);

// The folder of the running program, with a trailing '/'.
std::string ProgramDir();

// The model's module and its sibling libraries, as files of one folder.
inline constexpr const char* kModuleFiles[] = {"tabulon.so", "kodatadefmodel.so", "kocubedefmodel.so",
                                               "commonobjmodel.so"};

// Loads each module of dir and calls its DllRegisterServer (or DllUnregisterServer); answers the
// first failure. Registration goes to the registry that TABULON_REGISTRY names.
HRESULT RegisterModules(const std::string& dir);
HRESULT UnregisterModules(const std::string& dir);

// A factory that creates a class by its XML type name: the coclass of that name in the
// registered type libraries of the model and its siblings (several classes register no ProgID)
// or among the further classes given, else the class of a registered ProgID. Only type names
// with the model's prefix are created.
struct NamedClass {
    const wchar_t* typeName;
    CLSID clsid;
};
HRESULT CreateClassFactory(PersistObjectFactory** factory, const std::vector<NamedClass>& more = {});

// ---- DOM path: the object saved into (loaded from) the root element of an XML document.
// The root element is named rootName, declares the "xsi" prefix (kXsiNamespace) and carries the
// object's class name as "xsi:type".
inline constexpr const wchar_t* kXsiNamespace = L"http://www.w3.org/2001/XMLSchema-instance";
HRESULT DomSave(IUnknown* object, const wchar_t* rootName, std::wstring* xml, ULONG flags = 0);
// Where and why a text did not parse (line and column 1-based).
struct XmlParseFailure {
    LONG line = 0;
    LONG column = 0;
    std::string reason;
};
// Parses xml (malformed text answers the parser's XML_E_* code, and fills failure when given)
// and loads the object from its root element through a context with factory. Texts without the
// "xsi" declaration (stored files have none) load the same.
HRESULT DomLoad(IUnknown* object, const std::wstring& xml, PersistObjectFactory* factory,
                XmlParseFailure* failure = nullptr);

// ---- SAX path: the caller's writer and reader of persist/saxpersist.h.
HRESULT SaxSave(IUnknown* object, std::wstring* xml);
HRESULT SaxLoad(const std::wstring& xml, IUnknown* object, PersistObjectFactory* factory);

// The same text laid out one element a line, indented by depth (for files a person reads);
// whitespace between elements is dropped again when the text is loaded.
HRESULT IndentXml(const std::wstring& xml, std::wstring* indented);

// UTF-8 text files; why, when given, receives the system's reason of a failure.
bool ReadTextFile(const std::string& path, std::wstring* text, std::string* why = nullptr);
bool WriteTextFile(const std::string& path, const std::wstring& text, std::string* why = nullptr);

// The number of elements in an XML text.
size_t CountElements(const std::wstring& xml);

// The description of the thread's error information, if any.
std::string LastErrorText();

}  // namespace tabulon_client
