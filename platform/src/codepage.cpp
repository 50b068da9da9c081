// Code pages: every code page in use is UTF-8 here, and wchar_t holds UTF-32.
#include <cstring>
#include <string>

#include "platform/oleauto.h"

namespace {
// Converts text between UTF-32 wide strings and UTF-8, and keeps the last-error code that reports
// why a conversion failed. Both conversions check their arguments, build the whole result in a
// temporary string, then either return its length or copy it out if it fits. Invalid input turns
// into U+FFFD instead of failing the call. The error code is per thread and a successful
// conversion leaves it unchanged, so it means something only after a failure.
thread_local DWORD t_last_error = 0;

// Applies the same replacement and size limits as put_utf8, so the reserve made from it matches
// what is appended.
size_t utf8_length(const wchar_t* s, size_t n) {
    size_t bytes = 0;
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = uint32_t(s[i]);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    }
    return bytes;
}

// Appends one code point; surrogates and values above 0x10FFFF become U+FFFD. U+20AC, for example,
// takes the three-byte branch and gives E2 82 AC.
void put_utf8(uint32_t c, std::string& out) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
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

// Decodes UTF-8; a malformed sequence becomes U+FFFD and decoding goes on.
std::wstring decode_utf8(const unsigned char* s, size_t n) {
    std::wstring out;
    // Each pass consumes at least one byte and appends one character, so n is an upper bound.
    out.reserve(n);
    size_t i = 0;
    while (i < n) {
        unsigned char b = s[i];
        uint32_t c;
        size_t extra;
        if (b < 0x80) { c = b; extra = 0; }
        else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; extra = 1; }
        else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; extra = 2; }
        else if ((b & 0xF8) == 0xF0) { c = b & 0x07; extra = 3; }
        else { out += wchar_t(0xFFFD); ++i; continue; }
        bool ok = true;
        for (size_t k = 1; k <= extra; ++k) {
            // The bounds test comes first, so a sequence cut off by the end of input is never read
            // past n.
            if (i + k >= n || (s[i + k] & 0xC0) != 0x80) { ok = false; break; }
            c = (c << 6) | (s[i + k] & 0x3F);
        }
        // Smallest value allowed per count of continuation bytes, which rejects overlong forms: C0
        // 80 decodes to 0, below 0x80.
        static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (!ok || c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out += wchar_t(0xFFFD);
            // Skips only the lead byte, so a valid character inside a broken sequence survives: E2
            // 82 41 gives U+FFFD, U+FFFD, 'A'.
            ++i;
            continue;
        }
        out += wchar_t(c);
        i += extra + 1;
    }
    return out;
}

bool known_code_page(UINT cp) { return cp == CP_ACP || cp == CP_OEMCP || cp == CP_THREAD_ACP || cp == CP_UTF8; }
}  // namespace

STDAPI_(DWORD) GetLastError() { return t_last_error; }
STDAPI_(void) SetLastError(DWORD dwErrCode) { t_last_error = dwErrCode; }

STDAPI_(INT) WideCharToMultiByte(UINT CodePage, DWORD, LPCWSTR lpWideCharStr, INT cchWideChar,
                                 LPSTR lpMultiByteStr, INT cbMultiByte, LPCSTR, BOOL* lpUsedDefaultChar) {
    if (!known_code_page(CodePage) || !lpWideCharStr || cbMultiByte < 0 || (cbMultiByte > 0 && !lpMultiByteStr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (lpUsedDefaultChar) *lpUsedDefaultChar = FALSE;
    // -1: the string is NUL-terminated and the NUL is converted too.
    size_t n = cchWideChar < 0 ? std::wcslen(lpWideCharStr) + 1 : size_t(cchWideChar);
    std::string out;
    out.reserve(utf8_length(lpWideCharStr, n));
    for (size_t i = 0; i < n; ++i) put_utf8(uint32_t(lpWideCharStr[i]), out);
    // A zero size asks for the byte count needed; nothing is written.
    if (cbMultiByte == 0) return INT(out.size());
    if (out.size() > size_t(cbMultiByte)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(lpMultiByteStr, out.data(), out.size());
    return INT(out.size());
}

STDAPI_(INT) MultiByteToWideChar(UINT CodePage, DWORD, LPCSTR lpMultiByteStr, INT cbMultiByte,
                                 LPWSTR lpWideCharStr, INT cchWideChar) {
    if (!known_code_page(CodePage) || !lpMultiByteStr || cchWideChar < 0 || (cchWideChar > 0 && !lpWideCharStr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // An explicit count may include embedded NULs, and no terminator is added to the result.
    size_t n = cbMultiByte < 0 ? std::strlen(lpMultiByteStr) + 1 : size_t(cbMultiByte);
    std::wstring out = decode_utf8(reinterpret_cast<const unsigned char*>(lpMultiByteStr), n);
    if (cchWideChar == 0) return INT(out.size());
    // Checked before copying, so a short buffer stays untouched; an exact fit is accepted.
    if (out.size() > size_t(cchWideChar)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::wmemcpy(lpWideCharStr, out.data(), out.size());
    return INT(out.size());
}
