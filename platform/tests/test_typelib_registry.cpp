// Type libraries and the registry: the keys RegisterTypeLib writes and UnRegisterTypeLib removes,
// and a library found through its registry key in a module that is not loaded yet.
#include <gtest/gtest.h>

#include <string>

#include "platform/loader.h"
#include "platform/registry.h"
#include "tltest.h"
#include "typelib_test_support.h"

namespace {

constexpr GUID kModuleLibid = make_guid("6B1D6E0A-3C51-4C1E-9E5B-0D6F7A2B9D01");
constexpr GUID kCircleIid = make_guid("6B1D6E0A-3C51-4C1E-9E5B-0D6F7A2B9D10");
// These paths are relative to HKEY_CLASSES_ROOT, which every helper below opens. The ids are
// repeated as plain text, so a changed interface or library id has to be changed here and in
// TearDown as well.
const wchar_t kLib[] = L"TypeLib\\{6B1D6E0A-3C51-4C1E-9E5B-0D6F7A2B9C01}";
const wchar_t kShapeKey[] = L"Interface\\{6B1D6E0A-3C51-4C1E-9E5B-0D6F7A2B9C20}";
const wchar_t kSquareKey[] = L"Interface\\{6B1D6E0A-3C51-4C1E-9E5B-0D6F7A2B9C21}";
const wchar_t kInternalKey[] = L"Interface\\{6B1D6E0A-3C51-4C1E-9E5B-0D6F7A2B9C22}";

// Each byte becomes one wchar_t, with no UTF-8 decoding. The step through unsigned char keeps a
// byte above 0x7F at its own value; a signed char would be sign-extended into a huge one.
std::wstring widen(const char* s) {
    std::wstring out;
    while (*s) out += wchar_t(static_cast<unsigned char>(*s++));
    return out;
}

// Any failure to open counts as absence, so a key that exists but cannot be read also gives false.
bool key_exists(const std::wstring& path) {
    HKEY k = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
}

// The text of a value, or "<missing>".
std::wstring value(const std::wstring& path, const wchar_t* name = nullptr) {
    HKEY k = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return L"<missing>";
    wchar_t buf[512] = {};
    // One character is held back from the size, so the zero-filled buffer stays terminated even if
    // the stored text has no terminator. A text longer than 511 characters makes the query fail
    // and reads as "<missing>".
    DWORD size = sizeof buf - sizeof(wchar_t);
    DWORD type = 0;
    LSTATUS st = RegQueryValueExW(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(k);
    // A value of another type than REG_SZ also counts as missing. With a null name the query reads
    // the default value of the key.
    return st == ERROR_SUCCESS && type == REG_SZ ? std::wstring(buf) : std::wstring(L"<missing>");
}

// Creates the key along with missing parents and writes one text value; a null name means the
// default value. A failed ASSERT ends this function only, and the calling test runs on.
void set(const std::wstring& path, const wchar_t* name, const std::wstring& text) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    // The registry counts bytes and expects the terminator to be included, hence the one added
    // character and the factor.
    ASSERT_EQ(RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             DWORD((text.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    RegCloseKey(k);
}

// Every test starts with lib loaded before it has written a key, so the library does not need its
// registry entry to be found here. The request for 1.0 is met by the library whose keys carry
// version 1.2.
class TypeLibRegistry : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(LoadRegTypeLib(LIBID_TabulonTypeLibTest, 1, 0, 0, &lib), S_OK); }
    // The registry outlives a single test, so all keys that the tests can write are deleted here.
    // The results are ignored because a test writes only some of them or has removed them itself.
    void TearDown() override {
        lib->Release();
        RegDeleteTreeW(HKEY_CLASSES_ROOT, kLib);
        RegDeleteTreeW(HKEY_CLASSES_ROOT, L"TypeLib\\{6B1D6E0A-3C51-4C1E-9E5B-0D6F7A2B9D01}");
        for (const wchar_t* k : {kShapeKey, kSquareKey, kInternalKey}) RegDeleteTreeW(HKEY_CLASSES_ROOT, k);
        RegDeleteTreeW(HKEY_CLASSES_ROOT, L"Interface\\{6B1D6E0A-3C51-4C1E-9E5B-0D6F7A2B9D10}");
    }
    ITypeLib* lib = nullptr;
};

TEST_F(TypeLibRegistry, RegisterWritesLibraryAndInterfaceKeys) {
    ASSERT_EQ(RegisterTypeLib(lib, L"/opt/tabulon/tltest.so", L"/opt/tabulon/help"), S_OK);
    // The version key is named major.minor, and below it lies one key per locale. The locale is
    // written in hexadecimal without a prefix, so 0x409 becomes "409".
    const std::wstring ver = std::wstring(kLib) + L"\\1.2";
    struct Case {
        std::wstring path;
        const wchar_t* name;
        const wchar_t* expect;
    } cases[] = {
        {ver, nullptr, L"Tabulon Type Library Test 1.2"},
        {ver + L"\\409\\win64", nullptr, L"/opt/tabulon/tltest.so"},
        {ver + L"\\FLAGS", nullptr, L"0"},
        {ver + L"\\HELPDIR", nullptr, L"/opt/tabulon/help"},
        {kShapeKey, nullptr, L"ITlShape"},
        {std::wstring(kShapeKey) + L"\\ProxyStubClsid32", nullptr, L"{00020424-0000-0000-C000-000000000046}"},
        {std::wstring(kShapeKey) + L"\\ProxyStubClsid", nullptr, L"{00020424-0000-0000-C000-000000000046}"},
        {std::wstring(kShapeKey) + L"\\TypeLib", nullptr, L"{6B1D6E0A-3C51-4C1E-9E5B-0D6F7A2B9C01}"},
        {std::wstring(kShapeKey) + L"\\TypeLib", L"Version", L"1.2"},
        {kSquareKey, nullptr, L"ITlSquare"},
        {kInternalKey, nullptr, L"<missing>"},  // a plain interface is not registered
    };
    for (const Case& k : cases) EXPECT_EQ(value(k.path, k.name), k.expect) << testing::PrintToString(k.path);

    BSTR path = nullptr;
    // The registered version is 1.2 under locale 0x409. A query matches the same major version
    // with an equal or higher minor one: 1.0 and 1.2 succeed, 1.3 asks for too much and 2.0 has no
    // entry. Locale 0 also finds the 0x409 entry.
    struct Query {
        WORD major, minor;
        LCID lcid;
        HRESULT hr;
    } queries[] = {{1, 0, 0x409, S_OK}, {1, 2, 0x409, S_OK}, {1, 0, 0, S_OK}, {1, 3, 0x409, TYPE_E_LIBNOTREGISTERED},
                   {2, 0, 0x409, TYPE_E_LIBNOTREGISTERED}};
    for (const Query& q : queries) {
        EXPECT_EQ(QueryPathOfRegTypeLib(LIBID_TabulonTypeLibTest, q.major, q.minor, q.lcid, &path), q.hr);
        if (SUCCEEDED(q.hr)) {
            EXPECT_STREQ(path, L"/opt/tabulon/tltest.so");
        }
        SysFreeString(path);
        // The reset keeps the next round from freeing the same string again if its query fails
        // without touching path.
        path = nullptr;
    }
}

// Without a help directory the last component of the file path is cut off, along with its slash:
// "/opt/tabulon/tltest.so" gives "/opt/tabulon". The library and the file path themselves may not
// be null.
TEST_F(TypeLibRegistry, HelpDirectoryDefaultsToTheFilesDirectory) {
    ASSERT_EQ(RegisterTypeLib(lib, L"/opt/tabulon/tltest.so", nullptr), S_OK);
    EXPECT_EQ(value(std::wstring(kLib) + L"\\1.2\\HELPDIR"), L"/opt/tabulon");
    EXPECT_EQ(RegisterTypeLib(nullptr, L"/x", nullptr), E_INVALIDARG);
    EXPECT_EQ(RegisterTypeLib(lib, nullptr, nullptr), E_INVALIDARG);
}

TEST_F(TypeLibRegistry, UnregisterRemovesWhatRegisterWrote) {
    ASSERT_EQ(RegisterTypeLib(lib, L"/opt/tabulon/tltest.so", nullptr), S_OK);
    // An interface key that now belongs to another library stays.
    set(std::wstring(kSquareKey) + L"\\TypeLib", nullptr, L"{11111111-2222-3333-4444-555555555555}");
    EXPECT_EQ(UnRegisterTypeLib(LIBID_TabulonTypeLibTest, 1, 2, 0x409, SYS_WIN64), S_OK);
    // 1.2 with locale 0x409 was the one entry, so the emptied parent keys go too, up to the
    // library key itself.
    EXPECT_FALSE(key_exists(kLib));
    EXPECT_FALSE(key_exists(kShapeKey));
    EXPECT_TRUE(key_exists(kSquareKey));
    EXPECT_EQ(UnRegisterTypeLib(LIBID_TabulonTypeLibTest, 1, 2, 0x409, SYS_WIN64), TYPE_E_REGISTRYACCESS);
    // The library key is already gone here, yet the answer differs from the line before: the
    // platform argument is judged before the registry is searched.
    EXPECT_EQ(UnRegisterTypeLib(LIBID_TabulonTypeLibTest, 1, 2, 0x409, SYS_MAC), E_INVALIDARG);
}

TEST_F(TypeLibRegistry, UnregisterKeepsTheOtherLocalesAndVersions) {
    ASSERT_EQ(RegisterTypeLib(lib, L"/opt/tabulon/tltest.so", nullptr), S_OK);
    set(std::wstring(kLib) + L"\\1.2\\0\\win64", nullptr, L"/opt/tabulon/neutral.so");
    set(std::wstring(kLib) + L"\\1.0\\0\\win64", nullptr, L"/opt/tabulon/old.so");
    EXPECT_EQ(UnRegisterTypeLib(LIBID_TabulonTypeLibTest, 1, 2, 0x409, SYS_WIN64), S_OK);
    // Removal works on one locale of one version. The 409 branch goes, while the neutral branch
    // keeps the 1.2 key alive and 1.0 is not touched.
    EXPECT_FALSE(key_exists(std::wstring(kLib) + L"\\1.2\\409"));
    EXPECT_EQ(value(std::wstring(kLib) + L"\\1.2\\0\\win64"), L"/opt/tabulon/neutral.so");
    EXPECT_EQ(value(std::wstring(kLib) + L"\\1.0\\0\\win64"), L"/opt/tabulon/old.so");
}

TEST_F(TypeLibRegistry, LibraryOfAnUnloadedModuleIsFoundThroughItsKey) {
    ITypeLib* modlib = nullptr;
    // The same call is made twice, and the key written in between is what turns the failure into
    // success.
    EXPECT_EQ(LoadRegTypeLib(kModuleLibid, 1, 0, 0, &modlib), TYPE_E_LIBNOTREGISTERED);
    const std::wstring modulePath = widen(TL_TEST_MODULE_PATH);
    set(L"TypeLib\\{6B1D6E0A-3C51-4C1E-9E5B-0D6F7A2B9D01}\\1.0\\0\\win64", nullptr, modulePath);
    ASSERT_EQ(LoadRegTypeLib(kModuleLibid, 1, 0, 0, &modlib), S_OK);

    // Its interface derives from one of the test program's own library.
    ITypeInfo* circle = nullptr;
    ASSERT_EQ(modlib->GetTypeInfoOfGuid(kCircleIid, &circle), S_OK);
    HREFTYPE href;
    // Implemented type 0 of an interface is its base. The reference handle belongs to circle and
    // is resolved through it, across the border into the other library.
    ASSERT_EQ(circle->GetRefTypeOfImplType(0, &href), S_OK);
    ITypeInfo* base = nullptr;
    ASSERT_EQ(circle->GetRefTypeInfo(href, &base), S_OK);
    TYPEATTR* a = nullptr;
    ASSERT_EQ(base->GetTypeAttr(&a), S_OK);
    EXPECT_EQ(a->guid, IID_ITlShape);
    base->ReleaseTypeAttr(a);
    base->Release();
    circle->Release();

    // Objects of the module answer inherited and own members by name.
    HMODULE module = LoadLibraryW(modulePath.c_str());
    ASSERT_NE(module, nullptr);
    using Create = HRESULT (*)(IDispatch**);
    // GetProcAddress returns an untyped function pointer, so the Create type has to match the
    // exported function exactly; the compiler cannot check it.
    auto create = reinterpret_cast<Create>(GetProcAddress(module, "TlModuleCreateCircle"));
    ASSERT_NE(create, nullptr);
    IDispatch* obj = nullptr;
    ASSERT_EQ(create(&obj), S_OK);
    {
        // The inner block ends the client and its results before the object is released and the
        // module unloaded.
        DispClient c(obj);
        EXPECT_EQ(c.put(L"Left", Var::i4(12)), S_OK);
        // The name was put as "Left" and is read as "left": member names are matched without
        // regard to case.
        EXPECT_EQ(c.get(L"left").v.lVal, 12);
        EXPECT_EQ(c.put(L"Radius", Var::r8(2.5)), S_OK);
        EXPECT_EQ(c.get(L"Radius").v.dblVal, 2.5);
        Var previous = c.call(L"Paint");
        EXPECT_EQ(c.hr, S_OK);
        EXPECT_EQ(previous.v.vt, VT_I4);
        // Paint returns the colour that it replaces. The first call reports red and, without an
        // argument, sets the default green; the second sets blue and reports that green.
        EXPECT_EQ(previous.v.lVal, tlRed);
        previous = c.call(L"Paint", {Var::i4(tlBlue)});
        EXPECT_EQ(previous.v.lVal, tlGreen);  // the default colour of the first call
        c.call(L"Fail", {Var::i4(E_FAIL)});
        EXPECT_EQ(c.hr, E_FAIL);  // no error-information support: the HRESULT itself
    }
    obj->Release();
    modlib->Release();
    // This comes last because the code behind obj and modlib may lie in the module, and releasing
    // them after the unload could call into unmapped memory.
    FreeLibrary(module);
}

TEST_F(TypeLibRegistry, LoadByPathAndRegisterOnLoad) {
    const std::wstring modulePath = widen(TL_TEST_MODULE_PATH);
    ITypeLib* modlib = nullptr;
    // With REGKIND_REGISTER, loading by path also writes the keys, so the query below succeeds
    // even after modlib has been released.
    ASSERT_EQ(LoadTypeLibEx(modulePath.c_str(), REGKIND_REGISTER, &modlib), S_OK);
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(modlib->GetLibAttr(&attr), S_OK);
    EXPECT_EQ(attr->guid, kModuleLibid);
    modlib->ReleaseTLibAttr(attr);
    modlib->Release();
    BSTR path = nullptr;
    ASSERT_EQ(QueryPathOfRegTypeLib(kModuleLibid, 1, 0, 0, &path), S_OK);
    EXPECT_EQ(std::wstring(path), modulePath);
    SysFreeString(path);
    EXPECT_EQ(value(L"Interface\\{6B1D6E0A-3C51-4C1E-9E5B-0D6F7A2B9D10}"), L"ITlCircle");
    EXPECT_EQ(UnRegisterTypeLib(kModuleLibid, 1, 0, 0, SYS_WIN64), S_OK);
    EXPECT_FALSE(key_exists(L"Interface\\{6B1D6E0A-3C51-4C1E-9E5B-0D6F7A2B9D10}"));

    struct Bad {
        const wchar_t* path;
        HRESULT hr;
    } bad[] = {{L"/nonexistent/module.so", TYPE_E_CANTLOADLIBRARY}, {L"", E_INVALIDARG}, {nullptr, E_INVALIDARG}};
    for (const Bad& b : bad) {
        // The pointer starts as a non-null dummy, so the check below proves that a failed load
        // writes null to it.
        ITypeLib* none = reinterpret_cast<ITypeLib*>(1);
        EXPECT_EQ(LoadTypeLib(b.path, &none), b.hr);
        EXPECT_EQ(none, nullptr);
    }
}

}  // namespace
