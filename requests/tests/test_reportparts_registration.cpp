// The registry keys of the report-part classes, and creation through their ProgIDs.
#include "registry_util.h"
#include "reportparts_test_support.h"

namespace {

using namespace report_parts_test;

// The default text of a class-root key; "<no key>" without the key.
std::wstring DefaultText(const std::wstring& path) {
    return test_support::get_sz(HKEY_CLASSES_ROOT, path.c_str(), nullptr);
}

std::wstring Braced(REFGUID guid) {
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
        EXPECT_EQ(DefaultText(key + L"\\ProgID"), c.progId ? progId : L"<no key>");
        CLSID fromProgId{};
        EXPECT_EQ(CLSIDFromProgID(progId.c_str(), &fromProgId) == S_OK, c.progId);
        if (!c.progId) continue;
        EXPECT_EQ(fromProgId, c.clsid);
        CComPtr<IUnknown> created;
        EXPECT_EQ(CoCreateInstance(fromProgId, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                   reinterpret_cast<void**>(&created)),
                  S_OK);
        CComBSTR name;
        EXPECT_EQ(PersistOf(created)->GetClassName(&name), S_OK);
        EXPECT_EQ(Text(name), progId);
    }
    EXPECT_EQ(unregisterServer(), S_OK);
    EXPECT_EQ(DefaultText(L"CLSID\\" + Braced(CLSID_ReportPartBookmark)), L"<no key>");
    FreeLibrary(module);
}

}  // namespace
