// COM support classes: the error carrier `_com_error` and the reference-counted string `_bstr_t`.
#pragma once

#include "platform/errorinfo.h"
#include "platform/oleauto.h"

class _bstr_t;

// An HRESULT with the error information that came with it (one reference, owned).
class PLATFORM_API _com_error {
public:
    // Takes over the caller's reference to perrinfo unless fAddRef asks for one of its own.
    explicit _com_error(HRESULT hr, IErrorInfo* perrinfo = nullptr, bool fAddRef = false) noexcept;
    _com_error(const _com_error& other) noexcept;
    _com_error& operator=(const _com_error& other) noexcept;
    virtual ~_com_error();

    HRESULT Error() const noexcept { return m_hresult; }
    WORD WCode() const noexcept { return HRESULTToWCode(m_hresult); }
    // A new reference to the error information, or NULL.
    IErrorInfo* ErrorInfo() const noexcept;

    // Read from the error information; empty (NULL) without it.
    _bstr_t Description() const;
    _bstr_t Source() const;
    _bstr_t HelpFile() const;
    DWORD HelpContext() const noexcept;

    // The system's text of the HRESULT without its line end, else "IDispatch error #n" for a
    // dispatch code, else "Unknown error 0x<hex>". Owned by this object.
    const wchar_t* ErrorMessage() const noexcept;

    static HRESULT WCodeToHRESULT(WORD wCode) noexcept {
        return wCode >= 0xFE00 ? HRESULT(0x80040200u) : HRESULT(0x80040200u + wCode);
    }
    static WORD HRESULTToWCode(HRESULT hr) noexcept {
        const uint32_t u = uint32_t(hr);
        return (u >= 0x80040200u && u <= 0x8004FFFFu) ? WORD(u - 0x80040200u) : WORD(0);
    }

private:
    HRESULT m_hresult;
    IErrorInfo* m_perrinfo;
    mutable wchar_t* m_message = nullptr;
};

[[noreturn]] PLATFORM_API void _com_issue_error(HRESULT hr);
// Raises hr with the thread's error information when punk says that riid reports it.
[[noreturn]] PLATFORM_API void _com_issue_errorex(HRESULT hr, IUnknown* punk, REFIID riid);

// A shared, reference-counted BSTR with a narrow copy made on demand. NULL and "" are equal.
// Allocation failures raise _com_error(E_OUTOFMEMORY).
class PLATFORM_API _bstr_t {
public:
    _bstr_t() noexcept = default;
    _bstr_t(const _bstr_t& other) noexcept;
    _bstr_t(_bstr_t&& other) noexcept : m_data(other.m_data) { other.m_data = nullptr; }
    _bstr_t(const char* s);     // ANSI code page
    _bstr_t(const wchar_t* s);  // NOLINT: implicit, as for literals
    // fCopy false adopts bstr, which the object then frees.
    _bstr_t(BSTR bstr, bool fCopy);
    ~_bstr_t();

    _bstr_t& operator=(const _bstr_t& other) noexcept;
    _bstr_t& operator=(_bstr_t&& other) noexcept;
    _bstr_t& operator=(const char* s);
    _bstr_t& operator=(const wchar_t* s);

    _bstr_t& operator+=(const _bstr_t& other);
    _bstr_t operator+(const _bstr_t& other) const;
    friend PLATFORM_API _bstr_t operator+(const wchar_t* a, const _bstr_t& b);
    friend PLATFORM_API _bstr_t operator+(const char* a, const _bstr_t& b);

    operator const wchar_t*() const noexcept;
    operator wchar_t*() const noexcept;
    operator const char*() const;
    bool operator!() const noexcept { return !m_data || !m_data->wide; }

    // Stored length and code units; <0, 0, >0.
    int compare(const _bstr_t& other) const noexcept;
    bool operator==(const _bstr_t& o) const noexcept { return compare(o) == 0; }
    bool operator!=(const _bstr_t& o) const noexcept { return compare(o) != 0; }
    bool operator<(const _bstr_t& o) const noexcept { return compare(o) < 0; }
    bool operator>(const _bstr_t& o) const noexcept { return compare(o) > 0; }
    bool operator<=(const _bstr_t& o) const noexcept { return compare(o) <= 0; }
    bool operator>=(const _bstr_t& o) const noexcept { return compare(o) >= 0; }
    bool operator==(const wchar_t* s) const { return *this == _bstr_t(s); }
    bool operator==(const char* s) const { return *this == _bstr_t(s); }

    // A new BSTR of the text (fCopy), or the held one itself (fCopy false).
    BSTR copy(bool fCopy = true) const;
    UINT length() const noexcept;

    void Assign(BSTR s);      // copies s
    void Attach(BSTR s);      // adopts s
    BSTR Detach();            // hands the BSTR over (copying when shared)
    BSTR& GetBSTR();          // the held BSTR, unshared first
    BSTR* GetAddress();       // frees the text and answers the slot to fill

private:
    struct Data {
        LONG refs;
        BSTR wide;
        mutable char* narrow;
        mutable BSTR narrowOf;  // the BSTR that narrow was made from; GetBSTR lets callers replace it
    };
    static Data* make(BSTR adopted);
    void release() noexcept;
    void unshare();

    Data* m_data = nullptr;
};
