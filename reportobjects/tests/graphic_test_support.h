// The tests of the picture, blob field, cross-tab and chart objects: the report-object fixture
// with the extended error object in place, so that error information carries file and line.
#pragma once

#include <string>

#include "com_test_helpers.h"
#include "reportobjects_test_support.h"

namespace reportobjects_test {

using com_test::ErrorReport;
using com_test::TakeErrorReport;
using ATL::CComQIPtr;

class ChildObjectsTest : public ReportObjectsTest {
protected:
    void SetUp() override {
        ReportObjectsTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(CoRegisterClassObject(CLSID_ExtendedErrorInfo, com_test::NewExtendedErrorClassObject(),
                                        CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_errorCookie),
                  S_OK);
    }
    void TearDown() override {
        for (DWORD cookie : m_restored) CoRevokeClassObject(cookie);
        m_restored.clear();
        SetErrorInfo(0, nullptr);
        if (m_errorCookie) CoRevokeClassObject(m_errorCookie);
        m_errorCookie = 0;
        ReportObjectsTest::TearDown();
    }

    // The "xsi:type" of a saved object's child name (ChildType's words).
    std::wstring SavedChild(IUnknown* object, const wchar_t* name, ULONG flags = 0) {
        return ChildType(Saved(object, flags), name);
    }
    // A DOM element of the saved form around body, for loads.
    static std::wstring Element(const std::wstring& body) {
        return L"<Root xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" version=\"2\">" + body + L"</Root>";
    }

    // Puts a class back that Revoke took away.
    void Restore(REFCLSID clsid) {
        auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(Module(), "DllGetClassObject"));
        ASSERT_NE(getClassObject, nullptr);
        CComPtr<IUnknown> factory;
        ASSERT_EQ(getClassObject(clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)), S_OK);
        DWORD cookie = 0;
        ASSERT_EQ(CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
        m_restored.push_back(cookie);
    }

private:
    DWORD m_errorCookie = 0;
    std::vector<DWORD> m_restored;
};

inline bool EndsWith(const std::wstring& s, const std::wstring& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace reportobjects_test
