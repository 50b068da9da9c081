// Creations on several threads while another frees unused modules, for the tests of activation.
#pragma once

#include <atomic>
#include <thread>
#include <vector>

#include "platform/com.h"

namespace test_support {

// Runs work(t) on threads t = 0 .. threads - 1 while one more thread calls CoFreeUnusedLibraries
// over and over; returns when all have ended.
template <class Work>
void RunWhileFreeingUnusedLibraries(int threads, Work work) {
    std::atomic<bool> stop{false};
    std::thread freer([&] {
        while (!stop) {
            CoFreeUnusedLibraries();
            std::this_thread::yield();
        }
    });
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) workers.emplace_back([&work, t] { work(t); });
    for (auto& w : workers) w.join();
    stop = true;
    freer.join();
}

}  // namespace test_support
