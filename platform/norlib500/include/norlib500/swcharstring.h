// SWCharString: the library's wide string. Holds its characters by value; a NULL source is empty.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

#include "norlib500/config.h"

namespace NorLib500 {

// Case folding that does not depend on the process locale: ASCII, Latin-1, Latin Extended-A,
// Greek, Cyrillic and the full-width Latin letters.
NORLIB_API wchar_t FoldToLower(wchar_t c);
NORLIB_API wchar_t FoldToUpper(wchar_t c);
// Compares up to the first NUL without regard to case; NULL sorts as the empty string.
NORLIB_API int CompareNoCase(const wchar_t* a, const wchar_t* b);

class NORLIB_API SWCharString {
public:
    SWCharString() = default;
    SWCharString(const wchar_t* text);  // NOLINT: implicit on purpose, like a literal
    SWCharString(const wchar_t* text, size_t count);
    SWCharString(std::wstring_view text) : m_text(text) {}
    SWCharString(const std::wstring& text) : m_text(text) {}
    SWCharString(std::wstring&& text) noexcept : m_text(std::move(text)) {}
    // A narrow text in the ANSI code page.
    explicit SWCharString(const char* narrow);

    // A BSTR with its stored length, embedded NUL characters included.
    static SWCharString FromBSTR(BSTR text);

    const wchar_t* c_str() const noexcept { return m_text.c_str(); }
    size_t length() const noexcept { return m_text.size(); }
    bool empty() const noexcept { return m_text.empty(); }
    wchar_t operator[](size_t i) const { return m_text[i]; }
    const std::wstring& str() const noexcept { return m_text; }
    void clear() noexcept { m_text.clear(); }

    // <0, 0, >0 as wcscmp; compareNoCase folds case first (see FoldToLower).
    int compare(const SWCharString& other) const noexcept;
    int compareNoCase(const SWCharString& other) const noexcept;

    SWCharString& operator+=(const SWCharString& other) { m_text += other.m_text; return *this; }
    SWCharString& operator+=(wchar_t c) { m_text += c; return *this; }

    // Appending stream: texts as they are, numbers in neutral form ("-12", "2.5", "1e+20").
    SWCharString& operator<<(const SWCharString& text) { m_text += text.m_text; return *this; }
    SWCharString& operator<<(const wchar_t* text);
    SWCharString& operator<<(const char* narrow);
    SWCharString& operator<<(wchar_t c) { m_text += c; return *this; }
    SWCharString& operator<<(double value);
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, wchar_t>)
    SWCharString& operator<<(T value) {
        if constexpr (std::is_signed_v<T>) appendSigned(int64_t(value));
        else appendUnsigned(uint64_t(value));
        return *this;
    }

    void MakeUpper();
    void MakeLower();

    // A new BSTR of the text (NULL when out of memory); the caller frees it.
    BSTR AllocSysString() const;
    // The text in the ANSI code page.
    std::string ToNarrow() const;

    friend bool operator==(const SWCharString& a, const SWCharString& b) noexcept { return a.m_text == b.m_text; }
    friend bool operator<(const SWCharString& a, const SWCharString& b) noexcept { return a.m_text < b.m_text; }

private:
    void appendSigned(int64_t v);
    void appendUnsigned(uint64_t v);

    std::wstring m_text;
};

inline SWCharString operator+(SWCharString a, const SWCharString& b) { return a += b; }

}  // namespace NorLib500
