// An owning BSTR. Lengths are the BSTR's own, so embedded NUL characters are kept by copies,
// appends and comparisons between CComBSTRs; texts given as LPCOLESTR end at their first NUL.
#pragma once

#include <cstddef>
#include <cwchar>
#include <memory>
#include <new>
#include <utility>

#include "platform/guid_text.h"
#include "platform/oleauto.h"

namespace ATL {

// m_str is either NULL or a BSTR that this object alone frees. Constructors and operators report a
// failed allocation by throwing std::bad_alloc, the HRESULT methods by their return code.
// Replacing or extending the text allocates the new string before freeing the old one, so a
// failure leaves the content unchanged.
class CComBSTR {
public:
    CComBSTR() noexcept = default;
    CComBSTR(std::nullptr_t) noexcept {}
    // nSize characters, all NUL.
    explicit CComBSTR(int nSize) {
        // Checked before the cast, which would turn -1 into 4294967295.
        if (nSize < 0) throw std::bad_alloc();
        m_str = SysAllocStringLen(nullptr, UINT(nSize));
        if (!m_str) throw std::bad_alloc();
    }
    CComBSTR(int nSize, LPCOLESTR sz) {
        if (nSize < 0) throw std::bad_alloc();
        m_str = SysAllocStringLen(sz, UINT(nSize));
        if (!m_str) throw std::bad_alloc();
    }
    // NULL leaves m_str NULL, while L"" allocates a string of length 0.
    CComBSTR(LPCOLESTR psz) {
        if (psz) Set(psz, UINT(std::wcslen(psz)));
    }
    // Narrow text in the ANSI code page.
    CComBSTR(LPCSTR psz) {
        if (psz) SetNarrow(psz);
    }
    explicit CComBSTR(REFGUID guid) {
        OLECHAR text[kGuidTextLength + 1];
        GuidToText(guid, text);
        Set(text, kGuidTextLength);
    }
    CComBSTR(const CComBSTR& src) {
        if (src.m_str) Set(src.m_str, src.Length());
    }
    CComBSTR(CComBSTR&& src) noexcept : m_str(src.m_str) { src.m_str = nullptr; }
    ~CComBSTR() { SysFreeString(m_str); }

    CComBSTR& operator=(const CComBSTR& src) {
        // Equal pointers mean self-assignment or two NULLs, and neither needs work. A NULL source
        // empties this object.
        if (m_str != src.m_str) AssignOrThrow(src.m_str, src.Length());
        return *this;
    }
    CComBSTR& operator=(CComBSTR&& src) noexcept {
        // std::addressof is needed because operator& is overloaded and yields the address of
        // m_str.
        if (this != std::addressof(src)) {
            SysFreeString(m_str);
            m_str = src.m_str;
            src.m_str = nullptr;
        }
        return *this;
    }
    CComBSTR& operator=(LPCOLESTR psz) {
        // Assigning the object's own pointer changes nothing, so text after an embedded NUL
        // survives instead of being cut by wcslen.
        if (psz != m_str) {
            if (psz)
                AssignOrThrow(psz, UINT(std::wcslen(psz)));
            else
                Empty();
        }
        return *this;
    }
    CComBSTR& operator=(LPCSTR psz) {
        // Converting into a temporary first keeps the old text if the conversion throws. NULL
        // gives an empty temporary, so it empties this object.
        CComBSTR tmp(psz);
        *this = std::move(tmp);
        return *this;
    }
    CComBSTR& operator=(std::nullptr_t) noexcept {
        Empty();
        return *this;
    }

    unsigned int Length() const noexcept { return SysStringLen(m_str); }
    unsigned int ByteLength() const noexcept { return SysStringByteLen(m_str); }

    // Lends the pointer without a copy: the caller must not free it, and it goes stale once this
    // object changes or is destroyed.
    operator BSTR() const noexcept { return m_str; }
    // For out parameters: the string is expected to be empty.
    BSTR* operator&() noexcept { return &m_str; }
    bool operator!() const noexcept { return m_str == nullptr; }

    // A new BSTR of the same length and content (NULL for NULL).
    BSTR Copy() const noexcept {
        // SysAllocStringLen(nullptr, 0) would return an empty string, not NULL.
        if (!m_str) return nullptr;
        return SysAllocStringLen(m_str, Length());
    }
    HRESULT CopyTo(BSTR* pbstr) const noexcept {
        if (!pbstr) return E_POINTER;
        *pbstr = Copy();
        // A NULL copy is an error only when there was a string to copy; a NULL source succeeds
        // with NULL.
        return (!*pbstr && m_str) ? E_OUTOFMEMORY : S_OK;
    }
    // pvarDest becomes VT_BSTR with a copy; the caller owns what pvarDest held before.
    HRESULT CopyTo(VARIANT* pvarDest) const noexcept {
        if (!pvarDest) return E_POINTER;
        BSTR copy = Copy();
        // Returns before pvarDest is touched, so a failed copy leaves the variant as it was.
        if (!copy && m_str) return E_OUTOFMEMORY;
        pvarDest->vt = VT_BSTR;
        pvarDest->bstrVal = copy;
        return S_OK;
    }

    // Takes ownership of src without copying it. The pointer test keeps a string that is already
    // held from being freed and then stored again.
    void Attach(BSTR src) noexcept {
        if (m_str != src) {
            SysFreeString(m_str);
            m_str = src;
        }
    }
    // The caller becomes the owner and must release the result with SysFreeString.
    BSTR Detach() noexcept {
        BSTR s = m_str;
        m_str = nullptr;
        return s;
    }
    void Empty() noexcept {
        SysFreeString(m_str);
        m_str = nullptr;
    }

    // A copy of bstrSrc with its full length.
    HRESULT AssignBSTR(const BSTR bstrSrc) noexcept {
        if (bstrSrc == m_str) return S_OK;
        return Assign(bstrSrc, SysStringLen(bstrSrc));
    }

    HRESULT Append(const CComBSTR& bstrSrc) noexcept { return AppendBSTR(bstrSrc.m_str); }
    HRESULT Append(LPCOLESTR lpsz) noexcept { return lpsz ? Append(lpsz, int(std::wcslen(lpsz))) : S_OK; }
    // The explicit count of 1 lets a NUL character be appended too.
    HRESULT Append(wchar_t ch) noexcept { return Append(&ch, 1); }
    HRESULT Append(LPCSTR lpsz) noexcept {
        if (!lpsz) return S_OK;
        CComBSTR wide;
        if (!wide.SetNarrowNoThrow(lpsz)) return E_OUTOFMEMORY;
        return Append(wide);
    }
    HRESULT AppendBSTR(BSTR p) noexcept { return Append(p, int(SysStringLen(p))); }
    // nLen characters of lpsz, NUL characters included.
    HRESULT Append(LPCOLESTR lpsz, int nLen) noexcept {
        if (nLen < 0) return E_INVALIDARG;
        // Tested before the pointer, so appending a NULL BSTR, whose length is 0, succeeds and
        // changes nothing.
        if (nLen == 0) return S_OK;
        if (!lpsz) return E_INVALIDARG;
        const UINT have = Length();
        // Compares with the room left rather than with a sum: when have is 0x3FFFFFF0, even one
        // more character is refused.
        if (UINT(nLen) > 0x3FFFFFF0u - have) return E_OUTOFMEMORY;
        BSTR fresh = SysAllocStringLen(nullptr, have + UINT(nLen));
        if (!fresh) return E_OUTOFMEMORY;
        if (have) std::wmemcpy(fresh, m_str, have);
        std::wmemcpy(fresh + have, lpsz, size_t(nLen));
        // Freed only after both copies, since lpsz may point into m_str. Appending "ab" to itself
        // reads the old buffer twice and gives "abab".
        SysFreeString(m_str);
        m_str = fresh;
        return S_OK;
    }

    CComBSTR& operator+=(const CComBSTR& src) {
        if (FAILED(Append(src))) throw std::bad_alloc();
        return *this;
    }
    CComBSTR& operator+=(LPCOLESTR psz) {
        if (FAILED(Append(psz))) throw std::bad_alloc();
        return *this;
    }
    CComBSTR& operator+=(wchar_t ch) {
        if (FAILED(Append(ch))) throw std::bad_alloc();
        return *this;
    }

    // Code unit by code unit over the whole length; NULL equals the empty string.
    static int Compare(LPCOLESTR a, UINT na, LPCOLESTR b, UINT nb) noexcept {
        // Only the common prefix is read, so a NULL side with length 0 is never dereferenced. "ab"
        // against "abc" matches for 2 units, then the shorter one sorts first and the result is
        // -1.
        const UINT n = na < nb ? na : nb;
        for (UINT i = 0; i < n; ++i)
            if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
        return na == nb ? 0 : (na < nb ? -1 : 1);
    }
    int Compare(const CComBSTR& other) const noexcept { return Compare(m_str, Length(), other.m_str, other.Length()); }
    int Compare(LPCOLESTR psz) const noexcept {
        return Compare(m_str, Length(), psz, psz ? UINT(std::wcslen(psz)) : 0u);
    }

    bool operator==(const CComBSTR& other) const noexcept { return Compare(other) == 0; }
    bool operator==(LPCOLESTR psz) const noexcept { return Compare(psz) == 0; }
    // Tests for NULL itself: an allocated empty string differs from nullptr here, though it equals
    // a NULL CComBSTR.
    bool operator==(std::nullptr_t) const noexcept { return m_str == nullptr; }
    bool operator<(const CComBSTR& other) const noexcept { return Compare(other) < 0; }
    bool operator>(const CComBSTR& other) const noexcept { return Compare(other) > 0; }

    BSTR m_str = nullptr;

private:
    // Overwrites m_str without freeing it, so it suits only constructors, where m_str is still
    // NULL.
    void Set(LPCOLESTR psz, UINT n) {
        m_str = SysAllocStringLen(psz, n);
        if (!m_str) throw std::bad_alloc();
    }
    HRESULT Assign(LPCOLESTR psz, UINT n) noexcept {
        if (!psz) {
            Empty();
            return S_OK;
        }
        BSTR fresh = SysAllocStringLen(psz, n);  // before freeing: psz may point into m_str
        if (!fresh) return E_OUTOFMEMORY;
        SysFreeString(m_str);
        m_str = fresh;
        return S_OK;
    }
    void AssignOrThrow(LPCOLESTR psz, UINT n) {
        if (FAILED(Assign(psz, n))) throw std::bad_alloc();
    }
    bool SetNarrowNoThrow(LPCSTR psz) noexcept {
        // With a length of -1 the count includes the terminator: "abc" in a single-byte code page
        // gives n = 4 and a BSTR of 3 characters, and the second call writes its NUL into the
        // BSTR's own terminator slot. Empty text gives n = 1 and an allocated string of length 0;
        // n = 0 means the conversion failed.
        int n = MultiByteToWideChar(CP_ACP, 0, psz, -1, nullptr, 0);
        if (n <= 0) return false;
        BSTR fresh = SysAllocStringLen(nullptr, UINT(n - 1));
        if (!fresh) return false;
        MultiByteToWideChar(CP_ACP, 0, psz, -1, fresh, n);
        SysFreeString(m_str);
        m_str = fresh;
        return true;
    }
    void SetNarrow(LPCSTR psz) {
        if (!SetNarrowNoThrow(psz)) throw std::bad_alloc();
    }
};

}  // namespace ATL
