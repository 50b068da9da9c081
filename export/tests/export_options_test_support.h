// The export options tests: every export class of the module is put in place for COM (the format
// table creates the options classes by CLSID), with the property bag of the data-definition
// library and the extended error object; a class can be taken away again so that its creation
// fails.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "datadef_class_objects.h"
#include "export_test_support.h"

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
        m_dataDef = std::make_unique<DataDefinitionClassObjects>();
        m_dataDef->Register(TABULON_MODULE_PATH, {&CLSID_PropertyBag});
        if (HasFatalFailure()) return;
        ASSERT_EQ(CoRegisterClassObject(CLSID_ExtendedErrorInfo, com_test::NewExtendedErrorClassObject(),
                                        CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_errorCookie),
                  S_OK);
    }
    void TearDown() override {
        if (m_errorCookie) CoRevokeClassObject(m_errorCookie);
        // The bag's class goes with the module's, the library after them.
        if (m_dataDef) m_dataDef->Revoke(CLSID_PropertyBag);
        PersistingModuleTest::TearDown();
        m_dataDef.reset();
    }

    // Takes the property bag's class away, so that creating a bag fails.
    void WithdrawBag() {
        if (m_dataDef) m_dataDef->Revoke(CLSID_PropertyBag);
    }

private:
    std::unique_ptr<DataDefinitionClassObjects> m_dataDef;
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
