/*
 * Exercises the registry calls on the trees held in memory and on the text file behind them, from
 * status codes and name matching to damaged files, other processes and threads. The registry is
 * shared by the whole process, so the fixtures reload and clear it before each test.
 * PlatformRegistrySave writes changes to the file, and PlatformRegistryReload drops what is in
 * memory and reads the file again; round trips therefore call them in that order. The path of the
 * file comes from the environment, and the tests that change it put it back and reload before they
 * end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/registry.h"
#include "process.h"
#include "registry_util.h"

namespace {

using test_support::clear_registry;
using test_support::exists;
using test_support::get_sz;
using test_support::set_sz;

// Asks for the path at each call and keeps no copy, because some tests change the environment that
// decides it.
std::string registry_file() {
    char path[4096];
    PlatformRegistryFilePath(path, sizeof path);
    return path;
}

// Uses EXPECT because ASSERT needs a function that returns void. On failure the test is marked as
// failed and the caller gets a null handle.
HKEY create(HKEY root, LPCWSTR path, REGSAM sam = KEY_ALL_ACCESS) {
    HKEY k = nullptr;
    EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, sam, nullptr, &k, nullptr), ERROR_SUCCESS) << path;
    return k;
}

// Creates nothing, so a missing key fails the test. Checks for an absent key go through exists or
// call RegOpenKeyExW directly.
HKEY open(HKEY root, LPCWSTR path, REGSAM sam) {
    HKEY k = nullptr;
    EXPECT_EQ(RegOpenKeyExW(root, path, 0, sam, &k), ERROR_SUCCESS) << path;
    return k;
}

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reloading comes first so that the clearing works on what the file holds. In the other
        // order the reload could bring the saved keys back.
        PlatformRegistryReload();
        clear_registry();
    }
};

// ---------------------------------------------------------------- status codes
// A small tree (HKCU\T with value "v" and subkey A\B) and handles of several access kinds.
struct Tree {
    HKEY all = nullptr, read = nullptr, write_only = nullptr, query_only = nullptr, closed = nullptr, volatile_key = nullptr;
    BYTE buf[64];
    DWORD cb = 0, type = 0;
    wchar_t name[64];
    DWORD cch = 0;
};

struct StatusCase {
    const char* what;
    LSTATUS expected;
    // Returns the status to compare. Rows that also check an output turn a wrong one into
    // LSTATUS(-1), which no row expects, so a right status with a wrong size or type still fails.
    std::function<LSTATUS(Tree&)> run;
};

class RegistryStatus : public ::testing::TestWithParam<StatusCase> {
protected:
    void SetUp() override {
        PlatformRegistryReload();
        clear_registry();
        t.all = create(HKEY_CURRENT_USER, L"T");
        ASSERT_EQ(set_sz(t.all, L"v", L"text"), ERROR_SUCCESS);
        // Leaves T with one value and one direct subkey, A. Index 1 is therefore the first past
        // the end in both enumerations, and A, having a subkey itself, cannot be removed by a
        // plain delete.
        RegCloseKey(create(HKEY_CURRENT_USER, L"T\\A\\B"));
        // These handles all lead to the same key and differ only in their rights, so a denial
        // comes from the handle and not from the key.
        t.read = open(HKEY_CURRENT_USER, L"T", KEY_READ);
        t.write_only = open(HKEY_CURRENT_USER, L"T", KEY_WRITE);
        t.query_only = open(HKEY_CURRENT_USER, L"T", KEY_QUERY_VALUE);
        t.closed = open(HKEY_CURRENT_USER, L"T", KEY_READ);
        // The handle value is kept after closing, for the rows that use a closed key or close it a
        // second time.
        RegCloseKey(t.closed);
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Vol", 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                  &t.volatile_key, nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override {
        // t.closed is missing here because SetUp has closed it already.
        for (HKEY k : {t.all, t.read, t.write_only, t.query_only, t.volatile_key}) RegCloseKey(k);
    }
    Tree t;
};

// The tree is built again for every row, so a row may delete or change keys without affecting the
// ones after it.
TEST_P(RegistryStatus, Answers) {
    const StatusCase& c = GetParam();
    EXPECT_EQ(c.run(t), c.expected) << c.what;
}

const StatusCase kStatusCases[] = {
    {"open a missing key", ERROR_FILE_NOT_FOUND,
     [](Tree&) { HKEY k; return RegOpenKeyExW(HKEY_CURRENT_USER, L"T\\Missing", 0, KEY_READ, &k); }},
    {"open a missing key below a missing key", ERROR_FILE_NOT_FOUND,
     [](Tree&) { HKEY k; return RegOpenKeyExW(HKEY_CURRENT_USER, L"No\\Such\\Key", 0, KEY_READ, &k); }},
    {"query a missing value", ERROR_FILE_NOT_FOUND,
     [](Tree& t) { return RegQueryValueExW(t.read, L"nope", nullptr, nullptr, nullptr, nullptr); }},
    {"query the default value that was never set", ERROR_FILE_NOT_FOUND,
     [](Tree& t) { return RegQueryValueExW(t.read, nullptr, nullptr, nullptr, nullptr, nullptr); }},
    {"query a value into a buffer too small", ERROR_MORE_DATA,
     [](Tree& t) {
         // "text" with its NUL takes 5 wide characters, 20 bytes with a 4-byte wchar_t, so 3 bytes
         // cannot hold it. The call must still report the needed size and the type. Asking for V
         // when the value is named v also checks that case is ignored.
         t.cb = 3;
         LSTATUS s = RegQueryValueExW(t.read, L"V", nullptr, &t.type, t.buf, &t.cb);
         return s == ERROR_MORE_DATA && t.cb == 5 * sizeof(wchar_t) && t.type == REG_SZ ? s : LSTATUS(-1);
     }},
    {"query the size only", ERROR_SUCCESS,
     [](Tree& t) {
         // No buffer but a place for the size is a plain question for the size, and so succeeds
         // instead of reporting ERROR_MORE_DATA.
         LSTATUS s = RegQueryValueExW(t.read, L"v", nullptr, nullptr, nullptr, &t.cb);
         return t.cb == 5 * sizeof(wchar_t) ? s : LSTATUS(-1);
     }},
    {"query into a buffer without its size", ERROR_INVALID_PARAMETER,
     [](Tree& t) { return RegQueryValueExW(t.read, L"v", nullptr, nullptr, t.buf, nullptr); }},
    {"enumerate past the last subkey", ERROR_NO_MORE_ITEMS,
     [](Tree& t) { t.cch = 64; return RegEnumKeyExW(t.read, 1, t.name, &t.cch, nullptr, nullptr, nullptr, nullptr); }},
    {"enumerate past the last value", ERROR_NO_MORE_ITEMS,
     [](Tree& t) { t.cch = 64; return RegEnumValueW(t.read, 1, t.name, &t.cch, nullptr, nullptr, nullptr, nullptr); }},
    {"enumerate a subkey into a name buffer too small", ERROR_MORE_DATA,
     [](Tree& t) {
         // The name A needs 2 characters with its NUL. On this failure the count comes back with
         // the NUL included, whereas after a success it leaves the NUL out.
         t.cch = 1;
         LSTATUS s = RegEnumKeyExW(t.read, 0, t.name, &t.cch, nullptr, nullptr, nullptr, nullptr);
         return t.cch == 2 ? s : LSTATUS(-1);
     }},
    {"use a closed key", ERROR_INVALID_HANDLE,
     [](Tree& t) { return RegQueryValueExW(t.closed, L"v", nullptr, nullptr, nullptr, nullptr); }},
    {"close a key twice", ERROR_INVALID_HANDLE, [](Tree& t) { return RegCloseKey(t.closed); }},
    {"use a made-up key", ERROR_INVALID_HANDLE,
     [](Tree&) { return RegSetValueExW(reinterpret_cast<HKEY>(uintptr_t(0x1234)), L"x", 0, REG_NONE, nullptr, 0); }},
    {"set a value through a read-only key", ERROR_ACCESS_DENIED,
     [](Tree& t) { return set_sz(t.read, L"w", L"x"); }},
    {"delete a value through a read-only key", ERROR_ACCESS_DENIED,
     [](Tree& t) { return RegDeleteValueW(t.read, L"v"); }},
    {"create a subkey through a read-only key", ERROR_ACCESS_DENIED,
     [](Tree& t) { HKEY k; return RegCreateKeyExW(t.read, L"New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr); }},
    {"open an existing subkey through RegCreateKeyExW on a read-only key", ERROR_SUCCESS,
     [](Tree& t) {
         HKEY k = nullptr;
         DWORD disposition = 0;
         // A exists already, here asked for as "a", so nothing has to be created and the right to
         // read is enough. The disposition confirms that the key was opened and not made.
         LSTATUS s = RegCreateKeyExW(t.read, L"a", 0, nullptr, 0, KEY_READ, nullptr, &k, &disposition);
         RegCloseKey(k);
         return disposition == REG_OPENED_EXISTING_KEY ? s : LSTATUS(-1);
     }},
    {"query through a write-only key", ERROR_ACCESS_DENIED,
     [](Tree& t) { return RegQueryValueExW(t.write_only, L"v", nullptr, nullptr, nullptr, nullptr); }},
    {"enumerate through a key opened for queries only", ERROR_ACCESS_DENIED,
     [](Tree& t) { t.cch = 64; return RegEnumKeyExW(t.query_only, 0, t.name, &t.cch, nullptr, nullptr, nullptr, nullptr); }},
    {"empty a tree through a read-only key", ERROR_ACCESS_DENIED,
     [](Tree& t) { return RegDeleteTreeW(t.read, nullptr); }},
    {"delete a key that has subkeys", ERROR_ACCESS_DENIED,
     [](Tree&) { return RegDeleteKeyW(HKEY_CURRENT_USER, L"T\\A"); }},
    {"delete a hive", ERROR_ACCESS_DENIED, [](Tree&) { return RegDeleteKeyW(HKEY_CURRENT_USER, L""); }},
    {"delete a missing key", ERROR_FILE_NOT_FOUND, [](Tree&) { return RegDeleteKeyW(HKEY_CURRENT_USER, L"T\\Z"); }},
    {"delete a missing tree", ERROR_FILE_NOT_FOUND, [](Tree&) { return RegDeleteTreeW(HKEY_CURRENT_USER, L"T\\Z"); }},
    {"delete a missing value", ERROR_FILE_NOT_FOUND, [](Tree& t) { return RegDeleteValueW(t.all, L"zz"); }},
    {"use a key after it was deleted", ERROR_KEY_DELETED,
     [](Tree& t) {
         // The handle is opened before the key is deleted. It remains a known handle that can be
         // closed, so the write answers ERROR_KEY_DELETED and not ERROR_INVALID_HANDLE.
         HKEY b = open(HKEY_CURRENT_USER, L"T\\A\\B", KEY_ALL_ACCESS);
         RegDeleteKeyW(t.all, L"A\\B");
         LSTATUS s = set_sz(b, L"x", L"y");
         RegCloseKey(b);
         return s;
     }},
    {"ask for both views at once", ERROR_INVALID_PARAMETER,
     [](Tree&) { HKEY k; return RegOpenKeyExW(HKEY_CURRENT_USER, L"T", 0, KEY_READ | KEY_WOW64_RES, &k); }},
    {"open without a place for the key", ERROR_INVALID_PARAMETER,
     [](Tree&) { return RegOpenKeyExW(HKEY_CURRENT_USER, L"T", 0, KEY_READ, nullptr); }},
    {"create with a name of 256 characters", ERROR_INVALID_PARAMETER,
     [](Tree&) {
         HKEY k;
         // A single key name may have at most 255 characters, so this one is just one too long.
         std::wstring name(256, L'x');
         return RegCreateKeyExW(HKEY_CURRENT_USER, name.c_str(), 0, nullptr, 0, KEY_READ, nullptr, &k, nullptr);
     }},
    {"create a lasting key below a volatile one", ERROR_CHILD_MUST_BE_VOLATILE,
     [](Tree& t) { HKEY k; return RegCreateKeyExW(t.volatile_key, L"x", 0, nullptr, 0, KEY_READ, nullptr, &k, nullptr); }},
    {"set data from nowhere", ERROR_INVALID_PARAMETER,
     [](Tree& t) { return RegSetValueExW(t.all, L"x", 0, REG_BINARY, nullptr, 4); }},
};

// Each row becomes a test of its own, numbered by its position from 0. Inserting a row shifts the
// numbers of those after it; the text in what identifies a failed row either way.
INSTANTIATE_TEST_SUITE_P(Cases, RegistryStatus, ::testing::ValuesIn(kStatusCases));

// ---------------------------------------------------------------- names, views, enumeration
TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirSpelling) {
    // The path contains a Latin-1 and a Cyrillic capital, so the lookups below succeed only if
    // case is folded beyond ASCII.
    HKEY k = create(HKEY_CURRENT_USER, L"Software\\\u00c4rger\\\u0416uk");
    ASSERT_EQ(set_sz(k, L"ThreadingModel", L"Both"), ERROR_SUCCESS);
    RegCloseKey(k);
    EXPECT_EQ(get_sz(HKEY_CURRENT_USER, L"SOFTWARE\\\u00e4RGER\\\u0436UK", L"threadingmodel"), L"Both");
    // A value set again under another spelling replaces the first and keeps its name.
    HKEY again = open(HKEY_CURRENT_USER, L"software\\\u00e4rger\\\u0436uk", KEY_ALL_ACCESS);
    ASSERT_EQ(set_sz(again, L"THREADINGMODEL", L"Apartment"), ERROR_SUCCESS);
    wchar_t name[64];
    DWORD cch = 64;
    ASSERT_EQ(RegEnumValueW(again, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, L"ThreadingModel");
    // A second value here would mean that the other spelling had been added beside the first
    // instead of replacing its data.
    EXPECT_EQ(RegEnumValueW(again, 1, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    RegCloseKey(again);
    HKEY sw = open(HKEY_CURRENT_USER, L"software", KEY_READ);
    cch = 64;
    ASSERT_EQ(RegEnumKeyExW(sw, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, L"\u00c4rger");
    EXPECT_EQ(cch, 5u);
    RegCloseKey(sw);
}

TEST_F(RegistryTest, SubkeysEnumerateInUpperCaseOrder) {
    for (LPCWSTR name : {L"beta", L"Alpha", L"_x", L"GAMMA", L"a1"}) RegCloseKey(create(HKEY_LOCAL_MACHINE, (std::wstring(L"E\\") + name).c_str()));
    HKEY e = open(HKEY_LOCAL_MACHINE, L"E", KEY_READ);
    std::vector<std::wstring> seen;
    wchar_t name[64];
    for (DWORD i = 0;; ++i) {
        // Set again on each pass because the call overwrites it with the length of the name. After
        // "a1" it would hold 2, too little for "Alpha".
        DWORD cch = 64;
        LSTATUS s = RegEnumKeyExW(e, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
        if (s == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(s, ERROR_SUCCESS);
        seen.push_back(name);
    }
    // In upper case the underscore, 0x5F, comes after Z, 0x5A, so _x is last; in lower case it
    // would come before a, 0x61, and be first. A1 comes before ALPHA because the digit 1 sorts
    // before L.
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"a1", L"Alpha", L"beta", L"GAMMA", L"_x"}));
    DWORD subkeys = 0, values = 0, longest = 0;
    ASSERT_EQ(RegQueryInfoKeyW(e, nullptr, nullptr, nullptr, &subkeys, &longest, nullptr, &values, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subkeys, 5u);
    // Counted in characters without the NUL: Alpha and GAMMA have five each.
    EXPECT_EQ(longest, 5u);
    EXPECT_EQ(values, 0u);
    RegCloseKey(e);
}

TEST_F(RegistryTest, ViewsAreSeparateTreesExceptForTheCurrentUser) {
    HKEY k32 = create(HKEY_CLASSES_ROOT, L"CLSID\\{X}", KEY_ALL_ACCESS | KEY_WOW64_32KEY);
    // Opening below a 32-bit key stays in the 32-bit tree.
    RegCloseKey(create(k32, L"InprocServer32"));
    RegCloseKey(k32);
    EXPECT_TRUE(exists(HKEY_CLASSES_ROOT, L"CLSID\\{X}\\InprocServer32", KEY_READ | KEY_WOW64_32KEY));
    // The key is hidden both from a call without a view flag and from one that asks for the 64-bit
    // view, so no flag means the 64-bit tree.
    EXPECT_FALSE(exists(HKEY_CLASSES_ROOT, L"CLSID\\{X}", KEY_READ));
    EXPECT_FALSE(exists(HKEY_CLASSES_ROOT, L"CLSID\\{X}", KEY_READ | KEY_WOW64_64KEY));
    RegCloseKey(create(HKEY_LOCAL_MACHINE, L"Only64"));
    EXPECT_FALSE(exists(HKEY_LOCAL_MACHINE, L"Only64", KEY_READ | KEY_WOW64_32KEY));
    // The current user has one tree for both views: made with the 32-bit flag, the key is found
    // without it.
    RegCloseKey(create(HKEY_CURRENT_USER, L"Shared", KEY_ALL_ACCESS | KEY_WOW64_32KEY));
    EXPECT_TRUE(exists(HKEY_CURRENT_USER, L"Shared"));
    // The wrong view is tried while the key still exists in the other one. After the deletion
    // below, "not found" would say nothing about the views.
    EXPECT_EQ(RegDeleteKeyExW(HKEY_CLASSES_ROOT, L"CLSID\\{X}\\InprocServer32", KEY_WOW64_64KEY, 0), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyExW(HKEY_CLASSES_ROOT, L"CLSID\\{X}\\InprocServer32", KEY_WOW64_32KEY, 0), ERROR_SUCCESS);
}

TEST_F(RegistryTest, DeleteTreeEmptiesOrRemoves) {
    HKEY top = create(HKEY_CURRENT_USER, L"Top");
    set_sz(top, L"keep?", L"no");
    // Kept open across the deletion of the tree above it, to see what becomes of a handle to a key
    // deep inside.
    HKEY deep = create(HKEY_CURRENT_USER, L"Top\\A\\B\\C");
    RegCloseKey(create(HKEY_CURRENT_USER, L"Top\\D"));
    // Without a subkey name the key is emptied: its values and everything below it go, but Top
    // itself stays. With a name, as for top\e further down, the named key is removed too.
    ASSERT_EQ(RegDeleteTreeW(top, nullptr), ERROR_SUCCESS);
    EXPECT_TRUE(exists(HKEY_CURRENT_USER, L"Top"));
    EXPECT_FALSE(exists(HKEY_CURRENT_USER, L"Top\\A"));
    EXPECT_FALSE(exists(HKEY_CURRENT_USER, L"Top\\D"));
    EXPECT_EQ(get_sz(HKEY_CURRENT_USER, L"Top", L"keep?"), L"<no value>");
    EXPECT_EQ(set_sz(deep, L"x", L"y"), ERROR_KEY_DELETED);
    // The key is gone, yet its handle still has to be closed, and closing it succeeds.
    EXPECT_EQ(RegCloseKey(deep), ERROR_SUCCESS);
    RegCloseKey(create(HKEY_CURRENT_USER, L"Top\\E\\F"));
    ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, L"top\\e"), ERROR_SUCCESS);
    EXPECT_FALSE(exists(HKEY_CURRENT_USER, L"Top\\E"));
    // A key deleted and made again is a new key: the old handle stays dead.
    HKEY g = create(HKEY_CURRENT_USER, L"Top\\G");
    ASSERT_EQ(RegDeleteKeyW(top, L"G"), ERROR_SUCCESS);
    RegCloseKey(create(HKEY_CURRENT_USER, L"Top\\G"));
    EXPECT_EQ(set_sz(g, L"x", L"y"), ERROR_KEY_DELETED);
    RegCloseKey(g);
    RegCloseKey(top);
}

// ---------------------------------------------------------------- values and the file
struct ValueCase {
    const wchar_t* name;
    DWORD type;
    std::vector<BYTE> data;
};

// Copies the characters as they lie in memory and adds no NUL; a caller that wants one puts it
// into the string. The check for an empty string keeps memcpy from being called with the possibly
// null pointer of an empty vector.
std::vector<BYTE> wide_bytes(const std::wstring& s) {
    std::vector<BYTE> b(s.size() * sizeof(wchar_t));
    if (!s.empty()) std::memcpy(b.data(), s.data(), b.size());
    return b;
}

std::vector<ValueCase> value_cases() {
    // Collects characters that are awkward in a text file: the quotes and backslashes of its own
    // syntax, line ends, a tab, embedded NULs, control characters and a character beyond U+FFFF.
    std::wstring odd = L"quote\" back\\slash\nnew\tline\rcr";
    // Appended on its own because a literal added with += ends at its first NUL.
    odd += wchar_t(0);
    odd += L"after-nul \u00e9\u20ac\U0001F600";
    odd += wchar_t(0xD800);  // a lone surrogate
    // Far above U+10FFFF, the last Unicode code point, so this value has no ordinary text
    // encoding, and yet it must come back unchanged.
    odd += wchar_t(0x7FFFFFFF);
    odd += wchar_t(1);
    odd += wchar_t(0x7F);
    odd += wchar_t(0);
    // The highest value a DWORD can hold. The damaged files below contain 4294967296, one more,
    // which must be refused.
    uint32_t dw = 0xFFFFFFFF;
    uint64_t qw = 0x0123456789ABCDEFull;
    std::vector<BYTE> dword(4), qword(8);
    std::memcpy(dword.data(), &dw, 4);
    std::memcpy(qword.data(), &qw, 8);
    // Some rows do not fit their type: a REG_DWORD of 2 bytes, a REG_SZ of 3, and a type number
    // with no known meaning. Their bytes must come back unaltered, not padded or cut. In the multi
    // row the explicit length 6 keeps the inner NUL and both closing ones.
    return {
        {L"", REG_SZ, wide_bytes(std::wstring(L"default") + wchar_t(0))},
        {L"odd \"name\"\\", REG_SZ, wide_bytes(odd)},
        {L"expand", REG_EXPAND_SZ, wide_bytes(std::wstring(L"%HOME%/x") + wchar_t(0))},
        {L"multi", REG_MULTI_SZ, wide_bytes(std::wstring(L"a\0bc\0\0", 6))},
        {L"dword", REG_DWORD, dword},
        {L"qword", REG_QWORD, qword},
        {L"short dword", REG_DWORD, {1, 2}},
        {L"binary", REG_BINARY, {0, 0xFF, 0x10, 0x7F, '"', '\\', '\n'}},
        {L"empty binary", REG_BINARY, {}},
        {L"none", REG_NONE, {}},
        {L"text of odd length", REG_SZ, {'a', 0, 0}},
        {L"unknown type", 0x12345678, {9, 8, 7}},
    };
}

// Returns void so that it can use ASSERT, but a failure then leaves only this function and the
// calling test goes on.
void expect_values(HKEY root, LPCWSTR path, const std::vector<ValueCase>& cases) {
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyExW(root, path, 0, KEY_READ, &k), ERROR_SUCCESS);
    for (const ValueCase& c : cases) {
        std::vector<BYTE> got(1024);
        DWORD cb = DWORD(got.size()), type = 0;
        ASSERT_EQ(RegQueryValueExW(k, c.name, nullptr, &type, got.data(), &cb), ERROR_SUCCESS) << "value " << ::testing::PrintToString(std::wstring(c.name));
        // Cut to the size the call reported, so the comparison below covers the length as well as
        // the bytes. The empty values must come back with size 0.
        got.resize(cb);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(got, c.data) << "value " << ::testing::PrintToString(std::wstring(c.name));
    }
    RegCloseKey(k);
}

TEST_F(RegistryTest, EveryKindOfValueSurvivesTheFile) {
    auto cases = value_cases();
    HKEY k = create(HKEY_LOCAL_MACHINE, L"Values\\\u00fcber \"quoted\" key", KEY_ALL_ACCESS | KEY_WOW64_32KEY);
    for (const ValueCase& c : cases) ASSERT_EQ(RegSetValueExW(k, c.name, 0, c.type, c.data.data(), DWORD(c.data.size())), ERROR_SUCCESS);
    RegCloseKey(k);
    // Keys without any value must be written too; otherwise this path would be missing after the
    // reload.
    RegCloseKey(create(HKEY_CLASSES_ROOT, L"Empty\\Keys\\Stay"));
    ASSERT_EQ(PlatformRegistrySave(), ERROR_SUCCESS);
    ASSERT_EQ(PlatformRegistryReload(), ERROR_SUCCESS);
    // A null path gives a handle to the 32-bit root itself. expect_values opens its key without a
    // view flag and relies on keys opened below this handle staying in the 32-bit tree.
    HKEY view32 = open(HKEY_LOCAL_MACHINE, nullptr, KEY_READ | KEY_WOW64_32KEY);
    expect_values(view32, L"Values\\\u00dcBER \"QUOTED\" KEY", cases);
    RegCloseKey(view32);
    EXPECT_TRUE(exists(HKEY_CLASSES_ROOT, L"Empty\\Keys\\Stay"));
    // The values were set in the 32-bit view only, so finding the key here would mean that the
    // file had mixed up the two trees.
    EXPECT_FALSE(exists(HKEY_LOCAL_MACHINE, L"Values"));
}

TEST_F(RegistryTest, SavesOnlyWhatChangedAndNothingVolatile) {
    ASSERT_EQ(PlatformRegistrySave(), ERROR_SUCCESS);  // whatever the clearing of SetUp changed
    const std::string file = registry_file();
    // With the file gone, any later write shows up as the file appearing again.
    unlink(file.c_str());
    EXPECT_EQ(PlatformRegistrySave(), ERROR_SUCCESS);
    EXPECT_NE(access(file.c_str(), F_OK), 0) << "nothing changed, nothing written";

    HKEY vol = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Session", 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr,
                              &vol, nullptr),
              ERROR_SUCCESS);
    set_sz(vol, L"x", L"y");
    EXPECT_EQ(PlatformRegistrySave(), ERROR_SUCCESS);
    EXPECT_NE(access(file.c_str(), F_OK), 0) << "a volatile key is no change to the file";

    HKEY lasting = create(HKEY_CURRENT_USER, L"Lasting");
    set_sz(lasting, L"x", L"y");
    // Flushing one key is enough to write the file. The volatile key is still open and holds a
    // value at this moment, so its absence from the text shows that it was left out and not that
    // it was already gone.
    EXPECT_EQ(RegFlushKey(lasting), ERROR_SUCCESS);
    RegCloseKey(lasting);
    RegCloseKey(vol);
    ASSERT_EQ(access(file.c_str(), F_OK), 0);
    std::string text = test_support::read_file(file);
    EXPECT_EQ(text.find("Session"), std::string::npos);
    EXPECT_NE(text.find("Lasting"), std::string::npos);
    // No temporary file is left beside it.
    std::string dir = file.substr(0, file.rfind('/'));
    DIR* d = opendir(dir.c_str());
    ASSERT_NE(d, nullptr);
    while (dirent* e = readdir(d)) EXPECT_EQ(std::string(e->d_name).find(".tmp"), std::string::npos) << e->d_name;
    closedir(d);

    // Reloading drops what was not saved, and the volatile key with it.
    RegCloseKey(create(HKEY_CURRENT_USER, L"Unsaved"));
    PlatformRegistryReload();
    EXPECT_FALSE(exists(HKEY_CURRENT_USER, L"Unsaved"));
    EXPECT_FALSE(exists(HKEY_CURRENT_USER, L"Session"));
    EXPECT_EQ(get_sz(HKEY_CURRENT_USER, L"Lasting", L"x"), L"y");
}

TEST_F(RegistryTest, TheFileIsFoundThroughTheEnvironment) {
    // TABULON_REGISTRY has to be set when this test starts, because a std::string cannot be built
    // from the null that getenv returns for a missing variable.
    std::string saved = std::getenv("TABULON_REGISTRY");
    struct Case {
        std::string registry;
        const char* xdg;
        const char* home;
        std::string expected;
    };
    std::string dir = test_support::temp_dir();
    // The rows run from highest to lowest precedence: the named file wins over everything, then an
    // absolute XDG_DATA_HOME, then .local/share below HOME. A relative XDG_DATA_HOME counts as if
    // it were not set.
    const Case cases[] = {
        {dir + "/named/reg", "/ignored", "/ignored", dir + "/named/reg"},
        {"", "/xdg", "/home/u", "/xdg/tabulon/registry"},
        {"", "relative-xdg", "/home/u", "/home/u/.local/share/tabulon/registry"},
        {"", nullptr, "/home/u", "/home/u/.local/share/tabulon/registry"},
    };
    std::string old_xdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    std::string old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    for (const Case& c : cases) {
        // Null removes the variable, which differs from setting it to an empty text.
        auto put = [](const char* name, const char* v) { v ? setenv(name, v, 1) : unsetenv(name); };
        put("TABULON_REGISTRY", c.registry.empty() ? nullptr : c.registry.c_str());
        put("XDG_DATA_HOME", c.xdg);
        put("HOME", c.home);
        // The reload comes between changing the environment and asking for the path, as it does
        // wherever these tests switch to another file.
        PlatformRegistryReload();
        EXPECT_EQ(registry_file(), c.expected);
    }
    setenv("TABULON_REGISTRY", saved.c_str(), 1);
    // An empty old value stands for a variable that was not set, so it is removed again instead of
    // being left behind empty.
    old_xdg.empty() ? unsetenv("XDG_DATA_HOME") : setenv("XDG_DATA_HOME", old_xdg.c_str(), 1);
    setenv("HOME", old_home.c_str(), 1);
    PlatformRegistryReload();
    EXPECT_EQ(registry_file(), saved);
}

// ---------------------------------------------------------------- damaged files
class DamagedRegistryFile : public ::testing::TestWithParam<const char*> {};

TEST_P(DamagedRegistryFile, GivesAnEmptyRegistryAndSaysSo) {
    PlatformRegistryReload();
    const std::string file = registry_file();
    {
        // The stream lives in a block of its own, so it is flushed and closed before the reload
        // reads the file.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << GetParam();
    }
    ::testing::internal::CaptureStderr();
    PlatformRegistryReload();
    // Several rows have a well-formed line for Good before the bad one. The file is dropped as a
    // whole, so not even the part read before the damage may remain.
    EXPECT_FALSE(exists(HKEY_CURRENT_USER, L"Good"));
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("damaged"), std::string::npos) << said;
    EXPECT_NE(said.find(file), std::string::npos) << said;
    // The next save keeps the damaged file aside instead of losing it.
    RegCloseKey(create(HKEY_CURRENT_USER, L"Fresh"));
    // The new key gives the save something to write; that write is what moves the damaged file
    // aside.
    ASSERT_EQ(PlatformRegistrySave(), ERROR_SUCCESS);
    EXPECT_EQ(test_support::read_file(file + ".damaged"), GetParam());
    PlatformRegistryReload();
    EXPECT_TRUE(exists(HKEY_CURRENT_USER, L"Fresh"));
    // Removed so that the next row cannot mistake this copy for its own.
    unlink((file + ".damaged").c_str());
}

// The rows break different rules of the format. 4294967296 is one more than a DWORD holds, 012 has
// an odd number of hex digits, d and D are the same name given twice, \xC3\x28 is not valid UTF-8,
// and 99999999999 does not fit a 32-bit type number.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedRegistryFile,
    ::testing::Values("garbage\n", "tabulon registry 2\nkey HKCU \"Good\"\n",
                      "tabulon registry 1\nkey HKCU \"Good\"\nkey HKXX \"a\"\n",
                      "tabulon registry 1\nkey HKCU \"Good\nvalue \"\" 1 text \"x\"\n",
                      "tabulon registry 1\nkey HKCU \"Good\"\nvalue \"\" 1 text \"bad \\q escape\"\n",
                      "tabulon registry 1\nkey HKCU \"Good\"\nvalue \"\" 1 text \"\\u{}\"\n",
                      "tabulon registry 1\nkey HKCU \"Good\"\nvalue \"\" 1 text \"\xC3\x28\"\n",
                      "tabulon registry 1\nvalue \"\" 1 text \"outside a key\"\n",
                      "tabulon registry 1\nkey HKCU \"Good\"\nvalue \"b\" 3 hex 0g\n",
                      "tabulon registry 1\nkey HKCU \"Good\"\nvalue \"b\" 3 hex 012\n",
                      "tabulon registry 1\nkey HKCU \"Good\"\nvalue \"d\" 4 dword 4294967296\n",
                      "tabulon registry 1\nkey HKCU \"Good\"\nvalue \"d\" 4 dword 1\nvalue \"D\" 4 dword 2\n",
                      "tabulon registry 1\nkey HKCU \"Good\"\nvalue \"d\" 99999999999 hex -\n",
                      "tabulon registry 1\nkey HKCU \"Good\" \"\"\n",
                      "tabulon registry 1\nkey HKCU \"Good\"\nvalue \"x\" 1 text \"a\" trailing\n",
                      "tabulon registry 1\nkey HKCU \"Good\"\nvalue \"x\" 1 text \"a\"\"b\"\n",
                      "tabulon registry 1\nkey HKCU \"Good\"\nwhat is this\n",
                      "\x7f" "ELF\x02\x01\x01\x00\x00\x00"));

// A registry path that names a directory: refused with a message, the directory left as it was.
TEST(RegistryDirectory, IsRefusedAndNothingIsRenamedOrWritten) {
    const std::string saved = std::getenv("TABULON_REGISTRY");
    const std::string dir = test_support::temp_dir() + "/registry-is-a-directory";
    // mkdir fails if the directory exists already, so one left over from an interrupted run stops
    // the test here. The last lines of the test remove it.
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0) << std::strerror(errno);
    {
        std::ofstream inside(dir + "/kept");
        inside << "untouched";
    }
    setenv("TABULON_REGISTRY", dir.c_str(), 1);
    ::testing::internal::CaptureStderr();
    PlatformRegistryReload();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(dir + " is a directory"), std::string::npos) << said;
    // The word "damaged" goes with a file that will be set aside, and a directory must stay where
    // it is.
    EXPECT_EQ(said.find("damaged"), std::string::npos) << said;
    // Usable in memory; every save refused, however often it is asked for.
    RegCloseKey(create(HKEY_CURRENT_USER, L"Fresh"));
    EXPECT_TRUE(exists(HKEY_CURRENT_USER, L"Fresh"));
    // The key created above matters: without a change there would be nothing to write, and the
    // save could succeed without touching the path.
    EXPECT_EQ(PlatformRegistrySave(), ERROR_CANTWRITE);
    EXPECT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_CANTWRITE);
    struct stat st;
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_NE(stat((dir + ".damaged").c_str(), &st), 0) << "renamed aside";
    EXPECT_EQ(test_support::read_file(dir + "/kept"), "untouched");
    // Gathers every name that begins with the 23 characters of the directory's own name. A renamed
    // copy or a temporary file with an added ending would be listed as well, so exactly one entry
    // may remain.
    std::vector<std::string> names;
    if (DIR* d = opendir(test_support::temp_dir().c_str())) {
        while (dirent* e = readdir(d))
            if (std::strncmp(e->d_name, "registry-is-a-directory", 23) == 0) names.push_back(e->d_name);
        closedir(d);
    }
    EXPECT_EQ(names, std::vector<std::string>{"registry-is-a-directory"}) << "files written beside it";

    setenv("TABULON_REGISTRY", saved.c_str(), 1);
    // Returns to the usual file and drops the key Fresh, which was never saved, before the
    // directory is taken away.
    PlatformRegistryReload();
    // rmdir removes empty directories only, so the file inside has to go first.
    unlink((dir + "/kept").c_str());
    rmdir(dir.c_str());
}

TEST_F(RegistryTest, AMissingFileIsAnEmptyRegistryWithoutComplaint) {
    unlink(registry_file().c_str());
    ::testing::internal::CaptureStderr();
    PlatformRegistryReload();
    // Any output at all fails the test: unlike a damaged file, a missing one is a normal state.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(exists(HKEY_CURRENT_USER, L"Anything"));
}

// ---------------------------------------------------------------- processes and threads
TEST_F(RegistryTest, AnotherProcessSeesWhatThisOneSavedAndTheOtherWay) {
    HKEY k = create(HKEY_CURRENT_USER, L"Shared\\From parent");
    set_sz(k, L"greeting", L"hello \"child\"");
    RegCloseKey(k);
    // The child reads the file and cannot see this process's memory, so the value must be saved
    // before the child starts.
    ASSERT_EQ(PlatformRegistrySave(), ERROR_SUCCESS);
    auto got = test_support::run({TEST_COM_CLIENT, "regget", "Shared\\From parent", "greeting"});
    EXPECT_EQ(got.status, 0) << got.output;
    EXPECT_EQ(got.output, "hello \"child\"\n");
    // The child sets a value and ends without saving explicitly: its exit saves it.
    got = test_support::run({TEST_COM_CLIENT, "regset", "Shared\\From child", "answer", "42"});
    ASSERT_EQ(got.status, 0) << got.output;
    // This process still holds the state from before the child wrote, and sees the new value only
    // after reading the file again.
    PlatformRegistryReload();
    EXPECT_EQ(get_sz(HKEY_CURRENT_USER, L"Shared\\From child", L"answer"), L"42");
    // The child must have loaded the existing keys before saving; had it written only its own,
    // this value would be lost.
    EXPECT_EQ(get_sz(HKEY_CURRENT_USER, L"Shared\\From parent", L"greeting"), L"hello \"child\"");
}

TEST_F(RegistryTest, SeveralThreadsAtOnce) {
    constexpr int kThreads = 8, kRounds = 200;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &failures] {
            // Each thread has a tree of its own, so its checks cannot be upset by the others. The
            // number t is captured by value because the loop changes it while the threads run.
            std::wstring own = L"Threads\\T" + std::to_wstring(t);
            for (int i = 0; i < kRounds; ++i) {
                HKEY k = nullptr;
                // The remainder takes the values 0 to 6 in turn, so every seven rounds use seven
                // different subkeys before the tree is deleted.
                if (RegCreateKeyExW(HKEY_CURRENT_USER, (own + L"\\" + std::to_wstring(i % 7)).c_str(), 0, nullptr, 0,
                                    KEY_ALL_ACCESS, nullptr, &k, nullptr) != ERROR_SUCCESS) {
                    ++failures;
                    continue;
                }
                DWORD v = DWORD(i);
                if (RegSetValueExW(k, L"n", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4) != ERROR_SUCCESS) ++failures;
                DWORD back = 0, cb = 4;
                if (RegQueryValueExW(k, L"n", nullptr, nullptr, reinterpret_cast<BYTE*>(&back), &cb) != ERROR_SUCCESS ||
                    back != v)
                    ++failures;
                // Everyone also works on one shared key.
                HKEY shared = nullptr;
                if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Threads\\Shared", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                    &shared, nullptr) == ERROR_SUCCESS) {
                    // The value name contains the thread number, so threads never overwrite each
                    // other here, and the data ends as the number of the last round.
                    set_sz(shared, (L"from " + std::to_wstring(t)).c_str(), std::to_wstring(i));
                    wchar_t name[32];
                    DWORD cch = 32;
                    // This thread has just set a value, so index 0 must exist. Which thread's
                    // value it is depends on timing and is not checked.
                    LSTATUS s = RegEnumValueW(shared, 0, name, &cch, nullptr, nullptr, nullptr, nullptr);
                    if (s != ERROR_SUCCESS) ++failures;
                    RegCloseKey(shared);
                } else {
                    ++failures;
                }
                // Saves in rounds 0, 50, 100 and 150, while other threads may be changing the
                // registry.
                if (i % 50 == 0 && PlatformRegistrySave() != ERROR_SUCCESS) ++failures;
                // Deletes the thread's whole tree in rounds 6, 13, 20 and so on, with k still open
                // on one of its keys. The handle is closed only afterwards, and the next round
                // creates the path again.
                if (i % 7 == 6) RegDeleteTreeW(HKEY_CURRENT_USER, own.c_str());
                RegCloseKey(k);
            }
        });
    }
    // The threads write to failures and to the shared key until they end, so the totals below are
    // meaningful only after all have been joined.
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
    HKEY shared = open(HKEY_CURRENT_USER, L"Threads\\Shared", KEY_READ);
    DWORD values = 0;
    RegQueryInfoKeyW(shared, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                     nullptr);
    // One value for each thread, "from 0" to "from 7"; a lower count would mean that a concurrent
    // write was lost.
    EXPECT_EQ(values, DWORD(kThreads));
    RegCloseKey(shared);
    ASSERT_EQ(PlatformRegistrySave(), ERROR_SUCCESS);
    PlatformRegistryReload();
    // The last round writes 199, after the threads' last save in round 150, so it is the save just
    // above that brings this value into the file.
    EXPECT_EQ(get_sz(HKEY_CURRENT_USER, L"Threads\\Shared", L"from 3"), std::to_wstring(kRounds - 1));
}

}  // namespace
