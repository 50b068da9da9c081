// The arena of each thread (see platform/internal/block_arena.h). A piece counts the blocks cut
// from it that are not given back yet, plus a large bias while it is a thread's current piece,
// so that cutting a block counts nothing: the thread adds up what it cut and takes the bias off
// when it moves to another piece. Giving back is counted off the piece with one interlocked
// operation for each run of blocks of one piece, from any thread; the piece that reaches 0 is kept
// for the next one (a few of them) or freed.
#include "platform/internal/block_arena.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include <pthread.h>
#include <sched.h>

#if defined(__SANITIZE_ADDRESS__)
#define PLATFORM_ARENA_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLATFORM_ARENA_OFF 1
#endif
#endif
#ifdef PLATFORM_ARENA_OFF
constexpr bool kArenaOff = true;
#else
constexpr bool kArenaOff = false;
#endif

namespace {

constexpr size_t kPieceBytes = (size_t(64) << 10) - 16;  // 64 KB with the heap's own word
constexpr size_t kLargest = 4096;                         // larger blocks come from the heap
constexpr size_t kAlign = 16;
constexpr uint64_t kBias = uint64_t(1) << 62;
constexpr size_t kKeptPieces = 64;  // 4 MB at most, kept for the next copies

struct alignas(kAlign) Piece {
    std::atomic<uint64_t> live;
    Piece* nextKept;
};
// The first block's address: its owner word lies just before it, after the piece's header.
constexpr size_t kFirst = (sizeof(Piece) + sizeof(void*) + kAlign - 1) / kAlign * kAlign;

// Pieces whose blocks are all back, for the next ones. Plain data, so that it is usable until the
// process ends (threads leave their pieces at exit); what it holds then is the process's.
struct Kept {
    bool locked;
    size_t count;
    Piece* head;
};
Kept g_kept;

void Lock() noexcept {
    while (__atomic_exchange_n(&g_kept.locked, true, __ATOMIC_ACQUIRE))
        while (__atomic_load_n(&g_kept.locked, __ATOMIC_RELAXED)) sched_yield();
}
void Unlock() noexcept { __atomic_store_n(&g_kept.locked, false, __ATOMIC_RELEASE); }

Piece* NewPiece() noexcept {
    Lock();
    Piece* p = g_kept.head;
    if (p) {
        g_kept.head = p->nextKept;
        --g_kept.count;
    }
    Unlock();
    if (!p) {
        p = static_cast<Piece*>(std::malloc(kPieceBytes));
        if (!p) return nullptr;
    }
    p->live.store(kBias, std::memory_order_relaxed);
    p->nextKept = nullptr;
    return p;
}

void PieceDone(Piece* p) noexcept {
    Lock();
    const bool keep = g_kept.count < kKeptPieces;
    if (keep) {
        p->nextKept = g_kept.head;
        g_kept.head = p;
        ++g_kept.count;
    }
    Unlock();
    if (!keep) std::free(p);
}

// Takes n off a piece's count; the piece is done when that brings it to 0.
void Drop(Piece* p, uint64_t n) noexcept {
    if (p->live.fetch_sub(n, std::memory_order_acq_rel) == n) PieceDone(p);
}

// Plain data, so that every use is one thread-pointer access (a destructor would add a guard);
// a thread that ends leaves its piece through the key below.
// The blocks a thread gives back are counted off their piece a run at a time: a tree goes back
// in the order it was made, piece by piece, and an interlocked decrement for every block would
// cost more than the rest of giving it back. The last run of a thread waits for its next block
// of another piece, or its end.
struct ThreadArena {
    int depth;
    bool known;  // registered for the end of the thread
    Piece* piece;
    unsigned char* next;  // the next block's address
    unsigned char* end;
    uint64_t cut;          // blocks cut from the current piece
    Piece* givenPiece;     // the piece of the blocks given back last
    uint64_t given;        // how many of them, not counted off it yet

    void LeavePiece() noexcept {
        if (!piece) return;
        Piece* p = piece;
        piece = nullptr;
        next = end = nullptr;
        Drop(p, kBias - cut);
        cut = 0;
    }
    void CountGiven() noexcept {
        if (!givenPiece) return;
        Piece* p = givenPiece;
        givenPiece = nullptr;
        Drop(p, std::exchange(given, 0));
    }
    // Registers the thread for its end: false when that cannot be done.
    bool Known() noexcept;
};
thread_local ThreadArena t_arena [[gnu::tls_model("initial-exec")]];

pthread_key_t g_threadEnd;
const bool g_threadEndMade = pthread_key_create(&g_threadEnd, [](void* a) {
    auto* arena = static_cast<ThreadArena*>(a);
    arena->LeavePiece();
    arena->CountGiven();
    arena->known = false;  // a later destructor of the thread that uses the arena registers again
}) == 0;

bool ThreadArena::Known() noexcept {
    if (!known) known = g_threadEndMade && pthread_setspecific(g_threadEnd, this) == 0;
    return known;
}

}  // namespace

STDAPI_(void) PlatformArenaEnter(void) { ++t_arena.depth; }

STDAPI_(void) PlatformArenaLeave(void) {
    if (t_arena.depth > 0) --t_arena.depth;
}

STDAPI_(void*) PlatformArenaTake(size_t bytes) {
    ThreadArena& a = t_arena;
    if (kArenaOff || a.depth == 0 || bytes > kLargest) return nullptr;
    // The block and the next one's owner word.
    const size_t step = (bytes + sizeof(void*) + kAlign - 1) / kAlign * kAlign;
    if (size_t(a.end - a.next) < step) {
        a.LeavePiece();
        if (!a.Known()) return nullptr;  // a thread whose end cannot be known keeps to the heap
        Piece* p = NewPiece();
        if (!p) return nullptr;
        auto* base = reinterpret_cast<unsigned char*>(p);
        a.piece = p;
        a.next = base + kFirst;
        a.end = base + kPieceBytes + sizeof(void*);  // the last block may end at the piece's end
    }
    unsigned char* block = a.next;
    a.next += step;
    ++a.cut;
    reinterpret_cast<Piece**>(block)[-1] = a.piece;
    return block;
}

STDAPI_(void) PlatformArenaGive(void* block) {
    if (!block) return;
    Piece* p = static_cast<Piece**>(block)[-1];
    ThreadArena& a = t_arena;
    if (p == a.givenPiece) {
        ++a.given;
        return;
    }
    if (!a.Known()) {
        Drop(p, 1);
        return;
    }
    a.CountGiven();
    a.givenPiece = p;
    a.given = 1;
}

STDAPI_(void) PlatformArenaTrim(void) {
    t_arena.LeavePiece();
    t_arena.CountGiven();
    Lock();
    Piece* p = g_kept.head;
    g_kept.head = nullptr;
    g_kept.count = 0;
    Unlock();
    while (p) {
        Piece* next = p->nextKept;
        std::free(p);
        p = next;
    }
}
