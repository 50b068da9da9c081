/*
 * Keeps the process-wide assertion switch and hook in atomics, and sends a failed assertion to the
 * hook or, without one, to stderr.
 */
#include "norlib500/sassert.h"

#include <atomic>
#include <cstdio>

namespace NorLib500 {

namespace {
std::atomic<bool> g_assertEnabled{true};
std::atomic<AssertHook> g_assertHook{nullptr};
}  // namespace

bool ShouldAssert() { return g_assertEnabled.load(std::memory_order_relaxed); }

// Returns the previous setting, so a caller can restore it.
bool SetAssertEnabled(bool enabled) { return g_assertEnabled.exchange(enabled); }

void SAssert(const char* file, int line, const char* expression) {
    // Loaded once, so a hook removed meanwhile cannot become null between test and call.
    if (AssertHook hook = g_assertHook.load()) {
        hook(file, line, expression);
        return;
    }
    std::fprintf(stderr, "assertion failed: %s (%s:%d)\n", expression ? expression : "", file ? file : "?", line);
}

AssertHook SetAssertHook(AssertHook hook) { return g_assertHook.exchange(hook); }

}  // namespace NorLib500
