// SResString: a message with insertion markers. The marker followed by a number n (%1, %2, ...)
// stands for the n-th value streamed in; a doubled marker is the marker itself; a marker whose
// value was not supplied stays as written.
#pragma once

#include <vector>

#include "norlib500/swcharstring.h"

namespace NorLib500 {

class SResCollection;

class NORLIB_API SResString {
public:
    SResString(const wchar_t* format, char marker = '%');
    SResString(const wchar_t* format, wchar_t marker);
    // The format is the collection's string `id` in the thread's resource locale (empty when absent).
    SResString(const SResCollection& collection, UINT id, char marker = '%');

    SResString& operator<<(const SWCharString& value);
    SResString& operator<<(const wchar_t* value) { return *this << SWCharString(value); }
    SResString& operator<<(const char* value) { return *this << SWCharString(value ? value : ""); }
    SResString& operator<<(double value) { return *this << (SWCharString() << value); }
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, wchar_t>)
    SResString& operator<<(T value) {
        return *this << (SWCharString() << value);
    }

    SWCharString str() const;
    operator SWCharString() const { return str(); }

private:
    SWCharString m_format;
    wchar_t m_marker;
    std::vector<SWCharString> m_values;
};

}  // namespace NorLib500
