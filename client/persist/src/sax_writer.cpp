// The writer: each call opens, closes or writes one element of the document text.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <memory>
#include <climits>
#include <cmath>
#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

#include "platform/internal/bstr_resize.h"
#include "platform/internal/pointer_table.h"
#include "persist/sax_class_texts.h"
#include "platform/xmldom.h"
#include "sax_internal.h"

namespace {

constexpr wchar_t kDeclaration[] = L"<?xml version=\"1.0\"?>";

std::wstring Quote(const wchar_t* name) { return std::wstring(L"'") + (name ? name : L"(null)") + L"'"; }

// The document text. Its first piece is the BSTR that is handed out, with room for a little
// more than the text the last writer of the process handed out: the next document of the kind
// fits in it and leaves without a copy. A longer one continues in pieces that are never moved
// while it grows; at the end the first piece grows to the whole length and the others are
// copied into it, each freed once copied.
class DocumentText final : public sax::TextBuffer {
public:
    static constexpr size_t kPiece = 16 * 1024;  // wide characters
    // One huge text must not make every later small one reserve its size: beyond this the text
    // grows in pieces.
    static constexpr size_t kMostEstimated = size_t(32) * 1024 * 1024;

    DocumentText() = default;
    ~DocumentText() override { SysFreeString(first_); }

    bool Empty() const { return Size() == 0; }
    void Clear() noexcept {
        SysFreeString(first_);
        first_ = nullptr;
        firstSize_ = firstCapacity_ = 0;
        pieces_.clear();
        data_ = nullptr;
        size_ = capacity_ = before_ = 0;
    }
    // Copies the text from character from on to out, which has room for it.
    void CopyTo(wchar_t* out, size_t from = 0) const {
        size_t at = 0;  // where the next span starts in the text
        auto span = [&](const wchar_t* p, size_t n) {
            if (at + n > from) {
                const size_t skip = from > at ? from - at : 0;
                std::memcpy(out, p + skip, (n - skip) * sizeof(wchar_t));
                out += n - skip;
            }
            at += n;
        };
        span(first_, pieces_.empty() ? size_ : firstSize_);
        for (const Piece& p : pieces_) span(p.data.get(), &p == &pieces_.back() ? size_ : p.size);
    }
    // The text followed by last, as a BSTR of its own; the text is empty afterwards.
    BSTR Take(wchar_t last) {
        Append(last);
        const size_t size = Size();
        if (pieces_.empty() && size < UINT_MAX && size + size / 8 >= firstCapacity_) {
            // Handed out in the block it was written in, unshrunk: the next document of the
            // kind asks for a block of the same size, which the allocator then serves from this
            // one once it is freed, instead of fresh pages (a block this large is mapped anew
            // unless it fits within one freed before).
            SysSetStringLenWithin(first_, UINT(size));
            BSTR text = std::exchange(first_, nullptr);
            Clear();
            g_lastLength.store(size, std::memory_order_relaxed);
            return text;
        }
        if (size >= UINT_MAX || !SysResizeStringLen(&first_, UINT(size))) {
            --size_;
            throw std::bad_alloc();
        }
        wchar_t* out = first_ + (pieces_.empty() ? size_ : firstSize_);
        for (Piece& p : pieces_) {
            const size_t n = &p == &pieces_.back() ? size_ : p.size;
            std::memcpy(out, p.data.get(), n * sizeof(wchar_t));
            out += n;
            p.data.reset();
        }
        pieces_.clear();
        BSTR text = std::exchange(first_, nullptr);
        Clear();
        g_lastLength.store(size, std::memory_order_relaxed);
        return text;
    }

    // A BSTR of size characters, not set (every one is written over).
    static BSTR Allocate(size_t size) {
        BSTR text = nullptr;
        if (size >= UINT_MAX || !SysResizeStringLen(&text, UINT(size))) throw std::bad_alloc();
        return text;
    }

private:
    struct Piece {
        std::unique_ptr<wchar_t[]> data;
        size_t size;  // of a piece before the current one
        size_t capacity;
    };

    void Grow(size_t n) override {
        const size_t total = Size();
        if (total + n >= UINT_MAX / 2) throw std::bad_alloc();
        if (!first_) {
            const size_t last = g_lastLength.load(std::memory_order_relaxed);
            size_t capacity = std::max(n, std::max(kPiece, std::min(last + last / 16, kMostEstimated)));
            try {
                first_ = Allocate(capacity);
            } catch (const std::bad_alloc&) {
                // The estimate is only a guess: a document that needs less may still be written.
                capacity = std::max(n, kPiece);
                first_ = Allocate(capacity);
            }
            firstCapacity_ = capacity;
            data_ = first_;
            size_ = 0;
            capacity_ = capacity;
            return;
        }
        // A new piece, half as large as the text so far: a few pieces hold any text, and little
        // of them stays unused.
        const size_t capacity = std::max(n, std::max(kPiece, total / 2));
        pieces_.reserve(pieces_.size() + 1);
        Piece piece{std::unique_ptr<wchar_t[]>(new wchar_t[capacity]), 0, capacity};
        if (pieces_.empty())
            firstSize_ = size_;
        else
            pieces_.back().size = size_;
        pieces_.push_back(std::move(piece));
        before_ = total;
        data_ = pieces_.back().data.get();
        size_ = 0;
        capacity_ = capacity;
    }
    void TruncateBefore(size_t size) noexcept override {
        while (!pieces_.empty() && size < before_) {
            pieces_.pop_back();
            if (pieces_.empty()) {
                before_ = 0;
                data_ = first_;
                size_ = firstSize_;
                capacity_ = firstCapacity_;
            } else {
                const Piece& last = pieces_.back();
                before_ -= last.size;
                data_ = last.data.get();
                size_ = last.size;
                capacity_ = last.capacity;
            }
        }
        if (size - before_ < size_) size_ = size - before_;
    }

    // The length of the text the last writer handed out: a cheap estimate of the next one's.
    static inline std::atomic<size_t> g_lastLength{0};

    BSTR first_ = nullptr;  // firstCapacity_ characters; firstSize_ written while pieces follow
    size_t firstSize_ = 0;
    size_t firstCapacity_ = 0;
    std::vector<Piece> pieces_;
};

// A string held while it is needed (NULL stays NULL).
class OwnedBstr {
public:
    OwnedBstr() = default;
    OwnedBstr(const OwnedBstr&) = delete;
    OwnedBstr& operator=(const OwnedBstr&) = delete;
    ~OwnedBstr() { SysFreeString(s_); }
    BSTR* Out() { return &s_; }
    BSTR Get() const { return s_; }

private:
    BSTR s_ = nullptr;
};

class Writer final : public XmlWriter, public ISAXXmlDocument {
public:
    Writer() = default;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_XmlWriter) {
            *ppv = static_cast<XmlWriter*>(this);
        } else if (riid == IID_ISAXXmlDocument) {
            *ppv = static_cast<ISAXXmlDocument*>(this);
        } else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }

    // ---------------------------------------------------------------- document

    // Forgets everything written; with a root name, opens a plain root element.
    STDMETHODIMP StartDocument(LPCWSTR rootName) override {
        Clear();
        if (!rootName || !*rootName) return S_OK;
        return Run([&] {
            const size_t length = RequireName(rootName);
            BeginChild();
            StartTag(rootName, length, nullptr, 0, true);
        });
    }
    // Closes the plain elements still open; an object's element cannot be closed from here.
    STDMETHODIMP EndDocument() override {
        return Run([&] {
            while (!stack_.empty()) {
                if (stack_.back().object) sax::Fail(E_UNEXPECTED, L"an object's element is still being written");
                EndTag();
            }
        });
    }
    STDMETHODIMP Flush() override { return failed_; }
    STDMETHODIMP WriteComment(LPCWSTR text) override {
        return Run([&] {
            if (!text) sax::Fail(E_INVALIDARG, L"a comment without text");
            const std::wstring t = text;
            if (t.find(L"--") != std::wstring::npos || (!t.empty() && t.back() == L'-') ||
                sax::NeedsEscapedForm(t.data(), t.size()))
                sax::Fail(E_INVALIDARG, L"the text cannot stand in an XML comment");
            if (stack_.empty()) {
                if (out_.Empty()) out_.Append(kDeclaration);
                out_.Append(L'\n');
            } else {
                CloseStartTag();
                stack_.back().hasChildren = true;
                NewLine(stack_.size());
            }
            out_.Append(L"<!--", 4);
            out_.Append(t);
            out_.Append(L"-->", 3);
        });
    }
    // An attribute of the element just started (before anything is written into it).
    STDMETHODIMP WriteAttribute(LPCWSTR name, LPCWSTR value) override {
        return Run([&] {
            if (!sax::IsPlainName(name)) sax::Fail(E_INVALIDARG, L"attribute name " + Quote(name) + L" is no XML name");
            if (!value) sax::Fail(E_INVALIDARG, L"attribute " + Quote(name) + L" without value");
            AddAttribute(name, value);
        });
    }
    STDMETHODIMP WriteNamespaceDeclaration(LPCWSTR prefix, LPCWSTR uri) override {
        return Run([&] {
            const std::wstring p = prefix ? prefix : L"";
            if (!uri || (!p.empty() && (!sax::IsPlainName(p.c_str()) || p == L"xml" || p == L"xmlns" || !*uri)))
                sax::Fail(E_INVALIDARG, L"namespace declaration of " + Quote(prefix) + L" refused");
            Declare(p, uri);
        });
    }

    // ---------------------------------------------------------------- elements

    STDMETHODIMP StartElement(LPCWSTR name, PersistenceContext*, LONG) override {
        return Run([&] {
            const size_t length = RequireName(name);
            BeginChild();
            StartTag(name, length, nullptr, 0, true);
        });
    }
    STDMETHODIMP EndElement(LPCWSTR name, PersistenceContext*) override {
        return Run([&] {
            if (stack_.empty() || stack_.back().object || !name || NameOf(stack_.back()) != name)
                sax::Fail(E_UNEXPECTED, L"end of element " + Quote(name) + L" without its start");
            EndTag();
        });
    }

    STDMETHODIMP WriteObject(LPCWSTR name, IVOXmlSerialize* object, PersistenceContext* context, LONG) override {
        return WriteObjectElement(name, object, context, nullptr);
    }
    STDMETHODIMP WriteObjectEx(LPCWSTR itemName, IVOXmlSerialize* object, VARIANT_BOOL, PersistenceContext* context,
                               LONG) override {
        return WriteObjectElement(itemName, object, context, nullptr);
    }

    STDMETHODIMP WriteString(LPCWSTR name, BSTR value, PersistenceContext*, LONG) override {
        return Run([&] { StringElement(name, value, nullptr); });
    }
    STDMETHODIMP WriteStringEx(LPCWSTR itemName, BSTR value, VARIANT_BOOL, PersistenceContext*, LONG) override {
        return Run([&] { StringElement(itemName, value, nullptr); });
    }
    STDMETHODIMP WriteEncryptedString(LPCWSTR name, BSTR value, PersistenceContext*, LONG) override {
        return Run([&] {
            const size_t length = RequireName(name);
            if (!value) {
                NilElement(name, length, nullptr);
                return;
            }
            if (sax::HoldsNoCharacter(value, SysStringLen(value))) NoCharacter(name);
            const std::wstring scrambled = sax::Scramble(value, SysStringLen(value));
            TextElement(name, length, nullptr, scrambled.data(), scrambled.size());
        });
    }
    STDMETHODIMP WriteLong(LPCWSTR name, LONG value, PersistenceContext*, LONG) override {
        return Run([&] {
            const size_t length = RequireName(name);
            if (!stack_.empty()) {
                PutChildTextElement(name, length, sax::kIntDigits, [&](wchar_t* p) { return sax::FormatIntTo(value, p); });
                return;
            }
            wchar_t digits[sax::kIntDigits];
            TextElement(name, length, nullptr, digits, sax::FormatIntTo(value, digits));
        });
    }
    STDMETHODIMP WriteULong(LPCWSTR name, ULONG value, PersistenceContext*, LONG) override {
        return Run([&] {
            const size_t length = RequireName(name);
            if (!stack_.empty()) {
                PutChildTextElement(name, length, sax::kIntDigits, [&](wchar_t* p) { return sax::FormatUIntTo(value, p); });
                return;
            }
            wchar_t digits[sax::kIntDigits];
            TextElement(name, length, nullptr, digits, sax::FormatUIntTo(value, digits));
        });
    }
    STDMETHODIMP WriteDouble(LPCWSTR name, DOUBLE value, PersistenceContext*, LONG) override {
        return Run([&] {
            const size_t length = RequireName(name);
            RequireFinite(name, value);
            TextElement(name, length, nullptr, sax::FormatDouble(value));
        });
    }
    STDMETHODIMP WriteBool(LPCWSTR name, VARIANT_BOOL value, PersistenceContext*, LONG) override {
        return Run([&] {
            const size_t length = RequireName(name);
            const wchar_t* text = value ? L"true" : L"false";
            const size_t textLength = value ? 4 : 5;
            if (!stack_.empty())
                PlainChildTextElement(name, length, text, textLength);
            else
                TextElement(name, length, nullptr, text, textLength);
        });
    }
    STDMETHODIMP WriteVariant(LPCWSTR name, VARIANT value, PersistenceContext* context, LONG) override;

    // ---------------------------------------------------------------- result

    STDMETHODIMP GetXml(BSTR* xml) override {
        if (!xml) return E_POINTER;
        *xml = nullptr;
        if (FAILED(failed_)) return failed_;
        if (!rootDone_ || taken_) return E_UNEXPECTED;
        // The pieces copied once into the BSTR, which is not cleared first.
        const size_t size = out_.Size();
        try {
            *xml = DocumentText::Allocate(size + 1);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        out_.CopyTo(*xml);
        (*xml)[size] = L'\n';
        return S_OK;
    }

    // The text as GetXml answers it, handed over without a copy: the writer has none after.
    HRESULT TakeXml(BSTR* xml) noexcept {
        if (!xml) return E_POINTER;
        *xml = nullptr;
        if (FAILED(failed_)) return failed_;
        if (!rootDone_ || taken_) return E_UNEXPECTED;
        try {
            *xml = out_.Take(L'\n');
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        taken_ = true;
        return S_OK;
    }

private:
    struct Open {
        const wchar_t* name = nullptr;  // the caller's while it is written, else NULL: then
        size_t nameAt = 0;              // it starts here in names_
        size_t nameLength = 0;
        IUnknown* object = nullptr;  // the identity of the object whose element this is
        LONG id = 0;                 // and its number
        bool hasChildren = false;
        size_t scopeMark = 0;        // in-scope declarations before this element's own
    };

    ~Writer() {
        Clear();
        if (spareSink_) spareSink_->Release();
    }

    void Clear() noexcept {
        out_.Clear();
        stack_.clear();
        names_.clear();
        tagOpen_ = false;
        ClearTagAttributes();
        rootDone_ = false;
        taken_ = false;
        failed_ = S_OK;
        scope_.clear();
        ids_.clear();
        classIndex_.clear();
        classes_.clear();
        for (IUnknown* p : kept_) p->Release();
        kept_.clear();
        nextId_ = 1;
    }

    // Runs a write; a failure ends the document (every later call answers it).
    template <class Body>
    HRESULT Run(Body&& body) {
        if (FAILED(failed_)) return failed_;
        HRESULT hr = sax::Guard([&] {
            body();
            return S_OK;
        });
        if (FAILED(hr)) failed_ = hr;
        return hr;
    }

    // The name's length.
    static size_t RequireName(const wchar_t* name) {
        const size_t length = sax::PlainNameLength(name);
        if (!length) sax::Fail(E_INVALIDARG, L"element name " + Quote(name) + L" is no XML name");
        return length;
    }

    std::wstring_view NameOf(const Open& open) const {
        return {open.name ? open.name : names_.data() + open.nameAt, open.nameLength};
    }

    // Indentation is written in blocks of eight spaces, the last one past its end: a line start
    // needs room for kIndentSlack more.
    static constexpr size_t kIndentSlack = 8;
    static void PutSpaces(wchar_t* p, size_t n) noexcept {
        static constexpr wchar_t kEight[8] = {L' ', L' ', L' ', L' ', L' ', L' ', L' ', L' '};
        for (size_t i = 0; i < n; i += 8) std::memcpy(p + i, kEight, sizeof kEight);
    }
    // A line end and the indentation of depth at p; answers their length.
    static size_t PutLine(wchar_t* p, size_t depth) noexcept {
        *p = L'\n';
        PutSpaces(p + 1, 2 * depth);
        return 1 + 2 * depth;
    }

    void NewLine(size_t depth) {
        out_.Commit(PutLine(out_.Room(1 + 2 * depth + kIndentSlack), depth));
    }

    void CloseStartTag() {
        if (!tagOpen_) return;
        out_.Append(L'>');
        tagOpen_ = false;
        ClearTagAttributes();
    }

    // Makes room for an element at the current place.
    void BeginChild() {
        if (stack_.empty()) {
            if (rootDone_) sax::Fail(E_UNEXPECTED, L"the document has its root element already");
            if (out_.Empty()) out_.Append(kDeclaration);
            out_.Append(L'\n');
            return;
        }
        CloseStartTag();
        stack_.back().hasChildren = true;
        NewLine(stack_.size());
    }

    // name stays the caller's until the element ends unless copied (copy).
    void StartTag(const wchar_t* name, size_t length, IUnknown* object, LONG id, bool copy) {
        wchar_t* p = out_.Room(1 + length);
        *p = L'<';
        sax::CopyChars(p + 1, name, length);
        out_.Commit(1 + length);
        stack_.push_back({copy ? nullptr : name, names_.size(), length, object, id, false, scope_.size()});
        if (copy) names_.append(name, length);
        tagOpen_ = true;
        ClearTagAttributes();
    }

    void ClearTagAttributes() noexcept {
        tagAttributes_.clear();
        ownAttributes_ = 0;
    }

    // The writer's own attributes, which it writes first and each once, and the caller's after
    // them, which may repeat none.
    enum Own { kVt, kEnc, kNil, kRef, kType, kVersion, kId };
    static constexpr std::wstring_view kOwnAttributes[] = {L"vt", L"enc", L"nil", L"ref", L"type", L"version", L"id"};
    void AddOwnAttribute(Own which, const wchar_t* value) {
        Write(kOwnAttributes[which], value);
        ownAttributes_ |= 1u << which;
    }
    // "id" or "ref" with its number, of the element just started.
    void AddNumberAttribute(Own which, LONG number) {
        const std::wstring_view name = kOwnAttributes[which];
        wchar_t* const start = out_.Room(name.size() + 4 + sax::kIntDigits);
        wchar_t* p = start;
        *p++ = L' ';
        sax::CopyChars(p, name.data(), name.size());
        p += name.size();
        *p++ = L'=';
        *p++ = L'"';
        p += sax::FormatIntTo(number, p);
        *p++ = L'"';
        out_.Commit(size_t(p - start));
        ownAttributes_ |= 1u << which;
    }
    // "type" and the version when there is one. Each class's are checked and written once, then
    // copied as written for its other objects.
    const std::wstring& AddClassAttributes(const wchar_t* className, const wchar_t* version) {
        const std::wstring_view c(className);  // not empty
        const std::wstring_view v = version ? std::wstring_view(version) : std::wstring_view();
        const unsigned own = 1u << kType | (v.empty() ? 0u : 1u << kVersion);
        if (classAttributes_.empty()) classAttributes_.resize(kClassSlots);
        ClassAttributes& slot =
            classAttributes_[(c.size() * 131 + size_t(c.back()) * 31 + size_t(c[c.size() / 2])) & (kClassSlots - 1)];
        if (!slot.text.empty() && slot.className == c && slot.version == v) {
            out_.Append(slot.text);
            ownAttributes_ |= own;
            return slot.text;
        }
        const size_t mark = out_.Size();
        AddOwnAttribute(kType, className);
        if (!v.empty()) AddOwnAttribute(kVersion, version);
        // The text last, so that a slot whose filling fails answers nothing.
        slot.text.clear();
        slot.className = c;
        slot.version = v;
        std::wstring text(out_.Size() - mark, L'\0');
        out_.CopyTo(text.data(), mark);
        slot.text = std::move(text);
        return slot.text;
    }

    // The class of object (the type of the object as a whole, told by the object's table of
    // functions, which the objects the writer holds keep in place), by its place in classes_.
    size_t ClassOf(IVOXmlSerialize* object) {
        const void* table = *reinterpret_cast<const void* const*>(object);
        if (const size_t* known = classIndex_.find(table)) return *known;
        ClassEntry entry;
        SaxSerializeWithTexts* with = nullptr;
        const SaxClassTexts* texts = nullptr;
        if (SUCCEEDED(object->QueryInterface(IID_SaxSerializeWithTexts, reinterpret_cast<void**>(&with))) && with) {
            texts = with->ClassTexts();  // static for its class: the object is held by the caller
            with->Release();
        }
        if (texts && texts->className && *texts->className && AnswersTexts(object, *texts)) entry.texts = texts;
        classes_.push_back(std::move(entry));
        classIndex_.insert(table, classes_.size() - 1);
        return classes_.size() - 1;
    }
    // Whether the object answers the texts its class gives.
    static bool AnswersTexts(IVOXmlSerialize* object, const SaxClassTexts& texts) {
        OwnedBstr className, version;
        if (FAILED(object->GetClassName(className.Out())) || FAILED(object->GetVersion(version.Out()))) return false;
        auto same = [](const wchar_t* a, const wchar_t* b) {
            return std::wstring_view(a ? a : L"") == std::wstring_view(b ? b : L"");
        };
        return same(className.Get(), texts.className) && same(version.Get(), texts.version);
    }
    void AddAttribute(std::wstring_view name, const wchar_t* value) {
        // The names so far, each ended by a NUL (no XML name holds one).
        for (size_t at = 0; at < tagAttributes_.size();) {
            const size_t end = tagAttributes_.find(L'\0', at);
            if (std::wstring_view(tagAttributes_).substr(at, end - at) == name)
                sax::Fail(E_INVALIDARG, L"attribute " + Quote(std::wstring(name).c_str()) + L" twice");
            at = end + 1;
        }
        for (size_t bit = 0; bit < std::size(kOwnAttributes); ++bit)
            if ((ownAttributes_ >> bit & 1u) && name == kOwnAttributes[bit])
                sax::Fail(E_INVALIDARG, L"attribute " + Quote(std::wstring(name).c_str()) + L" twice");
        Write(name, value);
        tagAttributes_.append(name);
        tagAttributes_ += L'\0';
    }
    // Written straight into the text: a failure ends the document, so nothing half-written is
    // ever handed out.
    void Write(std::wstring_view name, const wchar_t* value) {
        if (!tagOpen_) sax::Fail(E_UNEXPECTED, L"attribute " + Quote(std::wstring(name).c_str()) + L" after the element's content");
        out_.Append(L' ');
        out_.Append(name);
        out_.Append(L"=\"", 2);
        if (!sax::AppendAttributeValue(out_, value))
            sax::Fail(E_INVALIDARG, L"attribute " + Quote(std::wstring(name).c_str()) + L" holds a character XML cannot carry");
        out_.Append(L'"');
    }

    void Declare(const std::wstring& prefix, const wchar_t* uri) {
        AddAttribute(prefix.empty() ? std::wstring(L"xmlns") : L"xmlns:" + prefix, uri);
        scope_.push_back({prefix, uri});
    }

    // Whether the prefix is bound to uri where the next element starts.
    bool InScope(std::wstring_view prefix, std::wstring_view uri) const {
        for (auto it = scope_.rbegin(); it != scope_.rend(); ++it)
            if (it->first == prefix) return it->second == uri;
        return false;
    }

    void EndTag() {
        const Open open = stack_.back();
        stack_.pop_back();
        if (tagOpen_) {
            out_.Append(L"/>", 2);
            tagOpen_ = false;
            ClearTagAttributes();
        } else {
            if (open.hasChildren) NewLine(stack_.size());
            const std::wstring_view name = NameOf(open);
            wchar_t* p = out_.Room(3 + name.size());
            p[0] = L'<';
            p[1] = L'/';
            sax::CopyChars(p + 2, name.data(), name.size());
            p[2 + name.size()] = L'>';
            out_.Commit(3 + name.size());
        }
        names_.resize(open.nameAt);
        scope_.resize(open.scopeMark);
        if (stack_.empty()) rootDone_ = true;
    }

    // "<name>", "</name>" or "<name/>" (with end "/>") straight into the text.
    void PutTag(const wchar_t* open, size_t openLength, const wchar_t* name, size_t nameLength, const wchar_t* end,
                size_t endLength) {
        wchar_t* p = out_.Room(openLength + nameLength + endLength);
        for (size_t i = 0; i < openLength; ++i) *p++ = open[i];
        sax::CopyChars(p, name, nameLength);
        p += nameLength;
        for (size_t i = 0; i < endLength; ++i) *p++ = end[i];
        out_.Commit(openLength + nameLength + endLength);
    }

    // A child element "<name>" text "</name>" on a line of its own, text written by put (which
    // has room for at most most characters and answers how many it wrote), when there is an
    // open element and no attribute to write. When put answers SIZE_MAX, only the line is
    // started, and false answered.
    template <class Put>
    bool PutChildTextElement(const wchar_t* name, size_t nameLength, size_t most, Put&& put) {
        const size_t depth = stack_.size();
        wchar_t* const start = out_.Room(2 + 2 * depth + kIndentSlack + 2 * nameLength + 5 + most);
        wchar_t* p = start;
        if (tagOpen_) {
            *p++ = L'>';
            tagOpen_ = false;
            ClearTagAttributes();
        }
        stack_.back().hasChildren = true;
        p += PutLine(p, depth);
        wchar_t* const line = p;
        *p++ = L'<';
        sax::CopyChars(p, name, nameLength);
        p += nameLength;
        *p++ = L'>';
        const size_t n = put(p);
        if (n == SIZE_MAX) {
            out_.Commit(size_t(line - start));
            return false;
        }
        p += n;
        p[0] = L'<';
        p[1] = L'/';
        sax::CopyChars(p + 2, name, nameLength);
        p += 2 + nameLength;
        *p++ = L'>';
        out_.Commit(size_t(p - start));
        return true;
    }
    // The same for a text that needs no escaping (digits, "true"), of at most kIntDigits characters.
    void PlainChildTextElement(const wchar_t* name, size_t nameLength, const wchar_t* text, size_t length) {
        PutChildTextElement(name, nameLength, sax::kIntDigits, [&](wchar_t* p) {
            sax::CopyChars(p, text, length);
            return length;
        });
    }

    // Texts up to this long are written with the element in one piece.
    static constexpr size_t kShortText = 256;

    void TextElement(const wchar_t* name, size_t nameLength, const wchar_t* vt, const wchar_t* text, size_t length) {
        if (!vt && !stack_.empty() && length - 1 < kShortText) {
            // Mostly text that needs no escaped form; one that does is written again below, on
            // the line started.
            if (!PutChildTextElement(name, nameLength, sax::kContentGrowth * length,
                                     [&](wchar_t* p) { return sax::PutPlainContent(p, text, length); }))
                TaggedTextElement(name, nameLength, nullptr, text, length);
            return;
        }
        const bool root = stack_.empty();
        BeginChild();
        if (!vt) {
            // Mostly an element with text that needs no escaped form, written without the
            // bookkeeping of open elements; one that needs it is written again below.
            const size_t mark = out_.Size();
            if (!length) {
                PutTag(L"<", 1, name, nameLength, L"/>", 2);
                if (root) rootDone_ = true;
                return;
            }
            PutTag(L"<", 1, name, nameLength, L">", 1);
            if (sax::AppendPlainContent(out_, text, length)) {
                PutTag(L"</", 2, name, nameLength, L">", 1);
                if (root) rootDone_ = true;
                return;
            }
            out_.Truncate(mark);
        }
        TaggedTextElement(name, nameLength, vt, text, length);
    }
    // The same on a line started, through the bookkeeping of open elements.
    void TaggedTextElement(const wchar_t* name, size_t nameLength, const wchar_t* vt, const wchar_t* text,
                           size_t length) {
        StartTag(name, nameLength, nullptr, 0, false);
        if (vt) AddOwnAttribute(kVt, vt);
        if (length) {
            // Mostly text that needs no escaped form: written at once, taken back when it does.
            const size_t mark = out_.Size();
            out_.Append(L'>');
            if (sax::AppendPlainContent(out_, text, length)) {
                tagOpen_ = false;
                ClearTagAttributes();
                EndTag();
                return;
            }
            out_.Truncate(mark);
            // The escaped form could carry it, but no text of the DOM form can.
            if (sax::HoldsNoCharacter(text, length)) NoCharacter(name);
            AddOwnAttribute(kEnc, L"escaped");
            CloseStartTag();
            sax::AppendContent(out_, text, length, true);
        }
        EndTag();
    }
    void TextElement(const wchar_t* name, size_t nameLength, const wchar_t* vt, std::wstring_view text) {
        TextElement(name, nameLength, vt, text.data(), text.size());
    }

    // No number text reads back as a NaN or an infinity, on either path.
    static void RequireFinite(const wchar_t* name, double value) {
        if (!std::isfinite(value)) sax::Fail(DISP_E_OVERFLOW, L"number " + Quote(name) + L" is no finite number");
    }
    [[noreturn]] static void NoCharacter(const wchar_t* name) {
        sax::Fail(XML_E_INVALID_CHARACTER, L"string " + Quote(name) + L" holds a code point that is no character");
    }

    void NilElement(const wchar_t* name, size_t nameLength, const wchar_t* vt) {
        if (!vt) {
            const bool root = stack_.empty();
            BeginChild();
            PutTag(L"<", 1, name, nameLength, L" nil=\"true\"/>", 13);
            if (root) rootDone_ = true;
            return;
        }
        BeginChild();
        StartTag(name, nameLength, nullptr, 0, false);
        if (vt) AddOwnAttribute(kVt, vt);
        AddOwnAttribute(kNil, L"true");
        EndTag();
    }

    void StringElement(const wchar_t* name, BSTR value, const wchar_t* vt) {
        const size_t length = RequireName(name);
        if (!value)
            NilElement(name, length, vt);
        else
            TextElement(name, length, vt, value, SysStringLen(value));
    }

    HRESULT WriteObjectElement(const wchar_t* name, IVOXmlSerialize* object, PersistenceContext* context,
                               const wchar_t* vt);

    // A namespace sink for one object: the one the last object gave back when nobody else holds
    // it, emptied, else a new one.
    NamespaceSink* TakeSink() {
        if (NamespaceSink* sink = std::exchange(spareSink_, nullptr)) {
            sax::ResetNamespaceSink(sink);
            return sink;
        }
        NamespaceSink* sink = nullptr;
        const HRESULT got = SaxCreateNamespaceSink(&sink);
        if (FAILED(got)) sax::Fail(got, L"no namespace sink");
        return sink;
    }
    void GiveBackSink(NamespaceSink* sink) noexcept {
        const bool alone = sax::NamespaceSinkHeldAlone(sink);
        if (alone && !spareSink_)
            spareSink_ = sink;
        else
            sink->Release();
    }

    std::atomic<ULONG> refs_{1};
    DocumentText out_;
    bool taken_ = false;  // TakeXml handed the text out
    std::vector<Open> stack_;
    std::wstring names_;  // the names of the open elements, one after another
    bool tagOpen_ = false;
    std::wstring tagAttributes_;  // of the element just started, the caller's
    unsigned ownAttributes_ = 0;  // and the writer's own, one bit each (kOwnAttributes)
    bool rootDone_ = false;
    HRESULT failed_ = S_OK;
    std::vector<std::pair<std::wstring, std::wstring>> scope_;
    platform::internal::PointerTable<IUnknown*, LONG> ids_;  // objects written completely, by identity
    std::vector<IUnknown*> kept_;    // a reference to each, so that no identity is reused meanwhile
    LONG nextId_ = 1;
    NamespaceSink* spareSink_ = nullptr;  // held alone, for the next object
    struct ClassAttributes {
        std::wstring className, version;  // as the objects answer them
        std::wstring text;                // their attributes as written; empty: the slot is free
    };
    static constexpr size_t kClassSlots = 64;
    std::vector<ClassAttributes> classAttributes_;  // by a hash of the class name, once needed
    struct ClassEntry {
        const SaxClassTexts* texts = nullptr;  // NULL: ask each object
        std::wstring attributes;              // the texts' attributes as written, once they are
        unsigned own = 0;                     // and their bits of ownAttributes_
    };
    std::vector<ClassEntry> classes_;  // of the objects written since the document started
    platform::internal::PointerTable<const void*, size_t> classIndex_;
};

HRESULT Writer::WriteObjectElement(const wchar_t* name, IVOXmlSerialize* object, PersistenceContext* context,
                                   const wchar_t* vt) {
    IUnknown* identity = nullptr;
    HRESULT hr = Run([&] {
        const size_t length = RequireName(name);
        if (!object) {
            NilElement(name, length, vt);
            return;
        }
        HRESULT qi = object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
        if (FAILED(qi) || !identity) {
            identity = nullptr;
            sax::Fail(FAILED(qi) ? qi : E_NOINTERFACE, L"object " + Quote(name) + L" has no identity");
        }
        if (const LONG* found = ids_.find(identity)) {
            identity->Release();
            identity = nullptr;
            BeginChild();
            StartTag(name, length, nullptr, 0, false);
            if (vt) AddOwnAttribute(kVt, vt);
            AddNumberAttribute(kRef, *found);
            EndTag();
            return;
        }
        kept_.push_back(identity);  // the query's reference, held while the writer lives
        for (const Open& open : stack_) {
            if (open.object == identity) {
                identity = nullptr;
                sax::Fail(SAX_E_CYCLE, L"object " + Quote(name) + L" contains itself");
            }
        }
        // The class's own texts when it answers them alike for every object, else the object's.
        const size_t kind = ClassOf(object);
        const SaxClassTexts* texts = classes_[kind].texts;
        OwnedBstr className, version;
        HRESULT got = S_OK;
        if (!texts) {
            got = object->GetClassName(className.Out());
            if (FAILED(got)) sax::Fail(got, L"object " + Quote(name) + L" gives no class name");
            if (!className.Get() || !*className.Get())
                sax::Fail(SAX_E_NOTYPE, L"object " + Quote(name) + L" has no class name");
            got = object->GetVersion(version.Out());
            if (FAILED(got)) sax::Fail(got, L"object " + Quote(name) + L" gives no version");
        }

        NamespaceSink* sink = nullptr;
        struct SinkRelease {
            Writer* writer;
            NamespaceSink* p;
            ~SinkRelease() {
                if (p) writer->GiveBackSink(p);
            }
        } sinkRelease{this, nullptr};
        if (!texts || texts->declaresNamespaces) {
            sink = sinkRelease.p = TakeSink();
            got = object->DeclareNamespaces(sink);
            if (FAILED(got)) sax::Fail(got, L"object " + Quote(name) + L" declares no namespaces");
        }

        BeginChild();
        StartTag(name, length, identity, nextId_++, false);
        if (vt) AddOwnAttribute(kVt, vt);
        if (!texts) {
            AddClassAttributes(className.Get(), version.Get());
        } else if (!classes_[kind].attributes.empty()) {
            out_.Append(classes_[kind].attributes);
            ownAttributes_ |= classes_[kind].own;
        } else {
            const std::wstring& written = AddClassAttributes(texts->className, texts->version);
            classes_[kind].attributes = written;
            classes_[kind].own = ownAttributes_ & (1u << kType | 1u << kVersion);
        }
        AddNumberAttribute(kId, stack_.back().id);
        for (size_t i = 0, count = sink ? sax::NamespaceDeclarationCount(sink) : 0; i < count; ++i) {
            std::wstring_view p, u;
            sax::NamespaceDeclarationAt(sink, i, &p, &u);
            if (!InScope(p, u)) Declare(std::wstring(p), u.data());  // u ends with a NUL
        }
    });
    if (FAILED(hr) || !identity) return hr;

    // The object writes its members through this writer; its failure ends the document as it
    // is, with the error information that the failing call left.
    hr = object->Serialize(this, context);
    if (FAILED(hr)) {
        failed_ = hr;
        return hr;
    }
    return Run([&] {
        if (stack_.empty() || stack_.back().object != identity)
            sax::Fail(E_UNEXPECTED, L"object " + Quote(name) + L" left elements open");
        const LONG id = stack_.back().id;
        EndTag();
        ids_.set(identity, id);
    });
}

// A VARIANT as its type ("vt") and its value; a reference is written as what it refers to.
STDMETHODIMP Writer::WriteVariant(LPCWSTR name, VARIANT value, PersistenceContext* context, LONG) {
    if (FAILED(failed_)) return failed_;
    VARIANT v;
    VariantInit(&v);
    size_t length = 0;
    HRESULT hr = Run([&] {
        length = RequireName(name);
        HRESULT copied = VariantCopyInd(&v, &value);
        if (FAILED(copied)) sax::Fail(copied, L"VARIANT " + Quote(name) + L" cannot be read");
    });
    if (FAILED(hr)) return hr;
    struct VariantRelease {
        VARIANT* p;
        ~VariantRelease() { VariantClear(p); }
    } release{&v};
    const std::wstring vt = sax::FormatInt(v.vt);
    if (v.vt == VT_UNKNOWN || v.vt == VT_DISPATCH) {
        IVOXmlSerialize* serialize = nullptr;
        if (v.punkVal) v.punkVal->QueryInterface(IID_IVOXmlSerialize, reinterpret_cast<void**>(&serialize));
        hr = WriteObjectElement(name, serialize, context, vt.c_str());
        if (serialize) serialize->Release();
        return hr;
    }
    return Run([&] {
        switch (v.vt) {
            case VT_EMPTY:
            case VT_NULL: TextElement(name, length, vt.c_str(), std::wstring_view()); break;
            case VT_I1: TextElement(name, length, vt.c_str(), sax::FormatInt(v.cVal)); break;
            case VT_I2: TextElement(name, length, vt.c_str(), sax::FormatInt(v.iVal)); break;
            case VT_I4: TextElement(name, length, vt.c_str(), sax::FormatInt(v.lVal)); break;
            case VT_UI1: TextElement(name, length, vt.c_str(), sax::FormatUInt(v.bVal)); break;
            case VT_UI2: TextElement(name, length, vt.c_str(), sax::FormatUInt(v.uiVal)); break;
            case VT_UI4: TextElement(name, length, vt.c_str(), sax::FormatUInt(v.ulVal)); break;
            case VT_R4:
                RequireFinite(name, v.fltVal);
                TextElement(name, length, vt.c_str(), sax::FormatFloat(v.fltVal));
                break;
            case VT_R8:
                RequireFinite(name, v.dblVal);
                TextElement(name, length, vt.c_str(), sax::FormatDouble(v.dblVal));
                break;
            case VT_DATE: {
                // Only what the DOM form carries: a date with a calendar form, to the second.
                double date = 0;
                if (!sax::DateToTheSecond(v.date, &date))
                    sax::Fail(DISP_E_OVERFLOW, L"date " + Quote(name) + L" has no calendar form");
                TextElement(name, length, vt.c_str(), sax::FormatDouble(date));
                break;
            }
            case VT_I8:
            case VT_UI8:
            case VT_INT:
            case VT_UINT:
            case VT_ERROR:
                sax::Fail(sax::UncarriedVariantType(v.vt), L"VARIANT " + Quote(name) + L" of type " + vt +
                                                               L" is not carried by documents");
            case VT_CY: TextElement(name, length, vt.c_str(), sax::FormatInt(v.cyVal.int64)); break;
            case VT_BOOL:
                TextElement(name, length, vt.c_str(), v.boolVal ? std::wstring_view(L"true") : std::wstring_view(L"false"));
                break;
            case VT_BSTR: StringElement(name, v.bstrVal, vt.c_str()); break;
            case VT_DECIMAL: {
                std::wstring text;
                if (!sax::FormatDecimal(v.decVal, &text)) sax::Fail(E_INVALIDARG, L"DECIMAL " + Quote(name) + L" has a scale above 28");
                TextElement(name, length, vt.c_str(), text);
                break;
            }
            default: sax::Fail(DISP_E_BADVARTYPE, L"VARIANT " + Quote(name) + L" of type " + vt + L" cannot be written");
        }
    });
}

}  // namespace

STDAPI SaxCreateXmlWriter(XmlWriter** writer) {
    if (!writer) return E_POINTER;
    *writer = nullptr;
    try {
        *writer = static_cast<XmlWriter*>(new Writer());
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

STDAPI SaxSaveObject(IUnknown* object, LPCOLESTR rootName, PersistenceContext* context, BSTR* xml) {
    if (!xml) return E_POINTER;
    *xml = nullptr;
    if (!object) return E_INVALIDARG;
    SetErrorInfo(0, nullptr);
    sax::Ptr<IVOXmlSerialize> serialize;
    HRESULT hr = object->QueryInterface(IID_IVOXmlSerialize, serialize.out_void());
    if (FAILED(hr) || !serialize) return FAILED(hr) ? hr : E_NOINTERFACE;
    Writer* own = nullptr;
    try {
        own = new Writer();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    sax::Ptr<XmlWriter> writer(static_cast<XmlWriter*>(own));
    hr = writer->WriteObject(rootName ? rootName : L"Object", serialize.get(), context, 0);
    if (FAILED(hr)) return hr;
    return own->TakeXml(xml);
}

