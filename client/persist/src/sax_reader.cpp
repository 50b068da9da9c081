// The reader: parses the document with the platform's XML DOM (which refuses what is not
// well-formed, document type declarations included, and limits the nesting) and walks it,
// reporting every element to the handler of the object it belongs to.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cwchar>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "persist/persistcontext.h"
#include "platform/xmldom.h"
#include "sax_internal.h"

namespace {

using sax::Bstr;
using sax::Ptr;

std::wstring Quote(const std::wstring& s) { return L"'" + s + L"'"; }

// Where an element stands, for messages: the names from the root down to it, joined with "/"
// only when a message needs them.
struct Where {
    const Where* up;
    std::wstring_view name;

    std::wstring Text() const {
        std::vector<std::wstring_view> names;
        for (const Where* w = this; w; w = w->up) names.push_back(w->name);
        std::wstring text;
        for (auto it = names.rbegin(); it != names.rend(); ++it) {
            if (it != names.rbegin()) text += L'/';
            text += *it;
        }
        return text;
    }
};

std::wstring Quote(const Where& where) { return Quote(where.Text()); }

std::wstring TagName(IXMLDOMElement* element) {
    BSTR name = nullptr;
    HRESULT hr = element->get_tagName(&name);
    if (FAILED(hr)) sax::Fail(hr, L"an element without name");
    std::wstring s = name ? std::wstring(name, SysStringLen(name)) : std::wstring();
    SysFreeString(name);
    return s;
}

// The names of the attributes the reader asks for, allocated once rather than per question.
class AttributeNames {
public:
    AttributeNames() {
        for (size_t i = 0; i < kCount; ++i) {
            bstrs_[i] = SysAllocString(kNames[i]);
            if (!bstrs_[i]) {
                for (BSTR b : bstrs_) SysFreeString(b);
                throw std::bad_alloc();
            }
        }
    }
    AttributeNames(const AttributeNames&) = delete;
    AttributeNames& operator=(const AttributeNames&) = delete;
    ~AttributeNames() {
        for (BSTR b : bstrs_) SysFreeString(b);
    }
    // NULL for a name that is not among them.
    BSTR Find(const wchar_t* name) const {
        for (size_t i = 0; i < kCount; ++i)
            if (std::wcscmp(kNames[i], name) == 0) return bstrs_[i];
        return nullptr;
    }

private:
    static constexpr size_t kCount = 7;
    static constexpr const wchar_t* kNames[kCount] = {L"nil", L"ref", L"type", L"version", L"id", L"enc", L"vt"};
    BSTR bstrs_[kCount] = {};
};

// The attribute's value; false when the element has none.
bool Attribute(IXMLDOMElement* element, const wchar_t* name, std::wstring* value) {
    static const AttributeNames known;
    BSTR n = known.Find(name);
    std::optional<Bstr> other;
    if (!n) n = other.emplace(name).get();
    VARIANT v;
    VariantInit(&v);
    HRESULT hr = element->getAttribute(n, &v);
    if (FAILED(hr)) sax::Fail(hr, std::wstring(L"attribute ") + name + L" cannot be read");
    const bool present = hr == S_OK && v.vt == VT_BSTR;
    if (present) value->assign(v.bstrVal ? v.bstrVal : L"", SysStringLen(v.bstrVal));
    VariantClear(&v);
    return present;
}

bool IsNil(IXMLDOMElement* element) {
    std::wstring nil;
    return Attribute(element, L"nil", &nil) && sax::Trim(nil) == L"true";
}

// Hands each child node of element to visit, in order, with its type; visit answers false to
// stop the walk, and the walk answers whether it went to the end.
template <class Visit>
bool ForEachChild(IXMLDOMElement* element, Visit visit) {
    Ptr<IXMLDOMNode> node;
    HRESULT hr = element->get_firstChild(node.out());
    if (FAILED(hr)) sax::Fail(hr, L"the children of an element cannot be read");
    while (node) {
        DOMNodeType type = NODE_INVALID;
        node->get_nodeType(&type);
        if (!visit(node.get(), type)) return false;
        Ptr<IXMLDOMNode> next;
        hr = node->get_nextSibling(next.out());
        if (FAILED(hr)) sax::Fail(hr, L"the children of an element cannot be read");
        node = std::move(next);
    }
    return true;
}

Ptr<IXMLDOMElement> AsElement(IXMLDOMNode* node) {
    Ptr<IXMLDOMElement> element;
    if (FAILED(node->QueryInterface(IID_IXMLDOMElement, element.out_void()))) return Ptr<IXMLDOMElement>();
    return element;
}

// The element children of element, in order.
std::vector<Ptr<IXMLDOMElement>> ElementsOf(IXMLDOMElement* element) {
    std::vector<Ptr<IXMLDOMElement>> elements;
    ForEachChild(element, [&](IXMLDOMNode* node, DOMNodeType type) {
        if (type == NODE_ELEMENT)
            if (Ptr<IXMLDOMElement> child = AsElement(node)) elements.push_back(std::move(child));
        return true;
    });
    return elements;
}

// The text of a value element; false, with the text left incomplete, when it holds an element.
bool TextOf(IXMLDOMElement* element, std::wstring* text) {
    text->clear();
    return ForEachChild(element, [&](IXMLDOMNode* node, DOMNodeType type) {
        if (type == NODE_ELEMENT) return !AsElement(node);
        if (type == NODE_TEXT || type == NODE_CDATA_SECTION) {
            BSTR part = nullptr;
            if (SUCCEEDED(node->get_text(&part)) && part) text->append(part, SysStringLen(part));
            SysFreeString(part);
        }
        return true;
    });
}

// Among the children of one element the first of each pair comes before the second, whatever
// the document's order: the type of an area kind needs its pair, a formula's value its id.
void PutFirstOfPairsFirst(std::vector<Ptr<IXMLDOMElement>>& elements, std::vector<std::wstring>& names) {
    static const std::pair<const wchar_t*, const wchar_t*> kPairs[] = {{L"AreaPairType", L"AreaType"}, {L"ID", L"Value"}};
    for (const auto& [first, second] : kPairs) {
        const auto f = std::find(names.begin(), names.end(), first);
        const auto s = std::find(names.begin(), names.end(), second);
        if (f == names.end() || s == names.end() || f < s) continue;
        const size_t from = size_t(f - names.begin()), to = size_t(s - names.begin());
        std::rotate(names.begin() + to, names.begin() + from, names.begin() + from + 1);
        std::rotate(elements.begin() + to, elements.begin() + from, elements.begin() + from + 1);
    }
}

class Reader {
public:
    Reader(PersistenceContext* context, PersistObjectFactory* factory) {
        if (factory) {
            factory->AddRef();
            factory_ = Ptr<PersistObjectFactory>(factory);
        } else if (context) {
            Ptr<PersistenceContext> fresh;
            if (SUCCEEDED(context->QueryInterface(IID_PersistenceContext, fresh.out_void())) && fresh)
                fresh->GetObjectFactory(factory_.out());
        }
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    ~Reader() {
        for (auto& [id, object] : ids_) object->Release();
    }

    // The object that element describes (NULL for a nil element), created and loaded.
    Ptr<IUnknown> ReadObject(IXMLDOMElement* element, const Where& where) {
        if (IsNil(element)) return Ptr<IUnknown>();
        std::wstring text;
        if (Attribute(element, L"ref", &text)) {
            int64_t ref = 0;
            if (!sax::ParseInt(text, 1, INT32_MAX, &ref)) sax::Fail(SAX_E_BADVALUE, Quote(where) + L": reference " + Quote(text) + L" is no object id");
            auto found = ids_.find(LONG(ref));
            if (found == ids_.end())
                sax::Fail(SAX_E_BADREFERENCE, Quote(where) + L": no object " + Quote(text) + L" was read before");
            found->second->AddRef();
            return Ptr<IUnknown>(found->second);
        }
        std::wstring type, version;
        if (!Attribute(element, L"type", &type) || sax::Trim(type).empty())
            sax::Fail(SAX_E_NOTYPE, Quote(where) + L": an object without type");
        const bool hasVersion = Attribute(element, L"version", &version);
        const LONG id = ReadId(element, where);
        Ptr<IUnknown> object = Create(sax::Trim(type), hasVersion ? &version : nullptr, where);
        Ptr<IVOSAXEventHandler> handler;
        HRESULT hr = object->QueryInterface(IID_IVOSAXEventHandler, handler.out_void());
        if (FAILED(hr) || !handler)
            sax::Fail(FAILED(hr) ? hr : E_NOINTERFACE, Quote(where) + L": class " + Quote(type) + L" cannot be read");
        Load(element, handler.get(), id, object.get(), where);
        return object;
    }

    // Loads element into an existing object (the root of SaxLoadObjectInto).
    void ReadInto(IXMLDOMElement* element, IUnknown* object, IVOSAXEventHandler* handler, const Where& where) {
        std::wstring ignored;
        if (IsNil(element) || Attribute(element, L"ref", &ignored))
            sax::Fail(E_INVALIDARG, Quote(where) + L": the root element describes no object");
        Load(element, handler, ReadId(element, where), object, where);
    }

private:
    LONG ReadId(IXMLDOMElement* element, const Where& where) {
        std::wstring text;
        if (!Attribute(element, L"id", &text)) return 0;
        int64_t id = 0;
        if (!sax::ParseInt(text, 1, INT32_MAX, &id)) sax::Fail(SAX_E_BADVALUE, Quote(where) + L": id " + Quote(text) + L" is no object id");
        if (ids_.count(LONG(id)) || reading_.count(LONG(id)))
            sax::Fail(SAX_E_BADREFERENCE, Quote(where) + L": object id " + Quote(text) + L" is used twice");
        return LONG(id);
    }

    void Load(IXMLDOMElement* element, IVOSAXEventHandler* handler, LONG id, IUnknown* object, const Where& where) {
        if (id) reading_.insert(id);
        ValueKind kind = ValueKindNone;
        HRESULT hr = handler->StartElement(nullptr, nullptr, &kind);
        if (FAILED(hr)) sax::Fail(hr, Quote(where) + L": the object refused its element");
        ReadChildren(element, handler, std::wstring(), where);
        hr = handler->EndElement(nullptr);
        if (FAILED(hr)) sax::Fail(hr, Quote(where) + L": the object refused the end of its element");
        if (id) {
            reading_.erase(id);
            object->AddRef();
            ids_.emplace(id, object);
        }
    }

    PersistObjectFactory* DefaultFactory() {
        if (!default_) {
            HRESULT hr = CreatePersistObjectFactory(nullptr, default_.out());
            if (FAILED(hr)) sax::Fail(hr, L"no object factory");
        }
        return default_.get();
    }

    // Through the caller's factory (or the context's), and through the ProgID factory when that
    // has no class for the type.
    Ptr<IUnknown> Create(const std::wstring& type, const std::wstring* version, const Where& where) {
        Bstr t(type);
        Bstr v(version ? version->c_str() : nullptr);
        HRESULT hr = CLASS_E_CLASSNOTAVAILABLE;
        if (factory_) {
            Ptr<IUnknown> object;
            hr = factory_->CreateObject(t.get(), v.get(), IID_IUnknown, object.out_void());
            if (SUCCEEDED(hr) && object) return object;
            if (SUCCEEDED(hr)) hr = CLASS_E_CLASSNOTAVAILABLE;
        }
        if (hr == CLASS_E_CLASSNOTAVAILABLE) {
            Ptr<IUnknown> object;
            hr = DefaultFactory()->CreateObject(t.get(), v.get(), IID_IUnknown, object.out_void());
            if (SUCCEEDED(hr) && object) return object;
            if (SUCCEEDED(hr)) hr = CLASS_E_CLASSNOTAVAILABLE;
        }
        sax::Fail(hr, Quote(where) + L": no object of class " + Quote(type) +
                          (version ? L" version " + Quote(*version) : std::wstring()) + L" can be created");
    }

    void ReadChildren(IXMLDOMElement* parent, IVOSAXEventHandler* handler, const std::wstring& prefix,
                      const Where& where) {
        std::vector<Ptr<IXMLDOMElement>> elements = ElementsOf(parent);
        std::vector<std::wstring> names;
        names.reserve(elements.size());
        for (const auto& e : elements) names.push_back(TagName(e.get()));
        PutFirstOfPairsFirst(elements, names);
        for (size_t i = 0; i < elements.size(); ++i) {
            const std::wstring path = prefix.empty() ? names[i] : prefix + L"/" + names[i];
            ReadElement(elements[i].get(), handler, path, Where{&where, names[i]});
        }
    }

    void ReadElement(IXMLDOMElement* element, IVOSAXEventHandler* handler, const std::wstring& path,
                     const Where& where) {
        ValueKind kind = ValueKindNone;
        HRESULT hr = handler->StartElement(path.c_str(), nullptr, &kind);
        if (FAILED(hr)) sax::Fail(hr, Quote(where) + L": the object refused the element");
        if (hr == S_FALSE) return;  // not the object's: skipped with everything inside
        switch (kind) {
            case ValueKindNone: ReadChildren(element, handler, path, where); break;
            case ValueKindObject: {
                Ptr<IUnknown> object = ReadObject(element, where);
                Delivered(handler->ObjectValue(path.c_str(), object.get()), where);
                break;
            }
            case ValueKindVariant: {
                VARIANT v;
                VariantInit(&v);
                try {
                    ReadVariant(element, &v, where);
                } catch (...) {
                    VariantClear(&v);
                    throw;
                }
                hr = handler->VariantValue(path.c_str(), v);
                VariantClear(&v);
                Delivered(hr, where);
                break;
            }
            case ValueKindString:
            case ValueKindEncryptedString:
            case ValueKindLong:
            case ValueKindULong:
            case ValueKindDouble:
            case ValueKindBool: {
                std::wstring text;
                if (!TextOf(element, &text)) {
                    // An element that holds elements is a wrapper whatever it answers.
                    ReadChildren(element, handler, path, where);
                    break;
                }
                ReadValue(element, std::move(text), handler, path, kind, where);
                break;
            }
            default:
                sax::Fail(SAX_E_BADKIND, Quote(where) + L": the object answered value kind " + sax::FormatInt(kind));
        }
        hr = handler->EndElement(path.c_str());
        if (FAILED(hr)) sax::Fail(hr, Quote(where) + L": the object refused the end of the element");
    }

    static void Delivered(HRESULT hr, const Where& where) {
        if (FAILED(hr)) sax::Fail(hr, Quote(where) + L": the object refused the value");
    }

    static void BadValue(const Where& where, const std::wstring& text, const wchar_t* what) {
        sax::Fail(SAX_E_BADVALUE, Quote(where) + L": " + Quote(text) + L" is no " + what);
    }

    // The text of a string element: NULL for nil, the escaped form decoded.
    static bool StringOf(IXMLDOMElement* element, std::wstring&& text, std::wstring* out,
                         const Where& where) {
        if (IsNil(element)) return false;
        std::wstring enc;
        if (Attribute(element, L"enc", &enc)) {
            if (enc != L"escaped") sax::Fail(SAX_E_BADVALUE, Quote(where) + L": unknown text form " + Quote(enc));
            if (!sax::DecodeEscapedForm(text, out)) BadValue(where, text, L"escaped text");
            return true;
        }
        *out = std::move(text);
        return true;
    }

    static void RequireNotNil(IXMLDOMElement* element, const Where& where) {
        if (IsNil(element)) sax::Fail(SAX_E_BADVALUE, Quote(where) + L": a value cannot be nil");
    }

    void ReadValue(IXMLDOMElement* element, std::wstring&& text, IVOSAXEventHandler* handler,
                   const std::wstring& path, ValueKind kind, const Where& where) {
        const wchar_t* name = path.c_str();
        switch (kind) {
            case ValueKindString:
            case ValueKindEncryptedString: {
                std::wstring value;
                if (!StringOf(element, std::move(text), &value, where)) {
                    Delivered(handler->StringValue(name, nullptr), where);
                    return;
                }
                if (kind == ValueKindEncryptedString) {
                    std::wstring plain;
                    if (!sax::Unscramble(value, &plain)) BadValue(where, value, L"scrambled text");
                    value = std::move(plain);
                }
                Bstr b(value);
                Delivered(handler->StringValue(name, b.get()), where);
                return;
            }
            case ValueKindLong: {
                RequireNotNil(element, where);
                int64_t v = 0;
                if (!sax::ParseInt(text, INT32_MIN, INT32_MAX, &v)) BadValue(where, text, L"32-bit integer");
                Delivered(handler->LongValue(name, LONG(v)), where);
                return;
            }
            case ValueKindULong: {
                RequireNotNil(element, where);
                uint64_t v = 0;
                if (!sax::ParseUInt(text, UINT32_MAX, &v)) BadValue(where, text, L"unsigned 32-bit integer");
                Delivered(handler->ULongValue(name, ULONG(v)), where);
                return;
            }
            case ValueKindDouble: {
                RequireNotNil(element, where);
                double v = 0;
                if (!sax::ParseDouble(text, &v)) BadValue(where, text, L"number");
                Delivered(handler->DoubleValue(name, v), where);
                return;
            }
            case ValueKindBool: {
                RequireNotNil(element, where);
                bool v = false;
                if (!sax::ParseBool(text, &v)) BadValue(where, text, L"boolean");
                Delivered(handler->BoolValue(name, v ? VARIANT_TRUE : VARIANT_FALSE), where);
                return;
            }
            default: return;
        }
    }

    void ReadVariant(IXMLDOMElement* element, VARIANT* v, const Where& where) {
        std::wstring vtText;
        int64_t vt = 0;
        if (!Attribute(element, L"vt", &vtText) || !sax::ParseInt(vtText, 0, 0xFFFF, &vt))
            sax::Fail(SAX_E_BADVALUE, Quote(where) + L": a VARIANT without type");
        if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
            Ptr<IUnknown> object = ReadObject(element, where);
            if (vt == VT_DISPATCH) {
                IDispatch* dispatch = nullptr;
                if (!object || (SUCCEEDED(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))) && dispatch)) {
                    v->vt = VT_DISPATCH;
                    v->pdispVal = dispatch;
                    return;
                }
            }
            v->vt = VT_UNKNOWN;
            v->punkVal = object.get();
            if (v->punkVal) v->punkVal->AddRef();
            return;
        }
        std::wstring text;
        if (!TextOf(element, &text)) sax::Fail(SAX_E_BADVALUE, Quote(where) + L": a VARIANT holds elements");
        if (vt == VT_BSTR) {
            std::wstring value;
            v->vt = VT_BSTR;
            v->bstrVal = nullptr;
            if (StringOf(element, std::move(text), &value, where)) {
                v->bstrVal = SysAllocStringLen(value.data(), UINT(value.size()));
                if (!v->bstrVal) throw std::bad_alloc();
            }
            return;
        }
        RequireNotNil(element, where);
        int64_t i = 0;
        uint64_t u = 0;
        auto signedValue = [&](int64_t min, int64_t max) {
            if (!sax::ParseInt(text, min, max, &i)) BadValue(where, text, L"integer of the VARIANT's type");
            return i;
        };
        auto unsignedValue = [&](uint64_t max) {
            if (!sax::ParseUInt(text, max, &u)) BadValue(where, text, L"integer of the VARIANT's type");
            return u;
        };
        switch (vt) {
            case VT_EMPTY:
            case VT_NULL:
                if (!sax::Trim(text).empty()) BadValue(where, text, L"empty value");
                v->vt = VARTYPE(vt);
                return;
            case VT_I1: v->cVal = CHAR(signedValue(INT8_MIN, INT8_MAX)); break;
            case VT_I2: v->iVal = SHORT(signedValue(INT16_MIN, INT16_MAX)); break;
            case VT_I4: v->lVal = LONG(signedValue(INT32_MIN, INT32_MAX)); break;
            case VT_INT: v->intVal = INT(signedValue(INT32_MIN, INT32_MAX)); break;
            case VT_ERROR: v->scode = SCODE(signedValue(INT32_MIN, INT32_MAX)); break;
            case VT_I8: v->llVal = signedValue(INT64_MIN, INT64_MAX); break;
            case VT_CY: v->cyVal.int64 = signedValue(INT64_MIN, INT64_MAX); break;
            case VT_UI1: v->bVal = BYTE(unsignedValue(UINT8_MAX)); break;
            case VT_UI2: v->uiVal = USHORT(unsignedValue(UINT16_MAX)); break;
            case VT_UI4: v->ulVal = ULONG(unsignedValue(UINT32_MAX)); break;
            case VT_UINT: v->uintVal = UINT(unsignedValue(UINT32_MAX)); break;
            case VT_UI8: v->ullVal = unsignedValue(UINT64_MAX); break;
            case VT_R4:
                if (!sax::ParseFloat(text, &v->fltVal)) BadValue(where, text, L"number");
                break;
            case VT_R8:
                if (!sax::ParseDouble(text, &v->dblVal)) BadValue(where, text, L"number");
                break;
            case VT_DATE:
                if (!sax::ParseDouble(text, &v->date)) BadValue(where, text, L"date");
                break;
            case VT_BOOL: {
                bool b = false;
                if (!sax::ParseBool(text, &b)) BadValue(where, text, L"boolean");
                v->boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
                break;
            }
            case VT_DECIMAL: {
                DECIMAL d{};
                if (!sax::ParseDecimal(text, &d)) BadValue(where, text, L"decimal");
                v->decVal = d;
                break;
            }
            default:
                sax::Fail(SAX_E_BADVALUE, Quote(where) + L": VARIANT type " + vtText + L" cannot be read");
        }
        v->vt = VARTYPE(vt);
    }

    Ptr<PersistObjectFactory> factory_;
    Ptr<PersistObjectFactory> default_;
    std::map<LONG, IUnknown*> ids_;  // objects read completely
    std::set<LONG> reading_;         // ids of the objects being read
};

// The document's root element; a text that does not parse answers the parser's code.
Ptr<IXMLDOMElement> ParseDocument(LPCOLESTR xml, Ptr<IXMLDOMDocument>& document) {
    HRESULT hr = CreateXmlDocument(document.out());
    if (FAILED(hr)) sax::Fail(hr, L"no XML document");
    Bstr text(xml);
    VARIANT_BOOL ok = VARIANT_FALSE;
    hr = document->loadXML(text.get(), &ok);
    if (FAILED(hr)) sax::Fail(hr, L"the XML text cannot be parsed");
    if (!ok) {
        Ptr<IXMLDOMParseError> error;
        LONG code = 0, line = 0, column = 0;
        BSTR reason = nullptr;
        if (SUCCEEDED(document->get_parseError(error.out())) && error) {
            error->get_errorCode(&code);
            error->get_line(&line);
            error->get_linepos(&column);
            error->get_reason(&reason);
        }
        std::wstring what = L"line " + sax::FormatInt(line) + L", column " + sax::FormatInt(column) + L": " +
                            (reason ? reason : L"malformed XML");
        SysFreeString(reason);
        sax::Fail(FAILED(code) ? HRESULT(code) : XML_E_INTERNAL, std::move(what));
    }
    Ptr<IXMLDOMElement> root;
    hr = document->get_documentElement(root.out());
    if (FAILED(hr) || !root) sax::Fail(FAILED(hr) ? hr : XML_E_EMPTY_DOCUMENT, L"the document has no root element");
    return root;
}

}  // namespace

STDAPI SaxLoadObject(LPCOLESTR xml, PersistenceContext* context, PersistObjectFactory* factory, REFIID riid,
                     void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!xml) return E_INVALIDARG;
    SetErrorInfo(0, nullptr);
    return sax::Guard([&]() -> HRESULT {
        Ptr<IXMLDOMDocument> document;
        Ptr<IXMLDOMElement> root = ParseDocument(xml, document);
        const std::wstring name = TagName(root.get());
        Reader reader(context, factory);
        Ptr<IUnknown> loaded = reader.ReadObject(root.get(), Where{nullptr, name});
        if (!loaded) sax::Fail(E_INVALIDARG, Quote(name) + L": the root element describes no object");
        return loaded->QueryInterface(riid, object);
    });
}

STDAPI SaxLoadObjectInto(LPCOLESTR xml, IUnknown* object, PersistenceContext* context, PersistObjectFactory* factory) {
    if (!xml || !object) return E_INVALIDARG;
    SetErrorInfo(0, nullptr);
    Ptr<IVOSAXEventHandler> handler;
    HRESULT hr = object->QueryInterface(IID_IVOSAXEventHandler, handler.out_void());
    if (FAILED(hr) || !handler) return FAILED(hr) ? hr : E_NOINTERFACE;
    return sax::Guard([&]() -> HRESULT {
        Ptr<IXMLDOMDocument> document;
        Ptr<IXMLDOMElement> root = ParseDocument(xml, document);
        const std::wstring name = TagName(root.get());
        Reader reader(context, factory);
        reader.ReadInto(root.get(), object, handler.get(), Where{nullptr, name});
        return S_OK;
    });
}
