// Walks what a report client can do so far: register the report definition module, load it through
// the COM runtime, read its type library, ask it for class objects, and use the platform services
// that persistence stands on. Grows into the typical request of a report client.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/com.h"
#include "platform/comdef.h"
#include "platform/loader.h"
#include "platform/oleauto.h"
#include "platform/registry.h"
#include "platform/typelib.h"
#include "platform/xmldom.h"

namespace {
// The module's type library.
constexpr GUID kLibId = make_guid("BF40B97D-06EA-4AB1-91DE-18CB29A2B25A");
constexpr CLSID kBorder = make_guid("55028E5D-D51D-43CC-88EC-1CFEDA123471");
constexpr CLSID kArea2 = make_guid("A7D98A2B-949A-4359-9EBC-7F501411EF5F");

std::string narrow(const wchar_t* s) {
    if (!s) return "(null)";
    int n = WideCharToMultiByte(CP_UTF8, 0, s, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n - 1 : 0), '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, s, -1, out.data(), n, nullptr, nullptr);
    return out;
}

void step(const char* what, HRESULT hr) { std::printf("%-58s 0x%08X\n", what, uint32_t(hr)); }

std::wstring module_path() {
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring path = exe;
    return path.substr(0, path.rfind(L'/') + 1) + L"tabulon.so";
}
}  // namespace

int main() {
    std::wstring path = module_path();
    // Keep the example's registrations out of the user's own registry file.
    std::string registry = narrow(path.c_str());
    registry = registry.substr(0, registry.rfind('/') + 1) + "example-registry";
    setenv("TABULON_REGISTRY", registry.c_str(), 0);
    CoInitializeEx(nullptr, 0);

    std::printf("module: %s\n", narrow(path.c_str()).c_str());
    HMODULE module = LoadLibraryW(path.c_str());
    if (!module) {
        std::printf("cannot load the module: %s\n", PlatformLoaderErrorText());
        return 1;
    }
    auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllRegisterServer"));
    step("DllRegisterServer", reg ? reg() : E_FAIL);
    auto getClassObject =
        reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(GetProcAddress(module, "DllGetClassObject"));
    void* none = nullptr;
    step("DllGetClassObject(Area2, described but not implemented)",
         getClassObject ? getClassObject(kArea2, IID_IClassFactory, &none) : E_FAIL);
    FreeLibrary(module);

    ITypeLib* lib = nullptr;
    HRESULT hr = LoadRegTypeLib(kLibId, 1, 0, 0x409, &lib);
    step("LoadRegTypeLib(VireoRuvozovReportDefModelLib 1.0)", hr);
    if (SUCCEEDED(hr)) {
        BSTR name = nullptr, doc = nullptr;
        lib->GetDocumentation(-1, &name, &doc, nullptr, nullptr);
        std::printf("  %s: \"%s\", %u types\n", narrow(name).c_str(), narrow(doc).c_str(), lib->GetTypeInfoCount());
        SysFreeString(name);
        SysFreeString(doc);
        lib->Release();
    }

    IClassFactory* factory = nullptr;
    hr = CoGetClassObject(kBorder, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    step("CoGetClassObject(Border), a class not built yet", hr);
    if (factory) factory->Release();

    HKEY key = nullptr;
    hr = HRESULT_FROM_WIN32(uint32_t(RegOpenKeyExW(
        HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Internet Explorer\\ActiveX Compatibility\\{5FB18B73-80C2-4D95-9C9B-8C5C591B9F17}",
        0, KEY_READ, &key)));
    step("compatibility key of Area", hr);
    if (key) {
        DWORD flags = 0, size = sizeof flags;
        RegQueryValueExW(key, L"Compatibility Flags", nullptr, nullptr, reinterpret_cast<BYTE*>(&flags), &size);
        std::printf("  Compatibility Flags = 0x%X\n", flags);
        RegCloseKey(key);
    }

    // Numbers travel through XML in the en-GB form, whatever the user's locale.
    VARIANT v, text;
    VariantInit(&v);
    VariantInit(&text);
    v.vt = VT_R8;
    v.dblVal = 1234.5678e20;
    VariantChangeTypeEx(&text, &v, 0x0809, 0, VT_BSTR);
    std::printf("double as en-GB text: %s\n", narrow(text.bstrVal).c_str());
    VariantClear(&text);

    // The DOM that persistence writes into.
    IXMLDOMDocument* doc = nullptr;
    if (SUCCEEDED(CreateXmlDocument(&doc))) {
        IXMLDOMElement* root = nullptr;
        BSTR tag = SysAllocString(L"ReportDocument");
        doc->createElement(tag, &root);
        SysFreeString(tag);
        VARIANT type;
        VariantInit(&type);
        type.vt = VT_BSTR;
        type.bstrVal = SysAllocString(L"VireoRuvozov.ReportDocument");
        BSTR attr = SysAllocString(L"xsi:type");
        root->setAttribute(attr, type);
        SysFreeString(attr);
        VariantClear(&type);
        doc->putref_documentElement(root);
        BSTR xml = nullptr;
        doc->get_xml(&xml);
        std::printf("DOM text: %s\n", narrow(xml).c_str());
        SysFreeString(xml);
        root->Release();
        doc->Release();
    }

    CoUninitialize();
    return 0;
}
