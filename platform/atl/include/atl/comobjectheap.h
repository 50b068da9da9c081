// The memory of a binary's COM objects: the blocks that objects free are kept per size (see
// platform/internal/block_cache.h) for the next objects of that size. Each binary has its own
// heap (hidden symbols), which returns what it keeps when the binary is unloaded; a block freed
// after that goes straight back to operator delete. After SetOaNoCache every object gets its
// block from operator new.
#pragma once

#include <new>

#include "platform/internal/block_cache.h"

namespace ATL {

class CComObjectHeap {
public:
    constexpr CComObjectHeap() noexcept = default;
    CComObjectHeap(const CComObjectHeap&) = delete;
    CComObjectHeap& operator=(const CComObjectHeap&) = delete;
    ~CComObjectHeap() {
        m_kept.Close([](void* p) { ::operator delete(p); });
    }

    // Throws std::bad_alloc as operator new does.
    void* Allocate(size_t size) {
        if (!OaCacheIsOff()) {
            if (void* p = m_kept.Take(size)) return p;
        }
        return ::operator new(Kept::Rounded(size));
    }
    // size: the size the block was asked for with.
    void Free(void* p, size_t size) noexcept {
        if (p && (OaCacheIsOff() || !m_kept.Keep(p, size))) ::operator delete(p);
    }
    // Blocks kept for objects of this size now.
    size_t KeptFor(size_t size) noexcept { return m_kept.Kept(size); }

private:
    // Objects of up to 512 bytes, 2 MB of each size at most.
    using Kept = ::platform::internal::BlockCache<16, 512, size_t(2) << 20>;
    Kept m_kept;
};

// The heap of this binary's objects (each shared library has its own copy).
inline CComObjectHeap _AtlObjectHeap;

}  // namespace ATL
