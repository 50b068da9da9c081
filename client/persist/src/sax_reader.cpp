// The reader: checks the caller's text for what the platform's XML DOM refuses (so that a bad
// text reaches no handler), then walks it in place, reporting every element to the handler of
// the object it belongs to. Names, attribute values and texts are views of the caller's text;
// an element's path is built in one buffer that grows and shrinks with the walk.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cwchar>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "persist/persistcontext.h"
#include "platform/xmldom.h"
#include "sax_internal.h"
#include "sax_scanner.h"

namespace {

using sax::Bstr;
using sax::Ptr;
using sax::Scanner;

// A message quotes the start of a long text only: a value of a megabyte gives no message of one.
constexpr size_t kQuotedPrefix = 120;

std::wstring Quote(std::wstring_view s) {
    const bool cut = s.size() > kQuotedPrefix;
    if (cut) s = s.substr(0, kQuotedPrefix);
    std::wstring q;
    q.reserve(s.size() + 5);
    q += L'\'';
    q += s;
    q += cut ? L"...'" : L"'";
    return q;
}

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

// ---------------------------------------------------------------- pairs

// The pairs of element names whose first the reader hands over before the second.
struct PairTable {
    std::mutex lock;
    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    bool set = false;
};

PairTable& Pairs() {
    static PairTable table;
    return table;
}

std::vector<std::pair<std::wstring, std::wstring>> CurrentPairs() {
    PairTable& table = Pairs();
    std::lock_guard<std::mutex> hold(table.lock);
    if (!table.set) {
        ULONG count = 0;
        const SaxElementPair* pairs = sax::DefaultElementPairs(&count);
        for (ULONG i = 0; i < count; ++i) table.pairs.emplace_back(pairs[i].first, pairs[i].second);
        table.set = true;
    }
    return table.pairs;
}

// ---------------------------------------------------------------- elements

// The attributes the reader asks about.
enum Attr { kNil, kRef, kType, kVersion, kId, kEnc, kVt, kAttrCount };
constexpr std::wstring_view kAttrNames[kAttrCount] = {L"nil", L"ref", L"type", L"version", L"id", L"enc", L"vt"};

// A start tag as the reader needs it: views of the caller's text.
struct Element {
    std::wstring_view name;
    size_t content = 0;  // after the start tag
    bool empty = false;  // <name/>
    std::wstring_view attributes[kAttrCount];
    unsigned present = 0;

    bool Has(Attr a) const { return (present >> a) & 1u; }
};

class Reader {
public:
    Reader(const Scanner& scanner, PersistenceContext* context, PersistObjectFactory* factory)
        : scanner_(scanner), pairs_(CurrentPairs()) {
        if (factory) {
            factory->AddRef();
            factory_ = Ptr<PersistObjectFactory>(factory);
        } else if (context) {
            Ptr<PersistenceContext> fresh;
            if (SUCCEEDED(context->QueryInterface(IID_PersistenceContext, fresh.out_void())) && fresh)
                fresh->GetObjectFactory(factory_.out());
        }
        path_.reserve(256);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    ~Reader() {
        for (auto& [id, read] : ids_) read.object->Release();
    }

    // The root element's start tag.
    Element Root() { return StartAt(scanner_.RootStart()); }

    // The object that element describes (NULL for a nil element), created and loaded; end is
    // where the element ends.
    Ptr<IUnknown> ReadObject(const Element& element, const Where& where, size_t* end) {
        if (IsNil(element)) {
            *end = scanner_.Skip(element.content, element.empty);
            return Ptr<IUnknown>();
        }
        if (element.Has(kRef)) {
            const std::wstring_view text = Value(element, kRef);
            int64_t ref = 0;
            if (!sax::ParseInt(text, 1, INT32_MAX, &ref)) sax::Fail(SAX_E_BADVALUE, Quote(where) + L": reference " + Quote(text) + L" is no object id");
            auto found = ids_.find(LONG(ref));
            // Only to an object that stands before in the text (one read early, as the first of a
            // pair, may stand after): the scanner's count of the nesting takes references so.
            if (found == ids_.end() || found->second.at > element.content)
                sax::Fail(SAX_E_BADREFERENCE, Quote(where) + L": no object " + Quote(text) + L" was read before");
            found->second.object->AddRef();
            *end = scanner_.Skip(element.content, element.empty);
            return Ptr<IUnknown>(found->second.object);
        }
        std::wstring type;
        if (element.Has(kType)) type = sax::Trim(Value(element, kType));
        if (type.empty()) sax::Fail(SAX_E_NOTYPE, Quote(where) + L": an object without type");
        std::wstring version;
        const bool hasVersion = element.Has(kVersion);
        if (hasVersion) version = Value(element, kVersion);
        const LONG id = ReadId(element, where);
        Ptr<IUnknown> object = Create(type, hasVersion ? &version : nullptr, where);
        Ptr<IVOSAXEventHandler> handler;
        HRESULT hr = object->QueryInterface(IID_IVOSAXEventHandler, handler.out_void());
        if (FAILED(hr) || !handler)
            sax::Fail(FAILED(hr) ? hr : E_NOINTERFACE, Quote(where) + L": class " + Quote(Value(element, kType)) + L" cannot be read");
        *end = Load(element, handler.get(), id, object.get(), where);
        return object;
    }

    // Loads element into an existing object (the root of SaxLoadObjectInto).
    void ReadInto(const Element& element, IUnknown* object, IVOSAXEventHandler* handler, const Where& where) {
        if (IsNil(element) || element.Has(kRef))
            sax::Fail(E_INVALIDARG, Quote(where) + L": the root element describes no object");
        Load(element, handler, ReadId(element, where), object, where);
    }

private:
    Element StartAt(size_t pos) { return Start(scanner_.Read(pos, &attributes_)); }

    // The element of a start tag just read (its attributes are in attributes_).
    Element Start(const Scanner::Token& token) {
        Element e;
        e.name = token.name;
        e.content = token.next;
        e.empty = token.empty;
        for (const Scanner::Attribute& a : attributes_)
            for (unsigned k = 0; k < kAttrCount; ++k)
                if (!(e.present >> k & 1u) && a.name == kAttrNames[k]) {
                    e.attributes[k] = a.raw;
                    e.present |= 1u << k;
                    break;
                }
        return e;
    }

    // The value of an attribute that element has; valid until the next call.
    std::wstring_view Value(const Element& element, Attr a) {
        return Scanner::AttributeValue(element.attributes[a], scratch_);
    }

    bool IsNil(const Element& element) { return element.Has(kNil) && sax::Trim(Value(element, kNil)) == L"true"; }

    LONG ReadId(const Element& element, const Where& where) {
        if (!element.Has(kId)) return 0;
        const std::wstring_view text = Value(element, kId);
        int64_t id = 0;
        if (!sax::ParseInt(text, 1, INT32_MAX, &id)) sax::Fail(SAX_E_BADVALUE, Quote(where) + L": id " + Quote(text) + L" is no object id");
        if (ids_.count(LONG(id)) || reading_.count(LONG(id)))
            sax::Fail(SAX_E_BADREFERENCE, Quote(where) + L": object id " + Quote(text) + L" is used twice");
        return LONG(id);
    }

    // Answers where the element ends.
    size_t Load(const Element& element, IVOSAXEventHandler* handler, LONG id, IUnknown* object, const Where& where) {
        if (id) reading_.insert(id);
        ValueKind kind = ValueKindNone;
        HRESULT hr = handler->StartElement(nullptr, nullptr, &kind);
        if (FAILED(hr)) sax::Fail(hr, Quote(where) + L": the object refused its element");
        // The object's paths start after the path of the element that holds it.
        const size_t outer = path_.size();
        path_ += L'\0';
        const size_t end = ReadChildren(element, handler, path_.size(), where);
        path_.resize(outer);
        hr = handler->EndElement(nullptr);
        if (FAILED(hr)) sax::Fail(hr, Quote(where) + L": the object refused the end of its element");
        if (id) {
            reading_.erase(id);
            object->AddRef();
            ids_.emplace(id, Read{object, element.content});
        }
        return end;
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

    // The next element among the siblings from pos on that is named name; npos when none.
    size_t FindSibling(size_t pos, std::wstring_view name) const {
        for (;;) {
            const Scanner::Token token = scanner_.Read(pos, nullptr);
            if (token.type == Scanner::Token::End || token.type == Scanner::Token::Done) return std::wstring_view::npos;
            if (token.type == Scanner::Token::Start) {
                if (token.name == name) return pos;
                pos = scanner_.Skip(token.next, token.empty);
            } else {
                pos = token.next;
            }
        }
    }

    // The children of parent, in order but that the first of a pair comes before the second;
    // answers where parent ends. origin is where the paths of the object begin in path_.
    size_t ReadChildren(const Element& parent, IVOSAXEventHandler* handler, size_t origin, const Where& where) {
        if (parent.empty) return parent.content;
        size_t pos = parent.content;
        uint64_t looked = 0;        // pairs whose first was seen or looked for
        std::vector<size_t> early;  // firsts of pairs read before their place
        for (;;) {
            const Scanner::Token token = scanner_.Read(pos, &attributes_);
            if (token.type == Scanner::Token::End || token.type == Scanner::Token::Done) return token.next;
            if (token.type != Scanner::Token::Start) {
                pos = token.next;
                continue;
            }
            if (!early.empty() && std::find(early.begin(), early.end(), pos) != early.end()) {
                pos = scanner_.Skip(token.next, token.empty);
                continue;
            }
            const Element element = Start(token);
            for (size_t k = 0; k < pairs_.size() && k < 64; ++k) {
                if (looked >> k & 1u) continue;
                if (element.name == pairs_[k].first) {
                    looked |= uint64_t(1) << k;
                } else if (element.name == pairs_[k].second) {
                    looked |= uint64_t(1) << k;
                    const size_t first = FindSibling(scanner_.Skip(token.next, token.empty), pairs_[k].first);
                    if (first == std::wstring_view::npos) continue;
                    early.push_back(first);
                    const Element before = StartAt(first);
                    ReadElement(before, handler, origin, Where{&where, before.name});
                }
            }
            pos = ReadElement(element, handler, origin, Where{&where, element.name});
        }
    }

    // Answers where element ends.
    size_t ReadElement(const Element& element, IVOSAXEventHandler* handler, size_t origin, const Where& where) {
        const size_t outer = path_.size();
        if (outer > origin) path_ += L'/';
        Scanner::AppendName(path_, element.name);
        // The buffer may grow below: the path is taken anew for every call.
        auto path = [&] { return path_.c_str() + origin; };
        size_t end = 0;
        ValueKind kind = ValueKindNone;
        HRESULT hr = handler->StartElement(path(), nullptr, &kind);
        if (FAILED(hr)) sax::Fail(hr, Quote(where) + L": the object refused the element");
        if (hr == S_FALSE) {  // not the object's: skipped with everything inside
            path_.resize(outer);
            return scanner_.Skip(element.content, element.empty);
        }
        switch (kind) {
            case ValueKindNone: end = ReadChildren(element, handler, origin, where); break;
            case ValueKindObject: {
                Ptr<IUnknown> object = ReadObject(element, where, &end);
                Delivered(handler->ObjectValue(path(), object.get()), where);
                break;
            }
            case ValueKindVariant: {
                VARIANT v;
                VariantInit(&v);
                try {
                    end = ReadVariant(element, &v, where);
                } catch (...) {
                    VariantClear(&v);
                    throw;
                }
                hr = handler->VariantValue(path(), v);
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
                if (!TextOf(element, &text_, &end)) {
                    // An element that holds elements is a wrapper whatever it answers.
                    end = ReadChildren(element, handler, origin, where);
                    break;
                }
                ReadValue(element, text_, handler, path(), kind, where);
                break;
            }
            default:
                sax::Fail(SAX_E_BADKIND, Quote(where) + L": the object answered value kind " + sax::FormatInt(kind));
        }
        hr = handler->EndElement(path());
        if (FAILED(hr)) sax::Fail(hr, Quote(where) + L": the object refused the end of the element");
        path_.resize(outer);
        return end;
    }

    // The text of a value element as the DOM would give it; false when it holds an element.
    bool TextOf(const Element& element, std::wstring* text, size_t* end) const {
        text->clear();
        if (element.empty) {
            *end = element.content;
            return true;
        }
        bool children = false;  // nodes that a DOM would hold before the next text
        size_t pos = element.content;
        for (;;) {
            const Scanner::Token token = scanner_.Read(pos, nullptr);
            switch (token.type) {
                case Scanner::Token::Start: return false;
                case Scanner::Token::End:
                case Scanner::Token::Done: *end = token.next; return true;
                case Scanner::Token::Text:
                    // White space alone is text only as the element's one child.
                    if (!Scanner::IsWhiteSpaceOnly(token.text) || (!children && scanner_.EndTagAt(token.next))) {
                        Scanner::AppendText(*text, token.text);
                        children = true;
                    }
                    break;
                case Scanner::Token::CData:
                    Scanner::AppendCData(*text, token.text);
                    children = true;
                    break;
                case Scanner::Token::Other: children = true; break;
            }
            pos = token.next;
        }
    }

    static void Delivered(HRESULT hr, const Where& where) {
        if (FAILED(hr)) sax::Fail(hr, Quote(where) + L": the object refused the value");
    }

    [[noreturn]] static void BadValue(const Where& where, std::wstring_view text, const wchar_t* what) {
        sax::Fail(SAX_E_BADVALUE, Quote(where) + L": " + Quote(text) + L" is no " + what);
    }

    [[noreturn]] void NoCharacter(const Where& where, std::wstring_view text) {
        sax::Fail(XML_E_INVALID_CHARACTER,
                  Quote(where) + L": " + Quote(text) + L" holds a code point that is no character.");
    }

    // The text of a string element: false for nil; the escaped form decoded into decoded. It
    // holds characters only, as the DOM form carries them.
    bool StringOf(const Element& element, const std::wstring& text, std::wstring_view* out, std::wstring* decoded,
                  const Where& where) {
        if (IsNil(element)) return false;
        if (element.Has(kEnc)) {
            const std::wstring_view enc = Value(element, kEnc);
            if (enc != L"escaped") sax::Fail(SAX_E_BADVALUE, Quote(where) + L": unknown text form " + Quote(enc));
            switch (sax::DecodeEscapedForm(text, decoded)) {
                case sax::EscapedForm::Read: break;
                case sax::EscapedForm::Malformed: BadValue(where, text, L"escaped text");
                case sax::EscapedForm::NoCharacter:
                    // As the DOM refuses a character reference to it.
                    NoCharacter(where, text);
            }
            *out = *decoded;
            return true;
        }
        *out = text;
        return true;
    }

    void RequireNotNil(const Element& element, const Where& where) {
        if (IsNil(element)) sax::Fail(SAX_E_BADVALUE, Quote(where) + L": a value cannot be nil");
    }

    void ReadValue(const Element& element, const std::wstring& text, IVOSAXEventHandler* handler, const wchar_t* name,
                   ValueKind kind, const Where& where) {
        switch (kind) {
            case ValueKindString:
            case ValueKindEncryptedString: {
                std::wstring_view value;
                std::wstring decoded, plain;
                if (!StringOf(element, text, &value, &decoded, where)) {
                    Delivered(handler->StringValue(name, nullptr), where);
                    return;
                }
                if (kind == ValueKindEncryptedString) {
                    if (!sax::Unscramble(value, &plain)) BadValue(where, value, L"scrambled text");
                    if (sax::HoldsNoCharacter(plain.data(), plain.size())) NoCharacter(where, value);
                    value = plain;
                }
                BSTR b = SysAllocStringLen(value.data(), UINT(value.size()));
                if (!b) throw std::bad_alloc();
                const HRESULT hr = handler->StringValue(name, b);
                SysFreeString(b);
                Delivered(hr, where);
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

    // Answers where element ends.
    size_t ReadVariant(const Element& element, VARIANT* v, const Where& where) {
        int64_t vt = 0;
        if (!element.Has(kVt)) sax::Fail(SAX_E_BADVALUE, Quote(where) + L": a VARIANT without type");
        if (!sax::ParseInt(Value(element, kVt), 0, 0xFFFF, &vt))
            sax::Fail(SAX_E_BADVALUE, Quote(where) + L": " + Quote(Value(element, kVt)) + L" is no VARIANT type");
        size_t end = 0;
        if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
            Ptr<IUnknown> object = ReadObject(element, where, &end);
            if (vt == VT_DISPATCH) {
                IDispatch* dispatch = nullptr;
                if (!object || (SUCCEEDED(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))) && dispatch)) {
                    v->vt = VT_DISPATCH;
                    v->pdispVal = dispatch;
                    return end;
                }
            }
            v->vt = VT_UNKNOWN;
            v->punkVal = object.get();
            if (v->punkVal) v->punkVal->AddRef();
            return end;
        }
        std::wstring& text = text_;
        if (!TextOf(element, &text, &end)) sax::Fail(SAX_E_BADVALUE, Quote(where) + L": a VARIANT holds elements");
        if (vt == VT_BSTR) {
            std::wstring_view value;
            std::wstring decoded;
            v->vt = VT_BSTR;
            v->bstrVal = nullptr;
            if (StringOf(element, text, &value, &decoded, where)) {
                v->bstrVal = SysAllocStringLen(value.data(), UINT(value.size()));
                if (!v->bstrVal) throw std::bad_alloc();
            }
            return end;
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
                return end;
            case VT_I1: v->cVal = CHAR(signedValue(INT8_MIN, INT8_MAX)); break;
            case VT_I2: v->iVal = SHORT(signedValue(INT16_MIN, INT16_MAX)); break;
            case VT_I4: v->lVal = LONG(signedValue(INT32_MIN, INT32_MAX)); break;
            case VT_CY: v->cyVal.int64 = signedValue(INT64_MIN, INT64_MAX); break;
            case VT_UI1: v->bVal = BYTE(unsignedValue(UINT8_MAX)); break;
            case VT_UI2: v->uiVal = USHORT(unsignedValue(UINT16_MAX)); break;
            case VT_UI4: v->ulVal = ULONG(unsignedValue(UINT32_MAX)); break;
            case VT_R4:
                if (!sax::ParseFloat(text, &v->fltVal)) BadValue(where, text, L"number");
                break;
            case VT_R8:
                if (!sax::ParseDouble(text, &v->dblVal)) BadValue(where, text, L"number");
                break;
            case VT_DATE: {
                if (!sax::ParseDouble(text, &v->date)) BadValue(where, text, L"date");
                // The DOM form writes a date by its calendar and refuses one that has none.
                SYSTEMTIME calendar{};
                if (!VariantTimeToSystemTime(v->date, &calendar))
                    sax::Fail(DISP_E_OVERFLOW, Quote(where) + L": date " + Quote(text) + L" has no calendar form");
                break;
            }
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
            case VT_I8:
            case VT_UI8:
            case VT_INT:
            case VT_UINT:
            case VT_ERROR:
                // Types that the DOM form cannot carry, refused as its save refuses them.
                sax::Fail(sax::UncarriedVariantType(VARTYPE(vt)), Quote(where) + L": VARIANT type " +
                                                                     Quote(Value(element, kVt)) +
                                                                     L" is not carried by documents");
            default:
                sax::Fail(SAX_E_BADVALUE, Quote(where) + L": VARIANT type " + Quote(Value(element, kVt)) +
                                              L" cannot be read");
        }
        v->vt = VARTYPE(vt);
        return end;
    }

    // An object read completely, and where its element's content starts.
    struct Read {
        IUnknown* object;
        size_t at;
    };

    const Scanner& scanner_;
    const std::vector<std::pair<std::wstring, std::wstring>> pairs_;
    std::vector<Scanner::Attribute> attributes_;  // of the start tag read last
    std::wstring path_;                           // the paths of the objects being read, each after a NUL
    std::wstring scratch_;                        // an attribute value that needed decoding
    std::wstring text_;                           // the text of the value element being read
    Ptr<PersistObjectFactory> factory_;
    Ptr<PersistObjectFactory> default_;
    std::unordered_map<LONG, Read> ids_;       // objects read completely
    std::unordered_set<LONG> reading_;         // ids of the objects being read
};

// A text the scanner refuses: the DOM parses it for the code and the reason of the refusal.
[[noreturn]] void RefuseText(LPCOLESTR xml) {
    Ptr<IXMLDOMDocument> document;
    HRESULT hr = CreateXmlDocument(document.out());
    if (FAILED(hr)) sax::Fail(hr, L"no XML document");
    Bstr text(xml);
    VARIANT_BOOL ok = VARIANT_FALSE;
    hr = document->loadXML(text.get(), &ok);
    if (FAILED(hr)) sax::Fail(hr, L"the XML text cannot be parsed");
    Ptr<IXMLDOMParseError> error;
    LONG code = 0, line = 0, column = 0;
    BSTR reason = nullptr;
    if (!ok && SUCCEEDED(document->get_parseError(error.out())) && error) {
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

// The checked text's scanner.
Scanner CheckedText(LPCOLESTR xml) {
    Scanner scanner(xml, std::wcslen(xml), kXmlDefaultMaxElementDepth);
    if (!scanner.Check()) RefuseText(xml);
    if (const size_t at = scanner.TooDeepObject(); at != Scanner::kNone) {
        LONG line = 0, column = 0;
        scanner.LineColumn(at, &line, &column);
        sax::Fail(XML_E_TOO_DEEP, L"line " + sax::FormatInt(line) + L", column " + sax::FormatInt(column) +
                                      L": Elements are nested deeper than the allowed " +
                                      sax::FormatInt(kXmlDefaultMaxElementDepth) + L" levels.");
    }
    return scanner;
}

}  // namespace

STDAPI SaxSetElementPairs(const SaxElementPair* pairs, ULONG count) {
    if (count && !pairs) return E_POINTER;
    for (ULONG i = 0; i < count; ++i)
        if (!pairs[i].first || !pairs[i].second || !*pairs[i].first || !*pairs[i].second) return E_INVALIDARG;
    try {
        std::vector<std::pair<std::wstring, std::wstring>> copy;
        copy.reserve(count);
        for (ULONG i = 0; i < count; ++i) copy.emplace_back(pairs[i].first, pairs[i].second);
        PairTable& table = Pairs();
        std::lock_guard<std::mutex> hold(table.lock);
        table.pairs = std::move(copy);
        table.set = true;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

STDAPI SaxDefaultElementPairs(const SaxElementPair** pairs, ULONG* count) {
    if (!pairs || !count) return E_POINTER;
    *pairs = sax::DefaultElementPairs(count);
    return S_OK;
}

STDAPI SaxLoadObject(LPCOLESTR xml, PersistenceContext* context, PersistObjectFactory* factory, REFIID riid,
                     void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!xml) return E_INVALIDARG;
    SetErrorInfo(0, nullptr);
    return sax::Guard([&]() -> HRESULT {
        const Scanner scanner = CheckedText(xml);
        Reader reader(scanner, context, factory);
        const Element root = reader.Root();
        size_t end = 0;
        Ptr<IUnknown> loaded = reader.ReadObject(root, Where{nullptr, root.name}, &end);
        if (!loaded) sax::Fail(E_INVALIDARG, Quote(root.name) + L": the root element describes no object");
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
        const Scanner scanner = CheckedText(xml);
        Reader reader(scanner, context, factory);
        const Element root = reader.Root();
        reader.ReadInto(root, object, handler.get(), Where{nullptr, root.name});
        return S_OK;
    });
}
