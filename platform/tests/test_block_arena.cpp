#include <gtest/gtest.h>

#include "platform/internal/block_arena.h"
#include "platform/internal/bstr_resize.h"
#include "platform/oleauto.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using platform::internal::ArenaOrHeapAllocate;
using platform::internal::ArenaOrHeapFree;
using platform::internal::ArenaScope;
using platform::internal::FromArena;

void* PieceOf(void* block) { return static_cast<void**>(block)[-1]; }

// Builds for the address sanitizer have no arena.
bool ArenaIsOn() {
    ArenaScope arena;
    void* p = PlatformArenaTake(16);
    PlatformArenaGive(p);
    return p != nullptr;
}
#define SKIP_WITHOUT_ARENA() \
    if (!ArenaIsOn()) GTEST_SKIP() << "no arena in this build"

// Without an open arena every block is the heap's, whatever the size; the one free serves both.
TEST(BlockArena, WithoutAnOpenArenaBlocksComeFromTheHeap) {
    EXPECT_EQ(PlatformArenaTake(32), nullptr);
    void* p = ArenaOrHeapAllocate(48);
    EXPECT_FALSE(FromArena(p));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    std::memset(p, 0xAB, 48);
    ArenaOrHeapFree(p);
    ArenaOrHeapFree(nullptr);
    PlatformArenaLeave();  // an unmatched close changes nothing
    EXPECT_EQ(PlatformArenaTake(32), nullptr);
}

// Blocks of an open arena follow each other, aligned, each with room for what was asked; nested
// scopes share the arena, the outermost close ends it; large blocks come from the heap.
TEST(BlockArena, BlocksOfAnOpenArenaFollowEachOther) {
    SKIP_WITHOUT_ARENA();
    std::vector<void*> blocks;
    {
        ArenaScope outer;
        for (size_t bytes : {1, 8, 9, 24, 100, 333}) {
            ArenaScope inner;
            void* p = ArenaOrHeapAllocate(bytes);
            ASSERT_TRUE(FromArena(p));
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << bytes;
            std::memset(p, int(bytes), bytes);
            if (!blocks.empty() && PieceOf(p) == PieceOf(blocks.back())) {
                EXPECT_GT(static_cast<char*>(p), static_cast<char*>(blocks.back()));
                EXPECT_LE(static_cast<char*>(p) - static_cast<char*>(blocks.back()), 512);
            }
            blocks.push_back(p);
        }
        void* large = ArenaOrHeapAllocate(64 << 10);
        EXPECT_FALSE(FromArena(large));
        ArenaOrHeapFree(large);
    }
    EXPECT_EQ(PlatformArenaTake(32), nullptr);
    for (size_t i = 0; i < blocks.size(); ++i) {
        const size_t bytes[] = {1, 8, 9, 24, 100, 333};
        auto* c = static_cast<unsigned char*>(blocks[i]);
        for (size_t j = 0; j < bytes[i]; ++j) ASSERT_EQ(c[j], static_cast<unsigned char>(bytes[i])) << i;
        ArenaOrHeapFree(blocks[i]);
    }
}

// A piece serves again only once every block cut from it is back, and a block that lives on
// keeps its piece, whatever the thread that gives the others back.
TEST(BlockArena, APieceLivesAsLongAsAnyOfItsBlocks) {
    SKIP_WITHOUT_ARENA();
    std::vector<void*> first;  // the blocks of one whole piece
    void* next = nullptr;      // the first block of the piece after it
    {
        ArenaScope arena;
        first.push_back(ArenaOrHeapAllocate(200));
        for (;;) {
            void* p = ArenaOrHeapAllocate(200);
            if (PieceOf(p) != PieceOf(first[0])) {
                next = p;
                break;
            }
            first.push_back(p);
        }
    }
    void* const piece = PieceOf(first[0]);
    ASSERT_GT(first.size(), 100u);
    void* survivor = first.back();
    first.pop_back();
    std::memset(survivor, 0x5A, 200);
    std::thread([&] {
        for (void* p : first) ArenaOrHeapFree(p);
    }).join();
    // The survivor holds its piece: the pieces cut next are others.
    std::vector<void*> later;
    {
        ArenaScope arena;
        for (size_t i = 0; i < 3 * first.size(); ++i) {
            later.push_back(ArenaOrHeapAllocate(200));
            EXPECT_NE(PieceOf(later.back()), piece);
        }
    }
    const auto* s = static_cast<unsigned char*>(survivor);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(s[i], 0x5A);
    ArenaOrHeapFree(survivor);
    for (void* p : later) ArenaOrHeapFree(p);
    ArenaOrHeapFree(next);
}

// A thread counts the blocks it gives back off their piece a run at a time; its last run is
// counted when it ends, and the piece then serves again.
TEST(BlockArena, APieceServesAgainOnceTheThreadThatGaveItBackEnds) {
    SKIP_WITHOUT_ARENA();
    PlatformArenaTrim();
    std::vector<void*> first, later;
    void* next = nullptr;
    {
        ArenaScope arena;
        first.push_back(ArenaOrHeapAllocate(200));
        while (!next) {
            void* p = ArenaOrHeapAllocate(200);
            if (PieceOf(p) == PieceOf(first[0]))
                first.push_back(p);
            else
                next = p;
        }
    }
    std::thread([&] {
        for (void* p : first) ArenaOrHeapFree(p);
    }).join();
    {
        ArenaScope arena;
        for (;;) {
            later.push_back(ArenaOrHeapAllocate(200));
            if (PieceOf(later.back()) != PieceOf(next)) break;
        }
    }
    EXPECT_EQ(PieceOf(later.back()), PieceOf(first[0]));
    for (void* p : later) ArenaOrHeapFree(p);
    ArenaOrHeapFree(next);
    PlatformArenaTrim();
}

// Blocks cut on one thread and given back on others while it cuts on: no two live blocks
// overlap, and every piece is reused only when empty. A thread that ends leaves its piece to the
// blocks still out.
TEST(BlockArena, BlocksGivenBackOnOtherThreadsWhileTheCutterGoesOn) {
    struct Handed {
        unsigned char* p;
        size_t bytes;
        unsigned char mark;
    };
    std::mutex lock;
    std::deque<Handed> queue;
    std::atomic<bool> done{false};
    std::atomic<int> broken{0};
    std::vector<std::thread> givers;
    for (int g = 0; g < 3; ++g)
        givers.emplace_back([&] {
            for (;;) {
                Handed h{};
                {
                    std::lock_guard<std::mutex> hold(lock);
                    if (!queue.empty()) {
                        h = queue.front();
                        queue.pop_front();
                    }
                }
                if (!h.p) {
                    if (done.load()) return;
                    std::this_thread::yield();
                    continue;
                }
                for (size_t i = 0; i < h.bytes; ++i)
                    if (h.p[i] != h.mark) ++broken;
                ArenaOrHeapFree(h.p);
            }
        });
    std::thread cutter([&] {
        ArenaScope arena;
        for (int i = 0; i < 60000; ++i) {
            const size_t bytes = 16 + size_t(i * 37 % 700);
            auto* p = static_cast<unsigned char*>(ArenaOrHeapAllocate(bytes));
            const auto mark = static_cast<unsigned char>(i);
            std::memset(p, mark, bytes);
            std::lock_guard<std::mutex> hold(lock);
            queue.push_back({p, bytes, mark});
        }
    });
    cutter.join();
    done = true;
    for (auto& g : givers) g.join();
    EXPECT_EQ(broken.load(), 0);
}

// A copy's strings are cut from the arena; a string that grows or is replaced leaves it, with
// its characters.
TEST(BlockArena, StringsOfAnArenaGrowAndGoLikeOthers) {
    BSTR kept = nullptr, grown = nullptr, replaced = nullptr, empty = nullptr, zeros = nullptr, made = nullptr;
    {
        ArenaScope arena;
        // Made by a resize from nothing, as the DOM makes its texts: the caller writes every character.
        ASSERT_TRUE(SysResizeStringLen(&made, 4));
        std::wmemcpy(made, L"made", 4);
        kept = SysAllocString(L"kept");
        grown = SysAllocString(L"grows");
        replaced = SysAllocString(L"replaced");
        empty = SysAllocString(L"");
        zeros = SysAllocStringLen(nullptr, 5);
    }
    EXPECT_EQ(SysStringLen(kept), 4u);
    EXPECT_STREQ(kept, L"kept");
    EXPECT_EQ(SysStringLen(empty), 0u);
    EXPECT_EQ(empty[0], 0);
    ASSERT_EQ(SysStringLen(zeros), 5u);
    for (int i = 0; i <= 5; ++i) EXPECT_EQ(zeros[i], 0) << i;
    EXPECT_EQ(SysStringLen(made), 4u);
    EXPECT_STREQ(made, L"made");
    ASSERT_TRUE(SysResizeStringLen(&made, 3000));
    EXPECT_EQ(std::wmemcmp(made, L"made", 4), 0);
    EXPECT_EQ(made[3000], 0);
    ASSERT_TRUE(SysResizeStringLen(&grown, 2000));
    EXPECT_EQ(SysStringLen(grown), 2000u);
    EXPECT_EQ(std::wmemcmp(grown, L"grows", 5), 0);
    EXPECT_EQ(grown[2000], 0);
    ASSERT_TRUE(SysResizeStringLen(&grown, 3));
    EXPECT_STREQ(grown, L"gro");
    ASSERT_TRUE(SysReAllocStringLen(&replaced, replaced + 2, 3));  // source inside the old string
    EXPECT_STREQ(replaced, L"pla");
    SysSetStringLenWithin(kept, 2);
    EXPECT_EQ(SysStringLen(kept), 2u);
    EXPECT_STREQ(kept, L"ke");
    for (BSTR b : {kept, grown, replaced, empty, zeros, made}) SysFreeString(b);
}
}  // namespace
