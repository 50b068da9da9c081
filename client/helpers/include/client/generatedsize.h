// The size of a generated report counted in persisted elements, for a user or a benchmark that
// asks for "about N elements" rather than for a number of sections.
#pragma once

#include <cstddef>
#include <functional>

namespace tabulon_client {

// The elements that a document of `sections` generated sections saves, 0 when that fails.
using ElementsOfSections = std::function<size_t(int sections)>;

// The DOM-path elements of BuildGeneratedReport(sections), 0 when building or saving fails.
size_t GeneratedReportElements(int sections);

// The section count (at least 1) at which a generated document saves about `elements`
// elements, from two small builds; 0 when those fail.
int SectionsForElements(size_t elements, const ElementsOfSections& elementsOf = GeneratedReportElements);

}  // namespace tabulon_client
