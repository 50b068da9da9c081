/*
 * Implements the wide string on top of std::wstring, with conversions to and from narrow text and
 * BSTR. Null sources are caught before they reach std::wstring, which does not accept them.
 * Numbers are formatted by std::to_chars, so the process locale has no influence on them.
 */
#include "norlib500/swcharstring.h"

#include <charconv>
#include <cstring>

#include "platform/oleauto.h"

namespace NorLib500 {

int CompareNoCaseN(const wchar_t* a, size_t na, const wchar_t* b, size_t nb);  // casefold.cpp

namespace {
// The first call measures, the second fills. Passing the byte count keeps a terminator out of the
// result; text that cannot be converted gives an empty string.
std::wstring widen(const char* narrow, size_t bytes) {
    if (!narrow || bytes == 0) return {};
    int n = MultiByteToWideChar(CP_ACP, 0, narrow, int(bytes), nullptr, 0);
    if (n <= 0) return {};
    std::wstring out(size_t(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, narrow, int(bytes), out.data(), n);
    return out;
}

template <class T>
void appendChars(std::wstring& out, T value) {
    // Ample room: an int64_t takes at most 20 characters and the shortest form of a double about
    // 24. to_chars writes no terminator, hence the loop up to res.ptr.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    for (const char* p = buf; p != res.ptr; ++p) out += wchar_t(*p);
}
}  // namespace

SWCharString::SWCharString(const wchar_t* text) {
    if (text) m_text = text;
}

SWCharString::SWCharString(const wchar_t* text, size_t count) {
    if (text) m_text.assign(text, count);
}

SWCharString::SWCharString(const char* narrow) : m_text(widen(narrow, narrow ? std::strlen(narrow) : 0)) {}

// SysStringLen gives 0 for a null BSTR, which ends up as an empty string.
SWCharString SWCharString::FromBSTR(BSTR text) { return SWCharString(text, SysStringLen(text)); }

int SWCharString::compare(const SWCharString& other) const noexcept {
    int c = m_text.compare(other.m_text);
    // Reduces the result to -1, 0 or 1, the same values compareNoCase gives.
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Stored lengths count here, unlike the C-string CompareNoCase: "a\0b" differs from "a".
int SWCharString::compareNoCase(const SWCharString& other) const noexcept {
    return CompareNoCaseN(m_text.data(), m_text.size(), other.m_text.data(), other.m_text.size());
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
    appendChars(m_text, value);
    return *this;
}

void SWCharString::appendSigned(int64_t v) { appendChars(m_text, v); }
void SWCharString::appendUnsigned(uint64_t v) { appendChars(m_text, v); }

void SWCharString::MakeUpper() {
    // Works character by character, so the length stays the same and the sharp s (0xDF), which has
    // no single capital here, is left alone.
    for (auto& c : m_text) c = FoldToUpper(c);
}

void SWCharString::MakeLower() {
    for (auto& c : m_text) c = FoldToLower(c);
}

// The length is passed along, so embedded NUL characters survive.
BSTR SWCharString::AllocSysString() const { return SysAllocStringLen(m_text.data(), UINT(m_text.size())); }

std::string SWCharString::ToNarrow() const {
    if (m_text.empty()) return {};
    int n = WideCharToMultiByte(CP_ACP, 0, m_text.data(), int(m_text.size()), nullptr, 0, nullptr, nullptr);
    // A failed conversion gives an empty string, which looks the same as converting an empty text.
    if (n <= 0) return {};
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, m_text.data(), int(m_text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace NorLib500
