// The registry keys of the report-part classes, and creation through their ProgIDs.
#include <optional>

#include "platform/registry.h"
#include "reportparts_test_support.h"

namespace {

using namespace report_parts_test;

// Registers the module, reads the resulting keys back, creates objects through their ProgIDs and
// unregisters again. The kClasses table drives the checks, and its flag decides whether a class
// must have a ProgID or must lack one. DefaultText turns a missing key or value into nullopt, so
// presence and absence are tested with the same comparison. Registration has to succeed before the
// keys are read, and the module is unloaded after unregistration.
std::optional<std::wstring> DefaultText(const std::wstring& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
    wchar_t buffer[512] = {};
    // One wide character is held back from the zeroed buffer, so even a value stored without its
    // terminator ends in a zero. A text too long for the remaining 511 characters makes the query
    // fail and reads as nullopt.
    DWORD type = 0, size = DWORD(sizeof buffer - sizeof(wchar_t));
    const LONG rc = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
    return std::wstring(buffer);
}

std::wstring Braced(REFGUID guid) {
    // A braced GUID takes 38 characters and a terminator, so 40 is enough.
    wchar_t text[40] = {};
    StringFromGUID2(guid, text, 40);
    return text;
}

struct ClassKeys {
    const wchar_t* coclass;
    CLSID clsid;
    bool progId;  // script 301
};

const ClassKeys kClasses[] = {
    {L"ReportPartID", CLSID_ReportPartID, true},
    {L"ReportPartIDs", CLSID_ReportPartIDs, true},
    {L"ReportPartBookmark", CLSID_ReportPartBookmark, true},
    {L"ReportPartFetchOptions", CLSID_ReportPartFetchOptions, false},
    {L"ReportPartRequestContext", CLSID_ReportPartRequestContext, false},
    {L"DrillReportPartRequestContext", CLSID_DrillReportPartRequestContext, false},
    {L"ReportPartNavigationRequestContext", CLSID_ReportPartNavigationRequestContext, false},
    {L"ReportPartNavigationResult", CLSID_ReportPartNavigationResult, false},
};

TEST(ReportPartsRegistration, ClassKeysProgIDsAndCreationThroughThem) {
    HMODULE module = LoadLibraryW(ReportPartsTest::Wide(TABULON_MODULE_PATH).c_str());
    ASSERT_NE(module, nullptr);
    auto registerServer = reinterpret_cast<LPFNREGISTERSERVER>(GetProcAddress(module, "DllRegisterServer"));
    auto unregisterServer = reinterpret_cast<LPFNREGISTERSERVER>(GetProcAddress(module, "DllUnregisterServer"));
    ASSERT_TRUE(registerServer && unregisterServer);
    ASSERT_EQ(registerServer(), S_OK);
    for (const ClassKeys& c : kClasses) {
        SCOPED_TRACE(Narrow(c.coclass));
        const std::wstring key = L"CLSID\\" + Braced(c.clsid);
        const std::wstring help = std::wstring(c.coclass) + L" Class";
        const std::wstring progId = std::wstring(L"VireoRuvozov.") + c.coclass;
        EXPECT_EQ(DefaultText(key), help);
        EXPECT_EQ(DefaultText(key + L"\\ProgID"), c.progId ? std::optional(progId) : std::nullopt);
        CLSID fromProgId{};
        // For a class without a ProgID the lookup has to fail, and the loop then skips the
        // creation steps, which need the identifier it returns.
        EXPECT_EQ(CLSIDFromProgID(progId.c_str(), &fromProgId) == S_OK, c.progId);
        if (!c.progId) continue;
        EXPECT_EQ(fromProgId, c.clsid);
        // Declared inside the loop so that the object is released before FreeLibrary unloads its
        // code.
        CComPtr<IUnknown> created;
        EXPECT_EQ(CoCreateInstance(fromProgId, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                   reinterpret_cast<void**>(&created)),
                  S_OK);
        CComBSTR name;
        // The class name that the object reports for persistence must be the same text as its
        // registered ProgID.
        EXPECT_EQ(PersistOf(created)->GetClassName(&name), S_OK);
        EXPECT_EQ(Text(name), progId);
    }
    EXPECT_EQ(unregisterServer(), S_OK);
    EXPECT_EQ(DefaultText(L"CLSID\\" + Braced(CLSID_ReportPartBookmark)), std::nullopt);
    FreeLibrary(module);
}

}  // namespace
