// Report documents built through COM, the way a designer would build them: the project's sample
// report and generated reports of a chosen size.
#pragma once

#include "client.h"

namespace tabulon_client {

// A new, empty report document (CoCreateInstance of the ReportDocument class).
HRESULT NewReportDocument(ITVOReportDocument** document);

// The sample report "Orders by region": report definition with the standard areas, two group
// levels with group area formats, sections with section formats and condition formulas, report
// objects (a box, a simple text and a line in the report header, a flash object with a
// report-part bookmark and a line in the first detail section), report options and print
// options with page margins. examples/data/sample_report.xml is its saved form.
HRESULT BuildSampleReport(ITVOReportDocument** document);

// A report whose layout holds `sections` sections, spread over the standard areas and
// `sections / 16 + 1` group levels; every section has a section format, every other one also a
// condition formula.
HRESULT BuildGeneratedReport(int sections, ITVOReportDocument** document);
// The same layout, into the areas of a report definition.
HRESULT BuildGeneratedLayout(int sections, ITVOReportDefinition* definition);

// The sample export options: the list createSupportedExportFormats fills, with the PDF options'
// page range, the character-separated values' separator and the XML options' selection changed.
// examples/data/sample_export_options.xml is its saved form.
HRESULT BuildSampleExportOptions(ITVOExportOptionsList** list);
HRESULT ExportOptionsListsEqual(ITVOExportOptionsList* a, ITVOExportOptionsList* b, bool* equal);

// The answer of a.Equals(b) (E_* when the compare failed).
HRESULT DocumentsEqual(ITVOReportDocument* a, ITVOReportDocument* b, bool* equal);

}  // namespace tabulon_client
