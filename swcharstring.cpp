/*
 * Builds, compares and converts text held in m_text. Narrow text comes in through widen and goes
 * out through ToNarrow, both using the ANSI code page, while numbers are formatted into a stack
 * buffer and appended. A null pointer given to a constructor or to << counts as empty text.
 */
#include "norlib500/swcharstring.h"

#include <charconv>
#include <cwchar>

#include "platform/oleauto.h"

namespace NorLib500 {

namespace {
std::wstring widen(const char* narrow, size_t bytes) {
    if (!narrow || bytes == 0) return {};
    // The first call only measures. Because the byte count is passed explicitly, n includes no
    // terminator, so the string is sized exactly.
    int n = MultiByteToWideChar(CP_ACP, 0, narrow, int(bytes), nullptr, 0);
    if (n <= 0) return {};
    std::wstring out(size_t(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, narrow, int(bytes), out.data(), n);
    return out;
}
}  // namespace

SWCharString::SWCharString(const wchar_t* text) {
    if (text) m_text = text;
}

SWCharString::SWCharString(const wchar_t* text, size_t count) {
    if (text) m_text.assign(text, count);
}

SWCharString::SWCharString(const char* narrow) : m_text(widen(narrow, narrow ? std::strlen(narrow) : 0)) {}

// SysStringLen returns 0 for a NULL BSTR, and its stored length keeps embedded nulls.
SWCharString SWCharString::FromBSTR(BSTR text) { return SWCharString(text, SysStringLen(text)); }

int SWCharString::compare(const SWCharString& other) const noexcept {
    int c = m_text.compare(other.m_text);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int SWCharString::compareNoCase(const SWCharString& other) const noexcept {
    // Stored lengths count here, unlike the C-string form: "a\0b" differs from "a".
    const size_t n = std::min(m_text.size(), other.m_text.size());
    for (size_t i = 0; i < n; ++i) {
        // Folding up and then down makes characters equal when they share an uppercase form, even
        // if their lowercase forms differ.
        const uint32_t x = uint32_t(FoldToLower(FoldToUpper(m_text[i])));
        const uint32_t y = uint32_t(FoldToLower(FoldToUpper(other.m_text[i])));
        if (x != y) return x < y ? -1 : 1;
    }
    // With an equal common part the shorter string sorts first: "ab" before "ABC" gives -1.
    return m_text.size() < other.m_text.size() ? -1 : m_text.size() > other.m_text.size() ? 1 : 0;
}

SWCharString& SWCharString::operator<<(const wchar_t* text) {
    if (text) m_text += text;
    return *this;
}

SWCharString& SWCharString::operator<<(const char* narrow) {
    if (narrow) m_text += widen(narrow, std::strlen(narrow));
    return *this;
}

SWCharString& SWCharString::operator<<(double value) {
    char buf[64];
    // to_chars ignores the locale and writes the shortest text that reads back to the same value,
    // so 0.1 gives "0.1". It writes no terminator, hence the loop to res.ptr.
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    for (const char* p = buf; p != res.ptr; ++p) m_text += wchar_t(*p);
    return *this;
}

void SWCharString::appendSigned(int64_t v) {
    // The longest int64_t, the minimum, takes 20 characters with its sign.
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    for (const char* p = buf; p != res.ptr; ++p) m_text += wchar_t(*p);
}

void SWCharString::appendUnsigned(uint64_t v) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    for (const char* p = buf; p != res.ptr; ++p) m_text += wchar_t(*p);
}

void SWCharString::MakeUpper() {
    for (auto& c : m_text) c = FoldToUpper(c);
}

void SWCharString::MakeLower() {
    for (auto& c : m_text) c = FoldToLower(c);
}

// The caller owns the result and frees it with SysFreeString.
BSTR SWCharString::AllocSysString() const { return SysAllocStringLen(m_text.data(), UINT(m_text.size())); }

std::string SWCharString::ToNarrow() const {
    if (m_text.empty()) return {};
    int n = WideCharToMultiByte(CP_ACP, 0, m_text.data(), int(m_text.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, m_text.data(), int(m_text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace NorLib500
