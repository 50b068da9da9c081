// A second process for the platform tests:
//   create PROGID          creates the widget by ProgID and prints "value=N clsid={...}"
//   load PATH              loads a module and ends without freeing it
//   regset PATH NAME TEXT  sets a text value under HKEY_CURRENT_USER and ends (saved at exit)
//   regget PATH NAME       prints a text value under HKEY_CURRENT_USER
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/com.h"
#include "platform/loader.h"
#include "platform/registry.h"
#include "test_widget.h"
#include "unload_stress.h"

namespace {
std::wstring widen(const char* s) {
    // A source length of -1 includes the terminator, so n counts it and the second call writes it.
    // The resize then drops it from the string's length.
    int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
    std::wstring w(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s, -1, w.data(), n);
    w.resize(std::wcslen(w.c_str()));
    return w;
}
std::string narrow(const std::wstring& w) {
    int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, s.data(), n, nullptr, nullptr);
    s.resize(std::strlen(s.c_str()));
    return s;
}

// The result becomes the exit code of the process: 2 when the ProgID can't be resolved, 3 when the
// widget can't be created.
int create(const char* progid) {
    CoInitialize(nullptr);
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(widen(progid).c_str(), &clsid);
    if (FAILED(hr)) {
        std::fprintf(stderr, "CLSIDFromProgID: 0x%08X\n", unsigned(hr));
        return 2;
    }
    ITestWidget* w = nullptr;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_ITestWidget, reinterpret_cast<void**>(&w));
    if (FAILED(hr)) {
        std::fprintf(stderr, "CoCreateInstance: 0x%08X\n", unsigned(hr));
        return 3;
    }
    w->put_Value(7);
    // Read back through the interface, so the printed value shows that both calls reached the
    // widget.
    LONG v = 0;
    w->get_Value(&v);
    w->Release();
    LPOLESTR text = nullptr;
    StringFromCLSID(clsid, &text);
    std::printf("value=%d clsid=%s\n", int(v), narrow(text).c_str());
    // StringFromCLSID allocates the text with the COM task allocator, and the caller must free it.
    CoTaskMemFree(text);
    // Comes after the widget's Release, since a live widget keeps its module locked, and before
    // CoUninitialize closes COM.
    test_support::FreeUnusedLibrariesNow();
    CoUninitialize();
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && !std::strcmp(argv[1], "create")) return create(argv[2]);
    // The handle is dropped on purpose: the module must still be loaded when the process ends.
    if (argc == 3 && !std::strcmp(argv[1], "load")) return LoadLibraryW(widen(argv[2]).c_str()) ? 0 : 2;
    if (argc == 5 && !std::strcmp(argv[1], "regset")) {
        HKEY key = nullptr;
        // Opens the key if it exists and creates it otherwise, so regset works on a fresh
        // registry.
        if (RegCreateKeyExW(HKEY_CURRENT_USER, widen(argv[2]).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                            nullptr))
            return 2;
        std::wstring text = widen(argv[4]);
        // The size is in bytes and includes the terminator: "ab" with a four-byte wchar_t gives (2
        // + 1) * 4 = 12.
        LSTATUS s = RegSetValueExW(key, widen(argv[3]).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                   DWORD((text.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
        return s ? 3 : 0;
    }
    if (argc == 4 && !std::strcmp(argv[1], "regget")) {
        HKEY key = nullptr;
        // Unlike regset this creates nothing: a missing key ends with 2, a missing value with 3.
        if (RegOpenKeyExW(HKEY_CURRENT_USER, widen(argv[2]).c_str(), 0, KEY_READ, &key)) return 2;
        wchar_t buf[1024];
        // Goes in as the buffer's size in bytes and comes back as the size of the value. A value
        // that doesn't fit makes the query fail, which ends with 3.
        DWORD cb = sizeof buf;
        LSTATUS s = RegQueryValueExW(key, widen(argv[3]).c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &cb);
        RegCloseKey(key);
        if (s) return 3;
        std::printf("%s\n", narrow(buf).c_str());
        return 0;
    }
    std::fprintf(stderr, "usage: test_com_client create PROGID | load PATH | regset PATH NAME TEXT | regget PATH NAME\n");
    return 1;
}
