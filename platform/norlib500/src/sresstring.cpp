/*
 * Keeps the format and the streamed values apart and merges them only in str(), which changes
 * neither, so more values can be streamed and the text built again.
 */
#include "norlib500/sresstring.h"

#include "norlib500/sresmanager.h"

namespace NorLib500 {

// Going through unsigned char keeps a marker above 0x7F from being sign-extended into a different
// wide character.
SResString::SResString(const wchar_t* format, char marker)
    : m_format(format), m_marker(wchar_t(static_cast<unsigned char>(marker))) {}

SResString::SResString(const wchar_t* format, wchar_t marker) : m_format(format), m_marker(marker) {}

SResString::SResString(const SResCollection& collection, UINT id, char marker)
    : m_format(collection.GetString(id)), m_marker(wchar_t(static_cast<unsigned char>(marker))) {}

SResString& SResString::operator<<(const SWCharString& value) {
    m_values.push_back(value);
    return *this;
}

SWCharString SResString::str() const {
    const std::wstring& f = m_format.str();
    std::wstring out;
    out.reserve(f.size());
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != m_marker || i + 1 >= f.size()) {
            out += f[i];
            continue;
        }
        if (f[i + 1] == m_marker) {
            out += m_marker;
            ++i;
            continue;
        }
        size_t j = i + 1;
        // The whole digit run is the number, so "%12" means value 12; the limit in the loop keeps
        // index from overflowing.
        size_t index = 0;
        while (j < f.size() && f[j] >= L'0' && f[j] <= L'9' && index < 1000000) index = index * 10 + size_t(f[j++] - L'0');
        if (j == i + 1 || index == 0 || index > m_values.size()) {
            out += f[i];  // not an insertion, or one without a value: kept as written
            continue;
        }
        // Inserted text is not scanned again: a value "%2" comes out as "%2".
        out += m_values[index - 1].str();
        i = j - 1;
    }
    return SWCharString(std::move(out));
}

}  // namespace NorLib500
