// The reader: checks the caller's text for what the platform's XML DOM refuses (so that a bad
// text reaches no handler), then walks it in place, reporting every element to the handler of
// the object it belongs to. Names, attribute values and texts are views of the caller's text;
// an element's path is built in one buffer that grows and shrinks with the walk.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "persist/internal/sax_load_counted.h"
#include "persist/persistcontext.h"
#include "persist/sax_known_names.h"
#include "platform/internal/block_arena.h"
#include "platform/internal/bstr_resize.h"
#include "platform/xmldom.h"
#include "sax_foreign_handler.h"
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

// The pairs of element names whose first the reader hands over before the second: a table
// that a load shares while it reads, and that SaxSetElementPairs replaces.
using PairList = std::vector<std::pair<std::wstring, std::wstring>>;

struct PairTable {
    std::mutex lock;
    std::shared_ptr<const PairList> pairs;
};

PairTable& Pairs() {
    static PairTable table;
    return table;
}

std::shared_ptr<const PairList> CurrentPairs() {
    PairTable& table = Pairs();
    std::lock_guard<std::mutex> hold(table.lock);
    if (!table.pairs) {
        ULONG count = 0;
        const SaxElementPair* pairs = sax::DefaultElementPairs(&count);
        auto defaults = std::make_shared<PairList>();
        for (ULONG i = 0; i < count; ++i) defaults->emplace_back(pairs[i].first, pairs[i].second);
        table.pairs = std::move(defaults);
    }
    return table.pairs;
}

// ---------------------------------------------------------------- elements

// The attributes the reader asks about.
enum Attr { kNil, kRef, kType, kVersion, kId, kEnc, kVt, kAttrCount };

// Whether the checked attribute name at name is known (its first character already compared):
// a checked name ends at white space or "=", which no known name holds, so the comparison
// stops there at the latest.
template <size_t N>
inline bool IsAttribute(const wchar_t* name, const wchar_t (&known)[N]) {
    for (size_t j = 1; j + 1 < N; ++j)
        if (name[j] != known[j]) return false;
    const wchar_t after = name[N - 1];
    return after == L'=' || after == L' ' || after == L'\t' || after == L'\n' || after == L'\r';
}

// Which of the reader's attributes the checked name at name is; kAttrCount for any other.
inline Attr KnownAttribute(const wchar_t* name) {
    switch (name[0]) {
        case L'n': return IsAttribute(name, L"nil") ? kNil : kAttrCount;
        case L'r': return IsAttribute(name, L"ref") ? kRef : kAttrCount;
        case L't': return IsAttribute(name, L"type") ? kType : kAttrCount;
        case L'v': return IsAttribute(name, L"vt") ? kVt : IsAttribute(name, L"version") ? kVersion : kAttrCount;
        case L'i': return IsAttribute(name, L"id") ? kId : kAttrCount;
        case L'e': return IsAttribute(name, L"enc") ? kEnc : kAttrCount;
        default: return kAttrCount;
    }
}

// A whole number: mostly up to nine digits alone, read here without a call; any other text as
// ParseInt reads it.
inline bool IntOf(std::wstring_view text, int64_t min, int64_t max, int64_t* out) {
    const size_t n = text.size();
    if (n - 1 < 9) {
        int64_t v = 0;
        size_t i = 0;
        for (; i < n; ++i) {
            const uint32_t d = uint32_t(text[i]) - uint32_t(L'0');
            if (d > 9) break;
            v = v * 10 + d;
        }
        if (i == n) {
            if (v < min || v > max) return false;
            *out = v;
            return true;
        }
    }
    return sax::ParseInt(text, min, max, out);
}

// Whether a and b are the same text (class names and versions, compared without a library call).
inline bool Same(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() && SaxSameChars(a.data(), b.data(), a.size());
}

// Whether text is word, compared as a block of memory (which costs no call for short words).
template <size_t N>
inline bool IsWord(std::wstring_view text, const wchar_t (&word)[N]) {
    return text.size() == N - 1 && std::memcmp(text.data(), word, (N - 1) * sizeof(wchar_t)) == 0;
}

// A boolean: mostly "true" or "false" as they stand; any other text as ParseBool reads it.
inline bool BoolOf(std::wstring_view text, bool* out) {
    if (IsWord(text, L"true")) {
        *out = true;
        return true;
    }
    if (IsWord(text, L"false")) {
        *out = false;
        return true;
    }
    return sax::ParseBool(text, out);
}

// A start tag as the reader needs it: views of the caller's text and where its items are; it is
// also where its element stands, for messages.
struct Element : Where {
    size_t content = 0;  // its first content item
    size_t end = 0;      // the item after it
    bool pair = false;   // the name holds a UTF-16 pair
    unsigned present = 0;
    uint32_t attributes[kAttrCount];  // the attribute items, where present says so

    bool Has(Attr a) const { return (present >> a) & 1u; }
};

// The paths of the elements being read, in one buffer that grows and shrinks with the walk; a
// NUL always follows its last character, so that a path ends there for the handlers. Every
// name is appended after a "/", the first of an object's paths too: its path begins after it.
class PathBuffer {
public:
    PathBuffer() : data_(new wchar_t[kFirst]), capacity_(kFirst) { data_[0] = L'\0'; }
    PathBuffer(const PathBuffer&) = delete;
    PathBuffer& operator=(const PathBuffer&) = delete;
    ~PathBuffer() { delete[] data_; }

    size_t Size() const { return size_; }
    // The path of an object's element, the object's paths beginning at origin.
    const wchar_t* From(size_t origin) const { return data_ + origin + 1; }
    void Append(wchar_t c) {
        if (capacity_ - size_ < 2) Grow(1);
        data_[size_++] = c;
        data_[size_] = L'\0';
    }
    // Appends "/" and name, the name of a child element of the checked text: it is copied eight
    // characters at a time, which may read up to seven beyond it (a child's name is followed by
    // at least "/>" and its parent's end tag, and the text by a NUL) and write up to seven beyond
    // it (the room is there).
    void AppendChildName(std::wstring_view name) {
        const size_t n = name.size();
        if (size_ + n > capacity_ - 9) Grow(n + 8);
        wchar_t* p = data_ + size_;
        *p++ = L'/';
        // A name has a character at least.
        for (size_t i = 0;; ) {
            std::memcpy(p + i, name.data() + i, 4 * sizeof(wchar_t));
            std::memcpy(p + i + 4, name.data() + i + 4, 4 * sizeof(wchar_t));
            i += 8;
            if (i >= n) break;
        }
        p[n] = L'\0';
        size_ = size_t(p + n - data_);
    }
    // Appends "/" and name, any name.
    void AppendName(const std::wstring& name) {
        if (capacity_ - size_ < name.size() + 2) Grow(name.size() + 1);
        wchar_t* p = data_ + size_;
        *p++ = L'/';
        std::char_traits<wchar_t>::copy(p, name.data(), name.size() + 1);
        size_ = size_t(p + name.size() - data_);
    }
    void Truncate(size_t size) {
        size_ = size;
        data_[size] = L'\0';
    }

private:
    static constexpr size_t kFirst = 256;
    void Grow(size_t more) {
        const size_t capacity = std::max(2 * capacity_, size_ + more + 1);
        wchar_t* data = new wchar_t[capacity];
        std::char_traits<wchar_t>::copy(data, data_, size_ + 1);
        delete[] data_;
        data_ = data;
        capacity_ = capacity;
    }

    wchar_t* data_;
    size_t size_ = 0;
    size_t capacity_;
};

// An object read completely, and the first content item of its element.
struct Read {
    IUnknown* object;  // a reference held
    size_t at;
};

// The objects read completely, by id: ids below dense (a save numbers its objects from 1 on) in
// a vector, any other in a map.
class ReadObjects {
public:
    explicit ReadObjects(size_t dense) : dense_(dense) { byId_.reserve(std::min(dense_, size_t(256))); }
    ReadObjects(const ReadObjects&) = delete;
    ReadObjects& operator=(const ReadObjects&) = delete;
    ~ReadObjects() {
        for (const Read& r : byId_)
            if (r.object) r.object->Release();
        for (auto& [id, r] : others_)
            if (r.object) r.object->Release();
    }
    const Read* Find(LONG id) const {
        const Read* r = Entry(id);
        return r && r->object ? r : nullptr;
    }
    // Whether an object with id was read or is being read.
    bool Taken(LONG id) const { return Entry(id) != nullptr; }
    // Keeps id as the id of an object being read.
    void Reading(LONG id) { Slot(id) = Read{nullptr, kReading}; }
    // Takes the reference.
    void Add(LONG id, Read read) { Slot(id) = read; }

private:
    static constexpr size_t kReading = ~size_t(0);

    const Read* Entry(LONG id) const {
        if (size_t(id) < dense_) {
            if (size_t(id) >= byId_.size()) return nullptr;
            const Read& r = byId_[size_t(id)];
            return r.object || r.at == kReading ? &r : nullptr;
        }
        auto found = others_.find(id);
        return found == others_.end() ? nullptr : &found->second;
    }
    Read& Slot(LONG id) {
        if (size_t(id) < dense_) {
            if (size_t(id) >= byId_.size())
                byId_.resize(std::min(dense_, std::max(size_t(id) + 1, 2 * byId_.size())), Read{nullptr, 0});
            return byId_[size_t(id)];
        }
        return others_[id];
    }

    size_t dense_;
    std::vector<Read> byId_;  // object NULL: none, or being read (at kReading)
    std::unordered_map<LONG, Read> others_;
};

// One BSTR that holds the string values in turn, each for the time of the handler's call, so
// that a value costs no allocation: its length is set in place while the characters fit the
// room it was made with.
class ValueBstr {
public:
    ValueBstr() = default;
    ValueBstr(const ValueBstr&) = delete;
    ValueBstr& operator=(const ValueBstr&) = delete;
    ~ValueBstr() { SysFreeString(b_); }

    BSTR Hold(std::wstring_view value) {
        const size_t n = value.size();
        if (!b_ || n > room_) {
            constexpr size_t kMost = (UINT32_MAX - 16) / sizeof(OLECHAR);  // what a BSTR holds at most
            if (n > kMost) throw std::bad_alloc();
            const size_t room = std::min(kMost, std::max({n, 2 * room_, size_t(64)}));
            BSTR fresh = SysAllocStringLen(nullptr, UINT(room));
            if (!fresh) throw std::bad_alloc();
            SysFreeString(b_);
            b_ = fresh;
            room_ = room;
        }
        sax::CopyChars(b_, value.data(), n);  // mostly a few characters: no library call
        SysSetStringLenWithin(b_, UINT(n));
        return b_;
    }

private:
    BSTR b_ = nullptr;
    size_t room_ = 0;
};

// The handler the reader calls: its calls below an object's own element carry each name's
// length and, after the element's start, what the handler found for the name.
using Handler = SaxKnownNameHandler*;

// The handler of object: its face of known names when it answers one, else its
// IVOSAXEventHandler behind that face. Empty, with the QueryInterface's failure in *hr, when it
// has neither.
Ptr<SaxKnownNameHandler> HandlerOf(IUnknown* object, HRESULT* hr) {
    Ptr<SaxKnownNameHandler> known;
    if (SUCCEEDED(object->QueryInterface(IID_SaxKnownNameHandler, known.out_void())) && known) return known;
    Ptr<IVOSAXEventHandler> handler;
    *hr = object->QueryInterface(IID_IVOSAXEventHandler, handler.out_void());
    if (FAILED(*hr) || !handler) {
        if (SUCCEEDED(*hr)) *hr = E_NOINTERFACE;
        return Ptr<SaxKnownNameHandler>();
    }
    Ptr<SaxKnownNameHandler> foreign(sax::NewForeignHandler(handler.get()));
    if (!foreign) throw std::bad_alloc();
    return foreign;
}

class Reader {
public:
    Reader(const Scanner& scanner, PersistenceContext* context, PersistObjectFactory* factory)
        : scanner_(scanner), items_(scanner.Items().data()), itemCount_(scanner.Items().size()), text_(scanner.Text()),
          textSize_(scanner.Size()), aheadAt_(textSize_ < kAheadFrom ? SIZE_MAX : 0),
          pairsHeld_(CurrentPairs()), pairs_(*pairsHeld_), ids_(scanner.Size() / 64) {
        if (factory) {
            factory->AddRef();
            factory_ = Ptr<PersistObjectFactory>(factory);
        } else if (context) {
            Ptr<PersistenceContext> fresh;
            if (SUCCEEDED(context->QueryInterface(IID_PersistenceContext, fresh.out_void())) && fresh)
                fresh->GetObjectFactory(factory_.out());
        }
        classNames_.reserve(16);
        for (const auto& [first, second] : pairs_) {
            pairLengths_ |= uint64_t(1) << (first.size() & 63) | uint64_t(1) << (second.size() & 63);
            pairInitials_ |= uint64_t(1) << (first[0] & 63) | uint64_t(1) << (second[0] & 63);
        }
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    ~Reader() = default;

    // The root element's start tag.
    Element Root() { return ElementAt(scanner_.RootItem(), nullptr); }

    // The object that element describes (NULL for a nil element), created and loaded.
    Ptr<IUnknown> ReadObject(const Element& element, const Where& where) {
        if (IsNil(element)) return Ptr<IUnknown>();
        if (element.Has(kRef)) {
            int64_t ref = 0;
            if (!IntValue(element, kRef, 1, INT32_MAX, &ref))
                sax::Fail(SAX_E_BADVALUE, Quote(where) + L": reference " + Quote(Value(element, kRef)) + L" is no object id");
            const Read* found = ids_.Find(LONG(ref));
            // Only to an object that stands before in the text (one read early, as the first of a
            // pair, may stand after): the scanner's count of the nesting takes references so.
            if (!found || found->at > element.content)
                sax::Fail(SAX_E_BADREFERENCE, Quote(where) + L": no object " + Quote(Value(element, kRef)) + L" was read before");
            found->object->AddRef();
            return Ptr<IUnknown>(found->object);
        }
        if (!element.Has(kType)) sax::Fail(SAX_E_NOTYPE, Quote(where) + L": an object without type");
        const ClassName& name = ClassNameOf(element, where);
        const LONG id = ReadId(element, where);
        Ptr<IUnknown> object = Create(name, where);
        HRESULT hr = S_OK;
        const Ptr<SaxKnownNameHandler> handler = HandlerOf(object.get(), &hr);
        if (!handler) sax::Fail(hr, Quote(where) + L": class " + Quote(Value(element, kType)) + L" cannot be read");
        Load(element, handler.get(), id, object.get(), where);
        return object;
    }

    // Loads element into an existing object (the root of SaxLoadObjectInto).
    void ReadInto(const Element& element, IUnknown* object, Handler handler, const Where& where) {
        if (IsNil(element) || element.Has(kRef))
            sax::Fail(E_INVALIDARG, Quote(where) + L": the root element describes no object");
        Load(element, handler, ReadId(element, where), object, where);
    }

private:
    // The element whose start item is at.
    [[gnu::always_inline]] Element ElementAt(size_t at, const Where* up) {
        const Scanner::Item& start = items_[at];
        Ahead(start.at);
        Element e;
        e.up = up;
        e.name = std::wstring_view(text_ + start.at, start.size);
        e.end = start.link;
        e.pair = start.bits & Scanner::kPair;
        size_t i = at + 1;
        for (; i < itemCount_ && items_[i].Type() == Scanner::kAttributeItem; ++i) {
            const Attr k = KnownAttribute(text_ + items_[i].at);
            if (k == kAttrCount || e.Has(k)) continue;
            e.attributes[k] = uint32_t(i);
            e.present |= 1u << k;
        }
        e.content = i;
        return e;
    }

    std::wstring_view View(uint32_t at, uint32_t size) const { return std::wstring_view(text_ + at, size); }

    // Asks for the text some way ahead of the element at at, in a text too large for the
    // caches to keep between the check and the walk: the walk reads it forward but touches only
    // its names and values, too sparsely for the processor to fetch ahead on its own. (In a
    // smaller text the asking costs more than it saves.)
    static constexpr size_t kAheadFrom = size_t(1) << 21;  // characters: 8 MB
    static constexpr size_t kAheadChars = 512;               // 2 KB, asked for half of it at a time
    [[gnu::always_inline]] void Ahead(uint32_t at) {
        if (at >= aheadAt_) [[unlikely]] FetchAhead(at);
    }
    [[gnu::noinline]] void FetchAhead(size_t at) {
        constexpr size_t kLineChars = 64 / sizeof(wchar_t);
        const size_t want = std::min(at + kAheadChars, textSize_);
        for (fetched_ = std::max(fetched_, at); fetched_ < want; fetched_ += kLineChars) __builtin_prefetch(text_ + fetched_);
        aheadAt_ = at + kAheadChars / 2;
    }

    // The value of an attribute that element has as the text writes it, references not replaced.
    std::wstring_view Raw(const Element& element, Attr a) const {
        const Scanner::Item& item = items_[element.attributes[a]];
        return View(item.link, item.size);
    }
    // The value of an attribute that element has; valid until the next call that uses scratch.
    std::wstring_view Value(const Element& element, Attr a, std::wstring& scratch) const {
        return Scanner::AttributeValue(Raw(element, a), scratch);
    }
    std::wstring_view Value(const Element& element, Attr a) { return Value(element, a, scratch_); }
    // The integer an attribute that element has holds: its text read as it stands where that
    // gives one (a reference makes no number; white space of any kind is trimmed alike), else
    // the value.
    bool IntValue(const Element& element, Attr a, int64_t min, int64_t max, int64_t* out) {
        return IntOf(Raw(element, a), min, max, out) || sax::ParseInt(Value(element, a), min, max, out);
    }

    // A class and version as the factories are asked for them: a document names few classes,
    // each many times, and is looked up by the attributes as the text writes them.
    struct ClassName {
        ClassName(std::wstring_view rawType, const std::wstring_view* rawVersion, std::wstring_view type,
                  std::wstring_view version)
            : hasVersion(rawVersion != nullptr), typeAsWritten(rawType == type),
              versionAsWritten(!rawVersion || *rawVersion == version),
              rawType(typeAsWritten ? std::wstring_view() : rawType),
              rawVersion(versionAsWritten ? std::wstring_view() : *rawVersion),
              typeBstr(SysAllocStringLen(type.data(), UINT(type.size()))),
              versionBstr(hasVersion ? SysAllocStringLen(version.data(), UINT(version.size())) : nullptr),
              typeSize(type.size()), versionSize(version.size()) {
            if (!typeBstr || (hasVersion && !versionBstr)) {
                SysFreeString(typeBstr);
                SysFreeString(versionBstr);
                throw std::bad_alloc();
            }
            writtenType = typeAsWritten ? Type() : std::wstring_view(rawType);
            writtenVersion = versionAsWritten ? Version() : std::wstring_view(this->rawVersion);
        }
        ClassName(const ClassName&) = delete;
        ClassName& operator=(const ClassName&) = delete;
        ~ClassName() {
            SysFreeString(typeBstr);
            SysFreeString(versionBstr);
        }
        std::wstring_view Type() const { return std::wstring_view(typeBstr, typeSize); }
        std::wstring_view Version() const { return std::wstring_view(versionBstr, versionSize); }
        // Whether the element's type and version, as the text writes them, name this class.
        bool IsNamed(std::wstring_view type, bool withVersion, std::wstring_view version) const {
            return hasVersion == withVersion && Same(writtenType, type) && (!withVersion || Same(writtenVersion, version));
        }

        const bool hasVersion;
        const bool typeAsWritten, versionAsWritten;  // the text writes them as they are
        const std::wstring rawType, rawVersion;      // else as it writes them
        const BSTR typeBstr, versionBstr;
        const size_t typeSize, versionSize;
        std::wstring_view writtenType, writtenVersion;  // views of the above
    };
    static constexpr size_t kClassNamesKept = 64;  // at most 255, the slots' range
    static constexpr size_t kClassSlots = 64;

    // The class of an object element, which has a type.
    const ClassName& ClassNameOf(const Element& element, const Where& where) {
        const bool hasVersion = element.Has(kVersion);
        const std::wstring_view rawType = Raw(element, kType);
        const std::wstring_view rawVersion = hasVersion ? Raw(element, kVersion) : std::wstring_view();
        auto named = [&](const ClassName& c) { return c.IsNamed(rawType, hasVersion, rawVersion); };
        // The class last found for a type of this length and last character is mostly the one.
        uint8_t& slot = classSlots_[(rawType.size() + (rawType.empty() ? 0 : size_t(rawType.back()) * 7)) % kClassSlots];
        if (slot && named(*classNames_[slot - 1])) return *classNames_[slot - 1];
        for (size_t i = 0; i < classNames_.size(); ++i) {
            if (named(*classNames_[i])) {
                slot = uint8_t(i + 1);
                return *classNames_[i];
            }
        }
        const std::wstring_view type = sax::Trim(Value(element, kType, scratch_));
        if (type.empty()) sax::Fail(SAX_E_NOTYPE, Quote(where) + L": an object without type");
        const std::wstring_view version = hasVersion ? Value(element, kVersion, versionScratch_) : std::wstring_view();
        // A text naming ever new classes keeps only the first ones.
        if (classNames_.size() >= kClassNamesKept) classNames_.pop_back();
        classNames_.push_back(std::make_unique<ClassName>(rawType, hasVersion ? &rawVersion : nullptr, type, version));
        slot = uint8_t(classNames_.size());
        return *classNames_.back();
    }

    bool IsNil(const Element& element) {
        if (!element.Has(kNil)) return false;
        const std::wstring_view raw = Raw(element, kNil);
        if (IsWord(raw, L"true")) return true;
        const std::wstring_view nil = sax::Trim(Value(element, kNil));
        return nil.size() == 4 && nil[0] == L't' && nil[1] == L'r' && nil[2] == L'u' && nil[3] == L'e';
    }

    LONG ReadId(const Element& element, const Where& where) {
        if (!element.Has(kId)) return 0;
        int64_t id = 0;
        if (!IntValue(element, kId, 1, INT32_MAX, &id))
            sax::Fail(SAX_E_BADVALUE, Quote(where) + L": id " + Quote(Value(element, kId)) + L" is no object id");
        if (ids_.Taken(LONG(id)))
            sax::Fail(SAX_E_BADREFERENCE, Quote(where) + L": object id " + Quote(Value(element, kId)) + L" is used twice");
        return LONG(id);
    }

    void Load(const Element& element, Handler handler, LONG id, IUnknown* object, const Where& where) {
        if (id) ids_.Reading(id);
        ValueKind kind = ValueKindNone;
        HRESULT hr = handler->StartElement(nullptr, nullptr, &kind);
        if (FAILED(hr)) sax::Fail(hr, Quote(where) + L": the object refused its element");
        // The object's paths start after the path of the element that holds it.
        const size_t outer = path_.Size();
        path_.Append(L'\0');
        ReadChildren(element, handler, path_.Size(), where);
        path_.Truncate(outer);
        hr = handler->EndElement(nullptr);
        if (FAILED(hr)) sax::Fail(hr, Quote(where) + L": the object refused the end of its element");
        if (id) {
            object->AddRef();
            ids_.Add(id, Read{object, element.content});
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
    Ptr<IUnknown> Create(const ClassName& name, const Where& where) {
        const BSTR t = name.typeBstr;
        const BSTR v = name.versionBstr;
        HRESULT hr = CLASS_E_CLASSNOTAVAILABLE;
        if (factory_) {
            Ptr<IUnknown> object;
            hr = factory_->CreateObject(t, v, IID_IUnknown, object.out_void());
            if (SUCCEEDED(hr) && object) return object;
            if (SUCCEEDED(hr)) hr = CLASS_E_CLASSNOTAVAILABLE;
        }
        if (hr == CLASS_E_CLASSNOTAVAILABLE) {
            Ptr<IUnknown> object;
            hr = DefaultFactory()->CreateObject(t, v, IID_IUnknown, object.out_void());
            if (SUCCEEDED(hr) && object) return object;
            if (SUCCEEDED(hr)) hr = CLASS_E_CLASSNOTAVAILABLE;
        }
        sax::Fail(hr, Quote(where) + L": no object of class " + Quote(name.Type()) +
                          (name.hasVersion ? L" version " + Quote(name.Version()) : std::wstring()) + L" can be created");
    }

    // The first element among the siblings from item at on (before end) that is named name;
    // npos when none.
    size_t FindSibling(size_t at, size_t end, std::wstring_view name) const {
        while (at < end) {
            const Scanner::Item& item = items_[at];
            if (item.Type() != Scanner::kStartItem) {
                ++at;
                continue;
            }
            if (View(item.at, item.size) == name) return at;
            at = item.link;
        }
        return std::wstring_view::npos;
    }

    // The children of parent, in order but that the first of a pair comes before the second.
    // origin is where the paths of the object begin in path_.
    void ReadChildren(const Element& parent, Handler handler, size_t origin, const Where& where) {
        uint64_t looked = 0;        // pairs whose first was seen or looked for
        std::vector<size_t> early;  // firsts of pairs read before their place
        size_t earliest = SIZE_MAX;  // the first of them
        for (size_t at = parent.content; at < parent.end;) {
            const Scanner::Item& item = items_[at];
            if (item.Type() != Scanner::kStartItem) {
                ++at;
                continue;
            }
            const size_t next = item.link;
            if (at >= earliest && std::find(early.begin(), early.end(), at) != early.end()) {
                at = next;
                continue;
            }
            const Element element = ElementAt(at, &where);
            if ((pairLengths_ >> (element.name.size() & 63) & 1u) && (pairInitials_ >> (element.name[0] & 63) & 1u)) {
                ReadFirstOfPair(parent, element.name, next, &looked, &early, handler, origin, where);
                if (!early.empty()) earliest = *std::min_element(early.begin(), early.end());
            }
            ReadElement(element, handler, origin, element);
            at = next;
        }
    }

    // Where name is the second of a pair whose first was neither seen nor looked for, reads the
    // first among the siblings after it (from next on) now, and keeps it in early. Out of the
    // loop over the children, which it would only make larger.
    [[gnu::noinline]] void ReadFirstOfPair(const Element& parent, std::wstring_view name, size_t next,
                                           uint64_t* looked, std::vector<size_t>* early, Handler handler,
                                           size_t origin, const Where& where) {
        for (size_t k = 0; k < pairs_.size() && k < 64; ++k) {
            if (*looked >> k & 1u) continue;
            if (Same(name, pairs_[k].first)) {
                *looked |= uint64_t(1) << k;
            } else if (Same(name, pairs_[k].second)) {
                *looked |= uint64_t(1) << k;
                const size_t first = FindSibling(next, parent.end, pairs_[k].first);
                if (first == std::wstring_view::npos) continue;
                early->push_back(first);
                const Element before = ElementAt(first, &where);
                ReadElement(before, handler, origin, before);
            }
        }
    }

    // Inside the loop over the children (and its value reading with it), so that an element
    // costs no call of the reader's own.
    [[gnu::always_inline]] void ReadElement(const Element& element, Handler handler, size_t origin,
                                            const Where& where) {
        const size_t outer = path_.Size();
        if (element.pair) {
            name_.clear();
            Scanner::AppendName(name_, element.name);
            path_.AppendName(name_);
        } else {
            path_.AppendChildName(element.name);
        }
        // The buffer may grow below: the path is taken anew for every call.
        auto path = [&] { return path_.From(origin); };
        ValueKind kind = ValueKindNone;
        uint32_t known = kSaxNoKnownName;
        HRESULT hr = handler->StartKnown(path(), path_.Size() - origin - 1, &kind, &known);
        if (FAILED(hr)) sax::Fail(hr, Quote(where) + L": the object refused the element");
        if (hr == S_FALSE) {  // not the object's: skipped with everything inside
            path_.Truncate(outer);
            return;
        }
        // The kinds other than numbers and flags are read out of the loop, which they would
        // only make larger.
        bool delivered = true;  // a value was handed over (no element below it was read)
        switch (kind) {
            case ValueKindNone:
                ReadChildren(element, handler, origin, where);
                delivered = false;
                break;
            case ValueKindObject: {
                Ptr<IUnknown> object = ReadObject(element, where);
                Delivered(handler->ValueKnown(path_.From(origin), known, object.get(), ValueKindObject), where);
                break;
            }
            case ValueKindVariant: ReadVariantElement(element, handler, known, origin, where); break;
            // One case a kind, so that the kind is looked at once.
            case ValueKindString:
                delivered = ReadValueElement<ValueKindString>(element, handler, known, origin, where);
                break;
            case ValueKindEncryptedString:
                delivered = ReadOtherValueElement<ValueKindEncryptedString>(element, handler, known, origin, where);
                break;
            case ValueKindLong: delivered = ReadValueElement<ValueKindLong>(element, handler, known, origin, where); break;
            case ValueKindULong:
                delivered = ReadOtherValueElement<ValueKindULong>(element, handler, known, origin, where);
                break;
            case ValueKindDouble:
                delivered = ReadOtherValueElement<ValueKindDouble>(element, handler, known, origin, where);
                break;
            case ValueKindBool: delivered = ReadValueElement<ValueKindBool>(element, handler, known, origin, where); break;
            default:
                sax::Fail(SAX_E_BADKIND, Quote(where) + L": the object answered value kind " + sax::FormatInt(kind));
        }
        if (!delivered || !SaxEndsNothing(known)) {
            hr = handler->EndKnown(path(), known);
            if (FAILED(hr)) sax::Fail(hr, Quote(where) + L": the object refused the end of the element");
        }
        path_.Truncate(outer);
    }

    [[gnu::noinline]] void ReadVariantElement(const Element& element, Handler handler, uint32_t known, size_t origin,
                                              const Where& where) {
        VARIANT v;
        VariantInit(&v);
        try {
            ReadVariant(element, &v, where);
        } catch (...) {
            VariantClear(&v);
            throw;
        }
        const HRESULT hr = handler->ValueKnown(path_.From(origin), known, &v, ValueKindVariant);
        VariantClear(&v);
        Delivered(hr, where);
    }

    template <ValueKind kKind>
    [[gnu::noinline]] bool ReadOtherValueElement(const Element& element, Handler handler, uint32_t known, size_t origin,
                                                 const Where& where) {
        return ReadValueElement<kKind>(element, handler, known, origin, where);
    }

    // False when the element held elements, which were read in place of a value.
    template <ValueKind kKind>
    [[gnu::always_inline]] bool ReadValueElement(const Element& element, Handler handler, uint32_t known, size_t origin,
                                                 const Where& where) {
        std::wstring_view text;
        if (!TextOf(element, &text)) {
            // An element that holds elements is a wrapper whatever it answers.
            ReadChildren(element, handler, origin, where);
            return false;
        }
        ReadValue(element, text, handler, path_.From(origin), known, kKind, where);
        return true;
    }

    // The text of a value element as the DOM would give it (a view of the caller's text or of
    // value_, valid until the next call); false when it holds an element.
    [[gnu::always_inline]] bool TextOf(const Element& element, std::wstring_view* out) {
        *out = std::wstring_view();
        if (element.content == element.end) return true;
        // Mostly one text that needs no change, the element's one child.
        const Scanner::Item& first = items_[element.content];
        if (element.end - element.content == 1 && first.Type() == Scanner::kTextItem && (first.bits & Scanner::kPlain)) {
            *out = View(first.at, first.size);
            return true;
        }
        return JoinedTextOf(element, out);
    }
    // TextOf for any other content, out of the loop over the children.
    [[gnu::noinline]] bool JoinedTextOf(const Element& element, std::wstring_view* out) {
        value_.clear();
        for (size_t at = element.content; at < element.end; ++at) {
            const Scanner::Item& item = items_[at];
            switch (item.Type()) {
                case Scanner::kStartItem: return false;
                case Scanner::kTextItem: Scanner::AppendText(value_, View(item.at, item.size)); break;
                case Scanner::kCDataItem: Scanner::AppendCData(value_, View(item.at, item.size)); break;
                default: break;
            }
        }
        *out = value_;
        return true;
    }

    [[gnu::always_inline]] static void Delivered(HRESULT hr, const Where& where) {
        if (FAILED(hr)) [[unlikely]] Refused(hr, where);
    }
    [[noreturn, gnu::noinline]] static void Refused(HRESULT hr, const Where& where) {
        sax::Fail(hr, Quote(where) + L": the object refused the value");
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
    [[gnu::always_inline]] bool StringOf(const Element& element, std::wstring_view text, std::wstring_view* out, std::wstring* decoded,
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

    [[gnu::always_inline]] void RequireNotNil(const Element& element, const Where& where) {
        if (element.Has(kNil)) [[unlikely]] RequireNotNilled(element, where);
    }
    [[gnu::noinline]] void RequireNotNilled(const Element& element, const Where& where) {
        if (IsNil(element)) sax::Fail(SAX_E_BADVALUE, Quote(where) + L": a value cannot be nil");
    }

    [[gnu::always_inline]] void ReadValue(const Element& element, std::wstring_view text, Handler handler,
                                          const wchar_t* name, uint32_t known, ValueKind kind, const Where& where) {
        switch (kind) {
            case ValueKindString:
            case ValueKindEncryptedString: {
                std::wstring_view value;
                std::wstring decoded, plain;
                if (!StringOf(element, text, &value, &decoded, where)) {
                    Delivered(handler->ValueKnown(name, known, nullptr, ValueKindString), where);
                    return;
                }
                if (kind == ValueKindEncryptedString) {
                    if (!sax::Unscramble(value, &plain)) BadValue(where, value, L"scrambled text");
                    if (sax::HoldsNoCharacter(plain.data(), plain.size())) NoCharacter(where, value);
                    value = plain;
                }
                Delivered(handler->ValueKnown(name, known, valueBstr_.Hold(value), ValueKindString), where);
                return;
            }
            case ValueKindLong: {
                RequireNotNil(element, where);
                int64_t v = 0;
                if (!IntOf(text, INT32_MIN, INT32_MAX, &v)) BadValue(where, text, L"32-bit integer");
                const LONG value = LONG(v);
                Delivered(handler->ValueKnown(name, known, &value, ValueKindLong), where);
                return;
            }
            case ValueKindULong: {
                RequireNotNil(element, where);
                uint64_t v = 0;
                if (!sax::ParseUInt(text, UINT32_MAX, &v)) BadValue(where, text, L"unsigned 32-bit integer");
                const ULONG value = ULONG(v);
                Delivered(handler->ValueKnown(name, known, &value, ValueKindULong), where);
                return;
            }
            case ValueKindDouble: {
                RequireNotNil(element, where);
                double v = 0;
                if (!sax::ParseDouble(text, &v)) BadValue(where, text, L"number");
                Delivered(handler->ValueKnown(name, known, &v, ValueKindDouble), where);
                return;
            }
            case ValueKindBool: {
                RequireNotNil(element, where);
                bool v = false;
                if (!BoolOf(text, &v)) BadValue(where, text, L"boolean");
                const BYTE flag = v ? 1 : 0;
                Delivered(handler->ValueKnown(name, known, &flag, ValueKindBool), where);
                return;
            }
            default: return;
        }
    }

    void ReadVariant(const Element& element, VARIANT* v, const Where& where) {
        int64_t vt = 0;
        if (!element.Has(kVt)) sax::Fail(SAX_E_BADVALUE, Quote(where) + L": a VARIANT without type");
        if (!IntValue(element, kVt, 0, 0xFFFF, &vt))
            sax::Fail(SAX_E_BADVALUE, Quote(where) + L": " + Quote(Value(element, kVt)) + L" is no VARIANT type");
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
        std::wstring_view text;
        if (!TextOf(element, &text)) sax::Fail(SAX_E_BADVALUE, Quote(where) + L": a VARIANT holds elements");
        if (vt == VT_BSTR) {
            std::wstring_view value;
            std::wstring decoded;
            v->vt = VT_BSTR;
            v->bstrVal = nullptr;
            if (StringOf(element, text, &value, &decoded, where)) {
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
                // Taken as the DOM form carries it: to the second, and refused without calendar form.
                if (!sax::DateToTheSecond(v->date, &v->date))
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
    }

    const Scanner& scanner_;
    const Scanner::Item* const items_;
    const size_t itemCount_;
    const wchar_t* const text_;
    const size_t textSize_;
    size_t aheadAt_;      // where the text is asked for anew (never in a small text)
    size_t fetched_ = 0;  // the text before it was asked for
    const std::shared_ptr<const PairList> pairsHeld_;
    const PairList& pairs_;
    uint64_t pairLengths_ = 0;  // a bit for the length of every name in pairs_ (modulo 64)
    uint64_t pairInitials_ = 0; // a bit for the first character of every name in pairs_ (modulo 64)
    PathBuffer path_;       // the paths of the objects being read, each after a NUL
    std::wstring name_;     // a name with its UTF-16 pairs joined
    std::wstring scratch_;         // an attribute value that needed decoding
    std::wstring versionScratch_;  // the version attribute's, beside the type's
    std::vector<std::unique_ptr<ClassName>> classNames_;
    uint8_t classSlots_[kClassSlots] = {};  // an index into classNames_ plus one, or 0
    std::wstring value_;    // the text of the value element being read
    ValueBstr valueBstr_;   // the string value being handed over
    Ptr<PersistObjectFactory> factory_;
    Ptr<PersistObjectFactory> default_;
    ReadObjects ids_;             // objects read completely and being read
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

// The checked text's scanner; xml has length characters.
Scanner CheckedText(LPCOLESTR xml, size_t length) {
    Scanner scanner(xml, length, kXmlDefaultMaxElementDepth);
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
        auto copy = std::make_shared<PairList>();
        copy->reserve(count);
        for (ULONG i = 0; i < count; ++i) copy->emplace_back(pairs[i].first, pairs[i].second);
        PairTable& table = Pairs();
        std::lock_guard<std::mutex> hold(table.lock);
        table.pairs = std::move(copy);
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
        const Scanner scanner = CheckedText(xml, std::wcslen(xml));
        Reader reader(scanner, context, factory);
        const Element root = reader.Root();
        // The objects and strings of a loaded tree live and go together: they are cut from an arena.
        const platform::internal::ArenaScope arena;
        Ptr<IUnknown> loaded = reader.ReadObject(root, root);
        if (!loaded) sax::Fail(E_INVALIDARG, Quote(root.name) + L": the root element describes no object");
        return loaded->QueryInterface(riid, object);
    });
}

namespace {

// xml has length characters, or is NULL.
HRESULT LoadObjectInto(LPCOLESTR xml, size_t length, IUnknown* object, PersistenceContext* context,
                       PersistObjectFactory* factory) {
    if (!xml || !object) return E_INVALIDARG;
    SetErrorInfo(0, nullptr);
    return sax::Guard([&]() -> HRESULT {
        HRESULT hr = S_OK;
        const Ptr<SaxKnownNameHandler> handler = HandlerOf(object, &hr);
        if (!handler) return hr;
        const Scanner scanner = CheckedText(xml, length);
        Reader reader(scanner, context, factory);
        const Element root = reader.Root();
        const platform::internal::ArenaScope arena;
        reader.ReadInto(root, object, handler.get(), root);
        return S_OK;
    });
}

}  // namespace

STDAPI SaxLoadObjectInto(LPCOLESTR xml, IUnknown* object, PersistenceContext* context, PersistObjectFactory* factory) {
    return LoadObjectInto(xml, xml ? std::wcslen(xml) : 0, object, context, factory);
}

STDAPI SaxLoadObjectIntoCounted(LPCOLESTR xml, SIZE_T length, IUnknown* object, PersistenceContext* context,
                                PersistObjectFactory* factory) {
    return LoadObjectInto(xml, length, object, context, factory);
}
