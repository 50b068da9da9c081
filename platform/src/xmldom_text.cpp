// Text helpers of the XML DOM: UTF-8 inside pugixml, UTF-32 wchar_t at the interfaces.
#include <cwchar>

#include "xmldom_internal.h"

namespace xmldom {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// Surrogate halves fail here as well as values past 0x10FFFF. Encoder and decoder share this test,
// so neither lets a surrogate through.
inline bool is_character(uint32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// Doesn't check c: the caller must pass a value that is_character accepts. U+20AC takes the
// three-byte branch and gives E2 82 AC.
inline void put_code_point(std::string& out, uint32_t c) {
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
inline uint32_t decode_one(const unsigned char* s, size_t n, size_t& used) {
    unsigned char b = s[0];
    if (b < 0x80) {
        used = 1;
        return b;
    }
    size_t extra;
    uint32_t c;
    // The high bits of the lead byte tell how many bytes follow it. A stray continuation byte
    // (0x80 to 0xBF) or a lead from 0xF8 up matches none of the three patterns.
    if ((b & 0xE0) == 0xC0) { extra = 1; c = b & 0x1F; }
    else if ((b & 0xF0) == 0xE0) { extra = 2; c = b & 0x0F; }
    else if ((b & 0xF8) == 0xF0) { extra = 3; c = b & 0x07; }
    else { used = 1; return kReplacement; }
    // Checked before the loop, so s[k] stays inside the n bytes even when the text ends in the
    // middle of a sequence.
    if (n <= extra) { used = 1; return kReplacement; }
    for (size_t k = 1; k <= extra; ++k) {
        // Only the lead byte is consumed, so the byte that broke the sequence is decoded afresh:
        // C3 41 gives U+FFFD and then 'A'.
        if ((s[k] & 0xC0) != 0x80) { used = 1; return kReplacement; }
        c = (c << 6) | (s[k] & 0x3F);
    }
    // Smallest code point that needs each length, indexed by extra. It rejects overlong forms: C0
    // 80 decodes to 0, below 0x80, and its two bytes become two U+FFFD.
    static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (c < kMin[extra] || !is_character(c)) { used = 1; return kReplacement; }
    used = extra + 1;
    return c;
}

}  // namespace

// The length n rules, not a terminator, so embedded NULs are written too. Adds to what out already
// holds.
void append_utf8(std::string& out, const wchar_t* s, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = uint32_t(s[i]);
        if (c < 0x80) {
            out += char(c);
            continue;
        }
        // A UTF-16 pair that found its way into wide text is one character.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && uint32_t(s[i + 1]) >= 0xDC00 && uint32_t(s[i + 1]) <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of i then
            // skips the low half.
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(s[i + 1]) - 0xDC00);
            ++i;
        }
        put_code_point(out, is_character(c) ? c : kReplacement);
    }
}

// Must walk the bytes just as bstr_from_utf8 does, since that sizes its string by this count. A
// malformed byte counts as one character in both.
LONG count_code_points(const char* s, size_t n) {
    LONG count = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    size_t i = 0;
    while (i < n) {
        if (p[i] < 0x80) {
            ++i;
        } else {
            size_t used;
            decode_one(p + i, n - i, used);
            i += used;
        }
        ++count;
    }
    return count;
}

// The caller owns the result and frees it with SysFreeString; null means that the allocation
// failed.
BSTR bstr_from_utf8(const char* s, size_t n) {
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    size_t ascii = 0;
    while (ascii < n && p[ascii] < 0x80) ++ascii;
    // All ASCII: the byte count is the character count, so no counting pass is needed. Empty input
    // ends here too.
    if (ascii == n) {
        BSTR b = SysAllocStringLen(nullptr, UINT(n));
        if (!b) return nullptr;
        for (size_t i = 0; i < n; ++i) b[i] = wchar_t(p[i]);
        return b;
    }
    BSTR b = SysAllocStringLen(nullptr, UINT(count_code_points(s, n)));
    if (!b) return nullptr;
    size_t i = 0, o = 0;
    while (i < n) {
        size_t used;
        b[o++] = wchar_t(decode_one(p + i, n - i, used));
        i += used;
    }
    return b;
}

std::wstring wide_from_utf8(const char* s, size_t n) {
    std::wstring out;
    // Each code point uses at least one byte, so n characters are enough and the string doesn't
    // reallocate.
    out.reserve(n);
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    size_t i = 0;
    while (i < n) {
        size_t used;
        out += wchar_t(decode_one(p + i, n - i, used));
        i += used;
    }
    return out;
}

Utf8Arg::Utf8Arg(const wchar_t* s) {
    small_[0] = 0;
    if (!s) return;
    size_t n = std::wcslen(s);
    // Plain ASCII that fits goes straight to the stack buffer.
    if (n < sizeof small_) {
        size_t i = 0;
        for (; i < n && uint32_t(s[i]) < 0x80; ++i) small_[i] = char(s[i]);
        // A non-ASCII character stopped the copy if i < n. The whole string is then converted
        // again from its start into heap_.
        if (i == n) {
            small_[n] = 0;
            size_ = n;
            return;
        }
    }
    append_utf8(heap_, s, n);
    size_ = heap_.size();
    if (heap_.empty()) small_[0] = 0;
}

namespace {

// The gaps are deliberate exclusions, such as the multiplication sign 0xD7 and the division sign
// 0xF7.
bool is_name_start(uint32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
    return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
           (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool is_name_char(uint32_t c) {
    if (is_name_start(c)) return true;
    return c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 || (c >= 0x300 && c <= 0x36F) ||
           (c >= 0x203F && c <= 0x2040);
}

}  // namespace

// Null and empty strings are no names. Characters are tested one by one, so a colon passes
// anywhere ("a:b:c" is accepted), while surrogate halves fail.
bool is_xml_name(const wchar_t* s) {
    if (!s || !*s || !is_name_start(uint32_t(s[0]))) return false;
    for (const wchar_t* p = s + 1; *p; ++p)
        if (!is_name_char(uint32_t(*p))) return false;
    return true;
}

}  // namespace xmldom
