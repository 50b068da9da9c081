// Small registry helpers for the tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/registry.h"

namespace test_support {

// Empties the three root keys in both the 64-bit and 32-bit views, and gives tests one-call
// shortcuts to write, probe and read text values. Each shortcut that opens a key closes it before
// returning, so callers hold no handles; only put_sz creates keys.
inline void clear_registry() {
    for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        for (REGSAM view : {REGSAM(KEY_WOW64_64KEY), REGSAM(KEY_WOW64_32KEY)}) {
            HKEY k = nullptr;
            ASSERT_EQ(RegOpenKeyExW(root, nullptr, 0, KEY_ALL_ACCESS | view, &k), ERROR_SUCCESS);
            // A null subkey deletes everything beneath the open root but keeps the root itself.
            ASSERT_EQ(RegDeleteTreeW(k, nullptr), ERROR_SUCCESS);
            RegCloseKey(k);
        }
    }
}

inline LSTATUS set_sz(HKEY key, LPCWSTR name, const std::wstring& text) {
    // The byte count includes the terminator: L"ab" stores 3 * sizeof(wchar_t) bytes.
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          DWORD((text.size() + 1) * sizeof(wchar_t)));
}

// Creates the key (and those above it) and sets one text value; answers the first failure.
inline LSTATUS put_sz(HKEY root, const std::wstring& path, LPCWSTR name, const std::wstring& text,
                      REGSAM view = 0) {
    HKEY k = nullptr;
    LSTATUS s = RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &k, nullptr);
    if (s != ERROR_SUCCESS) return s;
    s = set_sz(k, name, text);
    RegCloseKey(k);
    return s;
}

// False means any failure to open with sam, not just an absent key.
inline bool exists(HKEY root, LPCWSTR path, REGSAM sam = KEY_READ) {
    HKEY k = nullptr;
    if (RegOpenKeyExW(root, path, 0, sam, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
}

inline std::wstring get_sz(HKEY root, LPCWSTR path, LPCWSTR name, REGSAM sam = KEY_READ) {
    HKEY k = nullptr;
    if (RegOpenKeyExW(root, path, 0, sam, &k) != ERROR_SUCCESS) return L"<no key>";
    // Text over 1023 characters plus terminator fails the query and reads as "<no value>".
    wchar_t buf[1024];
    DWORD cb = sizeof buf, type = 0;
    LSTATUS s = RegQueryValueExW(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &cb);
    RegCloseKey(k);
    if (s != ERROR_SUCCESS) return L"<no value>";
    // cb bounds the copy even without a stored terminator; c_str() then cuts at the first null, so
    // 3 stored characters of L"ab" give length 2.
    return std::wstring(buf, cb / sizeof(wchar_t)).c_str();
}

}  // namespace test_support
