// The report-object collection and the area and section format tests load the module and put
// the class objects of these classes, of the condition formulas, of the report objects (with what
// they hold) and of the fake report object of another module in place for COM, and give both
// persistence paths a factory that creates them by class name.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "atl/atl.h"
#include "com_test_helpers.h"
#include "fake_report_object.h"
#include "formula_test_support.h"
#include "persisting_module_test.h"
#include "report_object_classes.h"
#include "platform/com.h"
#include "platform/errorinfo.h"
#include "platform/xmldom.h"
#include "tabulon.h"
#include "xml_test_helpers.h"

namespace layout_test {

using ATL::CComBSTR;
using ATL::CComPtr;
using ATL::CComVariant;

using namespace xml_test;

class LayoutTest : public PersistingModuleTest {
protected:
    std::vector<const CLSID*> Classes() const override {
        return report_object_classes::WithClasses({&CLSID_ReportObjects, &CLSID_SectionFormat, &CLSID_AreaFormat,
                                                   &CLSID_GroupAreaFormat, &CLSID_SectionAreaFormatConditionFormulas,
                                                   &CLSID_ConditionFormula, &CLSID_SortInfo});
    }
    std::vector<NamedClass> NamedClasses() const override {
        return report_object_classes::WithNamed({{L"VireoRuvozov.ReportObjects", &CLSID_ReportObjects},
                {L"VireoRuvozov.SectionFormat", &CLSID_SectionFormat},
                {L"VireoRuvozov.AreaFormat", &CLSID_AreaFormat},
                {L"VireoRuvozov.GroupAreaFormat", &CLSID_GroupAreaFormat},
                {L"VireoRuvozov.SectionAreaFormatConditionFormulas", &CLSID_SectionAreaFormatConditionFormulas},
                {L"VireoRuvozov.ConditionFormula", &CLSID_ConditionFormula},
                {L"VireoRuvozov.SortInfo", &CLSID_SortInfo},
                FakeReportObjectNamedClass()});
    }
    void TearDown() override {
        PersistingModuleTest::TearDown();
        EXPECT_EQ(FakeReportObjectsAlive(), 0) << "fake report objects left alive";
    }

    // Saves object along both paths, into root and as sax: the "ConditionFormulas" element has
    // content, and the SAX text a "<Formula>", only where written.
    void SaveFormulasBothWays(IUnknown* object, bool written, CComPtr<IXMLDOMElement>& root, std::wstring& sax) {
        root = NewRoot();
        ASSERT_EQ(SaveInto(object, root), S_OK);
        auto element = Children(root, L"ConditionFormulas");
        ASSERT_EQ(element.size(), 1u);
        CComPtr<IXMLDOMNode> content;
        element[0]->get_firstChild(&content);
        EXPECT_EQ(content != nullptr, written) << XmlOf(root);
        sax = SaxSave(object);
        EXPECT_EQ(sax.find(L"<Formula>") != std::wstring::npos, written) << std::string(sax.begin(), sax.end());
    }

    FakeReportObjectClass m_fakeClass;
};

using com_test::Equal;
using report_object_classes::Make;
using com_test::SameObject;

using com_test::CountOf;
using formula_test::NewFormula;

// A VARIANT_BOOL member of I: its saved element, its getter and setter, and its value when new.
template <class I>
struct FlagSwitch {
    using Get = HRESULT (STDMETHODCALLTYPE I::*)(VARIANT_BOOL*);
    using Put = HRESULT (STDMETHODCALLTYPE I::*)(VARIANT_BOOL);
    const wchar_t* element;
    Get get;
    Put put;
    bool byDefault = false;
};

// The member pointers are taken out of the table before the call.
template <class I>
VARIANT_BOOL SwitchOf(std::type_identity_t<I>* object, const FlagSwitch<I>& s) {
    const typename FlagSwitch<I>::Get get = s.get;
    VARIANT_BOOL v = 0x1234;
    EXPECT_EQ((object->*get)(&v), S_OK);
    return v;
}
template <class I>
void SetSwitch(std::type_identity_t<I>* object, const FlagSwitch<I>& s, VARIANT_BOOL v) {
    const typename FlagSwitch<I>::Put put = s.put;
    EXPECT_EQ((object->*put)(v), S_OK);
}

// Every switch's getter refuses a NULL out.
template <class I, size_t N>
void ExpectSwitchesRefuseNullOut(std::type_identity_t<I>* object, const FlagSwitch<I> (&switches)[N]) {
    for (const FlagSwitch<I>& s : switches) {
        const typename FlagSwitch<I>::Get get = s.get;
        EXPECT_EQ((object->*get)(nullptr), E_POINTER) << s.element;
    }
}

// Every switch stores any non-zero VARIANT_BOOL as set and answers it as VARIANT_TRUE.
template <class I, size_t N>
void ExpectSwitchesStoreAnyFlag(std::type_identity_t<I>* object, const FlagSwitch<I> (&switches)[N]) {
    const struct {
        VARIANT_BOOL given, answered;
    } kFlags[] = {{VARIANT_TRUE, VARIANT_TRUE}, {1, VARIANT_TRUE},    {-2, VARIANT_TRUE},
                  {-7, VARIANT_TRUE},           {0x1234, VARIANT_TRUE}, {VARIANT_FALSE, VARIANT_FALSE}};
    for (const FlagSwitch<I>& s : switches) {
        for (const auto& flag : kFlags) {
            SetSwitch(object, s, flag.given);
            EXPECT_EQ(SwitchOf(object, s), flag.answered) << s.element << " " << flag.given;
        }
    }
}

}  // namespace layout_test
