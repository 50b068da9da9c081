#include "xml_dom_objects.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "persist/context_version.h"
#include "platform/com.h"
#include "platform/internal/pointer_table.h"
#include "platform/internal/xmldom_direct.h"
#include "xml_dom_append.h"

namespace _xml_util {

using ATL::CComBSTR;
using ATL::CComPtr;
using ATL::CComVariant;

namespace {

std::atomic<XmlClassLookup> g_classLookup{nullptr};

// The objects whose Load or Save runs on this thread, innermost last, with the pointer each was
// named by: the object's own Load or Save names it by the same pointer as the reader or writer
// around it, and is known without a query then.
struct InProgress {
    IUnknown* identity;
    CXmlObjectInProgress::Kind kind;
    IUnknown* given;
};

// The nesting of the objects that a load reads. An object found by id or content id stands where
// it is referred to with everything it holds, as a save writes it out again: the element levels
// it spans count toward the limit of the text's nesting, so that no load builds a graph deeper
// than its texts can be (a chain of any length from flat text otherwise).
struct LoadNesting {
    struct Frame {
        LONG level;  // of the object's element
        LONG reach;  // the deepest level that the object and what it holds reach
        // The context of the object's load as QueryPersistenceContext and the version state
        // answered it, held by the outermost read of that context: those the object holds ask
        // no more.
        PersistenceContext* context;
        PersistenceContext* pc;
        PersistenceContextVersionState* state;
        PersistObjectFactory* factory;  // the context's, asked once as well
    };
    std::vector<Frame> frames;  // objects being read by ReadObjectElement
    // The levels spanned by each object read completely. Only an object recorded under an id can
    // be found again, and the context answers the newest object of an id (its content under the
    // same id): those of one context are kept by id, a number each, far less than a table of
    // identities; objects of other contexts, or ids far beyond those seen, by identity.
    PersistenceContext* idContext = nullptr;
    std::vector<uint16_t> byId;  // 0: none recorded
    platform::internal::PointerTable<IUnknown*, LONG> heights;

    void Record(PersistenceContext* context, LONG id, IUnknown* object, LONG height);
    LONG Height(PersistenceContext* context, LONG id, IUnknown* found) const;
    void Clear() {
        idContext = nullptr;
        std::vector<uint16_t>().swap(byId);
        heights.clear();
    }
};


LONG ElementLevel(IXMLDOMNode* node) {
    LONG level = 0;
    if (node && XmlDomElementLevel(node, &level) == S_OK) return level;
    CComPtr<IXMLDOMNode> at(node);
    while (at) {
        DOMNodeType type = NODE_INVALID;
        if (SUCCEEDED(at->get_nodeType(&type)) && type == NODE_ELEMENT) ++level;
        CComPtr<IXMLDOMNode> up;
        if (FAILED(at->get_parentNode(&up))) break;
        at = up;
    }
    return level;
}

void Reach(LoadNesting& nesting, LONG level) {
    // The parser's refusal of a text nested too deep (a load sets no error information).
    if (level > kXmlDefaultMaxElementDepth) _com_issue_error(XML_E_TOO_DEEP);
    if (!nesting.frames.empty()) nesting.frames.back().reach = std::max(nesting.frames.back().reach, level);
}

void LoadNesting::Record(PersistenceContext* context, LONG id, IUnknown* object, LONG height) {
    // Ids are numbered densely from 1: one far beyond the others (a hostile text's) takes the table.
    const bool dense = id > 0 && size_t(id) <= 2 * byId.size() + 4096;
    if (context && dense && height > 0 && height <= 0xFFFF && (!idContext || idContext == context)) {
        if (size_t(id) >= byId.size()) byId.resize(size_t(id) + 1);
        idContext = context;
        byId[size_t(id)] = uint16_t(height);
        return;
    }
    if (IUnknown* identity = CXmlObjectInProgress::IdentityOf(object)) heights.set(identity, height);
}

LONG LoadNesting::Height(PersistenceContext* context, LONG id, IUnknown* found) const {
    if (context && context == idContext && id > 0 && size_t(id) < byId.size() && byId[size_t(id)])
        return byId[size_t(id)];
    const LONG* known = heights.find(CXmlObjectInProgress::IdentityOf(found));
    return known ? *known : 1;
}

// An object found at element under id (or content id) in context: it reaches as far below it
// as it spans.
void ReachFound(LoadNesting& nesting, IXMLDOMElement* element, PersistenceContext* context, LONG id, IUnknown* found) {
    Reach(nesting, ElementLevel(element) - 1 + nesting.Height(context, id, found));
}

// The frame of an object being read; its height is kept when it was read completely.
class NestingFrame {
public:
    NestingFrame(LoadNesting& nesting, IXMLDOMElement* element, IUnknown* object, PersistenceContext* context,
                 LONG id, PersistenceContext* pc, PersistenceContextVersionState* state, PersistObjectFactory* factory)
        : nesting_(nesting), object_(object), context_(context), id_(id) {
        const LONG level = ElementLevel(element);
        // Its members one level down, those of what a member creates on first use (a document's
        // identifier bag, made by a comparison) one more: what a save may write.
        nesting.frames.push_back({level, level + 2, context, pc, state, factory});
    }
    NestingFrame(const NestingFrame&) = delete;
    NestingFrame& operator=(const NestingFrame&) = delete;
    ~NestingFrame() {
        LoadNesting& nesting = nesting_;
        const LoadNesting::Frame frame = nesting.frames.back();
        nesting.frames.pop_back();
        if (!nesting.frames.empty()) nesting.frames.back().reach = std::max(nesting.frames.back().reach, frame.reach);
        if (done_ && object_) {
            try {
                nesting.Record(context_, id_, object_, frame.reach - frame.level + 1);
            } catch (const std::bad_alloc&) {
                // Not kept: a later find of it counts a level only, as for an object of the caller's.
            }
        }
    }
    void Done() { done_ = true; }

private:
    LoadNesting& nesting_;
    IUnknown* object_;
    PersistenceContext* context_;
    LONG id_;
    bool done_ = false;
};

// Letters, digits, points and underscores: all that a ProgID of the model holds. Anything else (a
// backslash above all) could lead the registry lookup to other keys.
bool IsProgIdText(const wchar_t* s) {
    for (; *s; ++s) {
        wchar_t c = *s;
        bool ok = (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'.' ||
                  c == L'_';
        if (!ok) return false;
    }
    return true;
}

bool IsModelTypeName(const wchar_t* typeName) {
    const size_t n = std::wcslen(kClassNamePrefix);
    return std::wcsncmp(typeName, kClassNamePrefix, n) == 0 && typeName[n] != 0 && IsProgIdText(typeName);
}

// A positive id from an attribute value, 0 for none; a text that is no number raises.
LONG IdFromAttribute(const VARIANT& value) {
    if (value.vt != VT_BSTR) return 0;
    CComVariant number;
    CheckResult(VariantChangeType(&number, &value, 0, VT_I4));
    return number.lVal > 0 ? number.lVal : 0;
}

// The BSTRs of the first class names and versions a thread reads (a load names a few classes and
// versions, each many times), kept until the thread ends so that one handed out is never freed
// while it is used.
class TypeNames {
public:
    TypeNames() = default;
    TypeNames(const TypeNames&) = delete;
    TypeNames& operator=(const TypeNames&) = delete;
    ~TypeNames() {
        for (size_t i = 0; i < count_; ++i) SysFreeString(entries_[i].name);
    }

    // The kept BSTR of the UTF-8 text, or NULL when the text is not kept (nor made).
    BSTR Find(const char* text, size_t size) {
        for (size_t i = 0; i < count_; ++i) {
            const Entry& e = entries_[i];
            if (e.size == size && std::memcmp(e.text, text, size) == 0) return e.name;
        }
        if (count_ == kEntries || size > kLongest) return nullptr;
        Entry& e = entries_[count_];
        if (FAILED(XmlDomTextToBstr(text, size, &e.name))) return nullptr;
        std::memcpy(e.text, text, size);
        e.size = size;
        ++count_;
        return e.name;
    }

private:
    static constexpr size_t kEntries = 32, kLongest = 64;
    struct Entry {
        char text[kLongest];
        size_t size;
        BSTR name;
    };
    Entry entries_[kEntries];
    size_t count_ = 0;
};
// A thread's loads and saves in progress, in one place: a load reaches all of it for every object,
// and each thread-local variable of a loaded module costs a call to be found.
struct ThreadRecords {
    std::vector<InProgress> inProgress;
    LoadNesting nesting;
    TypeNames typeNames;
};
thread_local ThreadRecords t_records;

// The records found once for a caller that uses them across calls: the compiler would find a
// thread-local variable anew after every call (a call itself, in a loaded module).
[[gnu::always_inline]] inline ThreadRecords& Records() {
    ThreadRecords* records = &t_records;
    asm("" : "+r"(records));
    return *records;
}

// The attributes that ReadObjectElement reads, each as GetAttribute answers it; our own DOM
// answers all of them in one pass, without a BSTR name or a VARIANT value each.
class ObjectAttributes {
public:
    enum Which { kId, kContentId, kType, kVersion, kCount };

    explicit ObjectAttributes(IXMLDOMElement* element) : element_(element) {
        // Names()'s texts, as plain strings for our own DOM.
        static constexpr const char* names[kCount] = {"id", "content-id", "xsi:type", "version"};
        HRESULT hr = XmlDomReadAttributesUtf8(element, names, kCount, direct_);
        if (hr == E_NOINTERFACE) return;
        CheckDomResult(hr, element);
        ours_ = true;
    }

    // IdFromAttribute of the attribute; the content id's read failure counts as no attribute.
    LONG Id(Which which) {
        if (!ours_) {
            if (which == kId) return IdFromAttribute(GetAttribute(element_, Names().id));
            CComVariant value;
            if (FAILED(element_->getAttribute(Names().contentId, &value))) return 0;
            return IdFromAttribute(value);
        }
        const XmlDomText& a = direct_[which];
        if (!a.text) return 0;
        LONG id = 0;
        if (XmlTextToShortInteger(a.text, a.size, &id)) return id > 0 ? id : 0;
        VARIANT number;  // a number holds nothing to clear
        number.vt = VT_EMPTY;
        CheckResult(XmlTextToNumber(a.text, a.size, LOCALE_USER_DEFAULT, VT_I4, &number));
        return number.lVal > 0 ? number.lVal : 0;
    }

    // The type name, in name or, for one of the names the thread keeps, as *kept; false when
    // the element has none.
    bool TypeName(TypeNames& typeNames, CComBSTR& name, BSTR* kept) {
        *kept = nullptr;
        if (!ours_) {
            CComVariant value = GetAttribute(element_, Names().xsiType);
            if (value.vt != VT_BSTR) return false;
            name.Attach(value.bstrVal);
            value.vt = VT_EMPTY;
            return true;
        }
        const XmlDomText& a = direct_[kType];
        if (!a.text) return false;
        *kept = typeNames.Find(a.text, a.size);
        if (!*kept) CheckResult(XmlDomTextToBstr(a.text, a.size, &name));
        return true;
    }

    // The version as ReadVersionAttribute answers it: one of the texts the thread keeps, or one
    // made, which `made` then holds. state: the context's version state, known already, or NULL.
    BSTR Version(PersistenceContext* context, PersistenceContextVersionState* state, TypeNames& kept,
                 CComBSTR& made) {
        if (!ours_) {
            made = ReadVersionAttribute(element_, context);
            return made;
        }
        const XmlDomText& a = direct_[kVersion];
        const bool given = a.text && a.size;
        // The element's own, as ResolveVersion answers while the context has one.
        const bool own = given && state && state->HasVersion();
        if (own)
            if (BSTR known = kept.Find(a.text, a.size)) return known;
        CComBSTR attribute;
        if (given) CheckResult(XmlDomTextToBstr(a.text, a.size, &attribute));
        made = own ? std::move(attribute) : ResolveVersion(std::move(attribute), context);
        return made;
    }

private:
    IXMLDOMElement* element_;
    XmlDomText direct_[kCount];
    bool ours_ = false;
};

void SetIdAttribute(IXMLDOMElement* element, BSTR name, LONG id) { SetAttribute(element, name, id); }

// An object found in the context; one whose own load or save is still running is refused, so
// that a document cannot make an object hold itself or one of its holders.
CComPtr<ISPersistXml> AcceptFound(IUnknown* found) {
    CComPtr<ISPersistXml> object;
    if (!found) return object;
    if (CXmlObjectInProgress::IsInProgress(found, CXmlObjectInProgress::Loading)) _com_issue_error(E_UNEXPECTED);
    if (FAILED(found->QueryInterface(IID_ISPersistXml, reinterpret_cast<void**>(&object)))) object.Release();
    return object;
}

}  // namespace

XmlClassLookup SetXmlClassLookup(XmlClassLookup lookup) noexcept { return g_classLookup.exchange(lookup); }

// ---------------------------------------------------------------- objects in progress

CXmlObjectInProgress::CXmlObjectInProgress(IUnknown* object, Kind kind) : kind_(kind) {
    // The reader's record and the object's own Load (or Save) name the same object: one record
    // serves both, the inner guard leaves it to the outer.
    if (!object) return;
    const std::vector<InProgress>& list = t_records.inProgress;
    if (!list.empty() && list.back().given == object && list.back().kind == kind_) return;
    Enter(object, IdentityOf(object));
}

CXmlObjectInProgress::CXmlObjectInProgress(IUnknown* object, IUnknown* identity, Kind kind) : kind_(kind) {
    Enter(object, identity);
}

void CXmlObjectInProgress::Enter(IUnknown* object, IUnknown* identity) {
    if (!identity) return;
    ThreadRecords& records = Records();
    std::vector<InProgress>& list = records.inProgress;
    if (!list.empty() && list.back().identity == identity && list.back().kind == kind_) return;
    list.push_back(InProgress{identity, kind_, object});
    identity_ = identity;
    records_ = &records;
}

IUnknown* CXmlObjectInProgress::IdentityOf(IUnknown* object) {
    if (!object) return nullptr;
    IUnknown* identity = nullptr;
    if (FAILED(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity))) || !identity) return nullptr;
    identity->Release();  // only compared; the caller holds the object
    return identity;
}

CXmlObjectInProgress::~CXmlObjectInProgress() {
    if (!identity_) return;
    ThreadRecords& records = *static_cast<ThreadRecords*>(records_);
    std::vector<InProgress>& list = records.inProgress;
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->identity == identity_ && it->kind == kind_) {
            list.erase(std::next(it).base());
            break;
        }
    // The heights of one load's objects are kept until its outermost object is read.
    if (kind_ == Loading && records.nesting.frames.empty() &&
        std::none_of(list.begin(), list.end(), [](const auto& e) { return e.kind == Loading; }))
        records.nesting.Clear();
}

bool CXmlObjectInProgress::IsInProgress(IUnknown* object, Kind kind) {
    return IsIdentityInProgress(IdentityOf(object), kind);
}

bool CXmlObjectInProgress::IsIdentityInProgress(IUnknown* identity, Kind kind) {
    if (!identity) return false;
    for (const auto& entry : t_records.inProgress)
        if (entry.identity == identity && entry.kind == kind) return true;
    return false;
}

// ---------------------------------------------------------------- writing

void WriteObjectElement(IXMLDOMElement* element, ISPersistXml* object, PersistenceContext* context) {
    if (!element || !object) return;
    IUnknown* const identity = CXmlObjectInProgress::IdentityOf(object);
    if (CXmlObjectInProgress::IsIdentityInProgress(identity, CXmlObjectInProgress::Saving)) _com_issue_error(E_UNEXPECTED);

    CComBSTR className;
    HRESULT hr = object->GetClassName(&className);
    if (FAILED(hr)) _com_issue_errorex(hr, object, IID_ISPersistXml);
    SetAttribute(element, Names().xsiType, className.m_str ? className.m_str : L"");

    CComPtr<PersistenceContext> held;
    PersistenceContext* const pc = CQueriedContext::Borrow(context, held);
    if (pc) {
        LONG id = 0;
        if (FAILED(pc->GetObjectId(object, &id))) id = 0;
        if (id != 0) {
            SetIdAttribute(element, Names().id, id);
            ULONG flags = 0;
            if (FAILED(pc->GetFlags(&flags))) flags = 0;
            if (flags & PersistFlagContentReference) {
                LONG contentId = 0;
                if (SUCCEEDED(pc->GetContentId(object, &contentId)) && contentId > 0) {
                    SetIdAttribute(element, Names().contentId, contentId);
                    return;
                }
                pc->RegisterContent(id, object);
            }
        }
    }

    CXmlObjectInProgress saving(object, identity, CXmlObjectInProgress::Saving);
    CQueriedContext queried(context, pc);
    hr = object->Save(element, TRUE, context);
    if (FAILED(hr)) _com_issue_errorex(hr, object, IID_ISPersistXml);
}

void WriteObjectChild(IXMLDOMNode* parent, const wchar_t* name, IUnknown* object, PersistenceContext* context) {
    CComPtr<ISPersistXml> persist;
    if (object && FAILED(object->QueryInterface(IID_ISPersistXml, reinterpret_cast<void**>(&persist))))
        persist.Release();
    if (!persist && ContextOmitsEmptyValues(context)) return;
    WriteChildElement(parent, name, [&](IXMLDOMElement* child) { WriteObjectElement(child, persist, context); });
}

// ---------------------------------------------------------------- reading

CComPtr<ISPersistXml> ReadObjectElement(IXMLDOMElement* element, PersistenceContext* context) {
    CComPtr<ISPersistXml> result;
    if (!element) return result;

    ThreadRecords& records = Records();
    LoadNesting& nesting = records.nesting;
    ObjectAttributes attributes(element);
    LONG id = 0;
    // Asked once per load of a context: the object that holds this one asked the same context.
    PersistenceContext* pc = nullptr;
    PersistenceContextVersionState* state = nullptr;
    PersistObjectFactory* factory = nullptr;
    CComPtr<PersistenceContext> heldPc;
    CComPtr<PersistenceContextVersionState> heldState;
    CComPtr<PersistObjectFactory> heldFactory;
    if (context) {
        id = attributes.Id(ObjectAttributes::kId);
        if (id > 0) {
            CComPtr<IUnknown> found;
            context->GetObjectById(id, &found);
            result = AcceptFound(found);
            if (result) {
                ReachFound(nesting, element, context, id, result);
                return result;
            }
        }
        const std::vector<LoadNesting::Frame>& frames = nesting.frames;
        if (!frames.empty() && frames.back().context == context) {
            pc = frames.back().pc;
            state = frames.back().state;
            factory = frames.back().factory;
        } else {
            heldPc = QueryPersistenceContext(context);
            pc = heldPc;
            if (FAILED(context->QueryInterface(IID_PersistenceContextVersionState, reinterpret_cast<void**>(&heldState))))
                heldState.Release();
            state = heldState;
            if (pc && FAILED(pc->GetObjectFactory(&heldFactory))) heldFactory.Release();
            factory = heldFactory;
        }
        if (pc) {
            if (LONG cid = attributes.Id(ObjectAttributes::kContentId)) {
                CComPtr<IUnknown> found;
                pc->GetObjectByContentId(cid, &found);
                result = AcceptFound(found);
                if (result) {
                    ReachFound(nesting, element, context, cid, result);
                    return result;
                }
            }
        }
    }

    CComBSTR madeTypeName;
    BSTR keptTypeName;
    if (!attributes.TypeName(records.typeNames, madeTypeName, &keptTypeName)) return result;

    CComBSTR madeVersion;
    BSTR version = attributes.Version(context, state, records.typeNames, madeVersion);
    CComPtr<ISPersistXml> object =
        CreatePersistXmlObject(factory, keptTypeName ? keptTypeName : madeTypeName.m_str, version);
    if (!object) _com_issue_error(E_POINTER);

    IUnknown* const identity = CXmlObjectInProgress::IdentityOf(object);
    // Only real ids are recorded: an element without one shares nothing. Our own context takes
    // both records in one call.
    if (context && id > 0 && (pc != context || !state || state->RecordLoaded(context, id, object, identity) == S_FALSE)) {
        context->SetObjectById(id, object);
        if (pc) pc->RegisterContent(id, object);
    }

    NestingFrame frame(nesting, element, object, context, id, pc, state, factory);
    Reach(nesting, nesting.frames.back().reach);
    CXmlObjectInProgress loading(object, identity, CXmlObjectInProgress::Loading);
    HRESULT hr = object->Load(element, context);
    if (FAILED(hr)) _com_issue_errorex(hr, object, IID_ISPersistXml);
    frame.Done();
    return object;
}

CComPtr<ISPersistXml> ReadObjectChild(IXMLDOMNode* parent, const wchar_t* name, PersistenceContext* context) {
    CComPtr<IXMLDOMElement> child = FindChildElement(parent, name);
    if (!child) return CComPtr<ISPersistXml>();
    return ReadObjectElement(child, context);
}

// ---------------------------------------------------------------- creation

CComPtr<ISPersistXml> CreatePersistXmlObject(PersistObjectFactory* factory, BSTR typeName, BSTR version) {
    CComPtr<ISPersistXml> object;
    if (factory) {
        void* created = nullptr;
        HRESULT hr = factory->CreateObject(typeName, version, IID_ISPersistXml, &created);
        if (FAILED(hr) && hr != CLASS_E_CLASSNOTAVAILABLE) _com_issue_errorex(hr, factory, kFactoryErrorInfoIid);
        if (SUCCEEDED(hr) && created) {
            object.Attach(static_cast<ISPersistXml*>(created));
            return object;
        }
    }
    CComPtr<IUnknown> created = CreateObjectByProgID(typeName, version, IID_ISPersistXml);
    object.Attach(static_cast<ISPersistXml*>(created.Detach()));
    return object;
}

CComPtr<IUnknown> CreateObjectByProgID(BSTR typeName, BSTR version, REFIID iid) {
    if (!typeName) _com_issue_error(E_INVALIDARG);
    if (!IsModelTypeName(typeName) || (version && !IsProgIdText(version))) _com_issue_error(CO_E_CLASSSTRING);

    CLSID clsid{};
    HRESULT first = S_OK;
    bool found = false;
    if (version && *version) {
        std::wstring versioned = std::wstring(typeName) + L"." + version;
        first = CLSIDFromProgID(versioned.c_str(), &clsid);
        found = SUCCEEDED(first);
    }
    if (!found) {
        HRESULT hr = CLSIDFromProgID(typeName, &clsid);
        found = SUCCEEDED(hr);
        if (!found && SUCCEEDED(first)) first = hr;
    }
    if (!found) {
        XmlClassLookup lookup = g_classLookup.load();
        found = lookup && lookup(typeName, &clsid);
    }
    if (!found) _com_issue_error(first);

    void* created = nullptr;
    CheckResult(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, &created));
    if (!created) _com_issue_error(E_POINTER);
    CComPtr<IUnknown> object;
    object.Attach(static_cast<IUnknown*>(created));
    return object;
}

}  // namespace _xml_util
