// UTF-8 conversions and name comparison used inside the platform library (not exported).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/oleauto.h"

namespace platform::internal {

inline constexpr uint32_t kReplacementCharacter = 0xFFFD;

inline bool is_unicode_character(uint32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// Appends one code point as UTF-8; one with no UTF-8 form becomes U+FFFD.
inline void put_utf8(std::string& out, uint32_t c) {
    if (!is_unicode_character(c)) c = kReplacementCharacter;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// One code point from s (n bytes left, n > 0); sets `used`. Malformed input gives U+FFFD for
// one byte, so decoding always moves on.
inline uint32_t decode_utf8_one(const unsigned char* s, size_t n, size_t& used) {
    unsigned char b = s[0];
    used = 1;
    if (b < 0x80) return b;
    size_t extra;
    uint32_t c;
    if ((b & 0xE0) == 0xC0) { extra = 1; c = b & 0x1F; }
    else if ((b & 0xF0) == 0xE0) { extra = 2; c = b & 0x0F; }
    else if ((b & 0xF8) == 0xF0) { extra = 3; c = b & 0x07; }
    else return kReplacementCharacter;
    if (n <= extra) return kReplacementCharacter;
    for (size_t k = 1; k <= extra; ++k) {
        if ((s[k] & 0xC0) != 0x80) return kReplacementCharacter;
        c = (c << 6) | (s[k] & 0x3F);
    }
    static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (c < kMin[extra] || !is_unicode_character(c)) return kReplacementCharacter;
    used = extra + 1;
    return c;
}

// UTF-32 to UTF-8; characters that have no UTF-8 form become U+FFFD.
inline std::string to_utf8(std::wstring_view w) {
    std::string out;
    out.reserve(w.size());
    for (wchar_t wc : w) put_utf8(out, uint32_t(wc));
    return out;
}

// Strict UTF-8 decoding: false on any malformed, overlong or surrogate sequence.
inline bool from_utf8_strict(std::string_view s, std::wstring& out) {
    out.clear();
    size_t i = 0;
    while (i < s.size()) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        uint32_t c;
        size_t extra;
        if (b < 0x80) { c = b; extra = 0; }
        else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; extra = 1; }
        else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; extra = 2; }
        else if ((b & 0xF8) == 0xF0) { c = b & 0x07; extra = 3; }
        else return false;
        if (i + extra >= s.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            unsigned char cb = static_cast<unsigned char>(s[i + k]);
            if ((cb & 0xC0) != 0x80) return false;
            c = (c << 6) | (cb & 0x3F);
        }
        static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        out += wchar_t(c);
        i += extra + 1;
    }
    return true;
}

// UTF-8 to UTF-32, malformed sequences becoming U+FFFD.
inline std::wstring from_utf8(std::string_view s) {
    std::wstring out;
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    for (size_t i = 0, used = 0; i < s.size(); i += used) out += wchar_t(decode_utf8_one(p + i, s.size() - i, used));
    return out;
}

// The platform's locale-independent upper-casing.
inline wchar_t fold_upper(wchar_t c) { return PlatformToUpperW(c); }

inline std::wstring fold_upper(std::wstring_view s) {
    std::wstring out(s);
    for (auto& c : out) c = fold_upper(c);
    return out;
}

inline bool equal_nocase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (fold_upper(a[i]) != fold_upper(b[i])) return false;
    return true;
}

}  // namespace platform::internal
