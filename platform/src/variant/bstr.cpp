// BSTR: a 4-byte byte count stands before the characters, and a NUL character after them.
// Before the count, a 4-byte word tells where the block comes from: the heap (0) or the
// thread's open arena (platform/internal/block_arena.h), where a copy's strings are cut.
#include "platform/oleauto.h"
#include "platform/internal/block_arena.h"
#include "platform/internal/bstr_resize.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {
constexpr size_t kCount = sizeof(uint32_t);
constexpr size_t kPrefix = 2 * sizeof(uint32_t);  // the origin and the count
constexpr uint32_t kHeap = 0;
constexpr uint32_t kArena = 1;

// Room for the prefix, the bytes and a whole terminating character (plus one byte for odd counts).
constexpr size_t block_size(size_t bytes) { return kPrefix + bytes + sizeof(OLECHAR) + 1; }

void set_prefix(unsigned char* block, uint32_t origin, size_t bytes) {
    const uint32_t n = static_cast<uint32_t>(bytes);
    std::memcpy(block, &origin, sizeof origin);
    std::memcpy(block + sizeof origin, &n, kCount);
}

// What the characters of a new string start as: those of src, else zeros, or (zero false) what
// the block holds, for a caller that writes every one.
BSTR allocate_bytes(const void* src, size_t bytes, bool zero = true) {
    if (bytes > std::numeric_limits<uint32_t>::max() - kPrefix - sizeof(OLECHAR) * 2) return nullptr;
    const size_t total = block_size(bytes);
    const bool zeros = !src && zero;
    uint32_t origin = kArena;
    auto* block = static_cast<unsigned char*>(PlatformArenaTake(total));
    if (!block) {
        origin = kHeap;
        // Zeros from calloc: it gets large blocks as fresh pages, which are zero already, instead
        // of writing over them once more before the caller does.
        block = static_cast<unsigned char*>(zeros ? std::calloc(total, 1) : std::malloc(total));
        if (!block) return nullptr;
    } else if (zeros) {
        std::memset(block + kPrefix, 0, bytes);
    }
    set_prefix(block, origin, bytes);
    unsigned char* data = block + kPrefix;
    if (src) std::memcpy(data, src, bytes);
    std::memset(data + bytes, 0, sizeof(OLECHAR) + 1);
    return reinterpret_cast<BSTR>(data);
}

unsigned char* block_of(BSTR b) { return reinterpret_cast<unsigned char*>(b) - kPrefix; }

bool from_arena(BSTR b) {
    uint32_t origin;
    std::memcpy(&origin, block_of(b), sizeof origin);
    return origin == kArena;
}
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
    unsigned char* block = nullptr;
    if (!*bstr) {
        // A new string, made as SysAllocStringLen makes one (in the open arena, if any), its
        // characters left for the caller to write.
        *bstr = allocate_bytes(nullptr, bytes, false);
        return *bstr != nullptr;
    }
    if (from_arena(*bstr)) {
        // A string that grows leaves the arena: its block cannot grow in place there.
        block = static_cast<unsigned char*>(std::malloc(block_size(bytes)));
        if (!block) return FALSE;
        std::memcpy(block + kPrefix, *bstr, std::min<size_t>(bytes, SysStringByteLen(*bstr)));
        PlatformArenaGive(block_of(*bstr));
    } else {
        block = static_cast<unsigned char*>(std::realloc(block_of(*bstr), block_size(bytes)));
        if (!block) return FALSE;
    }
    set_prefix(block, kHeap, bytes);
    std::memset(block + kPrefix + bytes, 0, sizeof(OLECHAR) + 1);
    *bstr = reinterpret_cast<BSTR>(block + kPrefix);
    return TRUE;
}

STDAPI_(void) SysSetStringLenWithin(BSTR bstr, UINT len) {
    if (!bstr) return;
    const uint32_t n = static_cast<uint32_t>(size_t(len) * sizeof(OLECHAR));
    std::memcpy(block_of(bstr) + kPrefix - kCount, &n, kCount);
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
    if (!bstrString) return;
    if (from_arena(bstrString))
        PlatformArenaGive(block_of(bstrString));
    else
        std::free(block_of(bstrString));
}

STDAPI_(UINT) SysStringByteLen(BSTR bstr) {
    if (!bstr) return 0;
    uint32_t n;
    std::memcpy(&n, block_of(bstr) + kPrefix - kCount, kCount);
    return n;
}

STDAPI_(UINT) SysStringLen(BSTR pbstr) { return SysStringByteLen(pbstr) / sizeof(OLECHAR); }
