// Helpers of the module tests: loading a module, reading and writing the registry, texts.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "platform/com.h"
#include "platform/loader.h"
#include "platform/oleauto.h"
#include "platform/registry.h"

namespace module_test {

// The length -1 makes both calls count the terminator, which the final cut at the first NUL
// removes again. A failed conversion gives an empty string.
inline std::wstring Widen(const std::string& s) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, nullptr, 0);
    std::wstring w(size_t(n > 0 ? n : 1), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, w.data(), n);
    w.resize(std::wcslen(w.c_str()));
    return w;
}

// The mirror of Widen, with the same result on failure. A BSTR passed here converts through its
// pointer, so it must not be null.
inline std::string Narrow(const std::wstring& w) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n > 0 ? n : 1), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, s.data(), n, nullptr, nullptr);
    s.resize(std::strlen(s.c_str()));
    return s;
}

inline std::wstring Braced(REFGUID guid) {
    // The braced form takes 38 characters and a NUL, which fits in 40.
    wchar_t text[40] = {};
    StringFromGUID2(guid, text, 40);
    return text;
}

// A module loaded through the platform's loader for the life of the object.
class LoadedModule {
public:
    // A failed load leaves a null handle and no exception; tests check get() before they use
    // anything else.
    explicit LoadedModule(const std::string& path) : m_path(Widen(path)), m_module(LoadLibraryW(m_path.c_str())) {}
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;
    ~LoadedModule() { Free(); }

    // Clearing the handle lets a test unload early without the destructor freeing the module a
    // second time. Interface and function pointers obtained from the module must not be used
    // afterwards.
    void Free() {
        if (m_module) FreeLibrary(m_module);
        m_module = nullptr;
    }
    HMODULE get() const { return m_module; }
    const std::wstring& path() const { return m_path; }

    // The caller vouches for F, since the cast checks nothing. An export that is missing gives a
    // null pointer.
    template <class F>
    F proc(const char* name) const {
        return reinterpret_cast<F>(GetProcAddress(m_module, name));
    }
    // E_UNEXPECTED stands for a missing export here and in the three calls below; out is then left
    // untouched.
    HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** out) const {
        auto fn = proc<LPFNGETCLASSOBJECT>("DllGetClassObject");
        return fn ? fn(clsid, iid, out) : E_UNEXPECTED;
    }
    HRESULT CanUnloadNow() const {
        auto fn = proc<LPFNCANUNLOADNOW>("DllCanUnloadNow");
        return fn ? fn() : E_UNEXPECTED;
    }
    HRESULT Register() const {
        auto fn = proc<LPFNREGISTERSERVER>("DllRegisterServer");
        return fn ? fn() : E_UNEXPECTED;
    }
    HRESULT Unregister() const {
        auto fn = proc<LPFNREGISTERSERVER>("DllUnregisterServer");
        return fn ? fn() : E_UNEXPECTED;
    }

private:
    // Has to stay declared before m_module: members are initialised in declaration order, and the
    // load reads this path.
    std::wstring m_path;
    HMODULE m_module;
};

// ---------------------------------------------------------------- registry
class Key {
public:
    Key() = default;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    ~Key() {
        if (m_key) RegCloseKey(m_key);
    }
    // Meant for one open per object, because a second one would overwrite the handle that the
    // destructor closes.
    HKEY* put() { return &m_key; }
    HKEY get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

// view is added to the access rights, so KEY_WOW64_64KEY or KEY_WOW64_32KEY picks the registry
// view; 0 leaves the default.
inline bool KeyExists(HKEY root, const std::wstring& path, REGSAM view = 0) {
    Key k;
    return RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, k.put()) == ERROR_SUCCESS;
}

// A REG_SZ value; nullopt when the key or value is missing or not text.
inline std::optional<std::wstring> Text(HKEY root, const std::wstring& path, const wchar_t* name = nullptr,
                                        REGSAM view = 0) {
    Key k;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, k.put()) != ERROR_SUCCESS) return std::nullopt;
    std::vector<wchar_t> buffer(4096, L'\0');
    // One character of the buffer is kept from the query, so a value stored without its terminator
    // still ends at a NUL.
    DWORD type = 0, size = DWORD((buffer.size() - 1) * sizeof(wchar_t));
    if (RegQueryValueExW(k.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return std::nullopt;
    return std::wstring(buffer.data());
}

inline std::optional<DWORD> Dword(HKEY root, const std::wstring& path, const wchar_t* name) {
    Key k;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, k.put()) != ERROR_SUCCESS) return std::nullopt;
    // size goes in as the room available, four bytes; a longer value makes the query fail and the
    // answer is nullopt.
    DWORD type = 0, value = 0, size = sizeof value;
    if (RegQueryValueExW(k.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
        return std::nullopt;
    return value;
}

inline std::vector<std::wstring> Subkeys(HKEY root, const std::wstring& path) {
    std::vector<std::wstring> names;
    Key k;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, k.put()) != ERROR_SUCCESS) return names;
    // Any failure ends the walk, the normal one being that no subkey has this index. length is set
    // afresh in each turn because the call overwrites it with the length of the name, without the
    // NUL.
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD length = 256;
        if (RegEnumKeyExW(k.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, length);
    }
    return names;
}

// Writes a value of any type (data as given, cb bytes), creating the key.
inline void SetRaw(HKEY root, const std::wstring& path, const wchar_t* name, DWORD type, const void* data, DWORD cb,
                   REGSAM view = 0) {
    Key k;
    // A failed ASSERT leaves this helper and not the calling test, which goes on with the failure
    // recorded.
    ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS | view, nullptr,
                              k.put(), nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(k.get(), name, 0, type, static_cast<const BYTE*>(data), cb), ERROR_SUCCESS);
}

inline void SetText(HKEY root, const std::wstring& path, const wchar_t* name, const std::wstring& text,
                    REGSAM view = 0) {
    // The terminator counts as part of the data: "ab" is written as 3 * sizeof(wchar_t) bytes.
    SetRaw(root, path, name, REG_SZ, text.c_str(), DWORD((text.size() + 1) * sizeof(wchar_t)), view);
}

// Removes root\parent\name with everything below it.
inline void RemoveTree(HKEY root, const std::wstring& parent, const std::wstring& name, REGSAM view = 0) {
    Key k;
    // A missing parent means there is nothing to remove, and the results of the deletions are
    // ignored too, so this also serves as clean-up before a test.
    if (RegOpenKeyExW(root, parent.c_str(), 0, KEY_ALL_ACCESS | view, k.put()) != ERROR_SUCCESS) return;
    RegDeleteTreeW(k.get(), name.c_str());
    RegDeleteKeyW(k.get(), name.c_str());
}

// ---------------------------------------------------------------- environment
// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        // Copied before setenv runs, since changing the environment may invalidate the pointer
        // that getenv returned.
        if (const char* old = std::getenv(name)) m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() {
        if (m_old)
            setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }

private:
    std::string m_name;
    // nullopt means that the variable was not set, which the destructor restores by unsetting it;
    // an empty old value is put back as empty.
    std::optional<std::string> m_old;
};

inline const wchar_t kCompatibilityKey[] = L"SOFTWARE\\Microsoft\\Internet Explorer\\ActiveX Compatibility";

}  // namespace module_test
