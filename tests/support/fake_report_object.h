// A report object of another module, for the tests that a holder of report objects (the
// report-object collection) takes one that is not of the model as it takes its own. It answers
// ITVOReportObject with a name and a position and size, compares and copies those, and
// persists them along both XML paths under the class name "VireoRuvozov.FakeReportObject".
// Everything else of ITVOReportObject answers E_NOTIMPL (the reserved methods S_OK).
//
// Use:
//
//     class MyTest : public PersistingModuleTest {
//     protected:
//         std::vector<NamedClass> NamedClasses() const override {
//             return {{L"VireoRuvozov.ReportObjects", &CLSID_ReportObjects}, FakeReportObjectNamedClass()};
//         }
//         FakeReportObjectClass m_fakeClass;  // its class object, in place for COM while the test runs
//     };
//     ...
//     CComPtr<ITVOReportObject> field = MakeFakeReportObject(L"Field1");
//
// A load creates fakes through COM (by CLSID_FakeReportObject, through the NamedClassFactory of
// persisting_module_test.h on either path), so a test that loads them needs the class object in
// place; MakeFakeReportObject needs nothing.
#pragma once

#include "atl/comptr.h"
#include "persisting_module_test.h"
#include "platform/types.h"
#include "tabulon.h"

inline constexpr CLSID CLSID_FakeReportObject = make_guid("2C9337C8-C359-42A5-89DE-5D9F38FEE68C");
inline constexpr const wchar_t* kFakeReportObjectClassName = L"VireoRuvozov.FakeReportObject";

// A new fake with the name (NULL: none) and the position and size given.
ATL::CComPtr<ITVOReportObject> MakeFakeReportObject(const wchar_t* name = nullptr, LONG left = 0, LONG top = 0,
                                                    LONG width = 0, LONG height = 0);

// The entry that lets NamedClassFactory create fakes by their class name.
inline NamedClass FakeReportObjectNamedClass() { return {kFakeReportObjectClassName, &CLSID_FakeReportObject}; }

// The fakes alive in the process, to see that holders release theirs.
LONG FakeReportObjectsAlive();
// How many fakes Clone has made (whatever the deep flag) since the process started.
LONG FakeReportObjectClones();

// Puts the fake's class object in place for COM while it lives (CoRegisterClassObject), so that
// CoCreateInstance(CLSID_FakeReportObject) and the loads of both XML paths create fakes.
class FakeReportObjectClass {
public:
    FakeReportObjectClass();
    ~FakeReportObjectClass();
    FakeReportObjectClass(const FakeReportObjectClass&) = delete;
    FakeReportObjectClass& operator=(const FakeReportObjectClass&) = delete;

    bool Registered() const { return m_cookie != 0; }

private:
    DWORD m_cookie = 0;
};
