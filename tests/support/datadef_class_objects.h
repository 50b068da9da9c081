// Class objects of the data-definition library put in place for COM, for tests that load the
// module themselves: the library is loaded from the module's folder, and the class objects are
// revoked and the library freed when the holder goes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "atl/atl.h"
#include "loaded_module_test.h"
#include "platform/com.h"
#include "platform/loader.h"

class DataDefinitionClassObjects {
public:
    DataDefinitionClassObjects() = default;
    DataDefinitionClassObjects(const DataDefinitionClassObjects&) = delete;
    DataDefinitionClassObjects& operator=(const DataDefinitionClassObjects&) = delete;
    ~DataDefinitionClassObjects() {
        m_classObjects.RevokeAll();
        if (m_library) FreeLibrary(m_library);
    }

    // Loads the library next to modulePath and registers each class; a failure fails the test.
    void Register(const std::string& modulePath, const std::vector<const CLSID*>& clsids) {
        const std::filesystem::path file = std::filesystem::path(modulePath).parent_path() / "kodatadefmodel.so";
        const std::string name = file.string();
        m_library = LoadLibraryW(std::wstring(name.begin(), name.end()).c_str());
        ASSERT_NE(m_library, nullptr);
        auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(m_library, "DllGetClassObject"));
        ASSERT_NE(getClassObject, nullptr);
        for (const CLSID* clsid : clsids) {
            ATL::CComPtr<IUnknown> factory;
            ASSERT_EQ(getClassObject(*clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)), S_OK);
            ASSERT_EQ(m_classObjects.Register(clsid, factory), S_OK);
        }
    }

    // Takes one class away, so that creating it fails.
    void Revoke(REFCLSID clsid) { m_classObjects.Revoke(clsid); }

private:
    HMODULE m_library = nullptr;
    RegisteredClassObjects m_classObjects;
};
