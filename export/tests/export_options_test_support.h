// The export options tests: every export class that the module has is put in place for COM (the
// format table creates the options classes by CLSID), with the property bag of the
// data-definition library and the extended error object; each can be taken away again so that
// its creation fails.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "export_test_support.h"
#include "platform/loader.h"

struct ExportClass {
    const wchar_t* name;  // XML class name
    const CLSID* clsid;
};

inline const std::vector<ExportClass>& ExportClasses() {
    static const std::vector<ExportClass> classes = {
        {L"VireoRuvozov.XMLExportFormat", &CLSID_XMLExportFormat},
        {L"VireoRuvozov.XMLExportFormats", &CLSID_XMLExportFormats},
        {L"VireoRuvozov.XMLExportFormatOptions", &CLSID_XMLExportFormatOptions},
        {L"VireoRuvozov.CharacterSeparatedValuesExportFormatOptions", &CLSID_CharacterSeparatedValuesExportFormatOptions},
        {L"VireoRuvozov.DataOnlyExcelExportFormatOptions", &CLSID_DataOnlyExcelExportFormatOptions},
        {L"VireoRuvozov.ExportOptions", &CLSID_ExportOptions},
        {L"VireoRuvozov.ExportOptionsList", &CLSID_ExportOptionsList},
        {L"VireoRuvozov.PDFExportFormatOptions", &CLSID_PDFExportFormatOptions},
        {L"VireoRuvozov.RTFWordExportFormatOptions", &CLSID_RTFWordExportFormatOptions},
        {L"VireoRuvozov.EditableRTFExportFormatOptions", &CLSID_EditableRTFExportFormatOptions},
        {L"VireoRuvozov.ExcelExportFormatOptions", &CLSID_ExcelExportFormatOptions},
        {L"VireoRuvozov.HTMLExportFormatOptions", &CLSID_HTMLExportFormatOptions},
        {L"VireoRuvozov.PaginatedTextExportFormatOptions", &CLSID_PaginatedTextExportFormatOptions},
        {L"VireoRuvozov.RPTExportFormatOptions", &CLSID_RPTExportFormatOptions},
        {L"VireoRuvozov.TextExportFormatOptions", &CLSID_TextExportFormatOptions},
        {L"VireoRuvozov.PropertyBag", &CLSID_PropertyBag},
    };
    return classes;
}

class ExportOptionsTest : public PersistingModuleTest {
protected:
    std::vector<const CLSID*> Classes() const override { return {}; }
    std::vector<NamedClass> NamedClasses() const override {
        std::vector<NamedClass> named;
        for (const ExportClass& c : ExportClasses()) named.push_back({c.name, c.clsid});
        return named;
    }

    void SetUp() override {
        PersistingModuleTest::SetUp();
        if (HasFatalFailure()) return;
        auto moduleClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(Module(), "DllGetClassObject"));
        ASSERT_NE(moduleClassObject, nullptr);
        const std::filesystem::path dir = std::filesystem::path(TABULON_MODULE_PATH).parent_path();
        m_dataDef = LoadLibraryW(Wide((dir / "kodatadefmodel.so").string().c_str()).c_str());
        ASSERT_NE(m_dataDef, nullptr);
        auto siblingClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(m_dataDef, "DllGetClassObject"));
        ASSERT_NE(siblingClassObject, nullptr);
        for (const ExportClass& c : ExportClasses()) {
            CComPtr<IUnknown> factory;
            LPFNGETCLASSOBJECT from = *c.clsid == CLSID_PropertyBag ? siblingClassObject : moduleClassObject;
            if (from(*c.clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)) == S_OK) Register(*c.clsid, factory);
        }
        Register(CLSID_ExtendedErrorInfo, com_test::NewExtendedErrorClassObject());
    }
    void TearDown() override {
        WithdrawAll();
        PersistingModuleTest::TearDown();
        if (m_dataDef) FreeLibrary(m_dataDef);
    }

    // Whether the module has the class (the page-based ones may not be there yet).
    bool Has(REFCLSID clsid) const {
        for (const auto& r : m_registered)
            if (r.clsid == clsid) return true;
        return false;
    }
    // Takes a class away, so that creating it fails.
    void Withdraw(REFCLSID clsid) {
        for (auto it = m_registered.begin(); it != m_registered.end(); ++it) {
            if (it->clsid == clsid) {
                CoRevokeClassObject(it->cookie);
                m_registered.erase(it);
                return;
            }
        }
    }
    void WithdrawAll() {
        for (const auto& r : m_registered) CoRevokeClassObject(r.cookie);
        m_registered.clear();
    }

private:
    void Register(REFCLSID clsid, IUnknown* factory) {
        DWORD cookie = 0;
        ASSERT_EQ(CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
        m_registered.push_back({clsid, cookie});
    }
    struct Registered {
        CLSID clsid;
        DWORD cookie;
    };
    std::vector<Registered> m_registered;
    HMODULE m_dataDef = nullptr;
};

// What the thread's error information names (taken off the thread).
struct ThreadErrorReport {
    bool present = false;
    std::wstring file;
    LONG line = 0;
};
inline ThreadErrorReport TakeThreadErrorReport() {
    ThreadErrorReport r;
    CComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) != S_OK || !info) return r;
    r.present = true;
    CComPtr<IExtendedErrorInfo> extended;
    if (SUCCEEDED(info->QueryInterface(IID_IExtendedErrorInfo, reinterpret_cast<void**>(&extended)))) {
        CComBSTR file;
        extended->get_File(&file);
        if (file) r.file.assign(file, file.Length());
        extended->get_Line(&r.line);
    }
    return r;
}

template <class I>
CComPtr<ITVOObject> ObjectOf(I* p) {
    CComPtr<ITVOObject> o;
    if (p) {
        EXPECT_EQ(p->QueryInterface(IID_ITVOObject, reinterpret_cast<void**>(&o)), S_OK);
    }
    return o;
}
