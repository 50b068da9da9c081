/*
 * Turns failed HRESULTs into thrown _com_error objects and keeps BSTR text in reference-counted
 * _bstr_t strings. An error holds a counted reference to its error info object and reads text from
 * it on request, passing each BSTR to a _bstr_t that owns it. Copies of a _bstr_t share one Data
 * block. GetBSTR and GetAddress give out a writable slot only after the string has a block of its
 * own. The string code reports a failed allocation by throwing _com_error with E_OUTOFMEMORY.
 */
#include "platform/comdef.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <utility>

#include "platform/message.h"

// ---------------------------------------------------------------- _com_error

_com_error::_com_error(HRESULT hr, IErrorInfo* perrinfo, bool fAddRef) noexcept : m_hresult(hr), m_perrinfo(perrinfo) {
    // With fAddRef false the object takes over the caller's reference. Either way the destructor
    // releases exactly one.
    if (m_perrinfo && fAddRef) m_perrinfo->AddRef();
}

// The cached message stays behind because each object frees its own with LocalFree. A copy formats
// the text again when asked.
_com_error::_com_error(const _com_error& other) noexcept : m_hresult(other.m_hresult), m_perrinfo(other.m_perrinfo) {
    if (m_perrinfo) m_perrinfo->AddRef();
}

_com_error& _com_error::operator=(const _com_error& other) noexcept {
    if (this != &other) {
        // Taken before the old reference is dropped: both errors may hold the same object, and
        // releasing first could destroy it.
        if (other.m_perrinfo) other.m_perrinfo->AddRef();
        if (m_perrinfo) m_perrinfo->Release();
        m_perrinfo = other.m_perrinfo;
        m_hresult = other.m_hresult;
        // The cached text describes the old code, so it goes and ErrorMessage builds a new one on
        // its next call.
        LocalFree(m_message);
        m_message = nullptr;
    }
    return *this;
}

_com_error::~_com_error() {
    if (m_perrinfo) m_perrinfo->Release();
    LocalFree(m_message);
}

// The caller gets a reference of its own and must release it. The result is null when the error
// carries no info.
IErrorInfo* _com_error::ErrorInfo() const noexcept {
    if (m_perrinfo) m_perrinfo->AddRef();
    return m_perrinfo;
}

namespace {
// Shared by the three text getters, which differ only in the member pointer they pass. A missing
// info object or a failed call gives an empty string.
_bstr_t readText(IErrorInfo* info, HRESULT (STDMETHODCALLTYPE IErrorInfo::*get)(BSTR*)) {
    if (!info) return _bstr_t();
    BSTR text = nullptr;
    if (FAILED((info->*get)(&text))) return _bstr_t();
    // The getter's BSTR belongs to the caller, so it is adopted here rather than copied.
    return _bstr_t(text, false);
}
}  // namespace

_bstr_t _com_error::Description() const { return readText(m_perrinfo, &IErrorInfo::GetDescription); }
_bstr_t _com_error::Source() const { return readText(m_perrinfo, &IErrorInfo::GetSource); }
_bstr_t _com_error::HelpFile() const { return readText(m_perrinfo, &IErrorInfo::GetHelpFile); }

DWORD _com_error::HelpContext() const noexcept {
    DWORD context = 0;
    if (m_perrinfo) m_perrinfo->GetHelpContext(&context);
    return context;
}

// Builds the text on the first call and caches it, so the pointer lasts until this error is
// assigned to or destroyed.
const wchar_t* _com_error::ErrorMessage() const noexcept {
    if (m_message) return m_message;
    LPWSTR text = nullptr;
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the call store the address of a new block in text,
    // which is why the address of the pointer is passed as the buffer.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, DWORD(m_hresult), LANG_USER_DEFAULT, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    if (n > 0 && text) {
        // Cuts one line break, the line feed first and then a carriage return before it, so
        // "Access was denied.\r\n" ends at the full stop.
        if (n > 1 && text[n - 1] == L'\n') {
            text[--n] = 0;
            if (n > 0 && text[n - 1] == L'\r') text[--n] = 0;
        }
        m_message = text;
        return m_message;
    }
    LocalFree(text);
    // Comes from LocalAlloc because the destructor frees m_message with LocalFree whichever branch
    // made it. The longer fallback needs 16 characters, 8 hex digits and a terminator, 25 of the
    // 32.
    auto* buf = static_cast<wchar_t*>(LocalAlloc(LMEM_FIXED, 32 * sizeof(wchar_t)));
    if (!buf) return L"";
    if (WORD w = WCode()) std::swprintf(buf, 32, L"IDispatch error #%d", int(w));
    else std::swprintf(buf, 32, L"Unknown error 0x%0X", unsigned(m_hresult));
    m_message = buf;
    return m_message;
}

void _com_issue_error(HRESULT hr) { throw _com_error(hr); }

void _com_issue_errorex(HRESULT hr, IUnknown* punk, REFIID riid) {
    IErrorInfo* info = nullptr;
    ISupportErrorInfo* support = nullptr;
    // The thread's error info is fetched only if the object says it reports errors for riid.
    // Otherwise the slot could hold something left by an unrelated call.
    if (punk && SUCCEEDED(punk->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support))) && support) {
        if (support->InterfaceSupportsErrorInfo(riid) == S_OK && GetErrorInfo(0, &info) != S_OK) info = nullptr;
        support->Release();
    }
    throw _com_error(hr, info);
}

// ---------------------------------------------------------------- _bstr_t

namespace {
// A null input stays a null BSTR, while "" becomes an allocated BSTR of length 0. The zero length
// skips the conversion, which rejects empty input.
BSTR widen(const char* s) {
    if (!s) return nullptr;
    const int len = int(std::strlen(s));
    const int n = len ? MultiByteToWideChar(CP_ACP, 0, s, len, nullptr, 0) : 0;
    BSTR b = SysAllocStringLen(nullptr, UINT(n));
    if (!b) _com_issue_error(E_OUTOFMEMORY);
    if (n) MultiByteToWideChar(CP_ACP, 0, s, len, b, n);
    return b;
}

// Takes an explicit length so that null characters inside a BSTR are copied too.
BSTR duplicate(const wchar_t* s, UINT n) {
    BSTR b = SysAllocStringLen(s, n);
    if (!b) _com_issue_error(E_OUTOFMEMORY);
    return b;
}
}  // namespace

// Owns the adopted BSTR from the moment of the call: if the block cannot be allocated, the BSTR is
// freed before the throw.
_bstr_t::Data* _bstr_t::make(BSTR adopted) {
    auto* d = new (std::nothrow) Data{1, adopted, nullptr, nullptr};
    if (!d) {
        SysFreeString(adopted);
        _com_issue_error(E_OUTOFMEMORY);
    }
    return d;
}

// Detaches from the block first; the holder that brings the count to zero frees both texts and the
// block. Does nothing on an empty string.
void _bstr_t::release() noexcept {
    if (Data* d = std::exchange(m_data, nullptr)) {
        if (InterlockedDecrement(&d->refs) == 0) {
            SysFreeString(d->wide);
            delete[] d->narrow;
            delete d;
        }
    }
}

// Guarantees a block that no other string shares, so a write through its slot cannot change
// another string's text.
void _bstr_t::unshare() {
    if (!m_data) {
        m_data = make(nullptr);
        return;
    }
    if (m_data->refs == 1) {
        delete[] std::exchange(m_data->narrow, nullptr);  // the text is about to change
        return;
    }
    // Copied before release, so a failed allocation leaves this string as it was.
    Data* fresh = make(m_data->wide ? duplicate(m_data->wide, SysStringLen(m_data->wide)) : nullptr);
    release();
    m_data = fresh;
}

_bstr_t::_bstr_t(const _bstr_t& other) noexcept : m_data(other.m_data) {
    if (m_data) InterlockedIncrement(&m_data->refs);
}

_bstr_t::_bstr_t(const char* s) : m_data(make(widen(s))) {}

_bstr_t::_bstr_t(const wchar_t* s) : m_data(make(s ? duplicate(s, UINT(std::wcslen(s))) : nullptr)) {}

// With fCopy false the string takes over bstr and will free it, so the caller must not.
_bstr_t::_bstr_t(BSTR bstr, bool fCopy)
    : m_data(make(fCopy && bstr ? duplicate(bstr, SysStringLen(bstr)) : bstr)) {}

_bstr_t::~_bstr_t() { release(); }

// Compares blocks, not addresses, which covers self-assignment as well as two strings that already
// share their text.
_bstr_t& _bstr_t::operator=(const _bstr_t& other) noexcept {
    if (m_data != other.m_data) {
        if (other.m_data) InterlockedIncrement(&other.m_data->refs);
        release();
        m_data = other.m_data;
    }
    return *this;
}

_bstr_t& _bstr_t::operator=(_bstr_t&& other) noexcept {
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
    }
    return *this;
}

_bstr_t& _bstr_t::operator=(const char* s) { return *this = _bstr_t(s); }
_bstr_t& _bstr_t::operator=(const wchar_t* s) { return *this = _bstr_t(s); }

// Builds a new text: "ab" += "cde" allocates 5 characters and copies the second part to offset 2.
// Both parts are copied before release, so s += s works.
_bstr_t& _bstr_t::operator+=(const _bstr_t& other) {
    const UINT a = length(), b = other.length();
    if (b == 0) return *this;
    BSTR joined = SysAllocStringLen(nullptr, a + b);
    if (!joined) _com_issue_error(E_OUTOFMEMORY);
    if (a) std::wmemcpy(joined, m_data->wide, a);
    std::wmemcpy(joined + a, other.m_data->wide, b);
    release();
    m_data = make(joined);
    return *this;
}

_bstr_t _bstr_t::operator+(const _bstr_t& other) const {
    _bstr_t r(*this);
    r += other;
    return r;
}

_bstr_t operator+(const wchar_t* a, const _bstr_t& b) { return _bstr_t(a) + b; }
_bstr_t operator+(const char* a, const _bstr_t& b) { return _bstr_t(a) + b; }

_bstr_t::operator const wchar_t*() const noexcept { return m_data ? m_data->wide : nullptr; }
_bstr_t::operator wchar_t*() const noexcept { return m_data ? m_data->wide : nullptr; }

// The narrow copy lives in the shared block, which owns the returned pointer. narrowOf records
// which BSTR it was made from, so it is rebuilt after the slot receives a different one.
_bstr_t::operator const char*() const {
    if (!m_data || !m_data->wide) return nullptr;
    if (!m_data->narrow || m_data->narrowOf != m_data->wide) {
        delete[] std::exchange(m_data->narrow, nullptr);
        const UINT n = SysStringLen(m_data->wide);
        const int bytes = n ? WideCharToMultiByte(CP_ACP, 0, m_data->wide, int(n), nullptr, 0, nullptr, nullptr) : 0;
        // The conversion is given a length and writes no terminator, hence the extra byte.
        char* s = new (std::nothrow) char[size_t(bytes) + 1];
        if (!s) _com_issue_error(E_OUTOFMEMORY);
        if (bytes) WideCharToMultiByte(CP_ACP, 0, m_data->wide, int(n), s, bytes, nullptr, nullptr);
        s[bytes] = 0;
        m_data->narrow = s;
        m_data->narrowOf = m_data->wide;
    }
    return m_data->narrow;
}

// Compares character by character, then by length, so "ab" sorts before "abc". Null and empty
// strings compare equal, both having length 0.
int _bstr_t::compare(const _bstr_t& other) const noexcept {
    const UINT a = length(), b = other.length();
    const UINT n = a < b ? a : b;
    const wchar_t* x = *this;
    const wchar_t* y = other;
    for (UINT i = 0; i < n; ++i)
        if (x[i] != y[i]) return uint32_t(x[i]) < uint32_t(y[i]) ? -1 : 1;
    return a < b ? -1 : a > b ? 1 : 0;
}

// With fCopy false the result is still owned by this string and must not be freed by the caller.
BSTR _bstr_t::copy(bool fCopy) const {
    if (!m_data || !m_data->wide) return nullptr;
    return fCopy ? duplicate(m_data->wide, SysStringLen(m_data->wide)) : m_data->wide;
}

UINT _bstr_t::length() const noexcept { return m_data ? SysStringLen(m_data->wide) : 0; }

void _bstr_t::Assign(BSTR s) { *this = _bstr_t(s, true); }

// Takes ownership of s. The old block is released only once the new one exists.
void _bstr_t::Attach(BSTR s) {
    Data* fresh = make(s);
    release();
    m_data = fresh;
}

// Leaves this string empty and the caller owning the result. A sole holder gives up its BSTR; a
// shared one must be duplicated because the other strings still use it.
BSTR _bstr_t::Detach() {
    if (!m_data) return nullptr;
    BSTR out;
    if (m_data->refs == 1) out = std::exchange(m_data->wide, nullptr);
    else out = m_data->wide ? duplicate(m_data->wide, SysStringLen(m_data->wide)) : nullptr;
    release();
    return out;
}

BSTR& _bstr_t::GetBSTR() {
    unshare();
    return m_data->wide;
}

// Meant for out parameters: the slot starts null, so a callee that overwrites it leaks nothing.
// Strings that shared the old block keep their text.
BSTR* _bstr_t::GetAddress() {
    Data* fresh = make(nullptr);
    release();
    m_data = fresh;
    return &m_data->wide;
}
