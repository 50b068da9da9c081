// The report-object collection and the area and section format tests load the module and put
// the class objects of these classes, of the condition formulas and of the fake report object
// in place for COM, and give both persistence paths a factory that creates them by class name.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atl/atl.h"
#include "com_test_helpers.h"
#include "fake_report_object.h"
#include "persisting_module_test.h"
#include "platform/com.h"
#include "platform/errorinfo.h"
#include "platform/xmldom.h"
#include "tabulon.h"
#include "xml_test_helpers.h"

namespace layout_test {

using ATL::CComBSTR;
using ATL::CComPtr;
using ATL::CComVariant;

using xml_test::ChildNames;
using xml_test::Children;
using xml_test::ChildText;
using xml_test::NewRoot;
using xml_test::Parse;
using xml_test::PersistOf;
using xml_test::SaxDocument;
using xml_test::SaxSave;
using xml_test::SupportedIIDs;
using xml_test::VersionOf;
using xml_test::XmlOf;

class LayoutTest : public PersistingModuleTest {
protected:
    std::vector<const CLSID*> Classes() const override {
        return {&CLSID_ReportObjects, &CLSID_SectionFormat, &CLSID_AreaFormat, &CLSID_GroupAreaFormat,
                &CLSID_SectionAreaFormatConditionFormulas, &CLSID_ConditionFormula, &CLSID_SortInfo};
    }
    std::vector<NamedClass> NamedClasses() const override {
        return {{L"VireoRuvozov.ReportObjects", &CLSID_ReportObjects},
                {L"VireoRuvozov.SectionFormat", &CLSID_SectionFormat},
                {L"VireoRuvozov.AreaFormat", &CLSID_AreaFormat},
                {L"VireoRuvozov.GroupAreaFormat", &CLSID_GroupAreaFormat},
                {L"VireoRuvozov.SectionAreaFormatConditionFormulas", &CLSID_SectionAreaFormatConditionFormulas},
                {L"VireoRuvozov.ConditionFormula", &CLSID_ConditionFormula},
                {L"VireoRuvozov.SortInfo", &CLSID_SortInfo},
                FakeReportObjectNamedClass()};
    }
    void TearDown() override {
        PersistingModuleTest::TearDown();
        EXPECT_EQ(FakeReportObjectsAlive(), 0) << "fake report objects left alive";
    }

    FakeReportObjectClass m_fakeClass;
};

using com_test::Equal;
using com_test::SameObject;

inline CComPtr<ITVOConditionFormula> NewFormula(const wchar_t* text) {
    CComPtr<ITVOConditionFormula> f = LoadedModuleTest::Create<ITVOConditionFormula>(CLSID_ConditionFormula);
    if (f) {
        EXPECT_EQ(f->put_Text(CComBSTR(text)), S_OK);
    }
    return f;
}

inline LONG CountOf(ITVOConditionFormulas* c) {
    LONG n = -1;
    EXPECT_EQ(c->get_Count(&n), S_OK);
    return n;
}

}  // namespace layout_test
