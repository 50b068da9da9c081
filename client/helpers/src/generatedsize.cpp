/*
 * Measures a generated report by building, saving and counting it, and finds the section count for
 * a wanted size from a straight line through two measurements.
 */
#include "generatedsize.h"

#include <algorithm>
#include <cmath>

#include "client.h"
#include "reportbuilder.h"

namespace tabulon_client {

size_t GeneratedReportElements(int sections) {
    CComPtr<ITVOReportDocument> document;
    std::wstring xml;
    if (FAILED(BuildGeneratedReport(sections, &document)) || FAILED(DomSave(document, L"ReportDocument", &xml)))
        return 0;
    return CountElements(xml);
}

int SectionsForElements(size_t elements, const ElementsOfSections& elementsOf) {
    // Every section adds the same elements; the document around them is the rest.
    const size_t e16 = elementsOf(16), e48 = elementsOf(48);
    if (!e16 || e48 <= e16) return 0;
    // With 200 elements at 16 sections and 520 at 48, a section adds 10 and the rest is 40, so
    // 1000 elements need 96 sections.
    const double perSection = double(e48 - e16) / 32.0, rest = double(e16) - 16 * perSection;
    const double wanted = std::round((double(elements) - rest) / perSection);
    // Clamped while still a double, as a larger value might not fit an int.
    return int(std::clamp(wanted, 1.0, 1e8));
}

}  // namespace tabulon_client
