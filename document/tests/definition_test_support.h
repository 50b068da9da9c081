// The report definition, area and section tests load the module and put the class objects of
// the layout classes, of their children (report objects and what they hold among them) and of the
// fake report object of another module in place for COM. The
// extended error object is put in place as well, so that the error information of a failed
// call can be read with its source file and line.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cwchar>
#include <string>
#include <vector>

#include "atl/atl.h"
#include "com_test_helpers.h"
#include "extendederror/extendederror.h"
#include "fake_report_object.h"
#include "persisting_module_test.h"
#include "report_object_classes.h"
#include "platform/com.h"
#include "platform/errorinfo.h"
#include "xml_test_helpers.h"
#include "tabulon.h"

namespace definition_test {

using ATL::CComBSTR;
using ATL::CComPtr;
using ATL::CComVariant;

using namespace xml_test;

// Casts each wide character to a char by itself, with no encoding step: L"A1" becomes "A1", but
// text outside ASCII does not survive.
inline std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

using com_test::CountOf;
using com_test::Equal;
using com_test::SameObject;
using com_test::TakeBstr;

using com_test::ErrorReport;
using com_test::TakeErrorReport;

// Fixture whose helpers build and read objects through their COM interfaces. The helpers check
// with EXPECT, so a failed call is recorded and the test goes on; a builder whose object can't be
// created returns a null pointer, which the caller has to check before using it.
class DefinitionTest : public PersistingModuleTest {
protected:
    // These twelve classes appear again in NamedClasses with their names. A class added to one
    // list belongs in the other too.
    std::vector<const CLSID*> Classes() const override {
        return report_object_classes::WithClasses(
            {&CLSID_ReportDefinition, &CLSID_Areas, &CLSID_Area, &CLSID_MultiColumnArea, &CLSID_Sections,
             &CLSID_Section, &CLSID_ReportObjects, &CLSID_SectionFormat, &CLSID_AreaFormat, &CLSID_GroupAreaFormat,
             &CLSID_SectionAreaFormatConditionFormulas, &CLSID_ConditionFormula});
    }
    // Pairs each class from Classes with its "VireoRuvozov." name and adds the fake report object,
    // which is named only here.
    std::vector<NamedClass> NamedClasses() const override {
        return report_object_classes::WithNamed({{L"VireoRuvozov.ReportDefinition", &CLSID_ReportDefinition},
                {L"VireoRuvozov.Areas", &CLSID_Areas},
                {L"VireoRuvozov.Area", &CLSID_Area},
                {L"VireoRuvozov.MultiColumnArea", &CLSID_MultiColumnArea},
                {L"VireoRuvozov.Sections", &CLSID_Sections},
                {L"VireoRuvozov.Section", &CLSID_Section},
                {L"VireoRuvozov.ReportObjects", &CLSID_ReportObjects},
                {L"VireoRuvozov.SectionFormat", &CLSID_SectionFormat},
                {L"VireoRuvozov.AreaFormat", &CLSID_AreaFormat},
                {L"VireoRuvozov.GroupAreaFormat", &CLSID_GroupAreaFormat},
                {L"VireoRuvozov.SectionAreaFormatConditionFormulas", &CLSID_SectionAreaFormatConditionFormulas},
                {L"VireoRuvozov.ConditionFormula", &CLSID_ConditionFormula},
                FakeReportObjectNamedClass()});
    }

    void SetUp() override {
        PersistingModuleTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, so without this check
        // the registration below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        CComPtr<IClassFactory> factory = com_test::NewExtendedErrorClassObject();
        ASSERT_EQ(CoRegisterClassObject(CLSID_ExtendedErrorInfo, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                        &m_errorCookie),
                  S_OK);
    }
    void TearDown() override {
        // Drops the error object that the last failed call may have left on this thread, while the
        // class object and the module are still in place.
        SetErrorInfo(0, nullptr);
        // The cookie is still zero when SetUp stopped before registering, and then there is
        // nothing to revoke.
        if (m_errorCookie) CoRevokeClassObject(m_errorCookie);
        m_errorCookie = 0;
        PersistingModuleTest::TearDown();
        // Counted last, after the base has torn down, so objects released during that step are not
        // reported. A fake still held by a member of the fixture does count, because members are
        // destroyed after TearDown.
        EXPECT_EQ(FakeReportObjectsAlive(), 0) << "fake report objects left alive";
    }

    // ---- building blocks
    static CComPtr<ITVOSection> NewSection(const wchar_t* name = nullptr, LONG kind = 0) {
        CComPtr<ITVOSection> s = Create<ITVOSection>(CLSID_Section);
        if (!s) return s;
        if (name) {
            EXPECT_EQ(s->put_Name(CComBSTR(name)), S_OK);
        }
        // The kind is put even when the caller gives none, so the section then has kind 0 and not
        // the initial value of its class.
        EXPECT_EQ(s->put_Kind(VoAreaSectionKindEnum(kind)), S_OK);
        return s;
    }
    static CComPtr<ITVOArea> NewArea(LONG kind, const wchar_t* name = nullptr) {
        CComPtr<ITVOArea> a = Create<ITVOArea>(CLSID_Area);
        if (!a) return a;
        EXPECT_EQ(a->put_Kind(VoAreaSectionKindEnum(kind)), S_OK);
        if (name) {
            EXPECT_EQ(a->put_Name(CComBSTR(name)), S_OK);
        }
        return a;
    }
    // Gap, height and width are put even when left at zero, so the setters run for each new area.
    static CComPtr<ITVOMultiColumnArea> NewMultiColumnArea(LONG kind, LONG gap = 0, LONG height = 0, LONG width = 0) {
        CComPtr<ITVOMultiColumnArea> a = Create<ITVOMultiColumnArea>(CLSID_MultiColumnArea);
        if (!a) return a;
        EXPECT_EQ(a->put_Kind(VoAreaSectionKindEnum(kind)), S_OK);
        EXPECT_EQ(a->put_HorizontalGap(gap), S_OK);
        EXPECT_EQ(a->put_DetailHeight(height), S_OK);
        EXPECT_EQ(a->put_DetailWidth(width), S_OK);
        return a;
    }
    // The area must not be null. If the getter fails, the failure is recorded and the result stays
    // null.
    static CComPtr<ITVOSections> SectionsOf(ITVOArea* area) {
        CComPtr<ITVOSections> s;
        EXPECT_EQ(area->get_Sections(&s), S_OK);
        return s;
    }
    static CComPtr<ITVOAreas> AreasOf(ITVOReportDefinition* definition) {
        CComPtr<ITVOAreas> a;
        EXPECT_EQ(definition->get_Areas(&a), S_OK);
        return a;
    }
    // A definition whose areas have the kinds given, in order, each area named after its
    // position ("A0", "A1", ...).
    static CComPtr<ITVOReportDefinition> NewDefinition(std::initializer_list<LONG> kinds) {
        CComPtr<ITVOReportDefinition> d = Create<ITVOReportDefinition>(CLSID_ReportDefinition);
        if (!d) return d;
        CComPtr<ITVOAreas> areas = AreasOf(d);
        int i = 0;
        for (LONG kind : kinds) {
            // The name takes the number before it is incremented, so kinds {3, 5} give "A0" of
            // kind 3 and "A1" of kind 5.
            std::wstring name = L"A" + std::to_wstring(i++);
            EXPECT_EQ(areas->Add(NewArea(kind, name.c_str())), S_OK);
        }
        return d;
    }

    // A null area gives an empty name without a failure, so a test can compare names without
    // checking the pointer first.
    static CComBSTR NameOf(ITVOArea* area) {
        CComBSTR name;
        if (area) {
            EXPECT_EQ(area->get_Name(&name), S_OK);
        }
        return name;
    }
    static CComBSTR NameOf(ITVOSection* section) {
        CComBSTR name;
        if (section) {
            EXPECT_EQ(section->get_Name(&name), S_OK);
        }
        return name;
    }

    // Only the type and the value are set. A VT_I4 owns no memory, so the caller needs no
    // VariantClear.
    static VARIANT Index(LONG i) {
        VARIANT v;
        v.vt = VT_I4;
        v.lVal = i;
        return v;
    }

    // The "xsi:type" of child name of element, "(missing)" without the child, "" without the
    // attribute (a NULL object).
    static std::wstring ChildType(IXMLDOMNode* element, const wchar_t* name) {
        // When several children share the name, only the first is looked at.
        auto children = Children(element, name);
        if (children.empty()) return L"(missing)";
        CComVariant type;
        children[0]->getAttribute(CComBSTR(L"xsi:type"), &type);
        // The variant starts as VT_EMPTY, so an attribute that sets no string falls through to the
        // empty result.
        return type.vt == VT_BSTR && type.bstrVal ? std::wstring(type.bstrVal) : std::wstring();
    }
    // The DOM form of an object.
    CComPtr<IXMLDOMElement> Saved(IUnknown* object, ULONG flags = 0) {
        // The root is returned even if the save fails, holding whatever was written up to then.
        CComPtr<IXMLDOMElement> root = NewRoot();
        EXPECT_EQ(SaveInto(object, root, flags), S_OK);
        return root;
    }
    static std::wstring Attribute(IXMLDOMElement* element, const wchar_t* name) {
        CComVariant value;
        element->getAttribute(CComBSTR(name), &value);
        // Anything but a non-null string reads as "(none)", which keeps a missing attribute apart
        // from one with text in it.
        return value.vt == VT_BSTR && value.bstrVal ? std::wstring(value.bstrVal) : std::wstring(L"(none)");
    }

    FakeReportObjectClass m_fakeClass;

private:
    // Zero means that no class object is registered; TearDown sets it back after revoking.
    DWORD m_errorCookie = 0;
};

}  // namespace definition_test
