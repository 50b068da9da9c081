/*
 * Puts test classes in two object map rows; the true argument makes FinalConstruct create a
 * free-threaded marshaler, and kCoclass feeds get_ClassName and the refusal check.
 */
#include "testclass.h"

class CTestReportDocument : public CTestClass<CTestReportDocument, &CLSID_ReportDocument, true> {
public:
    static constexpr char kCoclass[] = "ReportDocument";
};
TABULON_OBJECT_ENTRY(ReportDocument, CTestReportDocument);

class CTestReportDefinition : public CTestClass<CTestReportDefinition, &CLSID_ReportDefinition, true> {
public:
    static constexpr char kCoclass[] = "ReportDefinition";
};
TABULON_OBJECT_ENTRY(ReportDefinition, CTestReportDefinition);
