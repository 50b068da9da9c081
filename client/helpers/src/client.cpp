/*
 * Saves model objects as XML text and loads them back, on one path through a DOM document and on
 * another through the SAX functions. A DOM load parses the whole text before the object sees its
 * root element, and the SAX load falls back on the same parser to explain a text that holds a NUL.
 * Both loads take an object factory; the one made here fills a table of type names once, before it
 * is handed out, and only reads it afterwards. Around these stand helpers that register the
 * modules, indent and count XML, move text between files and wide strings, and read the thread's
 * last error.
 */
#include "client.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "parse_error_info.h"
#include "persist/internal/sax_load_counted.h"
#include "persist/persistcontext.h"
#include "persist/saxpersist.h"
#include "platform/com.h"
#include "platform/errorinfo.h"
#include "platform/loader.h"
#include "platform/oleauto.h"
#include "platform/typelib.h"

namespace tabulon_client {

// The first call measures and the second converts. The length -1 makes both count the terminator,
// so "abc" measures 4 and the result gets 3 characters. NULL and a failed conversion give an empty
// string.
std::string Narrow(const wchar_t* s) {
    if (!s) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, s, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n - 1 : 0), '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, s, -1, out.data(), n, nullptr, nullptr);
    return out;
}

// Converts by length rather than up to a terminator, so a NUL inside the bytes stays in the
// result. Empty input returns early, because MultiByteToWideChar takes a length of 0 as an error.
std::wstring Widen(const std::string& s) {
    if (s.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), INT(s.size()), nullptr, 0);
    std::wstring out(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s.data(), INT(s.size()), out.data(), n);
    return out;
}

// The directory of the running program with a slash at its end, as CallEach needs it to append a
// file name. When the link cannot be read, the current directory stands in.
std::string ProgramDir() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("./") : exe.parent_path().string() + "/";
}

namespace {

// Calls one exported function in each of the modules, in the order of kModuleFiles. The first
// failure ends the walk and is the answer; modules before it keep what their function did. dir is
// put before the file name as it is, so it has to end with a slash.
HRESULT CallEach(const std::string& dir, const char* entry) {
    for (const char* file : kModuleFiles) {
        std::wstring path = Widen(dir + file);
        HMODULE module = LoadLibraryW(path.c_str());
        if (!module) return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
        auto fn = reinterpret_cast<LPFNREGISTERSERVER>(GetProcAddress(module, entry));
        HRESULT hr = fn ? fn() : HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
        // The module is released before hr is looked at, so that a failed call does not leave it
        // loaded.
        FreeLibrary(module);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

// The type libraries whose coclasses the factory knows.
const GUID* const kLibraries[] = {&LIBID_VireoRuvozovReportDefModelLib, &LIBID_VireoRuvozovDataDefModelLib,
                                  &LIBID_VireoRuvozovCubeDefModelLib, &LIBID_VireoRuvozovCommonObjModelLib};

// Type names and their classes, found by a view of the name: an open-addressed table of row
// numbers over the length and the last four characters (the names share their prefix), each
// candidate compared in full. One hash and one comparison per object loaded.
class ClassNames {
public:
    // A name already present keeps its class unless replace is set.
    void Put(std::wstring name, const CLSID& clsid, bool replace) {
        // Looking the name up first keeps names unique in m_rows, which Place relies on, since it
        // does not compare names.
        if (const size_t r = RowOf(name); r != kNone) {
            if (replace) m_rows[r].clsid = clsid;
            return;
        }
        m_rows.push_back(Row{std::move(name), clsid});
        // At most half of the slots are in use, so a probe always meets a free slot and ends. The
        // first row makes 64 slots; row 33 (66 > 64) doubles them to 128. The size stays a power
        // of two, which the masks in RowOf and Place need, and a new size means that every row is
        // placed again.
        if (m_rows.size() * 2 > m_slots.size()) {
            m_slots.assign(m_slots.empty() ? 64 : m_slots.size() * 2, 0);
            for (size_t r = 0; r < m_rows.size(); ++r) Place(r);
        } else {
            Place(m_rows.size() - 1);
        }
    }

    // Reads name up to its terminator, so it must not be NULL. The pointer returned leads into
    // m_rows and lasts until the next Put adds a row.
    const CLSID* Find(const wchar_t* name) const {
        const size_t r = RowOf(name);
        return r != kNone ? &m_rows[r].clsid : nullptr;
    }
    // By the BSTR's own length, without a walk to its end: a row found so has no NUL, so the
    // text ends there as well. NULL does not mean the name is unknown: Find tells then.
    const CLSID* FindWhole(BSTR name) const {
        const size_t r = RowOf(std::wstring_view(name, SysStringLen(name)));
        return r != kNone ? &m_rows[r].clsid : nullptr;
    }

private:
    struct Row {
        std::wstring name;
        CLSID clsid;
    };

    // Names with the same length and the same last four characters share a hash and are told apart
    // by RowOf's full comparison.
    static size_t Hash(std::wstring_view name) noexcept {
        uint64_t h = name.size() * 0x9E3779B97F4A7C15ull;
        if (name.size() >= 4) {
            uint64_t tail[2];
            // Four characters have to fill the two 64-bit words exactly, which holds where wchar_t
            // has four bytes.
            static_assert(sizeof tail == 4 * sizeof(wchar_t));
            std::memcpy(tail, name.data() + name.size() - 4, sizeof tail);
            h = (h ^ tail[0]) * 0x9E3779B97F4A7C15ull;
            h = (h ^ tail[1]) * 0x9E3779B97F4A7C15ull;
        } else {
            // A name shorter than four characters has no full tail to copy, so it is hashed
            // character by character.
            for (wchar_t c : name) h = (h ^ uint32_t(c)) * 0x9E3779B97F4A7C15ull;
        }
        // The masks keep only low bits; the shift brings high bits of the product down into them.
        return size_t(h ^ (h >> 29));
    }

    static constexpr size_t kNone = size_t(-1);

    // Linear probing from the hashed slot: a free slot proves the name absent. That holds because
    // rows are never removed, which would leave gaps in a chain.
    size_t RowOf(std::wstring_view name) const {
        // Before the first Put there are no slots, and size() - 1 would be no usable mask.
        if (m_slots.empty()) return kNone;
        const size_t mask = m_slots.size() - 1;
        for (size_t i = Hash(name) & mask; m_slots[i]; i = (i + 1) & mask) {
            const size_t r = m_slots[i] - 1;
            const std::wstring& row = m_rows[r].name;
            if (row.size() == name.size() && std::wmemcmp(row.data(), name.data(), name.size()) == 0) return r;
        }
        return kNone;
    }

    // Puts row r into the first free slot from its hash on. The row must be in m_rows already and
    // must not have a slot yet.
    void Place(size_t r) {
        const size_t mask = m_slots.size() - 1;
        size_t i = Hash(m_rows[r].name) & mask;
        while (m_slots[i]) i = (i + 1) & mask;
        m_slots[i] = uint32_t(r + 1);
    }

    std::vector<Row> m_rows;
    std::vector<uint32_t> m_slots;  // row numbers plus one; 0 is free
};

class ClassFactory final : public PersistObjectFactory {
public:
    HRESULT Init(const std::vector<NamedClass>& more) {
        // Only names with the model's prefix are looked up, so a name without it stays out and
        // the lookup alone decides.
        for (const NamedClass& c : more)
            if (c.typeName && HasClassPrefix(c.typeName)) m_classes.Put(c.typeName, c.clsid, true);
        // The fallback by ProgID is required, so its failure fails Init, while a type library that
        // does not load only leaves its names out of the table.
        HRESULT hr = CreatePersistObjectFactory(nullptr, &m_progIds);
        if (FAILED(hr)) return hr;
        for (const GUID* libid : kLibraries) {
            CComPtr<ITypeLib> lib;
            if (FAILED(LoadRegTypeLib(*libid, 1, 0, 0, &lib))) continue;  // a library not registered: no names
            for (UINT i = 0, n = lib->GetTypeInfoCount(); i < n; ++i) {
                TYPEKIND kind{};
                if (FAILED(lib->GetTypeInfoType(i, &kind)) || kind != TKIND_COCLASS) continue;
                CComPtr<ITypeInfo> info;
                CComBSTR name;
                TYPEATTR* attr = nullptr;
                // GetTypeAttr comes last in the chain, so a continue never leaves a TYPEATTR to be
                // released.
                if (FAILED(lib->GetDocumentation(INT(i), &name, nullptr, nullptr, nullptr)) || !name ||
                    FAILED(lib->GetTypeInfo(i, &info)) || FAILED(info->GetTypeAttr(&attr)))
                    continue;
                // The libraries hold bare coclass names, and the prefix makes them the type names
                // that a saved text uses. Without replace, a class the caller gave in more keeps
                // its place, as it was put in first.
                m_classes.Put(std::wstring(kPersistDefaultClassPrefix) + static_cast<const wchar_t*>(name), attr->guid, false);
                // The attributes can go now, because Put copied the GUID into its row.
                info->ReleaseTypeAttr(attr);
            }
        }
        return S_OK;
    }

    STDMETHOD(QueryInterface)(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_PersistObjectFactory) {
            *out = static_cast<PersistObjectFactory*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++m_refs; }
    STDMETHOD_(ULONG, Release)() override {
        // The count is kept in a local, since no member may be read once the object has deleted
        // itself.
        ULONG n = --m_refs;
        if (n == 0) delete this;
        return n;
    }

    STDMETHOD(CreateObject)(BSTR typeName, BSTR version, REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // The type libraries name every class of the model: no registry lookup of a ProgID (two,
        // for a versioned one) for each object loaded.
        if (typeName) {
            const CLSID* clsid = m_classes.FindWhole(typeName);
            // A BSTR with a NUL inside matches no row by its full length; Find then tries the part
            // before the NUL.
            if (!clsid) clsid = m_classes.Find(typeName);
            if (clsid)
                return CoCreateInstance(*clsid, nullptr, CLSCTX_INPROC_SERVER, riid, out);
        }
        // A NULL or unknown name goes on to the ProgID factory. Only there does version count; a
        // class from the table is created without it.
        return m_progIds->CreateObject(typeName, version, riid, out);
    }

private:
    static bool HasClassPrefix(const wchar_t* name) {
        return std::wcsncmp(name, kPersistDefaultClassPrefix, std::size(kPersistDefaultClassPrefix) - 1) == 0;
    }

    // Private, so that the object can end only through Release.
    ~ClassFactory() = default;
    // Starts at 1: the creator holds the first reference, which CreateClassFactory passes to its
    // caller.
    std::atomic<ULONG> m_refs{1};
    CComPtr<PersistObjectFactory> m_progIds;
    ClassNames m_classes;
};

HRESULT NewDocument(IXMLDOMDocument** document) { return CreateXmlDocument(document); }

// A malformed text can leave loadXML with a success code and only ok false, so both are checked.
// The document stays with the caller even then, and its parse error is read from it.
HRESULT ParseXml(const std::wstring& xml, IXMLDOMDocument** document, XmlParseFailure* failure = nullptr) {
    HRESULT hr = NewDocument(document);
    if (FAILED(hr)) return hr;
    VARIANT_BOOL ok = VARIANT_FALSE;
    // The BSTR is made by length, so that a NUL inside the text reaches the parser instead of
    // cutting the text short.
    hr = (*document)->loadXML(CComBSTR(int(xml.size()), xml.data()), &ok);
    if (FAILED(hr)) return hr;
    return ok == VARIANT_TRUE ? S_OK : ReportParseError(*document, failure);
}

}  // namespace

HRESULT RegisterModules(const std::string& dir) { return CallEach(dir, "DllRegisterServer"); }
HRESULT UnregisterModules(const std::string& dir) { return CallEach(dir, "DllUnregisterServer"); }

HRESULT CreateClassFactory(PersistObjectFactory** factory, const std::vector<NamedClass>& more) {
    if (!factory) return E_POINTER;
    *factory = nullptr;
    ClassFactory* f = new (std::nothrow) ClassFactory;
    if (!f) return E_OUTOFMEMORY;
    HRESULT hr = f->Init(more);
    if (FAILED(hr)) {
        // Drops the only reference, which deletes the half-initialised factory; *factory stays
        // NULL.
        f->Release();
        return hr;
    }
    *factory = f;
    return S_OK;
}

// Builds a document with a root element of the given name, lets the object write itself into that
// root and then takes the text of the whole document. *xml is changed only on success.
HRESULT DomSave(IUnknown* object, const wchar_t* rootName, std::wstring* xml, ULONG flags) {
    if (!object || !rootName || !xml) return E_POINTER;
    CComQIPtr<ISPersistXml> persist(object);
    if (!persist) return E_NOINTERFACE;
    CComPtr<IXMLDOMDocument> document;
    HRESULT hr = NewDocument(&document);
    if (FAILED(hr)) return hr;
    CComPtr<IXMLDOMElement> root;
    hr = document->createElement(CComBSTR(rootName), &root);
    if (FAILED(hr)) return hr;
    hr = document->putref_documentElement(root);
    if (FAILED(hr)) return hr;
    // The model writes "xsi:type" and "xsi:nil" without declaring the prefix: binding it is the
    // business of the document that holds the elements.
    hr = root->setAttribute(CComBSTR(L"xmlns:xsi"), CComVariant(kXsiNamespace));
    if (FAILED(hr)) return hr;
    CComBSTR className;
    // An object that gives no class name is saved without xsi:type; that is no failure.
    if (SUCCEEDED(persist->GetClassName(&className)) && className) {
        hr = root->setAttribute(CComBSTR(L"xsi:type"), CComVariant(className));
        if (FAILED(hr)) return hr;
    }
    CComPtr<PersistenceContext> context;
    hr = CreatePersistenceContext(flags, nullptr, &context);
    if (FAILED(hr)) return hr;
    hr = persist->Save(root, FALSE, context);
    if (FAILED(hr)) return hr;
    CComBSTR text;
    hr = document->get_xml(&text);
    if (FAILED(hr)) return hr;
    // An empty text can be a NULL BSTR, and assign needs a pointer even for length 0.
    xml->assign(text ? static_cast<const wchar_t*>(text) : L"", text.Length());
    return S_OK;
}

// A text that does not parse fails before the object's Load is called, so the object is unchanged
// then. The failure details are filled for parse errors only.
HRESULT DomLoad(IUnknown* object, const std::wstring& xml, PersistObjectFactory* factory, XmlParseFailure* failure) {
    if (!object) return E_POINTER;
    CComQIPtr<ISPersistXml> persist(object);
    if (!persist) return E_NOINTERFACE;
    CComPtr<IXMLDOMDocument> document;
    HRESULT hr = ParseXml(xml, &document, failure);
    if (FAILED(hr)) return hr;
    CComPtr<IXMLDOMElement> root;
    hr = document->get_documentElement(&root);
    if (FAILED(hr)) return hr;
    CComPtr<PersistenceContext> context;
    hr = CreatePersistenceContext(0, factory, &context);
    if (FAILED(hr)) return hr;
    return persist->Load(root, context);
}

HRESULT SaxSave(IUnknown* object, std::wstring* xml) {
    if (!xml) return E_POINTER;
    BSTR text = nullptr;
    HRESULT hr = SaxSaveObject(object, nullptr, nullptr, &text);
    if (FAILED(hr)) return hr;
    CComBSTR owned;
    // Attach takes over the BSTR without copying it, so it is freed when owned goes out of scope.
    owned.Attach(text);
    xml->assign(owned ? static_cast<const wchar_t*>(owned) : L"", owned.Length());
    return S_OK;
}

HRESULT SaxLoad(const std::wstring& xml, IUnknown* object, PersistObjectFactory* factory) {
    const HRESULT loaded = SaxLoadObjectIntoCounted(xml.c_str(), xml.size(), object, nullptr, factory);
    // A NUL inside the text is refused as the parser refuses it. The reader refuses such a text
    // too (a NUL is no character of XML) before any handler sees it, so that the text is searched
    // only when the load fails.
    if (SUCCEEDED(loaded) || xml.find(L'\0') == std::wstring::npos) return loaded;
    // Drops the error information of the reader, so that what remains afterwards comes from the
    // parser alone.
    SetErrorInfo(0, nullptr);
    CComPtr<IXMLDOMDocument> document;
    HRESULT hr = ParseXml(xml, &document);
    // Should the parser accept the text after all, the load is still refused.
    return FAILED(hr) ? hr : XML_E_INVALID_CHARACTER;
}

namespace {

// Puts a line break and the indentation of its depth before every child element of an element
// that holds elements only.
HRESULT Indent(IXMLDOMDocument* document, IXMLDOMNode* node, int depth) {
    // The children are collected first, because removing a node cuts the sibling links that the
    // walk follows.
    std::vector<CComPtr<IXMLDOMNode>> children;
    bool elementsOnly = true;
    CComPtr<IXMLDOMNode> child;
    node->get_firstChild(&child);
    while (child) {
        DOMNodeType type = NODE_INVALID;
        child->get_nodeType(&type);
        if (type != NODE_ELEMENT) elementsOnly = false;
        children.push_back(child);
        CComPtr<IXMLDOMNode> next;
        child->get_nextSibling(&next);
        child = next;
    }
    // Mixed content returns here, before the recursion, so the whole subtree stays as it was:
    // white space added next to text would change the content.
    if (children.empty() || !elementsOnly) return S_OK;
    for (auto& c : children) {
        HRESULT hr = node->removeChild(c, nullptr);
        if (FAILED(hr)) return hr;
    }
    // Two spaces for each level: depth 0 puts "\n" and two spaces before each child of the root,
    // and a bare "\n" before the root's end tag.
    auto appendText = [&](int level) {
        CComPtr<IXMLDOMText> text;
        HRESULT hr = document->createTextNode(CComBSTR((L"\n" + std::wstring(size_t(level) * 2, L' ')).c_str()), &text);
        return SUCCEEDED(hr) ? node->appendChild(text, nullptr) : hr;
    };
    for (auto& c : children) {
        HRESULT hr = appendText(depth + 1);
        if (SUCCEEDED(hr)) hr = node->appendChild(c, nullptr);
        if (SUCCEEDED(hr)) hr = Indent(document, c, depth + 1);
        if (FAILED(hr)) return hr;
    }
    return appendText(depth);
}

}  // namespace

HRESULT IndentXml(const std::wstring& xml, std::wstring* indented) {
    if (!indented) return E_POINTER;
    CComPtr<IXMLDOMDocument> document;
    HRESULT hr = ParseXml(xml, &document);
    if (FAILED(hr)) return hr;
    CComPtr<IXMLDOMElement> root;
    hr = document->get_documentElement(&root);
    if (FAILED(hr)) return hr;
    hr = Indent(document, root, 0);
    if (FAILED(hr)) return hr;
    CComBSTR text;
    // The text of the root element, not of the document, so the declaration written below is the
    // only one. Anything outside the root, such as a comment before it, is left out.
    hr = root->get_xml(&text);
    if (FAILED(hr)) return hr;
    indented->assign(L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    indented->append(text ? static_cast<const wchar_t*>(text) : L"", text.Length());
    indented->append(L"\n");
    return S_OK;
}

// Reads in blocks of 65536 bytes and converts only when all of them are in, so that no UTF-8
// sequence is split between blocks. *text is changed only on success.
bool ReadTextFile(const std::string& path, std::wstring* text, std::string* why) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        if (why) *why = std::strerror(errno);
        return false;
    }
    std::string bytes;
    char buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    bool ok = !std::ferror(f);
    if (!ok && why) *why = std::strerror(errno);  // "Is a directory" for a folder
    std::fclose(f);
    if (ok) *text = Widen(bytes);
    return ok;
}

bool WriteTextFile(const std::string& path, const std::wstring& text, std::string* why) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        if (why) *why = std::strerror(errno);
        return false;
    }
    std::string bytes = Narrow(text);
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (!ok && why) *why = std::strerror(errno);
    // Buffered bytes may be written only at the close, so a full disk can show up here first. An
    // earlier reason in why is kept.
    if (std::fclose(f) != 0) {
        if (ok && why) *why = std::strerror(errno);
        ok = false;
    }
    return ok;
}

// Counts start tags, including empty elements, by the character after "<": "<a><b/></a>" gives 2.
// The bound i + 1 < size also holds for an empty text, where size - 1 would wrap.
size_t CountElements(const std::wstring& xml) {
    size_t n = 0;
    for (size_t i = 0; i + 1 < xml.size(); ++i)
        if (xml[i] == L'<' && xml[i + 1] != L'/' && xml[i + 1] != L'?' && xml[i + 1] != L'!') ++n;
    return n;
}

// GetErrorInfo takes the error object away from the thread, so a second call returns an empty
// string.
std::string LastErrorText() {
    CComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) != S_OK || !info) return {};
    CComBSTR description;
    info->GetDescription(&description);
    return Narrow(description);
}

}  // namespace tabulon_client
