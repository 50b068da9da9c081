// The pointer table against a std::map: inserts, sets, erases (whose gap closing moves entries
// of a run) and clears, over keys that crowd into few slots.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "platform/internal/pointer_table.h"

namespace {

TEST(PointerTable, AgreesWithAMap) {
    using Table = platform::internal::PointerTable<const int*, long>;
    // Only the addresses matter, as distinct keys; the integers are never read.
    static int cells[4096];
    // The fixed seed makes every run take the same steps, so a failure can be repeated.
    std::mt19937 random(15);
    // With 8 keys, repeated sets and erases of present keys are common; with 4096, many more
    // entries are held at once.
    for (size_t spread : {size_t(8), size_t(64), size_t(4096)}) {
        SCOPED_TRACE(spread);
        Table table;
        std::map<const int*, long> expected;
        for (int step = 0; step < 20000; ++step) {
            const int* key = &cells[random() % spread];
            switch (random() % 4) {
            case 0:
                // insert is called for absent keys only, whereas set below also takes a key that
                // is already present.
                if (!expected.count(key)) {
                    table.insert(key, step);
                    expected[key] = step;
                }
                break;
            case 1:
                table.set(key, -step);
                expected[key] = -step;
                break;
            case 2:
                // The key may be absent, in which case the erase must change nothing.
                table.erase(key);
                expected.erase(key);
                break;
            default:
                // Just 21 of the 20000 steps are multiples of 997, and a step also has to draw
                // this branch, so clears stay rare and the table can fill up between them.
                if (step % 997 == 0) {
                    table.clear();
                    expected.clear();
                }
                break;
            }
            ASSERT_EQ(table.size(), expected.size());
            const long* found = table.find(key);
            ASSERT_EQ(found != nullptr, expected.count(key) == 1);
            if (found) {
                ASSERT_EQ(*found, expected[key]);
            }
        }
        size_t seen = 0;
        table.for_each_key([&](const int* key) {
            // Counts visits, so a key reported twice shows up as a difference from the size of the
            // map.
            ++seen;
            EXPECT_TRUE(expected.count(key));
        });
        EXPECT_EQ(seen, expected.size());
        for (const auto& [key, value] : expected) {
            const long* found = table.find(key);
            ASSERT_TRUE(found);
            EXPECT_EQ(*found, value);
        }
    }
}

}  // namespace
