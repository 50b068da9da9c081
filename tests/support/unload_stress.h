// Freeing unused modules in tests of activation: at once, and while several threads create.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/com.h"

namespace test_support {

// Unloads every module unused now and for the grace that follows: a module goes only at a call
// the grace after one that found it unused.
inline void FreeUnusedLibrariesNow() {
    CoFreeUnusedLibrariesEx(0, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(PLATFORM_UNLOAD_GRACE_MS + 1));
    CoFreeUnusedLibrariesEx(0, 0);
}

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
