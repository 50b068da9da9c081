// BSTR: a 4-byte byte count stands before the characters, and a NUL character after them.
#include "platform/oleauto.h"
#include "platform/internal/block_cache.h"
#include "platform/internal/bstr_resize.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {
constexpr size_t kPrefix = sizeof(uint32_t);

// Room for the count, the bytes and a whole terminating character (plus one byte for odd counts).
constexpr size_t block_size(size_t bytes) { return kPrefix + bytes + sizeof(OLECHAR) + 1; }

bool g_no_cache = false;

#ifndef TABULON_SANITIZE  // there every string has a block of its own, for the sanitizer to watch
// Short strings freed are kept for the next ones of their size, as OLE Automation keeps them:
// blocks of up to 256 bytes (strings of up to 62 characters), 1 MB of each size at most. The
// cache returns what it keeps when the library is unloaded (or the process ends).
using Kept = platform::internal::BlockCache<16, 256, size_t(1) << 20>;
struct Cache {
    Kept kept;
    ~Cache() {
        kept.Close([](void* p) { std::free(p); });
    }
};
Cache g_cache;

unsigned char* take_block(size_t total) {
    if (!__atomic_load_n(&g_no_cache, __ATOMIC_RELAXED))
        if (void* p = g_cache.kept.Take(total)) return static_cast<unsigned char*>(p);
    return nullptr;
}
bool keep_block(void* block, size_t total) {
    return !__atomic_load_n(&g_no_cache, __ATOMIC_RELAXED) && g_cache.kept.Keep(block, total);
}
constexpr size_t heap_size(size_t total) { return Kept::Rounded(total); }
#else
unsigned char* take_block(size_t) { return nullptr; }
bool keep_block(void*, size_t) { return false; }
constexpr size_t heap_size(size_t total) { return total; }
#endif

BSTR allocate_bytes(const void* src, size_t bytes) {
    if (bytes > std::numeric_limits<uint32_t>::max() - kPrefix - sizeof(OLECHAR) * 2) return nullptr;
    const size_t total = block_size(bytes);
    unsigned char* block = take_block(total);
    if (block) {
        if (!src) std::memset(block + kPrefix, 0, bytes);
    } else {
        // Without a source the characters start as zeros: calloc gets large blocks as fresh
        // pages, which are zero already, instead of writing over them once more before the
        // caller does.
        block = static_cast<unsigned char*>(src ? std::malloc(heap_size(total)) : std::calloc(heap_size(total), 1));
        if (!block) return nullptr;
    }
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
    auto* block = static_cast<unsigned char*>(std::realloc(old, heap_size(block_size(bytes))));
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

// The count may have been set lower since the allocation (SysSetStringLenWithin): the block is
// then kept for a size it is at least as large as.
STDAPI_(void) SysFreeString(BSTR bstrString) {
    if (!bstrString) return;
    unsigned char* block = block_of(bstrString);
    uint32_t n;
    std::memcpy(&n, block, kPrefix);
    if (!keep_block(block, block_size(n))) std::free(block);
}

STDAPI_(void) SetOaNoCache(void) { __atomic_store_n(&g_no_cache, true, __ATOMIC_RELAXED); }
STDAPI_(BOOL) OaCacheIsOff(void) { return __atomic_load_n(&g_no_cache, __ATOMIC_RELAXED); }

STDAPI_(UINT) SysStringByteLen(BSTR bstr) {
    if (!bstr) return 0;
    uint32_t n;
    std::memcpy(&n, block_of(bstr), kPrefix);
    return n;
}

STDAPI_(UINT) SysStringLen(BSTR pbstr) { return SysStringByteLen(pbstr) / sizeof(OLECHAR); }
