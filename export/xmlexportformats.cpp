#include "xmlexportformats.h"

#include "objectmap.h"
#include "xml_dom_containers.h"
#include "xml_dom_values.h"
#include "xml_names.h"

// Any mode but copy compares, as for every collection. The selection goes after the items, so
// a copy that fails on an item leaves the target's selection as it was.
HRESULT CXMLExportFormats::CopyOrCompare(ITVOXMLExportFormats* other, VARIANT_BOOL deep, VARIANT_BOOL* equal,
                                         int mode) {
    HRESULT hr = CXMLExportFormatsCollection::CopyOrCompare(other, deep, equal, mode);
    if (FAILED(hr)) return hr;
    if (mode == KOCopyMode) return other->put_DefaultExportSelection(m_DefaultExportSelection);
    if (*equal == VARIANT_FALSE) return hr;
    LONG theirs = 0;
    if (FAILED(hr = other->get_DefaultExportSelection(&theirs))) {
        *equal = VARIANT_FALSE;
        return hr;
    }
    if (theirs != m_DefaultExportSelection) *equal = VARIANT_FALSE;
    return S_OK;
}

TABULON_OBJECT_ENTRY(XMLExportFormats, CXMLExportFormats);
