// Tracing. Off by default; a trace point reads
//     NORLIB_TRACE(0) << L"text";
// which costs one flag test while tracing is off.
#pragma once

#include <atomic>

#include "norlib500/swcharstring.h"

namespace NorLib500 {

using TraceSink = void (*)(int level, const wchar_t* text);

extern NORLIB_API std::atomic<bool> g_traceIsOff;

// Whether a trace point of this level writes (levels up to the enabled one do).
NORLIB_API bool ShouldTrace_slowpath(int level, const char* file, int line);
// Turns tracing on up to maxLevel; sink NULL writes to stderr.
NORLIB_API void EnableTrace(int maxLevel, TraceSink sink = nullptr);
NORLIB_API void DisableTrace();

// Collects one trace message and hands it to the sink when it goes out of scope.
class NORLIB_API STraceObj {
public:
    explicit STraceObj(int level, const char* file = nullptr, int line = 0);
    ~STraceObj();
    STraceObj(const STraceObj&) = delete;
    STraceObj& operator=(const STraceObj&) = delete;

    template <class T>
    STraceObj& operator<<(const T& value) {
        m_text << value;
        return *this;
    }

private:
    int m_level;
    SWCharString m_text;
};

}  // namespace NorLib500

#define NORLIB_TRACE(level)                                                                       \
    if (::NorLib500::g_traceIsOff || !::NorLib500::ShouldTrace_slowpath((level), __FILE__, __LINE__)) { \
    } else                                                                                        \
        ::NorLib500::STraceObj((level), __FILE__, __LINE__)
