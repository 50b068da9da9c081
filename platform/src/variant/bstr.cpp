// BSTR: a 4-byte byte count stands before the characters, and a NUL character after them.
#include "platform/oleauto.h"
#include "platform/internal/bstr_resize.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {
constexpr size_t kPrefix = sizeof(uint32_t);

BSTR allocate_bytes(const void* src, size_t bytes) {
    if (bytes > std::numeric_limits<uint32_t>::max() - kPrefix - sizeof(OLECHAR) * 2) return nullptr;
    // Room for the count, the bytes and a whole terminating character (plus one byte for odd counts).
    size_t total = kPrefix + bytes + sizeof(OLECHAR) + 1;
    // Without a source the characters start as zeros: calloc gets large blocks as fresh pages,
    // which are zero already, instead of writing over them once more before the caller does.
    auto* block = static_cast<unsigned char*>(src ? std::malloc(total) : std::calloc(total, 1));
    if (!block) return nullptr;
    uint32_t n = static_cast<uint32_t>(bytes);
    std::memcpy(block, &n, kPrefix);
    unsigned char* data = block + kPrefix;
    if (src) std::memcpy(data, src, bytes);
    std::memset(data + bytes, 0, sizeof(OLECHAR) + 1);
    return reinterpret_cast<BSTR>(data);
}

unsigned char* block_of(BSTR b) { return reinterpret_cast<unsigned char*>(b) - kPrefix; }
}  // namespace

STDAPI_(BSTR) SysAllocString(const OLECHAR* psz) {
    if (!psz) return nullptr;
    return SysAllocStringLen(psz, static_cast<UINT>(std::wcslen(psz)));
}

STDAPI_(BSTR) SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
    if (ui > (std::numeric_limits<uint32_t>::max() - 16) / sizeof(OLECHAR)) return nullptr;
    return allocate_bytes(strIn, size_t(ui) * sizeof(OLECHAR));
}

STDAPI_(BSTR) SysAllocStringByteLen(LPCSTR psz, UINT len) { return allocate_bytes(psz, len); }

STDAPI_(INT) SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len) {
    if (!pbstr) return FALSE;
    BSTR fresh = SysAllocStringLen(psz, len);  // copy first: psz may point into *pbstr
    if (!fresh) return FALSE;
    SysFreeString(*pbstr);
    *pbstr = fresh;
    return TRUE;
}

STDAPI_(INT) SysResizeStringLen(BSTR* bstr, UINT len) {
    if (!bstr) return FALSE;
    if (len > (std::numeric_limits<uint32_t>::max() - 16) / sizeof(OLECHAR)) return FALSE;
    const size_t bytes = size_t(len) * sizeof(OLECHAR);
    void* old = *bstr ? block_of(*bstr) : nullptr;
    auto* block = static_cast<unsigned char*>(std::realloc(old, kPrefix + bytes + sizeof(OLECHAR) + 1));
    if (!block) return FALSE;
    const uint32_t n = static_cast<uint32_t>(bytes);
    std::memcpy(block, &n, kPrefix);
    std::memset(block + kPrefix + bytes, 0, sizeof(OLECHAR) + 1);
    *bstr = reinterpret_cast<BSTR>(block + kPrefix);
    return TRUE;
}

STDAPI_(void) SysSetStringLenWithin(BSTR bstr, UINT len) {
    if (!bstr) return;
    const uint32_t n = static_cast<uint32_t>(size_t(len) * sizeof(OLECHAR));
    std::memcpy(block_of(bstr), &n, kPrefix);
    bstr[len] = 0;
}

STDAPI_(INT) SysReAllocString(BSTR* pbstr, const OLECHAR* psz) {
    if (!pbstr) return FALSE;
    if (!psz) {
        SysFreeString(*pbstr);
        *pbstr = nullptr;
        return TRUE;
    }
    return SysReAllocStringLen(pbstr, psz, static_cast<UINT>(std::wcslen(psz)));
}

STDAPI_(void) SysFreeString(BSTR bstrString) {
    if (bstrString) std::free(block_of(bstrString));
}

STDAPI_(UINT) SysStringByteLen(BSTR bstr) {
    if (!bstr) return 0;
    uint32_t n;
    std::memcpy(&n, block_of(bstr), kPrefix);
    return n;
}

STDAPI_(UINT) SysStringLen(BSTR pbstr) { return SysStringByteLen(pbstr) / sizeof(OLECHAR); }
