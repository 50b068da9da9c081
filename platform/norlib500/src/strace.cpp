/*
 * Collects a message in a temporary object and delivers it from the destructor, to the sink or to
 * stderr, with atomics holding the switch, level and sink.
 */
#include "norlib500/strace.h"

#include <cstdio>

namespace NorLib500 {

std::atomic<bool> g_traceIsOff{true};

namespace {
std::atomic<int> g_traceLevel{-1};
std::atomic<TraceSink> g_traceSink{nullptr};
}  // namespace

bool ShouldTrace_slowpath(int level, const char*, int) {
    return !g_traceIsOff.load() && level <= g_traceLevel.load();
}

void EnableTrace(int maxLevel, TraceSink sink) {
    g_traceSink.store(sink);
    g_traceLevel.store(maxLevel);
    // Switched on last, so a trace point that sees tracing on finds the sink and level already
    // set.
    g_traceIsOff.store(false);
}

void DisableTrace() {
    g_traceIsOff.store(true);
    g_traceLevel.store(-1);
    g_traceSink.store(nullptr);
}

STraceObj::STraceObj(int level, const char*, int) : m_level(level) {}

STraceObj::~STraceObj() {
    if (TraceSink sink = g_traceSink.load()) {
        sink(m_level, m_text.c_str());
        return;
    }
    // An exception leaving a destructor would end the program.
    try {
        std::fprintf(stderr, "%s", m_text.ToNarrow().c_str());
    } catch (...) {
        // A trace line that cannot be had is dropped.
    }
}

}  // namespace NorLib500
