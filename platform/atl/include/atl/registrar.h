// Registry scripts held as data, run with textual replacements against the registry.
#pragma once

#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/registry.h"

namespace ATL {

// Key flags: NoRemove keys are kept when unregistering (only their children are visited);
// ForceRemove keys are removed with everything below them before they are written again.
inline constexpr DWORD ATL_REGKEY_NOREMOVE = 0x1;
// The two flags are separate bits, so a key may carry both: it is then emptied before registering
// and kept when unregistering.
inline constexpr DWORD ATL_REGKEY_FORCEREMOVE = 0x2;

enum class RegRoot { ClassesRoot, CurrentUser, LocalMachine };

// A named value of a key; texts may hold %NAME% replacements ("%%" is a percent sign).
struct _ATL_REGVALUE {
    LPCOLESTR szName;
    DWORD dwType;  // REG_SZ (szText) or REG_DWORD (dwValue)
    LPCOLESTR szText;
    DWORD dwValue;
};

// One key with its values and subkeys, as constant data. The loops over pValues and pChildren run
// by nValues and nChildren alone, so a count must match its array; nullptr goes with a count of 0.
struct _ATL_REGKEY {
    LPCOLESTR szName;
    DWORD dwFlags;
    LPCOLESTR szDefault;  // default value, nullptr for none
    const _ATL_REGVALUE* pValues;
    ULONG nValues;
    const _ATL_REGKEY* pChildren;
    ULONG nChildren;
};

// One root and the keys directly below it. RunScript does not read nID; it only tells scripts
// apart for the caller.
struct _ATL_REGSCRIPT {
    UINT nID;
    RegRoot root;
    const _ATL_REGKEY* pKeys;
    ULONG nKeys;
};

struct _ATL_REGMAP_ENTRY {
    LPCOLESTR szKey;
    LPCOLESTR szData;
};

// Keeps the replacements and runs scripts with them. A name is looked up when the run reaches it,
// so every name a script uses must be added before the run. The list survives a run and can serve
// several scripts.
class CRegObject {
public:
    // A second replacement for the same name replaces the first.
    HRESULT AddReplacement(LPCOLESTR key, LPCOLESTR item) noexcept {
        // Names are given without percent signs. An empty name could never be found, because
        // Expand reads "%%" as a percent sign.
        if (!key || !*key) return E_INVALIDARG;
        try {
            for (auto& r : m_replacements)
                if (r.first == key) {
                    // A null item becomes empty text: the name then expands to nothing, while a
                    // name that was never added makes Expand fail.
                    r.second = item ? item : L"";
                    return S_OK;
                }
            m_replacements.emplace_back(key, item ? item : L"");
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }
    HRESULT ClearReplacements() noexcept {
        m_replacements.clear();
        return S_OK;
    }

    HRESULT RegisterScript(const _ATL_REGSCRIPT& script) noexcept { return RunScript(script, TRUE); }
    HRESULT UnregisterScript(const _ATL_REGSCRIPT& script) noexcept { return RunScript(script, FALSE); }

    // Keys are handled in script order in both directions, and the first failure ends the run.
    // What was written or removed before it stays that way.
    HRESULT RunScript(const _ATL_REGSCRIPT& script, BOOL bRegister) noexcept {
        // Expanding texts allocates strings. An exception must not leave a noexcept method, as
        // that would end the process, so lack of memory becomes an HRESULT.
        try {
            HKEY root = RootKey(script.root);
            for (ULONG i = 0; i < script.nKeys; ++i) {
                HRESULT hr = bRegister ? RegisterKey(root, script.pKeys[i]) : UnregisterKey(root, script.pKeys[i]);
                if (FAILED(hr)) return hr;
            }
            return S_OK;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

    // Replaces every %NAME% of text; a name without a replacement fails with E_INVALIDARG.
    HRESULT Expand(LPCOLESTR text, std::wstring& out) const {
        // Callers reuse one string for several texts, so the old content goes first. A null text
        // yields an empty string and S_OK.
        out.clear();
        if (!text) return S_OK;
        for (const OLECHAR* p = text; *p; ++p) {
            if (*p != L'%') {
                out += *p;
                continue;
            }
            const OLECHAR* end = std::wcschr(p + 1, L'%');
            // A percent sign without a partner fails the whole text; out may then hold the part
            // before it, which callers must not use.
            if (!end) return E_INVALIDARG;
            // With ProgID replaced by A.B, "100%% %ProgID%" gives "100% A.B": the first pair has
            // nothing between its signs, the second encloses a name.
            if (end == p + 1) {
                out += L'%';
            } else {
                const std::wstring name(p + 1, end);
                const std::wstring* value = Find(name);
                if (!value) return E_INVALIDARG;
                // The value is appended as it is and not scanned again, so a percent sign inside a
                // module path stays a plain character.
                out += *value;
            }
            // p now stands on the closing sign, and the loop's increment moves past it. Otherwise
            // that sign would open another name.
            p = end;
        }
        return S_OK;
    }

private:
    // ClassesRoot leaves the switch for the final return, which also catches a value outside the
    // enumeration.
    static HKEY RootKey(RegRoot r) {
        switch (r) {
        case RegRoot::CurrentUser: return HKEY_CURRENT_USER;
        case RegRoot::LocalMachine: return HKEY_LOCAL_MACHINE;
        case RegRoot::ClassesRoot: break;
        }
        return HKEY_CLASSES_ROOT;
    }
    // Called with failed statuses only; for example status 5 becomes 0x80070005.
    static HRESULT FromStatus(LSTATUS rc) { return HRESULT_FROM_WIN32(uint32_t(rc)); }
    static bool IsMissing(LSTATUS rc) { return rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND; }

    // The result points into m_replacements and is good only until the list changes. Names are
    // compared with case.
    const std::wstring* Find(const std::wstring& name) const {
        for (const auto& r : m_replacements)
            if (r.first == name) return &r.second;
        return nullptr;
    }

    // A key name is one level below its parent: an empty name would address the parent itself
    // and a separator another key, so that writing or removing there would hit the wrong key.
    HRESULT KeyName(const _ATL_REGKEY& key, std::wstring& name) const {
        // The check follows the expansion because a replacement can bring in the separator:
        // "%ProgID%" looks harmless, but with the value A\B it is refused.
        HRESULT hr = Expand(key.szName, name);
        if (FAILED(hr)) return hr;
        return (name.empty() || name.find(L'\\') != std::wstring::npos) ? E_INVALIDARG : S_OK;
    }

    // The size is in bytes and includes the terminator, so "Both" counts as five characters. A
    // null valueName writes the key's default value.
    static HRESULT SetText(HKEY hk, LPCOLESTR valueName, const std::wstring& text) {
        const DWORD bytes = DWORD((text.size() + 1) * sizeof(OLECHAR));
        LSTATUS rc = RegSetValueExW(hk, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), bytes);
        return rc == ERROR_SUCCESS ? S_OK : FromStatus(rc);
    }

    // The second call takes the key itself if the first left it standing. The statuses are not
    // reported: a first registration finds no key here, and RegisterKey goes on to create it
    // either way.
    static void RemoveTree(HKEY parent, const std::wstring& name) {
        RegDeleteTreeW(parent, name.c_str());
        RegDeleteKeyW(parent, name.c_str());
    }

    // Opens or creates the key, then lets WriteKey fill it. WriteKey calls back here for each
    // child, so a parent's handle stays open while its children are written.
    HRESULT RegisterKey(HKEY parent, const _ATL_REGKEY& key) const {
        std::wstring name;
        HRESULT hr = KeyName(key, name);
        if (FAILED(hr)) return hr;
        // This must precede the creation; afterwards it would delete the key that hk refers to.
        if (key.dwFlags & ATL_REGKEY_FORCEREMOVE) RemoveTree(parent, name);
        HKEY hk = nullptr;
        LSTATUS rc = RegCreateKeyExW(parent, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                     nullptr, &hk, nullptr);
        if (rc != ERROR_SUCCESS) return FromStatus(rc);
        hr = WriteKey(hk, key);
        RegCloseKey(hk);
        return hr;
    }

    HRESULT WriteKey(HKEY hk, const _ATL_REGKEY& key) const {
        std::wstring text;
        HRESULT hr = S_OK;
        // Null leaves an existing default value alone, while an empty text overwrites it with an
        // empty string.
        if (key.szDefault) {
            if (FAILED(hr = Expand(key.szDefault, text))) return hr;
            if (FAILED(hr = SetText(hk, nullptr, text))) return hr;
        }
        for (ULONG i = 0; i < key.nValues; ++i) {
            const _ATL_REGVALUE& v = key.pValues[i];
            // Any type other than REG_DWORD is written as REG_SZ. Only texts are expanded; value
            // names are taken literally.
            if (v.dwType == REG_DWORD) {
                LSTATUS rc = RegSetValueExW(hk, v.szName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v.dwValue),
                                            sizeof v.dwValue);
                if (rc != ERROR_SUCCESS) return FromStatus(rc);
            } else {
                if (FAILED(hr = Expand(v.szText, text))) return hr;
                if (FAILED(hr = SetText(hk, v.szName, text))) return hr;
            }
        }
        for (ULONG i = 0; i < key.nChildren; ++i)
            if (FAILED(hr = RegisterKey(hk, key.pChildren[i]))) return hr;
        return S_OK;
    }

    // A key without NoRemove goes with everything below it, whether the script lists it or not.
    // Missing keys count as removed, so unregistering twice succeeds.
    HRESULT UnregisterKey(HKEY parent, const _ATL_REGKEY& key) const {
        std::wstring name;
        HRESULT hr = KeyName(key, name);
        if (FAILED(hr)) return hr;
        if (!(key.dwFlags & ATL_REGKEY_NOREMOVE)) {
            LSTATUS rc = RegDeleteTreeW(parent, name.c_str());
            if (rc != ERROR_SUCCESS && !IsMissing(rc)) return FromStatus(rc);
            rc = RegDeleteKeyW(parent, name.c_str());
            if (rc != ERROR_SUCCESS && !IsMissing(rc)) return FromStatus(rc);
            return S_OK;
        }
        HKEY hk = nullptr;
        // Opened, not created, so that unregistering adds no key. If this key is missing, nothing
        // can be left below it.
        LSTATUS rc = RegOpenKeyExW(parent, name.c_str(), 0, KEY_ALL_ACCESS, &hk);
        if (IsMissing(rc)) return S_OK;
        if (rc != ERROR_SUCCESS) return FromStatus(rc);
        // hr is S_OK from KeyName at the start. A failing child ends the loop, and the handle is
        // still closed before hr is returned.
        for (ULONG i = 0; i < key.nChildren && SUCCEEDED(hr); ++i) hr = UnregisterKey(hk, key.pChildren[i]);
        RegCloseKey(hk);
        return hr;
    }

    std::vector<std::pair<std::wstring, std::wstring>> m_replacements;
};

// The two scripts of an in-process class: 300 writes the class key, 301 also its ProgID.
inline constexpr UINT ATL_REGSCRIPT_CLASS = 300;
inline constexpr UINT ATL_REGSCRIPT_CLASS_PROGID = 301;

namespace detail {
inline constexpr _ATL_REGVALUE kThreadingBoth[] = {{L"ThreadingModel", REG_SZ, L"Both", 0}};

// Both arrays below start with these entries. Their lengths are written by hand as 4 and 5 in
// kClassUUID and kClassUUIDProgID, so an entry added here needs both raised, or the last ones are
// not written.
#define ATL_DETAIL_CLASS_KEYS                                                      \
    {L"Programmable", ATL_REGKEY_FORCEREMOVE, nullptr, nullptr, 0, nullptr, 0},    \
    {L"InprocServer32", 0, L"%MODULE%", kThreadingBoth, 1, nullptr, 0},            \
    {L"TypeLib", 0, L"%TypeLibUUID%", nullptr, 0, nullptr, 0},                     \
    {L"Version", 0, L"%TypeLibVersion%", nullptr, 0, nullptr, 0}

inline constexpr _ATL_REGKEY kClassKeys[] = {ATL_DETAIL_CLASS_KEYS};
inline constexpr _ATL_REGKEY kClassKeysProgID[] = {
    ATL_DETAIL_CLASS_KEYS, {L"ProgID", 0, L"%ProgID%", nullptr, 0, nullptr, 0}};
#undef ATL_DETAIL_CLASS_KEYS

inline constexpr _ATL_REGKEY kClassUUID[] = {
    {L"%ClassUUID%", ATL_REGKEY_FORCEREMOVE, L"%HelpString%", nullptr, 0, kClassKeys, 4}};
inline constexpr _ATL_REGKEY kClassUUIDProgID[] = {
    {L"%ClassUUID%", ATL_REGKEY_FORCEREMOVE, L"%HelpString%", nullptr, 0, kClassKeysProgID, 5}};
inline constexpr _ATL_REGKEY kProgIDClsid[] = {{L"CLSID", 0, L"%ClassUUID%", nullptr, 0, nullptr, 0}};

// CLSID is shared by every registered class. Without NoRemove, unregistering one class would
// delete the keys of them all.
inline constexpr _ATL_REGKEY kScriptClass[] = {
    {L"CLSID", ATL_REGKEY_NOREMOVE, nullptr, nullptr, 0, kClassUUID, 1}};
// The class key names the ProgID and the ProgID's CLSID key names the class, so either leads to
// the other. The ProgID key has no flag: registering keeps what it already holds, unregistering
// removes it whole.
inline constexpr _ATL_REGKEY kScriptClassProgID[] = {
    {L"CLSID", ATL_REGKEY_NOREMOVE, nullptr, nullptr, 0, kClassUUIDProgID, 1},
    {L"%ProgID%", 0, L"%HelpString%", nullptr, 0, kProgIDClsid, 1}};
}  // namespace detail

inline constexpr _ATL_REGSCRIPT AtlClassScripts[] = {
    {ATL_REGSCRIPT_CLASS, RegRoot::ClassesRoot, detail::kScriptClass, 1},
    {ATL_REGSCRIPT_CLASS_PROGID, RegRoot::ClassesRoot, detail::kScriptClassProgID, 2},
};

}  // namespace ATL
