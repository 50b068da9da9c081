// A fixture for the report document: every class that the module has and every class of the
// sibling libraries are put in place, so that a document creates its whole tree the way a
// client's process does; each class can be taken away again to make its creation fail. The
// extended error object is put in place too, so that error information carries file and line.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "atl/atl.h"
#include "com_test_helpers.h"
#include "class_data.h"
#include "extendederror/extendederror.h"
#include "persisting_module_test.h"
#include "platform/com.h"
#include "platform/errorinfo.h"
#include "platform/loader.h"
#include "tabulon.h"

namespace report_document_test {

using ATL::CComBSTR;
using ATL::CComPtr;
using ATL::CComQIPtr;
using ATL::CComVariant;

// One row ties a class to the library that makes it. SetUp matches library as text against its own
// list of three file names, so a row naming a fourth library would be skipped there without a
// failure, and coclass gets a prefix to become the XML class name.
struct SiblingClass {
    const char* library;
    const wchar_t* coclass;
    const CLSID* clsid;
};

inline constexpr SiblingClass kSiblingClasses[] = {
    {"kodatadefmodel.so", L"PropertyBag", &CLSID_PropertyBag},
    {"kodatadefmodel.so", L"Database", &CLSID_Database},
    {"kodatadefmodel.so", L"DataDefinition", &CLSID_DataDefinition},
    {"kodatadefmodel.so", L"SummaryInfo", &CLSID_SummaryInfo},
    {"kodatadefmodel.so", L"HistoryInfos", &CLSID_HistoryInfos},
    {"kodatadefmodel.so", L"Fields", &CLSID_Fields},
    {"kodatadefmodel.so", L"Tables", &CLSID_Tables},
    {"kodatadefmodel.so", L"Table", &CLSID_Table},
    {"kodatadefmodel.so", L"DatabaseField", &CLSID_DatabaseField},
    {"kodatadefmodel.so", L"FormulaField", &CLSID_FormulaField},
    {"kodatadefmodel.so", L"ParameterField", &CLSID_ParameterField},
    {"kodatadefmodel.so", L"SpecialField", &CLSID_SpecialField},
    {"kodatadefmodel.so", L"SummaryField", &CLSID_SummaryField},
    {"kodatadefmodel.so", L"GroupNameField", &CLSID_GroupNameField},
    {"kodatadefmodel.so", L"RunningTotalField", &CLSID_RunningTotalField},
    {"kodatadefmodel.so", L"Groups", &CLSID_Groups},
    {"kodatadefmodel.so", L"Group", &CLSID_Group},
    {"kodatadefmodel.so", L"GroupOptions", &CLSID_GroupOptions},
    {"kodatadefmodel.so", L"GroupOptionItems", &CLSID_GroupOptionItems},
    {"kodatadefmodel.so", L"GroupOptionItem", &CLSID_GroupOptionItem},
    {"kodatadefmodel.so", L"Sorts", &CLSID_Sorts},
    {"kodatadefmodel.so", L"Sort", &CLSID_Sort},
    {"kodatadefmodel.so", L"Filter", &CLSID_Filter},
    {"kodatadefmodel.so", L"FilterItems", &CLSID_FilterItems},
    {"kodatadefmodel.so", L"FilterItem", &CLSID_FilterItem},
    {"kodatadefmodel.so", L"GroupPath", &CLSID_GroupPath},
    {"kodatadefmodel.so", L"DatabaseLogOnInfos", &CLSID_DatabaseLogOnInfos},
    {"kocubedefmodel.so", L"CubeViewDocument", &CLSID_CubeViewDocument},
    {"commonobjmodel.so", L"StorageObject", &CLSID_StorageObject},
};

// Every class by its XML class name: the module's and the siblings'.
inline const std::vector<NamedClass>& AllNamedClasses() {
    // The entries of classes point into names and clsids, so the three vectors belong together and
    // have to live equally long.
    struct Table {
        std::vector<std::wstring> names;
        std::vector<CLSID> clsids;
        std::vector<NamedClass> classes;
        Table() {
            for (const auto& c : module_test::kMapClasses) {
                CLSID clsid{};
                // CLSIDFromString wants the braces that the map's text lacks. A row whose text
                // doesn't parse is left out of all three vectors, so they stay in step.
                if (CLSIDFromString((L"{" + std::wstring(c.clsid) + L"}").c_str(), &clsid) != S_OK) continue;
                names.push_back(L"VireoRuvozov." + std::wstring(c.coclass));
                clsids.push_back(clsid);
            }
            for (const auto& c : kSiblingClasses) {
                names.push_back(L"VireoRuvozov." + std::wstring(c.coclass));
                clsids.push_back(*c.clsid);
            }
            // The pointers are taken in a second pass, when names and clsids have stopped growing.
            // Taken while filling, they would dangle as soon as push_back moved the elements.
            for (size_t i = 0; i < names.size(); ++i) classes.push_back({names[i].c_str(), &clsids[i]});
        }
    };
    // Built on the first call and kept until the process ends, which keeps the pointers inside the
    // returned entries valid for all callers.
    static const Table table;
    return table.classes;
}

class ReportDocumentTest : public PersistingModuleTest {
protected:
    // The document's class is named here and skipped in SetUp's loop, so m_registered has no entry
    // for it.
    std::vector<const CLSID*> Classes() const override { return {&CLSID_ReportDocument}; }
    std::vector<NamedClass> NamedClasses() const override { return AllNamedClasses(); }

    void SetUp() override {
        PersistingModuleTest::SetUp();
        // A failed ASSERT in the base SetUp leaves just that function, so without this check the
        // code below would go on with a module that may not be loaded.
        if (HasFatalFailure()) return;
        // The module's other classes, as far as it has them.
        auto moduleClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(Module(), "DllGetClassObject"));
        ASSERT_NE(moduleClassObject, nullptr);
        for (const NamedClass& c : AllNamedClasses()) {
            if (*c.clsid == CLSID_ReportDocument) continue;
            CComPtr<IUnknown> factory;
            // The list holds the sibling classes too. Whatever the module doesn't answer with S_OK
            // is passed over silently, and the siblings' classes get their class objects further
            // down.
            if (moduleClassObject(*c.clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)) == S_OK)
                Register(*c.clsid, factory);
        }
        Register(CLSID_ExtendedErrorInfo, com_test::NewExtendedErrorClassObject());
        const std::filesystem::path dir = std::filesystem::path(TABULON_MODULE_PATH).parent_path();
        for (const char* library : {"kodatadefmodel.so", "kocubedefmodel.so", "commonobjmodel.so"}) {
            HMODULE module = LoadLibraryW(Wide((dir / library).string().c_str()).c_str());
            ASSERT_NE(module, nullptr) << library;
            // Kept before the next assertions, because TearDown runs after a failed SetUp as well
            // and then still frees the library.
            m_siblings.push_back(module);
            auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(module, "DllGetClassObject"));
            ASSERT_NE(getClassObject, nullptr);
            for (const auto& c : kSiblingClasses) {
                // Compared as std::string, since both sides are character pointers and == on them
                // would compare addresses.
                if (std::string(c.library) != library) continue;
                CComPtr<IUnknown> factory;
                // Unlike the module above, a sibling must have each class listed for it; a missing
                // one ends the setup.
                ASSERT_EQ(getClassObject(*c.clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)), S_OK);
                Register(*c.clsid, factory);
            }
        }
    }
    void TearDown() override {
        // COM's references to the class objects go first, while the code that their Release runs
        // is still loaded. The sibling libraries are freed last, after the base has finished.
        for (const auto& r : m_registered) CoRevokeClassObject(r.cookie);
        m_registered.clear();
        PersistingModuleTest::TearDown();
        for (HMODULE module : m_siblings) FreeLibrary(module);
    }

    // Takes a class away (module or sibling), so that creating it fails.
    void Withdraw(REFCLSID clsid) {
        // The entry is erased along with the registration, so TearDown doesn't revoke the same
        // cookie twice. A class without an entry, such as CLSID_ReportDocument, is left as it is
        // and nothing is reported.
        for (auto it = m_registered.begin(); it != m_registered.end(); ++it) {
            if (it->clsid == clsid) {
                CoRevokeClassObject(it->cookie);
                m_registered.erase(it);
                return;
            }
        }
    }
    // Takes away what Register put in place, the extended error class included. The document's own
    // class has no entry here and isn't touched.
    void WithdrawAll() {
        for (const auto& r : m_registered) CoRevokeClassObject(r.cookie);
        m_registered.clear();
    }

    CComPtr<ITVOReportDocument> NewDocument() { return Create<ITVOReportDocument>(CLSID_ReportDocument); }

private:
    // The assertion returns from this method alone, so a failed registration adds no entry and the
    // caller carries on with its next class.
    void Register(REFCLSID clsid, IUnknown* factory) {
        DWORD cookie = 0;
        ASSERT_EQ(CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
        m_registered.push_back({clsid, cookie});
    }

    // The class ID is what Withdraw searches by, the cookie what CoRevokeClassObject needs.
    struct Registered {
        CLSID clsid;
        DWORD cookie;
    };
    std::vector<Registered> m_registered;
    std::vector<HMODULE> m_siblings;
};

// ---------------------------------------------------------------- small helpers

inline CComBSTR TakeBstr(BSTR b) {
    // Attach takes the string over without copying it. The result frees it, so the caller must
    // not.
    CComBSTR s;
    s.Attach(b);
    return s;
}

// Cuts each wide character down to one char, which keeps ASCII text intact and garbles anything
// beyond it.
inline std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

using com_test::SameObject;

// What the thread's error information says (taken off the thread).
struct ErrorReport {
    std::wstring description;
    std::wstring fileTitle;  // the file's name without directory and extension
    LONG line = 0;
};

// GetErrorInfo clears the thread's error object, so a second call in a row gives an empty report,
// the same as when no error was set.
inline ErrorReport TakeErrorReport() {
    ErrorReport r;
    CComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) != S_OK || !info) return r;
    CComBSTR description;
    info->GetDescription(&description);
    if (description) r.description.assign(description, description.Length());
    CComPtr<IExtendedErrorInfo> extended;
    // Error information without the extended interface is no failure: fileTitle stays empty and
    // line stays 0.
    if (SUCCEEDED(info->QueryInterface(IID_IExtendedErrorInfo, reinterpret_cast<void**>(&extended)))) {
        CComBSTR file;
        extended->get_File(&file);
        if (file) {
            std::wstring title(file, file.Length());
            // For "src/a/report.cpp" the last separator is at 5, so the text from 6 on,
            // "report.cpp", is left and is then cut at its first dot to "report". Without a
            // separator npos + 1 wraps to 0 and the whole text is kept.
            title = title.substr(title.find_last_of(L"/\\") + 1);
            r.fileTitle = title.substr(0, title.find(L'.'));
        }
        extended->get_Line(&r.line);
    }
    return r;
}

// The length check has to come first, as the subtraction would wrap around for a tail longer than
// s. An empty tail matches any string.
inline bool EndsWith(const std::wstring& s, const std::wstring& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace report_document_test
