// The blocks of a tree of objects made at once: while a thread copies or loads a tree, the objects
// and strings it makes are cut one after the other from pieces of 64 KB, which go back to the heap
// when their last block is given back. A copy makes and later drops thousands of small blocks at
// once; from the general heap they cost more than the copy itself (it keeps only a few freed
// blocks of each size at hand and sorts and merges the rest), and lie apart in memory.
//
// Only code that makes blocks which live together and long opens an arena: a piece lives as long
// as any block cut from it. A piece not full when the copy ends serves the thread's next one.
// Not for clients. Builds for the address sanitizer have no arena: every block is the heap's,
// for the sanitizer to watch.
#pragma once

#include <cstddef>
#include <new>

#include "platform/types.h"

// Opens the calling thread's arena, or nests in the one open already.
STDAPI_(void) PlatformArenaEnter(void);
// Closes what PlatformArenaEnter opened; the outermost close ends the arena's use.
STDAPI_(void) PlatformArenaLeave(void);
// A block of bytes from the calling thread's open arena, aligned as operator new aligns, with
// its owner in the word before it; NULL when no arena is open on the thread, the block is large
// or there is no memory.
STDAPI_(void*) PlatformArenaTake(size_t bytes);
// Gives back a block of PlatformArenaTake, from any thread. A thread counts the blocks it gives
// back off their piece a run at a time: its last run waits for its next block of another piece,
// its end, or PlatformArenaTrim.
STDAPI_(void) PlatformArenaGive(void* block);
// Counts off what the calling thread gave back, frees the pieces kept for the next copies, and
// makes the thread's next block start a piece of its own: for measurements of what an operation
// takes from the heap.
STDAPI_(void) PlatformArenaTrim(void);

namespace platform::internal {

// Opens the thread's arena for its life.
class ArenaScope {
public:
    ArenaScope() noexcept { PlatformArenaEnter(); }
    ~ArenaScope() { PlatformArenaLeave(); }
    ArenaScope(const ArenaScope&) = delete;
    ArenaScope& operator=(const ArenaScope&) = delete;
};

// Blocks that come from the open arena when there is one, otherwise from operator new; the word
// before each block tells which (its arena piece, or NULL), so that one free serves both.
inline constexpr size_t kHeapBlockHeader = 16;  // keeps the heap's alignment

// Throws std::bad_alloc as operator new does.
inline void* ArenaOrHeapAllocate(size_t bytes) {
    if (void* p = PlatformArenaTake(bytes)) return p;
    auto* block = static_cast<unsigned char*>(::operator new(bytes + kHeapBlockHeader));
    unsigned char* p = block + kHeapBlockHeader;
    reinterpret_cast<void**>(p)[-1] = nullptr;
    return p;
}

inline bool FromArena(const void* p) noexcept { return reinterpret_cast<void* const*>(p)[-1] != nullptr; }

inline void ArenaOrHeapFree(void* p) noexcept {
    if (!p) return;
    if (FromArena(p))
        PlatformArenaGive(p);
    else
        ::operator delete(static_cast<unsigned char*>(p) - kHeapBlockHeader);
}

}  // namespace platform::internal
