/*
 * Checks how CRegObject expands %name% replacements and what the class registration scripts write
 * to and remove from the registry. In the AtlClassScripts tests, Run builds a replacement map and
 * passes it to the module, and ReadText, KeyExists and ValueCount then read the result back from
 * HKEY_CLASSES_ROOT. The last test bypasses the module and gives CRegObject its own script tables
 * under HKEY_CURRENT_USER. Registry keys outlive a test, so SetUp deletes the class and ProgID
 * keys first, and tests that create further keys remove them.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "atl_test_objects.h"
#include "platform/registry.h"

namespace {

TEST(AtlRegistrar, Replacements) {
    CRegObject reg;
    ASSERT_EQ(reg.AddReplacement(L"ClassUUID", L"{X}"), S_OK);
    ASSERT_EQ(reg.AddReplacement(L"Empty", L""), S_OK);
    ASSERT_EQ(reg.AddReplacement(L"Twice", L"first"), S_OK);
    ASSERT_EQ(reg.AddReplacement(L"Twice", L"second"), S_OK);  // the later one counts
    // An empty name could never be used, since two percent signs in a row stand for a literal one.
    EXPECT_EQ(reg.AddReplacement(L"", L"x"), E_INVALIDARG);
    EXPECT_EQ(reg.AddReplacement(nullptr, L"x"), E_INVALIDARG);
    struct Case {
        const wchar_t* text;
        HRESULT hr;
        const wchar_t* expanded;
    };
    // The text between two percent signs is looked up as a name: in the third row ClassUUID is
    // replaced by {X} while the text on both sides stays. In the row with 50% a name is opened and
    // never closed, which is an error and not a literal sign.
    const Case cases[] = {
        {L"plain", S_OK, L"plain"},
        {L"%ClassUUID%", S_OK, L"{X}"},
        {L"CLSID\\%ClassUUID%\\x", S_OK, L"CLSID\\{X}\\x"},
        {L"a%Empty%b", S_OK, L"ab"},
        {L"%Twice%", S_OK, L"second"},
        {L"100%%", S_OK, L"100%"},
        {L"%classuuid%", E_INVALIDARG, nullptr},  // names match exactly
        {L"%Missing%", E_INVALIDARG, nullptr},
        {L"50% off", E_INVALIDARG, nullptr},  // unclosed
        {L"", S_OK, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        std::wstring out;
        EXPECT_EQ(reg.Expand(c.text, out), c.hr);
        // Rows that must fail have no expected text, so what is left in out is not checked for
        // them.
        if (c.expanded) {
            EXPECT_EQ(out, c.expanded);
        }
    }
}

// Reads a string value, or the key's default value when name is null. A missing key, a missing
// value, another type and text too long for the buffer all give nullopt, so comparing with a
// string fails in each of these cases.
std::optional<std::wstring> ReadText(HKEY root, const std::wstring& path, LPCWSTR name = nullptr) {
    HKEY hk = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &hk) != ERROR_SUCCESS) return std::nullopt;
    wchar_t buf[1024];
    DWORD bytes = sizeof buf;
    DWORD type = 0;
    LSTATUS rc = RegQueryValueExW(hk, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &bytes);
    // Closed before the result is judged, so the early return below does not leak the handle.
    RegCloseKey(hk);
    if (rc != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
    return std::wstring(buf);
}

bool KeyExists(HKEY root, const std::wstring& path) {
    HKEY hk = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &hk) != ERROR_SUCCESS) return false;
    RegCloseKey(hk);
    return true;
}

// Gives 0 for a key that cannot be opened as well as for one without values. Pair it with
// KeyExists where the key itself has to be present.
DWORD ValueCount(HKEY root, const std::wstring& path) {
    HKEY hk = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &hk) != ERROR_SUCCESS) return 0;
    DWORD values = 0;
    RegQueryInfoKeyW(hk, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(hk);
    return values;
}

// ASSERT macros need a function that returns void. A failure here leaves only this helper, and the
// calling test goes on.
void CreateKey(HKEY root, const std::wstring& path, LPCWSTR valueName = nullptr) {
    HKEY hk = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hk, nullptr), ERROR_SUCCESS);
    if (valueName) {
        const wchar_t text[] = L"stale";
        // The size is in bytes and includes the terminating null, so six characters are stored for
        // the five letters.
        RegSetValueExW(hk, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    }
    RegCloseKey(hk);
}

class AtlClassScripts : public ::testing::Test {
protected:
    static constexpr const wchar_t* kClsid = L"{55028E5D-D51D-43CC-88EC-1CFEDA123471}";
    static constexpr const wchar_t* kOther = L"{0CA83956-0890-4432-B1DA-D73E06CDE6BA}";
    static constexpr const wchar_t* kProgID = L"VireoRuvozov.Border";

    void SetUp() override {
        // The results of both deletions are ignored, because the keys are normally absent.
        RegDeleteTreeW(HKEY_CLASSES_ROOT, (std::wstring(L"CLSID\\") + kClsid).c_str());
        RegDeleteTreeW(HKEY_CLASSES_ROOT, kProgID);
        // Kept as the path that InprocServer32 must contain after registration.
        ASSERT_EQ(_pAtlModule->ModuleFileName(module), S_OK);
    }
    HRESULT Run(UINT script, BOOL reg, LPCOLESTR progID = kProgID) {
        // A row with a null name ends the map. It has no entry for the module's path, although the
        // InprocServer32 check expects one, so the module has to supply that itself.
        const _ATL_REGMAP_ENTRY map[] = {
            {L"ClassUUID", kClsid},
            {L"HelpString", L"Border Class"},
            {L"TypeLibVersion", L"13.0"},
            {L"TypeLibUUID", L"{BF40B97D-06EA-4AB1-91DE-18CB29A2B25A}"},
            {L"ProgID", progID},
            {L"viProgID", L""},
            {nullptr, nullptr},
        };
        return _pAtlModule->UpdateRegistryFromResource(script, reg, map);
    }
    // Without sub this is the class key itself; with TypeLib it is CLSID, the class id and
    // TypeLib, joined by backslashes.
    std::wstring ClassKey(const wchar_t* sub = nullptr) const {
        std::wstring k = std::wstring(L"CLSID\\") + kClsid;
        if (sub) k += std::wstring(L"\\") + sub;
        return k;
    }
    std::wstring module;
};

TEST_F(AtlClassScripts, BothScriptsWriteTheClassKey) {
    for (UINT script : {ATL_REGSCRIPT_CLASS, ATL_REGSCRIPT_CLASS_PROGID}) {
        SCOPED_TRACE(script);
        ASSERT_EQ(Run(script, TRUE), S_OK);
        EXPECT_EQ(ReadText(HKEY_CLASSES_ROOT, ClassKey()), L"Border Class");
        EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, ClassKey(L"Programmable")));
        EXPECT_EQ(ValueCount(HKEY_CLASSES_ROOT, ClassKey(L"Programmable")), 0u);
        EXPECT_EQ(ReadText(HKEY_CLASSES_ROOT, ClassKey(L"InprocServer32")), module);
        EXPECT_EQ(ReadText(HKEY_CLASSES_ROOT, ClassKey(L"InprocServer32"), L"ThreadingModel"), L"Both");
        EXPECT_EQ(ReadText(HKEY_CLASSES_ROOT, ClassKey(L"TypeLib")), L"{BF40B97D-06EA-4AB1-91DE-18CB29A2B25A}");
        EXPECT_EQ(ReadText(HKEY_CLASSES_ROOT, ClassKey(L"Version")), L"13.0");
        // Only this script may write ProgID keys. Comparing KeyExists with the flag checks that
        // they are present for one script and absent for the other.
        const bool progID = script == ATL_REGSCRIPT_CLASS_PROGID;
        EXPECT_EQ(KeyExists(HKEY_CLASSES_ROOT, ClassKey(L"ProgID")), progID);
        EXPECT_EQ(KeyExists(HKEY_CLASSES_ROOT, kProgID), progID);
        if (progID) {
            EXPECT_EQ(ReadText(HKEY_CLASSES_ROOT, ClassKey(L"ProgID")), kProgID);
            EXPECT_EQ(ReadText(HKEY_CLASSES_ROOT, kProgID), L"Border Class");
            EXPECT_EQ(ReadText(HKEY_CLASSES_ROOT, std::wstring(kProgID) + L"\\CLSID"), kClsid);
        }
        // Unregistering also clears the way for the next script, whose checks for absent ProgID
        // keys would otherwise see leftovers.
        ASSERT_EQ(Run(script, FALSE), S_OK);
        EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, ClassKey()));
        EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kProgID));
        // CLSID is the parent shared by other classes, so removing one class must leave it in
        // place.
        EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, L"CLSID"));
    }
}

TEST_F(AtlClassScripts, RegisteringAgainReplacesTheClassKey) {
    // Plants a subkey the script does not write and a value in one that it does. Both must vanish,
    // which shows that registering clears the class key first instead of merging into it.
    CreateKey(HKEY_CLASSES_ROOT, ClassKey(L"Stale"));
    CreateKey(HKEY_CLASSES_ROOT, ClassKey(L"Programmable"), L"left over");
    ASSERT_EQ(Run(ATL_REGSCRIPT_CLASS, TRUE), S_OK);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, ClassKey(L"Stale")));
    EXPECT_EQ(ValueCount(HKEY_CLASSES_ROOT, ClassKey(L"Programmable")), 0u);
    ASSERT_EQ(Run(ATL_REGSCRIPT_CLASS, TRUE), S_OK);  // twice is fine
    EXPECT_EQ(ReadText(HKEY_CLASSES_ROOT, ClassKey(L"Version")), L"13.0");
    ASSERT_EQ(Run(ATL_REGSCRIPT_CLASS, FALSE), S_OK);
}

TEST_F(AtlClassScripts, UnregisteringLeavesOtherClasses) {
    CreateKey(HKEY_CLASSES_ROOT, std::wstring(L"CLSID\\") + kOther);
    EXPECT_EQ(Run(ATL_REGSCRIPT_CLASS_PROGID, FALSE), S_OK);  // nothing registered yet
    ASSERT_EQ(Run(ATL_REGSCRIPT_CLASS_PROGID, TRUE), S_OK);
    ASSERT_EQ(Run(ATL_REGSCRIPT_CLASS_PROGID, FALSE), S_OK);
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, std::wstring(L"CLSID\\") + kOther));
    // SetUp does not delete this second class, so the test does it.
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (std::wstring(L"CLSID\\") + kOther).c_str());
}

TEST_F(AtlClassScripts, KeyNamesStayOneLevelDeep) {
    // An empty ProgID used as a key name would mean the root itself, and one with a backslash
    // would reach into another branch. This key and CLSID show that neither was touched.
    CreateKey(HKEY_CLASSES_ROOT, L"Canary");
    struct Case {
        const char* what;
        LPCOLESTR progID;
    };
    const Case cases[] = {{"empty ProgID", L""}, {"ProgID with a separator", L"CLSID\\Canary"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Unregistering is tried first because it is the direction that deletes keys; the name
        // must be refused there as well as when registering.
        EXPECT_EQ(Run(ATL_REGSCRIPT_CLASS_PROGID, FALSE, c.progID), E_INVALIDARG);
        EXPECT_EQ(Run(ATL_REGSCRIPT_CLASS_PROGID, TRUE, c.progID), E_INVALIDARG);
        EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, L"Canary"));
        EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, L"CLSID"));
    }
    EXPECT_EQ(Run(ATL_REGSCRIPT_CLASS, TRUE, L""), S_OK);  // 300 does not use the ProgID
    EXPECT_EQ(Run(ATL_REGSCRIPT_CLASS, FALSE, L""), S_OK);
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L"Canary");
}

TEST_F(AtlClassScripts, Failures) {
    EXPECT_EQ(Run(302, TRUE), ATL_E_SCRIPT_NOT_FOUND);
    // A script whose replacement is not supplied.
    EXPECT_EQ(_pAtlModule->UpdateRegistryFromResource(ATL_REGSCRIPT_CLASS, TRUE), E_INVALIDARG);
    // A failed expansion must not leave a partly written class key behind.
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, ClassKey()));
}

TEST(AtlRegistrarScript, ValuesAndOtherRoots) {
    // A REG_DWORD row carries its number in the last field and no text; a REG_SZ row carries text,
    // which is expanded, so %Who% is stored as me. The table is static because the constexpr keys
    // table stores its address.
    static constexpr _ATL_REGVALUE values[] = {
        {L"Flags", REG_DWORD, nullptr, 0x400},
        {L"Name", REG_SZ, L"%Who%", 0},
    };
    // The 2 is the number of rows in values, and the 1 in the script below is the number of keys.
    // Both must change along with their arrays.
    static constexpr _ATL_REGKEY keys[] = {{L"TabulonTestKey", 0, nullptr, values, 2, nullptr, 0}};
    const _ATL_REGSCRIPT script{900, RegRoot::CurrentUser, keys, 1};
    CRegObject reg;
    ASSERT_EQ(reg.AddReplacement(L"Who", L"me"), S_OK);
    ASSERT_EQ(reg.RegisterScript(script), S_OK);
    HKEY hk = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"TabulonTestKey", 0, KEY_READ, &hk), ERROR_SUCCESS);
    DWORD flags = 0, bytes = sizeof flags, type = 0;
    // Read directly because ReadText accepts only REG_SZ.
    EXPECT_EQ(RegQueryValueExW(hk, L"Flags", nullptr, &type, reinterpret_cast<BYTE*>(&flags), &bytes), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_DWORD));
    EXPECT_EQ(flags, 0x400u);
    RegCloseKey(hk);
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, L"TabulonTestKey", L"Name"), L"me");
    // The same script drives removal, and the key must go together with the values in it.
    ASSERT_EQ(reg.UnregisterScript(script), S_OK);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"TabulonTestKey"));
}

}  // namespace
