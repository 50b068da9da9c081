// Freed heap blocks kept per size for the next requests of that size. Code that makes and drops
// thousands of blocks of a few sizes at once (the objects of a deep copy of a document and their
// strings) would otherwise meet the general heap's slow paths: it keeps only a few freed blocks
// of each size at hand and sorts and merges the rest. A cache keeps at most KeptBytes per size;
// its owner takes blocks for it from the heap rounded up to the cache's grain, so that any block
// of a size's list serves any request of that size. The oldest block is handed out first: a tree
// freed in the order it was made is made again from its blocks in that order, so that objects
// used together still lie together in memory (the newest first, a large tree's objects of
// different sizes would come from far apart).
#pragma once

#include <sched.h>

#include <cstddef>

#include "platform/types.h"

// Whether SetOaNoCache (oleaut.h) has been called: then the caches neither keep nor hand out
// blocks, and every request reaches the heap.
STDAPI_(BOOL) OaCacheIsOff(void);

namespace platform::internal {

template <size_t Grain, size_t Largest, size_t KeptBytes>
class BlockCache {
public:
    constexpr BlockCache() noexcept = default;
    BlockCache(const BlockCache&) = delete;
    BlockCache& operator=(const BlockCache&) = delete;

    // The size to take from the heap for a request of size bytes.
    static constexpr size_t Rounded(size_t size) noexcept {
        return size && size <= Largest ? (size + Grain - 1) / Grain * Grain : size;
    }

    // A kept block for a request of size bytes, or nullptr.
    void* Take(size_t size) noexcept {
        Bucket* b = BucketOf(size);
        if (!b) return nullptr;
        b->Lock();
        Block* p = b->head;
        if (p) {
            b->head = p->next;
            if (!b->head) b->tail = nullptr;
            --b->count;
        }
        b->Unlock();
        return p;
    }

    // Keeps p, a block taken for a request of size bytes (or more); false when it is not kept and
    // goes back to the heap.
    bool Keep(void* p, size_t size) noexcept {
        Bucket* b = BucketOf(size);
        if (!b) return false;
        b->Lock();
        const bool kept = !b->closed && b->count < KeptBytes / Rounded(size);
        if (kept) {
            Block* block = static_cast<Block*>(p);
            block->next = nullptr;
            if (b->tail)
                b->tail->next = block;
            else
                b->head = block;
            b->tail = block;
            ++b->count;
        }
        b->Unlock();
        return kept;
    }

    // Hands every kept block to release; from now on nothing is kept.
    template <class Release>
    void Close(Release release) noexcept {
        for (Bucket& b : m_buckets) {
            b.Lock();
            Block* p = b.head;
            b.head = b.tail = nullptr;
            b.count = 0;
            b.closed = true;
            b.Unlock();
            while (p) {
                Block* next = p->next;
                release(p);
                p = next;
            }
        }
    }

    // Blocks kept for requests of this size now.
    size_t Kept(size_t size) noexcept {
        Bucket* b = BucketOf(size);
        if (!b) return 0;
        b->Lock();
        const size_t n = b->count;
        b->Unlock();
        return n;
    }

private:
    struct Block {
        Block* next;
    };
    // Held for a few instructions: spinning costs less than a mutex's two interlocked
    // operations, and a holder that was preempted gets the processor back by the yield.
    struct Bucket {
        bool locked = false;
        bool closed = false;
        size_t count = 0;
        Block* head = nullptr;
        Block* tail = nullptr;

        void Lock() noexcept {
            while (__atomic_exchange_n(&locked, true, __ATOMIC_ACQUIRE))
                while (__atomic_load_n(&locked, __ATOMIC_RELAXED)) sched_yield();
        }
        void Unlock() noexcept { __atomic_store_n(&locked, false, __ATOMIC_RELEASE); }
    };

    Bucket* BucketOf(size_t size) noexcept {
        return size && size <= Largest ? &m_buckets[(size - 1) / Grain] : nullptr;
    }

    Bucket m_buckets[Largest / Grain];
};

}  // namespace platform::internal
