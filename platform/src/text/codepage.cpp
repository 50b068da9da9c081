// Code pages: every code page in use is UTF-8 here, and wchar_t holds UTF-32.
#include <cstring>
#include <string>

#include "platform/oleauto.h"
#include "text_internal.h"

namespace {
// Keeps a last-error value for each thread and converts text between UTF-8 and wchar_t. Both
// conversions follow the same path: check the arguments, work out the input length, convert into a
// temporary string, then either report the size needed or copy the result out. They return 0 and
// set the last error on failure, and leave it untouched on success.
thread_local DWORD t_last_error = 0;

// Each step consumes at least one byte, so n characters are enough to reserve, and malformed bytes
// can't stall the loop.
std::wstring decode_utf8(const unsigned char* s, size_t n) {
    std::wstring out;
    out.reserve(n);
    for (size_t i = 0, used = 0; i < n; i += used) out += wchar_t(platform::internal::decode_utf8_one(s + i, n - i, used));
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
    std::string out = platform::internal::to_utf8(std::wstring_view(lpWideCharStr, n));
    if (cbMultiByte == 0) return INT(out.size());
    // The whole result is built before this test, so a buffer that is too small is left unwritten
    // rather than partly filled.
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
    size_t n = cbMultiByte < 0 ? std::strlen(lpMultiByteStr) + 1 : size_t(cbMultiByte);
    std::wstring out = decode_utf8(reinterpret_cast<const unsigned char*>(lpMultiByteStr), n);
    // A zero size asks for the length needed. With -1 the two-byte "é" and its NUL make n 3 and
    // the answer 2.
    if (cchWideChar == 0) return INT(out.size());
    if (out.size() > size_t(cchWideChar)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // A terminator is copied only if the input length covered one; with an explicit count none is
    // added.
    std::wmemcpy(lpWideCharStr, out.data(), out.size());
    return INT(out.size());
}
