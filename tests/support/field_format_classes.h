// The field format, its seven typed formats and what they make (the condition-formula
// collections with their formula, the indent-and-spacing format), by class name: the classes a
// test of the field format or of a field object puts in place for COM and creates in its loads.
#pragma once

#include <vector>

#include "persisting_module_test.h"
#include "tabulon.h"

namespace field_format_classes {

inline const std::vector<NamedClass>& Named() {
    static const std::vector<NamedClass> named = {
        {L"VireoRuvozov.FieldFormat", &CLSID_FieldFormat},
        {L"VireoRuvozov.CommonFieldFormat", &CLSID_CommonFieldFormat},
        {L"VireoRuvozov.BooleanFieldFormat", &CLSID_BooleanFieldFormat},
        {L"VireoRuvozov.NumericFieldFormat", &CLSID_NumericFieldFormat},
        {L"VireoRuvozov.DateFieldFormat", &CLSID_DateFieldFormat},
        {L"VireoRuvozov.TimeFieldFormat", &CLSID_TimeFieldFormat},
        {L"VireoRuvozov.DateTimeFieldFormat", &CLSID_DateTimeFieldFormat},
        {L"VireoRuvozov.StringFieldFormat", &CLSID_StringFieldFormat},
        {L"VireoRuvozov.IndentAndSpacingFormat", &CLSID_IndentAndSpacingFormat},
        {L"VireoRuvozov.CommonFieldFormatConditionFormulas", &CLSID_CommonFieldFormatConditionFormulas},
        {L"VireoRuvozov.BooleanFieldFormatConditionFormulas", &CLSID_BooleanFieldFormatConditionFormulas},
        {L"VireoRuvozov.NumericFieldFormatConditionFormulas", &CLSID_NumericFieldFormatConditionFormulas},
        {L"VireoRuvozov.DateFieldFormatConditionFormulas", &CLSID_DateFieldFormatConditionFormulas},
        {L"VireoRuvozov.TimeFieldFormatConditionFormulas", &CLSID_TimeFieldFormatConditionFormulas},
        {L"VireoRuvozov.DateTimeFieldFormatConditionFormulas", &CLSID_DateTimeFieldFormatConditionFormulas},
        {L"VireoRuvozov.ConditionFormula", &CLSID_ConditionFormula}};
    return named;
}

// The same classes by CLSID.
inline std::vector<const CLSID*> Classes() {
    std::vector<const CLSID*> classes;
    for (const NamedClass& c : Named()) classes.push_back(c.clsid);
    return classes;
}

}  // namespace field_format_classes
