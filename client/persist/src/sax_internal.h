// Shared pieces of the SAX writer and reader: the rules of XML text, the text forms of values
// and the string scrambling.
#pragma once

#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "persist/saxpersist.h"
#include "platform/comdef.h"
#include "platform/oleauto.h"

namespace sax {

// A failure on its way to the caller's answer: the HRESULT and what went wrong where.
struct Failure {
    HRESULT hr;
    std::wstring what;
};
[[noreturn]] void Fail(HRESULT hr, std::wstring what);
// Sets the thread's error information from failure and answers its HRESULT.
HRESULT Report(const Failure& failure) noexcept;

// ---------------------------------------------------------------- XML text

// What each ASCII character is in an XML name, a bit per use: the writer's names have no ":"
// (NCName), the text the reader checks may hold one.
enum : unsigned char { kNCNameStart = 1, kNCNameChar = 2, kNameStart = 4, kNameChar = 8 };
inline constexpr auto kAsciiName = [] {
    struct Table {
        unsigned char c[128] = {};
    } t;
    constexpr unsigned char kAll = kNCNameStart | kNCNameChar | kNameStart | kNameChar;
    for (int c = 'a'; c <= 'z'; ++c) t.c[c] = kAll;
    for (int c = 'A'; c <= 'Z'; ++c) t.c[c] = kAll;
    t.c[int('_')] = kAll;
    t.c[int(':')] = kNameStart | kNameChar;
    for (int c = '0'; c <= '9'; ++c) t.c[c] = kNCNameChar | kNameChar;
    t.c[int('-')] = t.c[int('.')] = kNCNameChar | kNameChar;
    return t;
}();

bool IsXmlChar(uint32_t c) noexcept;
// An XML name without ":" (element names: we declare no prefixes for them).
bool IsPlainName(const wchar_t* name) noexcept;
// An XML name with at most one ":" that neither starts nor ends it (attribute names).
bool IsQualifiedName(const wchar_t* name) noexcept;

// The length of a name without ":" (0 when it is none); the ASCII names the writer is mostly
// handed pass with a table look per character.
size_t PlainNameLength(const wchar_t* name) noexcept;

// Copies n characters without a library call (the pieces of a document are mostly a few
// characters long): in overlapping blocks of four, reading nothing outside [from, from + n).
inline void CopyChars(wchar_t* to, const wchar_t* from, size_t n) noexcept {
#if defined(__SSE2__)
    static_assert(sizeof(wchar_t) == 4);
    if (n >= 4) {
        if (n > 32) {
            std::char_traits<wchar_t>::copy(to, from, n);
            return;
        }
        const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + n - 4));
        for (size_t i = 0; i + 4 < n; i += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n - 4), last);
        return;
    }
    if (n >= 2) {
        const wchar_t a = from[0], b = from[1], c = from[n - 1];
        to[0] = a;
        to[1] = b;
        to[n - 1] = c;
        return;
    }
    if (n) to[0] = from[0];
#else
    for (size_t i = 0; i < n; ++i) to[i] = from[i];
#endif
}

// Text being written: one buffer that grows as needed, appended to without a library call per
// piece (the pieces of a document are mostly a few characters long).
class TextBuffer {
public:
    TextBuffer() = default;
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;
    virtual ~TextBuffer() = default;

    // Room for n more characters; Commit(k) after writing k of them.
    wchar_t* Room(size_t n) {
        if (capacity_ - size_ < n) Grow(n);
        return data_ + size_;
    }
    void Commit(size_t n) noexcept { size_ += n; }
    void Append(wchar_t c) {
        *Room(1) = c;
        ++size_;
    }
    void Append(const wchar_t* s, size_t n) {
        CopyChars(Room(n), s, n);
        size_ += n;
    }
    void Append(std::wstring_view s) { Append(s.data(), s.size()); }
    void AppendRepeated(wchar_t c, size_t n) {
        wchar_t* p = Room(n);
        for (size_t i = 0; i < n; ++i) p[i] = c;
        size_ += n;
    }
    // The characters appended in all.
    size_t Size() const noexcept { return before_ + size_; }
    // Takes back what was appended after the first size characters.
    void Truncate(size_t size) noexcept {
        if (size >= before_) {
            if (size - before_ < size_) size_ = size - before_;
        } else {
            TruncateBefore(size);
        }
    }

protected:
    // Makes room for n more characters beyond size_ (data_, size_, capacity_ and before_ set
    // anew: the buffer may continue in a piece of its own).
    virtual void Grow(size_t n) = 0;
    // Truncate to a size within the pieces before the current one.
    virtual void TruncateBefore(size_t size) noexcept = 0;

    wchar_t* data_ = nullptr;  // the current piece
    size_t size_ = 0;
    size_t capacity_ = 0;
    size_t before_ = 0;  // the characters of the pieces before it
};

// Whether the text holds a character that XML cannot carry, so that it must be written in the
// escaped form ('\' as "\\", every such character as "\x<hex>;").
bool NeedsEscapedForm(const wchar_t* s, size_t n) noexcept;
// Appends s as element content, in the escaped form when asked.
void AppendContent(TextBuffer& out, const wchar_t* s, size_t n, bool escapedForm);
// Appends s as element content when it needs no escaped form; false (part of it appended)
// when it does.
bool AppendPlainContent(TextBuffer& out, const wchar_t* s, size_t n);
// Writes s as element content at p when it needs no escaped form, p having room for
// kContentGrowth characters per character of s; answers the characters written, or SIZE_MAX
// when s needs the escaped form (then p holds anything).
constexpr size_t kContentGrowth = 5;  // "&amp;", "&#13;"
size_t PutPlainContent(wchar_t* p, const wchar_t* s, size_t n) noexcept;
// Appends s as an attribute value (without quotes); false for a character XML cannot carry.
bool AppendAttributeValue(TextBuffer& out, const wchar_t* s);
// The text of the escaped form; false for a malformed one.
enum class EscapedForm { Read, Malformed, NoCharacter };
// NoCharacter: decoded, but with an escape of a code point that is no character (a surrogate,
// above U+10FFFF), which no XML text can carry.
EscapedForm DecodeEscapedForm(std::wstring_view in, std::wstring* out);
// Whether s holds a code point that is no character.
bool HoldsNoCharacter(const wchar_t* s, size_t n) noexcept;
// What the DOM save answers for a VARIANT of a type that its form cannot carry (VT_INT, VT_UINT,
// VT_ERROR): the SAX reader and writer refuse them with the same.
HRESULT UncarriedVariantType(VARTYPE vt) noexcept;

// Without XML white space at both ends.
std::wstring_view Trim(std::wstring_view s);

// ---------------------------------------------------------------- values

std::wstring FormatInt(int64_t v);
std::wstring FormatUInt(uint64_t v);
// The digits of v into out, which has room for kIntDigits (any of which may be written);
// answers their count.
constexpr size_t kIntDigits = 24;
size_t FormatIntTo(int64_t v, wchar_t* out) noexcept;
size_t FormatUIntTo(uint64_t v, wchar_t* out) noexcept;
std::wstring FormatDouble(double v);  // of a finite value: the shortest text that reads back exactly
std::wstring FormatFloat(float v);
// The date as the DOM form carries it, by its calendar to the nearest second; false for a date
// that has no calendar form.
bool DateToTheSecond(double date, double* out) noexcept;
// False for a scale above 28.
bool FormatDecimal(const DECIMAL& d, std::wstring* out);

// Decimal digits with an optional sign, within [min, max]; white space around is allowed.
bool ParseInt(std::wstring_view text, int64_t min, int64_t max, int64_t* out);
bool ParseUInt(std::wstring_view text, uint64_t max, uint64_t* out);
bool ParseDouble(std::wstring_view text, double* out);
bool ParseFloat(std::wstring_view text, float* out);
// "true" or "1", "false" or "0".
bool ParseBool(std::wstring_view text, bool* out);
// [-]digits[.digits], at most 28 digits after the point and a value below 2^96.
bool ParseDecimal(std::wstring_view text, DECIMAL* out);

// ---------------------------------------------------------------- namespace sinks

// Forgets every declaration of a sink that SaxCreateNamespaceSink made, so that it serves anew.
void ResetNamespaceSink(NamespaceSink* sink) noexcept;
// Whether the caller's reference to such a sink is its only one.
bool NamespaceSinkHeldAlone(NamespaceSink* sink) noexcept;
// The declarations of such a sink, outermost first, as views that hold while it is not changed
// (the prefix empty for the default namespace).
size_t NamespaceDeclarationCount(NamespaceSink* sink) noexcept;
void NamespaceDeclarationAt(NamespaceSink* sink, size_t index, std::wstring_view* prefix, std::wstring_view* uri) noexcept;

// ---------------------------------------------------------------- reading order

// The pairs that the reader orders until SaxSetElementPairs gives others.
const SaxElementPair* DefaultElementPairs(ULONG* count) noexcept;

// ---------------------------------------------------------------- scrambling

std::wstring Scramble(const wchar_t* s, size_t n);
bool Unscramble(std::wstring_view text, std::wstring* out);

// ---------------------------------------------------------------- holders

// An owning interface pointer.
template <class T>
class Ptr {
public:
    Ptr() = default;
    explicit Ptr(T* adopted) : p_(adopted) {}
    Ptr(const Ptr& other) : p_(other.p_) {
        if (p_) p_->AddRef();
    }
    Ptr(Ptr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    Ptr& operator=(Ptr other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }
    ~Ptr() {
        if (p_) p_->Release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // For out parameters; the pointer must be empty.
    T** out() { return &p_; }
    void** out_void() { return reinterpret_cast<void**>(&p_); }

private:
    T* p_ = nullptr;
};

class Bstr {
public:
    explicit Bstr(const std::wstring& s) : s_(SysAllocStringLen(s.data(), UINT(s.size()))) {
        if (!s_) throw std::bad_alloc();
    }
    explicit Bstr(const wchar_t* s) : s_(s ? SysAllocString(s) : nullptr) {
        if (s && !s_) throw std::bad_alloc();
    }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr() { SysFreeString(s_); }
    BSTR get() const { return s_; }

private:
    BSTR s_;
};

// ---------------------------------------------------------------- guard

// Runs body, turning Failure, _com_error and std::exception into answers with error information.
template <class Body>
HRESULT Guard(Body&& body) noexcept {
    try {
        return body();
    } catch (const Failure& f) {
        return Report(f);
    } catch (const _com_error& e) {
        return Report(Failure{e.Error(), e.ErrorMessage() ? e.ErrorMessage() : L""});
    } catch (const std::bad_alloc&) {
        return Report(Failure{E_OUTOFMEMORY, L"out of memory"});
    } catch (const std::exception&) {
        return Report(Failure{E_OUTOFMEMORY, L"out of memory"});
    } catch (...) {
        return Report(Failure{E_UNEXPECTED, L"unexpected failure"});
    }
}

}  // namespace sax

