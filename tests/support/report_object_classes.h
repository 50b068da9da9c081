// The model's report objects for the tests of the classes that hold them (report-object
// collections, sections, areas, the report definition): the classes a holder's test puts in
// place for COM (the report objects and the formats and bookmark they hold), their class names
// for the loads, and a report object made with a name, a position and a size.
#pragma once

#include <algorithm>
#include <vector>

#include "atl/atl.h"
#include "field_format_classes.h"
#include "persisting_module_test.h"
#include "platform/com.h"
#include "tabulon.h"

namespace report_object_classes {

inline const std::vector<NamedClass>& Named() {
    static const std::vector<NamedClass> named = [] {
        std::vector<NamedClass> classes = {
            {L"VireoRuvozov.ReportObject", &CLSID_ReportObject},
            {L"VireoRuvozov.SimpleTextObject", &CLSID_SimpleTextObject},
            {L"VireoRuvozov.LineObject", &CLSID_LineObject},
            {L"VireoRuvozov.BoxObject", &CLSID_BoxObject},
            {L"VireoRuvozov.MapObject", &CLSID_MapObject},
            {L"VireoRuvozov.OlapGridObject", &CLSID_OlapGridObject},
            {L"VireoRuvozov.FlashObject", &CLSID_FlashObject},
            {L"VireoRuvozov.FieldObject", &CLSID_FieldObject},
            {L"VireoRuvozov.Border", &CLSID_Border},
            {L"VireoRuvozov.ObjectFormat", &CLSID_ObjectFormat},
            {L"VireoRuvozov.Font", &CLSID_Font},
            {L"VireoRuvozov.FontColor", &CLSID_FontColor},
            {L"VireoRuvozov.BorderConditionFormulas", &CLSID_BorderConditionFormulas},
            {L"VireoRuvozov.ObjectFormatConditionFormulas", &CLSID_ObjectFormatConditionFormulas},
            {L"VireoRuvozov.FontColorConditionFormulas", &CLSID_FontColorConditionFormulas},
            {L"VireoRuvozov.ConditionFormula", &CLSID_ConditionFormula},
            {L"VireoRuvozov.ReportPartBookmark", &CLSID_ReportPartBookmark},
            {L"VireoRuvozov.ReportPartID", &CLSID_ReportPartID},
        };
        // The field object's field format and all it makes (the formula is already there).
        for (const NamedClass& c : field_format_classes::Named())
            if (c.clsid != &CLSID_ConditionFormula) classes.push_back(c);
        return classes;
    }();
    return named;
}

// classes with those of Named() that it lacks added.
inline std::vector<const CLSID*> WithClasses(std::vector<const CLSID*> classes) {
    for (const NamedClass& c : Named())
        if (std::find_if(classes.begin(), classes.end(), [&](const CLSID* k) { return *k == *c.clsid; }) ==
            classes.end())
            classes.push_back(c.clsid);
    return classes;
}
inline std::vector<NamedClass> WithNamed(std::vector<NamedClass> named) {
    for (const NamedClass& c : Named())
        if (std::find_if(named.begin(), named.end(), [&](const NamedClass& k) { return *k.clsid == *c.clsid; }) ==
            named.end())
            named.push_back(c);
    return named;
}

// A new report object of class clsid with the name (NULL: none) and the position and size given.
inline ATL::CComPtr<ITVOReportObject> Make(const wchar_t* name = nullptr, LONG left = 0, LONG top = 0, LONG width = 0,
                                           LONG height = 0, REFCLSID clsid = CLSID_ReportObject) {
    ATL::CComPtr<ITVOReportObject> object = LoadedModuleTest::Create<ITVOReportObject>(clsid);
    if (!object) return object;
    if (name) {
        EXPECT_EQ(object->put_Name(ATL::CComBSTR(name)), S_OK);
    }
    EXPECT_EQ(object->put_Left(left), S_OK);
    EXPECT_EQ(object->put_Top(top), S_OK);
    EXPECT_EQ(object->put_Width(width), S_OK);
    EXPECT_EQ(object->put_Height(height), S_OK);
    return object;
}

}  // namespace report_object_classes
