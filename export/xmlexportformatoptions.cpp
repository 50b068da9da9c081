/*
 * Copies one export number to another options object through its interface, or compares the two
 * numbers.
 */
#include "xmlexportformatoptions.h"

#include "copyorcompare.h"
#include "objectmap.h"
#include "xml_dom_values.h"
#include "xml_names.h"

// A copy answers what the target's setter answers.
HRESULT CXMLExportFormatOptions::CopyOrCompare(ITVOXMLExportFormatOptions* other, VARIANT_BOOL deep,
                                               VARIANT_BOOL* equal, int mode) {
    HRESULT hr = S_OK;
    // A false return means the call is already settled, and hr then holds the answer to give back.
    if (!CopyOrCompareProceed(other, equal, mode, KO_HERE, &hr)) return hr;
    ATL::CComPtr<ITVOXMLExportFormatOptions> held(other);  // kept alive across its own calls
    if (mode == KOCopyMode) return held->put_ExportSelection(m_ExportSelection);
    LONG theirs = 0;
    if (FAILED(hr = held->get_ExportSelection(&theirs))) return hr;
    // Only inequality is written here: with 2 in this object and 0 in the other, equal becomes
    // VARIANT_FALSE, while matching numbers leave it as CopyOrCompareProceed left it.
    if (theirs != m_ExportSelection) *equal = VARIANT_FALSE;
    return S_OK;
}

TABULON_OBJECT_ENTRY(XMLExportFormatOptions, CXMLExportFormatOptions);
