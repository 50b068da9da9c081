#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/internal/block_cache.h"

namespace {

using platform::internal::BlockCache;
using Cache = BlockCache<16, 64, 64>;  // sizes 1..64 in four lists, 64 bytes of each at most

struct Blocks {
    std::vector<void*> all;
    void* New(size_t size) {
        all.push_back(std::malloc(Cache::Rounded(size)));
        return all.back();
    }
    ~Blocks() {
        for (void* p : all) std::free(p);
    }
};

// Which requests a kept block serves: those of its grain, never a larger one, never sizes the
// cache does not hold.
TEST(BlockCache, KeptBlockServesRequestsOfItsGrainOnly) {
    struct Case {
        size_t freed, asked;
        bool served;
    };
    const Case cases[] = {
        {16, 16, true}, {16, 1, true},   {1, 16, true},   {17, 32, true},  {32, 17, true},
        {16, 17, false}, {17, 16, false}, {64, 48, false}, {65, 65, false}, {0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "freed " << c.freed << ", asked " << c.asked);
        Cache cache;
        Blocks blocks;
        void* p = blocks.New(c.freed);
        const bool kept = cache.Keep(p, c.freed);
        EXPECT_EQ(kept, c.freed && c.freed <= 64);
        EXPECT_EQ(cache.Take(c.asked), c.served ? p : nullptr);
        cache.Close([](void*) {});
    }
}

TEST(BlockCache, RoundsOnlyTheSizesItHolds) {
    EXPECT_EQ(Cache::Rounded(1), 16u);
    EXPECT_EQ(Cache::Rounded(16), 16u);
    EXPECT_EQ(Cache::Rounded(17), 32u);
    EXPECT_EQ(Cache::Rounded(64), 64u);
    EXPECT_EQ(Cache::Rounded(65), 65u);
}

// At most KeptBytes per size; the first kept is handed out first; Close hands every kept block
// over once and keeps nothing afterwards.
TEST(BlockCache, KeepsUpToItsBoundAndReturnsAllOnClose) {
    Cache cache;
    Blocks blocks;
    void* kept[4];
    for (void*& p : kept) p = blocks.New(16);
    for (void* p : kept) EXPECT_TRUE(cache.Keep(p, 16));
    void* extra = blocks.New(16);
    EXPECT_FALSE(cache.Keep(extra, 16)) << "beyond 64 bytes of 16-byte blocks";
    EXPECT_EQ(cache.Kept(16), 4u);
    EXPECT_TRUE(cache.Keep(blocks.New(64), 64)) << "another size has its own bound";
    EXPECT_EQ(cache.Take(16), kept[0]);
    EXPECT_EQ(cache.Take(16), kept[1]);
    EXPECT_TRUE(cache.Keep(kept[0], 16));
    EXPECT_EQ(cache.Take(16), kept[2]);
    EXPECT_EQ(cache.Take(16), kept[3]);
    EXPECT_EQ(cache.Take(16), kept[0]) << "kept again last, handed out last";
    EXPECT_EQ(cache.Take(16), nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(cache.Keep(kept[i], 16));
    EXPECT_EQ(cache.Kept(16), 3u);
    std::vector<void*> released;
    cache.Close([&](void* p) { released.push_back(p); });
    EXPECT_EQ(released.size(), 4u);  // three of 16 bytes, one of 64
    EXPECT_EQ(cache.Kept(16), 0u);
    EXPECT_FALSE(cache.Keep(extra, 16)) << "closed";
    EXPECT_EQ(cache.Take(16), nullptr);
}

// Threads taking and keeping blocks at once: a block is never handed to two holders, and none
// is lost or made up.
TEST(BlockCache, ThreadsNeverShareABlock) {
    BlockCache<16, 64, 4096> cache;
    std::vector<void*> start;
    for (int i = 0; i < 32; ++i) {
        start.push_back(std::calloc(1, 32));
        ASSERT_TRUE(cache.Keep(start.back(), 32));
    }
    std::atomic<int> shared{0};
    std::vector<std::thread> threads;
    for (int t = 1; t <= 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20000; ++i) {
                void* p = cache.Take(32);
                if (!p) continue;
                // The holder's mark, behind the link the cache keeps at the block's start.
                auto* holder = reinterpret_cast<std::atomic<int>*>(static_cast<char*>(p) + 16);
                int expected = 0;
                if (!holder->compare_exchange_strong(expected, t)) ++shared;
                std::this_thread::yield();
                expected = t;
                if (!holder->compare_exchange_strong(expected, 0)) ++shared;
                if (!cache.Keep(p, 32)) ++shared;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(shared.load(), 0);
    EXPECT_EQ(cache.Kept(32), start.size());
    cache.Close([](void* p) { std::free(p); });
}

}  // namespace
