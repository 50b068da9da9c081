// Registration: the browser compatibility keys, the class keys of every record of the object
// map (the module object adds the type library that the module file carries), and the
// re-registration of a copy of the server that is still registered once this one is gone.
#include <sys/stat.h>

#include <new>
#include <string>

#include "kotabulon.h"
#include "platform/com.h"
#include "platform/oleauto.h"
#include "platform/registry.h"
#include "platform/shell.h"

// The classes that a web browser must not load as controls: every class of the module but eight,
// the coclasses that the type library only describes, and one CLSID of no class; registration and
// unregistration walk it in the order of the description.
#define TABULON_COMPATIBILITY_TEXT(clsid, coclass) clsid,
const wchar_t* const kActiveXCompatibilityList[kActiveXCompatibilityCount] = {
    TABULON_COMPATIBILITY_LIST(TABULON_COMPATIBILITY_TEXT)};
#undef TABULON_COMPATIBILITY_TEXT

namespace {

constexpr wchar_t kCompatibilityKeyBase[] = L"SOFTWARE\\Microsoft\\Internet Explorer\\ActiveX Compatibility\\";
constexpr DWORD kCompatibilityFlags = 0x400;  // keeps the browser from loading the class as a control
constexpr DWORD kServerPathCapacity = 1024;   // characters of a registered server path, NUL included

class RegKey {
public:
    RegKey() = default;
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    ~RegKey() {
        if (m_key) RegCloseKey(m_key);
    }
    HKEY* put() { return &m_key; }
    HKEY get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

class CoTaskText {
public:
    CoTaskText() = default;
    CoTaskText(const CoTaskText&) = delete;
    CoTaskText& operator=(const CoTaskText&) = delete;
    ~CoTaskText() { CoTaskMemFree(m_text); }
    LPOLESTR* put() { return &m_text; }
    LPCOLESTR get() const { return m_text; }
    bool empty() const { return !m_text || !*m_text; }

private:
    LPOLESTR m_text = nullptr;
};

std::wstring CompatibilityKeyPath(const wchar_t* clsid) {
    std::wstring path = kCompatibilityKeyBase;
    path += L'{';
    path += clsid;
    path += L'}';
    return path;
}

std::string Utf8(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), n, nullptr, nullptr);
    out.resize(size_t(n - 1));
    return out;
}

bool IsRegularFile(const std::wstring& path) {
    const std::string file = Utf8(path);
    struct stat st;
    return !file.empty() && stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The default value of the class's InprocServer32 key, 64-bit view first, then the 32-bit one.
// Only a whole, terminated text naming an absolute path is taken; anything else is no server.
bool ReadRegisteredServer(const CLSID& clsid, std::wstring& server) {
    wchar_t guid[40];
    if (StringFromGUID2(clsid, guid, 40) == 0) return false;
    std::wstring keyPath = L"CLSID\\";
    keyPath += guid;
    keyPath += L"\\InprocServer32";
    RegKey key;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, key.put()) != ERROR_SUCCESS &&
        RegOpenKeyExW(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, key.put()) != ERROR_SUCCESS)
        return false;
    wchar_t buffer[kServerPathCapacity] = {};
    DWORD type = REG_NONE;
    DWORD size = sizeof buffer;
    if (RegQueryValueExW(key.get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
        return false;  // absent, or longer than the buffer
    if (type != REG_SZ || size < sizeof(wchar_t) || size % sizeof(wchar_t) != 0) return false;
    const size_t chars = size / sizeof(wchar_t);
    if (buffer[chars - 1] != L'\0') return false;  // a text stored without its terminator
    server = buffer;
    return !server.empty() && server[0] == L'/';
}

}  // namespace

// ---------------------------------------------------------------- compatibility keys
void SetActiveXCompatibilityFlags(const wchar_t* clsid) noexcept {
    if (!clsid) return;
    try {
        const std::wstring path = CompatibilityKeyPath(clsid);
        RegKey key;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                            key.put(), nullptr) != ERROR_SUCCESS)
            return;
        RegSetValueExW(key.get(), L"Compatibility Flags", 0, REG_DWORD,
                       reinterpret_cast<const BYTE*>(&kCompatibilityFlags), sizeof kCompatibilityFlags);
    } catch (const std::bad_alloc&) {
        // Like every failure of this step: the key stays unwritten.
    }
}

void RemoveActiveXCompatibilityFlags(const wchar_t* clsid) noexcept {
    if (!clsid) return;
    try {
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, CompatibilityKeyPath(clsid).c_str());
    } catch (const std::bad_alloc&) {
    }
}

// ---------------------------------------------------------------- class keys
HRESULT UpdateClassRegistry(REFCLSID clsid, BOOL bRegister) noexcept {
    const TabulonClassRow* row = FindTabulonClassRow(clsid);
    if (!row) return E_UNEXPECTED;
    CoTaskText classText, libText;
    if (FAILED(StringFromCLSID(clsid, classText.put())) || classText.empty()) return E_OUTOFMEMORY;
    if (FAILED(StringFromCLSID(kReportDefModelLibId, libText.put())) || libText.empty()) return E_OUTOFMEMORY;
    try {
        const NorLib500::SWCharString helpString(row->helpString);  // widened in the ANSI code page
        std::wstring progId;
        if (row->script == ATL::ATL_REGSCRIPT_CLASS_PROGID) {
            progId = kProgIDPrefix;
            progId += NorLib500::SWCharString(row->coclass).str();
        }
        const ATL::_ATL_REGMAP_ENTRY replacements[] = {
            {L"ClassUUID", classText.get()},
            {L"HelpString", helpString.c_str()},
            {L"TypeLibVersion", kClassKeyTypeLibVersion},
            {L"TypeLibUUID", libText.get()},
            {L"ProgID", progId.c_str()},
            {L"viProgID", L""},
            {nullptr, nullptr},
        };
        return _Module.UpdateRegistryFromResource(row->script, bRegister, replacements);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// ---------------------------------------------------------------- re-registration
std::wstring QuoteCommandLineArgument(std::wstring_view argument) {
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a quote: double them there and escape the quote.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        out += c;
        backslashes = 0;
    }
    out.append(backslashes * 2, L'\\');  // the closing quote follows them
    out += L'"';
    return out;
}

int ReRegisterRemainingServer(const CLSID& clsid) noexcept {
    try {
        std::wstring server;
        if (!ReadRegisteredServer(clsid, server)) return 0;
        // The path goes to the tool as one argument, and only when it names a module file.
        if (!IsRegularFile(server)) return 0;
        const std::wstring parameters = L"/s " + QuoteCommandLineArgument(server);
        HINSTANCE started = ShellExecuteW(nullptr, nullptr, L"REGSVR32.EXE", parameters.c_str(), nullptr, SW_HIDE);
        return reinterpret_cast<intptr_t>(started) > 32 ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int ReRegisterRemainingServer(const ATL::_ATL_OBJMAP_ENTRY* record) noexcept {
    if (!record || record->IsEnd() || !record->pclsid) return 0;
    return ReRegisterRemainingServer(*record->pclsid);
}

// ---------------------------------------------------------------- entry points
STDAPI DllRegisterServer() {
    for (const wchar_t* clsid : kActiveXCompatibilityList) SetActiveXCompatibilityFlags(clsid);
    return _Module.RegisterServer(TRUE);
}

STDAPI DllUnregisterServer() {
    for (const wchar_t* clsid : kActiveXCompatibilityList) RemoveActiveXCompatibilityFlags(clsid);
    const HRESULT hr = _Module.UnregisterServer(TRUE);
    ReRegisterRemainingServer(&ObjectMap[0]);
    return hr;
}
