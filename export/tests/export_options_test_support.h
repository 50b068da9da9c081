// The export options tests: every export class of the module is put in place for COM (the format
// table creates the options classes by CLSID), with the property bag of the data-definition
// library and the extended error object; a class can be taken away again so that its creation
// fails.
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

// The module's export classes.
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
    };
    return classes;
}

class ExportOptionsTest : public PersistingModuleTest {
protected:
    std::vector<const CLSID*> Classes() const override {
        std::vector<const CLSID*> clsids;
        for (const ExportClass& c : ExportClasses()) clsids.push_back(c.clsid);
        return clsids;
    }
    std::vector<NamedClass> NamedClasses() const override {
        std::vector<NamedClass> named;
        for (const ExportClass& c : ExportClasses()) named.push_back({c.name, c.clsid});
        named.push_back({L"VireoRuvozov.PropertyBag", &CLSID_PropertyBag});
        return named;
    }

    void SetUp() override {
        PersistingModuleTest::SetUp();
        if (HasFatalFailure()) return;
        const std::filesystem::path dir = std::filesystem::path(TABULON_MODULE_PATH).parent_path();
        m_dataDef = LoadLibraryW(Wide((dir / "kodatadefmodel.so").string().c_str()).c_str());
        ASSERT_NE(m_dataDef, nullptr);
        auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(m_dataDef, "DllGetClassObject"));
        ASSERT_NE(getClassObject, nullptr);
        CComPtr<IUnknown> bagClass;
        ASSERT_EQ(getClassObject(CLSID_PropertyBag, IID_IUnknown, reinterpret_cast<void**>(&bagClass)), S_OK);
        ASSERT_EQ(CoRegisterClassObject(CLSID_PropertyBag, bagClass, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                        &m_bagCookie),
                  S_OK);
        ASSERT_EQ(CoRegisterClassObject(CLSID_ExtendedErrorInfo, com_test::NewExtendedErrorClassObject(),
                                        CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_errorCookie),
                  S_OK);
    }
    void TearDown() override {
        WithdrawBag();
        if (m_errorCookie) CoRevokeClassObject(m_errorCookie);
        PersistingModuleTest::TearDown();
        if (m_dataDef) FreeLibrary(m_dataDef);
    }

    // Takes the property bag's class away, so that creating a bag fails.
    void WithdrawBag() {
        if (m_bagCookie) CoRevokeClassObject(m_bagCookie);
        m_bagCookie = 0;
    }

private:
    HMODULE m_dataDef = nullptr;
    DWORD m_bagCookie = 0;
    DWORD m_errorCookie = 0;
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
