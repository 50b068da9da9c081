// The namespace sink: the declarations an object makes in IVOXmlSerialize::DeclareNamespaces, in
// nested scopes.
#include <cwchar>
#include <string>
#include <vector>

#include "platform/unknown_impl.h"
#include "sax_internal.h"

namespace {

struct Declaration {
    std::wstring prefix;  // empty for the default namespace
    std::wstring uri;
    size_t scope;
};

BSTR Copy(const std::wstring& s) { return SysAllocStringLen(s.data(), UINT(s.size())); }

HRESULT Answer(const std::wstring& s, BSTR* out) {
    *out = Copy(s);
    return *out ? S_OK : E_OUTOFMEMORY;
}

bool HasOnlyXmlChars(const wchar_t* s) {
    for (; *s; ++s) {
        const uint32_t c = uint32_t(*s);
        if (c - 0x20u <= 0xD7FFu - 0x20u) continue;
        if (!sax::IsXmlChar(c)) return false;
    }
    return true;
}

// Whether s is the text of t (which holds no NUL), reading s no further than its end.
bool IsText(const wchar_t* s, const std::wstring& t) noexcept {
    size_t i = 0;
    while (i < t.size() && s[i] == t[i]) ++i;
    return i == t.size() && s[i] == 0;
}

class NamespaceSinkImpl : public NamespaceSink {
public:
    using Interfaces = InterfaceList<NamespaceSink>;

    STDMETHODIMP GetNamespaceCount(LONG* count) override {
        if (!count) return E_POINTER;
        *count = LONG(count_);
        return S_OK;
    }
    STDMETHODIMP GetNamespacePrefix(LONG index, BSTR* prefix) override {
        if (!prefix) return E_POINTER;
        *prefix = nullptr;
        if (index < 0 || size_t(index) >= count_) return E_INVALIDARG;
        return Answer(declarations_[size_t(index)].prefix, prefix);
    }
    STDMETHODIMP GetNamespaceUri(LONG index, BSTR* uri) override {
        if (!uri) return E_POINTER;
        *uri = nullptr;
        if (index < 0 || size_t(index) >= count_) return E_INVALIDARG;
        return Answer(declarations_[size_t(index)].uri, uri);
    }
    // The innermost binding of the prefix (empty or NULL: the default namespace); S_FALSE and
    // NULL when it is not bound.
    STDMETHODIMP FindNamespaceUri(BSTR prefix, BSTR* uri) override {
        if (!uri) return E_POINTER;
        *uri = nullptr;
        const std::wstring p = prefix ? prefix : L"";
        for (auto it = Last(); it != declarations_.rend(); ++it)
            if (it->prefix == p) return Answer(it->uri, uri);
        return S_FALSE;
    }
    // The innermost prefix bound to the URI that no inner declaration rebinds; S_FALSE and NULL
    // when there is none.
    STDMETHODIMP FindNamespacePrefix(BSTR uri, BSTR* prefix) override {
        if (!prefix) return E_POINTER;
        *prefix = nullptr;
        if (!uri) return E_INVALIDARG;
        for (auto it = Last(); it != declarations_.rend(); ++it) {
            if (it->uri != uri) continue;
            bool shadowed = false;
            for (auto inner = Last(); inner != it; ++inner)
                if (inner->prefix == it->prefix) shadowed = true;
            if (!shadowed) return Answer(it->prefix, prefix);
        }
        return S_FALSE;
    }
    STDMETHODIMP PushScope() override {
        ++scope_;
        return S_OK;
    }
    // Forgets the declarations of the innermost scope; E_UNEXPECTED without a pushed scope.
    STDMETHODIMP PopScope() override {
        if (scope_ == 0) return E_UNEXPECTED;
        while (count_ && declarations_[count_ - 1].scope == scope_) --count_;
        --scope_;
        return S_OK;
    }
    // name "xmlns" (the default namespace) or "xmlns:<prefix>"; a prefix cannot be bound to the
    // empty URI, "xml" only to its own namespace, and "xmlns" not at all. A prefix declared
    // again in the same scope takes the new URI.
    STDMETHODIMP AddNamespaceDeclaration(BSTR name, BSTR value, LONG) override {
        if (!name || !value) return E_INVALIDARG;
        // Mostly the declaration that an earlier object made in this slot, before the sink was
        // reset for the next one: it passed the checks then.
        if (count_ < declarations_.size() && IsMadeAgain(declarations_[count_], name, value)) {
            Declaration& d = declarations_[count_];
            for (auto it = Last(); it != declarations_.rend() && it->scope == scope_; ++it) {
                if (it->prefix == d.prefix) {
                    it->uri = d.uri;
                    return S_OK;
                }
            }
            d.scope = scope_;
            ++count_;
            return S_OK;
        }
        try {
            std::wstring prefix;
            if (std::wcscmp(name, L"xmlns") == 0) {
                prefix.clear();
            } else if (std::wcsncmp(name, L"xmlns:", 6) == 0 && sax::IsPlainName(name + 6)) {
                prefix = name + 6;
            } else {
                return E_INVALIDARG;
            }
            if (!HasOnlyXmlChars(value)) return E_INVALIDARG;
            if (!prefix.empty() && !*value) return E_INVALIDARG;
            if (prefix == L"xmlns") return E_INVALIDARG;
            if (prefix == L"xml" && std::wcscmp(value, L"http://www.w3.org/XML/1998/namespace") != 0) return E_INVALIDARG;
            for (auto it = Last(); it != declarations_.rend() && it->scope == scope_; ++it) {
                if (it->prefix == prefix) {
                    it->uri = value;
                    return S_OK;
                }
            }
            // A slot left by an earlier object keeps its strings' room, so that the same
            // declaration object after object costs no allocation.
            if (count_ == declarations_.size()) declarations_.emplace_back();
            Declaration& d = declarations_[count_];
            d.prefix = prefix;
            d.uri = value;
            d.scope = scope_;
            ++count_;
            return S_OK;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

    void Reset() noexcept {
        count_ = 0;
        scope_ = 0;
    }
    size_t Count() const noexcept { return count_; }
    const Declaration& At(size_t index) const noexcept { return declarations_[index]; }

protected:
    ~NamespaceSinkImpl() = default;

private:
    // Whether name and value declare what d declared.
    static bool IsMadeAgain(const Declaration& d, const wchar_t* name, const wchar_t* value) noexcept {
        if (!IsText(value, d.uri)) return false;
        static constexpr wchar_t kXmlns[] = L"xmlns";
        for (size_t i = 0; i < 5; ++i)
            if (name[i] != kXmlns[i]) return false;
        if (d.prefix.empty()) return name[5] == 0;
        return name[5] == L':' && IsText(name + 6, d.prefix);
    }

    // From the innermost declaration outwards.
    std::vector<Declaration>::reverse_iterator Last() {
        return declarations_.rbegin() + std::ptrdiff_t(declarations_.size() - count_);
    }

    std::vector<Declaration> declarations_;  // the first count_ are made; the others wait for reuse
    size_t count_ = 0;
    size_t scope_ = 0;
};

}  // namespace

void sax::ResetNamespaceSink(NamespaceSink* sink) noexcept { static_cast<NamespaceSinkImpl*>(sink)->Reset(); }

bool sax::NamespaceSinkHeldAlone(NamespaceSink* sink) noexcept {
    return static_cast<UnknownImpl<NamespaceSinkImpl>*>(static_cast<NamespaceSinkImpl*>(sink))->HeldAlone();
}

size_t sax::NamespaceDeclarationCount(NamespaceSink* sink) noexcept {
    return static_cast<NamespaceSinkImpl*>(sink)->Count();
}

void sax::NamespaceDeclarationAt(NamespaceSink* sink, size_t index, std::wstring_view* prefix,
                                 std::wstring_view* uri) noexcept {
    const Declaration& d = static_cast<NamespaceSinkImpl*>(sink)->At(index);
    *prefix = d.prefix;
    *uri = d.uri;
}

STDAPI SaxCreateNamespaceSink(NamespaceSink** sink) {
    if (!sink) return E_POINTER;
    *sink = nullptr;
    try {
        *sink = new UnknownImpl<NamespaceSinkImpl>();
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
