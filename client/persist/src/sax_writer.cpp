// The writer: each call opens, closes or writes one element of the document text.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cwchar>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/internal/bstr_resize.h"
#include "platform/xmldom.h"
#include "sax_internal.h"

namespace {

constexpr wchar_t kDeclaration[] = L"<?xml version=\"1.0\"?>";

std::wstring Quote(const wchar_t* name) { return std::wstring(L"'") + (name ? name : L"(null)") + L"'"; }

// The document text: appended to a short tail, which moves in pieces into one BSTR that grows
// in place where the allocator can. The whole text is then never copied to be handed out.
class ChunkedText {
public:
    static constexpr size_t kPiece = 16 * 1024;  // wide characters

    ChunkedText() { tail_.reserve(kPiece + kPiece / 4); }
    ChunkedText(const ChunkedText&) = delete;
    ChunkedText& operator=(const ChunkedText&) = delete;
    ~ChunkedText() { SysFreeString(text_); }

    // The piece to append to; Settle() after appending.
    std::wstring& Tail() { return tail_; }
    void Settle() {
        if (tail_.size() >= kPiece) Flush();
    }
    void Append(wchar_t c) {
        tail_ += c;
        Settle();
    }
    void Append(const wchar_t* s, size_t n) {
        tail_.append(s, n);
        Settle();
    }
    void Append(const wchar_t* s) { Append(s, std::wcslen(s)); }
    void Append(const std::wstring& s) { Append(s.data(), s.size()); }
    void AppendSpaces(size_t n) {
        tail_.append(n, L' ');
        Settle();
    }
    bool Empty() const { return done_ == 0 && tail_.empty(); }
    size_t Size() const { return done_ + tail_.size(); }
    void Clear() {
        SysFreeString(std::exchange(text_, nullptr));
        tail_.clear();
        done_ = 0;
        capacity_ = 0;
    }
    // Copies the whole text to out, which has room for Size() characters.
    void CopyTo(wchar_t* out) const {
        if (done_) out = std::wmemcpy(out, text_, done_) + done_;
        std::wmemcpy(out, tail_.data(), tail_.size());
    }
    // The text followed by last, as a BSTR of its own; the text is empty afterwards.
    BSTR Take(wchar_t last) {
        tail_ += last;
        Flush();
        if (!SysResizeStringLen(&text_, UINT(done_))) throw std::bad_alloc();
        done_ = 0;
        return std::exchange(text_, nullptr);
    }

private:
    // Moves the tail into the text, which grows by half its size when it is full.
    void Flush() {
        const size_t need = done_ + tail_.size();
        if (need >= UINT_MAX / 2) throw std::bad_alloc();
        if (need > capacity_) {
            const size_t grown = std::max(need, capacity_ + capacity_ / 2 + kPiece);
            if (!SysResizeStringLen(&text_, UINT(grown))) throw std::bad_alloc();
            capacity_ = grown;
        }
        std::wmemcpy(text_ + done_, tail_.data(), tail_.size());
        done_ = need;
        tail_.clear();
    }

    BSTR text_ = nullptr;  // done_ characters written, room for capacity_
    size_t done_ = 0;
    size_t capacity_ = 0;
    std::wstring tail_;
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
            RequireName(rootName);
            BeginChild();
            StartTag(rootName, nullptr);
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
            RequireName(name);
            BeginChild();
            StartTag(name, nullptr);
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
            RequireName(name);
            if (!value) {
                NilElement(name, nullptr);
                return;
            }
            if (sax::HoldsNoCharacter(value, SysStringLen(value))) NoCharacter(name);
            const std::wstring scrambled = sax::Scramble(value, SysStringLen(value));
            TextElement(name, nullptr, scrambled.data(), scrambled.size());
        });
    }
    STDMETHODIMP WriteLong(LPCWSTR name, LONG value, PersistenceContext*, LONG) override {
        return Run([&] {
            RequireName(name);
            TextElement(name, nullptr, sax::FormatInt(value));
        });
    }
    STDMETHODIMP WriteULong(LPCWSTR name, ULONG value, PersistenceContext*, LONG) override {
        return Run([&] {
            RequireName(name);
            TextElement(name, nullptr, sax::FormatUInt(value));
        });
    }
    STDMETHODIMP WriteDouble(LPCWSTR name, DOUBLE value, PersistenceContext*, LONG) override {
        return Run([&] {
            RequireName(name);
            RequireFinite(name, value);
            TextElement(name, nullptr, sax::FormatDouble(value));
        });
    }
    STDMETHODIMP WriteBool(LPCWSTR name, VARIANT_BOOL value, PersistenceContext*, LONG) override {
        return Run([&] {
            RequireName(name);
            TextElement(name, nullptr, value ? std::wstring_view(L"true") : std::wstring_view(L"false"));
        });
    }
    STDMETHODIMP WriteVariant(LPCWSTR name, VARIANT value, PersistenceContext* context, LONG) override;

    // ---------------------------------------------------------------- result

    STDMETHODIMP GetXml(BSTR* xml) override {
        if (!xml) return E_POINTER;
        *xml = nullptr;
        if (FAILED(failed_)) return failed_;
        if (!rootDone_ || taken_) return E_UNEXPECTED;
        // Straight into the BSTR: a document can be large, and a copy on the way costs as much
        // as the writing.
        const size_t size = out_.Size();
        if (size >= UINT_MAX) return E_OUTOFMEMORY;
        *xml = SysAllocStringLen(nullptr, UINT(size + 1));
        if (!*xml) return E_OUTOFMEMORY;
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
        size_t nameAt = 0;           // where its name starts in names_
        size_t nameLength = 0;
        IUnknown* object = nullptr;  // the identity of the object whose element this is
        LONG id = 0;                 // and its number
        bool hasChildren = false;
        size_t scopeMark = 0;        // in-scope declarations before this element's own
    };

    ~Writer() { Clear(); }

    void Clear() noexcept {
        out_.Clear();
        stack_.clear();
        names_.clear();
        tagOpen_ = false;
        tagAttributes_.clear();
        rootDone_ = false;
        taken_ = false;
        failed_ = S_OK;
        scope_.clear();
        ids_.clear();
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

    static void RequireName(const wchar_t* name) {
        if (!sax::IsPlainName(name)) sax::Fail(E_INVALIDARG, L"element name " + Quote(name) + L" is no XML name");
    }

    std::wstring_view NameOf(const Open& open) const { return {names_.data() + open.nameAt, open.nameLength}; }

    void NewLine(size_t depth) {
        out_.Append(L'\n');
        out_.AppendSpaces(depth * 2);
    }

    void CloseStartTag() {
        if (!tagOpen_) return;
        out_.Append(L'>');
        tagOpen_ = false;
        tagAttributes_.clear();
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

    void StartTag(const wchar_t* name, IUnknown* object, LONG id = 0) {
        const size_t length = std::wcslen(name);
        out_.Append(L'<');
        out_.Append(name, length);
        stack_.push_back({names_.size(), length, object, id, false, scope_.size()});
        names_.append(name, length);
        tagOpen_ = true;
        tagAttributes_.clear();
    }

    // Written straight into the text: a failure ends the document, so nothing half-written is
    // ever handed out.
    void AddAttribute(std::wstring_view name, const wchar_t* value) {
        if (!tagOpen_) sax::Fail(E_UNEXPECTED, L"attribute " + Quote(std::wstring(name).c_str()) + L" after the element's content");
        // The names so far, each ended by a NUL (no XML name holds one).
        for (size_t at = 0; at < tagAttributes_.size();) {
            const size_t end = tagAttributes_.find(L'\0', at);
            if (std::wstring_view(tagAttributes_).substr(at, end - at) == name)
                sax::Fail(E_INVALIDARG, L"attribute " + Quote(std::wstring(name).c_str()) + L" twice");
            at = end + 1;
        }
        std::wstring& text = out_.Tail();
        text += L' ';
        text.append(name);
        text += L"=\"";
        if (!sax::AppendAttributeValue(text, value))
            sax::Fail(E_INVALIDARG, L"attribute " + Quote(std::wstring(name).c_str()) + L" holds a character XML cannot carry");
        text += L'"';
        out_.Settle();
        tagAttributes_.append(name);
        tagAttributes_ += L'\0';
    }

    void Declare(const std::wstring& prefix, const wchar_t* uri) {
        AddAttribute(prefix.empty() ? std::wstring(L"xmlns") : L"xmlns:" + prefix, uri);
        scope_.push_back({prefix, uri});
    }

    // Whether the prefix is bound to uri where the next element starts.
    bool InScope(const std::wstring& prefix, const std::wstring& uri) const {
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
            tagAttributes_.clear();
        } else {
            if (open.hasChildren) NewLine(stack_.size());
            std::wstring& text = out_.Tail();
            text.append(L"</", 2);
            text.append(NameOf(open));
            text += L'>';
            out_.Settle();
        }
        names_.resize(open.nameAt);
        scope_.resize(open.scopeMark);
        if (stack_.empty()) rootDone_ = true;
    }

    void TextElement(const wchar_t* name, const wchar_t* vt, const wchar_t* text, size_t length) {
        BeginChild();
        StartTag(name, nullptr);
        if (vt) AddAttribute(L"vt", vt);
        const bool escaped = sax::NeedsEscapedForm(text, length);
        // The escaped form could carry it, but no text of the DOM form can.
        if (escaped && sax::HoldsNoCharacter(text, length)) NoCharacter(name);
        if (escaped) AddAttribute(L"enc", L"escaped");
        if (length) {
            CloseStartTag();
            sax::AppendContent(out_.Tail(), text, length, escaped);
            out_.Settle();
        }
        EndTag();
    }
    void TextElement(const wchar_t* name, const wchar_t* vt, std::wstring_view text) {
        TextElement(name, vt, text.data(), text.size());
    }

    // No number text reads back as a NaN or an infinity, on either path.
    static void RequireFinite(const wchar_t* name, double value) {
        if (!std::isfinite(value)) sax::Fail(DISP_E_OVERFLOW, L"number " + Quote(name) + L" is no finite number");
    }
    [[noreturn]] static void NoCharacter(const wchar_t* name) {
        sax::Fail(XML_E_INVALID_CHARACTER, L"string " + Quote(name) + L" holds a code point that is no character");
    }

    void NilElement(const wchar_t* name, const wchar_t* vt) {
        BeginChild();
        StartTag(name, nullptr);
        if (vt) AddAttribute(L"vt", vt);
        AddAttribute(L"nil", L"true");
        EndTag();
    }

    void StringElement(const wchar_t* name, BSTR value, const wchar_t* vt) {
        RequireName(name);
        if (!value)
            NilElement(name, vt);
        else
            TextElement(name, vt, value, SysStringLen(value));
    }

    HRESULT WriteObjectElement(const wchar_t* name, IVOXmlSerialize* object, PersistenceContext* context,
                               const wchar_t* vt);

    std::atomic<ULONG> refs_{1};
    ChunkedText out_;
    bool taken_ = false;  // TakeXml handed the text out
    std::vector<Open> stack_;
    std::wstring names_;  // the names of the open elements, one after another
    bool tagOpen_ = false;
    std::wstring tagAttributes_;  // of the element just started
    bool rootDone_ = false;
    HRESULT failed_ = S_OK;
    std::vector<std::pair<std::wstring, std::wstring>> scope_;
    std::unordered_map<IUnknown*, LONG> ids_;  // objects written completely, by identity
    std::vector<IUnknown*> kept_;    // a reference to each, so that no identity is reused meanwhile
    LONG nextId_ = 1;
};

HRESULT Writer::WriteObjectElement(const wchar_t* name, IVOXmlSerialize* object, PersistenceContext* context,
                                   const wchar_t* vt) {
    IUnknown* identity = nullptr;
    HRESULT hr = Run([&] {
        RequireName(name);
        if (!object) {
            NilElement(name, vt);
            return;
        }
        HRESULT qi = object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
        if (FAILED(qi) || !identity) {
            identity = nullptr;
            sax::Fail(FAILED(qi) ? qi : E_NOINTERFACE, L"object " + Quote(name) + L" has no identity");
        }
        if (auto found = ids_.find(identity); found != ids_.end()) {
            identity->Release();
            identity = nullptr;
            BeginChild();
            StartTag(name, nullptr);
            if (vt) AddAttribute(L"vt", vt);
            AddAttribute(L"ref", sax::FormatInt(found->second).c_str());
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
        OwnedBstr className, version;
        HRESULT got = object->GetClassName(className.Out());
        if (FAILED(got)) sax::Fail(got, L"object " + Quote(name) + L" gives no class name");
        if (!className.Get() || !*className.Get()) sax::Fail(SAX_E_NOTYPE, L"object " + Quote(name) + L" has no class name");
        got = object->GetVersion(version.Out());
        if (FAILED(got)) sax::Fail(got, L"object " + Quote(name) + L" gives no version");

        NamespaceSink* sink = nullptr;
        got = SaxCreateNamespaceSink(&sink);
        if (FAILED(got)) sax::Fail(got, L"no namespace sink");
        struct SinkRelease {
            NamespaceSink* p;
            ~SinkRelease() { p->Release(); }
        } sinkRelease{sink};
        got = object->DeclareNamespaces(sink);
        if (FAILED(got)) sax::Fail(got, L"object " + Quote(name) + L" declares no namespaces");

        BeginChild();
        StartTag(name, identity, nextId_++);
        if (vt) AddAttribute(L"vt", vt);
        AddAttribute(L"type", className.Get());
        if (version.Get() && *version.Get()) AddAttribute(L"version", version.Get());
        AddAttribute(L"id", sax::FormatInt(stack_.back().id).c_str());
        LONG count = 0;
        sink->GetNamespaceCount(&count);
        for (LONG i = 0; i < count; ++i) {
            OwnedBstr prefix, uri;
            if (FAILED(sink->GetNamespacePrefix(i, prefix.Out())) || FAILED(sink->GetNamespaceUri(i, uri.Out()))) continue;
            const std::wstring p = prefix.Get() ? prefix.Get() : L"";
            const std::wstring u = uri.Get() ? uri.Get() : L"";
            if (!InScope(p, u)) Declare(p, u.c_str());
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
        ids_.emplace(identity, id);
    });
}

// A VARIANT as its type ("vt") and its value; a reference is written as what it refers to.
STDMETHODIMP Writer::WriteVariant(LPCWSTR name, VARIANT value, PersistenceContext* context, LONG) {
    if (FAILED(failed_)) return failed_;
    VARIANT v;
    VariantInit(&v);
    HRESULT hr = Run([&] {
        RequireName(name);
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
            case VT_NULL: TextElement(name, vt.c_str(), std::wstring_view()); break;
            case VT_I1: TextElement(name, vt.c_str(), sax::FormatInt(v.cVal)); break;
            case VT_I2: TextElement(name, vt.c_str(), sax::FormatInt(v.iVal)); break;
            case VT_I4: TextElement(name, vt.c_str(), sax::FormatInt(v.lVal)); break;
            case VT_UI1: TextElement(name, vt.c_str(), sax::FormatUInt(v.bVal)); break;
            case VT_UI2: TextElement(name, vt.c_str(), sax::FormatUInt(v.uiVal)); break;
            case VT_UI4: TextElement(name, vt.c_str(), sax::FormatUInt(v.ulVal)); break;
            case VT_R4:
                RequireFinite(name, v.fltVal);
                TextElement(name, vt.c_str(), sax::FormatFloat(v.fltVal));
                break;
            case VT_R8:
                RequireFinite(name, v.dblVal);
                TextElement(name, vt.c_str(), sax::FormatDouble(v.dblVal));
                break;
            case VT_DATE: {
                // Only what the DOM form carries: a date with a calendar form.
                SYSTEMTIME calendar{};
                if (!VariantTimeToSystemTime(v.date, &calendar))
                    sax::Fail(DISP_E_OVERFLOW, L"date " + Quote(name) + L" has no calendar form");
                TextElement(name, vt.c_str(), sax::FormatDouble(v.date));
                break;
            }
            case VT_I8:
            case VT_UI8:
            case VT_INT:
            case VT_UINT:
            case VT_ERROR:
                sax::Fail(sax::UncarriedVariantType(v.vt), L"VARIANT " + Quote(name) + L" of type " + vt +
                                                               L" is not carried by documents");
            case VT_CY: TextElement(name, vt.c_str(), sax::FormatInt(v.cyVal.int64)); break;
            case VT_BOOL:
                TextElement(name, vt.c_str(), v.boolVal ? std::wstring_view(L"true") : std::wstring_view(L"false"));
                break;
            case VT_BSTR: StringElement(name, v.bstrVal, vt.c_str()); break;
            case VT_DECIMAL: {
                std::wstring text;
                if (!sax::FormatDecimal(v.decVal, &text)) sax::Fail(E_INVALIDARG, L"DECIMAL " + Quote(name) + L" has a scale above 28");
                TextElement(name, vt.c_str(), text);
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

