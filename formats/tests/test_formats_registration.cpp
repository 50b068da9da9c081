// The registry keys of the condition formula and the collections, and creation through them.
#include <optional>

#include "formats_test_support.h"
#include "platform/registry.h"

namespace {

// Gives nullopt for a missing key, a missing default value, a value that is not REG_SZ and one too
// long for the buffer, so the caller can compare with a text or with nullopt in one expectation.
std::optional<std::wstring> DefaultText(const std::wstring& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
    wchar_t buffer[512] = {};
    // One character less than the buffer is offered. Registry strings need not be stored with a
    // terminator, and the zeroed last character then ends the text.
    DWORD type = 0, size = DWORD(sizeof buffer - sizeof(wchar_t));
    const LONG rc = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
    return std::wstring(buffer);
}

// A GUID in braces takes 38 characters and the terminator one more, so 40 is enough.
std::wstring Braced(REFGUID guid) {
    wchar_t text[40] = {};
    StringFromGUID2(guid, text, 40);
    return text;
}

struct ClassKeys {
    // Appended to "VireoRuvozov." to form the ProgID, so it must be spelled exactly as registered.
    const wchar_t* coclass;
    CLSID clsid;
    // Expected as the default value of both the CLSID key and the ProgID key.
    const wchar_t* help;
};

const ClassKeys kClasses[] = {
    {L"ConditionFormula", CLSID_ConditionFormula, L"C0nditionFormula Class"},
    {L"BooleanFieldFormatConditionFormulas", CLSID_BooleanFieldFormatConditionFormulas,
     L"BooleanFieldFormatConditionFormulas Class"},
    {L"BorderConditionFormulas", CLSID_BorderConditionFormulas, L"BorderConditionFormulas Class"},
    {L"CommonFieldFormatConditionFormulas", CLSID_CommonFieldFormatConditionFormulas,
     L"C0mmonFieldFormatConditionFormulas Class"},
    {L"DateFieldFormatConditionFormulas", CLSID_DateFieldFormatConditionFormulas,
     L"DateFieldFormatConditionFormulas Class"},
    {L"DateTimeFieldFormatConditionFormulas", CLSID_DateTimeFieldFormatConditionFormulas,
     L"DateTimeFieldFormatConditionFormulas Class"},
    {L"FontColorConditionFormulas", CLSID_FontColorConditionFormulas, L"FontColorConditionFormulas Class"},
    {L"NumericFieldFormatConditionFormulas", CLSID_NumericFieldFormatConditionFormulas,
     L"NumericFieldFormatConditionFormulas Class"},
    {L"ObjectFormatConditionFormulas", CLSID_ObjectFormatConditionFormulas, L"ObjectFormatConditionFormulas Class"},
    {L"PageMarginConditionFormulas", CLSID_PageMarginConditionFormulas, L"PageMarginConditionFormulas Class"},
    {L"SectionAreaFormatConditionFormulas", CLSID_SectionAreaFormatConditionFormulas,
     L"SectionAreaFormatConditionFormulas Class"},
    {L"TimeFieldFormatConditionFormulas", CLSID_TimeFieldFormatConditionFormulas,
     L"TimeFieldFormatConditionFormulas Class"},
};

// Uses no fixture: the test loads the module and calls its registration exports itself, so the
// keys it reads are those the module writes. The steps depend on their order: register, check,
// create, unregister, and free the module last.
TEST(FormatsRegistration, ClassKeysProgIDsAndCreationThroughThem) {
    HMODULE module = LoadLibraryW(FormatsTest::Wide(TABULON_MODULE_PATH).c_str());
    ASSERT_NE(module, nullptr);
    auto registerServer = reinterpret_cast<LPFNREGISTERSERVER>(GetProcAddress(module, "DllRegisterServer"));
    auto unregisterServer = reinterpret_cast<LPFNREGISTERSERVER>(GetProcAddress(module, "DllUnregisterServer"));
    ASSERT_TRUE(registerServer && unregisterServer);
    ASSERT_EQ(registerServer(), S_OK);
    for (const ClassKeys& c : kClasses) {
        SCOPED_TRACE(std::string(c.coclass, c.coclass + wcslen(c.coclass)));
        const std::wstring key = L"CLSID\\" + Braced(c.clsid);
        const std::wstring progId = std::wstring(L"VireoRuvozov.") + c.coclass;
        EXPECT_EQ(DefaultText(key), c.help);
        EXPECT_EQ(DefaultText(key + L"\\ProgID"), progId);
        EXPECT_EQ(DefaultText(progId), c.help);
        EXPECT_EQ(DefaultText(progId + L"\\CLSID"), Braced(c.clsid));
        // The ProgID was read from the keys directly; this resolves it through the COM call that
        // clients use.
        CLSID fromProgId{};
        EXPECT_EQ(CLSIDFromProgID(progId.c_str(), &fromProgId), S_OK);
        EXPECT_EQ(fromProgId, c.clsid);
    }
    {
        // The collection and the formula it creates both come through the class keys.
        CComPtr<ITVOSectionAreaFormatConditionFormulas> c;
        ASSERT_EQ(CoCreateInstance(CLSID_SectionAreaFormatConditionFormulas, nullptr, 23,
                                   IID_ITVOSectionAreaFormatConditionFormulas, reinterpret_cast<void**>(&c)),
                  S_OK);
        CComPtr<ITVOConditionFormula> f;
        EXPECT_EQ(c->get_Formula(voSectionAreaConditionFormulaTypeEnableClampPageFooter, &f), S_OK);
        EXPECT_TRUE(f);
    }
    EXPECT_EQ(unregisterServer(), S_OK);
    // One class stands for the rest here; its key has to be gone once unregistering has succeeded.
    EXPECT_EQ(DefaultText(L"CLSID\\" + Braced(CLSID_ConditionFormula)), std::nullopt);
    // The collection and the formula were released at the end of the block above. Releasing them
    // after this call could run code that is no longer loaded.
    FreeLibrary(module);
}

}  // namespace
